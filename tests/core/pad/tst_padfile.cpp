/*
 * Tests the PAD reader. ReadPad turns a byte buffer into a TPadData made of optional string
 * fields, two dates and warnings. ReadPadFile adds file-level checks and target-specific refusals,
 * both raised as EPadError. ApplyPadCompany and ApplyPadProgram copy a TPadData into a TConfig.
 * For the values test, found() flattens a TPadData into a name-to-text map through the
 * kStringFields member-pointer table, so each row lists only the fields it expects and every other
 * field must be unset. The remaining tests feed truncated, oversized, malformed and non-PAD input,
 * checking that the reader either returns a result or refuses cleanly with a fixed message.
 */
#include "config.h"
#include "padfile.h"
#include "scratchdir.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using Fields = QMap<QString, QString>;

// Pairs each optional string member of TPadData with its key in a Fields map. A string member left
// out of this table is never compared, so a new field needs a row here. The dates are handled
// separately in found().
const std::pair<const char *, std::optional<QString> TPadData::*> kStringFields[] = {
    {"Company", &TPadData::Company},         {"WebSite", &TPadData::WebSite},
    {"EMail", &TPadData::EMail},             {"Contact", &TPadData::Contact},
    {"ContactEMail", &TPadData::ContactEMail}, {"TelNo", &TPadData::TelNo},
    {"Addr1", &TPadData::Addr1},             {"Addr2", &TPadData::Addr2},
    {"City", &TPadData::City},               {"State", &TPadData::State},
    {"Country", &TPadData::Country},         {"Postal", &TPadData::Postal},
    {"ProgramName", &TPadData::ProgramName}, {"Version", &TPadData::Version},
    {"ProgUrl", &TPadData::ProgUrl},         {"PurchaseUrl", &TPadData::PurchaseUrl},
    {"Keywords", &TPadData::Keywords},       {"FileSize", &TPadData::FileSize},
    {"Price", &TPadData::Price},             {"License", &TPadData::License},
    {"OS", &TPadData::OS},                   {"TrialPeriod", &TPadData::TrialPeriod},
    {"ScreenUrl", &TPadData::ScreenUrl},     {"IconUrl", &TPadData::IconUrl},
    {"DLUrl1", &TPadData::DLUrl1},           {"DLUrl2", &TPadData::DLUrl2},
    {"DLUrl3", &TPadData::DLUrl3},           {"DLUrl4", &TPadData::DLUrl4},
    {"PADUrl", &TPadData::PADUrl},           {"SysReq", &TPadData::SysReq},
    {"Desc45", &TPadData::Desc45},           {"Desc80", &TPadData::Desc80},
    {"Desc250", &TPadData::Desc250},         {"Desc450", &TPadData::Desc450},
    {"Desc800", &TPadData::Desc800},         {"Install", &TPadData::Install},
};

// Every value the reader found, dates as yyyy-MM-dd.
Fields found(const TPadData &pad)
{
    // Only engaged optionals are inserted, so an element present but empty shows as an empty
    // string, while an absent one is missing from the map.
    Fields out;
    for (const auto &[name, field] : kStringFields)
        if (pad.*field)
            out.insert(QString::fromLatin1(name), *(pad.*field));
    if (pad.FileDate)
        out.insert(u"FileDate"_qs, pad.FileDate->toString(Qt::ISODate));
    if (pad.ExpireDate)
        out.insert(u"ExpireDate"_qs, pad.ExpireDate->toString(Qt::ISODate));
    return out;
}

// A missing fixture aborts the whole run with qFatal, rather than being mistaken for a file the
// reader refused.
QByteArray fixture(const char *name)
{
    QFile f(QFINDTESTDATA(QStringLiteral("pad/files/") + QString::fromLatin1(name)));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

QString generatorDesc2000()
{
    QStringList lines{u"Tally Sheet keeps score for clubs & leagues."_qs};
    for (int i = 2; i <= 20; ++i)
        lines << QStringLiteral("Line %1 of the long description & more.").arg(i);
    return lines.join(u'\n');
}

} // namespace

class TstPadFile : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void prefixesOfAFile();
    void malformedInputEnds_data();
    void malformedInputEnds();
    void refused_data();
    void refused();
    void fileChecks();
    void applyToRecord();
};

// In each expected map, a QString() value means the element is present but empty.
void TstPadFile::values_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Fields>("expected"); // every other field must be unset
    QTest::addColumn<QStringList>("warnings");

    // Tab and CR LF layout still yields trimmed values, and self-closing elements give
    // present-but-empty fields such as Addr2 and DLUrl2.
    QTest::newRow("generator: tabs, CR LF, <X />, long description")
        << fixture("generator.xml")
        << Fields{{u"Company"_qs, u"Brightwater Software"_qs},
                  {u"Addr1"_qs, u"12 Harbour Road"_qs},
                  {u"Addr2"_qs, QString()},
                  {u"City"_qs, u"Portsmouth"_qs},
                  {u"State"_qs, u"Hampshire"_qs},
                  {u"Postal"_qs, u"PO1 2AB"_qs},
                  {u"Country"_qs, u"United Kingdom"_qs},
                  {u"WebSite"_qs, u"http://www.brightwater.example"_qs},
                  {u"Contact"_qs, u"Jane Doe"_qs},
                  {u"ContactEMail"_qs, u"jane@brightwater.example"_qs},
                  {u"EMail"_qs, u"info@brightwater.example"_qs},
                  {u"TelNo"_qs, u"+44 23 9200 0000"_qs},
                  {u"ProgramName"_qs, u"Tally Sheet"_qs},
                  {u"Version"_qs, u"2.4.1"_qs},
                  {u"FileDate"_qs, u"2001-07-04"_qs},
                  {u"Price"_qs, u"19.95"_qs},
                  {u"License"_qs, u"Time-limited trial"_qs},
                  {u"Install"_qs, u"Install and Uninstall"_qs},
                  {u"OS"_qs, u"Win2000,WinXP,Win7 x32"_qs},
                  {u"SysReq"_qs, u"Pentium 200 MHz & 64 MB RAM"_qs},
                  {u"FileSize"_qs, u"1536000"_qs},
                  {u"TrialPeriod"_qs, u"30"_qs},
                  {u"ExpireDate"_qs, u"2002-12-31"_qs},
                  {u"Keywords"_qs, u"score,tally,league"_qs},
                  {u"Desc45"_qs, u"Keeps score for clubs & leagues"_qs},
                  {u"Desc80"_qs, u"Keeps score for clubs, leagues and tournaments, on screen and paper"_qs},
                  {u"Desc250"_qs, u"Tally Sheet keeps score for clubs and leagues."_qs},
                  {u"Desc450"_qs, u"Tally Sheet keeps score for clubs and leagues, prints tables."_qs},
                  {u"Desc800"_qs, generatorDesc2000()},
                  {u"ProgUrl"_qs, u"http://www.brightwater.example/tally.html"_qs},
                  {u"PurchaseUrl"_qs, u"http://www.brightwater.example/buy.html"_qs},
                  {u"ScreenUrl"_qs, u"http://www.brightwater.example/tally.png"_qs},
                  {u"IconUrl"_qs, u"http://www.brightwater.example/tally.ico"_qs},
                  {u"PADUrl"_qs, u"http://www.brightwater.example/tally.xml"_qs},
                  {u"DLUrl1"_qs, u"http://www.brightwater.example/tally.zip"_qs},
                  {u"DLUrl2"_qs, QString()},
                  {u"DLUrl3"_qs, u"http://mirror.example/tally.zip"_qs},
                  {u"DLUrl4"_qs, QString()}}
        << QStringList();
    // Tag names match regardless of case, and bytes declared as ISO-8859-1 decode to characters
    // such as ß and ü.
    QTest::newRow("upper-case tags, attributes, declared ISO-8859-1")
        << fixture("uppercase.xml")
        << Fields{{u"Company"_qs, u"NORDLICHT GMBH"_qs},
                  {u"Addr1"_qs, u"Hafenstraße 3"_qs},
                  {u"City"_qs, u"Kiel"_qs},
                  {u"Country"_qs, u"Germany"_qs},
                  {u"Contact"_qs, u"Jürgen Meyer"_qs},
                  {u"ContactEMail"_qs, u"jm@nordlicht.example"_qs},
                  {u"ProgramName"_qs, u"Leuchtturm"_qs}}
        << QStringList();
    // A raw '&' is accepted, runs of spaces inside a value are kept, and line breaks inside a
    // value survive as '\n', blank line included.
    QTest::newRow("hand-made UTF-8: values on own lines, raw &")
        << fixture("handmade.xml")
        << Fields{{u"Company"_qs, u"Smith & Sons Café"_qs},
                  {u"Contact"_qs, u"Zoë Smith"_qs},
                  {u"ProgramName"_qs, u"Recipe   Box"_qs},
                  {u"Version"_qs, u"1.0 beta"_qs},
                  {u"SysReq"_qs, u"Windows 98 or later\n16 MB RAM"_qs},
                  {u"Keywords"_qs, u"recipes, cooking, kitchen"_qs},
                  {u"Desc80"_qs, u"Keeps your recipes & shopping lists"_qs},
                  {u"Desc250"_qs, u"Recipe Box keeps your recipes.\n\nIt makes shopping lists & menus."_qs},
                  {u"DLUrl1"_qs, u"http://example.com/get.php?id=3&lang=en"_qs}}
        << QStringList();
    // Fields are found without their section wrappers and with CR-only line ends, and the expiry
    // date is read even when it comes first.
    QTest::newRow("no wrappers, CR line ends, expiry before change info")
        << fixture("nowrappers.xml")
        << Fields{{u"Company"_qs, u"Quickstep Ltd"_qs},
                  {u"Contact"_qs, u"Tom Brown"_qs},
                  {u"ContactEMail"_qs, u"tom@quickstep.example"_qs},
                  {u"EMail"_qs, u"info@quickstep.example"_qs},
                  {u"TelNo"_qs, u"555-0100"_qs},
                  {u"ProgramName"_qs, u"Quickstep Timer"_qs},
                  {u"License"_qs, u"Shareware"_qs},
                  {u"TrialPeriod"_qs, u"15"_qs},
                  {u"ExpireDate"_qs, u"2003-03-09"_qs},
                  {u"FileDate"_qs, u"2002-02-28"_qs}}
        << QStringList();
    // Only the English block's values are taken, whether another language's block comes before it
    // or after it.
    QTest::newRow("French block before English")
        << fixture("french-first.xml")
        << Fields{{u"ProgramName"_qs, u"Carnet"_qs},
                  {u"Keywords"_qs, u"address,book"_qs},
                  {u"Desc45"_qs, u"Address book"_qs}}
        << QStringList();
    // Numeric references decode, including characters beyond the basic plane. References that make
    // no valid character, such as &#0; or a lone surrogate, stay as literal text, as do unknown
    // and unterminated entities.
    QTest::newRow("numeric references, German block after English")
        << fixture("numeric-german.xml")
        << Fields{{u"Company"_qs, u"Softwerk Thüringen"_qs},
                  {u"City"_qs, u"Sühlü"_qs},
                  {u"Addr1"_qs, u"Am Markt 1"_qs},
                  {u"Addr2"_qs, u"\"Haus\" 'B' <rechts>"_qs},
                  {u"ProgramName"_qs, u"&lt;Listen&gt; ☃ 😀 &#0; &#xD800; &bogus; &amp"_qs},
                  {u"Desc45"_qs, u"Lists & more"_qs}}
        << QStringList();
    // A comment before the root is skipped, and CDATA content is taken as is, so its '&' and angle
    // brackets appear raw.
    QTest::newRow("long comment before the root, CDATA")
        << fixture("comment.xml")
        << Fields{{u"ProgramName"_qs, u"New Name"_qs},
                  {u"Version"_qs, u"2.0"_qs},
                  {u"Desc45"_qs, u"Fast & <simple>"_qs}}
        << QStringList();
    QTest::newRow("one line")
        << fixture("oneline.xml")
        << Fields{{u"Company"_qs, u"One Line Inc"_qs},
                  {u"Addr1"_qs, QString()},
                  {u"Addr2"_qs, QString()},
                  {u"Contact"_qs, u"Al Bo"_qs},
                  {u"ProgramName"_qs, u"Liner"_qs},
                  {u"Version"_qs, u"3"_qs},
                  {u"FileDate"_qs, u"2020-01-02"_qs},
                  {u"License"_qs, u"Adware"_qs},
                  {u"Keywords"_qs, u"one,line"_qs}}
        << QStringList();
    // A UTF-16 byte-order mark selects UTF-16 decoding.
    QTest::newRow("UTF-16 with byte-order mark")
        << fixture("utf16.xml")
        << Fields{{u"Company"_qs, u"Ångström AB"_qs}, {u"ProgramName"_qs, u"Översikt 日本"_qs}}
        << QStringList();
    // With no declaration, the bytes are read in the Windows code page, so single bytes become €
    // and the en dash.
    QTest::newRow("Windows-1252 without declaration")
        << fixture("cp1252.xml")
        << Fields{{u"Company"_qs, u"Müller & Frères"_qs},
                  {u"ProgramName"_qs, u"Preis–Rechner"_qs},
                  {u"Price"_qs, u"€ 20"_qs}}
        << QStringList();
    // An empty trial period is present but empty; the absent expiry leaves ExpireDate unset.
    QTest::newRow("freeware with empty expiry")
        << fixture("freeware.xml")
        << Fields{{u"ProgramName"_qs, u"Free Clock"_qs},
                  {u"FileDate"_qs, u"2019-11-05"_qs},
                  {u"Price"_qs, u"0"_qs},
                  {u"License"_qs, u"Freeware"_qs},
                  {u"TrialPeriod"_qs, QString()}}
        << QStringList();
    // An impossible day or month leaves the date unset and adds one warning per date, but the rest
    // of the file is still read.
    QTest::newRow("invalid dates")
        << fixture("invalid-date.xml")
        << Fields{{u"ProgramName"_qs, u"Bad Dates"_qs}, {u"Version"_qs, u"1.1"_qs}}
        << QStringList{u"Imported, but the release date 2023-4-31 is not a valid date."_qs,
                       u"Imported, but the expiry date 2024-13-01 is not a valid date."_qs};
    // Bytes that are not valid UTF-8 fall back to the Windows code page despite the declaration,
    // so 0xE9 reads as é.
    QTest::newRow("declared UTF-8, saved in the Windows code page")
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><Program_Name>Caf\xE9</Program_Name>")
        << Fields{{u"ProgramName"_qs, u"Café"_qs}} << QStringList();
    // The unclosed name ends where its parent closes, with its text trimmed. A '<' that starts no
    // tag stays text. Program_Type fills License.
    QTest::newRow("element left open ends with its parent")
        << QByteArray("<Program_Info><Program_Name>Foo <Program_Version>1</Program_Version></Program_Info>"
                      "<Program_Type>A < B</Program_Type>")
        << Fields{{u"ProgramName"_qs, u"Foo"_qs}, {u"Version"_qs, u"1"_qs}, {u"License"_qs, u"A < B"_qs}}
        << QStringList();
}

void TstPadFile::values()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Fields, expected);
    QFETCH(QStringList, warnings);
    const TPadData pad = ReadPad(bytes, u"t.xml"_qs);
    const Fields actual = found(pad);
    // Taking the union of keys makes both missing and unexpected fields fail, and the message
    // names the field.
    QStringList keys = actual.keys() + expected.keys();
    keys.removeDuplicates();
    for (const QString &key : keys) {
        // The "<unset>" marker keeps an absent field distinct from an empty one.
        const QString a = actual.value(key, u"<unset>"_qs), e = expected.value(key, u"<unset>"_qs);
        QVERIFY2(a == e, qPrintable(key + u": got \""_qs + a + u"\", expected \""_qs + e + u'"'));
    }
    QCOMPARE(pad.Warnings, warnings);
    // hasCompany must be true exactly when a Company value was read.
    QCOMPARE(pad.hasCompany(), expected.contains(u"Company"_qs));
}

void TstPadFile::prefixesOfAFile()
{
    // A file cut short anywhere reads what it holds so far, or is refused
    // cleanly; once the name's end tag has begun ("</P"), the name is complete.
    const QByteArray file = fixture("generator.xml");
    // If the end tag starts at offset k, nameEnd is k + 3, so every prefix of at least that length
    // must give the full name.
    const qsizetype nameEnd = file.indexOf("</Program_Name>") + 3;
    // Every length from zero through the whole file is tried, including the empty prefix and the
    // complete file.
    for (qsizetype n = 0; n <= file.size(); ++n) {
        try {
            const TPadData pad = ReadPad(file.first(n), u"t.xml"_qs);
            if (n >= nameEnd)
                QCOMPARE(pad.ProgramName.value_or(u"<unset>"_qs), u"Tally Sheet"_qs);
        } catch (const EPadError &) {
            // A refusal is allowed only for prefixes shorter than the end of the company name's
            // start tag, which is fourteen characters long.
            QVERIFY2(n < file.indexOf("<Company_Name>") + 14, qPrintable(QString::number(n)));
        }
    }
}

void TstPadFile::malformedInputEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("programName");
    // Each row repeats a malformed piece 200000 times; the test passes only if ReadPad returns and
    // gives the listed program name.
    constexpr int N = 200000;
    // Unclosed elements nested deeply do not stop the name from being found.
    QTest::newRow("deep nesting") << QByteArray("<a>").repeated(N) + "<Program_Name>x" << u"x"_qs;
    // With nested open name tags, the innermost text is the name.
    QTest::newRow("nested open names") << QByteArray("<Program_Name>").repeated(N) + "y" << u"y"_qs;
    QTest::newRow("stray end tags") << QByteArray("</a>").repeated(N) + "<Program_Name>z</Program_Name>"
                                    << u"z"_qs;
    // Quotes left open after the name do not change it.
    QTest::newRow("open quotes") << "<Program_Name>q</Program_Name>" + QByteArray("<a \"").repeated(N)
                                 << u"q"_qs;
    // A '<' followed by text but no '>' stays part of the value, so every repeat appears in the
    // name.
    QTest::newRow("tags without end") << "<Program_Name>" + QByteArray("<a b").repeated(N)
                                      << QString(u"<a b"_qs).repeated(N);
    // Malformed references such as "&#x;" and lone ampersands are kept as text.
    QTest::newRow("ampersands") << "<Program_Name>" + QByteArray("&#x;&").repeated(N)
                                << QString(u"&#x;&"_qs).repeated(N);
    // A comment without an end hides everything after it, so the second name is never read.
    QTest::newRow("comment without end") << QByteArray("<Program_Name>c</Program_Name><!-- <Program_Name>d")
                                         << u"c"_qs;
    // CDATA without an end runs to the end of the input and takes the end tag's text as part of
    // the value.
    QTest::newRow("CDATA without end") << QByteArray("<Program_Name><![CDATA[e</Program_Name>") << u"e</Program_Name>"_qs;
}

void TstPadFile::malformedInputEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, programName);
    QCOMPARE(ReadPad(bytes, u"t.xml"_qs).ProgramName.value_or(u"<unset>"_qs), programName);
}

void TstPadFile::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TPadTarget>("target");
    QTest::addColumn<QString>("message");

    const QByteArray company = "<Company_Info><Company_Name>Acme</Company_Name></Company_Info>";
    // The explicit length is needed because the bytes hold NUL characters, which would end the
    // literal early; the refusal comes even though a PAD tag follows.
    QTest::newRow("binary") << QByteArray("MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF\0\0<Program_Name>", 29)
                            << TPadTarget::Program << u"pad.xml is not a text file; nothing was imported."_qs;
    QTest::newRow("empty") << QByteArray() << TPadTarget::Program
                           << u"pad.xml holds no PAD data; nothing was imported."_qs;
    QTest::newRow("plain text") << QByteArray("Just notes & more.\n") << TPadTarget::Company
                                << u"pad.xml holds no PAD data; nothing was imported."_qs;
    QTest::newRow("other XML") << QByteArray("<rss><channel><title>News</title></channel></rss>")
                               << TPadTarget::Program << u"pad.xml holds no PAD data; nothing was imported."_qs;
    // Elements inside a comment do not count as PAD data.
    QTest::newRow("elements in a comment") << QByteArray("<!-- <Program_Name>X</Program_Name> -->")
                                           << TPadTarget::Program
                                           << u"pad.xml holds no PAD data; nothing was imported."_qs;
    QTest::newRow("program page, no name") << company << TPadTarget::Program
                                           << u"pad.xml holds no program name; nothing was imported."_qs;
    // A name made only of spaces counts as no name.
    QTest::newRow("program page, empty name")
        << QByteArray("<Program_Name>  </Program_Name><Program_Version>1</Program_Version>") << TPadTarget::Program
        << u"pad.xml holds no program name; nothing was imported."_qs;
    // freeware.xml has a program name but no company, so it is refused for the company page.
    QTest::newRow("company page, no company") << fixture("freeware.xml") << TPadTarget::Company
                                              << u"pad.xml holds no company details; nothing was imported."_qs;
}

void TstPadFile::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TPadTarget, target);
    QFETCH(QString, message);
    TScratchDir dir;
    // The bytes go through a real file so that the file checks in ReadPadFile run before parsing.
    dir.write(u"pad.xml"_qs, bytes);
    try {
        ReadPadFile(dir.file(u"pad.xml"_qs), target);
        // Reaching this line means ReadPadFile returned instead of throwing, which fails the row.
        QFAIL("not refused");
    } catch (const EPadError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TstPadFile::fileChecks()
{
    TScratchDir dir;
    // Returns the refusal message, or "<read>" when the file was accepted.
    auto refusal = [](const QString &path) {
        try {
            ReadPadFile(path, TPadTarget::Program);
        } catch (const EPadError &e) {
            return e.message();
        }
        return u"<read>"_qs;
    };

    // A 1 MiB file is read; a 100 MiB one is refused by its size alone.
    const QByteArray pad = fixture("generator.xml");
    // The comment delimiters "<!--" and "-->" take seven bytes, so the filler is 1048576 minus the
    // PAD size minus 7, which brings the file to exactly 1 MiB.
    dir.write(u"big.xml"_qs, pad + "<!--" + QByteArray(1024 * 1024 - pad.size() - 7, 'x') + "-->");
    QCOMPARE(QFileInfo(dir.file(u"big.xml"_qs)).size(), qint64(1024 * 1024));
    QCOMPARE(refusal(dir.file(u"big.xml"_qs)), u"<read>"_qs);
    QFile huge(dir.file(u"huge.xml"_qs));
    // resize sets the size to 100 MiB without writing content, and the refusal message shows the
    // file is rejected by its size alone.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(100LL * 1024 * 1024));
    huge.close();
    QCOMPARE(refusal(huge.fileName()), u"huge.xml is larger than 10 MiB and cannot be a PAD file; nothing was imported."_qs);

    // Links are not followed; folders and missing files are no PAD files.
    dir.write(u"real.xml"_qs, pad);
    // A link to a valid PAD file is still refused, so the type check looks at the path itself.
    QVERIFY(QFile::link(dir.file(u"real.xml"_qs), dir.file(u"link.xml"_qs)));
    QCOMPARE(refusal(dir.file(u"link.xml"_qs)), u"link.xml is not a plain file; nothing was imported."_qs);
    QVERIFY(QDir(dir.path()).mkdir(u"folder.xml"_qs));
    QCOMPARE(refusal(dir.file(u"folder.xml"_qs)), u"folder.xml is not a plain file; nothing was imported."_qs);
    // A missing file's message is followed by the system's reason in parentheses.
    QVERIFY(refusal(dir.file(u"gone.xml"_qs)).startsWith(u"gone.xml cannot be read ("_qs));
}

void TstPadFile::applyToRecord()
{
    // The record starts with old values, so each check below shows whether an apply replaced,
    // cleared or kept a field.
    TConfig config;
    config.Company = u"Old Co"_qs;
    config.City = u"Old City"_qs;
    config.WebSite = u"http://old.example"_qs;
    config.Keywords = u"old,words"_qs;
    config.Limitations = u"30 days"_qs;
    config.RevNotes = u"Use key 123"_qs;

    // The company page shows one company: the file's values, and empty
    // details where the file has none.
    ApplyPadCompany(ReadPad(fixture("uppercase.xml"), u"t.xml"_qs), config);
    QCOMPARE(config.Company, u"NORDLICHT GMBH"_qs);
    QCOMPARE(config.City, u"Kiel"_qs);
    // uppercase.xml has no website, so the old one is cleared rather than kept.
    QCOMPARE(config.WebSite, QString());
    QCOMPARE(config.ProgramName, QString());

    // A program takes every field from the file; limitations and reviewer
    // notes stay, a date the file leaves empty becomes the given one.
    const QDate today(2030, 1, 2);
    // A later date for "today" makes it clear where a filled-in date came from.
    ApplyPadProgram(ReadPad(fixture("freeware.xml"), u"t.xml"_qs), config, today);
    QCOMPARE(config.ProgramName, u"Free Clock"_qs);
    // The old keywords are cleared because freeware.xml has none.
    QCOMPARE(config.Keywords, QString());
    QCOMPARE(config.License, u"Freeware"_qs);
    QCOMPARE(config.FileDate, QDate(2019, 11, 5));
    QCOMPARE(config.ExpireDate, today);
    // FileSizeK stays empty because the file gives no size.
    QCOMPARE(config.FileSizeK, QString());
    QCOMPARE(config.Limitations, u"30 days"_qs);
    QCOMPARE(config.RevNotes, u"Use key 123"_qs);
    // Applying a program leaves the company fields as ApplyPadCompany set them.
    QCOMPARE(config.Company, u"NORDLICHT GMBH"_qs);

    ApplyPadProgram(ReadPad(fixture("generator.xml"), u"t.xml"_qs), config, today);
    QCOMPARE(config.FileSize, u"1536000"_qs);
    // FileSizeK is the byte size in KiB: 1536000 / 1024 = 1500.
    QCOMPARE(config.FileSizeK, u"1500"_qs);
    QCOMPARE(config.Desc800, generatorDesc2000());
    QCOMPARE(config.Company, u"NORDLICHT GMBH"_qs);
}

// Runs the tests without creating any application object.
QTEST_APPLESS_MAIN(TstPadFile)
#include "tst_padfile.moc"
