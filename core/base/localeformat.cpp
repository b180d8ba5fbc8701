/*
 * Formats and parses dates and numbers with the default locale, widening its short date format to
 * four-digit years.
 */
#include "localeformat.h"

#include <QLocale>
#include <cmath>

namespace {

QLocale numberLocale()
{
    QLocale l;
    // Omit keeps separators out of the output; Reject makes "1,000" in an English locale fail to
    // parse rather than read as 1000.
    l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return l;
}

} // namespace

QString ShortDateFormat(const QLocale &locale)
{
    QString f = locale.dateFormat(QLocale::ShortFormat);
    // Example: "dd/MM/yy" becomes "dd/MM/yyyy"; a format that already holds "yyyy" is left alone.
    if (!f.contains(QLatin1String("yyyy")))
        f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

QString FormatShortDate(const QDate &date)
{
    return QLocale().toString(date, ShortDateFormat());
}

QDate ParseShortDate(const QString &text, const QLocale &locale)
{
    if (text.isEmpty())
        return {};
    return locale.toDate(text, ShortDateFormat(locale));
}

QString FormatLocaleNumber(double value)
{
    return numberLocale().toString(value, 'g', 15);
}

double ParseLocaleNumber(const QString &text, double def)
{
    bool ok = false;
    const double v = numberLocale().toDouble(text, &ok);
    // "inf" and "nan" parse, but are no numbers a version can be compared with.
    return ok && std::isfinite(v) ? v : def;
}
