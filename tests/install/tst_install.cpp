/*
 * Installs the built program into a temporary DESTDIR once, then runs the installed binary as a
 * user would, with a fresh home folder and no display. initTestCase must succeed first, since the
 * other slots use m_program and m_share from it. The slots check the shipped files, the answers to
 * command-line options, a first start that creates the data tables and ends on SIGTERM, and the
 * PAD commands run one after the other on one data folder. Two helpers read which signals a
 * process catches and build the stripped session environment.
 */
#include "datafixture.h"
#include "folderlock.h"
#include "version.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

// The id under which the desktop entry, metainfo and icon are installed.
const QString AppId = QStringLiteral("example.quorvane.Submit");

// Whether a process has a handler of its own for the signal (Linux: the
// SigCgt mask of /proc/PID/status).
bool catches(qint64 pid, int signal)
{
    // An unreadable status file, as for a process that has already gone, counts as not catching.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // SigCgt is a hex mask with bit n - 1 for signal n: SIGTERM, 15, is bit 14, value 0x4000.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// The environment of a user's session without a display, with a fresh home
// folder and none of the XDG folders set.
QProcessEnvironment sessionEnvironment(const QString &home)
{
    // Starts from the test's own environment so PATH and the like still reach the program.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys()) {
        // With the XDG_* variables gone, the data folder the tests expect,
        // .local/share/quorvane-submit, lies under the fresh HOME; DISPLAY and WAYLAND_DISPLAY go
        // so that no display can be reached.
        if (name.startsWith(QLatin1String("XDG_")) || name == QLatin1String("DISPLAY")
            || name == QLatin1String("WAYLAND_DISPLAY"))
            env.remove(name);
    }
    env.insert(QStringLiteral("HOME"), home);
    return env;
}

} // namespace

class TstInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedFiles();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void startsWithStarterSites_data();
    void startsWithStarterSites();
    void padCommandsWithoutDisplay();

private:
    // Deleted with its contents when the test object is destroyed, after all slots have run.
    QTemporaryDir m_dest;
    // Paths of the installed binary and data folder, set by initTestCase.
    QString m_program;
    QString m_share;
};

void TstInstall::initTestCase()
{
    QVERIFY(m_dest.isValid());
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DESTDIR puts the whole install tree under the temporary folder instead of the real prefix.
    env.insert(QStringLiteral("DESTDIR"), m_dest.path());
    install.setProcessEnvironment(env);
    // The merged output becomes the failure message when the install fails.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(QS_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(QS_BUILD_DIR)});
    // Two minutes for the install; a timeout fails the whole test case.
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
    // The install prefixes are compiled in, so the paths under the temporary folder have the same
    // layout as a real install.
    m_program = m_dest.path() + QStringLiteral(QS_INSTALL_BINDIR "/kelsprint");
    m_share = m_dest.path() + QStringLiteral(QS_INSTALL_DATADIR);
}

void TstInstall::installedFiles()
{
    QVERIFY(QFileInfo(m_program).isExecutable());
    const QStringList shipped = {
        u"quorvane-submit/Deutsch.lng"_qs, u"quorvane-submit/Francais.lng"_qs, u"quorvane-submit/English.lng"_qs,
        u"quorvane-submit/help/index.html"_qs, u"quorvane-submit/catalogue/sites.csv"_qs,
        u"applications/"_qs + AppId + u".desktop"_qs, u"metainfo/"_qs + AppId + u".metainfo.xml"_qs,
        u"icons/hicolor/scalable/apps/"_qs + AppId + u".svg"_qs, u"doc/quorvane-submit/copyright"_qs,
    };
    for (const QString &file : shipped)
        QVERIFY2(QFileInfo(m_share + u'/' + file).isFile(), qPrintable(file));
    // Every help page and picture, those of each language's subfolder too.
    const QDir help(QStringLiteral(QS_HELP_SOURCE));
    // Walks the help source tree and expects each file at the same relative path under the
    // installed help folder.
    for (QDirIterator it(help.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = u"quorvane-submit/help/"_qs + help.relativeFilePath(it.next());
        QVERIFY2(QFileInfo(m_share + u'/' + file).isFile(), qPrintable(file));
    }
    // Software centres show the program's own version as the newest release.
    QFile metainfo(m_share + u"/metainfo/"_qs + AppId + u".metainfo.xml"_qs);
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    QVERIFY(metainfo.readAll().contains("<releases>\n    <release version=\"" QS_VERSION "\""));
    // Only the program goes into bin/: the uninstaller is for installations
    // in a folder of their own, and the build's tools stay in the build.
    QCOMPARE(QDir(QFileInfo(m_program).path()).entryList(QDir::Files), QStringList{u"kelsprint"_qs});
}

void TstInstall::answersWithoutDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("answer");
    // --version must print exactly the name, the version and a line end; the other rows look only
    // for one line of the help text.
    QTest::newRow("--version") << u"--version"_qs << u"Quorvane Submit " QS_VERSION "\n"_qs;
    QTest::newRow("--help") << u"--help"_qs << u"--data-dir <folder>"_qs;
    QTest::newRow("-h") << u"-h"_qs << u"-v, --version"_qs;
}

void TstInstall::answersWithoutDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, answer);
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment env = sessionEnvironment(home.path());
    // A window would need the X server, which is not there.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    program.start(m_program, {option});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(QString::fromLocal8Bit(program.readAllStandardOutput()).contains(answer),
             program.readAllStandardError().constData());
    // Answering an option must leave the fresh home folder empty: no settings or data are created.
    QVERIFY(QDir(home.path()).isEmpty());
}

void TstInstall::startsWithStarterSites_data()
{
    QTest::addColumn<QString>("dataDir"); // --data-dir, relative to the home folder; empty: none
    QTest::addColumn<QString>("expected"); // where the data end up, relative to the home folder
    QTest::newRow("user's data folder") << QString() << u".local/share/quorvane-submit"_qs;
    QTest::newRow("--data-dir") << u"profiles/second"_qs << u"profiles/second"_qs;
}

void TstInstall::startsWithStarterSites()
{
    QFETCH(QString, dataDir);
    QFETCH(QString, expected);
    QTemporaryDir home;
    QTemporaryDir started; // the working folder the program is started in
    // Where the tables are expected, for the default data folder and for the --data-dir one alike.
    const QString data = home.path() + u'/' + expected;

    QProcess program;
    QProcessEnvironment env = sessionEnvironment(home.path());
    // The offscreen platform lets the main window open without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Qt WebEngine settings for this headless run: its sandbox and its GPU use are turned off.
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    program.setProcessEnvironment(env);
    // A working folder of its own lets the test check afterwards that nothing was written relative
    // to it.
    program.setWorkingDirectory(started.path());
    QStringList arguments;
    if (!dataDir.isEmpty())
        arguments << QStringLiteral("--data-dir") << home.path() + u'/' + dataDir;
    program.start(m_program, arguments);
    QVERIFY(program.waitForStarted());

    // Up and running once the tables are there and SIGTERM is its own to
    // handle (the handler goes in just before the loop starts).
    QElapsedTimer waited;
    waited.start();
    // Polls every 100 ms for up to 180 s. Sites.DAT alone is not enough, since a SIGTERM that
    // arrives before the handler is installed ends the process by the default action, not with a
    // normal exit.
    while (!(QFile::exists(data + QStringLiteral("/Sites.DAT")) && catches(program.processId(), SIGTERM))) {
        // A program that exits before it is ready fails here, with its error output as the
        // message.
        QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());
        QVERIFY2(waited.elapsed() < 180000, "the program did not start");
        QTest::qWait(100);
    }
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(60000));
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
             program.readAllStandardError().constData());

    for (const char *file : {"kelsprint.ini", "Programs.DAT", "Sites.DAT", "ProgSite.DAT"})
        QVERIFY2(QFile::exists(data + u'/' + QLatin1String(file)), file);
    // Neither the working folder nor bin/ may gain a file from the run.
    QVERIFY(QDir(started.path()).isEmpty());
    QCOMPARE(QDir(QFileInfo(m_program).path()).entryList(QDir::Files), QStringList{u"kelsprint"_qs});
    const QString sites = data + QStringLiteral("/Sites.DAT");
    // The starter catalogue must give 25 live sites and the dead one named below.
    QCOMPARE(SqlValue(sites, u"SELECT count(*) FROM Sites WHERE NOT Dead"_qs), u"25"_qs);
    QCOMPARE(SqlValue(sites, u"SELECT SiteName FROM Sites WHERE Dead"_qs), u"Tucows Downloads"_qs);
}

// The PAD commands of a script: one after the other on one data folder,
// without a display, file names relative to where they are given.
void TstInstall::padCommandsWithoutDisplay()
{
    QTemporaryDir home;
    const QString data = home.path() + u"/profile"_qs;
    // The folder of the test PAD files; the program runs there, so bare file names resolve in it.
    const QString pads = QFileInfo(QFINDTESTDATA("../core/pad/files/passing.xml")).canonicalPath();
    // Runs the program on the shared data folder and checks the exit code, that stdout contains
    // out and that stderr contains err; an empty err matches any error output. The QVERIFY macros
    // return only from the lambda, so a failed call is recorded and the test goes on.
    auto kelsprint = [&](const QStringList &arguments, int code, const QString &out, const QString &err = {}) {
        QProcess program;
        QProcessEnvironment env = sessionEnvironment(home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(pads);
        program.start(m_program, QStringList{u"--data-dir"_qs, data} + arguments);
        QVERIFY(program.waitForFinished(30000));
        const QString said = QString::fromUtf8(program.readAllStandardOutput());
        const QString complained = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == code,
                 qPrintable(arguments.join(u' ') + u'\n' + said + complained));
        QVERIFY2(said.contains(out), qPrintable(said));
        QVERIFY2(complained.contains(err), qPrintable(complained));
    };
    // The report names the file by its full path, although a bare name was given.
    kelsprint({u"--check-pad"_qs, u"passing.xml"_qs}, 0, pads + u"/passing.xml: passes every PAD rule.\n"_qs);
    // One failing file makes the exit code 1; the failure line gives the file and the field path
    // separated by tabs.
    kelsprint({u"--check-pad"_qs, u"passing.xml"_qs, u"generator.xml"_qs}, 1,
              u"generator.xml\tXML_DIZ_INFO/Program_Info/Program_Category_Class\t"_qs);
    // The import creates the program Tally Sheet, which the export calls below depend on, so the
    // order of the calls matters.
    kelsprint({u"--import-pad"_qs, u"generator.xml"_qs}, 0, u"imported as the new program Tally Sheet."_qs);
    const QString target = home.path() + u"/tally.xml"_qs;
    // Without --force the export names Company_Name on stdout, stops with code 1 and writes
    // nothing.
    kelsprint({u"--export-pad"_qs, u"Tally Sheet"_qs, target}, 1, u"Company_Name"_qs, u"nothing was written"_qs);
    QVERIFY(!QFile::exists(target));
    kelsprint({u"--export-pad"_qs, u"Tally Sheet"_qs, target, u"--force"_qs}, 0, u"written for Tally Sheet."_qs);
    QVERIFY(QFile::exists(target));
    // Usage errors all exit with 2 and say why on stderr.
    kelsprint({u"--force"_qs}, 2, QString(), u"--force goes with --export-pad only."_qs);
    kelsprint({u"--check-pad"_qs, u"--strict"_qs, u"passing.xml"_qs}, 2, QString(), u"Unknown option 'strict'."_qs);
    kelsprint({u"--check-pad"_qs, u"--import-pad"_qs, u"passing.xml"_qs}, 2, QString(), u"Give one of"_qs);

    // Not while the program works on the folder.
    TFolderLocks running;
    // The lock stays held by this process until the test ends, so the command sees the folder as
    // taken and exits with 2.
    QVERIFY(running.tryLock({data}));
    kelsprint({u"--import-pad"_qs, u"passing.xml"_qs}, 2, QString(), u"is in use by Quorvane Submit"_qs);
}

QTEST_GUILESS_MAIN(TstInstall)
#include "tst_install.moc"
