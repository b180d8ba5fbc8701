/*
 * Picks the record's value for one control of a web form, and learns which row a typed value came
 * from. ChooseFormValue tries the site's stored mapping first. It then takes each of the page's
 * texts, normalised, first as an exact name and then as a name the text holds in TFormNames.
 * valueFor turns a heading into a choice: sizeUnit adjusts the heading, chooseDescription handles
 * the description rows, and asOption limits a drop-down to its options. FormValues builds the
 * heading-to-value table that ChooseFormValue and HeadingOfValue both read, and
 * TFormNames::Shipped loads the name table once from the program's resources.
 */
#include "formfill.h"

#include "config.h"
#include "datarows.h"
#include "errors.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace {

// A heading that asks for no particular description. With it, the longest non-empty description
// that fits is taken, even when the control states no limit.
const QString DescriptionGroup = QStringLiteral("Description");

// The descriptions, longest first, with the length each is written for.
const std::array<std::pair<const char16_t *, int>, 5> Descriptions = {{
    {u"Desc800", 800},
    {u"Desc450", 450},
    {u"Desc250", 250},
    {u"Desc80", 80},
    {u"Desc45", 45},
}};

// True for the group heading and for each of the five description rows; valueFor sends these
// through chooseDescription instead of a plain look-up.
bool isDescription(const QString &heading)
{
    if (heading == DescriptionGroup)
        return true;
    for (const auto &[name, length] : Descriptions) {
        if (heading == QStringView(name))
            return true;
    }
    return false;
}

// The length the control takes: its maxlength, else the largest number of
// two or more digits in what the page says about it ("max. 250 chars",
// "10 to 2000 characters").
int lengthLimit(const TFormControl &control)
{
    // A positive maxlength wins outright; only without one are the texts searched.
    if (control.maxLength > 0)
        return control.maxLength;
    // Only whole runs of two to five digits count, so a lone digit is never a limit. For "10 to
    // 2000 characters" both 10 and 2000 match and 2000 is kept; -1 comes back when nothing
    // matches.
    static const QRegularExpression number(QStringLiteral("\\b(\\d{2,5})\\b"));
    int limit = -1;
    for (const QString &text : control.texts) {
        for (const QRegularExpressionMatch &m : number.globalMatch(text))
            limit = std::max(limit, m.captured(1).toInt());
    }
    return limit;
}

TFormChoice chooseDescription(const TFormControl &control, const QString &heading,
                              const QHash<QString, QString> &values)
{
    const int limit = lengthLimit(control);
    // Without a known limit, a specific description row is taken as named even when it is empty;
    // valueFor then drops the empty one.
    if (limit < 0 && heading != DescriptionGroup)
        return {heading, values.value(heading)};
    for (const auto &[name, length] : Descriptions) {
        const QString row = QString::fromUtf16(name);
        const QString value = values.value(row);
        // A description is skipped when it is empty, written for more than the limit, or longer
        // than the limit anyway. With a limit of 300, Desc800 and Desc450 are passed over and
        // Desc250 is taken if it holds at most 300 characters, else Desc80, then Desc45.
        if (value.isEmpty() || (limit > 0 && (length > limit || value.size() > limit)))
            continue;
        return {row, value};
    }
    // No description fits: the empty choice, which valueFor treats as nothing found.
    return {};
}

// A drop-down takes the value only as one of its options.
TFormChoice asOption(const TFormControl &control, const TFormChoice &choice)
{
    // Plain controls and choices that are not valid pass through unchanged.
    if (!control.select || !choice.isValid())
        return choice;
    for (const auto &[value, text] : control.options) {
        // Either the option's value or its trimmed shown text may equal the chosen value. The
        // option's value is what is returned, so matching the shown text still sets the control by
        // value.
        if (value.compare(choice.value, Qt::CaseInsensitive) == 0
            || text.trimmed().compare(choice.value, Qt::CaseInsensitive) == 0)
            return {choice.heading, value};
    }
    // No option matches: an empty choice, so the control stays unset rather than taking a value
    // the list does not offer.
    return {};
}

// A file size goes in bytes, or in KB where the page says so; a page that
// asks for megabytes gets neither.
QString sizeUnit(const TFormControl &control, const QString &heading)
{
    // Headings other than the two size rows are returned as they are.
    if (heading != QLatin1String("File size") && heading != QLatin1String("File size KB"))
        return heading;
    // Matches "k" or "kb" as whole words, or the longer spellings anywhere, without regard to
    // case; "Size (KB)" selects the KB row.
    static const QRegularExpression kb(QStringLiteral("(\\bkb?\\b|kbytes|kilobyte)"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mb(QStringLiteral("(\\bmb\\b|mbytes|megabyte)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QString said = control.texts.join(u' ');
    // Megabytes are checked first, so a text that names both units gets no value at all.
    if (said.contains(mb))
        return {};
    return said.contains(kb) ? QStringLiteral("File size KB") : QStringLiteral("File size");
}

TFormChoice valueFor(const TFormControl &control, const QString &named, const QHash<QString, QString> &values)
{
    // An empty heading here means either that no name was found or that the page wants megabytes;
    // both end with no choice.
    const QString heading = sizeUnit(control, named);
    if (heading.isEmpty())
        return {};
    TFormChoice choice = isDescription(heading) ? chooseDescription(control, heading, values)
                                                : TFormChoice{heading, values.value(heading)};
    // A row that holds nothing is no answer, so the caller can go on to the next text.
    if (choice.value.isEmpty())
        return {};
    return asOption(control, choice);
}

} // namespace

QString NormalizeFormName(const QString &text)
{
    QString name;
    name.reserve(text.size());
    // Only letters and digits survive, case-folded; a text of punctuation alone becomes empty and
    // matches no name.
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            name += c.toCaseFolded();
    }
    return name;
}

const TFormNames &TFormNames::Shipped()
{
    // Built on the first call and shared afterwards. If loading throws, the static stays
    // uninitialised and the next call tries again.
    static const TFormNames names = [] {
        QFile file(QStringLiteral(":/quorvane/formnames.txt"));
        if (!file.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("The table of form names is missing from the program."));
        return fromText(QString::fromUtf8(file.readAll()));
    }();
    return names;
}

TFormNames TFormNames::fromText(const QString &text)
{
    TFormNames table;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        const qsizetype colon = trimmed.indexOf(u':');
        // A colon at the very start would give an empty heading, so such a line is skipped like
        // one with no colon.
        if (trimmed.startsWith(u'#') || colon <= 0)
            continue;
        const QString heading = trimmed.left(colon).trimmed();
        for (const QString &name : trimmed.mid(colon + 1).split(u',')) {
            const QString key = NormalizeFormName(name);
            // The first line that names it keeps it.
            if (!key.isEmpty() && !table.m_names.contains(key))
                table.m_names.insert(key, heading);
        }
    }
    return table;
}

QString TFormNames::exact(const QString &normalized) const
{
    return m_names.value(normalized);
}

QString TFormNames::within(const QString &normalized) const
{
    QString best;
    QString heading;
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it) {
        const QString &name = it.key();
        // Names under four characters are left to exact(). Were both "code" and "postcode" in the
        // table, the text "billingpostcode" would get the heading of "postcode", the longer.
        if (name.size() < 4 || name.size() < best.size() || !normalized.contains(name))
            continue;
        // Equal lengths: the smaller name, so that the choice never depends
        // on the hash's order.
        if (name.size() == best.size() && name > best)
            continue;
        best = name;
        heading = it.value();
    }
    return heading;
}

QHash<QString, QString> FormValues(const TConfig &config)
{
    QHash<QString, QString> values;
    // Every data-selector row is visited in order, leaving out the separator and empty rows.
    // Should two rows share a heading, the later value replaces the earlier.
    for (int row = 0; row < DataRowCount; ++row) {
        const QString value = DataRowValue(config, row);
        if (row != DataSeparatorRow && !value.isEmpty())
            values.insert(DataRowHeading(row), value);
    }
    return values;
}

TFormChoice ChooseFormValue(const TFormControl &control, const TFormNames &names,
                            const QHash<QString, QString> &siteMap, const QHash<QString, QString> &values)
{
    // A control with neither name nor id has no key and cannot be looked up in the site's map.
    if (!control.key.isEmpty()) {
        const QString mapped = siteMap.value(control.key);
        // A mapped description is the one the author chose: no length rule.
        // Without a value for it the page's names decide.
        if (const TFormChoice c = asOption(control, {mapped, values.value(mapped)}); !c.value.isEmpty())
            return c;
    }
    // Normalised once, in the order of the texts, for both passes below.
    QStringList normalized;
    for (const QString &text : control.texts)
        normalized << NormalizeFormName(text);
    // Exact names first, then names the texts hold; a name listed as "-"
    // (a job title holds "title") keeps the control empty.
    for (const auto find : {&TFormNames::exact, &TFormNames::within}) {
        // Exact names of all texts come before any contained name. A control named "fld3" with the
        // label "E-mail" is decided by the label's exact "email" before within() is ever tried.
        for (const QString &text : std::as_const(normalized)) {
            const QString heading = (names.*find)(text);
            // This ends the search at once, even when a later text would name a filled row.
            if (heading == u'-')
                return {};
            // A heading with no value, or one a drop-down cannot take, lets the search move on to
            // the next text.
            if (const TFormChoice c = valueFor(control, heading, values); c.isValid())
                return c;
        }
    }
    return {};
}

QString HeadingOfValue(const QString &text, const QHash<QString, QString> &values, const QString &current)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return {};
    // The row the control was filled from wins while it still holds the text, so two rows with
    // equal values do not make the learnt heading change.
    if (!current.isEmpty() && values.value(current).trimmed() == wanted)
        return current;
    // Otherwise rows are searched in the data selector's order, passing over rows without a
    // heading.
    for (int row = 0; row < DataRowCount; ++row) {
        const QString heading = DataRowHeading(row);
        if (!heading.isEmpty() && values.value(heading).trimmed() == wanted)
            return heading;
    }
    return {};
}
