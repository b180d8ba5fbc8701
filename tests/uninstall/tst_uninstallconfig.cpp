/*
 * Tests the uninstaller's INI handling at three levels: ExtractField splitting of ';' lists,
 * TProfileText parsing and rewriting profile text held in memory, and TExInifile reading and
 * writing files through a TScriptedPlatform that keeps file contents in a map. Each data-driven
 * test pairs a _data function that adds rows with a test function that fetches the columns by
 * QFETCH. Every row builds its own objects, so no state carries between rows. TExInifile writes
 * are checked two ways: by reading them back through the same object and by inspecting the bytes
 * left in p.files.
 */
#include "exini.h"
#include "lines.h"
#include "posix/profiletext.h"
#include "scriptedplatform.h"

#include <QStringEncoder>
#include <QTest>

namespace {

// text in UTF-16 with its byte order mark, as Windows writes Unicode INI files.
QByteArray utf16Bytes(const QString &text, bool little = true)
{
    // The mark is added by hand in front of the encoder's output, and both choices use the same
    // flag, so the byte order of the mark always matches the bytes after it.
    QStringEncoder encoder(little ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    return (little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) + QByteArray(encoder(text));
}

} // namespace

// QTest runs each private slot as a test, and a slot named x_data supplies the rows for slot x.
class TstUninstallConfig : public QObject
{
    Q_OBJECT

private slots:
    void extractField_data();
    void extractField();
    void read_data();
    void read();
    void write_data();
    void write();
    void section();
    void encodings();
    void readSectionValues_data();
    void readSectionValues();
    void writeRefused();
    void writtenValueReadsBack_data();
    void writtenValueReadsBack();
};

void TstUninstallConfig::extractField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("field");

    QTest::newRow("second field") << "Group;app.exe;App" << 1 << "app.exe";
    QTest::newRow("first field") << "Group;app.exe" << 0 << "Group";
    QTest::newRow("last field") << "a;b;c" << 2 << "c";
    // An index past the last field yields an empty string, not an error.
    QTest::newRow("one field only") << "app.exe" << 1 << "";
    QTest::newRow("empty text") << "" << 1 << "";
    QTest::newRow("quoted field holding ;") << "G;\"my;file.txt\";x" << 1 << "my;file.txt";
    // The opening quote keeps field 0's ';' from splitting, so index 1 is "c", not "b\"".
    QTest::newRow("quoted first field holding ;") << "\"a;b\";c" << 1 << "c";
    // Quotes group only when they open a field; in the middle of a field they are ordinary
    // characters.
    QTest::newRow("quotes inside kept") << "G;a\"b;c\"d;x" << 1 << "a\"b;c\"d";
    QTest::newRow("doubled quotes are no escape") << "G;\"a\"\"b\";x" << 1 << "a\"\"b";
    QTest::newRow("blanks removed") << "G; \t app.exe \r;x" << 1 << "app.exe";
    // Quotes come off before blanks: with blanks outside they stay.
    QTest::newRow("blanks outside quotes") << "G; \"a;b\" ;x" << 1 << "\"a;b\"";
    // With no closing quote nothing is grouped, and the field keeps its quote and runs past the
    // ';' to the end.
    QTest::newRow("unclosed quote runs to end") << "G;\"a;b" << 1 << "\"a;b";
    QTest::newRow("single quote character") << "G;\";x" << 1 << "\";x";
    // Two adjacent separators give an empty field, not the next one.
    QTest::newRow("empty field") << "G;;x" << 1 << "";
}

void TstUninstallConfig::extractField()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, field);
    // The text goes through std::string because ExtractField takes and returns std::string.
    QCOMPARE(QString::fromStdString(ExtractField(text.toStdString(), ';', index)), field);
}

void TstUninstallConfig::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");   // null: missing

    QTest::newRow("names ignore case") << QByteArray("[Settings]\nAppName=X\n") << "SETTINGS" << "appname" << "X";
    // Brackets, key and value are each trimmed, but the inner blank in "a b" stays.
    QTest::newRow("blanks trimmed") << QByteArray(" [ S ] \n  K  =  a b \t\n") << "S" << "K" << "a b";
    QTest::newRow("double quotes removed") << QByteArray("[S]\nK=\" x \"\n") << "S" << "K" << " x ";
    QTest::newRow("single quotes removed") << QByteArray("[S]\nK='x'\n") << "S" << "K" << "x";
    // Quotes come off only when the first and last characters are the same kind of quote.
    QTest::newRow("unmatched quotes kept") << QByteArray("[S]\nK=\"x'\n") << "S" << "K" << "\"x'";
    // Keys match regardless of case, so k=2 repeats K and the first value wins.
    QTest::newRow("first of two keys") << QByteArray("[S]\nK=1\nk=2\n") << "S" << "K" << "1";
    QTest::newRow("first '=' splits") << QByteArray("[S]\nK=a=b\n") << "S" << "K" << "a=b";
    QTest::newRow("CRLF lines") << QByteArray("[S]\r\nK=v\r\n") << "S" << "K" << "v";
    QTest::newRow("empty value") << QByteArray("[S]\nK=\n") << "S" << "K" << "";
    // A 3000-character value comes back cut to its first 2047 characters.
    QTest::newRow("2047 characters") << "[S]\nK=" + QByteArray(3000, 'z') << "S" << "K" << QString(2047, u'z');
    // A null expected QString means the key must be absent, not merely empty.
    QTest::newRow("key of other section") << QByteArray("[A]\nK=1\n[B]\n") << "B" << "K" << QString();
    QTest::newRow("line without '='") << QByteArray("[S]\nK\n") << "S" << "K" << QString();
    // Keys before the first header belong to no section.
    QTest::newRow("before any section") << QByteArray("K=1\n[S]\n") << "S" << "K" << QString();
    QTest::newRow("empty file") << QByteArray() << "S" << "K" << QString();
    // As the Windows profile functions read files that begin with a byte
    // order mark.
    const QString cyrillic = QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0");
    QTest::newRow("UTF-16 little endian") << utf16Bytes(u"[S]\r\nK=/inst/"_qs + cyrillic + u"\r\n"_qs) << "S" << "K"
                                          << u"/inst/"_qs + cyrillic;
    // Lower-case names against a big-endian file test case folding and decoding together.
    QTest::newRow("UTF-16 big endian") << utf16Bytes(u"[S]\nK=v\n"_qs, false) << "s" << "k" << "v";
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[S]\nK=v\n") << "S" << "K" << "v";
}

void TstUninstallConfig::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // value() returns std::optional, so an absent key and an empty value differ; has_value is
    // compared with isNull of the expected value.
    const std::optional<std::string> got = TProfileText(file.toStdString()).value(section.toStdString(), key.toStdString());
    QCOMPARE(got.has_value(), !value.isNull());
    QCOMPARE(QString::fromStdString(got.value_or("")), value.isNull() ? QString() : value);
}

void TstUninstallConfig::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Worked case: the line "appPATH = /old" becomes "AppPath=/inst/App", spelled like the written
    // key and without blanks, while the comment, the stray line and the blank line stay where they
    // were.
    QTest::newRow("replaces in place, keeps the rest")
        << QByteArray("; note\n[Settings]\nAppName=App\nappPATH = /old\nstray\n\n[Icons]\n1=x\n") << "SETTINGS"
        << "AppPath" << "/inst/App"
        << QByteArray("; note\n[Settings]\nAppName=App\nAppPath=/inst/App\nstray\n\n[Icons]\n1=x\n");
    // The new key goes after the section's last line, before the blank line, and takes the file's
    // CRLF endings.
    QTest::newRow("new key at end of section")
        << QByteArray("[Settings]\r\nAppName=App\r\n\r\n[Icons]\r\n") << "Settings" << "AppPath" << "/a"
        << QByteArray("[Settings]\r\nAppName=App\r\nAppPath=/a\r\n\r\n[Icons]\r\n");
    // A last line without a break gets one, then a blank line separates the new section.
    QTest::newRow("new section at end") << QByteArray("[Icons]\n1=x") << "Settings" << "AppPath" << "/a"
                                        << QByteArray("[Icons]\n1=x\n\n[Settings]\nAppPath=/a\n");
    QTest::newRow("new file") << QByteArray() << "Settings" << "AppPath" << "/a"
                              << QByteArray("[Settings]\nAppPath=/a\n");
    // Here TProfileText::write keeps only the text before the line break; TExInifile::WriteString
    // refuses such a value in writtenValueReadsBack.
    QTest::newRow("line break cut off") << QByteArray() << "Settings" << "AppPath"
                                        << "/a\n[UnRegistry]\nOpenKey=Software"
                                        << QByteArray("[Settings]\nAppPath=/a\n");
    // Written back in the file's own encoding.
    const QString cyrillic = QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0");
    QTest::newRow("UTF-16 little endian")
        << utf16Bytes(u"[Settings]\r\nAppName="_qs + cyrillic + u"\r\n"_qs) << "Settings" << "AppPath" << u"/inst/"_qs + cyrillic
        << utf16Bytes(u"[Settings]\r\nAppName="_qs + cyrillic + u"\r\nAppPath=/inst/"_qs + cyrillic + u"\r\n"_qs);
    QTest::newRow("UTF-16 big endian") << utf16Bytes(u"[S]\r\nK=old\r\n"_qs, false) << "S" << "K" << "new"
                                       << utf16Bytes(u"[S]\r\nK=new\r\n"_qs, false);
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[S]\nK=old\n") << "S" << "K" << "new"
                                    << QByteArray("\xEF\xBB\xBF[S]\nK=new\n");
}

void TstUninstallConfig::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TProfileText ini(before.toStdString());
    ini.write(section.toStdString(), key.toStdString(), value.toStdString());
    // text() returns the whole file as bytes, including any byte order mark.
    QCOMPARE(QByteArray::fromStdString(ini.text()), after);
}

void TstUninstallConfig::section()
{
    using TEntries = std::vector<std::pair<std::string, std::string>>;
    const TProfileText ini("[Icons]\n b = 1\nnot a key\nA=\nB=2\n[Other]\nc=3\n");
    // Worked case: " b = 1" is trimmed, "not a key" is skipped, "A=" stays with an empty value,
    // and "B=2" is reported as B with "1", the first value of its case-insensitive match b;
    // [Other] ends the section.
    QVERIFY(ini.section("icons") == TEntries({{"b", "1"}, {"A", ""}, {"B", "1"}}));
    QVERIFY(ini.section("missing").empty());

    // Every entry, however many: far more than 16 KB of names.
    std::string many = "[S]\n";
    // Each line is 12 bytes, so the section holds about 360000 bytes; the count and the last key
    // show that nothing was dropped.
    for (int i = 0; i < 30000; ++i)
        many += "key" + std::to_string(100000 + i) + "=v\n";
    const TEntries entries = TProfileText(many).section("S");
    QCOMPARE(entries.size(), std::size_t(30000));
    QCOMPARE(entries.back().first, "key" + std::to_string(100000 + 29999));
}

// A UTF-16 file never gets bytes that are no UTF-8, and reads what is no
// character as such (0xFF), never as another name.
void TstUninstallConfig::encodings()
{
    // The length is passed so that the NUL bytes stay in the string; 16 bytes end the text right
    // after the value, with no final line break.
    TProfileText utf16(std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\x01\xD8\n\0", 16));
    QCOMPARE(utf16.value("S", "k").value_or("<none>"), "\xFF");
    const std::string before = utf16.text();
    // write returns false on refusal, and the next check shows the text is left byte for byte as
    // it was.
    QVERIFY(!utf16.write("S", "AppPath", "/inst/Caf\xE9"));
    QCOMPARE(utf16.text(), before);
    // Well-formed UTF-8 is accepted and reads back as the same UTF-8 bytes while the file stays
    // UTF-16.
    QVERIFY(utf16.write("S", "AppPath", "/inst/Caf\xC3\xA9"));
    QCOMPARE(utf16.value("S", "AppPath").value_or("<none>"), "/inst/Caf\xC3\xA9");
    // A character U+FEFF first makes the first line no section header, and
    // so it stays when the file is written back.
    const QByteArray doubleMark = utf16Bytes(QChar(0xFEFF) + u"[Settings]\r\nAppPath=/elsewhere\r\n"_qs);
    TProfileText marked(doubleMark.toStdString());
    QVERIFY(marked.write("Settings", "AppPath", "/inst/App"));
    QCOMPARE(TProfileText(marked.text()).value("Settings", "AppPath").value_or("<none>"), "/inst/App");
    // The original bytes remain the prefix of the written text, so the new value must have been
    // placed after them.
    QVERIFY(QByteArray::fromStdString(marked.text()).startsWith(doubleMark));
    // An 8-bit file holds any bytes.
    TProfileText plain("[S]\n");
    // Without a mark, the raw byte 0xE9 is written as it is.
    QVERIFY(plain.write("S", "AppPath", "/inst/Caf\xE9"));
    QCOMPARE(plain.text(), "[S]\nAppPath=/inst/Caf\xE9\n");
}

// Rows give the file, the "key=value" list passed in, and the list expected after
// ReadSectionValues merges the section into it.
void TstUninstallConfig::readSectionValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("file order") << QByteArray("[Icons]\nb=2\na=1\n") << QStringList()
                                << Lines({"b=2", "a=1"});
    QTest::newRow("empty value left out") << QByteArray("[Icons]\na=\nb=2\n") << QStringList()
                                          << Lines({"b=2"});
    QTest::newRow("key twice: first value, once")
        << QByteArray("[Icons]\na=1\nb=2\nA=3\n") << QStringList() << Lines({"A=1", "b=2"});
    // Worked case: b=old becomes B=new in place with the file's spelling, C=gone is removed
    // because c is empty in the file, d=4 is appended, and a=x is untouched.
    QTest::newRow("merged into the list")
        << QByteArray("[Icons]\nB=new\nc=\nd=4\n") << Lines({"a=x", "b=old", "C=gone"})
        << Lines({"a=x", "B=new", "d=4"});
    QTest::newRow("quotes and blanks as read") << QByteArray("[Icons]\n k = \" G;x \" \n") << QStringList()
                                               << Lines({"k= G;x "});
    // When the section is missing, the list passed in is left unchanged.
    QTest::newRow("missing section") << QByteArray("[Other]\na=1\n") << Lines({"z=1"}) << Lines({"z=1"});
}

void TstUninstallConfig::readSectionValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    TScriptedPlatform p;
    p.files["/c.cfg"] = file.toStdString();
    std::vector<std::string> list;
    for (const QString &line : before)
        list.push_back(line.toStdString());
    // "ICONS" matches the file's [Icons] because section names ignore case.
    TExInifile(p, "/c.cfg").ReadSectionValues("ICONS", list);
    QCOMPARE(Lines(list), after);
}

void TstUninstallConfig::writeRefused()
{
    TScriptedPlatform p;
    p.files["/inst/install.cfg"] = "[Settings]\nAppPath=/old\n";
    // A locked path makes the platform refuse the write, which WriteString reports as
    // std::runtime_error.
    p.locked.insert("/inst/install.cfg");
    TExInifile ini(p, "/inst/install.cfg");
    try {
        ini.WriteString("Settings", "AppPath", "/inst");
        QFAIL("no error");
    } catch (const std::runtime_error &e) {
        QCOMPARE(std::string(e.what()), std::string("Unable to write to /inst/install.cfg"));
    }
    // After the refused write, reads still return the old value and fall back to the default for a
    // missing key.
    QCOMPARE(ini.ReadString("Settings", "AppPath", "def"), std::string("/old"));
    QCOMPARE(ini.ReadString("Settings", "Missing", "def"), std::string("def"));
}

void TstUninstallConfig::writtenValueReadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QByteArray>("line");   // the line written, when it matters

    QTest::newRow("plain") << "/inst/App" << false << QByteArray("AppPath=/inst/App\n");
    // Read without quotes, these would name another folder.
    QTest::newRow("final blank") << "/inst/App " << false << QByteArray("AppPath=\"/inst/App \"\n");
    QTest::newRow("leading blank") << " /inst/App" << false << QByteArray();
    // Reading would strip these surrounding quotes, so only the value read back is checked, not
    // the line.
    QTest::newRow("double quotes around") << "\"/inst/App\"" << false << QByteArray();
    QTest::newRow("single quotes around") << "'App'" << false << QByteArray();
    // A single quote has no match to strip, so it is written bare.
    QTest::newRow("one quote kept as it is") << "/inst/'App" << false << QByteArray("AppPath=/inst/'App\n");
    QTest::newRow("2047 characters") << QString(2047, u'a') << false << QByteArray();
    // These cannot be read back at all.
    QTest::newRow("line break") << "/inst/App\n[UnRegistry]" << true << QByteArray();
    QTest::newRow("carriage return") << "/inst/A\rpp" << true << QByteArray();
    // One character past the 2047 that a read returns, so the value could not read back whole and
    // is refused.
    QTest::newRow("2048 characters") << QString(2048, u'a') << true << QByteArray();
}

void TstUninstallConfig::writtenValueReadsBack()
{
    QFETCH(QString, value);
    QFETCH(bool, refused);
    QFETCH(QByteArray, line);

    TScriptedPlatform p;
    p.files["/inst/install.cfg"] = "[Settings]\nAppPath=/old\n";
    TExInifile ini(p, "/inst/install.cfg");
    std::string error;
    try {
        // On refusal WriteString throws; otherwise error stays empty.
        ini.WriteString("Settings", "AppPath", value.toStdString());
    } catch (const std::runtime_error &e) {
        error = e.what();
    }
    QCOMPARE(error, refused ? std::string("Unable to write to /inst/install.cfg") : std::string());
    // A refused write must leave "/old" readable.
    QCOMPARE(ini.ReadString("Settings", "AppPath", "def"), refused ? std::string("/old") : value.toStdString());
    // An empty line column means the file bytes are not compared for that row.
    if (!line.isEmpty())
        QCOMPARE(QByteArray::fromStdString(p.files.at("/inst/install.cfg")), "[Settings]\n" + line);
}

// The tests need no QApplication; the .moc include is required because Q_OBJECT is declared in
// this .cpp file.
QTEST_APPLESS_MAIN(TstUninstallConfig)
#include "tst_uninstallconfig.moc"
