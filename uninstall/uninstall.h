#pragma once

#include "platform.h"

#include <string>

// The uninstaller. Started from the installation folder next to
// "install.cfg", it hands over to a copy of itself in the temporary folder
// (first stage); that copy, next to "uninstall.cfg", removes the registry
// entries, the Start-menu group and the installed files, and last itself
// (second stage).
class TUninstaller
{
public:
    explicit TUninstaller(TUninstallPlatform &platform);

    // Runs the stage that the configuration file next to the program asks
    // for. An error that ends the run is shown in a message box; returns the
    // process's exit code, 1 when the run ended with an error or the second
    // stage left something of the installation.
    int Run();

    // Hands over to a copy of the program in a new private folder inside the
    // temporary folder; throws std::runtime_error, leaving that folder
    // removed, when it cannot.
    void FirstStage(const std::string &configFile);
    // True when everything of the installation that was to go has gone.
    bool SecondStage(const std::string &configFile);

    // True when nothing of path is left (an empty path is nothing to delete).
    bool DeleteFolder(std::string path);
    // True when the group folder is gone, or there is none to delete.
    bool DeleteProgramGroup();
    bool RunProgram(const std::string &program);
    std::string GetWindowsFolder();
    std::string GetShortName(const std::string &path);
    int GetPlatformId();

    // Deletes a registry key with all its subkeys, the last subkey first.
    void DeleteKeyTree(THive hive, const std::string &key);

    // The folder of the running program file, ending in a separator.
    const std::string &AppDir() const { return m_appDir; }

    // The name of each private folder begins with this.
    static constexpr const char *PrivateFolderPrefix = "qs-uninstall-";

private:
    void RemoveSelf();
    // Tells the user that path could not be deleted; the run is then incomplete.
    void NotDeleted(const std::string &path);
    // True when a folder on the way from folder to folder + name, below folder
    // and above the last part of name, is a link.
    bool PassesThroughLink(const std::string &folder, const std::string &name);

    TUninstallPlatform &m_platform;
    std::string m_appDir;
    // The Start-menu group's name, read at the start of the second stage.
    std::string m_groupName;
    bool m_complete = true;
};

// True when name is a non-empty relative path that stays inside the folder it
// is appended to: not absolute, no drive, no ".." part nor one of dots and
// blanks only.
bool IsNameInside(const std::string &name);

// True when name can name a file or folder of the installation: it is inside
// (IsNameInside), holds no wildcard ("*", "?"), which the system's file
// functions would expand, and no part of it is a device name ("nul", "con",
// "com1", "lpt1.txt"...), which names no file on Windows.
bool IsPlainFileName(const std::string &name);

// True when path is a full path as the first stage writes one: it begins at a
// root (on Windows a drive's or a network share's, also spelt with "\\?\" or
// "\\.\" before it), holds no wildcard and has no part of dots and blanks
// only, such as "." or "..".
bool IsFullPath(const std::string &path);

// True when path is a full path that names a root itself.
bool IsRootPath(const std::string &path);
