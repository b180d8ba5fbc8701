/*
 * Tests TUpdateCheck from the download through to the import. The check fetches a version file
 * from the server named in the settings and compares its program and catalogue versions with the
 * running program and the installed catalogue. When the catalogue is newer, it downloads the zip
 * and hands it to an import callback. The Fixture plays the window: it writes kelsprint.ini into a
 * scratch directory pointing at a local THttpTestServer, loads it into a TConfig published through
 * AppConfig, and records status texts, busy and running events, dialog texts and imported zips.
 * Tests compare these records, the files left in the directory and config.SiteVer. The last tests
 * run the publish-catalogue script and feed its output to a check.
 */
#include "appdir.h"
#include "config.h"
#include "errors.h"
#include "filesizelimit.h"
#include "httptestserver.h"
#include "inifile.h"
#include "scratchdir.h"
#include "scripteddialogs.h"
#include "translatemsg.h"
#include "updatecheck.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <zip.h>

namespace {

// Every dialog text the check shows starts with this prefix.
const QString Title = QStringLiteral("Quorvane Submit|");
const QByteArray VersionPath = "/download/kpver.ini";
const QByteArray CataloguePath = "/download/sites.zip";

// versionFile("1.1", "2.5") builds a [Versions] section with CR LF line ends that offers program
// 1.1 and catalogue 2.5.
QByteArray versionFile(const QByteArray &programVer, const QByteArray &siteVer)
{
    return "[Versions]\r\nKelsprintVer=" + programVer + "\r\nSiteVer=" + siteVer + "\r\n";
}

QString received(qsizetype bytes)
{
    return QStringLiteral("Received %1 bytes").arg(bytes);
}

// Progress while the check runs.
const QString Loading = QStringLiteral("Checking for site updates: Loading");
// receiving(8) gives "Checking for site updates: Received 8 bytes", the status while a download is
// under way.
QString receiving(qsizetype bytes)
{
    return QStringLiteral("Checking for site updates: ") + received(bytes);
}

// hostileServer strips this prefix from the dialog to compare the rest with the "Failed : "
// status.
const QString CouldNotCheck = Title + u"Could not check for site updates: "_qs;

// The window's side of a check: an update server on 127.0.0.1 named in the
// settings file, a record of what the check shows, and a catalogue import
// that notes what it found.
struct Fixture
{
    TScratchDir dir;
    TScriptedDialogs dialogs;
    THttpTestServer server;
    TConfig config;
    QStringList statuses;
    QStringList events;
    bool importResult = true;
    QList<QByteArray> importedZips;
    // The four callbacks report, in order, status text, the busy cursor, the running state, and
    // the import. The import callback reads sites.zip from the scratch directory, so reading it
    // there proves the download was fully written first. It reports one progress text and returns
    // importResult, which decides whether the new catalogue counts as installed.
    TUpdateCheck check{{
        [this](const QString &t) {
            // Repeated identical texts are kept once, so each status sequence checked below has no
            // duplicates.
            if (statuses.isEmpty() || statuses.constLast() != t)
                statuses << t;
        },
        [this](bool busy) { events << (busy ? u"busy"_qs : u"normal"_qs); },
        [this](bool running) { events << (running ? u"running"_qs : u"idle"_qs); },
        [this](const std::function<void(const QString &)> &progress) {
            importedZips << dir.read(QStringLiteral("sites.zip"));
            progress(u"import"_qs);
            return importResult;
        },
    }};

    explicit Fixture(const QByteArray &installedSiteVer = "1")
    {
        // The version files below are written for program version 1.0.
        check.setProgramVersion(1.0);
        // The installed catalogue version and the local server's address go into the settings file
        // that config.Load() then reads.
        dir.write(QStringLiteral("kelsprint.ini"), "[Options]\r\nSiteVer=" + installedSiteVer
                                                       + "\r\nUpdateUrl=" + server.url().toLatin1() + "\r\n");
        config.Load();
        // The check and TUpdateCheck::serverUrl() read the settings through this global. The
        // destructor clears it so no test sees a dead Fixture's config.
        AppConfig = &config;
        // HttpCli1 is the check's HTTP client; tests shorten these limits or add a total limit
        // where they wait for a time-out.
        check.HttpCli1().setConnectTimeout(5000);
        check.HttpCli1().setIdleTimeout(5000);
    }
    ~Fixture() { AppConfig = nullptr; }
    // Copying is deleted because the callbacks capture this.
    Fixture(const Fixture &) = delete;
    Fixture &operator=(const Fixture &) = delete;

    QStringList messages() const { return dialogs.texts(); }
    // Hidden entries are listed too, so a leftover temporary file would show up; "." and ".." are
    // excluded.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
};

// Runs scripts/publish-catalogue; its exit code, or -1 when it did not run.
int publish(const QStringList &args)
{
    QProcess p;
    // The script's output goes to the test log. A run that does not finish within 60 s, or that
    // crashes, yields -1.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QFINDTESTDATA("../../scripts/publish-catalogue"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// The files of a zip archive by name.
QMap<QString, QByteArray> unzip(const QString &path)
{
    QMap<QString, QByteArray> files;
    int error = 0;
    // If the archive cannot be opened, the empty map is returned.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return files;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_file_t *f = zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) == 0
                            ? zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0)
                            : nullptr;
        // Entries that cannot be stat'ed or opened are skipped.
        if (!f)
            continue;
        QByteArray data(static_cast<qsizetype>(st.size), '\0');
        // An entry is kept only if all st.size bytes were read.
        if (zip_fread(f, data.data(), st.size) == static_cast<zip_int64_t>(st.size))
            files.insert(QString::fromUtf8(st.name), data);
        zip_fclose(f);
    }
    // The archive was opened read-only; zip_discard closes it without writing anything back.
    zip_discard(z);
    return files;
}

} // namespace

Q_DECLARE_METATYPE(THttpTestServer::Reply)

class TstUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void upToDate_data();
    void upToDate();
    void newerProgramAndCatalogue_data();
    void newerProgramAndCatalogue();
    void hostileServer_data();
    void hostileServer();
    void cancelLeavesNothing_data();
    void cancelLeavesNothing();
    void versionNumbers_data();
    void versionNumbers();
    void textsAreTranslated();
    void fileThatCannotBeCreated();
    void fullDiskKeepsTheOldDownload();
    void timeoutWhileTheWindowStaysUsable();
    void serverUrl_data();
    void serverUrl();
    void publishedCatalogueIsImported();
    void publishRefusesBadInput_data();
    void publishRefusesBadInput();
};

// Runs after each test function, so the locale set in versionNumbers and the lookup set in
// textsAreTranslated do not leak into later tests.
void TstUpdateCheck::cleanup()
{
    QLocale::setDefault(QLocale::c());
    SetMessageLookup({});
}

// A catalogue offered at the same or a lower version than the installed one is not downloaded.
void TstUpdateCheck::upToDate_data()
{
    QTest::addColumn<QByteArray>("installed");
    QTest::addColumn<QByteArray>("offered");
    QTest::newRow("same catalogue") << QByteArray("3") << QByteArray("3");
    QTest::newRow("older catalogue on the server") << QByteArray("3") << QByteArray("2.5");
}

void TstUpdateCheck::upToDate()
{
    QFETCH(QByteArray, installed);
    QFETCH(QByteArray, offered);
    Fixture f(installed);
    const QByteArray versions = versionFile("1.0", offered);
    f.server.setFile(VersionPath, versions);
    f.check.Check();

    QCOMPARE(f.messages(), QStringList{Title + u"Your site data is up to date."_qs});
    // The final status drops the "Checking for site updates: " prefix and keeps only the byte
    // count.
    QCOMPARE(f.statuses, (QStringList{Loading, receiving(versions.size()), received(versions.size())}));
    // Each download is bracketed by one busy/normal pair inside a running/idle pair.
    QCOMPARE(f.events, (QStringList{u"running"_qs, u"busy"_qs, u"normal"_qs, u"idle"_qs}));
    QCOMPARE(f.server.paths, QList<QByteArray>{VersionPath});
    QVERIFY(f.importedZips.isEmpty());
    // The downloaded version file stays as kpver.ini, and the installed catalogue version stays as
    // it was.
    QCOMPARE(f.dir.read(QStringLiteral("kpver.ini")), versions);
    QCOMPARE(f.config.SiteVer, installed.toDouble());
}

void TstUpdateCheck::newerProgramAndCatalogue_data()
{
    QTest::addColumn<bool>("committed");
    QTest::newRow("import committed") << true;
    QTest::newRow("import failed") << false;
}

void TstUpdateCheck::newerProgramAndCatalogue()
{
    QFETCH(bool, committed);
    Fixture f;
    const QByteArray versions = versionFile("1.1", "2.5");
    const QByteArray zip("PK\x03\x04 catalogue", 14);
    f.server.setFile(VersionPath, versions);
    f.server.setFile(CataloguePath, zip);
    f.importResult = committed;
    f.check.Check();

    // The program notice appears whatever the import result; "Site data updated" appears only when
    // the import commits.
    QStringList expected{Title + u"Kelsprint version 1.1 is now available."_qs};
    if (committed)
        expected << Title + u"Site data updated"_qs;
    QCOMPARE(f.messages(), expected);
    QCOMPARE(f.server.paths, (QList<QByteArray>{VersionPath, CataloguePath}));
    QCOMPARE(f.importedZips, QList<QByteArray>{zip});
    QCOMPARE(f.statuses, (QStringList{Loading, receiving(versions.size()), received(versions.size()), Loading,
                                      receiving(zip.size()), received(zip.size()), u"import"_qs}));
    // Two busy/normal pairs, one for each download.
    QCOMPARE(f.events, (QStringList{u"running"_qs, u"busy"_qs, u"normal"_qs, u"busy"_qs, u"normal"_qs, u"idle"_qs}));
    // SiteVer takes the offered 2.5 only when the import returns true.
    QCOMPARE(f.config.SiteVer, committed ? 2.5 : 1.0);

    // The check itself writes no settings; the next save does, and keeps the
    // server address as it was.
    QVERIFY(f.dir.read(QStringLiteral("kelsprint.ini")).contains("SiteVer=1\r\n"));
    f.config.Save();
    const QByteArray file = f.dir.read(QStringLiteral("kelsprint.ini"));
    QVERIFY(file.contains(committed ? "SiteVer=2.5\r\n" : "SiteVer=1\r\n"));
    // Saving writes exactly one UpdateUrl line, with the same value that was loaded.
    QCOMPARE(file.count("UpdateUrl="), 1);
    QVERIFY(file.contains("UpdateUrl=" + f.server.url().toLatin1() + "\r\n"));
}

// Columns: the version-file reply, the catalogue reply, and a substring the failure dialog must
// contain. An empty Reply{} makes hostileServer point the settings at a closed port. "none" is
// used where the catalogue is never requested, and as the catalogue 404 case. "newer" offers
// program 1, equal to the running 1.0, and catalogue 2, above the installed 1, so the catalogue is
// fetched.
void TstUpdateCheck::hostileServer_data()
{
    using Reply = THttpTestServer::Reply;
    QTest::addColumn<Reply>("version");
    QTest::addColumn<Reply>("catalogue");
    QTest::addColumn<QString>("reason");
    const Reply newer{THttpTestServer::ok(versionFile("1", "2"))};
    const Reply none{"HTTP/1.0 404 Not Found\r\n\r\n"};
    const qint64 tooLargeVersion = TUpdateCheck::MaxVersionFileSize + 1;
    const qint64 tooLargeCatalogue = TUpdateCheck::MaxCatalogueSize + 1;
    QTest::newRow("refused") << Reply{} << none << "Cannot connect to 127.0.0.1:";
    QTest::newRow("404") << Reply{"HTTP/1.0 404 File Gone Fishing\r\n\r\n<html>gone</html>"} << none
                         << "404 File Gone Fishing";
    QTest::newRow("301 not followed")
        << Reply{"HTTP/1.0 301 Moved Permanently\r\nLocation: http://elsewhere.example/kpver.ini\r\n\r\n"
                 + versionFile("1", "2")}
        << none << "301 Moved Permanently";
    // The body sent is 23 bytes: 10 for "[Versions]", 9 for "SiteVer=2" and two CR LF pairs.
    QTest::newRow("cut short") << Reply{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n[Versions]\r\nSiteVer=2\r\n"}
                               << none << "closed the connection after 23 of 100 bytes";
    QTest::newRow("trickling") << Reply{THttpTestServer::ok(versionFile("1", "2")), true, 0, 20} << none
                               << "took longer than 0.3 s.";
    QTest::newRow("no [Versions]") << Reply{THttpTestServer::ok("<html>Welcome</html>")} << none
                                   << "The version file has no [Versions] section.";
    // The expected texts show MaxVersionFileSize as 65536 and MaxCatalogueSize as 67108864. One
    // more byte is refused whether the size is announced in Content-Length or only found while
    // reading.
    QTest::newRow("version file too large, announced")
        << Reply{THttpTestServer::okHeader(tooLargeVersion), false, tooLargeVersion} << none
        << "is larger than 65536 bytes.";
    QTest::newRow("version file too large, unannounced")
        << Reply{THttpTestServer::okHeader(-1) + versionFile("1", "2"), true, tooLargeVersion} << none
        << "is larger than 65536 bytes.";
    QTest::newRow("catalogue 404") << newer << none << "404 Not Found";
    QTest::newRow("catalogue cut short") << newer << Reply{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nPK\x03\x04"}
                                         << "closed the connection after 4 of 100 bytes";
    QTest::newRow("catalogue too large, announced")
        << newer << Reply{THttpTestServer::okHeader(tooLargeCatalogue), false, tooLargeCatalogue}
        << "is larger than 67108864 bytes.";
    QTest::newRow("catalogue too large, unannounced")
        << newer << Reply{THttpTestServer::okHeader(-1) + "PK\x03\x04", true, tooLargeCatalogue}
        << "is larger than 67108864 bytes.";
}

void TstUpdateCheck::hostileServer()
{
    QFETCH(THttpTestServer::Reply, version);
    QFETCH(THttpTestServer::Reply, catalogue);
    QFETCH(QString, reason);
    Fixture f;
    // An empty reply marks the "refused" row: the settings are pointed at a port nothing listens
    // on.
    if (version.bytes.isEmpty())
        f.config.UpdateUrl = QStringLiteral("http://127.0.0.1:%1").arg(THttpTestServer::closedPort());
    f.server.setReply(VersionPath, version);
    f.server.setReply(CataloguePath, catalogue);
    // Only the trickling row sets the 300 ms total limit, which matches its "0.3 s" reason.
    if (version.trickleMs > 0)
        f.check.HttpCli1().setTotalTimeout(300);
    const QStringList files = f.files();
    f.check.Check();

    // Said so, and why; nothing imported, stored or left behind.
    QCOMPARE(f.messages().size(), 1);
    QVERIFY2(f.messages().at(0).startsWith(CouldNotCheck) && f.messages().at(0).contains(reason),
             qPrintable(f.messages().at(0)));
    // The status bar names the same failure, with a status only when the server sent one.
    for (const QString &status : std::as_const(f.statuses)) {
        if (status.startsWith(u"Failed"_qs))
            QCOMPARE(status, u"Failed : "_qs + f.messages().at(0).mid(CouldNotCheck.size()));
    }
    QVERIFY(f.importedZips.isEmpty());
    QCOMPARE(f.config.SiteVer, 1.0);
    QStringList expected = files;
    // When the version download itself fails, no kpver.ini and no partial file may remain.
    if (f.server.paths.contains(CataloguePath))
        expected << u"kpver.ini"_qs; // the complete version file stays until the next check
    QCOMPARE(f.files(), expected);
    QCOMPARE(f.events.constLast(), u"idle"_qs);
    QVERIFY(!f.check.running());
}

void TstUpdateCheck::cancelLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("path"); // where the server goes silent
    QTest::addColumn<QStringList>("files");
    QTest::newRow("while the version file loads") << VersionPath << QStringList{u"kelsprint.ini"_qs};
    QTest::newRow("while the catalogue loads") << CataloguePath
                                               << QStringList{u"kelsprint.ini"_qs, u"kpver.ini"_qs};
}

void TstUpdateCheck::cancelLeavesNothing()
{
    QFETCH(QByteArray, path);
    QFETCH(QStringList, files);
    Fixture f;
    f.server.setFile(VersionPath, versionFile("1", "2"));
    // The reply announces 1000 bytes, sends 8, and stays connected, which is why the watch waits
    // for receiving(8).
    f.server.setReply(path, {THttpTestServer::okHeader(1000) + "PK\x03\x04part", false});
    // The menu item is chosen again once part of the silent file has come.
    QTimer watch;
    // A 0 ms timer fires on every pass of the event loop during Check(). It cancels only once the
    // silent path has been requested and its 8 bytes reported.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (f.server.paths.endsWith(path) && f.statuses.endsWith(receiving(8))) {
            watch.stop();
            f.check.Cancel();
        }
    });
    watch.start(0);
    f.check.Check();

    QVERIFY(!watch.isActive());
    QCOMPARE(f.statuses.constLast(), u"Site update check cancelled"_qs);
    QVERIFY(f.messages().isEmpty());
    QVERIFY(f.importedZips.isEmpty());
    QCOMPARE(f.config.SiteVer, 1.0);
    // A cancel during the version file leaves only the settings. A cancel during the catalogue
    // keeps the complete kpver.ini but no partial sites.zip.
    QCOMPARE(f.files(), files);
    QCOMPARE(f.events.constLast(), u"idle"_qs);
}

// Both versions in the file are set to the same value and compared with program 1.0 and installed
// catalogue 1. Numbers are read in the default locale, so German rejects "1.5" and accepts "1,5".
// "2.0" is announced in shortest form as "2". Equal, lower, empty, words, "inf" and "nan" are all
// treated as not newer.
void TstUpdateCheck::versionNumbers_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<bool>("fetchesCatalogue");
    QTest::newRow("point, English") << "en_US" << QByteArray("1.5") << "1.5" << true;
    QTest::newRow("point, German") << "de_DE" << QByteArray("1.5") << "" << false;
    QTest::newRow("comma, German") << "de_DE" << QByteArray("1,5") << "1,5" << true;
    QTest::newRow("whole number in shortest form") << "en_US" << QByteArray("2.0") << "2" << true;
    QTest::newRow("equal counts as up to date") << "en_US" << QByteArray("1.0") << "" << false;
    QTest::newRow("lower") << "en_US" << QByteArray("0.9") << "" << false;
    QTest::newRow("empty") << "en_US" << QByteArray() << "" << false;
    QTest::newRow("words") << "en_US" << QByteArray("two") << "" << false;
    QTest::newRow("infinity") << "en_US" << QByteArray("inf") << "" << false;
    QTest::newRow("not a number") << "en_US" << QByteArray("nan") << "" << false;
}

void TstUpdateCheck::versionNumbers()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, version);
    QFETCH(QString, announced);
    QFETCH(bool, fetchesCatalogue);
    // Set before the Fixture exists; cleanup() restores the C locale.
    QLocale::setDefault(QLocale(locale));
    Fixture f;
    f.server.setFile(VersionPath, versionFile(version, version));
    f.server.setFile(CataloguePath, "zip");
    f.check.Check();

    QStringList expected;
    if (!announced.isEmpty())
        expected << Title + u"Kelsprint version "_qs + announced + u" is now available."_qs;
    expected << Title + (fetchesCatalogue ? u"Site data updated"_qs : u"Your site data is up to date."_qs);
    QCOMPARE(f.messages(), expected);
    QCOMPARE(f.importedZips.size(), fetchesCatalogue ? 1 : 0);
}

void TstUpdateCheck::textsAreTranslated()
{
    Fixture f;
    f.config.Language = QStringLiteral("Deutsch");
    // The lookup wraps each translated text in angle brackets. Nested brackets such as "<Checking
    // for site updates: <Loading>>" show that a whole sentence is looked up, with already
    // translated parts put in.
    SetMessageLookup([](const QString &t) { return u'<' + t + u'>'; });
    f.server.setFile(VersionPath, versionFile("2", "2"));
    f.server.setFile(CataloguePath, "zip");
    f.check.Check();
    // Each message is one sentence, its numbers and names put in.
    QCOMPARE(f.messages(), (QStringList{Title + u"<Kelsprint version 2 is now available.>"_qs,
                                        Title + u"<Site data updated>"_qs}));
    // Entries 3 to 5 belong to the catalogue download, after the three from the version file;
    // "zip" is 3 bytes.
    QCOMPARE(f.statuses.mid(3, 3), (QStringList{u"<Checking for site updates: <Loading>>"_qs,
                                                u"<Checking for site updates: <Received 3 bytes>>"_qs,
                                                u"<Received 3 bytes>"_qs}));

    f.server.setReply(VersionPath, {"HTTP/1.0 404 Not Found\r\n\r\n", true});
    // Dialog calls and statuses are cleared so the next checks see only the second run.
    f.dialogs.calls.clear();
    f.statuses.clear();
    f.check.Check();
    QCOMPARE(f.messages(), QStringList{Title + u"<Could not check for site updates: 404 Not Found>"_qs});
    QCOMPARE(f.statuses, (QStringList{u"<Checking for site updates: <Loading>>"_qs, u"<Failed : 404 Not Found>"_qs}));

    // A third run, with a version file too large and no Content-Length, shows that the size
    // message is itself translated inside the failure sentence.
    f.server.setReply(VersionPath, {THttpTestServer::okHeader(-1), true, TUpdateCheck::MaxVersionFileSize + 1});
    f.dialogs.calls.clear();
    f.check.Check();
    QVERIFY2(f.messages().at(0).startsWith(Title + u"<Could not check for site updates: <The download from"_qs)
                 && f.messages().at(0).endsWith(u" is larger than 65536 bytes.>>"_qs),
             qPrintable(f.messages().at(0)));
}

void TstUpdateCheck::fileThatCannotBeCreated()
{
    Fixture f;
    f.server.setFile(VersionPath, versionFile("2", "2"));
    // A directory named kpver.ini keeps the version file from being created.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("kpver.ini")));
    // The error surfaces before any request is sent. No dialog appears, and the events show the
    // running state reset even though Check() threw.
    QVERIFY_THROWS_EXCEPTION(EFileError, f.check.Check());
    QVERIFY(f.server.requests.isEmpty());
    QVERIFY(f.messages().isEmpty());
    QCOMPARE(f.events, (QStringList{u"running"_qs, u"idle"_qs}));
    QVERIFY(!f.check.running());
}

void TstUpdateCheck::fullDiskKeepsTheOldDownload()
{
    Fixture f;
    f.server.setFile(VersionPath, versionFile("2", "2"));
    const QByteArray old = versionFile("1", "1");
    f.dir.write(QStringLiteral("kpver.ini"), old);
    const QStringList before = f.files();
    QString failure;
    {
        // While full exists, writing the version file fails with the disk-full message checked
        // below; leaving the block ends the limit before the checks.
        TFileSizeLimit full(16);
        try {
            f.check.Check();
        } catch (const EFileError &e) {
            failure = e.message();
        }
    }
    QCOMPARE(failure, QStringLiteral("Cannot write \"%1\": the disk is full").arg(AppDir() + u"kpver.ini"_qs));
    // A failed write must neither change the previous download nor leave another file behind.
    QCOMPARE(f.dir.read(QStringLiteral("kpver.ini")), old);
    QCOMPARE(f.files(), before);
    QVERIFY(!f.check.running());
}

void TstUpdateCheck::timeoutWhileTheWindowStaysUsable()
{
    Fixture f;
    f.server.setReply(VersionPath, {"", false});
    f.check.HttpCli1().setIdleTimeout(300);
    bool ranDuringCheck = false;
    bool secondDownloadRefused = false;
    // At 20 ms the check is still waiting on the silent server. A second Check() is ignored, and a
    // direct DownloadFile must throw because the client is busy.
    QTimer::singleShot(20, [&] {
        ranDuringCheck = f.check.running();
        f.check.Check(); // the menu item is disabled; a second start does nothing
        try {
            f.check.DownloadFile(f.server.url() + u"/other"_qs, f.dir.file(QStringLiteral("other")));
        } catch (const TException &) {
            secondDownloadRefused = true;
        }
    });
    f.check.Check();

    QVERIFY(ranDuringCheck);
    QVERIFY(secondDownloadRefused);
    // The refused download created no file and sent no request.
    QVERIFY(!QFile::exists(f.dir.file(QStringLiteral("other"))));
    QCOMPARE(f.server.paths, QList<QByteArray>{VersionPath});
    // The reason names the server as host:port, taken from the section after the URL's second
    // colon.
    const QString silence = u"The server 127.0.0.1:%1 sent nothing for 0.3 s"_qs.arg(f.server.url().section(u':', 2));
    QCOMPARE(f.statuses.constLast(), u"Failed : "_qs + silence);
    QCOMPARE(f.messages(), QStringList{CouldNotCheck + silence});
    QCOMPARE(f.events, (QStringList{u"running"_qs, u"busy"_qs, u"normal"_qs, u"idle"_qs}));
}

void TstUpdateCheck::serverUrl_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("server");
    // An empty setting falls back to the built-in server. Trailing slashes are removed, repeated
    // ones included.
    QTest::newRow("maker's server") << "" << "http://www.quorvane.example";
    QTest::newRow("trailing slash") << "http://127.0.0.1:8000/" << "http://127.0.0.1:8000";
    QTest::newRow("mirror folder") << "http://mirror.example/quorvane//" << "http://mirror.example/quorvane";
}

void TstUpdateCheck::serverUrl()
{
    QFETCH(QString, setting);
    QFETCH(QString, server);
    Fixture f;
    f.config.UpdateUrl = setting;
    QCOMPARE(TUpdateCheck::serverUrl(), server);
}

void TstUpdateCheck::publishedCatalogueIsImported()
{
    QTemporaryDir maker;
    // The second record quotes a field that contains a comma; the zip must carry the CSV bytes
    // unchanged.
    const QByteArray csv = "Site A,http://a.example,http://a.example/submit,,True,False,False,US,4,False\r\n"
                           "\"Site, B\",http://b.example\r\n";
    QFile in(maker.filePath(QStringLiteral("catalogue-2026.csv")));
    QVERIFY(in.open(QIODevice::WriteOnly) && in.write(csv) == csv.size());
    in.close();
    // Arguments are the CSV, the program version, the catalogue version and the output folder;
    // exit code 0 means success.
    QCOMPARE(publish({in.fileName(), u"1.1"_qs, u"7"_qs, maker.filePath(u"site"_qs)}), 0);

    const QString published = maker.filePath(QStringLiteral("site/download/"));
    const QMap<QString, QByteArray> zipped = unzip(published + u"sites.zip"_qs);
    // The published zip holds only sites.csv, whatever the input file was called.
    QCOMPARE(zipped.keys(), QStringList{u"sites.csv"_qs});
    QCOMPARE(zipped.value(u"sites.csv"_qs), csv);

    Fixture f;
    QFile kpver(published + u"kpver.ini"_qs);
    QFile zip(published + u"sites.zip"_qs);
    QVERIFY(kpver.open(QIODevice::ReadOnly) && zip.open(QIODevice::ReadOnly));
    const QByteArray zipBytes = zip.readAll();
    f.server.setFile(VersionPath, kpver.readAll());
    f.server.setFile(CataloguePath, zipBytes);
    // Published versions 1.1 and 7 are both newer than the Fixture's 1.0 and 1, so both notices
    // appear and SiteVer becomes 7.
    f.check.Check();
    QCOMPARE(f.messages(), (QStringList{Title + u"Kelsprint version 1.1 is now available."_qs,
                                        Title + u"Site data updated"_qs}));
    QCOMPARE(f.importedZips, QList<QByteArray>{zipBytes});
    QCOMPARE(f.config.SiteVer, 7.0);
}

// Each row must make the script exit with code 1 and write neither output file: a missing CSV, a
// comma in a version, words, or an empty version.
void TstUpdateCheck::publishRefusesBadInput_data()
{
    QTest::addColumn<bool>("csvExists");
    QTest::addColumn<QString>("programVer");
    QTest::addColumn<QString>("siteVer");
    QTest::newRow("missing catalogue") << false << "1" << "2";
    QTest::newRow("comma in a version") << true << "1,1" << "2";
    QTest::newRow("words for a version") << true << "1" << "two";
    QTest::newRow("empty version") << true << "1" << "";
}

void TstUpdateCheck::publishRefusesBadInput()
{
    QFETCH(bool, csvExists);
    QFETCH(QString, programVer);
    QFETCH(QString, siteVer);
    QTemporaryDir maker;
    const QString csv = maker.filePath(QStringLiteral("sites.csv"));
    if (csvExists) {
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("Site A,http://a.example\r\n") > 0);
    }
    QCOMPARE(publish({csv, programVer, siteVer, maker.filePath(u"site"_qs)}), 1);
    QVERIFY(!QFile::exists(maker.filePath(u"site/download/kpver.ini"_qs)));
    QVERIFY(!QFile::exists(maker.filePath(u"site/download/sites.zip"_qs)));
}

// A QCoreApplication main gives the sockets, timers and QProcess the event loop they need.
QTEST_GUILESS_MAIN(TstUpdateCheck)
#include "tst_updatecheck.moc"
