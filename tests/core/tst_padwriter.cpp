/*
 * Tests the PAD export against the program's own field rules and against the import. CheckPad
 * reports problems per field. The program's own licence, install and OS wording is mapped to PAD
 * values. WritePad must match a stored sample byte for byte, and a record must survive WritePad,
 * ReadPad and ApplyPadCompany/ApplyPadProgram. Every field registry entry with PAD paths is
 * written and read back. PadFileName turns a program name into a file name, and SavePadFile writes
 * only to a new or plain existing file. cleanRecord has no findings, so each check row changes one
 * field through textField and compares describe's "field: problem" strings.
 */
#include "config.h"
#include "errors.h"
#include "fieldregistry.h"
#include "padfile.h"
#include "padwriter.h"
#include "scratchdir.h"
#include "version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// A record that makes a sound PAD file.
TConfig cleanRecord()
{
    // License, Install and OS use the program's own wording, which the export maps ("Time-limited
    // trial" becomes Shareware). The ScreenUrl ending in ".PNG" passing shows that the image check
    // ignores the extension's case.
    TConfig c;
    c.Company = u"Tally Works"_qs;
    c.WebSite = u"https://tally.example.com/"_qs;
    c.EMail = u"info@tally.example.com"_qs;
    c.Contact = u"Jane van Doe"_qs;
    c.ContactEMail = u"jane@tally.example.com"_qs;
    c.TelNo = u"+44 20 7946 0000"_qs;
    c.Addr1 = u"1 High Street"_qs;
    c.Addr2 = u"Unit 4"_qs;
    c.City = u"London"_qs;
    c.State = u"Greater London"_qs;
    c.Country = u"United Kingdom"_qs;
    c.Postal = u"EC1A 1BB"_qs;
    c.ProgramName = u"Tally Sheet"_qs;
    c.Version = u"2.1.0-beta"_qs;
    c.ProgUrl = u"https://tally.example.com/sheet"_qs;
    c.PurchaseUrl = u"https://tally.example.com/buy"_qs;
    c.Keywords = u"score, league, club"_qs;
    c.FileSize = u"2621440"_qs;
    c.FileSizeK = u"2560"_qs;
    c.Price = u"19.95"_qs;
    c.License = u"Time-limited trial"_qs;
    c.OS = u"Windows 95/98/NT/2000"_qs;
    c.TrialPeriod = u"30"_qs;
    c.ScreenUrl = u"https://tally.example.com/shot.PNG"_qs;
    c.IconUrl = u"https://tally.example.com/icon.gif"_qs;
    c.DLUrl1 = u"https://tally.example.com/tally.zip"_qs;
    c.DLUrl2 = u"ftp://mirror.example.org/tally.zip"_qs;
    c.PADUrl = u"https://tally.example.com/tally.xml"_qs;
    c.SysReq = u"64 MB RAM"_qs;
    c.Desc45 = u"Keeps score for clubs"_qs;
    c.Desc80 = u"Keeps score for clubs and leagues"_qs;
    c.Desc250 = u"Keeps score for clubs and leagues.\nPrints tables."_qs;
    c.Desc450 = u"Keeps score for clubs and leagues.\nPrints tables and fixtures."_qs;
    c.Desc800 = u"Keeps score for clubs and leagues.\n\nPrints tables, fixtures and results."_qs;
    c.FileDate = QDate(2001, 7, 4);
    c.ExpireDate = ZeroDate;
    c.Install = u"Install and Uninstall"_qs;
    return c;
}

// A pointer-to-member table lets a data row name the field it changes. Any name missing here stops
// the whole run through qFatal, so every field used in check_data must be listed.
QString *textField(TConfig &c, const QString &name)
{
    static const std::pair<const char *, QString TConfig::*> fields[] = {
        {"Company", &TConfig::Company},   {"WebSite", &TConfig::WebSite},   {"EMail", &TConfig::EMail},
        {"Contact", &TConfig::Contact},   {"ContactEMail", &TConfig::ContactEMail},
        {"ProgramName", &TConfig::ProgramName}, {"Version", &TConfig::Version},
        {"Price", &TConfig::Price},       {"License", &TConfig::License},   {"OS", &TConfig::OS},
        {"Install", &TConfig::Install},   {"FileSize", &TConfig::FileSize}, {"TrialPeriod", &TConfig::TrialPeriod},
        {"SysReq", &TConfig::SysReq},     {"Keywords", &TConfig::Keywords}, {"Desc45", &TConfig::Desc45},
        {"Desc80", &TConfig::Desc80},     {"Desc250", &TConfig::Desc250},   {"Desc450", &TConfig::Desc450},
        {"Desc800", &TConfig::Desc800},   {"ProgUrl", &TConfig::ProgUrl},   {"ScreenUrl", &TConfig::ScreenUrl},
        {"IconUrl", &TConfig::IconUrl},   {"PADUrl", &TConfig::PADUrl},     {"DLUrl1", &TConfig::DLUrl1},
        {"DLUrl3", &TConfig::DLUrl3},     {"Addr2", &TConfig::Addr2},
    };
    // Returns the address inside c, so the caller's assignment changes the record itself.
    for (const auto &[n, f] : fields)
        if (name == QLatin1String(n))
            return &(c.*f);
    qFatal("no field %s", qPrintable(name));
}

// Every field the file carries, as the import gives it back: the mapped
// lists as their PAD text, dates as yyyy-MM-dd.
QMap<QString, QString> exported(const TConfig &c)
{
    // Both sides of a comparison pass through the same mapping. Because PAD texts map to
    // themselves, an original "Feature-limited demo" and the imported "Demo" both become "Demo".
    // FileSizeK is not included and is checked on its own.
    return {
        {u"Company"_qs, c.Company},       {u"WebSite"_qs, c.WebSite},     {u"EMail"_qs, c.EMail},
        {u"Contact"_qs, c.Contact},       {u"ContactEMail"_qs, c.ContactEMail}, {u"TelNo"_qs, c.TelNo},
        {u"Addr1"_qs, c.Addr1},           {u"Addr2"_qs, c.Addr2},         {u"City"_qs, c.City},
        {u"State"_qs, c.State},           {u"Country"_qs, c.Country},     {u"Postal"_qs, c.Postal},
        {u"ProgramName"_qs, c.ProgramName}, {u"Version"_qs, c.Version},   {u"ProgUrl"_qs, c.ProgUrl},
        {u"PurchaseUrl"_qs, c.PurchaseUrl}, {u"Keywords"_qs, c.Keywords}, {u"FileSize"_qs, c.FileSize},
        {u"Price"_qs, c.Price},           {u"License"_qs, PadProgramType(c.License)},
        {u"OS"_qs, PadOsSupport(c.OS)},   {u"TrialPeriod"_qs, c.TrialPeriod}, {u"ScreenUrl"_qs, c.ScreenUrl},
        {u"IconUrl"_qs, c.IconUrl},       {u"DLUrl1"_qs, c.DLUrl1},       {u"DLUrl2"_qs, c.DLUrl2},
        {u"DLUrl3"_qs, c.DLUrl3},         {u"DLUrl4"_qs, c.DLUrl4},       {u"PADUrl"_qs, c.PADUrl},
        {u"SysReq"_qs, c.SysReq},         {u"Desc45"_qs, c.Desc45},       {u"Desc80"_qs, c.Desc80},
        {u"Desc250"_qs, c.Desc250},       {u"Desc450"_qs, c.Desc450},     {u"Desc800"_qs, c.Desc800},
        {u"Install"_qs, PadInstallSupport(c.Install)},
        {u"AuthorFirstName"_qs, c.AuthorFirstName}, {u"AuthorLastName"_qs, c.AuthorLastName},
        {u"AuthorEMail"_qs, c.AuthorEMail}, {u"SalesEMail"_qs, c.SalesEMail}, {u"SupportEMail"_qs, c.SupportEMail},
        {u"ReleaseStatus"_qs, c.ReleaseStatus}, {u"Languages"_qs, c.Languages},
        {u"CategoryClass"_qs, c.CategoryClass},
        {u"FileDate"_qs, c.FileDate.toString(Qt::ISODate)}, {u"ExpireDate"_qs, c.ExpireDate.toString(Qt::ISODate)},
    };
}

// The QCOMPARE against this list depends on order, so findings for one field must come out in the
// order the data rows give them.
QStringList describe(const QList<TPadFinding> &findings)
{
    QStringList out;
    for (const TPadFinding &f : findings)
        out << f.field + u": "_qs + f.problem;
    return out;
}

// The paths of the elements of a well-formed UTF-8 XML document; nothing
// when it is not one.
QStringList wellFormed(const QByteArray &bytes)
{
    // path is a stack of open element names, and each start tag records the joined path. For
    // example, <A><B/></A> gives "A" then "A/B", and repeated elements repeat their path.
    QXmlStreamReader xml(bytes);
    QStringList path;
    QStringList elements;
    QString encoding;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartDocument()) {
            encoding = xml.documentEncoding().toString();
        } else if (xml.isStartElement()) {
            path << xml.name().toString();
            elements << path.join(u'/');
        } else if (xml.isEndElement()) {
            path.removeLast();
        }
    }
    // A document without an XML declaration leaves encoding empty and is rejected the same way as
    // a parse error.
    if (xml.hasError() || encoding != u"UTF-8"_qs) {
        qWarning() << xml.errorString() << encoding;
        return {};
    }
    return elements;
}

} // namespace

class TstPadWriter : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
    void mapsOwnItemsAndKeepsPadValues_data();
    void mapsOwnItemsAndKeepsPadValues();
    void sampleFile();
    void roundTrip();
    void everyRegistryElement();
    void generatorFileKeepsItsPadDetails();
    void padFileName_data();
    void padFileName();
    void savePadFile_data();
    void savePadFile();
};

// Each row puts one value into one field of the clean record and lists every expected finding.
void TstPadWriter::check_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("findings");

    const QString required = u"Required, but empty."_qs;
    const QString web = u"Not a web address (http://, https:// or ftp://)."_qs;
    const QString image = u"Not the address of an image (.png, .gif, .jpg, .jpeg or .bmp)."_qs;
    const QString mail = u"Not an e-mail address."_qs;
    auto f = [](const char *field, const QString &problem) { return QString::fromLatin1(field) + u": "_qs + problem; };

    QTest::newRow("clean") << u"Addr2"_qs << u"Unit 4"_qs << QStringList();
    QTest::newRow("optional left empty") << u"Addr2"_qs << QString() << QStringList();
    QTest::newRow("no program name") << u"ProgramName"_qs << QString() << QStringList{f("ProgramName", required)};
    // 40 characters is the last length accepted for the program name; the next row shows 41
    // rejected.
    QTest::newRow("name of 40") << u"ProgramName"_qs << QString(40, u'n') << QStringList();
    QTest::newRow("name of 41") << u"ProgramName"_qs << QString(41, u'n')
                                << QStringList{f("ProgramName", u"Longer than 40 characters (41)."_qs)};
    // A value breaking two rules gets both findings, the character rule before the length rule.
    QTest::newRow("version of 16 with a space")
        << u"Version"_qs << u"1.0 build 123456"_qs
        << QStringList{f("Version", u"Only letters, digits, '.', '_' and '-' are allowed."_qs),
                       f("Version", u"Longer than 15 characters (16)."_qs)};
    QTest::newRow("desc45 of 46") << u"Desc45"_qs << QString(46, u'd')
                                  << QStringList{f("Desc45", u"Longer than 45 characters (46)."_qs)};
    QTest::newRow("desc80 of 81") << u"Desc80"_qs << QString(81, u'd')
                                  << QStringList{f("Desc80", u"Longer than 80 characters (81)."_qs)};
    // The Desc800 field is held to 2000 characters, as its message says, not to 800.
    QTest::newRow("desc2000 of 2000") << u"Desc800"_qs << QString(2000, u'd') << QStringList();
    QTest::newRow("desc2000 of 2001") << u"Desc800"_qs << QString(2001, u'd')
                                      << QStringList{f("Desc800", u"Longer than 2000 characters (2001)."_qs)};
    QTest::newRow("keywords of 251") << u"Keywords"_qs << QString(251, u'k')
                                     << QStringList{f("Keywords", u"Longer than 250 characters (251)."_qs)};
    QTest::newRow("requirements of 101") << u"SysReq"_qs << QString(101, u'r')
                                         << QStringList{f("SysReq", u"Longer than 100 characters (101)."_qs)};
    // An unknown licence is kept as written and reported; an existing PAD value such as
    // "Commercial" passes.
    QTest::newRow("licence not mapped") << u"License"_qs << u"Sharware"_qs
                                        << QStringList{f("License", u"Not a PAD value: Sharware."_qs)};
    QTest::newRow("licence already PAD") << u"License"_qs << u"Commercial"_qs << QStringList();
    QTest::newRow("install not mapped") << u"Install"_qs << u"Setup"_qs
                                        << QStringList{f("Install", u"Not a PAD value: Setup."_qs)};
    // OS items are split at commas, and a blank after the comma is accepted. Unknown items are
    // reported together, joined with ", " in their original order.
    QTest::newRow("systems as PAD list") << u"OS"_qs << u"WinXP, Linux"_qs << QStringList();
    QTest::newRow("systems with unknown") << u"OS"_qs << u"WinXP,BeOS,Amiga"_qs
                                          << QStringList{f("OS", u"Not a PAD value: BeOS, Amiga."_qs)};
    QTest::newRow("no e-mail") << u"EMail"_qs << u"info at example.com"_qs << QStringList{f("EMail", mail)};
    QTest::newRow("contact e-mail without domain")
        << u"ContactEMail"_qs << u"jane@localhost"_qs << QStringList{f("ContactEMail", mail)};
    QTest::newRow("contact without last name")
        << u"Contact"_qs << u"Jane"_qs << QStringList{f("Contact", u"Give a first and a last name."_qs)};
    QTest::newRow("web site without scheme") << u"WebSite"_qs << u"www.example.com"_qs
                                             << QStringList{f("WebSite", web)};
    QTest::newRow("download by file path") << u"DLUrl3"_qs << u"file:///tmp/x.zip"_qs
                                           << QStringList{f("DLUrl3", web)};
    QTest::newRow("screenshot not an image") << u"ScreenUrl"_qs << u"https://example.com/shot.html"_qs
                                             << QStringList{f("ScreenUrl", image)};
    QTest::newRow("icon on no server") << u"IconUrl"_qs << u"icon.png"_qs << QStringList{f("IconUrl", web)};
    QTest::newRow("PAD address not xml") << u"PADUrl"_qs << u"https://example.com/pad.txt"_qs
                                         << QStringList{f("PADUrl", u"Not the address of an .xml file."_qs)};
    QTest::newRow("size in K") << u"FileSize"_qs << u"2,5 MB"_qs
                               << QStringList{f("FileSize", u"Not a whole number of bytes."_qs)};
    QTest::newRow("price with currency") << u"Price"_qs << u"$19.95"_qs
                                         << QStringList{f("Price", u"Not an amount in dollars (digits, at most two after the point)."_qs)};
    QTest::newRow("trial in weeks") << u"TrialPeriod"_qs << u"4 weeks"_qs
                                    << QStringList{f("TrialPeriod", u"Not a whole number of days."_qs)};
    // Control characters are reported rather than accepted; roundTrip shows the export drops them.
    QTest::newRow("control character") << u"Desc80"_qs << u"Keeps\x01score"_qs
                                       << QStringList{f("Desc80", u"Holds control characters, which a PAD file leaves out."_qs)};
}

// Each finding carries the value it was raised for. For License that is the mapped PAD text, which
// for both licence rows is the value as typed.
void TstPadWriter::check()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, findings);
    TConfig c = cleanRecord();
    *textField(c, field) = value;
    const QList<TPadFinding> found = CheckPad(c);
    QCOMPARE(describe(found), findings);
    for (const TPadFinding &f : found)
        QCOMPARE(f.value, field == u"License"_qs ? PadProgramType(value) : value);
}

// "Windows 95/98/NT/2000" expands into four PAD items joined by commas without blanks. Values that
// are already PAD texts, or that are unknown, pass through unchanged.
void TstPadWriter::mapsOwnItemsAndKeepsPadValues_data()
{
    QTest::addColumn<QString>("license");
    QTest::addColumn<QString>("install");
    QTest::addColumn<QString>("os");
    QTest::addColumn<QStringList>("pad");
    QTest::newRow("trial") << u"Time-limited trial"_qs << u"None"_qs << u"Windows 95/98/NT/2000"_qs
                           << QStringList{u"Shareware"_qs, u"No Install Support"_qs,
                                          u"Win95,Win98,WinNT 4.x,Win2000"_qs};
    QTest::newRow("nagware") << u"Nagware"_qs << u"Install"_qs << u"Linux"_qs
                             << QStringList{u"Shareware"_qs, u"Install Only"_qs, u"Linux"_qs};
    QTest::newRow("demo") << u"Feature-limited demo"_qs << u"Install and Uninstall"_qs << u"PalmOS"_qs
                          << QStringList{u"Demo"_qs, u"Install and Uninstall"_qs, u"Palm"_qs};
    QTest::newRow("PAD texts kept") << u"Adware"_qs << u"Uninstall Only"_qs << u"WinXP,Win7 x64"_qs
                                    << QStringList{u"Adware"_qs, u"Uninstall Only"_qs, u"WinXP,Win7 x64"_qs};
    QTest::newRow("unknown kept") << u"Trial"_qs << u"Setup"_qs << u"BeOS"_qs
                                  << QStringList{u"Trial"_qs, u"Setup"_qs, u"BeOS"_qs};
}

void TstPadWriter::mapsOwnItemsAndKeepsPadValues()
{
    QFETCH(QString, license);
    QFETCH(QString, install);
    QFETCH(QString, os);
    QFETCH(QStringList, pad);
    QCOMPARE((QStringList{PadProgramType(license), PadInstallSupport(install), PadOsSupport(os)}), pad);
}

// Any change to element order, indentation or escaping in WritePad makes the byte comparison with
// pad/export-sample.xml fail.
void TstPadWriter::sampleFile()
{
    const QByteArray bytes = WritePad(cleanRecord(), u"Quorvane Submit 1.0"_qs);
    QFile expected(QFINDTESTDATA("pad/export-sample.xml"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(bytes), QString::fromUtf8(expected.readAll()));

    const QStringList elements = wellFormed(bytes);
    QVERIFY(elements.contains(u"XML_DIZ_INFO/Web_Info/Download_URLs/Primary_Download_URL"_qs));
    QVERIFY(elements.contains(u"XML_DIZ_INFO/Program_Info/Expire_Info/Expire_Count"_qs));
    QVERIFY(elements.contains(u"XML_DIZ_INFO/Company_Info/Contact_Info/Contact_Last_Name"_qs));
    // The other tests depend on this record raising no findings.
    QVERIFY(CheckPad(cleanRecord()).isEmpty());
}

void TstPadWriter::roundTrip()
{
    // These values contain characters XML must escape (&, <, >, quotes), letters outside ASCII,
    // and runs of line breaks, and each must come back exactly.
    TConfig c = cleanRecord();
    c.Company = u"Müller & Söhne <GmbH>"_qs;
    c.Contact = u"Zoë O'Brien-Łukasz"_qs;
    c.Addr1 = u"Rue de l'Église \"Nord\""_qs;
    c.ProgramName = u"Tally <Sheet> & Co"_qs;
    c.Keywords = u"score & tally, <league>"_qs;
    c.Desc250 = u"Line one & more\nLine <two>\n\nLine four: café, naïve"_qs;
    c.Desc450 = u"A\nB & C\nD < E > F"_qs;
    c.Desc800 = u"Erste Zeile – äöü ß\n\n\nnach zwei Leerzeilen; 日本語"_qs;
    c.SysReq = u"Windows & Wine\n64 MB"_qs;
    c.License = u"Feature-limited demo"_qs;
    c.Install = u"None"_qs;
    c.OS = u"DOS and Windows"_qs;
    c.ExpireDate = QDate(2027, 2, 28);
    c.FileSize = u"12345"_qs;
    c.DLUrl4 = u"https://example.com/get?a=1&b=2"_qs;
    c.AuthorFirstName = u"Zoë"_qs;
    c.AuthorLastName = u"O'Brien"_qs;
    c.AuthorEMail = u"zoe@tally.example.com"_qs;
    c.SalesEMail = u"sales@tally.example.com"_qs;
    c.SupportEMail = u"help@tally.example.com"_qs;
    c.ReleaseStatus = u"Major Update"_qs;
    c.Languages = u"English,German,French"_qs;
    c.CategoryClass = u"Audio & Multimedia::Audio Encoders/Decoders"_qs;

    c.Desc45 = u"Control\x02" u"character"_qs; // left out, and the file stays XML
    const QByteArray bytes = WritePad(c, u"Quorvane Submit 1.0"_qs);
    // Well-formed, with the elements of any other record.
    const QStringList elements = wellFormed(bytes);
    QVERIFY(!elements.isEmpty());
    // The special characters and an empty generator text change no element, so both files share
    // one element list.
    QCOMPARE(elements, wellFormed(WritePad(cleanRecord(), QString())));
    const TPadData pad = ReadPad(bytes, u"tally.xml"_qs);
    TConfig back;
    ApplyPadCompany(pad, back);
    ApplyPadProgram(pad, back, ZeroDate);
    // The control character written into Desc45 is gone after import. It is put back before the
    // full comparison so that only this difference is excused.
    QCOMPARE(back.Desc45, u"Controlcharacter"_qs);
    back.Desc45 = c.Desc45;
    QCOMPARE(exported(back), exported(c));
    // The import derives the KB size: 12345 bytes is 12 whole KB.
    QCOMPARE(back.FileSizeK, u"12"_qs);
    QVERIFY(pad.Warnings.isEmpty());
}

// Every PAD element of the field registry is written at its path and read
// back into its field.
void TstPadWriter::everyRegistryElement()
{
    // Every registry field gets a value of its own, so a field written to the wrong element would
    // fail the comparison. Date fields get consecutive days. NameParts fields get two words, so a
    // split into first and last name gives back the same text.
    TConfig c;
    int day = 1;
    for (const TField &f : Fields) {
        if (f.date)
            c.*f.date = QDate(2020, 1, day++);
        else if (f.padForm == TPadForm::NameParts)
            c.*f.text = u"First "_qs + QLatin1String(f.name);
        else
            c.*f.text = u"value of "_qs + QLatin1String(f.name);
    }
    const QByteArray bytes = WritePad(c, QString());
    const QStringList elements = wellFormed(bytes);
    const TPadData pad = ReadPad(bytes, u"all.xml"_qs);
    TConfig back;
    ApplyPadCompany(pad, back);
    ApplyPadProgram(pad, back, ZeroDate);
    int checked = 0;
    for (const TField &f : Fields) {
        // Registry entries without PAD paths are skipped, and null entries within f.pad are
        // ignored.
        if (!f.hasPad())
            continue;
        for (const char *path : f.pad)
            if (path)
                QVERIFY2(elements.contains(QLatin1String(path)), path);
        if (f.date)
            QCOMPARE(back.*f.date, c.*f.date);
        else
            QCOMPARE(back.*f.text, c.*f.text);
        ++checked;
    }
    // Adding a PAD field to the registry or removing one changes this count.
    QCOMPARE(checked, 46);
}

// A generator-made file's author, addresses, release status and languages
// survive import and export.
void TstPadWriter::generatorFileKeepsItsPadDetails()
{
    // The expected details are read from the stored generator file, then written with an empty
    // generator text and read once more.
    QFile file(QFINDTESTDATA("pad/generator.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const TPadData pad = ReadPad(file.readAll(), u"generator.xml"_qs);
    TConfig c;
    ApplyPadCompany(pad, c);
    ApplyPadProgram(pad, c, ZeroDate);
    const QStringList expected = {u"Ann"_qs, u"Author"_qs, u"ann@brightwater.example"_qs,
                                  u"sales@brightwater.example"_qs, u"help@brightwater.example"_qs,
                                  u"Major Update"_qs, u"English,German"_qs};
    const auto details = [](const TConfig &r) {
        return QStringList{r.AuthorFirstName, r.AuthorLastName, r.AuthorEMail, r.SalesEMail,
                           r.SupportEMail,    r.ReleaseStatus,  r.Languages};
    };
    QCOMPARE(details(c), expected);
    const TPadData again = ReadPad(WritePad(c, QString()), u"again.xml"_qs);
    TConfig back;
    ApplyPadCompany(again, back);
    ApplyPadProgram(again, back, ZeroDate);
    QCOMPARE(details(back), expected);
}

void TstPadWriter::padFileName_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << u" Tally Sheet "_qs << u"Tally Sheet.xml"_qs;
    QTest::newRow("refused characters") << u"a/b\\c:d*e?f\"g<h>i|j\tk"_qs << u"a_b_c_d_e_f_g_h_i_j_k.xml"_qs;
    QTest::newRow("no name") << u"  "_qs << u"PAD.xml"_qs;
    QTest::newRow("hidden") << u".tally"_qs << u"PAD.tally.xml"_qs;
    QTest::newRow("up a folder") << u"../up"_qs << u"PAD.._up.xml"_qs;
}

void TstPadWriter::padFileName()
{
    QFETCH(QString, program);
    QFETCH(QString, file);
    QCOMPARE(PadFileName(program), file);
}

// What is at the path before the export: nothing, a file, a link to a file
// elsewhere, a folder.
void TstPadWriter::savePadFile_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("written");
    QTest::newRow("new file") << u"none"_qs << true;
    QTest::newRow("file replaced") << u"file"_qs << true;
    QTest::newRow("link not followed") << u"link"_qs << false;
    QTest::newRow("folder") << u"folder"_qs << false;
}

// "elsewhere.xml" is the link target, and its content must be unchanged in every case. The
// expected bytes are WritePad output with a generator text built from QS_VERSION.
void TstPadWriter::savePadFile()
{
    QFETCH(QString, before);
    QFETCH(bool, written);
    TScratchDir dir;
    const QString path = dir.file(u"Tally.xml"_qs);
    dir.write(u"elsewhere.xml"_qs, "kept");
    if (before == u"file"_qs)
        dir.write(u"Tally.xml"_qs, "old");
    else if (before == u"link"_qs)
        QVERIFY(QFile::link(dir.file(u"elsewhere.xml"_qs), path));
    else if (before == u"folder"_qs)
        QVERIFY(QDir().mkdir(path));
    // Rows marked not written must end in EFileError with this exact message. A success on such a
    // row fails at QVERIFY(written).
    try {
        SavePadFile(cleanRecord(), path);
        QVERIFY(written);
        QCOMPARE(dir.read(u"Tally.xml"_qs), WritePad(cleanRecord(), QStringLiteral("Quorvane Submit " QS_VERSION)));
    } catch (const EFileError &e) {
        QVERIFY2(!written, qPrintable(e.message()));
        QCOMPARE(e.message(), path + u" is not a plain file; nothing was written."_qs);
    }
    QCOMPARE(dir.read(u"elsewhere.xml"_qs), QByteArray("kept"));
    // The path is still a link afterwards only in the link row, so the link is neither followed
    // nor replaced by a file.
    QCOMPARE(QFileInfo(path).isSymLink(), before == u"link"_qs);
}

QTEST_APPLESS_MAIN(TstPadWriter)
#include "tst_padwriter.moc"
