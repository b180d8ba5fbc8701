/*
 * Drives the uninstaller through a scripted platform and compares the log of platform calls it
 * records with the expected lines. The platform holds the files, links, registry values, locked
 * and read-only paths and the scripted answers. The tests cover four things: which stage a run
 * takes from the configuration files beside the program, how the first stage hands over to a copy
 * in a private temporary folder, what the second stage removes for each configuration, and how the
 * program's own files go at the end. Shared constants and helpers below build the expected lines
 * for the common run endings.
 */
#include "lines.h"
#include "scriptedplatform.h"
#include "uninstall.h"

#include <QTest>

namespace {

// Prefix of the per-program uninstall entries; the group name is appended to it, so "App Group"
// becomes the key that is removed as a tree.
const std::string UninstallKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// Registry key holding a stored "Programs" menu folder, which tests plant to check that it is
// never followed.
const std::string ShellFolders = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The configuration an installer leaves, with the installation folder filled
// in by the first stage.
const QByteArray Config = "[Settings]\nAppName=App\nInstallType=Full\nAppPath=/inst/App\n"
                          "[FullInstall]\nproggroup=App Group\n"
                          "[FullIcons]\n1=Group;app.exe;App\n2=Group;help.chm;Help\n"
                          "[UnRegistry]\nRootKey=HKEY_CURRENT_USER\nOpenKey=Software\\Vendor\nKeyValue=Path\n";

// What the second stage of Config removes after its question.
const QStringList Registry = Lines({
    "regDeleteValue HKCU\\Software\\Vendor Path",
    "regDeleteKey HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App Group\\Sub B\\Deep",
    "regDeleteKey HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App Group\\Sub B",
    "regDeleteKey HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App Group\\sub a",
    "regDeleteKey HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App Group",
    "shellDelete /menu/App Group",
});
// The prompt shown before the installation folder goes; rows append " -> Yes" or " -> No" to match
// how the scripted platform logs the answer.
const std::string Question = "ask Uninstall: Do you wish to completely uninstall the application in /inst/App "
                             "including any user-created data?";
// The normal ending: the copied configuration is deleted at once, the running program only at
// restart, then the closing box.
const QStringList Finish = Lines({
    "deleteFile /tmp/uninstall.cfg",
    "deleteAtRestart /tmp/uninstall.exe",
    "box Finished: App has been Uninstalled.",
});
// The end of a run that left the items named.
QStringList left(const QStringList &items)
{
    // Cleanup comes before the error box here, unlike refused(). For example, left({"/inst/App"})
    // yields the two cleanup lines and then the error box listing "/inst/App".
    return Finish.mid(0, 2)
           + QStringList{u"box Error: App has not been completely uninstalled. These stay:\n"_qs + items.join(u'\n')};
}

// The end of a run that refused to delete in the installation folder.
QStringList refused(const QString &why)
{
    // The refusal box comes first and nothing else is touched, so only the two cleanup lines of
    // the second stage's own files follow it.
    return QStringList{u"box Error: "_qs + why + u" Nothing has been removed."_qs} + Finish.mid(0, 2);
}

// An installation in /inst/App with its registry entries and menu group; the
// second stage's copy and configuration in /tmp.
TScriptedPlatform installed(const QByteArray &config)
{
    // Fresh platform per test, so rows cannot see each other's deletions.
    TScriptedPlatform p;
    // The second stage's copy of the program and its configuration sit in /tmp.
    p.files["/tmp/uninstall.exe"] = "program";
    p.files["/tmp/uninstall.cfg"] = config.toStdString();
    // The folder reported as handed over by the first stage; secondStage overrides it per row.
    p.handed = "/inst/App";
    // "uninstall" and "install.cfg" stand for the installation's own program and configuration,
    // which a No answer must leave in place.
    for (const char *name : {"app.exe", "help.chm", "locked.dll", "my;file.txt", "data.db", "uninstall", "install.cfg"})
        p.files[std::string("/inst/App/") + name] = "x";
    // A sibling installation whose file must survive every row.
    p.files["/inst/other/x"] = "x";
    // Would be hit if an installation in the root were accepted; secondStage's filter names it for
    // that reason.
    p.files["/app.exe"] = "x";
    p.files["/menu/App Group/App.desktop"] = "x";
    p.files["/menu/Other/Other.desktop"] = "x";
    // A link in the installation to a folder outside it, and one in the menu.
    p.links = {"/inst/App/linkdir", "/menu/Linked"};
    // Reached only through the link, so any deletion of it means a link was followed out of the
    // installation.
    p.files["/inst/App/linkdir/precious.txt"] = "x";
    // Same check for the menu: a group named through "Linked" must not reach this file.
    p.files["/menu/Linked/App Group/App.desktop"] = "x";
    // Deleting this path fails, which drives the "could not be deleted" branches.
    p.locked = {"/inst/App/locked.dll"};
    // Folders the platform reports as protected; deleteFolder and the home-folder rows rely on
    // this set.
    p.protectedFolders = {"/", "/home/user", "/tmp"};
    // Three nested subkeys under the group's uninstall key, so the expected log shows children
    // removed before their parents.
    p.setRegistryValue(UninstallKey + "App Group", "DisplayName", "App");
    p.setRegistryValue(UninstallKey + "App Group\\sub a", "x", "1");
    p.setRegistryValue(UninstallKey + "App Group\\Sub B\\Deep", "x", "1");
    // A neighbouring entry that must survive, checked after every secondStage row.
    p.setRegistryValue(UninstallKey + "Other", "DisplayName", "Other");
    // The value named by [UnRegistry] in Config; the "Other" value beside it must stay.
    p.setRegistryValue("HKCU\\Software\\Vendor", "Path", "/inst/App");
    p.setRegistryValue("HKCU\\Software\\Vendor", "Other", "kept");
    // Same value under HKLM, which only a RootKey of exactly HKEY_LOCAL_MACHINE may reach.
    p.setRegistryValue("HKLM\\Software\\Vendor", "Path", "/inst/App");
    // A stored menu folder, which is never used.
    p.setRegistryValue(ShellFolders, "Programs", "/inst");
    return p;
}

// The log as one text, which QCOMPARE shows in full when it differs.
QString logText(const TScriptedPlatform &p)
{
    // Lines turns the platform's string log into a QStringList before joining.
    return Lines(p.log).join(u'\n');
}

// Overload for expected lines, so both sides of a comparison are built the same way.
QString logText(const QStringList &lines)
{
    return lines.join(u'\n');
}

} // namespace

// Each slot with a _data twin runs once per row added there; the others are single scenarios.
class TstUninstallProcedure : public QObject
{
    Q_OBJECT

private slots:
    void stageChoice_data();
    void stageChoice();
    void ownFolderUnknown_data();
    void ownFolderUnknown();
    void firstStage_data();
    void firstStage();
    void secondStage_data();
    void secondStage();
    void programGroup_data();
    void programGroup();
    void ownRemoval_data();
    void ownRemoval();
    void configNotDeleted();
    void privateFolderRemoved();
    void deleteFolder_data();
    void deleteFolder();
};

void TstUninstallProcedure::stageChoice_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("log");

    // With empty configuration files AppName is empty, hence the double blank in the closing box.
    const QStringList second = Lines({"deleteFile /tmp/uninstall.cfg", "deleteAtRestart /tmp/uninstall.exe",
                                  "box Finished:  has been Uninstalled."});
    // Without either configuration file the program only says it may be deleted, and it touches
    // nothing.
    QTest::newRow("neither") << QStringList() << Lines({"box OK To Delete: This file may be deleted"});
    // When both files exist, uninstall.cfg wins and the second stage runs.
    QTest::newRow("uninstall.cfg first") << Lines({"install.cfg", "uninstall.cfg"}) << second;
    // The name matches regardless of case; the file is deleted under the spelling found on disk.
    QTest::newRow("name in capitals")
        << Lines({"UNINSTALL.CFG"})
        << Lines({"deleteFile /tmp/UNINSTALL.CFG", "deleteAtRestart /tmp/uninstall.exe",
                       "box Finished:  has been Uninstalled."});
    // The own folder /tmp is written as AppPath without its final separator and passed as the
    // copy's only argument.
    QTest::newRow("install.cfg")
        << Lines({"install.cfg"})
        << Lines({"removeStaleFolders /tmp/qs-uninstall-", "makePrivateFolder /tmp/qs-uninstall-1/",
                  "iniWrite /tmp/install.cfg [Settings] AppPath=/tmp", "iniFlush /tmp/install.cfg",
                  "copyFile /tmp/uninstall.exe -> /tmp/qs-uninstall-1/uninstall.exe",
                  "copyFile /tmp/install.cfg -> /tmp/qs-uninstall-1/uninstall.cfg",
                  "createProcess /tmp/qs-uninstall-1/uninstall.exe /tmp"});
    // Only exact names count: a prefix or a backup copy does not select a stage.
    QTest::newRow("other files only") << Lines({"setup.cfg", "uninstall.cfg.bak"})
                                      << Lines({"box OK To Delete: This file may be deleted"});
}

void TstUninstallProcedure::stageChoice()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, log);
    TScriptedPlatform p;
    p.files["/tmp/uninstall.exe"] = "program";
    for (const QString &name : files)
        p.files["/tmp/" + name.toStdString()] = "";
    // Every row here ends with exit code 0.
    QCOMPARE(TUninstaller(p).Run(), 0);
    QCOMPARE(logText(p), logText(log));
}

void TstUninstallProcedure::ownFolderUnknown_data()
{
    QTest::addColumn<QString>("own");
    // An empty own path and a bare file name both give no folder.
    QTest::newRow("no own path") << "";
    QTest::newRow("own path without folder") << "uninstall.exe";
}

// Without its own folder the program would take the configuration files of
// the current folder for its own.
void TstUninstallProcedure::ownFolderUnknown()
{
    QFETCH(QString, own);
    TScriptedPlatform p;
    p.own = own.toStdString();
    // Relative keys stand for files in the current folder, which must not be taken as the
    // program's own.
    p.files["uninstall.cfg"] = "[Settings]\nAppName=App\nAppPath=/inst/App\n";
    p.files["install.cfg"] = "[Settings]\nAppName=App\n";
    p.files["/inst/App/app.exe"] = "x";
    // Exit code 1, and the box is the only call logged.
    QCOMPARE(TUninstaller(p).Run(), 1);
    QCOMPARE(logText(p), logText(Lines({"box Application Error: The program's own folder is unknown."})));
}

void TstUninstallProcedure::firstStage_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("temp");
    QTest::addColumn<bool>("canStart");
    QTest::addColumn<QStringList>("locked");
    QTest::addColumn<QStringList>("log");

    // Order matters: AppPath is written and flushed before the configuration is copied, so the
    // copy holds the new value. Each private folder is numbered, here 1, after stale ones with the
    // same prefix are cleared.
    const QStringList handOver = Lines({"removeStaleFolders /tmp/qs-uninstall-", "makePrivateFolder /tmp/qs-uninstall-1/",
                                        "iniWrite /inst/App/install.cfg [Settings] AppPath=/inst/App",
                                        "iniFlush /inst/App/install.cfg",
                                        "copyFile /inst/App/uninstall -> /tmp/qs-uninstall-1/uninstall.exe",
                                        "copyFile /inst/App/install.cfg -> /tmp/qs-uninstall-1/uninstall.cfg"});
    QTest::newRow("hands over") << "/inst/App/uninstall" << "/tmp/" << true << QStringList()
                               << handOver + Lines({"createProcess /tmp/qs-uninstall-1/uninstall.exe /inst/App"});
    // Own path "/uninstall" gives AppPath "/" rather than an empty value, and a temporary folder
    // without a final separator gets one.
    QTest::newRow("root keeps separator")
        << "/uninstall" << "/var/tmp" << true << QStringList()
        << Lines({"removeStaleFolders /var/tmp/qs-uninstall-", "makePrivateFolder /var/tmp/qs-uninstall-1/",
                  "iniWrite /install.cfg [Settings] AppPath=/", "iniFlush /install.cfg",
                  "copyFile /uninstall -> /var/tmp/qs-uninstall-1/uninstall.exe",
                  "copyFile /install.cfg -> /var/tmp/qs-uninstall-1/uninstall.cfg",
                  "createProcess /var/tmp/qs-uninstall-1/uninstall.exe /"});
    // Each failure leaves nothing in the temporary folder and starts nothing.
    QTest::newRow("copy does not start")
        << "/inst/App/uninstall" << "/tmp/" << false << QStringList()
        << handOver + Lines({"box Error: Failed to execute program.", "shellDelete /tmp/qs-uninstall-1"});
    // The write fails before any copy, so only the private folder is made and removed before the
    // error.
    QTest::newRow("configuration not writable")
        << "/inst/App/uninstall" << "/tmp/" << true << Lines({"read-only /inst/App/install.cfg"})
        << Lines({"removeStaleFolders /tmp/qs-uninstall-", "makePrivateFolder /tmp/qs-uninstall-1/",
                  "shellDelete /tmp/qs-uninstall-1", "box Application Error: Unable to write to /inst/App/install.cfg"});
    // A locked install.cfg fails on reading, before any folder is made.
    QTest::newRow("configuration not readable")
        << "/inst/App/uninstall" << "/tmp/" << true << Lines({"/inst/App/install.cfg"})
        << Lines({"box Application Error: Cannot open file \"/inst/App/install.cfg\""});
    // firstStage appends a line of 65,540 characters ("1=G;" plus 64 KiB of x), so the refusal
    // comes before any change.
    QTest::newRow("a line over 64 KiB")
        << "/inst/App/uninstall" << "/tmp/" << true << Lines({"long line"})
        << Lines({"box Application Error: /inst/App/install.cfg holds a line longer than 64 KiB; nothing has been "
                  "changed."});
    // The second stage could not take it for the same folder.
    QTest::newRow("folder name with a control character")
        << "/inst/A\x01pp/uninstall" << "/tmp/" << true << QStringList()
        << Lines({"box Application Error: The installation folder /inst/A\x01pp has a name that cannot be used."});
    // The first four steps (up to iniFlush) succeed; the private folder goes before the error box.
    QTest::newRow("program not copied")
        << "/inst/App/uninstall" << "/tmp/" << true << Lines({"/tmp/qs-uninstall-1/uninstall.exe"})
        << handOver.mid(0, 4)
               + Lines({"shellDelete /tmp/qs-uninstall-1",
                        "box Application Error: Unable to copy /inst/App/uninstall to /tmp/qs-uninstall-1/uninstall.exe"});
    // The first five steps succeed, the program's copy included; removing the folder takes it away
    // too.
    QTest::newRow("configuration not copied")
        << "/inst/App/uninstall" << "/tmp/" << true << Lines({"/tmp/qs-uninstall-1/uninstall.cfg"})
        << handOver.mid(0, 5)
               + Lines({"shellDelete /tmp/qs-uninstall-1", "box Application Error: Unable to copy "
                                                           "/inst/App/install.cfg to /tmp/qs-uninstall-1/uninstall.cfg"});
    // Never the root of the file system, nor the current folder, in its place.
    QTest::newRow("no temporary folder") << "/inst/App/uninstall" << "" << true << QStringList()
                                         << Lines({"box Application Error: There is no temporary folder."});
    // "//" is a root and is refused.
    QTest::newRow("temporary folder a root")
        << "/inst/App/uninstall" << "//" << true << QStringList()
        << Lines({"box Application Error: The temporary folder // cannot be used."});
    // A relative folder is refused; the message shows it with the separator appended.
    QTest::newRow("temporary folder relative")
        << "/inst/App/uninstall" << "tmp" << true << QStringList()
        << Lines({"box Application Error: The temporary folder tmp/ cannot be used."});
    // The folder cannot be made (see canMakeFolder below), so the error follows the stale-folder
    // sweep.
    QTest::newRow("no private folder")
        << "/inst/App/uninstall" << "/missing/" << true << QStringList()
        << Lines({"removeStaleFolders /missing/qs-uninstall-",
                  "box Application Error: The temporary folder /missing/ cannot be used."});
}

void TstUninstallProcedure::firstStage()
{
    QFETCH(QString, own);
    QFETCH(QString, temp);
    QFETCH(bool, canStart);
    QFETCH(QStringList, locked);
    QFETCH(QStringList, log);

    TScriptedPlatform p;
    p.own = own.toStdString();
    p.temp = temp.toStdString();
    p.canStart = canStart;
    // Only the "/missing/" row fails to make its private folder.
    p.canMakeFolder = temp != u"/missing/";
    // The own folder keeps its final separator: "/inst/App/uninstall" gives "/inst/App/" and
    // "/uninstall" gives "/".
    const std::string dir = p.own.substr(0, p.own.rfind('/') + 1);
    p.files[p.own] = "program";
    // CRLF endings and a stale AppPath, so the test can see that AppPath alone is rewritten and
    // the rest is kept.
    p.files[dir + "install.cfg"] = "[Settings]\r\nAppName=App\r\nAppPath=/old\r\n";
    if (locked.contains(u"long line"_qs))
        p.files[dir + "install.cfg"] += "[Icons]\r\n1=G;" + std::string(64 * 1024, 'x') + "\r\n";
    // Planted by someone else in the shared temporary folder.
    p.files["/tmp/uninstall.exe"] = "planted";
    p.files["/tmp/uninstall.cfg"] = "planted";
    // Snapshot for the failure rows, which must leave every file but the two below as they were.
    const auto before = p.files;
    // "read-only " is 10 characters: such entries go to readOnly by the path after it, and all
    // other entries to locked.
    for (const QString &file : locked) {
        if (file.startsWith(u"read-only "_qs))
            p.readOnly.insert(file.mid(10).toStdString());
        else
            p.locked.insert(file.toStdString());
    }

    // Whether a copy was started is read from the expected log's last line.
    const bool started = log.last().startsWith(u"createProcess"_qs);
    // Exit 0 when the copy started or could not start; 1 for the errors. "configuration not
    // writable", for example, ends in a box and expects 1.
    QCOMPARE(TUninstaller(p).Run(), started || !canStart ? 0 : 1);
    QCOMPARE(logText(p), logText(log));
    QCOMPARE(p.contents("/tmp/uninstall.exe"), "planted");
    QCOMPARE(p.contents("/tmp/uninstall.cfg"), "planted");
    if (started) {
        // The copies in the private folder, the configuration with the new value.
        const std::string folder = log.last().mid(14).section(u' ', 0, 0).section(u'/', 0, -2).toStdString() + '/';
        // "/inst/App/" becomes "/inst/App", while "/" stays "/", matching the AppPath the stage
        // wrote.
        const std::string appPath = dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
        QCOMPARE(p.contents(folder + "uninstall.exe"), "program");
        // Only AppPath changed: AppName and the CRLF line endings are kept.
        QCOMPARE(p.contents(folder + "uninstall.cfg"), "[Settings]\r\nAppName=App\r\nAppPath=" + appPath + "\r\n");
    } else {
        // Nothing but, perhaps, AppPath in the installation's configuration changed.
        p.files.erase(dir + "install.cfg");
        p.files.erase(p.own);
        auto expected = before;
        expected.erase(dir + "install.cfg");
        expected.erase(p.own);
        QVERIFY(p.files == expected);
    }
}

void TstUninstallProcedure::secondStage_data()
{
    QTest::addColumn<QByteArray>("config");
    // Empty in the "nothing handed over" row.
    QTest::addColumn<QString>("handed");   // the folder the first stage handed over
    // Consumed one per question, in order.
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("log");

    const QByteArray registry = "[UnRegistry]\nRootKey=HKEY_CURRENT_USER\nOpenKey=Software\\Vendor\nKeyValue=Path\n";
    const QByteArray settings = "[Settings]\nAppName=App\nInstallType=Full\nAppPath=/inst/App\n";
    const QByteArray group = "[FullInstall]\nproggroup=App Group\n";
    const QByteArray noGroup = "[FullInstall]\nproggroup=\n";
    const QString app = u"/inst/App"_qs;
    // %1 is the AppPath as read, shown verbatim in the refusal.
    const QString notHanded = u"The installation folder %1 is not the folder the uninstaller was started from."_qs;

    // Yes removes the whole folder in one call; the locked file makes it fail, so the folder is
    // listed as staying and the run is not finished.
    QTest::newRow("answer Yes, a file in use")
        << Config << app << QList<bool>{true}
        << Lines({Question + " -> Yes"}) + Registry
               + Lines({"shellDelete /inst/App", "box Error: /inst/App could not be not deleted"})
               + left({app});
    // No deletes only the listed icon files; registry entries and the menu group still go after
    // the question.
    QTest::newRow("answer No") << Config << app << QList<bool>{false}
                               << Lines({Question + " -> No"}) + Registry
                                      + Lines({"deleteFile /inst/App/app.exe", "deleteFile /inst/App/help.chm"})
                                      + Finish;
    // An empty AppPath skips the question and all file work, but the registry and group removal
    // still run.
    QTest::newRow("empty AppPath") << QByteArray(Config).replace("AppPath=/inst/App\n", "AppPath=\n") << app
                                   << QList<bool>() << Registry + Finish;
    // Registry.mid(1) drops the value deletion because this config has no [UnRegistry]. A missing
    // listed file is passed over silently; only the locked one is reported.
    QTest::newRow("missing and undeletable files")
        << settings + group + "[FullIcons]\n1=G;gone.exe\n2=G;locked.dll\n3=G;app.exe\n" << app << QList<bool>{false}
        << Lines({Question + " -> No"}) + Registry.mid(1)
               + Lines({"box Error: /inst/App/locked.dll could not be not deleted", "deleteFile /inst/App/app.exe"})
               + left({u"/inst/App/locked.dll"_qs});
    // Without InstallType the [Install] and [Icons] sections are used and the Full ones are
    // ignored: help.chm goes, app.exe does not.
    QTest::newRow("no InstallType")
        << "[Settings]\nAppName=App\nAppPath=/inst/App\n[Install]\nproggroup=App Group\n[Icons]\n1=G;help.chm\n"
               "[FullIcons]\n1=G;app.exe\n" + registry
        << app << QList<bool>{false}
        << Lines({Question + " -> No"}) + Registry + Lines({"deleteFile /inst/App/help.chm"}) + Finish;
    // An empty proggroup removes no group, so only the value deletion appears.
    QTest::newRow("RootKey exactly HKEY_LOCAL_MACHINE")
        << QByteArray("[Settings]\nAppName=App\n[Install]\nproggroup=\n"
           "[UnRegistry]\nRootKey=HKEY_LOCAL_MACHINE\nOpenKey=Software\\Vendor\nKeyValue=Path\n")
        << app << QList<bool>() << Lines({"regDeleteValue HKLM\\Software\\Vendor Path"}) + Finish;
    // Any RootKey other than the exact upper-case HKEY_LOCAL_MACHINE falls to HKCU.
    QTest::newRow("RootKey in lower case")
        << QByteArray("[Settings]\nAppName=App\n[Install]\nproggroup=\n"
           "[UnRegistry]\nRootKey=hkey_local_machine\nOpenKey=Software\\Vendor\nKeyValue=Path\n")
        << app << QList<bool>() << Lines({"regDeleteValue HKCU\\Software\\Vendor Path"}) + Finish;
    // A key that does not exist logs nothing.
    QTest::newRow("OpenKey missing")
        << QByteArray("[Settings]\nAppName=App\n[Install]\nproggroup=\n"
           "[UnRegistry]\nRootKey=HKEY_LOCAL_MACHINE\nOpenKey=Software\\Nothing\nKeyValue=Path\n")
        << app << QList<bool>() << Finish;
    // An empty KeyValue deletes no value.
    QTest::newRow("KeyValue empty")
        << QByteArray("[Settings]\nAppName=App\n[Install]\nproggroup=\n"
           "[UnRegistry]\nRootKey=HKEY_CURRENT_USER\nOpenKey=Software\\Vendor\nKeyValue=\n")
        << app << QList<bool>() << Finish;
    // With no proggroup key at all, AppName serves as the group, so its uninstall key tree and
    // menu folder go.
    QTest::newRow("no proggroup: AppName")
        << QByteArray("[Settings]\nAppName=App Group\n") << app << QList<bool>()
        << Registry.mid(1) + Finish.mid(0, 2) + Lines({"box Finished: App Group has been Uninstalled."});
    // Neither name, so no group is removed and the closing name is empty.
    QTest::newRow("neither proggroup nor AppName")
        << QByteArray("[Settings]\nInstallType=Full\n") << app << QList<bool>()
        << Finish.mid(0, 2) + Lines({"box Finished:  has been Uninstalled."});
    // Quotes let a field hold the separator; the third field is ignored.
    QTest::newRow("quoted field holding ;")
        << settings + noGroup + "[FullIcons]\n1=G;\"my;file.txt\";x\n" << app << QList<bool>{false}
        << Lines({Question + " -> No", "deleteFile /inst/App/my;file.txt"}) + Finish;
    // "1=app.exe" has no second field and "2=" no value, so neither deletes anything. k and K
    // count as one key, and only the first value, help.chm, is used.
    QTest::newRow("one field, empty value, key twice")
        << settings + noGroup + "[FullIcons]\n1=app.exe\n2=\nk=G;help.chm\nK=G;app.exe\n" << app << QList<bool>{false}
        << Lines({Question + " -> No", "deleteFile /inst/App/help.chm"}) + Finish;

    // Only in the folder the first stage ran from and handed over, which
    // still holds install.cfg and is no folder of the system or the user's,
    // is anything deleted; else nothing at all is, not even the registry
    // entries and the menu group.
    QTest::newRow("AppPath a root") << QByteArray(Config).replace("AppPath=/inst/App\n", "AppPath=/\n") << app
                                    << QList<bool>() << refused(notHanded.arg(u"/"_qs));
    QTest::newRow("AppPath another installation")
        << QByteArray(Config).replace("AppPath=/inst/App\n", "AppPath=/inst/other\n") << app << QList<bool>()
        << refused(notHanded.arg(u"/inst/other"_qs));
    // With nothing handed over, even the matching AppPath is refused.
    QTest::newRow("nothing handed over") << Config << QString() << QList<bool>()
                                         << refused(notHanded.arg(app));
    // The length 23 keeps the embedded NUL, so the value read holds it and matches no folder.
    QTest::newRow("AppPath with NUL")
        << QByteArray(Config).replace("AppPath=/inst/App\n", QByteArray("AppPath=/inst/App/..\0x\n", 23)) << app
        << QList<bool>() << refused(notHanded.arg(u"/inst/App/..\0x"_qs));
    // Handed over in the same spelling, yet still refused, because /home/user is protected in
    // installed().
    QTest::newRow("the home folder, handed so")
        << QByteArray(Config).replace("AppPath=/inst/App\n", "AppPath=/home/user\n") << "/home/user" << QList<bool>()
        << refused(u"/home/user is a folder of the system or of the user, not an installation folder."_qs);
    // /inst/other holds only x, so it fails the install.cfg check.
    QTest::newRow("folder without install.cfg")
        << QByteArray(Config).replace("AppPath=/inst/App\n", "AppPath=/inst/other\n") << "/inst/other"
        << QList<bool>() << refused(u"/inst/other no longer holds install.cfg."_qs);
    // Quoted so that trailing blanks survive; each spelling is handed over exactly as written and
    // still refused.
    for (const char *appPath : {".", "inst/App", "/inst/App/..", "/inst/./App", "/inst/App/...", "/inst/App/ /"}) {
        QTest::addRow("AppPath %s handed so", appPath)
            << QByteArray(Config).replace("AppPath=/inst/App\n", "AppPath=\"" + QByteArray(appPath) + "\"\n")
            << appPath << QList<bool>()
            << refused(u"%1 is a folder of the system or of the user, not an installation folder."_qs.arg(
                   QString::fromUtf8(appPath)));
    }

    // Names that lead out of the folder, or are no text, are refused and
    // stay; so does a file reached through a link.
    QTest::newRow("icon names leading out stay")
        << settings + noGroup + "[FullIcons]\n1=G;/inst/App/app.exe\n2=G;../other/x\n3=G;sub/../../other/x\n4=G;.\n"
                      "5=G;help.chm\n6=G;app\xFF.exe\n7=G;linkdir/precious.txt\n"
        << app << QList<bool>{false}
        << Lines({Question + " -> No", "deleteFile /inst/App/help.chm"})
               + left({u"/inst/App//inst/App/app.exe"_qs, u"/inst/App/../other/x"_qs, u"/inst/App/sub/../../other/x"_qs,
                       u"/inst/App/."_qs, QString::fromUtf8("/inst/App/app\xFF.exe"), u"/inst/App/linkdir/precious.txt"_qs});
    // Names that Windows would take for devices or wildcards are names of
    // their own here.
    QTest::newRow("device and wildcard names taken literally")
        << settings + noGroup + "[FullIcons]\n1=G;*\n2=G;nul\n3=G;sub/con\n" << app << QList<bool>{false}
        << Lines({Question + " -> No"}) + Finish;
    // The link itself is deleted; precious.txt behind it stays, which the outside check confirms.
    QTest::newRow("a link listed is removed as a link")
        << settings + noGroup + "[FullIcons]\n1=G;linkdir\n" << app << QList<bool>{false}
        << Lines({Question + " -> No", "deleteFile /inst/App/linkdir"}) + Finish;

    // A group name is one plain name: anything else would name the whole
    // list of installed programs or the menu, or another program's entry.
    for (const char *name : {"..", "/", "\\", "...", "\" . \"", "App Group\\...", "Linked\\App Group", "Qs \xFF",
                             "Q\x01s"}) {
        const QByteArray value = name;
        // Surrounding quotes are stripped from the listed name: "\" . \"" is shown as " . ".
        const QString shown = QString::fromUtf8(value.startsWith('"') ? value.mid(1, value.size() - 2) : value);
        QTest::addRow("group name %s stays", name)
            << QByteArray("[Settings]\nAppName=App\n[Install]\nproggroup=") + value + '\n' << app << QList<bool>()
            << left({shown});
    }
}

void TstUninstallProcedure::secondStage()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, handed);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, log);

    // Apply the row's handed folder over installed()'s default.
    TScriptedPlatform p = installed(config);
    p.handed = handed.toStdString();
    p.answers.assign(answers.begin(), answers.end());
    // Lists every file outside the installation, its menu group and /tmp.
    const auto outside = [](const TScriptedPlatform &platform) {
        std::vector<std::string> kept;
        for (const auto &[file, contents] : platform.files) {
            // "/app.exe" is listed for an installation in the root.
            if (file.rfind("/inst/App/", 0) != 0 && file.rfind("/menu/App Group/", 0) != 0
                && file.rfind("/tmp/", 0) != 0 && file != "/app.exe")
                kept.push_back(file);
        }
        return Lines(kept);
    };
    const QStringList before = outside(p);
    // Exit code 0 exactly when the last box is the Finished one.
    QCOMPARE(TUninstaller(p).Run(), log.last().startsWith(u"box Finished") ? 0 : 1);
    QCOMPARE(logText(p), logText(log));
    // Not one file outside the installation and its group went.
    QCOMPARE(outside(p), before);
    // Every scripted answer was used.
    QVERIFY(p.answers.empty());
    // Neither the other uninstall entry nor the vendor's other value went.
    QVERIFY(p.registry.count(UninstallKey + "Other"));
    QVERIFY(p.registry.at("HKCU\\Software\\Vendor").count("Other"));
}

void TstUninstallProcedure::programGroup_data()
{
    // Empty means the system reports none.
    QTest::addColumn<QString>("programs");   // the system's menu folder
    QTest::addColumn<QStringList>("log");

    QTest::newRow("the system's folder") << "/menu" << Lines({"shellDelete /menu/App Group"});
    // The final separator is not doubled in the logged path.
    QTest::newRow("ending in separator") << "/menu/" << Lines({"shellDelete /menu/App Group"});
    // With no menu folder, or a relative one, nothing is removed from the menu.
    QTest::newRow("none") << "" << QStringList();
    // Relative to whatever the current folder is.
    QTest::newRow("relative") << "menu" << QStringList();
    QTest::newRow("one dot") << "." << QStringList();
}

// The menu folder comes from the system; a stored "Programs" value, which
// anyone may have set, is never read.
void TstUninstallProcedure::programGroup()
{
    QFETCH(QString, programs);
    QFETCH(QStringList, log);

    // Own program in /tmp with only AppName, so the group name is "App Group" and no registry
    // value is named.
    TScriptedPlatform p;
    p.own = "/tmp/uninstall.exe";
    p.files["/tmp/uninstall.cfg"] = "[Settings]\nAppName=App Group\n";
    // Lies where the stored Programs value points; it must survive.
    p.files["/home/user/App Group/keep"] = "x";
    p.programs = programs.toStdString();
    p.setRegistryValue(ShellFolders, "Programs", "/home/user");
    // Only the log matters here, so the exit code is not checked.
    TUninstaller(p).Run();
    QCOMPARE(logText(p), logText(log + Finish.mid(0, 2) + Lines({"box Finished: App Group has been Uninstalled."})));
    QVERIFY(p.files.count("/home/user/App Group/keep"));
}

void TstUninstallProcedure::ownRemoval_data()
{
    QTest::addColumn<int>("platform");
    // Null means the file is absent before the run.
    QTest::addColumn<QByteArray>("wininit");   // null: no file
    QTest::addColumn<QString>("shortName");
    // Compared with what is on disk afterwards; the NT row expects no file at all.
    QTest::addColumn<QByteArray>("written");   // null: not written
    QTest::addColumn<QStringList>("log");

    const QStringList finished = Lines({"box Finished: App has been Uninstalled."});
    // On the NT family the program is scheduled for deletion at restart.
    QTest::newRow("NT family") << 2 << QByteArray() << "UNINST~1.EXE" << QByteArray()
                               << Lines({"deleteAtRestart /tmp/uninstall.exe"}) + finished;
    // On Windows 98 a missing WININIT.INI is created with a [rename] section whose NUL= line names
    // the short path.
    QTest::newRow("Windows 98, no WININIT.INI")
        << 1 << QByteArray() << "/TMP/UNINST~1.EXE" << QByteArray("[rename]\r\nNUL=/TMP/UNINST~1.EXE\r\n")
        << Lines({"writeFile /windows/WININIT.INI"}) + finished;
    // The section header matches despite case and blanks. The new line goes after its last entry
    // and before the blank line, and every line ending becomes CRLF.
    QTest::newRow("Windows 98, line at the end of the [rename] section")
        << 1 << QByteArray("[other]\nx=1\n [Rename] \nNUL=C:\\OLD.EXE\n\n[more]\ny=2") << "/TMP/UNINST~1.EXE"
        << QByteArray("[other]\r\nx=1\r\n [Rename] \r\nNUL=C:\\OLD.EXE\r\nNUL=/TMP/UNINST~1.EXE\r\n\r\n[more]\r\ny=2\r\n")
        << Lines({"writeFile /windows/WININIT.INI"}) + finished;
    // Without the section, one is appended at the end.
    QTest::newRow("Windows 98, no [rename] section")
        << 1 << QByteArray("[other]\nx=1\n") << "/TMP/UNINST~1.EXE"
        << QByteArray("[other]\r\nx=1\r\n[rename]\r\nNUL=/TMP/UNINST~1.EXE\r\n")
        << Lines({"writeFile /windows/WININIT.INI"}) + finished;
    // With no short name the NUL= value is written empty.
    QTest::newRow("Windows 98, no short name") << 1 << QByteArray() << "" << QByteArray("[rename]\r\nNUL=\r\n")
                                               << Lines({"writeFile /windows/WININIT.INI"}) + finished;
    // A locked file stays unchanged; the run ends with exit 1 and no Finished box.
    QTest::newRow("Windows 98, WININIT.INI unreadable")
        << 1 << QByteArray("locked") << "X" << QByteArray("locked")
        << Lines({"box Application Error: Cannot open file \"/windows/WININIT.INI\""});
}

void TstUninstallProcedure::ownRemoval()
{
    QFETCH(int, platform);
    QFETCH(QByteArray, wininit);
    QFETCH(QString, shortName);
    QFETCH(QByteArray, written);
    QFETCH(QStringList, log);

    // Windows folder of the scripted platform, as the expected logs show.
    const std::string file = "/windows/WININIT.INI";
    TScriptedPlatform p;
    p.platform = platform;
    // An empty proggroup and no [UnRegistry], so the log holds only the removal of the program's
    // own files.
    p.files["/tmp/uninstall.cfg"] = "[Settings]\nAppName=App\n[Install]\nproggroup=\n";
    // Keyed by the platform's default own path, the one deleteAtRestart names in the NT row.
    if (!shortName.isEmpty())
        p.shortNames[p.own] = shortName.toStdString();
    if (!wininit.isNull())
        p.files[file] = wininit.toStdString();
    // Planted first, then locked, so reading it fails.
    if (wininit == "locked")
        p.locked.insert(file);
    QCOMPARE(TUninstaller(p).Run(), wininit == "locked" ? 1 : 0);
    // Deleting the configuration always comes first.
    QCOMPARE(logText(p), logText(Lines({"deleteFile /tmp/uninstall.cfg"}) + log));
    QCOMPARE(QByteArray::fromStdString(p.contents(file)), written);
}

void TstUninstallProcedure::configNotDeleted()
{
    TScriptedPlatform p;
    p.files["/tmp/uninstall.cfg"] = "[Settings]\nAppName=App\n[Install]\nproggroup=\n";
    // The deletion fails, but the run still schedules the program and reports success.
    p.readOnly.insert("/tmp/uninstall.cfg");
    TUninstaller(p).Run();
    // Finish.mid(1) is the restart deletion and the Finished box, following the error.
    QCOMPARE(logText(p), logText(Lines({"box Error: /tmp/uninstall.cfg could not be not deleted"}) + Finish.mid(1)));
}

// The copy removes the private folder the first stage made for it, after the
// files in it; no other folder.
void TstUninstallProcedure::privateFolderRemoved()
{
    TScriptedPlatform p;
    p.own = "/tmp/qs-uninstall-7/uninstall.exe";
    p.files["/tmp/qs-uninstall-7/uninstall.cfg"] = "[Settings]\nAppName=App\n[Install]\nproggroup=\n";
    // The folder name needs only the private-folder prefix; 7 is any number a first stage might
    // have picked.
    QCOMPARE(TUninstaller(p).Run(), 0);
    QCOMPARE(logText(p), logText(Lines({"deleteFile /tmp/qs-uninstall-7/uninstall.cfg",
                                "deleteAtRestart /tmp/qs-uninstall-7/uninstall.exe",
                                "deleteAtRestart /tmp/qs-uninstall-7", "box Finished: App has been Uninstalled."})));
}

void TstUninstallProcedure::deleteFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("log");

    // The final separator is dropped before the call.
    QTest::newRow("folder") << "/inst/App" << Lines({"shellDelete /inst/App"});
    QTest::newRow("final separator removed") << "/inst/App/" << Lines({"shellDelete /inst/App"});
    // Empty, root, home and temporary folders are all in installed()'s protected set, so nothing
    // is logged.
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("root") << "/" << QStringList();
    QTest::newRow("home") << "/home/user/" << QStringList();
    QTest::newRow("temporary folder") << "/tmp" << QStringList();
}

void TstUninstallProcedure::deleteFolder()
{
    QFETCH(QString, path);
    QFETCH(QStringList, log);
    // DeleteFolder reads no configuration, so an empty one does.
    TScriptedPlatform p = installed({});
    TUninstaller(p).DeleteFolder(path.toStdString());
    QCOMPARE(logText(p), logText(log));
}

// A main without an application object; these tests need no event loop.
QTEST_APPLESS_MAIN(TstUninstallProcedure)
#include "tst_uninstallprocedure.moc"
