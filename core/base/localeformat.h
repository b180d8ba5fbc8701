#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// Dates and numbers as the user's regional settings write them (QLocale()).
// The short date format always carries a four-digit year: Qt's short formats
// often use two digits, which would read 2001 back as 1901.
QString ShortDateFormat(const QLocale &locale = QLocale());
QString FormatShortDate(const QDate &date);
// An invalid QDate when the text is not a date in the locale's short format.
QDate ParseShortDate(const QString &text, const QLocale &locale = QLocale());

// Shortest decimal form with up to 15 significant digits, the locale's
// decimal separator and no group separators.
QString FormatLocaleNumber(double value);
// def when the text is empty, not a number in the locale's format, or not
// finite ("inf", "nan").
double ParseLocaleNumber(const QString &text, double def);
