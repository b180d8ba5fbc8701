#include "uninstall.h"

#include "exini.h"
#include "wholefile.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

namespace {

const std::string UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string ExplorerKey = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer";

bool IsSep(char c)
{
    return c == PathSep || c == '/';
}

// Either separator, whichever system a name was written for.
bool IsAnySep(char c)
{
    return c == '\\' || c == '/';
}

// A name part that Windows shortens to nothing, "." or "..": it drops the
// dots and blanks that end a name, so "..." or " " name the folder itself.
bool IsDotsAndBlanks(const std::string &part)
{
    return part.find_first_not_of(". ") == std::string::npos;
}

// folder + separator + name, without doubling a separator that folder ends in.
std::string Join(const std::string &folder, const std::string &name)
{
    return !folder.empty() && IsSep(folder.back()) ? folder + name : folder + PathSep + name;
}

std::string Trim(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The parts of name between separators of either kind, empty ones left out.
std::vector<std::string> Parts(const std::string &name)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsAnySep(name[end]))
            ++end;
        if (end > start)
            parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool HasWildcard(const std::string &name)
{
    return name.find_first_of("*?") != std::string::npos;
}

// Windows takes these names, with any extension and blanks after them, for
// devices, in every folder.
bool IsDeviceName(const std::string &part)
{
    std::string base = part.substr(0, part.find('.'));
    while (!base.empty() && (base.back() == ' ' || base.back() == ':'))
        base.pop_back();
    for (char &c : base)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (base == "con" || base == "prn" || base == "aux" || base == "nul" || base == "conin$" || base == "conout$")
        return true;
    const std::string prefix = base.substr(0, 3);
    if (prefix != "com" && prefix != "lpt")
        return false;
    const std::string number = base.substr(3);
    // A digit, or a superscript one, two or three in UTF-8.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9')
           || number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

// The length of the root that path begins with, or npos when it begins with
// none: "/" on Linux; on Windows "C:\", "\\server\" (the share's name is the
// first part) and these after "\\?\" or "\\.\", or "\\?\UNC\".
std::size_t RootLength(const std::string &path)
{
#ifdef _WIN32
    std::size_t prefix = 0;
    if (path.size() >= 4 && IsAnySep(path[0]) && IsAnySep(path[1]) && (path[2] == '?' || path[2] == '.')
        && IsAnySep(path[3])) {
        prefix = 4;
        if (path.size() >= 8 && SameText(path.substr(4, 3), "UNC") && IsAnySep(path[7]))
            return path.size() > 8 && !IsAnySep(path[8]) ? 8 : std::string::npos;
    }
    const char letter = path.size() > prefix ? path[prefix] : '\0';
    if (path.size() >= prefix + 3 && path[prefix + 1] == ':' && IsAnySep(path[prefix + 2])
        && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return prefix + 3;
    if (prefix == 0 && path.size() > 2 && IsAnySep(path[0]) && IsAnySep(path[1]) && !IsAnySep(path[2]))
        return 2;
    return std::string::npos;
#else
    return !path.empty() && path.front() == '/' ? 1 : std::string::npos;
#endif
}

} // namespace

bool IsNameInside(const std::string &name)
{
    if (name.empty() || IsAnySep(name.front()) || (name.size() > 1 && name[1] == ':'))
        return false;
    const std::vector<std::string> parts = Parts(name);
    return std::none_of(parts.begin(), parts.end(), [](const std::string &part) {
               return part != "." && IsDotsAndBlanks(part);
           })
           && std::any_of(parts.begin(), parts.end(), [](const std::string &part) { return part != "."; });
}

bool IsPlainFileName(const std::string &name)
{
    const std::vector<std::string> parts = Parts(name);
    return IsNameInside(name) && !HasWildcard(name) && std::none_of(parts.begin(), parts.end(), IsDeviceName);
}

bool IsFullPath(const std::string &path)
{
    const std::size_t root = RootLength(path);
    if (root == std::string::npos)
        return false;
    const std::vector<std::string> parts = Parts(path.substr(root));
    return std::none_of(parts.begin(), parts.end(),
                        [](const std::string &part) { return IsDotsAndBlanks(part) || HasWildcard(part); });
}

bool IsRootPath(const std::string &path)
{
    const std::size_t root = RootLength(path);
    // "\\server\share\" is a root: its first two parts name the server and the share.
    const std::size_t rootParts = root == 2 || (root == 8 && path.size() > 8) ? 2 : 0;
    return IsFullPath(path) && Parts(path.substr(root)).size() <= rootParts;
}

TUninstaller::TUninstaller(TUninstallPlatform &platform)
    : m_platform(platform)
{
    const std::string own = m_platform.ownPath();
    std::size_t sep = own.size();
    while (sep > 0 && !IsSep(own[sep - 1]))
        --sep;
    m_appDir = own.substr(0, sep);
}

int TUninstaller::Run()
{
    try {
        // An empty folder would be the current one, whose files are not ours.
        if (m_appDir.empty())
            throw std::runtime_error("The program's own folder is unknown.");
        if (const std::string cfg = m_platform.findFile(m_appDir, "uninstall.cfg"); !cfg.empty())
            return SecondStage(cfg) ? 0 : 1;
        if (const std::string installCfg = m_platform.findFile(m_appDir, "install.cfg"); !installCfg.empty())
            FirstStage(installCfg);
        else
            m_platform.messageBox("This file may be deleted", "OK To Delete", TButtons::Ok);
        return 0;
    } catch (const std::exception &e) {
        m_platform.messageBox(e.what(), "Application Error", TButtons::Ok);
        return 1;
    }
}

void TUninstaller::FirstStage(const std::string &configFile)
{
    // A folder of its own for each run: whatever another program or an
    // earlier run left in the shared temporary folder is never started or
    // read, and two runs at once do not meet.
    std::string temp = m_platform.tempFolder();
    if (temp.empty())
        throw std::runtime_error("There is no temporary folder.");
    if (!IsSep(temp.back()))
        temp += PathSep;
    if (!IsFullPath(temp) || IsRootPath(temp))
        throw std::runtime_error("The temporary folder " + temp + " cannot be used.");
    const std::string folder = m_platform.makePrivateFolder(temp, PrivateFolderPrefix);
    if (folder.empty())
        throw std::runtime_error("The temporary folder " + temp + " cannot be used.");

    try {
        // The installation folder without its final separator; a root keeps it.
        std::string appPath = m_appDir;
        if (!IsRootPath(appPath))
            appPath.pop_back();
        TExInifile ini(m_platform, configFile);
        ini.WriteString("Settings", "AppPath", appPath);
        // The copy below must hold the new value.
        ini.Flush();
        for (const auto &[from, to] : {std::pair(m_platform.ownPath(), folder + "uninstall.exe"),
                                       std::pair(configFile, folder + "uninstall.cfg")}) {
            if (!m_platform.copyFile(from, to))
                throw std::runtime_error("Unable to copy " + from + " to " + to);
        }
    } catch (const std::exception &) {
        DeleteFolder(folder);
        throw;
    }
    if (!RunProgram(folder + "uninstall.exe"))
        DeleteFolder(folder);
}

bool TUninstaller::SecondStage(const std::string &configFile)
{
    m_complete = true;
    const TExInifile ini(m_platform, configFile);
    const std::string appName = ini.ReadString("Settings", "AppName", {});
    const std::string installType = ini.ReadString("Settings", "InstallType", {});
    m_groupName = ini.ReadString(installType + "Install", "proggroup", appName);
    // The first stage writes a full path; any other one would lead to the
    // current folder, out of the installation or, with wildcards, to other
    // folders, so nothing in it is deleted.
    std::string appPath = ini.ReadString("Settings", "AppPath", {});
    if (!IsFullPath(appPath)) {
        m_complete = appPath.empty();
        appPath.clear();
    }
    const std::string rootKey = ini.ReadString("UnRegistry", "RootKey", {});
    const std::string openKey = ini.ReadString("UnRegistry", "OpenKey", {});
    const std::string keyValue = ini.ReadString("UnRegistry", "KeyValue", {});

    if (!rootKey.empty() && !openKey.empty() && !keyValue.empty()) {
        const THive hive = rootKey == "HKEY_LOCAL_MACHINE" ? THive::LocalMachine : THive::CurrentUser;
        m_platform.regDeleteValue(hive, openKey, keyValue);
    }

    // A group name like "\" or ".." would name the whole list of installed
    // programs.
    if (IsNameInside(m_groupName))
        DeleteKeyTree(THive::LocalMachine, UninstallKey + m_groupName);
    if (!m_groupName.empty() && !DeleteProgramGroup())
        m_complete = false;

    // A root, the home folder or the temporary folder is never deleted as a
    // whole, so for those only the listed files go, without asking.
    bool wholeFolder = false;
    if (!appPath.empty() && !m_platform.isProtectedFolder(appPath)
        && m_platform.messageBox("Do you wish to completely uninstall the application in " + appPath
                                     + " including any user-created data?",
                                 "Uninstall", TButtons::YesNo)) {
        if (!DeleteFolder(appPath))
            NotDeleted(appPath);
        wholeFolder = true;
    }
    if (!wholeFolder) {
        std::vector<std::string> icons;
        ini.ReadSectionValues(installType + "Icons", icons);
        for (const std::string &line : icons) {
            // A name leading out of the folder, a device or a wildcard, or
            // one reached through a link, names no file of the installation.
            const std::string fileName = ExtractField(line.substr(line.find('=') + 1), ';', 1);
            if (appPath.empty() || !IsPlainFileName(fileName) || PassesThroughLink(appPath, fileName))
                continue;
            const std::string file = Join(appPath, fileName);
            if (m_platform.fileExists(file) && !m_platform.deleteFile(file))
                NotDeleted(file);
        }
    }

    if (!m_platform.deleteFile(configFile))
        m_platform.messageBox(configFile + " could not be not deleted", "Error", TButtons::Ok);
    RemoveSelf();
    if (m_complete)
        m_platform.messageBox(appName + " has been Uninstalled.", "Finished", TButtons::Ok);
    else
        m_platform.messageBox(appName + " has not been completely uninstalled.", "Error", TButtons::Ok);
    return m_complete;
}

void TUninstaller::NotDeleted(const std::string &path)
{
    m_platform.messageBox(path + " could not be not deleted", "Error", TButtons::Ok);
    m_complete = false;
}

bool TUninstaller::PassesThroughLink(const std::string &folder, const std::string &name)
{
    const std::vector<std::string> parts = Parts(name);
    std::string path = folder;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        path = Join(path, parts[i]);
        if (m_platform.isLink(path))
            return true;
    }
    return false;
}

void TUninstaller::RemoveSelf()
{
    const std::string own = m_platform.ownPath();
    if (GetPlatformId() == 2) {
        m_platform.deleteAtRestart(own);
        // The private folder the first stage made for this run goes after
        // the files in it; any other folder stays.
        const std::vector<std::string> parts = Parts(m_appDir);
        if (!parts.empty() && parts.back().rfind(PrivateFolderPrefix, 0) == 0)
            m_platform.deleteAtRestart(m_appDir.substr(0, m_appDir.size() - 1));
        return;
    }
    // Windows 95, 98 and Me delete the files named in WININIT.INI's
    // "[rename]" section at the next start: the line goes at the end of that
    // section, wherever it stands, or into a new one at the file's end.
    const std::string wininit = GetWindowsFolder() + "WININIT.INI";
    std::vector<std::string> lines;
    if (m_platform.fileExists(wininit))
        lines = SplitLines(m_platform.readFile(wininit));
    const std::string line = "NUL=" + GetShortName(own);
    const auto header = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string &l) { return SameText(Trim(l), "[rename]"); });
    if (header == lines.end()) {
        lines.push_back("[rename]");
        lines.push_back(line);
    } else {
        auto end = std::find_if(header + 1, lines.end(), [](const std::string &l) {
            const std::string t = Trim(l);
            return !t.empty() && t.front() == '[';
        });
        while (end - 1 != header && Trim(*(end - 1)).empty())
            --end;
        lines.insert(end, line);
    }
    std::string text;
    for (const std::string &l : lines)
        text += l + "\r\n";
    m_platform.writeFile(wininit, text);
}

bool TUninstaller::DeleteFolder(std::string path)
{
    if (!path.empty() && IsSep(path.back()))
        path.pop_back();
    if (path.empty())
        return true;
    return !m_platform.isProtectedFolder(path) && m_platform.shellDelete(path);
}

bool TUninstaller::DeleteProgramGroup()
{
    m_platform.regCreateKey(THive::CurrentUser, ExplorerKey);
    std::string programs = m_platform.regReadValue(THive::CurrentUser, ExplorerKey + "\\Shell Folders", "Programs")
                               .value_or(std::string());
    if (programs.empty())
        programs = m_platform.defaultProgramsFolder();
    // Without a menu folder there is no group to delete.
    if (!IsFullPath(programs))
        return true;
    // Only a folder inside the Start-menu programs folder is deleted.
    if (!IsPlainFileName(m_groupName) || PassesThroughLink(programs, m_groupName))
        return false;
    const std::string group = Join(programs, m_groupName);
    if (DeleteFolder(group))
        return true;
    NotDeleted(group);
    return false;
}

void TUninstaller::DeleteKeyTree(THive hive, const std::string &key)
{
    const std::vector<std::string> subKeys = m_platform.regSubKeys(hive, key);
    for (auto sub = subKeys.rbegin(); sub != subKeys.rend(); ++sub)
        DeleteKeyTree(hive, key + '\\' + *sub);
    m_platform.regDeleteKey(hive, key);
}

bool TUninstaller::RunProgram(const std::string &program)
{
    if (m_platform.createProcess(program))
        return true;
    m_platform.messageBox("Failed to execute program.", "Error", TButtons::Ok);
    return false;
}

std::string TUninstaller::GetWindowsFolder()
{
    std::string folder = m_platform.windowsFolder();
    if (!folder.empty() && !IsSep(folder.back()))
        folder += PathSep;
    return folder;
}

std::string TUninstaller::GetShortName(const std::string &path)
{
    return m_platform.shortPath(path);
}

int TUninstaller::GetPlatformId()
{
    return m_platform.platformId();
}
