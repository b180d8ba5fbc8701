#pragma once

#include "platform.h"

#include <cstddef>
#include <string>
#include <vector>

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
    bool RunProgram(const std::string &program, const std::string &argument);
    std::string GetWindowsFolder();
    std::string GetShortName(const std::string &path);
    int GetPlatformId();

    // Deletes a registry key with all its subkeys, the last subkey first.
    void DeleteKeyTree(THive hive, const std::string &key);

    // The folder of the running program file, ending in a separator.
    const std::string &AppDir() const { return m_appDir; }

    // The name of each private folder begins with this.
    static constexpr const char *PrivateFolderPrefix = "qs-uninstall-";
    // The longest line a configuration file may hold, in characters.
    static constexpr std::size_t MaxLine = 64 * 1024;
    // The most names of what stays that the closing message lists.
    static constexpr std::size_t MaxListed = 20;

private:
    void RemoveSelf();
    // Tells the user that path could not be deleted; it stays.
    void NotDeleted(const std::string &path);
    // Notes what stays of path after its removal; true when nothing does.
    bool Removed(TRemoval result, const std::string &path);
    // Reads the whole configuration file; throws std::runtime_error when it
    // cannot be read or holds a line longer than MaxLine.
    void CheckConfig(const std::string &configFile);
    // The reason why the second stage may not delete in appPath, or "" when it may.
    std::string RefusedFolder(const std::string &appPath);
    // Ends a second stage that changed nothing: tells why, removes the copy.
    bool Refuse(const std::string &why, const std::string &configFile);
    void RemoveCopy(const std::string &configFile);

    TUninstallPlatform &m_platform;
    std::string m_appDir;
    // The Start-menu group's name, read at the start of the second stage.
    std::string m_groupName;
    // What the second stage meant to remove and is still there.
    std::vector<std::string> m_left;
};

// True when name is a non-empty relative path that stays inside the folder it
// is appended to: not absolute, no drive, no ".." part nor one of dots and
// blanks only.
bool IsNameInside(const std::string &name);

// True when name can name a file or folder of the installation: it is inside
// (IsNameInside) and plain text (IsPlainText); on Windows it also holds no
// wildcard ("*", "?"), which the system's file functions would expand, and
// no part of it is a device name ("nul", "con", "com1", "lpt1.txt"...),
// which names no file there.
bool IsPlainFileName(const std::string &name);

// True when name is one part of a path: a plain file name without separator.
bool IsOneName(const std::string &name);

// True when text is valid UTF-8 without control characters (NUL among them).
bool IsPlainText(const std::string &text);

// True when path is a full path as the first stage writes one: plain text
// (IsPlainText) that begins at a root (on Windows a drive's or a network
// share's, also spelt with "\\?\" or "\\.\" before it), holds no wildcard on
// Windows and has no part of dots and blanks only, such as "." or "..".
bool IsFullPath(const std::string &path);

// True when path is a full path that names a root itself.
bool IsRootPath(const std::string &path);
