/*
 * Tests TIniFile, which holds a file's sections and keys from construction, answers readString
 * from them, and keeps writeString edits until save writes the whole file. The read rows pin down
 * the reading rules. Names match without regard to case, blanks around names and values are
 * trimmed, and a matching pair of quotes around a value is removed. The first of duplicate keys
 * wins, and values stop at 2047 UTF-16 units. Writing keeps every other line of the file, quotes
 * only values that reading would otherwise change, and saves as UTF-8.
 */
#include "inifile.h"
#include "scratchdir.h"

#include <QDir>
#include <QTest>

class TstIniFile : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void writeKeepsEverythingElse();
    void writeCutsAtLineBreak();
    void writtenValuesReadBack_data();
    void writtenValuesReadBack();
    void windows1252File();
    void unreadableFileReportsError();
};

void TstIniFile::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("names ignore case") << QByteArray("[Sec]\nKey=v\n") << "sEC" << "kEY" << "v";
    QTest::newRow("blanks trimmed") << QByteArray("[ Sec ]\n  Key  =  a b \t\n") << "Sec" << "Key" << "a b";
    // Only a pair at both ends is removed; the blanks inside it stay.
    QTest::newRow("double quotes removed") << QByteArray("[S]\nK=\" x \"\n") << "S" << "K" << " x ";
    QTest::newRow("single quotes removed") << QByteArray("[S]\nK='y'\n") << "S" << "K" << "y";
    // A double and a single quote are not a pair, so both stay.
    QTest::newRow("unmatched quote kept") << QByteArray("[S]\nK=\"y'\n") << "S" << "K" << "\"y'";
    // K and k are the same name, and the first line is the one used.
    QTest::newRow("first of two keys") << QByteArray("[S]\nK=1\nk=2\n") << "S" << "K" << "1";
    QTest::newRow("first '=' splits") << QByteArray("[S]\nK=a=b\n") << "S" << "K" << "a=b";
    // K exists only in [A], so the lookup in [B] gives the default.
    QTest::newRow("key of other section") << QByteArray("[A]\nK=1\n[B]\nX=2\n") << "B" << "K" << "<def>";
    QTest::newRow("missing section") << QByteArray("[A]\nK=1\n") << "C" << "K" << "<def>";
    QTest::newRow("CRLF lines") << QByteArray("[S]\r\nK=v\r\nL=w\r\n") << "S" << "L" << "w";
    // A key present with no value yields an empty string, not the default.
    QTest::newRow("empty value") << QByteArray("[S]\nK=\n") << "S" << "K" << "";
    QTest::newRow("utf-8 text") << QByteArray("[S]\nK=Gr\xC3\xBC\xC3\x9F" "e\n") << "S" << "K"
                                << QString::fromUtf8("Grüße");
    // At most 2047 units are read, and never half a character.
    QTest::newRow("2047 units") << "[S]\nK=" + QByteArray(2050, 'x') + "\n" << "S" << "K" << QString(2047, u'x');
    // 2046 x's plus an emoji make 2048 units. A cut at 2047 would split the emoji's surrogate
    // pair, so the whole emoji is dropped.
    QTest::newRow("surrogate pair at the cut") << "[S]\nK=" + QByteArray(2046, 'x') + "\xF0\x9F\x98\x80\n"
                                               << "S" << "K" << QString(2046, u'x');
    // 2046 x's, an e, then a combining acute make 2048 units. A cut at 2047 would leave a bare e,
    // so the e and its accent go together.
    QTest::newRow("combining accent at the cut") << "[S]\nK=" + QByteArray(2046, 'x') + "e\xCC\x81\n"
                                                 << "S" << "K" << QString(2046, u'x');
}

void TstIniFile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TScratchDir dir;
    dir.write(QStringLiteral("t.ini"), file);
    const TIniFile ini(dir.file(QStringLiteral("t.ini")));
    // "<def>" marks the rows that expect the key not to be found.
    QCOMPARE(ini.readString(section, key, QStringLiteral("<def>")), expected);
}

void TstIniFile::writeKeepsEverythingElse()
{
    TScratchDir dir;
    dir.write(QStringLiteral("t.ini"),
              "; a comment\n[A]\nOne=1\nstray line\nTwo=2\n\n[B]\nX=x\n");
    TIniFile ini(dir.file(QStringLiteral("t.ini")));
    // Section and key match without regard to case. The line is replaced where it stands and takes
    // the spelling given here.
    ini.writeString(QStringLiteral("a"), QStringLiteral("TWO"), QStringLiteral("22"));
    // A new key goes after the last key of its section, before the blank line. The stray line and
    // the comment stay.
    ini.writeString(QStringLiteral("A"), QStringLiteral("Three"), QStringLiteral("3"));
    // A missing section is appended after a blank line. Its value is written whole, all 3000
    // characters, although reading stops at 2047.
    ini.writeString(QStringLiteral("C"), QStringLiteral("New"), QString(3000, u'z'));
    ini.save();
    QCOMPARE(dir.read(QStringLiteral("t.ini")),
             QByteArray("; a comment\n[A]\nOne=1\nstray line\nTWO=22\nThree=3\n\n[B]\nX=x\n\n[C]\nNew=")
                 + QByteArray(3000, 'z') + "\n");
    const TIniFile back(dir.file(QStringLiteral("t.ini")));
    QCOMPARE(back.readString(QStringLiteral("c"), QStringLiteral("new"), {}), QString(2047, u'z'));
}

void TstIniFile::writeCutsAtLineBreak()
{
    TScratchDir dir;
    TIniFile ini(dir.file(QStringLiteral("t.ini")));
    // Everything from the first line break on is dropped, so a value cannot start a new section or
    // key in the file.
    ini.writeString(QStringLiteral("S"), QStringLiteral("Desc"), QStringLiteral("first\r\n[Options]\nSiteVer=9"));
    ini.save();
    QCOMPARE(dir.read(QStringLiteral("t.ini")), QByteArray("[S]\nDesc=first\n"));
}

void TstIniFile::writtenValuesReadBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << "Tool" << QByteArray("K=Tool");
    // A value with blanks at an end is wrapped in double quotes, which reading removes again.
    QTest::newRow("blanks at both ends") << " Tool " << QByteArray("K=\" Tool \"");
    QTest::newRow("tab at the end") << "Tool\t" << QByteArray("K=\"Tool\t\"");
    // A value already quoted at both ends is wrapped once more, so reading strips only the outer
    // pair.
    QTest::newRow("double quotes") << "\"Tool\"" << QByteArray("K=\"\"Tool\"\"");
    QTest::newRow("single quotes") << "'Tool'" << QByteArray("K=\"'Tool'\"");
    // A single quote, or quotes only inside, do not form a pair, so the value is written bare.
    QTest::newRow("one quote") << "\"Tool" << QByteArray("K=\"Tool");
    QTest::newRow("quotes inside") << "a \"b\" c" << QByteArray("K=a \"b\" c");
    QTest::newRow("only blanks") << "  " << QByteArray("K=\"  \"");
    QTest::newRow("empty") << "" << QByteArray("K=");
}

void TstIniFile::writtenValuesReadBack()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, line);
    TScratchDir dir;
    TIniFile ini(dir.file(QStringLiteral("t.ini")));
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), value);
    ini.save();
    QCOMPARE(dir.read(QStringLiteral("t.ini")), "[S]\n" + line + "\n");
    QCOMPARE(TIniFile(dir.file(QStringLiteral("t.ini"))).readString(u"S"_qs, u"K"_qs, {}), value);
}

void TstIniFile::windows1252File()
{
    TScratchDir dir;
    // The bytes are not valid UTF-8, so the text is decoded as Windows-1252.
    dir.write(QStringLiteral("t.ini"), "[S]\r\nK=Caf\xE9 \x80 \x93ok\x94\r\n");
    TIniFile ini(dir.file(QStringLiteral("t.ini")));
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), {}),
             QString::fromUtf8("Café € “ok”"));
    // Written back as UTF-8, keeping the file's line ends.
    ini.writeString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("x"));
    ini.save();
    QCOMPARE(dir.read(QStringLiteral("t.ini")), QByteArray("[S]\r\nK=Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cok\xE2\x80\x9D\r\nL=x\r\n"));
}

void TstIniFile::unreadableFileReportsError()
{
    TScratchDir dir;
    // A folder in the file's place cannot be read as a file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("t.ini")));
    const TIniFile ini(dir.file(QStringLiteral("t.ini")));
    // Construction does not throw; the failure is kept in readError, and save throws instead.
    QVERIFY(!ini.readError().isEmpty());
    QVERIFY_THROWS_EXCEPTION(std::exception, ini.save());
}

QTEST_APPLESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
