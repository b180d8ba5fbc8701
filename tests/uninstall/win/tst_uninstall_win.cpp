// The Win32 platform on a real (wine's) registry and file system.

#include "check.h"
#include "exini.h"
#include "uninstall.h"
#include "win/winplatform.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A fresh folder C:\qstest-<name>\ for one group.
std::string scratch(const std::string &name)
{
    const std::string folder = "C:\\qstest-" + name + "\\";
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A path from UTF-8, as the uninstaller's strings are.
fs::path toPath(const std::string &path)
{
    return fs::path(std::u8string(path.begin(), path.end()));
}

std::string utf8(const std::wstring &wide)
{
    const std::u8string text = fs::path(wide).u8string();
    return std::string(text.begin(), text.end());
}

void writeText(const std::string &path, const std::string &text)
{
    fs::create_directories(toPath(path).parent_path());
    std::ofstream(toPath(path), std::ios::binary) << text;
}

std::string readText(const std::string &path)
{
    std::ifstream in(toPath(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string &path)
{
    return GetFileAttributesW(toPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every file and link below folder, relative to it and sorted; links are
// listed, never entered.
std::vector<std::string> treeOf(const std::string &folder, const std::string &below = {})
{
    std::vector<std::string> entries;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW(toPath(folder + below + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const std::string name = utf8(entry.cFileName);
        if (name == "." || name == "..")
            continue;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            const std::vector<std::string> inner = treeOf(folder, below + name + "\\");
            entries.insert(entries.end(), inner.begin(), inner.end());
        } else {
            entries.push_back(below + name);
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// tree without the entries named in gone and with those in added, sorted.
std::vector<std::string> changed(std::vector<std::string> tree, const std::vector<std::string> &gone,
                                 const std::vector<std::string> &added = {})
{
    // Looked up in a sorted copy: the "many" group removes 100,000 names.
    std::vector<std::string> sortedGone = gone;
    std::sort(sortedGone.begin(), sortedGone.end());
    std::erase_if(tree, [&sortedGone](const std::string &entry) {
        return std::binary_search(sortedGone.begin(), sortedGone.end(), entry);
    });
    tree.insert(tree.end(), added.begin(), added.end());
    std::sort(tree.begin(), tree.end());
    return tree;
}

// Waits up to ten seconds for a file that another program writes.
bool appearsSoon(const std::string &path)
{
    for (int i = 0; i < 100 && !exists(path); ++i)
        Sleep(100);
    return exists(path);
}

HKEY rootKey(THive hive)
{
    return hive == THive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

void setValue(THive hive, const std::string &key, const std::string &name, const std::string &value)
{
    HKEY k = nullptr;
    RegCreateKeyExA(rootKey(hive), key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(k);
}

bool keyExists(THive hive, const std::string &key)
{
    HKEY k = nullptr;
    if (RegOpenKeyExA(rootKey(hive), key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

bool valueExists(THive hive, const std::string &key, const std::string &name)
{
    return RegGetValueA(rootKey(hive), key.c_str(), name.c_str(), RRF_RT_ANY, nullptr, nullptr, nullptr)
           == ERROR_SUCCESS;
}

// The files the system will delete or move at the next restart.
std::string pendingRenames()
{
    const char *key = "System\\CurrentControlSet\\Control\\Session Manager";
    DWORD size = 0;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key, "PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                     &size)
        != ERROR_SUCCESS)
        return {};
    std::string data(size, '\0');
    RegGetValueA(HKEY_LOCAL_MACHINE, key, "PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, data.data(),
                 &size);
    return data;
}

bool samePath(const std::string &a, const std::string &b)
{
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The real platform with its own path and its message boxes scripted.
class TAnsweredPlatform : public TWinPlatform
{
public:
    std::string own;
    std::string handed;
    std::deque<bool> answers;
    std::vector<std::string> boxes;

    std::string ownPath() override { return own; }
    std::string handedFolder() override { return handed; }
    bool messageBox(const std::string &text, const std::string &caption, TButtons) override
    {
        boxes.push_back(caption + ": " + text);
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes;
    }
};

void testRegistry()
{
    TWinPlatform p;
    const std::string vendor = "Software\\QsTest\\Vendor";
    setValue(THive::CurrentUser, vendor, "Path", "C:\\App");
    setValue(THive::CurrentUser, vendor, "Other", "kept");

    CHECK(p.regDeleteValue(THive::CurrentUser, vendor, "Path"));
    CHECK(!valueExists(THive::CurrentUser, vendor, "Path"));
    CHECK(valueExists(THive::CurrentUser, vendor, "Other"));
    CHECK(!p.regDeleteValue(THive::CurrentUser, vendor, "Path"));
    // A missing key is not created by the attempt.
    CHECK(!p.regDeleteValue(THive::LocalMachine, "Software\\QsTest\\Missing", "Path"));
    CHECK(!keyExists(THive::LocalMachine, "Software\\QsTest\\Missing"));

    CHECK_EQ(p.regReadValue(THive::CurrentUser, vendor, "Other").value_or("<none>"), "kept");
    CHECK(!p.regReadValue(THive::CurrentUser, vendor, "Path"));
    CHECK(!p.regReadValue(THive::CurrentUser, "Software\\QsTest\\Missing", "Other"));

    // The whole tree of a key, and nothing beside it.
    const std::string tree = "Software\\QsTest\\Uninstall\\App";
    setValue(THive::CurrentUser, tree, "DisplayName", "App");
    setValue(THive::CurrentUser, tree + "\\b\\Deep\\Deeper", "x", "1");
    setValue(THive::CurrentUser, tree + "\\A", "x", "1");
    setValue(THive::CurrentUser, tree + "\\c", "x", "1");
    setValue(THive::CurrentUser, "Software\\QsTest\\Uninstall\\Other", "DisplayName", "Other");
    CHECK_EQ(p.regSubKeys(THive::CurrentUser, tree), std::vector<std::string>({"A", "b", "c"}));
    CHECK(!p.regDeleteKey(THive::CurrentUser, tree));
    CHECK(keyExists(THive::CurrentUser, tree));
    TUninstaller(p).DeleteKeyTree(THive::CurrentUser, tree);
    CHECK(!keyExists(THive::CurrentUser, tree));
    CHECK(keyExists(THive::CurrentUser, "Software\\QsTest\\Uninstall\\Other"));

    CHECK(p.regCreateKey(THive::CurrentUser, "Software\\QsTest\\New\\Deep"));
    CHECK(keyExists(THive::CurrentUser, "Software\\QsTest\\New\\Deep"));
    TUninstaller(p).DeleteKeyTree(THive::CurrentUser, "Software\\QsTest");
    CHECK(!keyExists(THive::CurrentUser, "Software\\QsTest"));
}

void testFiles()
{
    TWinPlatform p;
    TUninstaller u(p);
    const std::string dir = scratch("files");

    writeText(dir + "tree\\a.txt", "a");
    writeText(dir + "tree\\sub\\deeper\\b.txt", "b");
    writeText(dir + "tree2\\c.txt", "c");
    writeText(dir + "single.txt", "s");
    u.DeleteFolder(dir + "tree\\");
    CHECK(!exists(dir + "tree"));
    CHECK(exists(dir + "tree2\\c.txt"));
    u.DeleteFolder(dir + "single.txt");
    CHECK(!exists(dir + "single.txt"));
    // Wildcards are names like any other, and no file has them.
    writeText(dir + "wild\\a.txt", "a");
    p.removeBelow(dir, "wild\\*", true);
    p.removeBelow(dir, "wil?", true);
    CHECK(!p.deleteFile(dir + "wild\\*.txt"));
    CHECK(!p.fileExists(dir + "wild\\*.txt"));
    CHECK(exists(dir + "wild\\a.txt"));

    // Roots, the home folder, the temporary folder and what holds them. Z:,
    // wine's view of the host's root, is removed from the test prefix; a
    // drive that does not exist is protected too.
    const std::string temp = p.tempFolder();
    char home[MAX_PATH] = {};
    GetEnvironmentVariableA("USERPROFILE", home, sizeof home);
    for (const std::string &kept : {std::string("C:\\"), std::string("c:"), std::string("C:\\."), std::string("Z:\\"),
                                    std::string(home), std::string(home) + "\\", std::string(home) + "\\..",
                                    temp, temp + "..\\" + fs::path(temp).parent_path().filename().string()}) {
        if (!p.isProtectedFolder(kept))
            check::Fail(__FILE__, __LINE__, "not protected: " + kept);
    }
    CHECK(!p.isProtectedFolder(dir + "tree2"));
    CHECK(!p.isProtectedFolder(temp + "QsApp"));
    writeText(temp + "qstest-canary.txt", "x");
    u.DeleteFolder(temp);
    CHECK(exists(temp + "qstest-canary.txt"));
    fs::remove(temp + "qstest-canary.txt");

    // A protected folder named by its short (8.3) name is still protected.
    const std::string longTemp = dir + "A long temporary folder\\";
    writeText(longTemp + "canary.txt", "x");
    char oldTmp[MAX_PATH] = {};
    const DWORD hadTmp = GetEnvironmentVariableA("TMP", oldTmp, sizeof oldTmp);
    SetEnvironmentVariableA("TMP", longTemp.c_str());
    CHECK_EQ(p.tempFolder(), longTemp);
    const std::string shortTemp = u.GetShortName(longTemp);
    CHECK(!shortTemp.empty() && shortTemp != longTemp);
    CHECK(p.isProtectedFolder(shortTemp));
    CHECK(p.isProtectedFolder(u.GetShortName(dir)));
    u.DeleteFolder(shortTemp);
    SetEnvironmentVariableA("TMP", hadTmp ? oldTmp : nullptr);
    CHECK(exists(longTemp + "canary.txt"));

    writeText(dir + "new.txt", "new");
    writeText(dir + "old.txt", "old");
    CHECK(p.copyFile(dir + "new.txt", dir + "old.txt"));
    CHECK_EQ(readText(dir + "old.txt"), "new");
    CHECK(!p.copyFile(dir + "missing.txt", dir + "old.txt"));

    CHECK(p.fileExists(dir + "old.txt"));
    CHECK(!p.fileExists(dir + "tree2"));
    CHECK(!p.fileExists(dir + "missing.txt"));
    CHECK(p.deleteFile(dir + "old.txt"));
    CHECK(!exists(dir + "old.txt"));
    CHECK(!p.deleteFile(dir + "old.txt"));
    CHECK(!p.deleteFile(dir + "tree2"));

    writeText(dir + "uninstall.cfg", "");
    CHECK(!p.findFile(dir, "UNINSTALL.CFG").empty());
    CHECK(p.findFile(dir, "install.cfg").empty());

    // Short names.
    writeText(dir + "A long folder name\\A long file name.text", "x");
    const std::string longName = dir + "A long folder name\\A long file name.text";
    const std::string shortName = u.GetShortName(longName);
    CHECK(!shortName.empty() && shortName != longName);
    char back[MAX_PATH] = {};
    GetLongPathNameA(shortName.c_str(), back, sizeof back);
    CHECK_EQ(std::string(back), longName);
    CHECK_EQ(u.GetShortName(dir + "missing.txt"), "");

    // The running program's file goes at the next restart.
    writeText(dir + "self.exe", "x");
    p.deleteAtRestart(dir + "self.exe");
    CHECK(exists(dir + "self.exe"));
    CHECK(contains(pendingRenames(), "\\??\\" + dir + "self.exe"));

    const std::string windows = u.GetWindowsFolder();
    CHECK(windows.size() > 1 && windows.back() == '\\' && windows != "\\");
    CHECK(fs::is_directory(windows + "system32"));
    CHECK(!temp.empty() && temp.back() == '\\' && fs::is_directory(temp));
    CHECK_EQ(u.GetPlatformId(), 2);

    // The running program's own path, and its folder with the separator.
    const std::string own = p.ownPath();
    CHECK(own.size() > 22 && samePath(own.substr(own.size() - 22), "\\tst_uninstall_win.exe"));
    CHECK_EQ(u.AppDir(), own.substr(0, own.size() - 21));

    // A folder with a blank in its name does not start a program named by
    // the part before the blank.
    fs::create_directories(dir + "My Temp");
    CHECK(p.copyFile(own, dir + "My Temp\\runner.exe"));
    CHECK(p.copyFile(own, dir + "My.exe"));
    // Its one argument arrives whole, a final backslash and all.
    CHECK(p.createProcess(dir + "My Temp\\runner.exe", "C:\\My Folder\\"));
    CHECK(appearsSoon(dir + "My Temp\\runner.exe.ran"));
    CHECK_EQ(readText(dir + "My Temp\\runner.exe.ran"), "C:\\My Folder\\");
    CHECK(!exists(dir + "My.exe.ran"));
    CHECK(!p.createProcess(dir + "missing.exe", "C:\\App"));
}

void testIni()
{
    TWinPlatform p;
    const std::string dir = scratch("ini");
    const std::string file = dir + "install.cfg";
    writeText(file, "[Settings]\r\nAppName = \"Quoted App\" \r\ninstalltype='Full'\r\nAppPath=C:\\old\r\n"
                    "[FullIcons]\r\nb=G;b.exe\r\na=\r\nB=G;other.exe\r\nc=G;\"x;y.exe\";z\r\n");
    TExInifile ini(p, file);
    CHECK_EQ(ini.ReadString("SETTINGS", "appname", "def"), "Quoted App");
    CHECK_EQ(ini.ReadString("Settings", "InstallType", "def"), "Full");
    CHECK_EQ(ini.ReadString("Settings", "Missing", "def"), "def");
    CHECK_EQ(ini.ReadString("Missing", "AppName", "def"), "def");

    std::vector<std::string> icons{"a=stale"};
    ini.ReadSectionValues("fullicons", icons);
    CHECK_EQ(icons, std::vector<std::string>({"B=G;b.exe", "c=G;\"x;y.exe\";z"}));
    CHECK_EQ(ExtractField(icons[1].substr(2), ';', 1), "x;y.exe");

    ini.WriteString("settings", "AppPath", "C:\\Program Files\\App");
    ini.WriteString("UnRegistry", "RootKey", "HKEY_CURRENT_USER");
    ini.Flush();
    // A copy taken at once holds both values.
    CHECK(p.copyFile(file, dir + "uninstall.cfg"));
    const TExInifile copy(p, dir + "uninstall.cfg");
    CHECK_EQ(copy.ReadString("Settings", "AppPath", ""), "C:\\Program Files\\App");
    CHECK_EQ(copy.ReadString("UnRegistry", "RootKey", ""), "HKEY_CURRENT_USER");
    CHECK_EQ(copy.ReadString("Settings", "AppName", ""), "Quoted App");

    // Values with blanks or quotes at their ends read back as written.
    for (const std::string &value : {std::string("C:\\App "), std::string(" C:\\App"), std::string("\"C:\\App\""),
                                     std::string("'App'")}) {
        ini.WriteString("Settings", "AppPath", value);
        CHECK_EQ(ini.ReadString("Settings", "AppPath", ""), value);
    }

    TExInifile nowhere(p, dir + "missing\\install.cfg");
    std::string error;
    try {
        nowhere.WriteString("Settings", "AppPath", "C:\\App");
    } catch (const std::runtime_error &e) {
        error = e.what();
    }
    CHECK_EQ(error, "Unable to write to " + dir + "missing\\install.cfg");
}

// A whole second stage as the copy in the temporary folder runs it, once for
// each answer.
void testSecondStage()
{
    const std::string dir = scratch("stage2");
    TWinPlatform real;
    const std::string programs = real.programsFolder();
    CHECK(!programs.empty());

    for (const bool yes : {false, true}) {
        const std::string name = yes ? "Qs Test Yes" : "Qs Test No";
        const std::string app = dir + "Program Files\\" + name;
        for (const char *file : {"app.exe", "help.txt", "data.db", "uninstall.exe", "install.cfg"})
            writeText(app + "\\" + file, "x");
        const std::string temp = dir + "Temp " + name + "\\";
        writeText(temp + "uninstall.exe", "x");
        writeText(temp + "uninstall.cfg",
                  "[Settings]\r\nAppName=" + name + "\r\nInstallType=Full\r\nAppPath=" + app + "\r\n"
                  "[FullInstall]\r\nproggroup=" + name + "\r\n"
                  "[FullIcons]\r\n1=Group;app.exe;App\r\n2=Group;\"help.txt\";Help\r\n3=Group;..\\outside.txt\r\n"
                  "[UnRegistry]\r\nRootKey=HKEY_CURRENT_USER\r\nOpenKey=Software\\QsTestVendor\\" + name
                  + "\r\nKeyValue=Path\r\n");
        writeText(dir + "Program Files\\outside.txt", "x");
        writeText(programs + "\\" + name + "\\" + name + ".lnk", "x");
        writeText(programs + "\\" + name + " Other\\Other.lnk", "x");
        setValue(THive::LocalMachine, UninstallKey + name, "DisplayName", name);
        setValue(THive::LocalMachine, UninstallKey + name + "\\Sub\\Deep", "x", "1");
        setValue(THive::CurrentUser, "Software\\QsTestVendor\\" + name, "Path", app);
        setValue(THive::CurrentUser, "Software\\QsTestVendor\\" + name, "Other", "kept");

        TAnsweredPlatform p;
        p.own = temp + "uninstall.exe";
        p.handed = app;
        p.answers = {yes};
        // Answered No, the entry leading out of the folder stays.
        CHECK_EQ(TUninstaller(p).Run(), yes ? 0 : 1);
        CHECK_EQ(p.boxes, std::vector<std::string>(
                              {"Uninstall: Do you wish to completely uninstall the application in " + app
                                   + " including any user-created data?",
                               yes ? "Finished: " + name + " has been Uninstalled."
                                   : "Error: " + name + " has not been completely uninstalled. These stay:\n" + app
                                         + "\\..\\outside.txt"}));
        CHECK(!valueExists(THive::CurrentUser, "Software\\QsTestVendor\\" + name, "Path"));
        CHECK(valueExists(THive::CurrentUser, "Software\\QsTestVendor\\" + name, "Other"));
        CHECK(!keyExists(THive::LocalMachine, UninstallKey + name));
        CHECK(!exists(programs + "\\" + name));
        CHECK(exists(programs + "\\" + name + " Other\\Other.lnk"));
        CHECK(!exists(temp + "uninstall.cfg"));
        CHECK(exists(temp + "uninstall.exe"));
        CHECK(contains(pendingRenames(), "\\??\\" + temp + "uninstall.exe"));
        CHECK(exists(dir + "Program Files\\outside.txt"));
        if (yes) {
            CHECK(!exists(app));
        } else {
            CHECK(!exists(app + "\\app.exe"));
            CHECK(!exists(app + "\\help.txt"));
            CHECK(exists(app + "\\data.db"));
            CHECK(exists(app + "\\uninstall.exe"));
            CHECK(exists(app + "\\install.cfg"));
        }
        fs::remove_all(programs + "\\" + name + " Other");
    }
    TUninstaller(real).DeleteKeyTree(THive::CurrentUser, "Software\\QsTestVendor");

    // Group names that Windows shortens to the programs folder itself: the
    // other groups in it stay, and the run says that its group did not go.
    writeText(programs + "\\Qs Canary\\Canary.lnk", "x");
    for (const std::string group : {"...", "\". .\"", "Qs Canary\\.."}) {
        writeText(dir + "Temp\\uninstall.exe", "x");
        writeText(dir + "Temp\\uninstall.cfg", "[Settings]\r\nAppName=Dots\r\n[Install]\r\nproggroup=" + group + "\r\n");
        TAnsweredPlatform p;
        p.own = dir + "Temp\\uninstall.exe";
        CHECK_EQ(TUninstaller(p).Run(), 1);
        CHECK_EQ(p.boxes, std::vector<std::string>(
                              {"Error: Dots has not been completely uninstalled. These stay:\n"
                               + (group.front() == '"' ? group.substr(1, group.size() - 2) : group)}));
        if (!exists(programs + "\\Qs Canary\\Canary.lnk"))
            check::Fail(__FILE__, __LINE__, "programs folder deleted for the group " + group);
        writeText(programs + "\\Qs Canary\\Canary.lnk", "x");
    }
    fs::remove_all(programs + "\\Qs Canary");

    // An installation folder with a part of dots names another folder, not
    // the one handed over: no question, nothing deleted in or around it,
    // and the run says so.
    for (const std::string &appPath : {dir + "Program Files\\Qs Kept\\..", dir + "Program Files\\Qs Kept\\..."}) {
        writeText(dir + "Program Files\\Qs Kept\\kept.txt", "x");
        writeText(dir + "Temp\\uninstall.exe", "x");
        writeText(dir + "Temp\\uninstall.cfg", "[Settings]\r\nAppName=Up\r\nAppPath=" + appPath
                                                 + "\r\n[Install]\r\nproggroup=\r\n[Icons]\r\n1=G;Qs Kept\\kept.txt\r\n"
                                                   "2=G;kept.txt\r\n");
        TAnsweredPlatform p;
        p.own = dir + "Temp\\uninstall.exe";
        p.handed = dir + "Program Files\\Qs Kept";
        p.answers = {true};
        CHECK_EQ(TUninstaller(p).Run(), 1);
        CHECK_EQ(p.boxes, std::vector<std::string>({"Error: The installation folder " + appPath
                                                    + " is not the folder the uninstaller was started from. Nothing "
                                                      "has been removed."}));
        if (!exists(dir + "Program Files\\Qs Kept\\kept.txt"))
            check::Fail(__FILE__, __LINE__, "deleted with AppPath " + appPath);
    }
}


const std::string ShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Points the Start menu at a folder of the test while it lives.
class TMenuFolder
{
public:
    explicit TMenuFolder(const std::string &folder)
        : m_old(TWinPlatform().regReadValue(THive::CurrentUser, ShellFolders, "Programs").value_or(""))
    {
        setValue(THive::CurrentUser, ShellFolders, "Programs", folder);
    }
    ~TMenuFolder() { setValue(THive::CurrentUser, ShellFolders, "Programs", m_old); }
    TMenuFolder(const TMenuFolder &) = delete;
    TMenuFolder &operator=(const TMenuFolder &) = delete;

private:
    std::string m_old;
};

// Sets TMP, where the system finds the temporary folder, while it lives.
class TTempFolder
{
public:
    explicit TTempFolder(const std::string &folder)
    {
        wchar_t old[MAX_PATH] = {};
        m_had = GetEnvironmentVariableW(L"TMP", old, MAX_PATH) > 0;
        m_old = old;
        SetEnvironmentVariableW(L"TMP", toPath(folder).c_str());
    }
    ~TTempFolder() { SetEnvironmentVariableW(L"TMP", m_had ? m_old.c_str() : nullptr); }
    TTempFolder(const TTempFolder &) = delete;
    TTempFolder &operator=(const TTempFolder &) = delete;

private:
    bool m_had = false;
    std::wstring m_old;
};

// A second stage started from folder with the configuration text; the
// answers to its questions in order.
std::unique_ptr<TAnsweredPlatform> secondStageIn(const std::string &folder, const std::string &config,
                                                 std::deque<bool> answers, int *exitCode)
{
    auto p = std::make_unique<TAnsweredPlatform>();
    writeText(folder + "uninstall.exe", "x");
    writeText(folder + "uninstall.cfg", config);
    p->own = folder + "uninstall.exe";
    // As a first stage hands it over: the AppPath of the configuration.
    const std::size_t at = config.find("AppPath=");
    if (at != std::string::npos) {
        p->handed = config.substr(at + 8, config.find("\r\n", at) - at - 8);
        if (p->handed.size() >= 2 && p->handed.front() == '"')
            p->handed = p->handed.substr(1, p->handed.size() - 2);
    }
    p->answers = std::move(answers);
    *exitCode = TUninstaller(*p).Run();
    return p;
}

std::string question(const std::string &appPath)
{
    return "Uninstall: Do you wish to completely uninstall the application in " + appPath
           + " including any user-created data?";
}

// The private folders in a temporary folder.
std::vector<std::string> privateFolders(const std::string &temp)
{
    std::vector<std::string> folders;
    for (const std::string &entry : treeOf(temp)) {
        const std::string folder = entry.substr(0, entry.find('\\'));
        if (folder.rfind(TUninstaller::PrivateFolderPrefix, 0) == 0
            && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

// Hostile and unlucky configurations: for each, every file outside the
// installation stays, and inside it exactly the expected ones.
void testHostile()
{
    const std::string dir = scratch("hostile");
    const std::string own = TWinPlatform().ownPath();
    int code = 0;

    // Wildcards in the installation folder, the group and the file names.
    writeText(dir + "Program Files\\Other\\keep.txt", "x");
    writeText(dir + "Program Files\\Qs Wild\\app.exe", "x");
    writeText(dir + "Program Files\\Qs Wild\\data.db", "x");
    writeText(dir + "Program Files\\Qs Wild\\install.cfg", "x");
    writeText(dir + "Menu\\Other Group\\o.lnk", "x");
    writeText(dir + "Menu\\Abc Defg\\a.lnk", "x");
    {
        const TMenuFolder menu(dir + "Menu");
        const std::vector<std::string> before = treeOf(dir);
        auto p = secondStageIn(dir + "Temp 1\\",
                               "[Settings]\r\nAppName=Wild\r\nAppPath=" + dir + "Program Files\\*\r\n[Install]\r\n"
                               "proggroup=*\r\n[Icons]\r\n1=G;*.exe\r\n",
                               {true}, &code);
        CHECK_EQ(code, 1);
        CHECK_EQ(p->boxes, std::vector<std::string>({"Error: " + dir + "Program Files\\* is a folder of the system or "
                                                     "of the user, not an installation folder. Nothing has been "
                                                     "removed."}));
        CHECK_EQ(treeOf(dir), changed(before, {}, {"Temp 1\\uninstall.exe"}));

        // "??? ????" is what an ANSI installer writes for a Cyrillic name.
        // Names with wildcards and device names name no file: they stay.
        p = secondStageIn(dir + "Temp 2\\",
                          "[Settings]\r\nAppName=Wild\r\nAppPath=" + dir + "Program Files\\Qs Wild\r\n[Install]\r\n"
                          "proggroup=??? ????\r\n[Icons]\r\n1=G;*\r\n2=G;app.ex?\r\n3=G;nul\r\n4=G;com1\r\n"
                          "5=G;con.txt\r\n6=G;LPT1\r\n7=G;app.exe\r\n",
                          {false}, &code);
        CHECK_EQ(code, 1);
        const std::string wild = dir + "Program Files\\Qs Wild\\";
        CHECK_EQ(p->boxes, std::vector<std::string>({question(dir + "Program Files\\Qs Wild"),
                                                     "Error: Wild has not been completely uninstalled. These stay:\n"
                                                     "??? ????\n" + wild + "*\n" + wild + "app.ex?\n" + wild + "nul\n"
                                                         + wild + "com1\n" + wild + "con.txt\n" + wild + "LPT1"}));
        CHECK_EQ(treeOf(dir), changed(before, {"Program Files\\Qs Wild\\app.exe"},
                                    {"Temp 1\\uninstall.exe", "Temp 2\\uninstall.exe"}));
    }

    // The home folder in every spelling is no installation folder, though
    // handed over so: no question, nothing in it deleted. Its Desktop leads
    // out of the prefix.
    wchar_t homeBuffer[MAX_PATH] = {};
    GetEnvironmentVariableW(L"USERPROFILE", homeBuffer, MAX_PATH);
    const std::string home = utf8(homeBuffer);
    writeText(home + "\\qs-canary.txt", "x");
    writeText(home + "\\Desktop\\qs-canary.txt", "x");
    std::string upper = home;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    std::string slashes = home;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    const std::string temp = TWinPlatform().tempFolder();
    for (const std::string &spelling : {"\\\\?\\" + home, "\\\\.\\" + home, "\\\\?\\" + home + "\\", home + ".",
                                        home + " .", slashes, upper, "\\\\?\\" + temp}) {
        TAnsweredPlatform probe;
        if (!probe.isProtectedFolder(spelling))
            check::Fail(__FILE__, __LINE__, "not protected: " + spelling);
        auto p = secondStageIn(dir + "Temp 3\\",
                               "[Settings]\r\nAppName=Home\r\nAppPath=\"" + spelling + "\"\r\n[Install]\r\nproggroup=\r\n",
                               {true}, &code);
        CHECK_EQ(code, 1);
        CHECK_EQ(p->boxes, std::vector<std::string>({"Error: " + spelling + " is a folder of the system or of the user, "
                                                     "not an installation folder. Nothing has been removed."}));
        if (!exists(home + "\\qs-canary.txt") || !exists(home + "\\Desktop\\qs-canary.txt"))
            check::Fail(__FILE__, __LINE__, "home folder deleted through " + spelling);
    }

    // A temporary folder with a blank, and copies planted in it: the first
    // stage starts its own copy, from a private folder, and nothing else.
    // Its "program" is this test program, which shows where it was started
    // by the file it leaves (see main).
    const std::string app = dir + "inst\\App\\";
    const std::string shared = dir + "My Temp\\";
    fs::create_directories(toPath(app));
    CHECK(CopyFileW(toPath(own).c_str(), toPath(app + "uninstall.exe").c_str(), FALSE));
    writeText(app + "install.cfg", "[Settings]\r\nAppName=App\r\n[Install]\r\nproggroup=\r\n");
    writeText(app + "app.exe", "x");
    fs::create_directories(toPath(shared));
    CHECK(CopyFileW(toPath(own).c_str(), toPath(shared + "uninstall.exe").c_str(), FALSE));
    CHECK(CopyFileW(toPath(own).c_str(), toPath(dir + "My.exe").c_str(), FALSE));
    writeText(shared + "uninstall.cfg", "[Settings]\r\nAppName=Other\r\nAppPath=" + dir + "Program Files\\Other\r\n");
    {
        const TTempFolder tmp(dir + "My Temp");
        for (int run = 0; run < 2; ++run) {
            TAnsweredPlatform p;
            p.own = app + "uninstall.exe";
            CHECK_EQ(TUninstaller(p).Run(), 0);
            CHECK_EQ(p.boxes, std::vector<std::string>());
        }
    }
    // Two runs at once: each has a folder of its own.
    const std::vector<std::string> folders = privateFolders(shared);
    CHECK_EQ(static_cast<int>(folders.size()), 2);
    for (const std::string &folder : folders) {
        CHECK(appearsSoon(shared + folder + "\\uninstall.exe.ran"));
        TWinPlatform real;
        const TExInifile copy(real, shared + folder + "\\uninstall.cfg");
        CHECK_EQ(copy.ReadString("Settings", "AppPath", ""), dir + "inst\\App");
    }
    CHECK(!exists(dir + "My.exe.ran"));
    CHECK(!exists(shared + "uninstall.exe.ran"));
    CHECK(readText(shared + "uninstall.cfg").find("Other") != std::string::npos);
    // The copy's second stage removes the installation, and its folder at
    // the next restart.
    if (!folders.empty()) {
        const std::string folder = shared + folders.front() + "\\";
        TAnsweredPlatform p;
        p.own = folder + "uninstall.exe";
        p.handed = dir + "inst\\App";
        p.answers = {true};
        CHECK_EQ(TUninstaller(p).Run(), 0);
        CHECK_EQ(p.boxes, std::vector<std::string>({question(dir + "inst\\App"), "Finished: App has been Uninstalled."}));
        CHECK(!exists(dir + "inst\\App"));
        CHECK(contains(pendingRenames(), "\\??\\" + shared + folders.front()));
        CHECK(exists(dir + "Program Files\\Other\\keep.txt"));
    }

    // No temporary folder: an error, and nothing changed anywhere, not in the
    // root of drive C: either.
    writeText(app + "install.cfg", "[Settings]\r\nAppName=App\r\n");
    CHECK(CopyFileW(toPath(own).c_str(), toPath(app + "uninstall.exe").c_str(), FALSE));
    {
        const TTempFolder tmp(dir + "missing");
        const std::vector<std::string> before = treeOf(dir);
        const std::vector<std::string> root = treeOf("C:\\");
        TAnsweredPlatform p;
        p.own = app + "uninstall.exe";
        CHECK_EQ(TUninstaller(p).Run(), 1);
        CHECK_EQ(p.boxes, std::vector<std::string>({"Application Error: There is no temporary folder."}));
        CHECK_EQ(treeOf(dir), before);
        CHECK_EQ(treeOf("C:\\"), root);
        CHECK_EQ(readText(app + "install.cfg"), "[Settings]\r\nAppName=App\r\n");
    }

    // A file in use cannot go: the run says that the installation is not
    // all gone.
    writeText(dir + "inst\\Busy\\app.exe", "x");
    writeText(dir + "inst\\Busy\\data.db", "x");
    writeText(dir + "inst\\Busy\\install.cfg", "x");
    {
        const HANDLE busy = CreateFileW(toPath(dir + "inst\\Busy\\data.db").c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        CHECK(busy != INVALID_HANDLE_VALUE);
        auto p = secondStageIn(dir + "Temp 4\\",
                               "[Settings]\r\nAppName=Busy\r\nAppPath=" + dir + "inst\\Busy\r\n[Install]\r\nproggroup=\r\n",
                               {true}, &code);
        CloseHandle(busy);
        CHECK_EQ(code, 1);
        CHECK_EQ(p->boxes, std::vector<std::string>({question(dir + "inst\\Busy"),
                                                     "Error: " + dir + "inst\\Busy could not be not deleted",
                                                     "Error: Busy has not been completely uninstalled. These stay:\n"
                                                         + dir + "inst\\Busy"}));
        CHECK(exists(dir + "inst\\Busy\\data.db"));
    }

    // A stored menu folder is never used: the group of that name in it stays.
    // A group name that is no text (a lone surrogate in a UTF-16 file) is
    // not taken for another program's name either.
    writeText(dir + "Menu\\Other Group\\o.lnk", "x");
    setValue(THive::LocalMachine, UninstallKey + "Qs \xEF\xBF\xBD", "DisplayName", "Other");
    writeText(dir + "inst\\Plain\\install.cfg", "x");
    {
        const TMenuFolder menu(dir + "Menu");
        auto p = secondStageIn(dir + "Temp 5\\",
                               "[Settings]\r\nAppName=Plain\r\nAppPath=" + dir + "inst\\Plain\r\n[Install]\r\n"
                               "proggroup=Other Group\r\n",
                               {false}, &code);
        CHECK_EQ(code, 0);
        CHECK(exists(dir + "Menu\\Other Group\\o.lnk"));
        std::string utf16 = "\xFF\xFE";
        for (const char c : std::string("[Settings]\r\nAppName=Bad\r\n[Install]\r\nproggroup=Qs @\r\n"))
            utf16 += c == '@' ? std::string("\x00\xD8", 2) : std::string(1, c) + '\0';
        p = secondStageIn(dir + "Temp 6\\", utf16, {}, &code);
        CHECK_EQ(code, 1);
        CHECK_EQ(p->boxes, std::vector<std::string>({"Error: Bad has not been completely uninstalled. These stay:\nQs \xFF"}));
        CHECK(keyExists(THive::LocalMachine, UninstallKey + "Qs \xEF\xBF\xBD"));
    }
    TWinPlatform real;
    TUninstaller(real).DeleteKeyTree(THive::LocalMachine, UninstallKey + "Qs \xEF\xBF\xBD");

    // A line of 1 MB: refused with a message before anything changes.
    writeText(dir + "inst\\Long\\app.exe", "x");
    writeText(dir + "inst\\Long\\install.cfg", "x");
    {
        const std::vector<std::string> before = treeOf(dir);
        auto p = secondStageIn(dir + "Temp 7\\",
                               "[Settings]\r\nAppName=Long\r\nAppPath=" + dir + "inst\\Long\r\n[Install]\r\n"
                               "proggroup=\r\n[Icons]\r\n1=G;app.exe;" + std::string(1024 * 1024, 'x') + "\r\n",
                               {false}, &code);
        CHECK_EQ(code, 1);
        CHECK_EQ(p->boxes, std::vector<std::string>({"Application Error: " + dir + "Temp 7\\uninstall.cfg holds a line "
                                                     "longer than 64 KiB; nothing has been changed."}));
        CHECK_EQ(treeOf(dir), changed(before, {}, {"Temp 7\\uninstall.cfg", "Temp 7\\uninstall.exe"}));
    }

    // An installation folder named outside the ANSI code page, in an ANSI
    // install.cfg.
    const std::string ru = dir + "inst\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0\\";
    fs::create_directories(toPath(ru));
    CHECK(CopyFileW(toPath(own).c_str(), toPath(ru + "uninstall.exe").c_str(), FALSE));
    writeText(ru + "install.cfg", "[Settings]\r\nAppName=Ru\r\nInstallType=Full\r\n[FullInstall]\r\nproggroup=\r\n"
                                  "[FullIcons]\r\n1=G;app.exe\r\n");
    writeText(ru + "app.exe", "x");
    writeText(ru + "data.db", "x");
    {
        const TTempFolder tmp(dir + "Temp Ru");
        fs::create_directories(toPath(dir + "Temp Ru"));
        TAnsweredPlatform first;
        first.own = ru + "uninstall.exe";
        CHECK_EQ(TUninstaller(first).Run(), 0);
        CHECK_EQ(first.boxes, std::vector<std::string>());
        CHECK_EQ(TExInifile(first, ru + "install.cfg").ReadString("Settings", "AppPath", ""), ru.substr(0, ru.size() - 1));
        CHECK_EQ(TExInifile(first, ru + "install.cfg").ReadString("Settings", "AppName", ""), "Ru");
        const std::vector<std::string> made = privateFolders(dir + "Temp Ru\\");
        CHECK_EQ(static_cast<int>(made.size()), 1);
        if (!made.empty()) {
            TAnsweredPlatform p;
            p.own = dir + "Temp Ru\\" + made.front() + "\\uninstall.exe";
            p.handed = ru.substr(0, ru.size() - 1);
            CHECK(appearsSoon(p.own + ".ran"));
            p.answers = {false};
            CHECK_EQ(TUninstaller(p).Run(), 0);
            CHECK_EQ(p.boxes, std::vector<std::string>({question(ru.substr(0, ru.size() - 1)),
                                                        "Finished: Ru has been Uninstalled."}));
            CHECK(!exists(ru + "app.exe"));
            CHECK(exists(ru + "data.db"));
        }
    }
}

// Links made by run.sh: inside the installation, leading out of it, and one
// to the home folder.
void testLinks()
{
    const std::string dir = "C:\\qstest-links\\";
    const std::string app = dir + "App\\";
    writeText(dir + "outside\\precious.txt", "x");
    writeText(dir + "outside\\deep\\deep.txt", "x");
    writeText(app + "app.exe", "x");
    writeText(app + "sub\\x.txt", "x");
    writeText(app + "install.cfg", "x");
    TWinPlatform p;
    CHECK(p.isProtectedFolder(dir + "homelink"));
    CHECK(!p.isProtectedFolder(app));
    const std::vector<std::string> before = treeOf(dir);
    CHECK_EQ(before, std::vector<std::string>({"App\\app.exe", "App\\filelink", "App\\install.cfg", "App\\linkdir",
                                               "App\\sub\\deeplink", "App\\sub\\x.txt", "cfglink.cfg", "hard.cfg",
                                               "homelink", "outside\\deep\\deep.txt", "outside\\precious.txt"}));
    int code = 0;

    // Listed names reached through a link stay; a listed link goes as a
    // link, and what it leads to stays.
    auto run = secondStageIn(dir + "Temp 1\\",
                             "[Settings]\r\nAppName=Links\r\nAppPath=" + dir + "App\r\n[Install]\r\nproggroup=\r\n"
                             "[Icons]\r\n1=G;linkdir\\precious.txt\r\n2=G;sub\\deeplink\\deep.txt\r\n3=G;filelink\r\n"
                             "4=G;app.exe\r\n",
                             {false}, &code);
    CHECK_EQ(code, 1);
    CHECK_EQ(run->boxes, std::vector<std::string>({question(dir + "App"),
                                                   "Error: Links has not been completely uninstalled. These stay:\n" + app
                                                       + "linkdir\\precious.txt\n" + app + "sub\\deeplink\\deep.txt"}));
    CHECK_EQ(treeOf(dir), changed(before, {"App\\app.exe", "App\\filelink"}, {"Temp 1\\uninstall.exe"}));

    // The whole folder goes, its links as links; what they lead to stays.
    run = secondStageIn(dir + "Temp 2\\",
                        "[Settings]\r\nAppName=Links\r\nAppPath=" + dir + "App\r\n[Install]\r\nproggroup=\r\n", {true},
                        &code);
    CHECK_EQ(code, 0);
    CHECK_EQ(run->boxes, std::vector<std::string>({question(dir + "App"), "Finished: Links has been Uninstalled."}));
    CHECK_EQ(treeOf(dir), changed(before, {"App\\app.exe", "App\\filelink", "App\\install.cfg", "App\\linkdir",
                                         "App\\sub\\deeplink", "App\\sub\\x.txt"},
                                {"Temp 1\\uninstall.exe", "Temp 2\\uninstall.exe"}));
    CHECK_EQ(readText(dir + "outside\\precious.txt"), "x");

    // install.cfg is written only as a plain file of its own: never through
    // a link nor a hard link (both made by run.sh), whatever they lead to.
    for (const char *name : {"cfglink.cfg", "hard.cfg"}) {
        std::string error;
        try {
            TExInifile(p, dir + name).WriteString("Settings", "AppPath", "C:\\App");
        } catch (const std::runtime_error &e) {
            error = e.what();
        }
        CHECK_EQ(error, "Unable to write to " + dir + name);
    }
    CHECK_EQ(readText(dir + "outside\\precious.txt"), "x");

    // A link to the home folder is the home folder, though handed over.
    wchar_t home[MAX_PATH] = {};
    GetEnvironmentVariableW(L"USERPROFILE", home, MAX_PATH);
    writeText(utf8(home) + "\\qs-canary.txt", "x");
    run = secondStageIn(dir + "Temp 3\\",
                        "[Settings]\r\nAppName=Home\r\nAppPath=" + dir + "homelink\r\n[Install]\r\nproggroup=\r\n",
                        {true}, &code);
    CHECK_EQ(run->boxes, std::vector<std::string>({"Error: " + dir + "homelink is a folder of the system or of the "
                                                   "user, not an installation folder. Nothing has been removed."}));
    CHECK(exists(utf8(home) + "\\qs-canary.txt"));
    CHECK(exists(dir + "homelink"));
}


// 100,000 listed files in a folder of their own, made by run.sh (wine
// looks through a whole folder for every new name): every one goes, and
// nothing else.
void testMany()
{
    const std::string dir = "C:\\qstest-many\\";
    writeText(dir + "Many\\install.cfg", "x");
    writeText(dir + "outside\\f1", "x");
    const std::vector<std::string> before = treeOf(dir);
    CHECK_EQ(static_cast<int>(before.size()), 100002);
    std::string config = "[Settings]\r\nAppName=Many\r\nAppPath=" + dir + "Many\r\n[Install]\r\nproggroup=\r\n[Icons]\r\n";
    std::vector<std::string> listed;
    for (int i = 0; i < 100000; ++i) {
        listed.push_back("Many\\many\\f" + std::to_string(i));
        config += std::to_string(i) + "=G;many\\f" + std::to_string(i) + "\r\n";
    }
    int code = 0;
    const auto p = secondStageIn(dir + "Temp\\", config, {false}, &code);
    CHECK_EQ(code, 0);
    CHECK_EQ(p->boxes, std::vector<std::string>({question(dir + "Many"), "Finished: Many has been Uninstalled."}));
    CHECK_EQ(treeOf(dir), changed(before, listed, {"Temp\\uninstall.exe"}));
}

// A bind mount of a folder outside the installation and a file system in
// memory inside it, both mounted by run.sh: neither is entered, all else of
// the installation goes, and the run says what stays.
void testMounts()
{
    const std::string dir = "C:\\qstest-mounts\\";
    const std::string app = dir + "App";
    writeText(app + "\\install.cfg", "x");
    writeText(app + "\\sub\\app.exe", "x");
    int code = 0;
    const auto p = secondStageIn(dir + "Temp\\",
                                 "[Settings]\r\nAppName=Mounts\r\nAppPath=" + app + "\r\n[Install]\r\nproggroup=\r\n",
                                 {true}, &code);
    CHECK_EQ(code, 1);
    CHECK_EQ(p->boxes, std::vector<std::string>({question(app), "Error: " + app + " could not be not deleted",
                                                 "Error: Mounts has not been completely uninstalled. These stay:\n" + app}));
    // Wine shows the root of the file system in memory as a junction, which
    // the listing does not enter.
    CHECK_EQ(treeOf(dir), std::vector<std::string>({"App\\bound\\precious.txt", "App\\sub\\memory", "Temp\\uninstall.exe",
                                                  "outside\\precious.txt"}));
    CHECK_EQ(readText(app + "\\sub\\memory\\kept.txt"), "x");
}

// The files below folder with their contents.
std::vector<std::string> snapshot(const std::string &folder)
{
    std::vector<std::string> files = treeOf(folder);
    for (std::string &file : files)
        file += ": " + readText(folder + file);
    return files;
}

// While the second stage deletes, a folder of the installation keeps being
// exchanged with a link to a folder outside it whose names are those of the
// installation's files, by the host's helper "exchange" (run.sh clears what
// it leaves). Whatever the timing, nothing outside changes, and the closing
// message tells whether the installation went.
void testRace()
{
    const std::string dir = scratch("race");
    for (int i = 0; i < 50; ++i)
        writeText(dir + "outside\\f" + std::to_string(i), "kept");
    writeText(dir + "outside\\deep\\kept.txt", "kept");
    const std::vector<std::string> outside = snapshot(dir + "outside\\");
    for (int run = 0; run < 20; ++run) {
        const std::string name = "App" + std::to_string(run);
        const std::string app = dir + "inst\\" + name;
        // Listed files in the folder that is exchanged, for the answer No.
        std::string config = "[Settings]\r\nAppName=Race\r\nAppPath=" + app
                             + "\r\n[Install]\r\nproggroup=\r\n[Icons]\r\n";
        for (int i = 0; i < 300; ++i) {
            writeText(app + "\\sub\\f" + std::to_string(i), "x");
            config += std::to_string(i) + "=G;sub\\f" + std::to_string(i) + "\r\n";
        }
        writeText(app + "\\install.cfg", "x");
        std::wstring line = toPath("exchange " + name + "/sub " + name + "/swap ../../outside").wstring();
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        CHECK(CreateProcessW(L"C:\\qs\\exchange", line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             toPath(dir + "inst").c_str(), &startup, &process));
        for (const HANDLE handle : {process.hProcess, process.hThread}) {
            if (handle)
                CloseHandle(handle);
        }
        CHECK(appearsSoon(app + "\\swap"));
        const bool yes = run % 2 == 0;
        int code = 0;
        const auto p = secondStageIn(dir + "Temp\\", config, {yes}, &code);
        writeText(dir + "inst\\stop", "");
        for (int i = 0; i < 100 && exists(dir + "inst\\stop"); ++i)
            Sleep(100);
        CHECK(!exists(dir + "inst\\stop"));

        if (snapshot(dir + "outside\\") != outside)
            check::Fail(__FILE__, __LINE__, "run " + std::to_string(run) + " changed files outside");
        // The listed files in whichever of the two names the folder ended;
        // the link is listed, never entered.
        const std::vector<std::string> left = treeOf(app + "\\");
        const bool listedLeft = std::any_of(left.begin(), left.end(), [](const std::string &entry) {
            return entry.rfind("sub\\", 0) == 0 || entry.rfind("swap\\", 0) == 0;
        });
        const bool allGone = yes ? !exists(app) : !listedLeft;
        CHECK_EQ(code, allGone ? 0 : 1);
        CHECK_EQ(contains(p->boxes.back(), "Race has been Uninstalled."), allGone);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Started without a group, as a first stage under test starts its copy,
    // the program leaves "<its own path>.ran" and ends.
    // It holds the mark of its folder a while, as a running copy does.
    if (argc == 1 || std::string(argv[1]).find('\\') != std::string::npos) {
        writeText(TWinPlatform().ownPath() + ".ran", argc > 1 ? argv[1] : "");
        Sleep(3000);
        return 0;
    }
    return check::Run(argc, argv,
                      {{"registry", testRegistry},
                       {"files", testFiles},
                       {"ini", testIni},
                       {"secondstage", testSecondStage},
                       {"hostile", testHostile},
                       {"links", testLinks},
                       {"race", testRace},
                       {"mounts", testMounts},
                       {"many", testMany}});
}
