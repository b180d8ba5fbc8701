#include "datarows.h"

#include "config.h"
#include "localeformat.h"

namespace {

// The field shown in a row; nullptr for the separator row and rows out of
// range.
const TField *rowField(int row)
{
    if (row < 0 || row >= DataRowCount || row == DataSeparatorRow)
        return nullptr;
    int at = row > DataSeparatorRow ? row - 1 : row;
    for (const TField &f : Fields)
        if (f.heading && at-- == 0)
            return &f;
    return nullptr;
}

} // namespace

QString DataRowHeading(int row)
{
    const TField *f = rowField(row);
    return f ? QString::fromLatin1(f->heading) : QString();
}

QString DataRowValue(const TConfig &config, int row)
{
    const TField *f = rowField(row);
    if (!f)
        return {};
    if (f->text)
        return config.*f->text;
    const QDate date = config.*f->date;
    return date.isValid() && date != ZeroDate ? FormatShortDate(date) : QString();
}
