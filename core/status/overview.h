#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <utility>

// Where a program stands on the download sites: the submission overview's
// counts, its weekly series and its exports, over plain status rows.

// The status of a program on one live site.
struct TSiteStatusRow
{
    QString site;
    bool pad = false; // the site takes PAD files
    bool submitted = false;
    bool published = false;
    QDate submittedOn; // invalid: not ticked, or ticked before dates were kept
    QDate publishedOn;
    QString fileId;
    QString notes; // the author's notes on the site
};

// A site the program is published on counts as published (whether or not
// Submitted is ticked); one it was submitted to but that has not published
// it yet is waiting; the rest are not submitted.
enum class TSiteStatus { NotSubmitted, Waiting, Published };
TSiteStatus SiteStatus(const TSiteStatusRow &row);

// The status filter of the overview and the site selector, in the order of
// their drop-downs.
enum class TStatusFilter { All, NotSubmitted, Waiting, Published };
bool StatusShown(TStatusFilter filter, TSiteStatus status);

struct TStatusCounts
{
    int live = 0;
    int pad = 0;
    int submitted = 0; // waiting and published together
    int published = 0;
    int waiting = 0;
    int notSubmitted = 0;
    // Published of submitted, from 0 to 1; 0 when nothing was submitted.
    double publishedShare() const { return submitted ? double(published) / submitted : 0.0; }
};

// Counts over one row per live site.
TStatusCounts CountStatus(const QList<TSiteStatusRow> &rows);
// The same from the numbers of live sites, of those that take PAD files,
// and of the sites the program is published on and waiting on.
TStatusCounts CountStatus(int liveSites, int padSites, int published, int waiting);

// One week of the chart: how many sites the program had been submitted to
// and published on by the end of the week that starts on Monday `week`.
struct TWeekPoint
{
    QDate week;
    int submitted = 0;
    int published = 0;
};

// The date a Submitted or Published tick keeps: none while clear, the
// stored one while it stays ticked, today when it is newly ticked.
QDate TickDate(bool wasTicked, const QDate &wasDate, bool ticked, const QDate &today);

// The longest series, in weeks; older ticks count from its first week.
inline constexpr int MaxChartWeeks = 520;

// Cumulative counts by week, from the week of the oldest dated tick to the
// week of `today`, at least that one week. Ticks without a date count from
// the first week; a site published without a Submitted tick counts as
// submitted on the day it was published. So the last week holds the counts'
// submitted and published.
QList<TWeekPoint> WeeklySeries(const QList<TSiteStatusRow> &rows, const QDate &today);

// A date in words, in the locale's long format without the weekday:
// "3 March 2027", "3. März 2027".
QString LongDate(const QDate &date, const QLocale &locale = QLocale());

// A date of a tick as the exports write it: "2027-03-03", empty for none.
QString ExportDate(const QDate &date);

// A table as CSV for spreadsheets: UTF-8 with a byte order mark, fields
// separated by commas, each line ended by CR LF; a field holding a comma,
// a double quote or a line break is enclosed in double quotes, with the
// quotes inside doubled.
QByteArray CsvTable(const QStringList &headings, const QList<QStringList> &rows);

// What the HTML report shows, every text already in the chosen language.
struct TStatusReport
{
    QString language; // "en", "de", ...: the page's lang
    QString title;
    QList<std::pair<QString, QString>> counts; // label, value
    QList<TWeekPoint> weeks;
    QString submittedLegend;
    QString publishedLegend;
    QStringList headings;
    QList<QStringList> rows;
};

// The weekly series as an SVG drawing, width × height pixels, for the HTML
// report.
QString ChartSvg(const QList<TWeekPoint> &weeks, const QString &submittedLegend, const QString &publishedLegend,
                 int width = 720, int height = 260);

// One self-contained, printable HTML page (UTF-8): the counts, the chart as
// inline SVG and the table. Every text is escaped.
QByteArray ReportHtml(const TStatusReport &report);
