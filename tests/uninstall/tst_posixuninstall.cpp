// The Linux platform on real folders, and the built program end to end.

#include "exini.h"
#include "posix/posixplatform.h"
#include "uninstall.h"

#include <QDir>
#include <QMap>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/mount.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Creates the parent folders first, so a test can name a file at any depth. QVERIFY2 returns only
// from this helper, so the calling test goes on after a failed open and fails later on the missing
// contents.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(data);
}

// Gives "<missing>" for a file that cannot be opened, so a comparison with expected contents fails
// visibly and a missing file never equals an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

std::string toStd(const QString &s)
{
    return s.toStdString();
}

// Runs program with the environment changed by env and waits until it and
// every program it started have ended, which shows as the end of the output
// that they share. Returns the first program's exit code, -1 when it does not
// end within a minute.
int runAll(const QString &program, const QStringList &env, QByteArray *output, const QString &argument = {})
{
    // Each entry is split at its first '=': section(0, 0) is the name and section(1) the rest. For
    // example, "A=b=c" sets A to "b=c". Entries are inserted in order, so a later entry for the
    // same name replaces an earlier one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &var : env)
        environment.insert(var.section(u'=', 0, 0), var.section(u'=', 1));
    // The envp pointers point into the buffers of vars, so vars must outlive the spawn and must
    // not be resized once the pointers are taken.
    std::vector<std::string> vars;
    for (const QString &var : environment.toStringList())
        vars.push_back(var.toStdString());
    std::vector<char *> envp;
    for (std::string &var : vars)
        envp.push_back(var.data());
    // posix_spawn reads the environment up to a null pointer.
    envp.push_back(nullptr);
    std::string path = program.toStdString();
    std::string arg = argument.toStdString();
    // A null argument QString ends argv after the program, so no argument is passed at all. An
    // empty but non-null QString passes one empty argument.
    char *const argv[] = {path.data(), argument.isNull() ? nullptr : arg.data(), nullptr};

    // One pipe carries both stdout and stderr. Every program the child starts inherits its write
    // end, so the read end reaches end-of-file only when all of them have closed it.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    // The child gets no copy of the read end; only the parent reads from the pipe.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // If the spawn failed, ended starts false and the loop is skipped.
    bool ended = spawned == 0;
    for (char chunk[4096]; ended;) {
        pollfd readable = {pipeFds[0], POLLIN, 0};
        // Each poll waits up to 60 * 1000 ms = 60 s. The wait starts again after every chunk, so
        // the minute counts from the last output rather than from the start.
        if (::poll(&readable, 1, 60 * 1000) <= 0) {
            ended = false;
            break;
        }
        const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
        // 0 means every writer has closed the pipe, which is taken as "all programs ended". A read
        // error also stops the loop with ended still true.
        if (n <= 0)
            break;
        output->append(chunk, n);
    }
    ::close(pipeFds[0]);
    if (spawned != 0)
        return -1;
    // On a timeout only the first program is killed. waitpid then reaps it in every case where it
    // was started.
    if (!ended)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A timeout or a death by signal both give -1; otherwise the result is the first program's own
    // exit status.
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The environment of one run of the built program: its own home,
// configuration, data and temporary folders below root, and its message
// boxes answered.
QStringList programEnvironment(const QString &root, const QString &answers)
{
    // Every folder the program may touch lies below root, so a run never reaches the real home.
    // The generic plugin named by QT_QPA_GENERIC_PLUGINS is looked up in QS_TEST_PLUGINS and given
    // QS_BOX_LOG and QS_BOX_ANSWERS. The expected log lines in the tests have the form "caption:
    // text -> button".
    return {u"HOME="_qs + root + u"/home"_qs, u"XDG_CONFIG_HOME="_qs + root + u"/home/.config"_qs,
            u"XDG_DATA_HOME="_qs + root + u"/home/.local/share"_qs, u"TMPDIR="_qs + root + u"/tmp"_qs,
            u"XDG_RUNTIME_DIR="_qs + root + u"/runtime"_qs,
            u"QT_PLUGIN_PATH="_qs + QStringLiteral(QS_TEST_PLUGINS), u"QT_QPA_GENERIC_PLUGINS=qsboxanswer"_qs,
            u"QS_BOX_LOG="_qs + root + u"/boxes.log"_qs, u"QS_BOX_ANSWERS="_qs + answers};
}

// Every file and link below folder, relative to it and sorted; links are
// listed, never followed. Folders named in skipped are left out.
QStringList filesIn(const QString &folder, const QStringList &skipped = {})
{
    QStringList files;
    // Hidden and System make dot files and special files show up too. Without
    // QDirIterator::FollowSymlinks the iterator lists a link to a folder but does not descend into
    // it.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        // A folder is skipped both by its exact name and by everything below it. Appending '/'
        // means "inst/Qs Two" skips "inst/Qs Two/uninstall" but not "inst/Qs Twofold".
        if (std::any_of(skipped.begin(), skipped.end(), [&](const QString &s) {
                return relative == s || relative.startsWith(s + u'/');
            }))
            continue;
        // Real folders are left out because their files appear on their own; an empty folder
        // therefore leaves no trace. A link to a folder counts as one entry.
        if (it.fileInfo().isSymLink() || !it.fileInfo().isDir())
            files << relative;
    }
    // Sorted, so comparisons with expected lists do not depend on the order in which the file
    // system returns entries.
    files.sort();
    return files;
}

// Every file and link below folder with its contents or target, relative
// to it; folders named in skipped are left out.
QMap<QString, QByteArray> takeSnapshot(const QString &folder, const QStringList &skipped)
{
    QMap<QString, QByteArray> snapshot;
    for (const QString &file : filesIn(folder, skipped)) {
        const QFileInfo info(folder + u'/' + file);
        // A link is recorded as "-> " plus its target rather than read through. A changed target
        // then differs from the snapshot, and a file outside the tree is never read in its place.
        snapshot.insert(file, info.isSymLink() ? "-> " + info.symLinkTarget().toUtf8() : readFile(info.filePath()));
    }
    return snapshot;
}

// A program that, started, leaves the file marker.
void planted(const QString &path, const QString &marker)
{
    // The marker path is single-quoted for the shell, so a path with blanks is still one argument
    // to touch. The tests check later that the marker does not exist, which shows this program
    // never ran.
    writeFile(path, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    // Only the owner may run it, which is enough for the uninstaller started by the same user.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// QTest runs the private slots in declaration order. Each slot ending in _data supplies the rows
// for the slot of the same name without the suffix.
class TstPosixUninstall : public QObject
{
    Q_OBJECT

private slots:
    void registryStore();
    void registryStoreStaysInside();
    void protectedFolders();
    void linksNotFollowed();
    void mountsNotEntered();
    void files();
    void configurationFile();
    void configurationLinks_data();
    void configurationLinks();
    void failedWriteKeepsFiles();
    void noConfiguration();
    void endToEnd_data();
    void endToEnd();
    void hostile_data();
    void hostile();
    void killedAtTheQuestion();
    void folderExchangedForLink();
};

void TstPosixUninstall::registryStore()
{
    QTemporaryDir config;
    // The store is expected below XDG_CONFIG_HOME, as the paths built below show, so the variable
    // is set before the platform object is made.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString store = config.path() + u"/quorvane-registry/"_qs;
    // Each line of a values file is "name=value", split at the first '='. "=default" holds the
    // unnamed value, and "other=a=b" holds "a=b".
    writeFile(store + u"HKEY_CURRENT_USER/Software/Vendor/values"_qs, "Path=/inst/App\nother=a=b\n=default\n");
    writeFile(store + u"HKEY_LOCAL_MACHINE/SOFTWARE/Tree/values"_qs, "x=1\n");
    writeFile(store + u"HKEY_LOCAL_MACHINE/SOFTWARE/Tree/b/Deep/values"_qs, "x=1\n");
    writeFile(store + u"HKEY_LOCAL_MACHINE/SOFTWARE/Tree/A/values"_qs, "x=1\n");
    // Folder c has no values file, yet it is still listed as a subkey below.
    QDir().mkpath(store + u"HKEY_LOCAL_MACHINE/SOFTWARE/Tree/c"_qs);
    TPosixPlatform p;

    // Names without regard to case, values as written after the first "=".
    QCOMPARE(p.regReadValue(THive::CurrentUser, "software\\VENDOR", "PATH").value_or("<none>"), "/inst/App");
    QCOMPARE(p.regReadValue(THive::CurrentUser, "Software\\Vendor", "Other").value_or("<none>"), "a=b");
    QCOMPARE(p.regReadValue(THive::CurrentUser, "Software\\Vendor", "").value_or("<none>"), "default");
    QVERIFY(!p.regReadValue(THive::CurrentUser, "Software\\Vendor", "Missing"));
    // The same key path in the other hive is a different key and holds nothing.
    QVERIFY(!p.regReadValue(THive::LocalMachine, "Software\\Vendor", "Path"));
    // Two spellings of one name, as two installers may have written them.
    writeFile(store + u"HKEY_CURRENT_USER/SOFTWARE/Other/values"_qs, "x=1\n");
    QCOMPARE(p.regReadValue(THive::CurrentUser, "Software\\Other", "x").value_or("<none>"), "1");

    // Deleting a value rewrites the values file without that line and keeps the other lines in
    // their order and spelling.
    QVERIFY(p.regDeleteValue(THive::CurrentUser, "SOFTWARE\\vendor", "path"));
    QCOMPARE(readFile(store + u"HKEY_CURRENT_USER/Software/Vendor/values"_qs), QByteArray("other=a=b\n=default\n"));
    // A second delete of the same value, and a delete in a missing key, both return false. The
    // missing key is not created along the way.
    QVERIFY(!p.regDeleteValue(THive::CurrentUser, "Software\\Vendor", "Path"));
    QVERIFY(!p.regDeleteValue(THive::CurrentUser, "Software\\Missing", "Path"));
    QVERIFY(!exists(store + u"HKEY_CURRENT_USER/Software/Missing"_qs));

    // c appears though it holds no values file; a folder alone makes a key.
    QCOMPARE(p.regSubKeys(THive::LocalMachine, "Software\\Tree"), std::vector<std::string>({"A", "b", "c"}));
    // A key with subkeys is not removed directly. DeleteKeyTree removes the children first and
    // then the key, and it stops there, leaving SOFTWARE in place.
    QVERIFY(!p.regDeleteKey(THive::LocalMachine, "Software\\Tree"));
    QVERIFY(p.regDeleteKey(THive::LocalMachine, "Software\\Tree\\c"));
    TUninstaller(p).DeleteKeyTree(THive::LocalMachine, "software\\tree");
    QVERIFY(!exists(store + u"HKEY_LOCAL_MACHINE/SOFTWARE/Tree"_qs));
    QVERIFY(exists(store + u"HKEY_LOCAL_MACHINE/SOFTWARE"_qs));
    // A hive is no key to delete.
    QVERIFY(!p.regDeleteKey(THive::LocalMachine, ""));

    // Creating a key also creates every missing key above it. The check expects the new key under
    // the existing "Software" spelling.
    QVERIFY(p.regCreateKey(THive::CurrentUser, "software\\New\\Deep"));
    QVERIFY(QFileInfo(store + u"HKEY_CURRENT_USER/Software/New/Deep"_qs).isDir());
}

void TstPosixUninstall::registryStoreStaysInside()
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString store = config.path() + u"/quorvane-registry/"_qs;
    // victim lies two levels above the hive folder: store/HKEY_CURRENT_USER/../.. is the
    // configuration folder itself.
    writeFile(config.path() + u"/victim/values"_qs, "Path=x\n");
    writeFile(config.path() + u"/outside/values"_qs, "x=1\n");
    writeFile(store + u"HKEY_CURRENT_USER/Software/values"_qs, "x=1\n");
    QVERIFY(QFile::link(config.path() + u"/outside"_qs, store + u"HKEY_CURRENT_USER/Software/Link"_qs));
    TPosixPlatform p;

    // Both backslash and slash forms of ".." are refused, so no key path leaves the store,
    // whatever separator it uses.
    QVERIFY(!p.regDeleteValue(THive::CurrentUser, "..\\..\\victim", "Path"));
    QVERIFY(!p.regDeleteValue(THive::CurrentUser, "Software\\..\\..\\..\\victim", "Path"));
    QVERIFY(!p.regDeleteValue(THive::CurrentUser, "Software/../../../victim", "Path"));
    QCOMPARE(readFile(config.path() + u"/victim/values"_qs), QByteArray("Path=x\n"));
    // A link is no key: neither listed nor followed.
    QVERIFY(p.regSubKeys(THive::CurrentUser, "Software").empty());
    TUninstaller(p).DeleteKeyTree(THive::CurrentUser, "Software\\Link");
    QVERIFY(exists(config.path() + u"/outside/values"_qs));
    // A folder whose name holds a backslash is no key: listed, it would name
    // the key itself or another one, and the deletion would never end.
    writeFile(store + u"HKEY_CURRENT_USER/Software/Tree/\\/values"_qs, "x=1\n");
    writeFile(store + u"HKEY_CURRENT_USER/Software/Tree/a\\b/values"_qs, "x=1\n");
    writeFile(store + u"HKEY_CURRENT_USER/Software/Tree/Sub/values"_qs, "x=1\n");
    QCOMPARE(p.regSubKeys(THive::CurrentUser, "Software\\Tree"), std::vector<std::string>({"Sub"}));
    TUninstaller(p).DeleteKeyTree(THive::CurrentUser, "Software\\Tree");
    QVERIFY(!exists(store + u"HKEY_CURRENT_USER/Software/Tree/Sub"_qs));
    QVERIFY(exists(store + u"HKEY_CURRENT_USER/Software/Tree/\\/values"_qs));
    QVERIFY(!p.regCreateKey(THive::CurrentUser, "Software\\..\\escape"));
    // Names that are no UTF-8 are not taken for one another.
    const std::string latin1 = toStd(store) + "HKEY_CURRENT_USER/Software/Qs \xE9";
    QVERIFY(QDir().mkpath(QString::fromStdString(toStd(store) + "HKEY_CURRENT_USER/Software")));
    QVERIFY(::mkdir(latin1.c_str(), 0755) == 0);
    std::ofstream(latin1 + "/values") << "Path=x\n";
    // A different non-UTF-8 byte in the same place must not match this folder.
    QVERIFY(!p.regDeleteValue(THive::CurrentUser, "Software\\Qs \xFF", "Path"));
    // This name differs only in the case of ASCII letters, with the same raw byte, so it matches
    // and the value is deleted.
    QVERIFY(p.regDeleteValue(THive::CurrentUser, "Software\\QS \xE9", "Path"));
    // Names Qt cannot spell are removed here.
    std::filesystem::remove_all(latin1);
    // The refused regCreateKey above must not have created anything next to the store.
    QVERIFY(!exists(config.path() + u"/quorvane-registry/escape"_qs));
}

void TstPosixUninstall::protectedFolders()
{
    QTemporaryDir scratch;
    const QString home = QDir::homePath();
    const QString temp = QDir::tempPath();
    // A link to "/" must count as "/" itself, so the check looks at where a path leads rather than
    // at how it is spelled.
    QVERIFY(QFile::link(u"/"_qs, scratch.path() + u"/root-link"_qs));
    TPosixPlatform p;
    // The paths below include doubled and trailing separators, "..", "./" and a link. Every
    // spelling that leads to a kept folder must be refused. scratch/../.. leads above the
    // temporary folder.
    for (const QString &kept :
         {u"/"_qs, u"//"_qs, u"/proc"_qs, home, home + u'/', home + u"/.."_qs, temp, temp + u"/./"_qs,
          scratch.path() + u"/root-link"_qs, scratch.path() + u"/../.."_qs, u"/usr/bin"_qs, u"/usr/lib"_qs,
          u"/usr/local/lib"_qs, u"/var"_qs, u"/var/lib/dpkg"_qs, u"/opt"_qs, u"/srv"_qs, u"/root"_qs,
          u"/home/someone"_qs, u"/etc/ssh/keys"_qs, home + u"/Pictures"_qs, home + u"/Music"_qs, home + u"/.ssh"_qs,
          home + u"/.config"_qs})
        QVERIFY2(p.isProtectedFolder(toStd(kept)), qPrintable(kept));
    // The scratch folder itself, a folder below home and a folder below /opt are not protected.
    QVERIFY(!p.isProtectedFolder(toStd(scratch.path())));
    QVERIFY(!p.isProtectedFolder(toStd(home + u"/inst/App"_qs)));
    QVERIFY(!p.isProtectedFolder("/opt/App"));

    // Deleting them leaves them as they are; other folders go.
    TUninstaller u(p);
    writeFile(home + u"/canary"_qs, "x");
    writeFile(temp + u"/canary"_qs, "x");
    writeFile(scratch.path() + u"/App/sub/file"_qs, "x");
    // DeleteFolder on a protected folder returns without removing anything, so the canaries
    // written just above must survive.
    u.DeleteFolder(toStd(home + u'/'));
    u.DeleteFolder(toStd(temp));
    u.DeleteFolder(toStd(scratch.path() + u"/App/"_qs));
    QVERIFY(exists(home + u"/canary"_qs));
    QVERIFY(exists(temp + u"/canary"_qs));
    QVERIFY(!exists(scratch.path() + u"/App"_qs));
    // Deletion stops at the App folder it was given; the folder that holds App stays.
    QVERIFY(exists(scratch.path()));
}

// Deleting a folder removes the links in it and a link it is given, never
// what they lead to, however many separators end the path.
void TstPosixUninstall::linksNotFollowed()
{
    QTemporaryDir scratch;
    const QString root = scratch.path();
    writeFile(root + u"/outside/kept"_qs, "x");
    writeFile(root + u"/inst/App/file"_qs, "x");
    // A link inside the installation leads to a folder outside it; deleting the installation must
    // remove only the link.
    QVERIFY(QFile::link(root + u"/outside"_qs, root + u"/inst/App/out"_qs));
    QVERIFY(QFile::link(root + u"/outside"_qs, root + u"/inst/Link"_qs));
    TPosixPlatform p;
    TUninstaller u(p);

    u.DeleteFolder(toStd(root + u"/inst/App"_qs));
    QVERIFY(!exists(root + u"/inst/App"_qs));
    // With trailing separators the path would resolve through the link to its target. The link
    // itself must go, and the target's contents must stay.
    u.DeleteFolder(toStd(root + u"/inst/Link//"_qs));
    QVERIFY(!QFileInfo(root + u"/inst/Link"_qs).isSymLink());
    QVERIFY(exists(root + u"/outside/kept"_qs));
}

void TstPosixUninstall::files()
{
    QTemporaryDir scratch;
    const std::string dir = toStd(scratch.path()) + '/';
    TPosixPlatform p;
    TUninstaller u(p);

    writeFile(scratch.path() + u"/program"_qs, "new");
    // The source is made executable, so the copy must carry the mode and not only the bytes.
    QVERIFY(::chmod((dir + "program").c_str(), 0755) == 0);
    // An existing destination is overwritten, as the next comparison shows.
    writeFile(scratch.path() + u"/copy"_qs, "old");
    QVERIFY(p.copyFile(dir + "program", dir + "copy"));
    QCOMPARE(readFile(scratch.path() + u"/copy"_qs), QByteArray("new"));
    QVERIFY(QFileInfo(scratch.path() + u"/copy"_qs).isExecutable());
    QVERIFY(!p.copyFile(dir + "missing", dir + "copy"));

    writeFile(scratch.path() + u"/Uninstall.CFG"_qs, "");
    // The name is matched without regard to case, and the result is the spelling found on disk.
    QCOMPARE(p.findFile(dir, "uninstall.cfg"), dir + "Uninstall.CFG");
    QCOMPARE(p.findFile(dir, "install.cfg"), "");
    // A folder with the wanted name is not a file: findFile, fileExists and deleteFile all treat
    // it as absent.
    QVERIFY(QDir().mkdir(scratch.path() + u"/install.cfg"_qs));
    QCOMPARE(p.findFile(dir, "install.cfg"), "");
    QVERIFY(!p.fileExists(dir + "install.cfg"));
    QVERIFY(p.fileExists(dir + "copy"));
    QVERIFY(!p.deleteFile(dir + "install.cfg"));
    QVERIFY(p.deleteFile(dir + "copy"));
    // A second delete of the same file returns false.
    QVERIFY(!p.deleteFile(dir + "copy"));

    // On this platform a short name is the path itself for an existing file and "" for a missing
    // one.
    QCOMPARE(u.GetShortName(dir + "program"), dir + "program");
    QCOMPARE(u.GetShortName(dir + "missing"), "");
    QCOMPARE(u.GetPlatformId(), 2);
    QCOMPARE(u.GetWindowsFolder(), "");
    QCOMPARE(p.tempFolder(), toStd(QDir::tempPath()) + '/');
    // The expected menu folder is derived from XDG_DATA_HOME in the test's own environment plus
    // "/applications".
    QCOMPARE(p.programsFolder(), qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/applications");
    p.deleteAtRestart(dir + "program");
    // deleteAtRestart removes the file at once here, as this check shows.
    QVERIFY(!exists(scratch.path() + u"/program"_qs));

    // The argument is passed as one argument. It is not checked to exist, and /bin/true ignores
    // it.
    QVERIFY(p.createProcess("/bin/true", "/inst/App"));
    QVERIFY(!p.createProcess(dir + "missing", "/inst/App"));
    // The whole string is the program path, not split at the blank, so no such program exists and
    // the start fails.
    QVERIFY(!p.createProcess("/bin/true --no-splitting", ""));
}

void TstPosixUninstall::configurationFile()
{
    QTemporaryDir scratch;
    const std::string file = toStd(scratch.path()) + "/install.cfg";
    // The lines end in CRLF, there are blanks and quotes around a value, key 1 appears twice in
    // Icons, and key 2 is empty.
    writeFile(scratch.path() + u"/install.cfg"_qs, "[Settings]\r\nAppName = 'App' \r\n[Icons]\r\n1=G;a\r\n2=\r\n1=G;b\r\n");
    TPosixPlatform p;
    TExInifile ini(p, file);
    // Section and key are matched without regard to case. The value " 'App' " comes back as App:
    // blanks are trimmed and the single quotes stripped.
    QCOMPARE(ini.ReadString("settings", "APPNAME", "def"), "App");
    std::vector<std::string> icons;
    ini.ReadSectionValues("Icons", icons);
    // Only one entry is returned: the empty value of 2 is left out, and of the two entries for 1
    // only the first is kept.
    QCOMPARE(icons, std::vector<std::string>({"1=G;a"}));
    ini.WriteString("Settings", "AppPath", "/inst/App");
    ini.Flush();
    // A new key goes at the end of its section, before the next header, with the file's own CRLF.
    // Every other byte stays as it was, the blanks and quotes around AppName included.
    QCOMPARE(readFile(scratch.path() + u"/install.cfg"_qs),
             QByteArray("[Settings]\r\nAppName = 'App' \r\nAppPath=/inst/App\r\n[Icons]\r\n1=G;a\r\n2=\r\n1=G;b\r\n"));

    // Where no new file can take its place, the file is written in place, as
    // Windows does: a folder that may not be written (which the superuser
    // may write anyway), or a folder in the way of the new file.
    const QString inTheWay = scratch.path() + u"/install.cfg.new~/x"_qs;
    QVERIFY(QDir().mkpath(inTheWay));
    ini.WriteString("Settings", "AppPath", "/in/place");
    QCOMPARE(ini.ReadString("Settings", "AppPath", ""), "/in/place");
    QVERIFY(QFileInfo(inTheWay).isDir());
    // The folder is removed again so the following writes can create the replacement as usual.
    QVERIFY(QDir(scratch.path() + u"/install.cfg.new~"_qs).removeRecursively());
    // The superuser ignores folder and file modes, so the read-only cases only hold for another
    // user.
    if (::geteuid() != 0) {
        // The folder is restored to 0755 before any assertion, so a failed check does not leave it
        // unwritable for QTemporaryDir's cleanup.
        QVERIFY(::chmod(toStd(scratch.path()).c_str(), 0555) == 0);
        ini.WriteString("Settings", "AppPath", "/read-only/folder");
        QVERIFY(::chmod(toStd(scratch.path()).c_str(), 0755) == 0);
        QCOMPARE(ini.ReadString("Settings", "AppPath", ""), "/read-only/folder");
    }

    // The file's folder does not exist: a write throws std::runtime_error, and a read gives the
    // default.
    TExInifile nowhere(p, toStd(scratch.path()) + "/missing/install.cfg");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, nowhere.WriteString("Settings", "AppPath", "/a"));
    QCOMPARE(nowhere.ReadString("Settings", "AppPath", "def"), "def");

    // A read-only file is not written, though its folder would allow
    // replacing it. The superuser may write it anyway.
    if (::geteuid() != 0) {
        // Mode 0444 on the file alone. The write must throw, and the bytes must be exactly those
        // read before.
        QVERIFY(::chmod(file.c_str(), 0444) == 0);
        const QByteArray before = readFile(scratch.path() + u"/install.cfg"_qs);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ini.WriteString("Settings", "AppPath", "/other"));
        QCOMPARE(readFile(scratch.path() + u"/install.cfg"_qs), before);
    }
}

// Writes that fail half-way, as on a full disk, leave the files as they were.
void TstPosixUninstall::failedWriteKeepsFiles()
{
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", scratch.path().toUtf8());
    // The 200-byte key makes the file longer than the 64-byte limit set below, so any rewrite of
    // it must fail.
    const QByteArray config = "[Settings]\nAppName=App\nInstallType=Full\n[FullIcons]\n" + QByteArray(200, '1') + "=G;a\n";
    const QByteArray values = "Path=/inst/App\nOther=" + QByteArray(200, 'x') + '\n';
    const QString valuesFile = scratch.path() + u"/quorvane-registry/HKEY_CURRENT_USER/Software/Vendor/values"_qs;
    writeFile(scratch.path() + u"/install.cfg"_qs, config);
    writeFile(valuesFile, values);
    TPosixPlatform p;

    // Files may grow to 64 bytes only; a longer write fails with EFBIG.
    rlimit limit = {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &limit) == 0);
    // Only the soft limit is lowered; the hard limit is kept so the old value can be set back.
    const rlimit small = {64, limit.rlim_max};
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write fails with EFBIG instead.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    // Both calls run while the limit holds; the limit and the handler are restored before any
    // assertion can return early.
    const bool written = p.iniWrite(toStd(scratch.path()) + "/install.cfg", "Settings", "AppPath", "/inst/App");
    const bool deleted = p.regDeleteValue(THive::CurrentUser, "Software\\Vendor", "Path");
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    QVERIFY(!deleted);
    QCOMPARE(readFile(scratch.path() + u"/install.cfg"_qs), config);
    QCOMPARE(readFile(valuesFile), values);
    // Only install.cfg and values remain, so a failed write leaves no temporary file behind.
    QCOMPARE(QDir(scratch.path()).entryList(QDir::Files), QStringList({u"install.cfg"_qs}));
    QCOMPARE(QFileInfo(valuesFile).dir().entryList(QDir::Files), QStringList({u"values"_qs}));
}

void TstPosixUninstall::noConfiguration()
{
    QTemporaryDir scratch;
    QVERIFY(QFile::copy(QStringLiteral(QS_UNINSTALL_PROGRAM), scratch.path() + u"/uninstall"_qs));
    QByteArray output;
    // An empty answer list: the run gets no answers, and the single OK box below needs none.
    QCOMPARE(runAll(scratch.path() + u"/uninstall"_qs, programEnvironment(scratch.path(), {}), &output), 0);
    // A folder holding only the program and no configuration gets one box and exit code 0.
    QCOMPARE(readFile(scratch.path() + u"/boxes.log"_qs), QByteArray("OK To Delete: This file may be deleted -> OK\n"));
    // Nothing else changed; "runtime" is Qt's runtime folder.
    QCOMPARE(QDir(scratch.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList({u"boxes.log"_qs, u"runtime"_qs, u"uninstall"_qs}));
}

void TstPosixUninstall::endToEnd_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("programsValue");

    // With programsValue, a stored Programs value names another folder that holds a group of the
    // same name, and that group must survive.
    QTest::newRow("answer No, a menu folder stored") << "No" << true;
    QTest::newRow("answer Yes") << "Yes" << false;
}

void TstPosixUninstall::endToEnd()
{
    QFETCH(QString, answer);
    QFETCH(bool, programsValue);

    // An installation as an installer leaves it.
    QTemporaryDir scratch;
    const QString root = scratch.path();
    const QString app = root + u"/inst/Qs App"_qs;
    const QString store = root + u"/home/.config/quorvane-registry/"_qs;
    QVERIFY(QDir().mkpath(root + u"/tmp"_qs));
    QVERIFY(QDir().mkpath(app));
    QVERIFY(QFile::copy(QStringLiteral(QS_UNINSTALL_PROGRAM), app + u"/uninstall"_qs));
    for (const QString &name : {u"app.bin"_qs, u"help.txt"_qs, u"data.db"_qs})
        writeFile(app + u'/' + name, "x");
    // The configuration lists app.bin and a quoted "help.txt" for deletion and names the key
    // Software\Qs Vendor with its value Path for removal.
    writeFile(app + u"/install.cfg"_qs, "[Settings]\nAppName=Qs App\nInstallType=Full\n[FullInstall]\nproggroup=Qs App\n"
                                 "[FullIcons]\n1=Qs App;app.bin;App\n2=Qs App;\"help.txt\";Help\n"
                                 "[UnRegistry]\nRootKey=HKEY_CURRENT_USER\nOpenKey=Software\\Qs Vendor\nKeyValue=Path\n");
    // The key path is written in lower case on disk; key names are matched without regard to case.
    const QString uninstallKeys = store + u"HKEY_LOCAL_MACHINE/software/microsoft/windows/currentversion/uninstall/"_qs;
    writeFile(uninstallKeys + u"Qs App/values"_qs, "DisplayName=Qs App\n");
    writeFile(uninstallKeys + u"Qs App/Sub/values"_qs, "x=1\n");
    writeFile(uninstallKeys + u"Other/values"_qs, "DisplayName=Other\n");
    // Only Path must go; Other shows that the rest of the values file stays.
    writeFile(store + u"HKEY_CURRENT_USER/SOFTWARE/qs vendor/values"_qs, "Path=" + app.toUtf8() + "\nOther=kept\n");
    // The menu folder is the system's; a stored one is never used.
    const QString menu = root + u"/home/.local/share/applications"_qs;
    if (programsValue) {
        writeFile(store + u"HKEY_CURRENT_USER/Software/Microsoft/Windows/CurrentVersion/Explorer/Shell Folders/values"_qs,
              "Programs=" + root.toUtf8() + "/stored\n");
        writeFile(root + u"/stored/Qs App/kept.desktop"_qs, "x");
    }
    writeFile(menu + u"/Qs App/Qs App.desktop"_qs, "x");
    writeFile(menu + u"/other.desktop"_qs, "x");

    QByteArray output;
    // The first program's exit code is 0 in both rows.
    QCOMPARE(runAll(app + u"/uninstall"_qs, programEnvironment(root, answer), &output), 0);

    QCOMPARE(readFile(root + u"/boxes.log"_qs),
             "Uninstall: Do you wish to completely uninstall the application in " + app.toUtf8()
                 + " including any user-created data? -> " + answer.toUtf8()
                 + "\nFinished: Qs App has been Uninstalled. -> OK\n");
    // The first stage's traces, and none left in the temporary folder.
    QVERIFY(answer == u"Yes"_qs || readFile(app + u"/install.cfg"_qs).contains("InstallType=Full\nAppPath=" + app.toUtf8() + '\n'));
    QCOMPARE(QDir(root + u"/tmp"_qs).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    // Only Path is removed from the values file; Other stays.
    QCOMPARE(readFile(store + u"HKEY_CURRENT_USER/SOFTWARE/qs vendor/values"_qs), QByteArray("Other=kept\n"));
    // The application's uninstall key goes with its subkey Sub; the key of another program stays.
    QVERIFY(!exists(uninstallKeys + u"Qs App"_qs));
    QVERIFY(exists(uninstallKeys + u"Other/values"_qs));
    // The group is taken from the system's menu folder only; other files there stay.
    QVERIFY(!exists(menu + u"/Qs App"_qs));
    QVERIFY(exists(menu + u"/other.desktop"_qs));
    QVERIFY(!programsValue || exists(root + u"/stored/Qs App/kept.desktop"_qs));
    if (answer == u"Yes"_qs) {
        QVERIFY(!exists(app));
        // The folder that held the installation stays, though it is now empty.
        QVERIFY(exists(root + u"/inst"_qs));
    } else {
        // Answer No: the listed files app.bin and help.txt go, while the unlisted data.db, the
        // configuration and the program stay.
        QCOMPARE(QDir(app).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList({u"data.db"_qs, u"install.cfg"_qs, u"uninstall"_qs}));
    }
}

void TstPosixUninstall::hostile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer");
    // The entries are relative to the installation folder and compared as a sorted list.
    QTest::addColumn<QStringList>("inside");   // what stays in the installation folder; empty: the folder goes
    QTest::addColumn<QString>("boxes");        // "%app" for the installation folder
    QTest::addColumn<int>("code");   // of the program started first

    const QString asked = u"Uninstall: Do you wish to completely uninstall the application in %app including any "
                          u"user-created data? -> "_qs;
    const QString finished = u"Finished: Qs App has been Uninstalled. -> OK\n"_qs;
    const QString stay = u"Error: Qs App has not been completely uninstalled. These stay:\n"_qs;
    // %1 is filled with the folder that is refused, which differs per row.
    const QString refused = u"Error: The installation folder %1 is not the folder the uninstaller was started from. "
                            u"Nothing has been removed. -> OK\n"_qs;
    // untouched lists all five files an installation starts with.
    const QStringList untouched = {u"app.bin"_qs, u"data.db"_qs, u"help.txt"_qs, u"install.cfg"_qs, u"uninstall"_qs};
    // listedGone is what remains once app.bin and help.txt, the two listed files, are gone.
    const QStringList listedGone = {u"data.db"_qs, u"install.cfg"_qs, u"uninstall"_qs};
    // Answer No: linkdir/precious.txt is reached through a link to a folder outside, so it stays
    // and is named in the box. filelink is listed and is itself a link, so the link goes and its
    // target stays.
    QTest::newRow("links in and out, answer No")
        << "links" << "No" << QStringList({u"data.db"_qs, u"install.cfg"_qs, u"linkdir"_qs, u"uninstall"_qs})
        << asked + u"No\n"_qs + stay + u"%app/linkdir/precious.txt -> OK\n"_qs << 0;
    QTest::newRow("links in and out, answer Yes")
        << "links" << "Yes" << QStringList() << asked + u"Yes\n"_qs + finished << 0;
    QTest::newRow("planted copies in the temporary folder")
        << "planted" << "Yes" << QStringList() << asked + u"Yes\n"_qs + finished << 0;
    QTest::newRow("temporary folder with a blank") << "blank" << "Yes" << QStringList() << asked + u"Yes\n"_qs + finished << 0;
    // TMPDIR names a folder that does not exist: the program shows an error, exits with 1 and
    // removes nothing.
    QTest::newRow("no temporary folder") << "notemp" << "Yes" << untouched
                                         << u"Application Error: There is no temporary folder. -> OK\n"_qs << 1;
    QTest::newRow("two runs at once") << "two" << "Yes" << QStringList() << asked + u"Yes\n"_qs + finished << 0;
    // The configuration is UTF-16 with a BOM. It must be read, and written back still in UTF-16.
    QTest::newRow("UTF-16 configuration") << "utf16" << "No" << listedGone << asked + u"No\n"_qs + finished << 0;
    // A plain name here, however Windows would take it.
    QTest::newRow("wildcard in the folder's name") << "wildcard" << "Yes" << QStringList()
                                                   << asked + u"Yes\n"_qs + finished << 0;
    // Nothing at all is deleted from the home folder.
    QTest::newRow("installed in the home folder")
        << "home" << "Yes"
        << QStringList({u".config/quorvane-registry/HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion/"
                        u"Uninstall/Qs \u00e9/values"_qs, u".local/share/applications/Qs \u00e9/other.desktop"_qs,
                        u"Desktop/keep.txt"_qs, u"app.bin"_qs, u"data.db"_qs, u"help.txt"_qs, u"install.cfg"_qs,
                        u"precious.txt"_qs, u"uninstall"_qs})
        << u"Error: %app is a folder of the system or of the user, not an installation folder. Nothing has been "
           u"removed. -> OK\n"_qs << 0;
    // The configuration is written only as a plain file of its own.
    QTest::newRow("install.cfg a link") << "cfglink" << "No" << untouched
                                        << u"Application Error: Unable to write to %app/install.cfg -> OK\n"_qs << 1;
    QTest::newRow("install.cfg a hard link")
        << "cfghardlink" << "No" << untouched << u"Application Error: Unable to write to %app/install.cfg -> OK\n"_qs << 1;
    // A link at the name of the new file is left as it is; install.cfg is still written and the
    // run finishes.
    QTest::newRow("install.cfg.new~ a link")
        << "newlink" << "No" << QStringList({u"data.db"_qs, u"install.cfg"_qs, u"install.cfg.new~"_qs, u"uninstall"_qs})
        << asked + u"No\n"_qs + finished << 0;
    // 1 MiB in one line exceeds the 64 KiB limit; the run stops with code 1 before any change.
    QTest::newRow("a line of 1 MB")
        << "longline" << "No" << untouched
        << u"Application Error: %app/install.cfg holds a line longer than 64 KiB; nothing has been changed. -> OK\n"_qs
        << 1;
    // 100,000 listed files, all of them removed, within runAll's wait.
    QTest::newRow("100,000 entries") << "many" << "No" << listedGone << asked + u"No\n"_qs + finished << 0;
    // The menu group and the key of another program stay.
    QTest::newRow("group name ..") << "group.." << "No" << listedGone << asked + u"No\n"_qs + stay + u".. -> OK\n"_qs << 0;
    // The byte that is not UTF-8 shows in the box as U+FFFD.
    QTest::newRow("group name not UTF-8")
        << "groupbytes" << "No" << listedGone << asked + u"No\n"_qs + stay + u"Qs \uFFFD -> OK\n"_qs << 0;
    // The second stage started by hand, from another folder.
    QTest::newRow("second stage without the handed folder")
        << "byhand" << "Yes" << untouched << refused.arg(u"%app"_qs) << 1;
    // The handed folder is the installation, but AppPath names Other, so the program refuses and
    // names Other.
    QTest::newRow("AppPath another folder than the one handed")
        << "other" << "Yes" << untouched << refused.arg(u"%root/inst/Other"_qs) << 1;
    // The message shows the AppPath value with its NUL character kept.
    QTest::newRow("AppPath with NUL") << "nul" << "Yes" << untouched
                                      << refused.arg(u"%app/..\0x"_qs) << 1;
}

// Hostile and unlucky installations, run end to end in a throw-away folder:
// every file outside the installation stays as it was, and inside it
// exactly the expected ones.
void TstPosixUninstall::hostile()
{
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    QFETCH(QStringList, inside);
    QFETCH(QString, boxes);
    QFETCH(int, code);

    QTemporaryDir scratch;
    const QString root = scratch.path();
    const QString home = root + u"/home"_qs;
    // Only the wildcard row gives the installation a '*' in its name; the home row installs into
    // the home folder itself.
    const QString app = kind == u"home"_qs       ? home
                        : kind == u"wildcard"_qs ? root + u"/inst/Qs App*"_qs
                                                 : root + u"/inst/Qs App"_qs;
    const QString menu = home + u"/.local/share/applications"_qs;
    QString tmp = root + u"/tmp"_qs;
    // With "my tmp" a program planted at root/my would run if the temporary path were split at the
    // blank.
    if (kind == u"blank"_qs)
        tmp = root + u"/my tmp"_qs;
    QVERIFY(QDir().mkpath(tmp));
    // The folder was made above, but TMPDIR now names a missing one.
    if (kind == u"notemp"_qs)
        tmp = root + u"/missing"_qs;

    // Around the installation.
    writeFile(home + u"/precious.txt"_qs, "x");
    writeFile(home + u"/Desktop/keep.txt"_qs, "x");
    writeFile(root + u"/outside/precious.txt"_qs, "x");
    writeFile(root + u"/outside/settings.ini"_qs, "[Settings]\nAppName=Other\n");
    writeFile(root + u"/inst/Other/keep.txt"_qs, "x");
    writeFile(root + u"/inst/Other/install.cfg"_qs, "[Settings]\nAppName=Other\n");
    // "Qs Apple" shares the installation's name as a prefix and must not be touched.
    writeFile(root + u"/inst/Qs Apple/keep.txt"_qs, "x");
    // The group and the key named with U+00E9 belong to another program and must stay.
    writeFile(menu + u"/Qs \u00e9/other.desktop"_qs, "x");
    writeFile(home + u"/.config/quorvane-registry/HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion/"
                 u"Uninstall/Qs \u00e9/values"_qs,
          "DisplayName=Other\n");
    const QString marker = root + u"/planted-ran"_qs;
    if (kind == u"planted"_qs) {
        // A fake uninstall.exe and uninstall.cfg in the temporary folder, whose AppPath names
        // Other. Neither may be run or read as the uninstaller's copy.
        planted(tmp + u"/uninstall.exe"_qs, marker);
        writeFile(tmp + u"/uninstall.cfg"_qs, "[Settings]\nAppName=Other\nAppPath=" + root.toUtf8() + "/inst/Other\n");
    }
    if (kind == u"blank"_qs)
        planted(root + u"/my"_qs, marker);

    // The installation.
    QByteArray group = "";
    if (kind == u"group.."_qs)
        group = "..";
    if (kind == u"groupbytes"_qs)
        group = "Qs \xFF";
    // The group name is empty unless the row sets one, and the two listed files are app.bin and
    // help.txt.
    QByteArray config = "[Settings]\nAppName=Qs App\nInstallType=Full\n[FullInstall]\nproggroup=" + group
                        + "\n[FullIcons]\n1=Qs App;app.bin\n2=Qs App;help.txt\n";
    QStringList apps = {app};
    if (kind == u"two"_qs)
        apps << root + u"/inst/Qs Two"_qs;
    for (const QString &folder : apps) {
        QVERIFY(QDir().mkpath(folder));
        // Each installation gets its own copy of the built program.
        QVERIFY(QFile::copy(QStringLiteral(QS_UNINSTALL_PROGRAM), folder + u"/uninstall"_qs));
        for (const QString &name : {u"app.bin"_qs, u"help.txt"_qs, u"data.db"_qs})
            writeFile(folder + u'/' + name, "x");
    }
    if (kind == u"links"_qs) {
        QVERIFY(QFile::link(root + u"/outside"_qs, app + u"/linkdir"_qs));
        QVERIFY(QFile::link(home + u"/precious.txt"_qs, app + u"/filelink"_qs));
        // Both link entries are appended to the FullIcons section, which is still the last
        // section.
        config += "3=Qs App;linkdir/precious.txt\n4=Qs App;filelink\n";
    }
    if (kind == u"longline"_qs)
        config += "3=Qs App;" + QByteArray(1024 * 1024, 'x') + '\n';
    if (kind == u"many"_qs) {
        QVERIFY(QDir().mkpath(app + u"/many"_qs));
        // Indices start at 3 to follow the two entries already listed. QFile's destructor closes
        // each empty file right after it is created.
        for (int i = 0; i < 100000; ++i) {
            const QByteArray name = "many/f" + QByteArray::number(i);
            config += QByteArray::number(i + 3) + "=Qs App;" + name + '\n';
            QFile(app + u'/' + QString::fromLatin1(name)).open(QIODevice::WriteOnly);
        }
    }
    for (const QString &folder : apps) {
        if (kind == u"utf16"_qs) {
            QStringEncoder utf16(QStringEncoder::Utf16LE);
            // A little-endian BOM followed by the configuration in UTF-16LE with CRLF line ends.
            writeFile(folder + u"/install.cfg"_qs, "\xFF\xFE" + QByteArray(utf16(QString::fromUtf8(config).replace(u"\n"_qs, u"\r\n"_qs))));
        } else if (kind == u"cfglink"_qs) {
            QVERIFY(QFile::link(root + u"/outside/settings.ini"_qs, folder + u"/install.cfg"_qs));
        } else if (kind == u"cfghardlink"_qs) {
            // A hard link makes install.cfg the same file as outside/settings.ini, so a write in
            // place would change the outside file.
            QVERIFY(::link(toStd(root + u"/outside/settings.ini"_qs).c_str(), toStd(folder + u"/install.cfg"_qs).c_str()) == 0);
        } else {
            writeFile(folder + u"/install.cfg"_qs, config);
        }
    }
    if (kind == u"newlink"_qs)
        QVERIFY(QFile::link(root + u"/outside/precious.txt"_qs, app + u"/install.cfg.new~"_qs));

    const QByteArray configBefore = readFile(app + u"/install.cfg"_qs);
    // These paths change on purpose or are checked by their own assertions, so they are left out
    // of the snapshot of everything else.
    const QStringList skipped = {QDir(root).relativeFilePath(app), u"tmp"_qs, u"my tmp"_qs, u"runtime"_qs,
                                 u"boxes.log"_qs, u"boxes2.log"_qs, u"inst/Qs Two"_qs, u"byhand"_qs};
    // Outside the home row, the registry store changes and is compared below only by the names of
    // its files. In the home row, the installation path already skips the whole home folder.
    const QStringList kept = skipped + (kind == u"home"_qs ? QStringList() : QStringList{u"home/.config"_qs});
    const QMap<QString, QByteArray> outsideBefore = takeSnapshot(root, kept);
    const QByteArray keysBefore = takeSnapshot(home + u"/.config"_qs, {}).keys().join(u'\n').toUtf8();

    QStringList env = programEnvironment(root, answer);
    // This TMPDIR is appended after programEnvironment's own, and runAll inserts in order, so this
    // one wins.
    env << u"TMPDIR="_qs + tmp;
    QByteArray output;
    if (kind == u"two"_qs) {
        QByteArray secondOutput;
        int codes[2] = {-1, -1};
        // The second installation runs at the same time on its own thread, with its own box log;
        // the QS_BOX_LOG appended last overrides the first.
        std::thread second([&] {
            codes[1] = runAll(apps[1] + u"/uninstall"_qs, env + QStringList{u"QS_BOX_LOG="_qs + root + u"/boxes2.log"_qs},
                              &secondOutput);
        });
        codes[0] = runAll(app + u"/uninstall"_qs, env, &output);
        // codes and secondOutput are captured by reference and read only after the join.
        second.join();
        QCOMPARE(codes[0], 0);
        QCOMPARE(codes[1], 0);
        QCOMPARE(QString::fromUtf8(readFile(root + u"/boxes2.log"_qs)), QString(boxes).replace(u"%app"_qs, apps[1]));
        QVERIFY(!exists(apps[1]));
    } else if (kind == u"byhand"_qs || kind == u"other"_qs || kind == u"nul"_qs) {
        // A copy of the second stage with a configuration of someone's
        // making, started by hand or with the folder of the installation.
        const QByteArray appPath = kind == u"other"_qs ? root.toUtf8() + "/inst/Other"
                                   : kind == u"nul"_qs ? app.toUtf8() + QByteArray("/..\0x", 5)
                                                       : app.toUtf8();
        // replace changes config itself and puts AppPath just before [FullInstall], that is, at
        // the end of [Settings].
        writeFile(root + u"/byhand/uninstall.cfg"_qs, config.replace("[FullInstall]", "AppPath=" + appPath + "\n[FullInstall]"));
        QVERIFY(QFile::copy(QStringLiteral(QS_UNINSTALL_PROGRAM), root + u"/byhand/uninstall"_qs));
        // byhand passes no argument at all, while other and nul pass the installation folder as
        // the handed folder.
        QCOMPARE(runAll(root + u"/byhand/uninstall"_qs, env, &output, kind == u"byhand"_qs ? QString() : app), code);
    } else {
        QCOMPARE(runAll(app + u"/uninstall"_qs, env, &output), code);
    }

    QCOMPARE(QString::fromUtf8(readFile(root + u"/boxes.log"_qs)),
             QString(boxes).replace(u"%app"_qs, app).replace(u"%root"_qs, root));
    // Every file outside the skipped paths is byte for byte as before, and every link leads where
    // it led.
    QCOMPARE(takeSnapshot(root, kept), outsideBefore);
    // The registry store: the group's key only, if any, went.
    if (kind != u"home"_qs)
        QCOMPARE(takeSnapshot(home + u"/.config"_qs, {}).keys().join(u'\n').toUtf8(), keysBefore);
    // On failure the program's shared output is printed to explain the result.
    if (inside.isEmpty())
        QVERIFY2(!exists(app), output.constData());
    else
        QCOMPARE(filesIn(app, {u"many"_qs}), inside);
    // No planted program ran, neither from the temporary folder nor at root/my.
    QVERIFY(!exists(marker));
    // The temporary folder holds what it held before: the private folders
    // are gone.
    if (kind != u"notemp"_qs) {
        // The private folders are gone. In the planted row, the two planted files remain
        // untouched.
        QCOMPARE(QDir(tmp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 kind == u"planted"_qs ? QStringList({u"uninstall.cfg"_qs, u"uninstall.exe"_qs}) : QStringList());
    }
    // A failed run of the program in the installation leaves install.cfg byte for byte as it was.
    if (code != 0 && kind != u"byhand"_qs && kind != u"other"_qs && kind != u"nul"_qs && !kind.startsWith(u"group"_qs))
        QCOMPARE(readFile(app + u"/install.cfg"_qs), configBefore);
    if (kind == u"many"_qs)
        QCOMPARE(QDir(app + u"/many"_qs).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    if (kind == u"utf16"_qs) {
        // Still UTF-16, now with the installation folder.
        const QByteArray written = readFile(app + u"/install.cfg"_qs);
        QVERIFY(written.startsWith("\xFF\xFE"));
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        // The prefix is dropped before decoding, and the text must hold AppPath on the line after
        // InstallType=Full, with CRLF.
        QVERIFY(QString(utf16(written.mid(2))).contains(u"InstallType=Full\r\nAppPath="_qs + app + u"\r\n"_qs));
    }
}

namespace {

// An installation in app as an installer leaves it, with the configuration
// given.
void installApp(const QString &app, const QByteArray &config)
{
    // The same installation layout used by the other tests, with the configuration given by the
    // caller.
    QVERIFY(QDir().mkpath(app));
    QVERIFY(QFile::copy(QStringLiteral(QS_UNINSTALL_PROGRAM), app + u"/uninstall"_qs));
    for (const QString &name : {u"app.bin"_qs, u"help.txt"_qs, u"data.db"_qs})
        writeFile(app + u'/' + name, "x");
    writeFile(app + u"/install.cfg"_qs, config);
}

} // namespace

// Stopped while its question is open, the uninstaller has changed nothing;
// the next run removes the private folder it left.
void TstPosixUninstall::killedAtTheQuestion()
{
    QTemporaryDir scratch;
    const QString root = scratch.path();
    const QString app = root + u"/inst/Qs App"_qs;
    const QString key = root + u"/home/.config/quorvane-registry/HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/"
                               u"CurrentVersion/Uninstall/Qs App/values"_qs;
    const QString group = root + u"/home/.local/share/applications/Qs App/app.desktop"_qs;
    QVERIFY(QDir().mkpath(root + u"/tmp"_qs));
    installApp(app, "[Settings]\nAppName=Qs App\n[Icons]\n1=Qs App;app.bin\n");
    writeFile(key, "DisplayName=Qs App\n");
    writeFile(group, "x");

    QByteArray output;
    // With the answer Kill the question is not answered. The first program's code is still 0.
    QCOMPARE(runAll(app + u"/uninstall"_qs, programEnvironment(root, u"Kill"_qs), &output), 0);
    QVERIFY(exists(key));
    QVERIFY(exists(group));
    // Nothing listed was removed, and the key and the group of the menu stay.
    QCOMPARE(filesIn(app), QStringList({u"app.bin"_qs, u"data.db"_qs, u"help.txt"_qs, u"install.cfg"_qs, u"uninstall"_qs}));
    // Exactly one entry is left in the temporary folder: the private folder of the run that was
    // stopped.
    QCOMPARE(QDir(root + u"/tmp"_qs).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);

    // The second run answers Yes, uninstalls everything and also clears the folder that the first
    // run left.
    QCOMPARE(runAll(app + u"/uninstall"_qs, programEnvironment(root, u"Yes"_qs), &output), 0);
    QVERIFY(!exists(app));
    QVERIFY(!exists(key));
    QVERIFY(!exists(group));
    QCOMPARE(QDir(root + u"/tmp"_qs).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// While the uninstaller deletes, a folder of the installation keeps being
// exchanged with a link to a folder outside it, as anyone who may write into
// the installation can do. Whatever the timing, nothing outside goes, and
// the closing message tells whether the installation went.
void TstPosixUninstall::folderExchangedForLink()
{
    QTemporaryDir scratch;
    const QString root = scratch.path();
    writeFile(root + u"/outside/deep/kept.txt"_qs, "x");
    // Fifty files and one subfolder give the swapped-in link enough to lose if deletion ever went
    // through it.
    for (int i = 0; i < 50; ++i)
        writeFile(root + u"/outside/f"_qs + QString::number(i), "x");
    const QMap<QString, QByteArray> outside = takeSnapshot(root + u"/outside"_qs, {});
    QVERIFY(QDir().mkpath(root + u"/tmp"_qs));

    // Twenty runs, answering Yes on even runs and No on odd ones, each with a fresh installation.
    for (int run = 0; run < 20; ++run) {
        const QString app = root + u"/inst/App"_qs + QString::number(run);
        // Listed files in the folder that is exchanged, for the answer No.
        QByteArray config = "[Settings]\nAppName=Qs App\n[Install]\nproggroup=\n[Icons]\n";
        // 300 files listed in sub, so the answer No deletes file by file while the names keep
        // being exchanged.
        for (int i = 0; i < 300; ++i) {
            writeFile(app + u"/sub/f"_qs + QString::number(i), "x");
            config += QByteArray::number(i) + "=G;sub/f" + QByteArray::number(i) + '\n';
        }
        installApp(app, config);
        QVERIFY(QFile::link(root + u"/outside"_qs, app + u"/swap"_qs));

        std::atomic<bool> stop = false;
        // RENAME_EXCHANGE swaps the two names in one step, so at any moment one of sub and swap is
        // the real folder and the other the link to outside.
        std::thread exchanger([&] {
            const std::string a = toStd(app + u"/sub"_qs);
            const std::string b = toStd(app + u"/swap"_qs);
            while (!stop)
                ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
        });
        // The previous run's log is removed so the check below sees this run's boxes only.
        QFile::remove(root + u"/boxes.log"_qs);
        const QString answer = run % 2 ? u"No"_qs : u"Yes"_qs;
        QByteArray output;
        const int code = runAll(app + u"/uninstall"_qs, programEnvironment(root, answer), &output);
        // The exchanger is stopped and joined before the checks, so the folder stays still while
        // it is inspected.
        stop = true;
        exchanger.join();

        QCOMPARE(takeSnapshot(root + u"/outside"_qs, {}), outside);
        const QByteArray boxes = readFile(root + u"/boxes.log"_qs);
        // The listed files in whichever of the two names the folder ended.
        const auto listedLeft = [&app](const QString &name) {
            return !QFileInfo(app + name).isSymLink() && !filesIn(app + name).isEmpty();
        };
        const bool allGone = answer == u"Yes"_qs ? !exists(app) : !listedLeft(u"/sub"_qs) && !listedLeft(u"/swap"_qs);
        // The closing box reports success exactly when everything was really removed, whichever
        // way the timing fell.
        QCOMPARE(boxes.contains("has been Uninstalled."), allGone);
        QCOMPARE(code, 0);
    }
}

// A folder of another mount inside the installation, a bind mount of a
// folder of the same file system or a file system of its own, is not
// entered.
void TstPosixUninstall::mountsNotEntered()
{
    QTemporaryDir scratch;
    const QString root = scratch.path();
    const QString app = root + u"/inst/Qs App"_qs;
    writeFile(root + u"/outside/precious.txt"_qs, "x");
    QVERIFY(QDir().mkpath(root + u"/tmp"_qs));
    installApp(app, "[Settings]\nAppName=Qs App\n[Install]\nproggroup=\n");
    QVERIFY(QDir().mkpath(app + u"/bound"_qs));
    QVERIFY(QDir().mkpath(app + u"/sub/memory"_qs));
    // A bind mount needs privileges; without them the test is skipped rather than failed.
    if (::mount(toStd(root + u"/outside"_qs).c_str(), toStd(app + u"/bound"_qs).c_str(), nullptr, MS_BIND, nullptr) != 0)
        QSKIP("This test may not mount folders (it needs to run as root, outside a container that forbids it).");
    // The tmpfs mount is optional; without it, only the bind mount is tested.
    const bool tmpfs = ::mount("qs-test", toStd(app + u"/sub/memory"_qs).c_str(), "tmpfs", 0, "size=1m") == 0;
    if (tmpfs)
        writeFile(app + u"/sub/memory/kept.txt"_qs, "x");

    QByteArray output;
    const int code = runAll(app + u"/uninstall"_qs, programEnvironment(root, u"Yes"_qs), &output);
    // Both results are taken before unmounting, because kept.txt vanishes with the tmpfs.
    const bool boundKept = exists(root + u"/outside/precious.txt"_qs);
    const bool memoryKept = !tmpfs || exists(app + u"/sub/memory/kept.txt"_qs);
    ::umount2(toStd(app + u"/bound"_qs).c_str(), MNT_DETACH);
    if (tmpfs)
        ::umount2(toStd(app + u"/sub/memory"_qs).c_str(), MNT_DETACH);
    QVERIFY(boundKept);
    QVERIFY(memoryKept);
    QCOMPARE(code, 0);
    // The box names at least one path below the installation as staying, since the mount points
    // cannot be removed.
    QVERIFY(readFile(root + u"/boxes.log"_qs).contains("has not been completely uninstalled. These stay:\n" + app.toUtf8()));
    // All else of the installation went.
    QCOMPARE(filesIn(app), QStringList());
}

void TstPosixUninstall::configurationLinks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("written");
    // Through a symbolic or a hard link the write must fail; with a link at the name of the new
    // file it must succeed.
    QTest::newRow("symbolic link") << "symlink" << false;
    QTest::newRow("hard link") << "hardlink" << false;
    QTest::newRow("a link where the new file was made") << "newlink" << true;
}

// The configuration is written only as a plain file of its own, never
// through a link, and nothing it leads to changes.
void TstPosixUninstall::configurationLinks()
{
    QFETCH(QString, kind);
    QFETCH(bool, written);
    QTemporaryDir scratch;
    const QString outside = scratch.path() + u"/outside.txt"_qs;
    const QString file = scratch.path() + u"/install.cfg"_qs;
    writeFile(outside, "[Settings]\nAppName=Other\n");
    if (kind == u"symlink"_qs)
        QVERIFY(QFile::link(outside, file));
    else if (kind == u"hardlink"_qs)
        QVERIFY(::link(toStd(outside).c_str(), toStd(file).c_str()) == 0);
    else {
        writeFile(file, "[Settings]\nAppName=App\n");
        // The link stands where the new file would be made, and the file it leads to must not be
        // overwritten.
        QVERIFY(QFile::link(outside, file + u".new~"_qs));
    }
    TPosixPlatform p;
    // iniWrite returns whether the value reached the file.
    QCOMPARE(p.iniWrite(toStd(file), "Settings", "AppPath", "/inst/App"), written);
    QCOMPARE(readFile(outside), QByteArray("[Settings]\nAppName=Other\n"));
    if (written)
        QCOMPARE(readFile(file), QByteArray("[Settings]\nAppName=App\nAppPath=/inst/App\n"));
    QCOMPARE(QDir(scratch.path()).entryList(QDir::Files | QDir::System).size(), written ? 3 : 2);
}

// QTEST_MAIN makes the application object and runs every private slot of the class.
QTEST_MAIN(TstPosixUninstall)
#include "tst_posixuninstall.moc"
