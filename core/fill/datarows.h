#pragma once

#include "fieldregistry.h"

#include <QString>

class TConfig;

// The rows of the data selector: the fields of the registry that have a
// heading, in its order, with an empty row that separates the company
// details from the program record before the first program row. Each row has
// an English heading (translated by the window) and a value taken from a
// TConfig.
namespace DataRowsDetail {
constexpr int HeadedBefore(bool program)
{
    int n = 0;
    for (const TField &f : FieldRegistry) {
        if (program && !f.company)
            return n;
        n += f.heading ? 1 : 0;
    }
    return n;
}
} // namespace DataRowsDetail

constexpr int DataRowCount = DataRowsDetail::HeadedBefore(false) + 1;
// The empty row between the company and the program rows.
constexpr int DataSeparatorRow = DataRowsDetail::HeadedBefore(true);
constexpr int FirstProgramRow = DataSeparatorRow + 1;

// The English heading of a row; empty for the separator row.
QString DataRowHeading(int row);
// The value of a row as the settings hold it, line breaks included. Dates are
// written in the short date format; a record without a date (ZeroDate) shows
// none, as does the separator row.
QString DataRowValue(const TConfig &config, int row);
