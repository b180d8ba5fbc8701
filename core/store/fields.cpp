/*
 * Splits one delimited line into a fixed number of field views in a single pass. Each view points
 * into the line itself, except where doubled quotes had to be collapsed: that field's text is
 * built in the matching storage entry, so both spans must outlive the views. Fields past the end
 * of the line come back as empty views.
 */
#include "fields.h"

#include "errors.h"
#include "textfile.h"

void SplitFields(QStringView line, QChar delim, std::span<QStringView> fields, std::span<QString> storage)
{
    // Checked before any field is written, so a short storage span leaves fields untouched.
    if (storage.size() < fields.size())
        throw EListError(QStringLiteral("SplitFields: storage for %1 fields is too short").arg(fields.size()));
    const qsizetype n = line.size();
    qsizetype i = 0;
    // Once a field ends at the line's end rather than at a delimiter, every later field becomes an
    // empty view.
    bool more = true; // the previous field ended at a delimiter
    for (size_t f = 0; f < fields.size(); ++f) {
        if (!more) {
            fields[f] = QStringView();
            continue;
        }
        const qsizetype start = i;
        bool quoted = false;
        bool pairs = false;
        // A doubled quote is stepped over as a pair without switching quoting. For a,"b,c",d the
        // second field runs over "b,c" and only then stops at the delimiter.
        for (; i < n && !(line[i] == delim && !quoted); ++i) {
            if (line[i] != u'"')
                continue;
            if (i + 1 < n && line[i + 1] == u'"') {
                ++i;
                pairs = true;
            } else {
                quoted = !quoted;
            }
        }
        QStringView field = line.sliced(start, i - start);
        if (pairs) {
            // The collapsed text cannot live in the line, so the view is redirected to storage[f].
            storage[f] = field.toString().replace(QStringLiteral("\"\""), QStringLiteral("\""));
            field = storage[f];
        }
        // A field that is a lone quote has the same quote as front and back and becomes empty.
        if (!field.isEmpty() && field.front() == u'"' && field.back() == u'"')
            field = field.size() == 1 ? QStringView() : field.sliced(1, field.size() - 2);
        fields[f] = BlankTrimmed(field);
        // For the line a, the first field stops at the comma (more stays true), the second is
        // empty at the end (more becomes false), and any third is empty too.
        more = i < n;
        ++i;
    }
}
