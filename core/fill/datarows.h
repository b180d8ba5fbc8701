#pragma once

#include <QString>

class TConfig;

// The rows of the data selector: the twelve company details, an empty row
// that separates them from the program, then the current program record. Each
// row has an English heading (translated by the window) and a value taken
// from a TConfig.
constexpr int DataRowCount = 42;
// The empty row between the company and the program rows.
constexpr int DataSeparatorRow = 12;
constexpr int FirstProgramRow = DataSeparatorRow + 1;

// The English heading of a row; empty for the separator row.
QString DataRowHeading(int row);
// The value of a row as the settings hold it, line breaks included. Dates are
// written in the short date format; a record without a date (ZeroDate) shows
// none, as does the separator row.
QString DataRowValue(const TConfig &config, int row);
