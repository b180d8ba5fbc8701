/*
 * Checks how the program record in TConfig is laid out as numbered rows for display.
 * DataRowHeading gives each row's heading, DataRowValue reads the matching field of a
 * configuration, and DataRowCount bounds both. The company fields come first, then one blank
 * separator row, then the program fields. Date rows use the default locale's short format, so
 * tests that set a locale rely on cleanup to put the C locale back.
 */
#include "config.h"
#include "datarows.h"

#include <QLocale>
#include <QTest>

namespace {

// A company and a program with a distinct value in every field.
TConfig filledConfig()
{
    // Every field is filled, so no row can pass by showing an empty default.
    TConfig c;
    c.Company = u"Kestrel Software"_qs;
    c.WebSite = u"http://kestrel.example"_qs;
    c.EMail = u"info@kestrel.example"_qs;
    c.Contact = u"Ann Hale"_qs;
    c.ContactEMail = u"ann@kestrel.example"_qs;
    c.TelNo = u"+44 20 7946 0000"_qs;
    c.Addr1 = u"1 Mill Lane"_qs;
    c.Addr2 = u"Unit 4"_qs;
    c.City = u"Leeds"_qs;
    c.State = u"West Yorkshire"_qs;
    c.Country = u"United Kingdom"_qs;
    c.Postal = u"LS1 4AB"_qs;
    c.ProgramName = u"Kestrel Backup"_qs;
    c.Version = u"2.1"_qs;
    c.ProgUrl = u"http://kestrel.example/backup"_qs;
    c.PurchaseUrl = u"http://kestrel.example/buy"_qs;
    c.Keywords = u"backup, sync"_qs;
    c.FileSize = u"2048000"_qs;
    c.FileSizeK = u"2000"_qs;
    c.FileDate = QDate(2001, 12, 31);
    c.Price = u"19.95"_qs;
    c.License = u"Time-limited trial"_qs;
    c.OS = u"Win2000,WinXP"_qs;
    c.Install = u"Install and Uninstall"_qs;
    c.TrialPeriod = u"30 days"_qs;
    c.ExpireDate = QDate(2002, 3, 4);
    c.ScreenUrl = u"http://kestrel.example/shot.png"_qs;
    c.IconUrl = u"http://kestrel.example/icon.png"_qs;
    c.DLUrl1 = u"http://kestrel.example/dl1.zip"_qs;
    c.DLUrl2 = u"http://kestrel.example/dl2.zip"_qs;
    c.DLUrl3 = u"http://kestrel.example/dl3.zip"_qs;
    c.DLUrl4 = u"http://kestrel.example/dl4.zip"_qs;
    c.PADUrl = u"http://kestrel.example/backup.xml"_qs;
    // Multi-line text is expected back unchanged, line breaks included.
    c.SysReq = u"64 MB RAM\n10 MB disk"_qs;
    c.Limitations = u"30 days\nNo scheduler"_qs;
    c.RevNotes = u"Key: DEMO"_qs;
    c.Desc45 = u"Backs up files"_qs;
    c.Desc80 = u"Backs up your files every night"_qs;
    c.Desc250 = u"Backs up files.\nKeeps versions."_qs;
    c.Desc450 = u"Longer text\n\nwith a blank line"_qs;
    c.Desc800 = u"The longest text"_qs;
    c.AuthorFirstName = u"Ann"_qs;
    c.AuthorLastName = u"Hale"_qs;
    c.AuthorEMail = u"author@kestrel.example"_qs;
    c.SalesEMail = u"sales@kestrel.example"_qs;
    c.SupportEMail = u"help@kestrel.example"_qs;
    c.ReleaseStatus = u"Minor Update"_qs;
    c.Languages = u"English,German"_qs;
    c.CategoryClass = u"System Utilities::Backup & Restore"_qs;
    return c;
}

} // namespace

class TstDataRows : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function, so a default locale set in one test does not change the date
    // text seen by the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void headings();
    void values_data();
    void values();
    void datesInTheShortFormat_data();
    void datesInTheShortFormat();
};

void TstDataRows::headings()
{
    // Row 12 has a null heading. It is the separator between company and program rows, and it
    // counts towards DataRowCount.
    const QStringList expected = {
        u"Company"_qs, u"WebSite"_qs, u"EMail"_qs, u"Contact"_qs, u"ContactEMail"_qs, u"TelNo"_qs,
        u"Addr1"_qs, u"Addr2"_qs, u"City"_qs, u"State"_qs, u"Country"_qs, u"Postal"_qs, QString(),
        u"Program"_qs, u"Version"_qs, u"ProgUrl"_qs, u"Buy Url"_qs, u"Keywords"_qs, u"File size"_qs,
        u"File size KB"_qs, u"File date"_qs, u"Price"_qs, u"License"_qs, u"OS"_qs, u"Install"_qs,
        u"Trial period"_qs, u"Expire date"_qs, u"Screen Url"_qs, u"Icon Url"_qs, u"DL Url1"_qs,
        u"DL Url2"_qs, u"DL Url3"_qs, u"DL Url4"_qs, u"PAD Url"_qs, u"Sys req"_qs, u"Limitations"_qs,
        u"Rev notes"_qs, u"Desc45"_qs, u"Desc80"_qs, u"Desc250"_qs, u"Desc450"_qs, u"Desc800"_qs,
        u"Author first name"_qs, u"Author last name"_qs, u"Author EMail"_qs, u"Sales EMail"_qs,
        u"Support EMail"_qs, u"Release status"_qs, u"Languages"_qs, u"Category"_qs};
    QStringList headings;
    for (int row = 0; row < DataRowCount; ++row)
        headings << DataRowHeading(row);
    QCOMPARE(headings, expected);
    // Indexes outside 0 to DataRowCount-1 give an empty heading at both ends rather than failing.
    QVERIFY(DataRowHeading(-1).isEmpty() && DataRowHeading(DataRowCount).isEmpty());
}

void TstDataRows::values_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    const QStringList values = {
        u"Kestrel Software"_qs, u"http://kestrel.example"_qs, u"info@kestrel.example"_qs, u"Ann Hale"_qs,
        u"ann@kestrel.example"_qs, u"+44 20 7946 0000"_qs, u"1 Mill Lane"_qs, u"Unit 4"_qs, u"Leeds"_qs,
        u"West Yorkshire"_qs, u"United Kingdom"_qs, u"LS1 4AB"_qs, QString(),
        u"Kestrel Backup"_qs, u"2.1"_qs, u"http://kestrel.example/backup"_qs, u"http://kestrel.example/buy"_qs,
        u"backup, sync"_qs, u"2048000"_qs, u"2000"_qs, u"12/31/2001"_qs, u"19.95"_qs,
        u"Time-limited trial"_qs, u"Win2000,WinXP"_qs, u"Install and Uninstall"_qs, u"30 days"_qs,
        u"3/4/2002"_qs, u"http://kestrel.example/shot.png"_qs, u"http://kestrel.example/icon.png"_qs,
        u"http://kestrel.example/dl1.zip"_qs, u"http://kestrel.example/dl2.zip"_qs,
        u"http://kestrel.example/dl3.zip"_qs, u"http://kestrel.example/dl4.zip"_qs,
        u"http://kestrel.example/backup.xml"_qs, u"64 MB RAM\n10 MB disk"_qs, u"30 days\nNo scheduler"_qs,
        u"Key: DEMO"_qs, u"Backs up files"_qs, u"Backs up your files every night"_qs,
        u"Backs up files.\nKeeps versions."_qs, u"Longer text\n\nwith a blank line"_qs, u"The longest text"_qs,
        u"Ann"_qs, u"Hale"_qs, u"author@kestrel.example"_qs, u"sales@kestrel.example"_qs, u"help@kestrel.example"_qs,
        u"Minor Update"_qs, u"English,German"_qs, u"System Utilities::Backup & Restore"_qs};
    // Checks the table itself: if a row is added to DataRowCount without a value here, the data
    // function fails instead of pairing values with the wrong rows.
    QCOMPARE(values.size(), DataRowCount);
    // Row names carry the index and the heading, so the separator row is named by its index alone.
    for (int row = 0; row < DataRowCount; ++row)
        QTest::addRow("%d %s", row, qPrintable(DataRowHeading(row))) << row << values.at(row);
}

void TstDataRows::values()
{
    QFETCH(int, row);
    QFETCH(QString, value);
    // Set for each row, because the date rows follow the default locale; US English puts the month
    // first without leading zeros, as the expected list shows.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(DataRowValue(filledConfig(), row), value);
}

void TstDataRows::datesInTheShortFormat_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shown");
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("German") << german << QDate(2001, 12, 31) << "31.12.2001";
    QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2001, 12, 31)
                                   << "12/31/2001";
    // ZeroDate marks a date that was never set. It and a null QDate both show as an empty cell
    // rather than as a formatted date.
    QTest::newRow("no date") << german << ZeroDate << "";
    QTest::newRow("invalid date") << german << QDate() << "";
}

void TstDataRows::datesInTheShortFormat()
{
    QFETCH(QLocale, locale);
    QFETCH(QDate, date);
    QFETCH(QString, shown);
    QLocale::setDefault(locale);
    // A default TConfig is enough, because only the two date fields are read.
    TConfig c;
    c.FileDate = date;
    c.ExpireDate = date;
    // Rows 20 and 26 are the file date and the expire date. Both go through the same short
    // formatting, so one expected text serves both.
    QCOMPARE(DataRowValue(c, 20), shown);
    QCOMPARE(DataRowValue(c, 26), shown);
}

QTEST_MAIN(TstDataRows)
#include "tst_datarows.moc"
