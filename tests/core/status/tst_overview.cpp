/*
 * Checks the status overview helpers: counting site statuses, building the weekly chart series,
 * dating ticks, filtering by status, long dates, CSV export and the HTML report. Test rows are
 * built from short spec strings by row(). countsText and seriesText then flatten the results into
 * one string each, so every data row states a whole expected outcome. All day-dependent calls get
 * a fixed day in March 2027 instead of the clock, which makes the week series reproducible.
 */
#include "errors.h"
#include "overview.h"

#include <QFile>
#include <QTest>

namespace {

// A status row as "flags|submitted on|published on": flags S (submitted),
// P (published), D (PAD-enabled site); a date may be empty.
TSiteStatusRow row(const QString &spec)
{
    // split always yields at least one part, so parts[0] exists even for an empty spec; value()
    // gives an empty string for a missing date part, which parses to an invalid QDate, meaning
    // undated.
    const QStringList parts = spec.split(u'|');
    TSiteStatusRow r;
    // The whole spec doubles as the site name, so rows with different specs get different names.
    r.site = spec;
    r.submitted = parts[0].contains(u'S');
    r.published = parts[0].contains(u'P');
    r.pad = parts[0].contains(u'D');
    r.submittedOn = QDate::fromString(parts.value(1), Qt::ISODate);
    r.publishedOn = QDate::fromString(parts.value(2), Qt::ISODate);
    return r;
}

QList<TSiteStatusRow> rows(const QStringList &specs)
{
    QList<TSiteStatusRow> out;
    for (const QString &s : specs)
        out << row(s);
    return out;
}

QString countsText(const TStatusCounts &c)
{
    // publishedShare goes through QString::arg, so a half prints as "0.5" and the empty case
    // prints "0".
    return QStringLiteral("live %1 pad %2 submitted %3 published %4 waiting %5 not %6 share %7")
        .arg(c.live)
        .arg(c.pad)
        .arg(c.submitted)
        .arg(c.published)
        .arg(c.waiting)
        .arg(c.notSubmitted)
        .arg(c.publishedShare());
}

QString seriesText(const QList<TWeekPoint> &weeks)
{
    QStringList out;
    // Each week prints as its start date, then submitted/published totals as of that week; the
    // expected series below start weeks on Mondays such as 2027-03-15.
    for (const TWeekPoint &w : weeks)
        out << QStringLiteral("%1:%2/%3").arg(w.week.toString(Qt::ISODate)).arg(w.submitted).arg(w.published);
    return out.join(u' ');
}

} // namespace

class TstOverview : public QObject
{
    Q_OBJECT

private slots:
    void countsAndWeeks_data();
    void countsAndWeeks();
    void longSeriesCapped();
    void tickDates_data();
    void tickDates();
    void filters();
    void longDates_data();
    void longDates();
    void csvQuoting();
    void htmlReportEscapesEverything();
};

void TstOverview::countsAndWeeks_data()
{
    QTest::addColumn<QStringList>("specs");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("series");
    // Wednesday 17 March 2027.
    QTest::newRow("no sites") << QStringList{} << "live 0 pad 0 submitted 0 published 0 waiting 0 not 0 share 0"
                              << "2027-03-15:0/0";
    // Traced: submitted counts every row with S or P ticked (4), published every P (2), waiting is
    // S without P (2), not is the unticked and the D row (2), share is 2/4. Undated ticks count
    // from the first week, so week 03-01 has 3; the P row dated 03-09 adds one submitted and one
    // published in week 03-08; the SP row published 03-16 makes week 03-15 4/2.
    QTest::newRow("mixed")
        << QStringList{u"S|2027-03-01|"_qs,          // waiting since the first week
                       u"SP|2027-03-02|2027-03-16"_qs, // published this week
                       u"S||"_qs,                    // ticked before dates were kept
                       u"P||2027-03-09"_qs,          // published without a Submitted tick
                       u"|2026-01-01|2026-01-01"_qs, // unticked: its old dates do not count
                       u"D||"_qs}                    // never sent
        << "live 6 pad 1 submitted 4 published 2 waiting 2 not 2 share 0.5"
        << "2027-03-01:3/0 2027-03-08:4/1 2027-03-15:4/2";
    // With no past date the series is the current week alone, and the tick dated April still
    // counts there, so the last week still matches the totals.
    QTest::newRow("only undated and future ticks")
        << QStringList{u"SP||"_qs, u"S|2027-04-01|"_qs, u"D||"_qs}
        << "live 3 pad 1 submitted 2 published 1 waiting 1 not 1 share 0.5" << "2027-03-15:2/1";
}

void TstOverview::countsAndWeeks()
{
    QFETCH(QStringList, specs);
    QFETCH(QString, counts);
    QFETCH(QString, series);
    const QList<TSiteStatusRow> r = rows(specs);
    QCOMPARE(countsText(CountStatus(r)), counts);
    // The day passed in fixes which week is last, here the week of 15 March.
    const QList<TWeekPoint> weeks = WeeklySeries(r, QDate(2027, 3, 17));
    QCOMPARE(seriesText(weeks), series);
    // The chart ends at the counts.
    QCOMPARE(weeks.last().submitted, CountStatus(r).submitted);
    QCOMPARE(weeks.last().published, CountStatus(r).published);

    // Counted from the numbers alone, the same.
    const TStatusCounts c = CountStatus(int(r.size()), CountStatus(r).pad, CountStatus(r).published,
                                        CountStatus(r).waiting);
    QCOMPARE(countsText(c), counts);
}

void TstOverview::longSeriesCapped()
{
    // A tick from 1990 would need well over a thousand weeks; the series is cut to MaxChartWeeks
    // ending at the current week, and the old tick still counts in the first week shown.
    const QList<TWeekPoint> weeks = WeeklySeries(rows({u"S|1990-05-05|"_qs, u"S|2027-03-16|"_qs}), QDate(2027, 3, 17));
    QCOMPARE(weeks.size(), MaxChartWeeks);
    QCOMPARE(weeks.first().submitted, 1);
    QCOMPARE(weeks.last().submitted, 2);
    QCOMPARE(weeks.last().week, QDate(2027, 3, 15));
}

void TstOverview::tickDates_data()
{
    QTest::addColumn<bool>("wasTicked");
    QTest::addColumn<QDate>("wasDate");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QDate>("expected");
    // Only the previous tick state and date, the new state and the given day decide the result.
    const QDate old(2027, 1, 4);
    const QDate today(2027, 3, 17);
    QTest::newRow("newly ticked") << false << QDate() << true << today;
    QTest::newRow("stays ticked") << true << old << true << old;
    QTest::newRow("stays ticked, from before dates") << true << QDate() << true << QDate();
    QTest::newRow("unticked") << true << old << false << QDate();
    // Same inputs as "newly ticked": a cleared tick keeps no date, so ticking it again takes the
    // new day.
    QTest::newRow("re-ticked after it was written clear") << false << QDate() << true << today;
}

void TstOverview::tickDates()
{
    QFETCH(bool, wasTicked);
    QFETCH(QDate, wasDate);
    QFETCH(bool, ticked);
    QFETCH(QDate, expected);
    QCOMPARE(TickDate(wasTicked, wasDate, ticked, QDate(2027, 3, 17)), expected);
}

void TstOverview::filters()
{
    // Four rows: unticked, submitted only, submitted and published, published only.
    const QList<TSiteStatusRow> r = rows({u"||"_qs, u"S||"_qs, u"SP||"_qs, u"P||"_qs});
    const auto shown = [&](TStatusFilter filter) {
        QString out;
        for (const TSiteStatusRow &s : r)
            out += StatusShown(filter, SiteStatus(s)) ? u'1' : u'0';
        return out;
    };
    QCOMPARE(shown(TStatusFilter::All), u"1111"_qs);
    QCOMPARE(shown(TStatusFilter::NotSubmitted), u"1000"_qs);
    QCOMPARE(shown(TStatusFilter::Waiting), u"0100"_qs);
    // A published row passes the Published filter whether or not it also has the Submitted tick,
    // and never counts as Waiting.
    QCOMPARE(shown(TStatusFilter::Published), u"0011"_qs);
}

void TstOverview::longDates_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // Each expected text has day, month name and year in the locale's own order and spelling, with
    // no weekday.
    QTest::newRow("British") << "en_GB" << "3 March 2027";
    QTest::newRow("American") << "en_US" << "March 3, 2027";
    QTest::newRow("German") << "de_DE" << QString::fromUtf8("3. März 2027");
    QTest::newRow("French") << "fr_FR" << "3 mars 2027";
}

void TstOverview::longDates()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(LongDate(QDate(2027, 3, 3), QLocale(locale)), expected);
}

void TstOverview::csvQuoting()
{
    const QByteArray csv = CsvTable({u"Site"_qs, u"Notes"_qs},
                                    {{u"Plain"_qs, u""_qs},
                                     {u"Comma, Inc."_qs, u"say \"hi\""_qs},
                                     {u"Two\r\nlines"_qs, u"one\nbreak"_qs},
                                     {QString::fromUtf8("Загрузки 下载"), u"'=1+1"_qs}});
    // Only fields holding a comma, quote, CR or LF are quoted, with inner quotes doubled; line
    // breaks inside a field stay as given, each record ends in CRLF, an empty field is written as
    // nothing, a leading apostrophe or equals sign passes unchanged, and the non-ASCII cell is raw
    // UTF-8 after three fixed leading bytes.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "Site,Notes\r\n"
                                "Plain,\r\n"
                                "\"Comma, Inc.\",\"say \"\"hi\"\"\"\r\n"
                                "\"Two\r\nlines\",\"one\nbreak\"\r\n"
                                "\xD0\x97\xD0\xB0\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0\xBA\xD0\xB8 "
                                "\xE4\xB8\x8B\xE8\xBD\xBD,'=1+1\r\n";
    QCOMPARE(csv, expected);
}

void TstOverview::htmlReportEscapesEverything()
{
    TStatusReport report;
    report.language = u"de"_qs;
    report.title = u"Übersicht <Tool>"_qs;
    report.counts = {{u"Live sites"_qs, u"3"_qs}};
    // One tick dated 1 March gives a three-week series, enough for the chart to be drawn.
    report.weeks = WeeklySeries(rows({u"S|2027-03-01|"_qs}), QDate(2027, 3, 17));
    report.submittedLegend = u"Submitted & sent"_qs;
    report.publishedLegend = u"Published"_qs;
    report.headings = {u"Site"_qs};
    report.rows = {{u"<script>alert(1)</script>"_qs}};
    const QString html = QString::fromUtf8(ReportHtml(report));
    // The report language becomes the lang attribute of the html element.
    QVERIFY(html.startsWith(u"<!DOCTYPE html>\n<html lang=\"de\">"_qs));
    QVERIFY(html.contains(u"<title>Übersicht &lt;Tool&gt;</title>"_qs));
    QVERIFY(html.contains(u"<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"_qs));
    // The row's script text is escaped, so no raw script tag appears anywhere.
    QVERIFY(!html.contains(u"<script"_qs));
    QVERIFY(html.contains(u"Submitted &amp; sent"_qs));
    QCOMPARE(html.count(u"<svg "_qs), 1);
    // One chart with one line each for the submitted and the published totals.
    QCOMPARE(html.count(u"<polyline "_qs), 2);
    // Nothing is loaded from elsewhere.
    QVERIFY(!html.contains(u"src="_qs));
    QVERIFY(!html.contains(u"href="_qs));
}

QTEST_MAIN(TstOverview)
#include "tst_overview.moc"
