/*
 * Tests TConfig's Load and Save against kelsprint.ini in the folder each TScratchDir opens. The
 * dir.read and dir.write calls show that TConfig reads and writes there. Each test either writes
 * the file's bytes first and checks the fields Load fills, or sets fields, saves, and checks both
 * the bytes written and what a second TConfig loads. Several tests change the default QLocale
 * because dates and SiteVer are written in its formats. Failures surface as exceptions, and
 * EFileError is caught where a message is checked.
 */
#include "appdir.h"
#include "config.h"
#include "errors.h"
#include "inifile.h"
#include "localeformat.h"
#include "permissions.h"
#include "scratchdir.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTest>

class TstConfig : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test, so a locale set by roundTrip or the others never carries into the
    // next one.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void firstStartDefaults();
    void fileSize_data();
    void fileSize();
    void roundTrip_data();
    void roundTrip();
    void foreignNumberFormatReadsAsDefault();
    void datesInTheUsersOwnFormatStillRead();
    void unknownKeysSurvive();
    void unreadableFileThrows();
    void readOnlyFolder();
};

void TstConfig::firstStartDefaults()
{
    // With no kelsprint.ini in the folder, Load gives the defaults checked below.
    TScratchDir dir;
    TConfig c;
    c.Load();
    QCOMPARE(c.Language, QStringLiteral("English"));
    QCOMPARE(c.LastPADPath, AppDir());
    QCOMPARE(c.LastArcPath, AppDir());
    QCOMPARE(c.FileSize, QStringLiteral("0"));
    QCOMPARE(c.FileSizeK, QStringLiteral("0"));
    QCOMPARE(c.Install, QStringLiteral("None"));
    QCOMPARE(c.FileDate, ZeroDate); // no date is invented
    QCOMPARE(c.ExpireDate, ZeroDate);
    QCOMPARE(c.SiteVer, 1.0);
    // SiteEffects defaults to true and is not among the keys Save writes.
    QVERIFY(c.SiteEffects);

    c.Save();
    const QList<QByteArray> lines = dir.read(QStringLiteral("kelsprint.ini")).split('\n');
    QStringList sections, keys;
    // Splits the saved text into section headers and the names left of each '=', keeping their
    // order. The comparisons below therefore fix both which sections and keys are written and
    // their sequence.
    for (const QByteArray &l : lines) {
        if (l.startsWith('['))
            sections << QString::fromUtf8(l);
        else if (l.contains('='))
            keys << QString::fromUtf8(l.left(l.indexOf('=')));
    }
    QCOMPARE(sections, (QStringList{u"[Config]"_qs, u"[Company]"_qs, u"[LastProgram]"_qs, u"[CompanyPad]"_qs,
                                    u"[LastProgramPad]"_qs, u"[Options]"_qs}));
    QCOMPARE(keys.join(u','),
             QStringLiteral("LastPADPath,LastArcPath,Language,"
                            "Company,WebSite,EMail,Contact,ContactEMail,TelNo,Addr1,Addr2,City,State,Country,Postal,"
                            "ProgramName,Version,ProgUrl,Keywords,FileSize,Price,License,OS,Install,TrialPeriod,"
                            "ScreenUrl,IconUrl,DLUrl1,DLUrl2,DLUrl3,DLUrl4,PADUrl,SysReq,Limitations,RevNotes,"
                            "Desc45,Desc80,Desc250,Desc450,Desc800,dteFile,dteExpire,"
                            "AuthorFirstName,AuthorLastName,AuthorEMail,SalesEMail,SupportEMail,"
                            "ReleaseStatus,Languages,CategoryClass,SiteVer"));
    // The count guards the list: a key added to Save must show up in both.
    QCOMPARE(keys.size(), 51);
    // Dates that are not there are saved empty and read back as none.
    QVERIFY(lines.contains("dteFile=") && lines.contains("dteExpire="));
    TConfig back;
    // Preset to a real date, so the checks prove Load sets an empty date to ZeroDate rather than
    // leaving the field as it was.
    back.FileDate = back.ExpireDate = QDate(2001, 1, 1);
    back.Load();
    QCOMPARE(back.FileDate, ZeroDate);
    QCOMPARE(back.ExpireDate, ZeroDate);
}

void TstConfig::fileSize_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("sizeK");
    // FileSizeK is FileSize divided by 1024 as an integer, cut toward zero: 2047 gives 1 and -1500
    // gives -1, not -2. FileSize keeps numeric text as written, sign included. Empty or
    // non-numeric text gives 0 for both.
    QTest::newRow("empty value") << QByteArray("FileSize=") << "0" << "0";
    QTest::newRow("1023") << QByteArray("FileSize=1023") << "1023" << "0";
    QTest::newRow("1024") << QByteArray("FileSize=1024") << "1024" << "1";
    QTest::newRow("2047") << QByteArray("FileSize=2047") << "2047" << "1";
    QTest::newRow("2048") << QByteArray("FileSize=2048") << "2048" << "2";
    QTest::newRow("negative toward zero") << QByteArray("FileSize=-1500") << "-1500" << "-1";
    QTest::newRow("plus sign") << QByteArray("FileSize=+4096") << "+4096" << "4";
    QTest::newRow("not a number") << QByteArray("FileSize=12 MB") << "0" << "0";
}

void TstConfig::fileSize()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, size);
    QFETCH(QString, sizeK);
    TScratchDir dir;
    // Price follows the size line and SiteVer sits in another section, so a bad size that stopped
    // the reading would fail the checks below.
    dir.write(QStringLiteral("kelsprint.ini"), "[LastProgram]\n" + line + "\nPrice=9.95\n[Options]\nSiteVer=3\n");
    TConfig c;
    c.Load();
    QCOMPARE(c.FileSize, size);
    QCOMPARE(c.FileSizeK, sizeK);
    // Whatever the size, the rest of the file is read.
    QCOMPARE(c.Price, QStringLiteral("9.95"));
    QCOMPARE(c.SiteVer, 3.0);
}

void TstConfig::roundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("dateText");
    QTest::addColumn<QByteArray>("verText");
    // Each locale fixes how dates and SiteVer are written: US as month/day/year with a point,
    // German as day.month.year with a comma.
    QTest::newRow("US") << "en_US" << QByteArray("12/31/2001") << QByteArray("1.1");
    QTest::newRow("German") << "de_DE" << QByteArray("31.12.2001") << QByteArray("1,1");
}

void TstConfig::roundTrip()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, dateText);
    QFETCH(QByteArray, verText);
    // Save and Load both format by the default locale, so the file written here reads back under
    // the same one.
    QLocale::setDefault(QLocale(locale));
    TScratchDir dir;
    TConfig c;
    // Loads first so that every field not set below holds its default.
    c.Load();
    c.FileDate = QDate(2001, 12, 31);
    c.ExpireDate = QDate(2002, 1, 5);
    c.SiteVer = 1.1;
    // Quotes, '&' and a non-ASCII letter must survive the file exactly.
    c.Company = QStringLiteral("O'Brien \"Soft\" & Söhne");
    // Only the text before the line break is written, so the second line is lost on reload.
    c.Desc250 = QStringLiteral("first line\r\nsecond line");
    // All 3000 characters are written, but reading stops at 2047.
    c.Desc800 = QString(3000, u'x');
    // Names with blanks or quotes at their ends come back as they were.
    c.ProgramName = QStringLiteral("\"Tool\"");
    c.Version = QStringLiteral(" 2.0 ");
    c.SiteEffects = false;
    c.AuthorEMail = QStringLiteral("ann@example.org");
    c.SupportEMail = QStringLiteral("help@example.org");
    c.Languages = QStringLiteral("English,German");
    c.CategoryClass = QStringLiteral("System Utilities::Backup & Restore");
    c.Save();
    const QByteArray file = dir.read(QStringLiteral("kelsprint.ini"));
    QVERIFY(file.contains("dteFile=" + dateText + "\n"));
    QVERIFY(file.contains("SiteVer=" + verText + "\n"));

    TConfig back;
    back.Load();
    QCOMPARE(back.FileDate, QDate(2001, 12, 31));
    QCOMPARE(back.ExpireDate, QDate(2002, 1, 5));
    QCOMPARE(back.SiteVer, 1.1);
    QCOMPARE(back.Company, c.Company);
    QCOMPARE(back.Desc250, QStringLiteral("first line"));
    QCOMPARE(back.Desc800, QString(2047, u'x'));
    QCOMPARE(back.ProgramName, QStringLiteral("\"Tool\""));
    QCOMPARE(back.Version, QStringLiteral(" 2.0 "));
    QCOMPARE(back.AuthorEMail, c.AuthorEMail);
    QCOMPARE(back.SupportEMail, c.SupportEMail);
    QCOMPARE(back.Languages, c.Languages);
    QCOMPARE(back.CategoryClass, c.CategoryClass);
    // Reads true although false was saved: SiteEffects is not written, so the new TConfig keeps
    // its default.
    QVERIFY(back.SiteEffects);
}

void TstConfig::foreignNumberFormatReadsAsDefault()
{
    // Under German rules, 1.5 and 12/31/2001 parse as neither number nor date. Load falls back to
    // SiteVer 1.0 and ZeroDate rather than misreading them.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    TScratchDir dir;
    dir.write(QStringLiteral("kelsprint.ini"), "[Options]\nSiteVer=1.5\n[LastProgram]\ndteFile=12/31/2001\n");
    TConfig c;
    c.Load();
    QCOMPARE(c.SiteVer, 1.0);
    QCOMPARE(c.FileDate, ZeroDate);
    // Not finite is not a number either: "inf" would block every later update.
    dir.write(QStringLiteral("kelsprint.ini"), "[Options]\nSiteVer=inf\n");
    c.Load();
    QCOMPARE(c.SiteVer, 1.0);
}

void TstConfig::datesInTheUsersOwnFormatStillRead()
{
    // Saved before the formats followed the chosen language, in the user's own.
    const QLocale own = QLocale::system();
    // The date is written in the system locale's short format while the default is Swiss German,
    // so Load must also accept the system locale's format.
    const QString written = own.toString(QDate(2001, 12, 31), ShortDateFormat(own));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
    TScratchDir dir;
    dir.write(QStringLiteral("kelsprint.ini"), "[LastProgram]\ndteFile=" + written.toUtf8() + "\n");
    TConfig c;
    c.Load();
    QCOMPARE(c.FileDate, QDate(2001, 12, 31));
}

void TstConfig::unknownKeysSurvive()
{
    TScratchDir dir;
    // Sections and keys TConfig does not know, whether in its own sections or in others, must be
    // written back unchanged by Save.
    dir.write(QStringLiteral("kelsprint.ini"),
              "[Extra]\nFoo=bar\n[Options]\nUpdateUrl=http://127.0.0.1:8080\nSiteVer=2\n[Config]\nMine=1\n");
    TConfig c;
    c.Load();
    c.Save();
    const TIniFile ini(dir.file(QStringLiteral("kelsprint.ini")));
    QCOMPARE(ini.readString(u"Extra"_qs, u"Foo"_qs, {}), QStringLiteral("bar"));
    QCOMPARE(ini.readString(u"Options"_qs, u"UpdateUrl"_qs, {}), QStringLiteral("http://127.0.0.1:8080"));
    QCOMPARE(ini.readString(u"Config"_qs, u"Mine"_qs, {}), QStringLiteral("1"));
    // The known key SiteVer is rewritten, and the value 2 comes out with no decimals.
    QCOMPARE(ini.readString(u"Options"_qs, u"SiteVer"_qs, {}), QStringLiteral("2"));
}

void TstConfig::unreadableFileThrows()
{
    TScratchDir dir;
    // A folder with the file's name makes both reading and writing fail.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("kelsprint.ini")));
    TConfig c;
    QVERIFY_THROWS_EXCEPTION(std::exception, c.Load());
    QVERIFY_THROWS_EXCEPTION(std::exception, c.Save());
    // Save failed without removing or replacing the folder.
    QVERIFY(QFileInfo(dir.file(QStringLiteral("kelsprint.ini"))).isDir());
}

void TstConfig::readOnlyFolder()
{
    TScratchDir dir;
    const QString file = dir.file(QStringLiteral("kelsprint.ini"));
    dir.write(QStringLiteral("kelsprint.ini"), "[Extra]\nKept=1\n");
    const auto writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // The owner may read and enter the folder but not create files in it.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    {
        TPermissionsHold hold;
        // No new file can be made beside it: it is written in place.
        TConfig c;
        c.Load();
        c.Company = QStringLiteral("Read-only Folder Ltd");
        c.Save();
        TConfig back;
        back.Load();
        QCOMPARE(back.Company, c.Company);
        // The section TConfig does not know is kept through the in-place write.
        QCOMPARE(TIniFile(file).readString(u"Extra"_qs, u"Kept"_qs, {}), QStringLiteral("1"));

        // A file that cannot be written at all is an error naming it.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        // Kept so the check after the failed Save proves every byte stayed as it was.
        const QByteArray before = dir.read(QStringLiteral("kelsprint.ini"));
        c.Company = QStringLiteral("Lost");
        try {
            c.Save();
            QFAIL("Save wrote a read-only file");
        } catch (const EFileError &e) {
            QVERIFY2(e.message().contains(file), qPrintable(e.message()));
        }
        QCOMPARE(dir.read(QStringLiteral("kelsprint.ini")), before);
    }
    // Gives the owner write permission on the folder back once the block is done.
    QVERIFY(QFile::setPermissions(dir.path(), writable));
}

QTEST_APPLESS_MAIN(TstConfig)
#include "tst_config.moc"
