/*
 * Tests the PAD export: writing a record as PAD XML, checking values against rules loaded from a
 * tab-separated rules file, and reading an exported file back into a record. Helpers in the
 * anonymous namespace build a record that passes every rule and a table with one passing and one
 * failing value per rule. They also turn written XML into a map from element path to text. When
 * `perl` is on the PATH, they run all cases through Perl in a single process as a second judge of
 * the same rules file. The `_data` functions work out Perl's verdicts once per table, so each test
 * row only compares its stored result.
 */
#include "config.h"
#include "errors.h"
#include "fieldregistry.h"
#include "padfile.h"
#include "padrules.h"
#include "padwriter.h"
#include "scratchdir.h"
#include "version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// A record whose every value passes its PAD rule.
TConfig cleanRecord()
{
    // Every text field is filled so the record passes each rule. Tests copy this record and change
    // one field, so any finding in their results comes from that change.
    TConfig c;
    c.Company = u"Tally Works"_qs;
    c.WebSite = u"http://tally.example.com/"_qs;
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
    c.ProgUrl = u"http://tally.example.com/sheet"_qs;
    c.PurchaseUrl = u"https://tally.example.com/buy"_qs;
    c.Keywords = u"score, league, club"_qs;
    // Bytes and kilobytes agree: 2621440 / 1024 = 2560.
    c.FileSize = u"2621440"_qs;
    c.FileSizeK = u"2560"_qs;
    c.Price = u"19.95"_qs;
    // This license text is not a PAD program type. mapsToRuleTerms expects it to be written as
    // Shareware.
    c.License = u"Time-limited trial"_qs;
    // This OS text is not a PAD system name. mapsToRuleTerms expects it to be written as
    // "Win98,Win2000,WinOther".
    c.OS = u"Windows 95/98/NT/2000"_qs;
    c.TrialPeriod = u"30"_qs;
    c.ScreenUrl = u"http://tally.example.com/shot.png"_qs;
    c.IconUrl = u"http://tally.example.com/icon.gif"_qs;
    c.DLUrl1 = u"http://tally.example.com/tally.zip"_qs;
    c.DLUrl2 = u"ftp://mirror.example.org/tally.zip"_qs;
    c.PADUrl = u"http://tally.example.com/tally.xml"_qs;
    c.SysReq = u"64 MB RAM"_qs;
    c.Desc45 = u"Keeps score for clubs"_qs;
    c.Desc80 = u"Keeps score for clubs and leagues"_qs;
    // The short descriptions may hold line breaks. mapsToRuleTerms shows the writer joins their
    // lines with single spaces, while Desc800 keeps its blank line.
    c.Desc250 = u"Keeps score for clubs and leagues.\nPrints tables."_qs;
    c.Desc450 = u"Keeps score for clubs and leagues.\nPrints tables and fixtures."_qs;
    c.Desc800 = u"Keeps score for clubs and leagues.\n\nPrints tables, fixtures and results."_qs;
    // A release date is needed. The messages test shows that clearing it gives findings for month,
    // day and year.
    c.FileDate = QDate(2001, 7, 4);
    // ZeroDate marks an unset date. roundTrip expects a file written with it to read back as
    // ZeroDate.
    c.ExpireDate = ZeroDate;
    c.Install = u"Install and Uninstall"_qs;
    c.AuthorFirstName = u"Jane"_qs;
    c.AuthorLastName = u"van Doe"_qs;
    c.AuthorEMail = u"jane@tally.example.com"_qs;
    c.SalesEMail = u"sales@tally.example.com"_qs;
    c.SupportEMail = u"help@tally.example.com"_qs;
    c.ReleaseStatus = u"Major Update"_qs;
    c.Languages = u"English,German"_qs;
    c.CategoryClass = u"Business::Accounting & Finance"_qs;
    return c;
}

// The record's text field of that name; nullptr for a date or no field.
QString *textField(TConfig &c, const QString &name)
{
    // FieldNamed looks the name up in the field registry. A field with no `text` member pointer,
    // such as a date field, has no text to return, so the result is nullptr. That also happens for
    // an unknown name.
    const TField *f = FieldNamed(name);
    return f && f->text ? &(c.*f->text) : nullptr;
}

// For each element of the rules file: a value its rule takes and one it
// refuses.
const QHash<QString, std::pair<QString, QString>> &ruleCases()
{
    // The table is built once, by an immediately invoked lambda, on first call. Later calls return
    // the same hash.
    static const QHash<QString, std::pair<QString, QString>> cases = [] {
        // Paths here leave out the root element, and each pair is (passing value, failing value).
        // An empty QString as the passing value means the element may be empty; as the failing
        // value, it means the element is required. Boundary pairs test the limits directly, for
        // example release year 2199 against 2200, or 80 against 81 characters for Char_Desc_80.
        const std::pair<const char *, std::pair<QString, QString>> items[] = {
            {"MASTER_PAD_VERSION_INFO/MASTER_PAD_VERSION", {u"3.11"_qs, u"3"_qs}},
            {"MASTER_PAD_VERSION_INFO/MASTER_PAD_EDITOR", {u"Quorvane Submit 1.2"_qs, u"a<b"_qs}},
            {"MASTER_PAD_VERSION_INFO/MASTER_PAD_INFO", {QString(), QString(1001, u'i')}},
            {"Company_Info/Company_Name", {u"Tally Works"_qs, u"T"_qs}},
            {"Company_Info/Address_1", {u"1 High Street, #4"_qs, u"1 High Street; Unit 4"_qs}},
            {"Company_Info/Address_2", {QString(), u"Unit <4>"_qs}},
            {"Company_Info/City_Town", {u"Zürich"_qs, u"Łódź"_qs}},
            {"Company_Info/State_Province", {QString(), u"Queen's County"_qs}},
            {"Company_Info/Zip_Postal_Code", {u"EC1A 1BB"_qs, QString(21, u'9')}},
            {"Company_Info/Country", {u"Côte d'Ivoire"_qs, u"Area 51"_qs}},
            {"Company_Info/Company_WebSite_URL", {u"http://tally.example.com/"_qs, u"https://tally.example.com/"_qs}},
            {"Company_Info/Contact_Info/Author_First_Name", {u"Jane"_qs, u"J"_qs}},
            {"Company_Info/Contact_Info/Author_Last_Name", {u"Doe"_qs, QString(31, u'd')}},
            {"Company_Info/Contact_Info/Author_Email", {u"jane@tally.example.com"_qs, u"j@tally.example.com"_qs}},
            {"Company_Info/Contact_Info/Contact_First_Name", {u"Jane"_qs, u"J"_qs}},
            {"Company_Info/Contact_Info/Contact_Last_Name", {u"van Doe"_qs, QString()}},
            {"Company_Info/Contact_Info/Contact_Email", {u"jane@tally.example.com"_qs, u"jane@localhost"_qs}},
            {"Company_Info/Support_Info/Sales_Email", {u"sales@tally.example.com"_qs, u"sales at tally.com"_qs}},
            {"Company_Info/Support_Info/Support_Email", {u"help@tally.example.com"_qs, QString()}},
            {"Company_Info/Support_Info/General_Email", {u"info@tally.example.com"_qs, u"info@tally.c"_qs}},
            {"Company_Info/Support_Info/Sales_Phone", {QString(), u"123"_qs}},
            {"Company_Info/Support_Info/Support_Phone", {u"+44 20 7946 0000"_qs, u"+44 20 7946 ext. 5"_qs}},
            {"Company_Info/Support_Info/General_Phone", {u"0044-20-7946-0000"_qs, u"call 555 1234"_qs}},
            {"Company_Info/Support_Info/Fax_Phone", {u"++1 555 123 4567"_qs, u"555 1234 x12"_qs}},
            {"Program_Info/Program_Name", {u"Tally Sheet"_qs, QString(41, u'n')}},
            {"Program_Info/Program_Version", {u"2.1.0-beta"_qs, u"1.0 build 12"_qs}},
            {"Program_Info/Program_Release_Month", {u"07"_qs, u"7"_qs}},
            {"Program_Info/Program_Release_Day", {u"31"_qs, u"32"_qs}},
            {"Program_Info/Program_Release_Year", {u"2199"_qs, u"2200"_qs}},
            {"Program_Info/Program_Cost_Dollars", {u"19.95"_qs, u"19.995"_qs}},
            {"Program_Info/Program_Cost_Other_Code", {u"EUR"_qs, u"eur"_qs}},
            {"Program_Info/Program_Cost_Other", {QString(), u"19,95"_qs}},
            {"Program_Info/Program_Type", {u"Shareware"_qs, u"Trial"_qs}},
            {"Program_Info/Program_Release_Status", {u"New Release"_qs, u"Final"_qs}},
            {"Program_Info/Program_Install_Support", {u"Install Only"_qs, u"Setup"_qs}},
            {"Program_Info/Program_OS_Support", {u"WinVista x64 WinMobile,iPod, OpenVMS"_qs, u"Win95,Win98"_qs}},
            {"Program_Info/Program_Language", {u"English,German"_qs, u"English, German"_qs}},
            {"Program_Info/File_Info/File_Size_Bytes", {u"123"_qs, u"12"_qs}},
            {"Program_Info/File_Info/File_Size_K", {u"2560"_qs, u"2,560"_qs}},
            {"Program_Info/File_Info/File_Size_MB", {u"2.50"_qs, u"123456789"_qs}},
            {"Program_Info/Expire_Info/Has_Expire_Info", {u"y"_qs, u"Yes"_qs}},
            {"Program_Info/Expire_Info/Expire_Count", {u"30"_qs, u"30 days"_qs}},
            {"Program_Info/Expire_Info/Expire_Based_On", {u"Either/Or"_qs, u"Weeks"_qs}},
            {"Program_Info/Expire_Info/Expire_Other_Info", {QString(), u"a\tb"_qs}},
            {"Program_Info/Expire_Info/Expire_Month", {QString(), u"13"_qs}},
            {"Program_Info/Expire_Info/Expire_Day", {u"09"_qs, u"9"_qs}},
            {"Program_Info/Expire_Info/Expire_Year", {u"2027"_qs, u"1899"_qs}},
            {"Program_Info/Program_Change_Info", {u"Fixes"_qs, QString(301, u'c')}},
            {"Program_Info/Program_Category_Class", {u"Business::Accounting & Finance"_qs, u"Business"_qs}},
            {"Program_Info/Program_Specific_Category", {u"Home/Hobby"_qs, u"Home"_qs}},
            {"Program_Info/Program_System_Requirements", {u"64 MB RAM\nLinux"_qs, u"<b>64 MB</b>"_qs}},
            {"Program_Descriptions/English/Keywords", {QString(), QString(251, u'k')}},
            {"Program_Descriptions/English/Char_Desc_45", {QString(), u"Keeps\tscore"_qs}},
            {"Program_Descriptions/English/Char_Desc_80", {QString(80, u'd'), QString(81, u'd')}},
            {"Program_Descriptions/English/Char_Desc_250", {u"Keeps score."_qs, u"Keeps score.\r\nPrints."_qs}},
            {"Program_Descriptions/English/Char_Desc_450", {QString(450, u'd'), u"a <b>"_qs}},
            {"Program_Descriptions/English/Char_Desc_2000", {u"Line one\n\nLine two"_qs, u"Line <two>"_qs}},
            {"Web_Info/Application_URLs/Application_Info_URL", {u"http://ab"_qs, u"http://a"_qs}},
            {"Web_Info/Application_URLs/Application_Order_URL", {QString(), u"mailto:sales@example.com"_qs}},
            {"Web_Info/Application_URLs/Application_Screenshot_URL",
             {u"http://example.com/shot.png"_qs, u"http://example.com/shot.PNG"_qs}},
            {"Web_Info/Application_URLs/Application_Icon_URL", {u"http://example.com/icon.gif"_qs, QString()}},
            {"Web_Info/Application_URLs/Application_XML_File_URL",
             {u"http://example.com/pad.php"_qs, u"http://example.com/pad.txt"_qs}},
            {"Web_Info/Download_URLs/Primary_Download_URL",
             {u"ftp://example.com/tally.tar.gz"_qs, u"http://example.com/tally.7z"_qs}},
            {"Web_Info/Download_URLs/Secondary_Download_URL", {QString(), u"http://example.com/get?id=1"_qs}},
            {"Web_Info/Download_URLs/Additional_Download_URL_1",
             {u"http://example.com/tally.dmg"_qs, u"http://"_qs + QString(121, u'a') + u".zip"_qs}},
            {"Web_Info/Download_URLs/Additional_Download_URL_2", {QString(), u"file:///tmp/x.zip"_qs}},
            {"Permissions/Distribution_Permissions", {u"Free to share."_qs, u"<p>"_qs}},
            {"Permissions/EULA", {QString(), u"a < b"_qs}},
        };
        // The root is added to every path, so the keys match TPadRule::path and the paths returned
        // by elementValues.
        QHash<QString, std::pair<QString, QString>> out;
        for (const auto &[path, values] : items)
            out.insert(u"XML_DIZ_INFO/"_qs + QLatin1String(path), values);
        return out;
    }();
    return cases;
}

// The element values of a well-formed UTF-8 XML document by path (the first
// of a path); nothing when it is not one.
QHash<QString, QString> elementValues(const QByteArray &bytes)
{
    // Each start element pushes its name onto `path`, and each end element pops it. Text goes to
    // the '/'-joined path of the innermost open element, for example
    // "XML_DIZ_INFO/Company_Info/Company_Name".
    QXmlStreamReader xml(bytes);
    QStringList path;
    QHash<QString, QString> values;
    QString encoding;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartDocument()) {
            // documentEncoding reads the encoding named in the XML declaration. A document with no
            // declaration gives an empty string and is refused below.
            encoding = xml.documentEncoding().toString();
        } else if (xml.isStartElement()) {
            path << xml.name().toString();
            // An element is recorded even if it has no text, with an empty value. Callers can then
            // tell "present but empty" from "absent".
            if (!values.contains(path.join(u'/')))
                values.insert(path.join(u'/'), QString());
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            // Text is appended rather than assigned, because the reader can deliver one element's
            // text in several pieces. A text node made only of whitespace is skipped, so such a
            // value reads back as empty.
            values[path.join(u'/')] += xml.text();
        } else if (xml.isEndElement()) {
            path.removeLast();
        }
    }
    // An empty hash is the failure signal. Callers check isEmpty() to see that the export was not
    // well-formed UTF-8 XML.
    if (xml.hasError() || encoding != u"UTF-8"_qs) {
        qWarning() << xml.errorString() << encoding;
        return {};
    }
    return values;
}

bool havePerl()
{
    // findExecutable searches the PATH. Without Perl, the tests skip only the Perl comparisons.
    return !QStandardPaths::findExecutable(u"perl"_qs).isEmpty();
}

// For each file's element values, the paths whose values fail their rule, as
// Perl itself reads the rules file (an element without a value counts as
// empty, "\Z" ends the text as the file says, not before a last line break);
// one run for all of them.
QList<QStringList> perlFailures(const QList<QHash<QString, QString>> &files)
{
    // The script skips comment lines, lines with no expression column, and expressions starting
    // with "***". It rewrites every \Z to \z, so a value with a trailing line break fails instead
    // of matching before that break. Values arrive hex-encoded so that tabs and line breaks inside
    // them survive the line-based file. For every file index and every rule, a missing value is
    // tested as an empty string, and each failure is printed as "index<TAB>path".
    static const char script[] = R"(
use strict; use warnings;
my ($rules, $values, $count) = @ARGV;
my @rules;
open(my $r, '<:encoding(UTF-8)', $rules) or die;
while (<$r>) {
    chomp; next if /^#/;
    my ($path, $re) = split(/\t/);
    next if !defined $re || $re =~ /^\*\*\*/;
    $re =~ s/\\Z/\\z/g;
    push @rules, [$path, qr/$re/];
}
my %value;
open(my $v, '<', $values) or die;
while (<$v>) {
    chomp;
    my ($i, $path, $hex) = split(/\t/, $_, 3);
    my $s = pack('H*', $hex // '');
    utf8::decode($s);
    $value{$i}{$path} = $s;
}
for my $i (0 .. $count - 1) {
    for my $rule (@rules) {
        my $s = $value{$i}{$rule->[0]} // '';
        print "$i\t$rule->[0]\n" unless $s =~ $rule->[1];
    }
}
)";
    // The scratch folder must outlive the Perl run because the script reads values.txt from it. It
    // is released when this function returns.
    TScratchDir dir;
    QByteArray lines;
    // One line per element value. For example, file 3 with Company_Name "AB" gives "3", the full
    // path and "4142", separated by tabs.
    for (qsizetype i = 0; i < files.size(); ++i)
        for (auto it = files[i].cbegin(); it != files[i].cend(); ++it)
            lines += QByteArray::number(i) + '\t' + it.key().toUtf8() + '\t' + it.value().toUtf8().toHex() + '\n';
    dir.write(u"values.txt"_qs, lines);
    QProcess perl;
    // The script runs from the command line through -e. Its arguments are the rules file, the
    // values file and the number of files, which bounds the index loop.
    perl.start(u"perl"_qs, {u"-e"_qs, QString::fromLatin1(script), QFINDTESTDATA("../../core/data/pad-rules.tsv"),
                            dir.file(u"values.txt"_qs), QString::number(files.size())});
    // If Perl is installed but the run fails or times out after 30 s, the whole test run stops. A
    // broken judge must not look like an absent one.
    if (!perl.waitForFinished(30000) || perl.exitCode() != 0)
        qFatal("perl failed: %s", perl.readAllStandardError().constData());
    // There is one list per input file, even when nothing fails, so index i always lines up with
    // files[i].
    QList<QStringList> out(files.size());
    for (const QString &line : QString::fromUtf8(perl.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        out[line.section(u'\t', 0, 0).toInt()] << line.section(u'\t', 1);
    return out;
}

// Collects the path of each failed rule, in the order of `failures`.
QStringList paths(const QList<TPadFailure> &failures)
{
    QStringList out;
    for (const TPadFailure &f : failures)
        out << f.rule->path;
    return out;
}

// Collects the element path of each finding, in order. Tests compare these lists against Perl's
// output, which follows the order of the rules file.
QStringList paths(const QList<TPadFinding> &findings)
{
    QStringList out;
    for (const TPadFinding &f : findings)
        out << f.element;
    return out;
}

} // namespace

// Each `_data` slot fills the table its namesake runs once per row. QTest calls the slots in
// declaration order.
class TstPadWriter : public QObject
{
    Q_OBJECT

private slots:
    void rulesFile();
    void rules_data();
    void rules();
    void exportAgreesWithRules_data();
    void exportAgreesWithRules();
    void recordTypedInFullPassesEveryRule();
    void mapsToRuleTerms_data();
    void mapsToRuleTerms();
    void expireInfo_data();
    void expireInfo();
    void messages();
    void sampleFile();
    void roundTrip();
    void importedFilesKeepPassing_data();
    void importedFilesKeepPassing();
    void everyRegistryElement();
    void generatorFileKeepsItsPadDetails();
    void padFileName_data();
    void padFileName();
    void savePadFile_data();
    void savePadFile();
};

// The built-in rules are the rules file, every line of it, and each has its
// cases here.
void TstPadWriter::rulesFile()
{
    // Expected paths are the first column of every non-comment line, except elements ending in
    // "/Signature". The loaded rules must list exactly these, in file order.
    QFile file(QFINDTESTDATA("../../core/data/pad-rules.tsv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QStringList expected;
    for (const QString &line : lines)
        if (!line.startsWith(u'#') && !line.section(u'\t', 0, 0).endsWith(u"/Signature"_qs))
            expected << line.section(u'\t', 0, 0);
    QStringList loaded;
    for (const TPadRule &rule : PadRules()) {
        loaded << rule.path;
        // Every loaded rule needs a passing/failing pair, or rules_data would test it with two
        // empty values.
        QVERIFY2(ruleCases().contains(rule.path), qPrintable(rule.path));
    }
    QCOMPARE(loaded, expected);
    // With each loaded path found in ruleCases and the counts equal, the table holds no cases for
    // rules that don't exist.
    QCOMPARE(loaded.size(), ruleCases().size());

    // An expression with an unclosed group must raise EPadError instead of producing a rule that
    // never matches.
    QVERIFY_THROWS_EXCEPTION(EPadError, ParsePadRules(u"A/B\t^(a\\Z\tB\tbroken"_qs));
    // A line with no tabs has no expression column, and this is an error too.
    QVERIFY_THROWS_EXCEPTION(EPadError, ParsePadRules(u"A/B ^a\\Z B no tabs"_qs));
}

void TstPadWriter::rules_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("passes");
    // Perl's verdict is computed in rules_data, so each row only compares a stored number.
    QTest::addColumn<int>("perl"); // Perl's verdict: 1 passes, 0 fails, -1 no Perl here
    struct TCase
    {
        QByteArray name;
        QString path, value;
        bool passes;
    };
    QList<TCase> cases;
    // Each rule gives two rows, named after the last part of its path: "<element> passes" and
    // "<element> fails".
    for (const TPadRule &rule : PadRules()) {
        const auto &[good, bad] = ruleCases().value(rule.path);
        const QByteArray name = rule.path.section(u'/', -1).toUtf8();
        cases.append({name + " passes", rule.path, good, true});
        cases.append({name + " fails", rule.path, bad, false});
    }
    const QString os = u"XML_DIZ_INFO/Program_Info/Program_OS_Support"_qs;
    const QString info = u"XML_DIZ_INFO/Web_Info/Application_URLs/Application_Info_URL"_qs;
    // This case holds only because the script turns \Z into \z: a trailing line break must fail,
    // just as it does in Perl.
    cases.append({"line break at the end", u"XML_DIZ_INFO/Company_Info/Company_WebSite_URL"_qs,
                  u"http://tally.example.com/\n"_qs, false});
    cases.append({"OS list with spaces", os, u"WinXP Linux"_qs, true});
    cases.append({"OS name outside the list", os, u"WinXP,BeOS"_qs, false});
    cases.append({"address of 127", info, u"http://"_qs + QString(120, u'a'), true});
    cases.append({"address of 128", info, u"http://"_qs + QString(121, u'a'), false});

    QList<QHash<QString, QString>> files;
    // Each case becomes a file holding a single element. One Perl run then judges all rows, and
    // index i maps back to cases[i].
    for (const TCase &c : cases)
        files.append({{c.path, c.value}});
    const QList<QStringList> perl = havePerl() ? perlFailures(files) : QList<QStringList>();
    for (qsizetype i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name.constData()) << cases[i].path << cases[i].value << cases[i].passes
                                                 << (perl.isEmpty() ? -1 : int(!perl[i].contains(cases[i].path)));
}

// Each value is judged as Perl judges it with the published expression.
void TstPadWriter::rules()
{
    QFETCH(QString, path);
    QFETCH(QString, value);
    QFETCH(bool, passes);
    QFETCH(int, perl);
    // CheckPadRules judges a map of path to value. The value passes when its path is not among the
    // failures.
    QCOMPARE(!paths(CheckPadRules({{path, value}})).contains(path), passes);
    if (perl >= 0)
        QCOMPARE(bool(perl), passes);
}

void TstPadWriter::exportAgreesWithRules_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QStringList>("perl"); // what fails in the written file, as Perl says
    QTest::addColumn<bool>("perlThere");
    QList<std::tuple<QByteArray, QString, QString, bool>> cases;
    QList<QHash<QString, QString>> files;
    for (const TPadRule &rule : PadRules()) {
        TConfig c = cleanRecord();
        QString *field = textField(c, PadElementField(rule.path));
        // Rules with no text field behind them, such as dates, or elements without a record field,
        // get no rows.
        if (!field)
            continue;
        const auto &[good, bad] = ruleCases().value(rule.path);
        const QByteArray name = rule.path.section(u'/', -1).toUtf8();
        for (const bool passes : {true, false}) {
            *field = passes ? good : bad;
            cases.append({name + (passes ? " passes" : " fails"), rule.path, *field, passes});
            // The written file is parsed here rather than the typed value stored, so Perl judges
            // exactly what the export produced.
            files.append(elementValues(WritePad(c, u"Quorvane Submit 1.0"_qs)));
        }
    }
    const QList<QStringList> perl = havePerl() ? perlFailures(files) : QList<QStringList>();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const auto &[name, path, value, passes] = cases[i];
        // perl.value(i) is an empty list when Perl is absent. perlThere keeps that apart from
        // "Perl found nothing".
        QTest::newRow(name.constData()) << path << value << passes << perl.value(i) << !perl.isEmpty();
    }
}

// The record's field takes the value; the check reports exactly the
// elements of the written file that fail their rule.
void TstPadWriter::exportAgreesWithRules()
{
    QFETCH(QString, path);
    QFETCH(QString, value);
    QFETCH(bool, passes);
    QFETCH(QStringList, perl);
    QFETCH(bool, perlThere);
    TConfig c = cleanRecord();
    *textField(c, PadElementField(path)) = value;
    const QList<TPadFinding> findings = CheckPad(c);
    const QHash<QString, QString> written = elementValues(WritePad(c, u"Quorvane Submit 1.0"_qs));
    QVERIFY(!written.isEmpty());
    // The writer may rewrite a value, for example by joining lines or mapping terms. The typed
    // value's verdict is compared only when the element holds that value unchanged.
    if (written.value(path) == value)
        QCOMPARE(!paths(findings).contains(path), passes);
    if (perlThere)
        QCOMPARE(paths(findings), perl);
    // Every finding must carry the element's written value and a non-empty problem text.
    for (const TPadFinding &f : findings) {
        QCOMPARE(f.value, written.value(f.element));
        QVERIFY(!f.problem.isEmpty());
    }
}

// Until the record has a place for an element, its export fails that
// element's rule, and nothing else.
// A record typed in full, one-line descriptions with line breaks and an OS
// item of the program's own list included, passes every rule.
void TstPadWriter::recordTypedInFullPassesEveryRule()
{
    QStringList findings;
    // Each finding becomes "element: problem (value)", so a failure shows all of them at once.
    for (const TPadFinding &f : CheckPad(cleanRecord()))
        findings << f.element + u": "_qs + f.problem + u" ("_qs + f.value + u')';
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join(u'\n')));
}

void TstPadWriter::mapsToRuleTerms_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("written");
    const QString os = u"XML_DIZ_INFO/Program_Info/Program_OS_Support"_qs;
    const QString type = u"XML_DIZ_INFO/Program_Info/Program_Type"_qs;
    const QString install = u"XML_DIZ_INFO/Program_Info/Program_Install_Support"_qs;
    const QString price = u"XML_DIZ_INFO/Program_Info/Program_Cost_Dollars"_qs;
    const QString bytes = u"XML_DIZ_INFO/Program_Info/File_Info/File_Size_Bytes"_qs;
    const QString desc = u"XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_"_qs;
    // Rows give the field, the typed value, the element path and the expected written text. For
    // example, "19.9" becomes "19.90", "2,621,440" becomes "2621440", and OS or program-type terms
    // map onto the rule's word list.
    QTest::newRow("Windows 95/98/NT/2000") << "OS" << "Windows 95/98/NT/2000" << os << "Win98,Win2000,WinOther";
    QTest::newRow("Windows 95/98") << "OS" << "Windows 95/98" << os << "Win98,WinOther";
    QTest::newRow("Windows NT/2000") << "OS" << "Windows NT/2000" << os << "Win2000,WinOther";
    QTest::newRow("DOS") << "OS" << "DOS" << os << "MS-DOS";
    QTest::newRow("DOS and Windows") << "OS" << "DOS and Windows" << os << "MS-DOS,Win98,Win2000,WinOther";
    QTest::newRow("MacIntosh") << "OS" << "MacIntosh" << os << "Mac Other";
    QTest::newRow("PalmOS") << "OS" << "PalmOS" << os << "Palm";
    QTest::newRow("Linux") << "OS" << "Linux" << os << "Linux";
    QTest::newRow("PAD systems kept") << "OS" << "WinXP,Win7 x64" << os << "WinXP,Win7 x64";
    QTest::newRow("trial") << "License" << "Time-limited trial" << type << "Shareware";
    QTest::newRow("nagware") << "License" << "Nagware" << type << "Shareware";
    QTest::newRow("demo") << "License" << "Feature-limited demo" << type << "Demo";
    QTest::newRow("freeware") << "License" << "Freeware" << type << "Freeware";
    QTest::newRow("PAD type kept") << "License" << "Commercial" << type << "Commercial";
    QTest::newRow("no install") << "Install" << "None" << install << "No Install Support";
    QTest::newRow("install only") << "Install" << "Install" << install << "Install Only";
    QTest::newRow("one decimal") << "Price" << "19.9" << price << "19.90";
    QTest::newRow("decimal comma") << "Price" << "19,95" << price << "19.95";
    QTest::newRow("dollar sign") << "Price" << "$ 5" << price << "5";
    QTest::newRow("size in groups") << "FileSize" << "2,621,440" << bytes << "2621440";
    QTest::newRow("size in blank groups") << "FileSize" << "2 621 440" << bytes << "2621440";
    QTest::newRow("desc45 lines") << "Desc45" << "Keeps score\nfor clubs" << desc + u"45"_qs << "Keeps score for clubs";
    // Line breaks, blank lines and the indentation after them collapse to single spaces: "Keeps
    // score.\r\n\r\n  Prints." becomes "Keeps score. Prints.".
    QTest::newRow("desc250 lines") << "Desc250" << "Keeps score.\r\n\r\n  Prints." << desc + u"250"_qs
                                   << "Keeps score. Prints.";
    QTest::newRow("desc450 lines") << "Desc450" << "A\nB" << desc + u"450"_qs << "A B";
    // Desc800 is written to Char_Desc_2000, and its blank lines are kept.
    QTest::newRow("desc2000 keeps lines") << "Desc800" << "A\n\nB" << desc + u"2000"_qs << "A\n\nB";
}

// Values that map to the rules' terms without losing meaning are written so
// and pass.
void TstPadWriter::mapsToRuleTerms()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, path);
    QFETCH(QString, written);
    TConfig c = cleanRecord();
    *textField(c, field) = value;
    // The generator name is empty because only this element is read.
    QCOMPARE(elementValues(WritePad(c, QString())).value(path), written);
    // Besides being written in the rule's terms, the mapped value must also pass its rule.
    QVERIFY(!paths(CheckPad(c)).contains(path));
}

void TstPadWriter::expireInfo_data()
{
    QTest::addColumn<QString>("trial");
    QTest::addColumn<QDate>("expires");
    // "freeware" has no trial and no date, so Has_Expire_Info is N with the rest empty. A 30-day
    // trial gives Y, 30 and Days. A date alone gives Y and its year.
    QTest::addColumn<QStringList>("written"); // Has_Expire_Info, Expire_Count, Expire_Based_On, Expire_Year
    QTest::newRow("freeware") << QString() << ZeroDate << QStringList{u"N"_qs, {}, {}, {}};
    QTest::newRow("trial") << u"30"_qs << ZeroDate << QStringList{u"Y"_qs, u"30"_qs, u"Days"_qs, {}};
    QTest::newRow("expiry date") << QString() << QDate(2027, 2, 28) << QStringList{u"Y"_qs, {}, {}, u"2027"_qs};
}

void TstPadWriter::expireInfo()
{
    QFETCH(QString, trial);
    QFETCH(QDate, expires);
    QFETCH(QStringList, written);
    TConfig c = cleanRecord();
    // The license is fixed, so only the trial period and expiry date differ between rows.
    c.License = u"Freeware"_qs;
    c.TrialPeriod = trial;
    c.ExpireDate = expires;
    const QHash<QString, QString> values = elementValues(WritePad(c, QString()));
    const QString base = u"XML_DIZ_INFO/Program_Info/Expire_Info/"_qs;
    QCOMPARE((QStringList{values.value(base + u"Has_Expire_Info"_qs), values.value(base + u"Expire_Count"_qs),
                          values.value(base + u"Expire_Based_On"_qs), values.value(base + u"Expire_Year"_qs)}),
             written);
    // None of the expiry elements may fail, whichever row produced them.
    QVERIFY(!paths(CheckPad(c)).join(u' ').contains(u"Expire"_qs));
}

// Every rule reads as a sentence of its own, a missing release date is a
// finding, and a finding names the rule.
void TstPadWriter::messages()
{
    // Each rule must have its own message text rather than its raw description.
    for (const TPadRule &rule : PadRules())
        QVERIFY2(PadRuleMessage(rule) != rule.description, qPrintable(rule.path));
    // Returns the message of the first rule whose path ends with the suffix. An empty string for a
    // missing rule makes the comparison below fail.
    auto rule = [](const char *path) {
        for (const TPadRule &r : PadRules())
            if (r.path.endsWith(QLatin1String(path)))
                return PadRuleMessage(r);
        return QString();
    };
    QCOMPARE(rule("/Contact_Email"), u"2-30 characters, @, 2-63, '.', 2-20"_qs);
    QCOMPARE(rule("/Address_1"), u"0-40 letters, digits, spaces or # ' , - . /"_qs);
    QCOMPARE(rule("/Country"), u"2-40 letters, spaces or ' -"_qs);
    QCOMPARE(rule("/General_Phone"), u"empty, or an optional +, then 7-40 digits, spaces or # ( ) * + , - . / _"_qs);
    QCOMPARE(rule("/Program_Version"), u"1-15 letters, digits or - . _"_qs);
    QCOMPARE(rule("/Application_Screenshot_URL"), u"http:// and 2-120 characters, ending in .gif, .jpg, .png"_qs);
    QCOMPARE(rule("/Expire_Year"), u"empty, or 4 digits, 1900-2199"_qs);
    QCOMPARE(rule("/Char_Desc_45"), u"0-45 characters on one line, no '<' or tab"_qs);

    TConfig c = cleanRecord();
    // With no release date, exactly three findings belong to FileDate, in the order month, day,
    // year. Each joins the rule's title and its message.
    c.FileDate = ZeroDate;
    const QList<TPadFinding> findings = CheckPad(c);
    QStringList release;
    for (const TPadFinding &f : findings)
        if (f.field == u"FileDate"_qs)
            release << f.title + u": "_qs + f.problem;
    QCOMPARE(release, (QStringList{u"Release month: 2 digits, 01-12"_qs, u"Release day: 2 digits, 01-31"_qs,
                                   u"Release year: 4 digits, 1900-2199"_qs}));
}

void TstPadWriter::sampleFile()
{
    // The export is compared character by character with the stored sample. Any change in element
    // order, indentation, escaping or line breaks fails this test.
    const QByteArray bytes = WritePad(cleanRecord(), u"Quorvane Submit 1.0"_qs);
    QFile expected(QFINDTESTDATA("pad/files/export-sample.xml"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(bytes), QString::fromUtf8(expected.readAll()));
}

void TstPadWriter::roundTrip()
{
    TConfig c = cleanRecord();
    // These values mix XML special characters, quotes, non-Latin letters and repeated blank lines.
    // All of them must be escaped on write and restored on read.
    c.Company = u"Müller & Söhne <GmbH>"_qs;
    c.Contact = u"Zoë O'Brien-Łukasz"_qs;
    c.Addr1 = u"Rue de l'Église \"Nord\""_qs;
    c.ProgramName = u"Tally <Sheet> & Co"_qs;
    c.Keywords = u"score & tally, <league>"_qs;
    c.Desc250 = u"Line one & more, Line <two>, café, naïve"_qs;
    c.Desc450 = u"A B & C D < E > F"_qs;
    c.Desc800 = u"Erste Zeile – äöü ß\n\n\nnach zwei Leerzeilen; 日本語"_qs;
    c.SysReq = u"Windows & Wine\n64 MB"_qs;
    c.License = u"Demo"_qs;
    c.Install = u"No Install Support"_qs;
    c.OS = u"MS-DOS,Win98"_qs;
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

    // Character 0x02 is not allowed in XML 1.0 text. The writer drops it, so the file stays
    // readable and the value reads back as "Controlcharacter".
    c.Desc45 = u"Control\x02" u"character"_qs; // left out, and the file stays XML
    const QByteArray bytes = WritePad(c, u"Quorvane Submit 1.0"_qs);
    // Well-formed, with the elements of any other record.
    const QHash<QString, QString> elements = elementValues(bytes);
    QVERIFY(!elements.isEmpty());
    // Unusual values must not add or remove elements. The number of paths matches an export of the
    // clean record.
    QCOMPARE(elements.keys().size(), elementValues(WritePad(cleanRecord(), QString())).keys().size());
    const TPadData pad = ReadPad(bytes, u"tally.xml"_qs);
    TConfig back;
    // Company details and program details are applied separately. ZeroDate is passed as the third
    // argument.
    ApplyPadCompany(pad, back);
    ApplyPadProgram(pad, back, ZeroDate);
    QCOMPARE(back.Desc45, u"Controlcharacter"_qs);
    // The fields the loop below does not compare are given equal values on both sides. FileSizeK
    // is set to "12" for the 12345-byte file.
    back.Desc45 = c.Desc45;
    back.FileSizeK = c.FileSizeK = u"12"_qs;
    back.Limitations = c.Limitations;
    back.RevNotes = c.RevNotes;
    for (QString TConfig::*f : {&TConfig::Company, &TConfig::WebSite, &TConfig::EMail, &TConfig::Contact,
                                &TConfig::ContactEMail, &TConfig::TelNo, &TConfig::Addr1, &TConfig::Addr2,
                                &TConfig::City, &TConfig::State, &TConfig::Country, &TConfig::Postal,
                                &TConfig::ProgramName, &TConfig::Version, &TConfig::ProgUrl, &TConfig::PurchaseUrl,
                                &TConfig::Keywords, &TConfig::FileSize, &TConfig::Price, &TConfig::License,
                                &TConfig::OS, &TConfig::TrialPeriod, &TConfig::ScreenUrl, &TConfig::IconUrl,
                                &TConfig::DLUrl1, &TConfig::DLUrl2, &TConfig::DLUrl3, &TConfig::DLUrl4,
                                &TConfig::PADUrl, &TConfig::SysReq, &TConfig::Desc80, &TConfig::Desc250,
                                &TConfig::Desc450, &TConfig::Desc800, &TConfig::Install})
        QCOMPARE(back.*f, c.*f);
    QCOMPARE(back.FileDate, c.FileDate);
    QCOMPARE(back.ExpireDate, c.ExpireDate);
    // Reading the program's own export must give no warnings.
    QVERIFY(pad.Warnings.isEmpty());

    // A file without dates comes back without them.
    c.FileDate = c.ExpireDate = ZeroDate;
    TConfig undated;
    ApplyPadProgram(ReadPad(WritePad(c, QString()), u"tally.xml"_qs), undated, ZeroDate);
    QCOMPARE(undated.FileDate, ZeroDate);
    QCOMPARE(undated.ExpireDate, ZeroDate);
}

void TstPadWriter::importedFilesKeepPassing_data()
{
    QTest::addColumn<QString>("file");
    // Every .xml file in the folder of passing.xml becomes a row named after the file.
    const QDir fixtures(QFileInfo(QFINDTESTDATA("pad/files/passing.xml")).path());
    for (const QString &name : fixtures.entryList({u"*.xml"_qs}, QDir::Files))
        QTest::newRow(qPrintable(name)) << fixtures.filePath(name);
}

// Every rule a PAD file passes still passes once it is imported and
// exported again, for each element the export writes.
void TstPadWriter::importedFilesKeepPassing()
{
    QFETCH(QString, file);
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    QHash<QString, QString> before;
    try {
        // PadElementValues throws EPadError on malformed XML. Such files are skipped, not failed.
        before = PadElementValues(bytes, file);
    } catch (const EPadError &) {
        QSKIP("not well-formed XML, which no validator reads");
    }
    TConfig c;
    const TPadData pad = ReadPad(bytes, file);
    ApplyPadCompany(pad, c);
    ApplyPadProgram(pad, c, ZeroDate);
    const QByteArray again = WritePad(c, u"Quorvane Submit 1.0"_qs);
    const QHash<QString, QString> after = elementValues(again);
    // Rules the file already failed before import are exempt. Only newly failing paths count.
    const QStringList failedBefore = paths(CheckPadRules(before));
    // A date that names no day (April 31st) is dropped with a warning.
    const QRegularExpression datePart(u"_(Month|Day|Year)$"_qs);
    QStringList lost;
    // A path is lost when it fails after export, passed before, and is present in the export.
    for (const QString &path : paths(CheckPadRules(after)))
        if (!failedBefore.contains(path) && after.contains(path)
            && !(path.contains(datePart) && !pad.Warnings.isEmpty()))
            lost << path + u": "_qs + before.value(path) + u" -> "_qs + after.value(path);
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(u'\n')));
}

// Every PAD element of the field registry is written at its path and read
// back into its field.
void TstPadWriter::everyRegistryElement()
{
    TConfig c;
    // Each date field gets its own day in January 2020, so a date read into the wrong field shows
    // up as a mismatch.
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
    const QStringList elements = elementValues(bytes).keys();
    const TPadData pad = ReadPad(bytes, u"all.xml"_qs);
    TConfig back;
    ApplyPadCompany(pad, back);
    ApplyPadProgram(pad, back, ZeroDate);
    int checked = 0;
    for (const TField &f : Fields) {
        if (!f.hasPad())
            continue;
        // `pad` holds the field's element paths. Null entries are skipped, and each path present
        // must appear in the export.
        for (const char *path : f.pad)
            if (path)
                QVERIFY2(elements.contains(QLatin1String(path)), path);
        if (f.date)
            QCOMPARE(back.*f.date, c.*f.date);
        else
            QCOMPARE(back.*f.text, c.*f.text);
        ++checked;
    }
    // The exact count of fields with PAD elements. Adding or removing a PAD mapping in the
    // registry must update this number.
    QCOMPARE(checked, 46);
}

// A generator-made file's author, addresses, release status and languages
// survive import and export.
void TstPadWriter::generatorFileKeepsItsPadDetails()
{
    QFile file(QFINDTESTDATA("pad/files/generator.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The fixture file comes from a PAD generator. Its details must be read on import and then
    // survive one more write and read.
    const TPadData pad = ReadPad(file.readAll(), u"generator.xml"_qs);
    TConfig c;
    ApplyPadCompany(pad, c);
    ApplyPadProgram(pad, c, ZeroDate);
    const QStringList expected = {u"Ann"_qs, u"Author"_qs, u"ann@brightwater.example"_qs,
                                  u"sales@brightwater.example"_qs, u"help@brightwater.example"_qs,
                                  u"Major Update"_qs, u"English,German"_qs};
    // The seven details are gathered in a fixed order, so one comparison covers them all and names
    // any value that differs.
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
    // A blank name falls back to "PAD.xml". A name starting with a dot gets a "PAD" prefix, as do
    // "." and ".." left after replacing the slash.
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
    // Only a missing path or an existing plain file may be written. A link or a folder makes
    // SavePadFile throw EFileError.
    QTest::newRow("new file") << u"none"_qs << true;
    QTest::newRow("file replaced") << u"file"_qs << true;
    QTest::newRow("link not followed") << u"link"_qs << false;
    QTest::newRow("folder") << u"folder"_qs << false;
}

void TstPadWriter::savePadFile()
{
    QFETCH(QString, before);
    QFETCH(bool, written);
    TScratchDir dir;
    const QString path = dir.file(u"Tally.xml"_qs);
    // This file is the link's target and must keep its content in every row.
    dir.write(u"elsewhere.xml"_qs, "kept");
    if (before == u"file"_qs)
        dir.write(u"Tally.xml"_qs, "old");
    else if (before == u"link"_qs)
        QVERIFY(QFile::link(dir.file(u"elsewhere.xml"_qs), path));
    else if (before == u"folder"_qs)
        QVERIFY(QDir().mkdir(path));
    try {
        // On success, the file must equal WritePad with the generator name built from QS_VERSION.
        SavePadFile(cleanRecord(), path);
        QVERIFY(written);
        QCOMPARE(dir.read(u"Tally.xml"_qs), WritePad(cleanRecord(), QStringLiteral("Quorvane Submit " QS_VERSION)));
    } catch (const EFileError &e) {
        QVERIFY2(!written, qPrintable(e.message()));
        // The error names the path and states that nothing was written.
        QCOMPARE(e.message(), path + u" is not a plain file; nothing was written."_qs);
    }
    // Whatever was at the path, the file the link points to is never overwritten.
    QCOMPARE(dir.read(u"elsewhere.xml"_qs), QByteArray("kept"));
    // The link is not replaced by a plain file. The path is a link after the call only in the
    // "link" row.
    QCOMPARE(QFileInfo(path).isSymLink(), before == u"link"_qs);
}

// QTEST_APPLESS_MAIN runs the test slots without creating an application object.
QTEST_APPLESS_MAIN(TstPadWriter)
#include "tst_padwriter.moc"
