#include "uninstall.h"

#include "exini.h"
#include "wholefile.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

namespace {

const std::string UninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

bool isSep(char c)
{
    return c == PathSep || c == '/';
}

// Either separator, whichever system a name was written for.
bool isAnySep(char c)
{
    return c == '\\' || c == '/';
}

// A name part that Windows shortens to nothing, "." or "..": it drops the
// dots and blanks that end a name, so "..." or " " name the folder itself.
bool isDotsAndBlanks(const std::string &part)
{
    return part.find_first_not_of(". ") == std::string::npos;
}

// folder + separator + name, without doubling a separator that folder ends in.
std::string join(const std::string &folder, const std::string &name)
{
    return !folder.empty() && isSep(folder.back()) ? folder + name : folder + PathSep + name;
}

std::string trim(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The parts of name between separators of either kind, empty ones left out.
std::vector<std::string> partsOf(const std::string &name)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isAnySep(name[end]))
            ++end;
        if (end > start)
            parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Wildcards mean something to the Windows file functions only.
bool hasWildcard(const std::string &name)
{
#ifdef _WIN32
    return name.find_first_of("*?") != std::string::npos;
#else
    (void)name;
    return false;
#endif
}

#ifdef _WIN32
// Windows takes these names, with any extension and blanks after them, for
// devices, in every folder.
bool isDeviceName(const std::string &part)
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
#endif

// The length of the root that path begins with, or npos when it begins with
// none: "/" on Linux; on Windows "C:\", "\\server\" (the share's name is the
// first part) and these after "\\?\" or "\\.\", or "\\?\UNC\".
std::size_t rootLength(const std::string &path)
{
#ifdef _WIN32
    std::size_t prefix = 0;
    if (path.size() >= 4 && isAnySep(path[0]) && isAnySep(path[1]) && (path[2] == '?' || path[2] == '.')
        && isAnySep(path[3])) {
        prefix = 4;
        if (path.size() >= 8 && SameText(path.substr(4, 3), "UNC") && isAnySep(path[7]))
            return path.size() > 8 && !isAnySep(path[8]) ? 8 : std::string::npos;
    }
    const char letter = path.size() > prefix ? path[prefix] : '\0';
    if (path.size() >= prefix + 3 && path[prefix + 1] == ':' && isAnySep(path[prefix + 2])
        && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return prefix + 3;
    if (prefix == 0 && path.size() > 2 && isAnySep(path[0]) && isAnySep(path[1]) && !isAnySep(path[2]))
        return 2;
    return std::string::npos;
#else
    return !path.empty() && path.front() == '/' ? 1 : std::string::npos;
#endif
}

} // namespace

bool IsPlainText(const std::string &text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence, and the range of its second byte that
        // keeps out overlong forms, surrogates and values past U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        // C1 control characters, U+0080 to U+009F.
        if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return false;
        i += length;
    }
    return true;
}

bool IsNameInside(const std::string &name)
{
    if (name.empty() || isAnySep(name.front()) || (name.size() > 1 && name[1] == ':'))
        return false;
    const std::vector<std::string> parts = partsOf(name);
    return std::none_of(parts.begin(), parts.end(), [](const std::string &part) {
               return part != "." && isDotsAndBlanks(part);
           })
           && std::any_of(parts.begin(), parts.end(), [](const std::string &part) { return part != "."; });
}

bool IsPlainFileName(const std::string &name)
{
    if (!IsNameInside(name) || !IsPlainText(name) || hasWildcard(name))
        return false;
#ifdef _WIN32
    const std::vector<std::string> parts = partsOf(name);
    return std::none_of(parts.begin(), parts.end(), isDeviceName);
#else
    return true;
#endif
}

bool IsOneName(const std::string &name)
{
    return IsPlainFileName(name) && std::none_of(name.begin(), name.end(), isAnySep);
}

bool IsFullPath(const std::string &path)
{
    const std::size_t root = rootLength(path);
    if (root == std::string::npos || !IsPlainText(path))
        return false;
    const std::vector<std::string> parts = partsOf(path.substr(root));
    return std::none_of(parts.begin(), parts.end(),
                        [](const std::string &part) { return isDotsAndBlanks(part) || hasWildcard(part); });
}

bool IsRootPath(const std::string &path)
{
    const std::size_t root = rootLength(path);
    // "\\server\share\" is a root: its first two parts name the server and the share.
    const std::size_t rootParts = root == 2 || (root == 8 && path.size() > 8) ? 2 : 0;
    return IsFullPath(path) && partsOf(path.substr(root)).size() <= rootParts;
}

TUninstaller::TUninstaller(TUninstallPlatform &platform)
    : m_platform(platform)
{
    const std::string own = m_platform.ownPath();
    std::size_t sep = own.size();
    while (sep > 0 && !isSep(own[sep - 1]))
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

void TUninstaller::CheckConfig(const std::string &configFile)
{
    const std::string bytes = m_platform.readFile(configFile);
    // A UTF-16 file takes two bytes a character.
    const bool wide = bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0;
    const std::size_t most = wide ? 2 * MaxLine : MaxLine;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        if (end - start > most)
            throw std::runtime_error(configFile + " holds a line longer than 64 KiB; nothing has been changed.");
        start = end + 1;
    }
}

void TUninstaller::FirstStage(const std::string &configFile)
{
    // The installation folder without its final separator; a root keeps it.
    std::string appPath = m_appDir;
    if (!IsRootPath(appPath))
        appPath.pop_back();
    // A name the second stage could not take for the same folder again.
    if (!IsFullPath(appPath))
        throw std::runtime_error("The installation folder " + appPath + " has a name that cannot be used.");
    CheckConfig(configFile);

    // A folder of its own for each run: whatever another program or an
    // earlier run left in the shared temporary folder is never started or
    // read, and two runs at once do not meet.
    std::string temp = m_platform.tempFolder();
    if (temp.empty())
        throw std::runtime_error("There is no temporary folder.");
    if (!isSep(temp.back()))
        temp += PathSep;
    if (!IsFullPath(temp) || IsRootPath(temp))
        throw std::runtime_error("The temporary folder " + temp + " cannot be used.");
    // Private folders of runs that were stopped half-way.
    m_platform.removeStaleFolders(temp, PrivateFolderPrefix);
    const std::string folder = m_platform.makePrivateFolder(temp, PrivateFolderPrefix);
    if (folder.empty())
        throw std::runtime_error("The temporary folder " + temp + " cannot be used.");

    try {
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
    // The folder goes with the start as well: the second stage deletes
    // only when the file names the same one.
    if (!RunProgram(folder + "uninstall.exe", appPath))
        DeleteFolder(folder);
}

std::string TUninstaller::RefusedFolder(const std::string &appPath)
{
    const std::string handed = m_platform.handedFolder();
    if (handed.empty() || appPath != handed)
        return "The installation folder " + appPath + " is not the folder the uninstaller was started from.";
    if (!IsFullPath(appPath) || m_platform.isProtectedFolder(appPath))
        return appPath + " is a folder of the system or of the user, not an installation folder.";
    if (!m_platform.isInstallation(appPath))
        return appPath + " no longer holds install.cfg.";
    return {};
}

bool TUninstaller::Refuse(const std::string &why, const std::string &configFile)
{
    m_platform.messageBox(why + " Nothing has been removed.", "Error", TButtons::Ok);
    RemoveCopy(configFile);
    return false;
}

void TUninstaller::RemoveCopy(const std::string &configFile)
{
    if (!m_platform.deleteFile(configFile))
        m_platform.messageBox(configFile + " could not be not deleted", "Error", TButtons::Ok);
    RemoveSelf();
}

bool TUninstaller::SecondStage(const std::string &configFile)
{
    m_left.clear();
    CheckConfig(configFile);
    const TExInifile ini(m_platform, configFile);
    const std::string appName = ini.ReadString("Settings", "AppName", {});
    const std::string installType = ini.ReadString("Settings", "InstallType", {});
    m_groupName = ini.ReadString(installType + "Install", "proggroup", appName);
    // Only the folder the first stage ran from, handed over with the start
    // and written into the file alike, is deleted in.
    const std::string appPath = ini.ReadString("Settings", "AppPath", {});
    if (!appPath.empty()) {
        if (const std::string why = RefusedFolder(appPath); !why.empty())
            return Refuse(why, configFile);
    }
    const std::string rootKey = ini.ReadString("UnRegistry", "RootKey", {});
    const std::string openKey = ini.ReadString("UnRegistry", "OpenKey", {});
    const std::string keyValue = ini.ReadString("UnRegistry", "KeyValue", {});

    // The question comes before any change: a run stopped while it is open
    // has changed nothing.
    const bool wholeFolder = !appPath.empty()
                             && m_platform.messageBox("Do you wish to completely uninstall the application in "
                                                          + appPath + " including any user-created data?",
                                                      "Uninstall", TButtons::YesNo);

    // Bytes that are no UTF-8 would be read as another key's name.
    if (!rootKey.empty() && !openKey.empty() && !keyValue.empty() && IsPlainText(openKey) && IsPlainText(keyValue)) {
        const THive hive = rootKey == "HKEY_LOCAL_MACHINE" ? THive::LocalMachine : THive::CurrentUser;
        m_platform.regDeleteValue(hive, openKey, keyValue);
    }
    // One plain name: "\", ".." or an invalid byte would name the whole
    // list of installed programs, or another program's key.
    if (!m_groupName.empty()) {
        if (IsOneName(m_groupName))
            DeleteKeyTree(THive::LocalMachine, UninstallKey + m_groupName);
        DeleteProgramGroup();
    }

    if (wholeFolder) {
        if (!DeleteFolder(appPath))
            NotDeleted(appPath);
    } else if (!appPath.empty()) {
        std::vector<std::string> icons;
        ini.ReadSectionValues(installType + "Icons", icons);
        for (const std::string &line : icons) {
            const std::string fileName = ExtractField(line.substr(line.find('=') + 1), ';', 1);
            if (fileName.empty())
                continue;
            // A name leading out of the folder, a device or a wildcard names
            // no file of the installation; one reached through a link or a
            // mount, or a folder, is not removed. Either stays.
            const std::string file = join(appPath, fileName);
            Removed(IsPlainFileName(fileName) ? m_platform.removeBelow(appPath, fileName, false) : TRemoval::Kept,
                    file);
        }
    }

    RemoveCopy(configFile);
    if (m_left.empty()) {
        m_platform.messageBox(appName + " has been Uninstalled.", "Finished", TButtons::Ok);
        return true;
    }
    std::string text = appName + " has not been completely uninstalled. These stay:";
    for (std::size_t i = 0; i < m_left.size() && i < MaxListed; ++i)
        text += "\n" + m_left[i];
    if (m_left.size() > MaxListed)
        text += "\nand " + std::to_string(m_left.size() - MaxListed) + " more";
    m_platform.messageBox(text, "Error", TButtons::Ok);
    return false;
}

bool TUninstaller::Removed(TRemoval result, const std::string &path)
{
    if (result == TRemoval::Failed)
        NotDeleted(path);
    else if (result == TRemoval::Kept)
        m_left.push_back(path);
    return result == TRemoval::Gone;
}

void TUninstaller::NotDeleted(const std::string &path)
{
    m_platform.messageBox(path + " could not be not deleted", "Error", TButtons::Ok);
    m_left.push_back(path);
}

void TUninstaller::RemoveSelf()
{
    const std::string own = m_platform.ownPath();
    if (GetPlatformId() == 2) {
        m_platform.deleteAtRestart(own);
        // The private folder the first stage made for this run goes after
        // the files in it; any other folder stays.
        const std::vector<std::string> parts = partsOf(m_appDir);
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
                                     [](const std::string &l) { return SameText(trim(l), "[rename]"); });
    if (header == lines.end()) {
        lines.push_back("[rename]");
        lines.push_back(line);
    } else {
        auto end = std::find_if(header + 1, lines.end(), [](const std::string &l) {
            const std::string t = trim(l);
            return !t.empty() && t.front() == '[';
        });
        while (end - 1 != header && trim(*(end - 1)).empty())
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
    while (!path.empty() && isSep(path.back()))
        path.pop_back();
    if (path.empty())
        return true;
    // Removed by its name in the folder that holds it.
    std::size_t sep = path.size();
    while (sep > 0 && !isAnySep(path[sep - 1]))
        --sep;
    if (sep == 0 || m_platform.isProtectedFolder(path))
        return false;
    const std::string parent = path.substr(0, IsRootPath(path.substr(0, sep)) ? sep : sep - 1);
    return m_platform.removeBelow(parent, path.substr(sep), true) == TRemoval::Gone;
}

bool TUninstaller::DeleteProgramGroup()
{
    if (!IsOneName(m_groupName)) {
        m_left.push_back(m_groupName);
        return false;
    }
    // The menu folder as the system names it, never a stored value.
    const std::string programs = m_platform.programsFolder();
    // Without a menu folder there is no group to delete.
    if (!IsFullPath(programs))
        return true;
    return Removed(m_platform.removeBelow(programs, m_groupName, true), join(programs, m_groupName));
}

void TUninstaller::DeleteKeyTree(THive hive, const std::string &key)
{
    const std::vector<std::string> subKeys = m_platform.regSubKeys(hive, key);
    for (auto sub = subKeys.rbegin(); sub != subKeys.rend(); ++sub)
        DeleteKeyTree(hive, key + '\\' + *sub);
    m_platform.regDeleteKey(hive, key);
}

bool TUninstaller::RunProgram(const std::string &program, const std::string &argument)
{
    if (m_platform.createProcess(program, argument))
        return true;
    m_platform.messageBox("Failed to execute program.", "Error", TButtons::Ok);
    return false;
}

std::string TUninstaller::GetWindowsFolder()
{
    std::string folder = m_platform.windowsFolder();
    if (!folder.empty() && !isSep(folder.back()))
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
