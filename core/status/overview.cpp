/*
 * Derives each site's status from its Submitted and Published ticks, and from that builds the
 * overview's counts, its cumulative weekly series and its exports. SiteStatus is the one rule
 * applied everywhere: CountStatus and WeeklySeries both classify rows through it, so the last week
 * of the series matches the counts. The export functions take text that is already prepared.
 * CsvTable produces bytes for spreadsheets, and ReportHtml escapes every text and embeds
 * ChartSvg's drawing of the report's weekly points.
 */
#include "overview.h"

#include <QRegularExpression>
#include <algorithm>

TSiteStatus SiteStatus(const TSiteStatusRow &row)
{
    // Published is tested first, so a published site counts as published whatever its Submitted
    // tick says.
    if (row.published)
        return TSiteStatus::Published;
    return row.submitted ? TSiteStatus::Waiting : TSiteStatus::NotSubmitted;
}

bool StatusShown(TStatusFilter filter, TSiteStatus status)
{
    switch (filter) {
    case TStatusFilter::NotSubmitted:
        return status == TSiteStatus::NotSubmitted;
    case TStatusFilter::Waiting:
        return status == TSiteStatus::Waiting;
    case TStatusFilter::Published:
        return status == TSiteStatus::Published;
    // All breaks out to the final return true, as does any value outside the listed enumerators.
    case TStatusFilter::All:
        break;
    }
    return true;
}

TStatusCounts CountStatus(int liveSites, int padSites, int published, int waiting)
{
    TStatusCounts c;
    c.live = liveSites;
    c.pad = padSites;
    c.published = published;
    c.waiting = waiting;
    c.submitted = published + waiting;
    // When published plus waiting exceeds liveSites, notSubmitted is 0 rather than negative.
    c.notSubmitted = std::max(0, liveSites - c.submitted);
    return c;
}

TStatusCounts CountStatus(const QList<TSiteStatusRow> &rows)
{
    int pad = 0, published = 0, waiting = 0;
    for (const TSiteStatusRow &r : rows) {
        pad += r.pad ? 1 : 0;
        const TSiteStatus status = SiteStatus(r);
        published += status == TSiteStatus::Published ? 1 : 0;
        waiting += status == TSiteStatus::Waiting ? 1 : 0;
    }
    // Each row stands for one live site, so the row count is the live count.
    return CountStatus(int(rows.size()), pad, published, waiting);
}

namespace {

QDate mondayOf(const QDate &date)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Sunday moves back 6 days to its
    // Monday.
    return date.addDays(1 - date.dayOfWeek());
}

} // namespace

QDate TickDate(bool wasTicked, const QDate &wasDate, bool ticked, const QDate &today)
{
    if (!ticked)
        return {};
    // A tick that stays ticked keeps its stored date, even an invalid one; a newly set tick takes
    // today.
    return wasTicked ? wasDate : today;
}

QList<TWeekPoint> WeeklySeries(const QList<TSiteStatusRow> &rows, const QDate &today)
{
    // The day a site counts as submitted from: its Submitted tick's, or for
    // one published without that tick, its Published tick's.
    const auto sentOn = [](const TSiteStatusRow &r) { return r.submitted ? r.submittedOn : r.publishedOn; };
    // first starts at today's Monday and only moves earlier, so the series always has at least one
    // week, and dates after today never extend it.
    const QDate last = mondayOf(today);
    QDate first = last;
    for (const TSiteStatusRow &r : rows) {
        if (SiteStatus(r) == TSiteStatus::NotSubmitted)
            continue;
        // Both the day a site counts as submitted from and its published day can pull the first
        // week back.
        for (const QDate &d : {sentOn(r), r.published ? r.publishedOn : QDate()}) {
            if (d.isValid() && d < first)
                first = mondayOf(d);
        }
    }
    // This caps the series at MaxChartWeeks weeks, ending with the week of today.
    first = std::max(first, last.addDays(-7 * (MaxChartWeeks - 1)));
    // Example: first 14 days before last gives 14 / 7 + 1 = 3 weeks.
    const int weeks = int(first.daysTo(last) / 7) + 1;
    QList<int> submitted(weeks, 0), published(weeks, 0);
    // The week a tick counts from: its own, the first for an older or
    // undated one, the last for one dated after today.
    const auto weekOf = [&](const QDate &d) {
        if (!d.isValid() || d < first)
            return 0;
        // Example: a date 10 days after first falls in week 1; a date past the last week is held
        // to weeks − 1.
        return int(std::min<qint64>(first.daysTo(d) / 7, weeks - 1));
    };
    for (const TSiteStatusRow &r : rows) {
        const TSiteStatus status = SiteStatus(r);
        if (status == TSiteStatus::NotSubmitted)
            continue;
        // Every row that is not NotSubmitted adds exactly one to submitted, and every published
        // row one to published, so the final running sums equal CountStatus's submitted and
        // published.
        ++submitted[weekOf(sentOn(r))];
        if (status == TSiteStatus::Published)
            ++published[weekOf(r.publishedOn)];
    }
    QList<TWeekPoint> out;
    out.reserve(weeks);
    int s = 0, p = 0;
    // The running sums make each point count everything up to the end of its week.
    for (int w = 0; w < weeks; ++w) {
        s += submitted[w];
        p += published[w];
        out.append({first.addDays(7 * w), s, p});
    }
    return out;
}

QString LongDate(const QDate &date, const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Drops the weekday token together with a following comma or period and any blanks; example:
    // "dddd, d MMMM yyyy" becomes "d MMMM yyyy".
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    return locale.toString(date, format.trimmed());
}

QString ExportDate(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

namespace {

QByteArray csvField(const QString &text)
{
    QByteArray field = text.toUtf8();
    // Only fields holding a comma, quote, CR or LF are quoted; example: a"b becomes "a""b". Any
    // other field, leading blanks included, is written as it is.
    if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r')) {
        field.replace('"', "\"\"");
        field = '"' + field + '"';
    }
    return field;
}

void appendCsvLine(QByteArray &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // A comma precedes every field but the first, and CR LF ends every line, the last one
        // included.
        if (i)
            out += ',';
        out += csvField(fields[i]);
    }
    out += "\r\n";
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

QByteArray CsvTable(const QStringList &headings, const QList<QStringList> &rows)
{
    // The output begins with the UTF-8 byte order mark, ahead of the heading line.
    QByteArray out("\xEF\xBB\xBF");
    appendCsvLine(out, headings);
    for (const QStringList &row : rows)
        appendCsvLine(out, row);
    return out;
}

QString ChartSvg(const QList<TWeekPoint> &weeks, const QString &submittedLegend, const QString &publishedLegend,
                 int width, int height)
{
    // The margins, in pixels, leave room for the axis labels at the left and bottom and for the
    // legend along the top.
    const int left = 48, right = 12, top = 28, bottom = 28;
    const int plotW = width - left - right, plotH = height - top - bottom;
    // most starts at 1 so an all-zero series never divides by zero; the top label then reads 1.
    int most = 1;
    for (const TWeekPoint &w : weeks)
        most = std::max({most, w.submitted, w.published});
    // n is at least 1, so x stays finite when weeks is empty; each week gets plotW / n of the
    // width.
    const qsizetype n = std::max<qsizetype>(weeks.size(), 1);
    const auto x = [&](qsizetype i) { return left + double(plotW) * double(i) / double(n); };
    const auto y = [&](int v) { return top + plotH - double(plotH) * v / most; };
    // Steps: each week's count holds from its start to the next week's.
    const auto line = [&](int TWeekPoint::*value) {
        // The polyline starts at count 0 at the left edge, then adds a start point and an end
        // point at each week's height. Example: counts 2 and 5 give (x0,0) (x0,2) (x1,2) (x1,5)
        // (x2,5).
        QString points = QStringLiteral("%1,%2").arg(x(0)).arg(y(0));
        for (qsizetype i = 0; i < weeks.size(); ++i) {
            const double v = y(weeks[i].*value);
            points += QStringLiteral(" %1,%2 %3,%2").arg(x(i)).arg(v).arg(x(i + 1));
        }
        return points;
    };
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                 "viewBox=\"0 0 %1 %2\" role=\"img\" font-family=\"sans-serif\" font-size=\"12\">\n")
                      .arg(width)
                      .arg(height);
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#000\"/>\n"
                          "<line x1=\"%1\" y1=\"%4\" x2=\"%1\" y2=\"%2\" stroke=\"#000\"/>\n")
               .arg(left)
               .arg(top + plotH)
               .arg(left + plotW)
               .arg(top);
    // The vertical axis is labelled only with 0 and the largest count.
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>\n"
                          "<text x=\"%1\" y=\"%4\" text-anchor=\"end\">0</text>\n")
               .arg(left - 4)
               .arg(top + 4)
               .arg(most)
               .arg(top + plotH + 4);
    // Date labels go at the two ends only when there is at least one week.
    if (!weeks.isEmpty()) {
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3</text>\n"
                              "<text x=\"%4\" y=\"%2\" text-anchor=\"end\">%5</text>\n")
                   .arg(left)
                   .arg(height - 8)
                   .arg(ExportDate(weeks.first().week))
                   .arg(left + plotW)
                   .arg(ExportDate(weeks.last().week));
    }
    svg += QStringLiteral("<polyline fill=\"none\" stroke=\"#808080\" stroke-width=\"2\" points=\"%1\"/>\n"
                          "<polyline fill=\"none\" stroke=\"#d00000\" stroke-width=\"2\" points=\"%2\"/>\n")
               .arg(line(&TWeekPoint::submitted), line(&TWeekPoint::published));
    // The legend squares use the same grey and red as the two lines; the published legend starts
    // halfway across the plot.
    svg += QStringLiteral("<rect x=\"%1\" y=\"6\" width=\"12\" height=\"12\" fill=\"#808080\"/>"
                          "<text x=\"%2\" y=\"16\">%3</text>\n"
                          "<rect x=\"%4\" y=\"6\" width=\"12\" height=\"12\" fill=\"#d00000\"/>"
                          "<text x=\"%5\" y=\"16\">%6</text>\n")
               .arg(left)
               .arg(left + 16)
               .arg(esc(submittedLegend))
               .arg(left + plotW / 2)
               .arg(left + plotW / 2 + 16)
               .arg(esc(publishedLegend));
    svg += QStringLiteral("</svg>");
    return svg;
}

QByteArray ReportHtml(const TStatusReport &report)
{
    // The print rules repeat the table header on each printed page and keep a row from being split
    // across a page break.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>%2</title>\n<style>\n"
                                  "body { font-family: sans-serif; margin: 1.5em; }\n"
                                  "table { border-collapse: collapse; }\n"
                                  "th, td { border: 1px solid #999; padding: 2px 6px; text-align: left; "
                                  "vertical-align: top; }\n"
                                  "td { white-space: pre-wrap; }\n"
                                  "thead { display: table-header-group; }\n"
                                  "tr { page-break-inside: avoid; }\n"
                                  "@media print { body { margin: 0; } }\n"
                                  "</style>\n</head>\n<body>\n<h1>%2</h1>\n")
                       .arg(esc(report.language), esc(report.title));
    html += QStringLiteral("<table class=\"counts\">\n");
    for (const auto &[label, value] : report.counts)
        html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(esc(label), esc(value));
    html += QStringLiteral("</table>\n<p>\n");
    html += ChartSvg(report.weeks, report.submittedLegend, report.publishedLegend);
    html += QStringLiteral("\n</p>\n<table class=\"sites\">\n<thead><tr>");
    for (const QString &h : report.headings)
        html += QStringLiteral("<th>%1</th>").arg(esc(h));
    html += QStringLiteral("</tr></thead>\n<tbody>\n");
    for (const QStringList &row : report.rows) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : row)
            html += QStringLiteral("<td>%1</td>").arg(esc(cell));
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    // Encoded as UTF-8 to match the page's meta charset.
    return html.toUtf8();
}
