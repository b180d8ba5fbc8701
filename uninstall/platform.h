#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The separator between folder and file names.
#ifdef _WIN32
inline constexpr char PathSep = '\\';
#else
inline constexpr char PathSep = '/';
#endif

enum class THive
{
    LocalMachine,
    CurrentUser,
};

// What became of an entry to remove.
enum class TRemoval
{
    // Removed, or there was none.
    Gone,
    // The system refused to remove it.
    Failed,
    // Left on purpose: a link, junction or mount on the way, a folder where a file was
    // meant, or a mount inside a folder.
    Kept,
};

// The worse of two results: a failure outweighs what was kept on purpose.
inline TRemoval Worse(TRemoval a, TRemoval b)
{
    if (a == TRemoval::Failed || b == TRemoval::Failed)
        return TRemoval::Failed;
    return a == TRemoval::Kept || b == TRemoval::Kept ? TRemoval::Kept : TRemoval::Gone;
}

enum class TButtons
{
    Ok,
    YesNo,
};

// Every system operation the uninstaller uses. Strings are UTF-8 (the Win32
// platform converts them for the wide-character calls); registry key paths
// use "\" between names.
class TUninstallPlatform
{
public:
    virtual ~TUninstallPlatform() = default;

    /// Full path of the running program file.
    virtual std::string ownPath() = 0;
    /// The installation folder the first stage handed to this run with its start, or "".
    virtual std::string handedFolder() = 0;
    /// Path of the file (not folder) in folder whose name equals name without regard to case, or "".
    virtual std::string findFile(const std::string &folder, const std::string &name) = 0;
    /// Shows a message box without owner window and icon; true when the answer is Yes.
    virtual bool messageBox(const std::string &text, const std::string &caption, TButtons buttons) = 0;
    /// Removes name (one or more plain names separated by "/" or the system's separator) below
    /// folder, through the opened folders on the way: a folder on the way that is a link, a
    /// junction or another mount is not entered. With tree, a folder goes with everything in it;
    /// links in it are removed as links and mounts in it are left. Without tree only a file or a
    /// link goes.
    virtual TRemoval removeBelow(const std::string &folder, const std::string &name, bool tree) = 0;
    /// True when deleting path would remove a file-system root, a mount, the home, the temporary or
    /// another of the system's or the user's own folders, in whatever spelling or through whatever link.
    virtual bool isProtectedFolder(const std::string &path) = 0;
    /// True when folder, reached without following any link, holds a plain file "install.cfg"
    /// (in any letter case).
    virtual bool isInstallation(const std::string &folder) = 0;
    /// Starts the program file at path with argument as its one argument, without waiting;
    /// false if it could not start.
    virtual bool createProcess(const std::string &program, const std::string &argument) = 0;
    /// Creates a new folder inside parent whose name begins with prefix and that no other
    /// program has made or chosen (readable by the user only where the system allows), marked
    /// as in use for as long as the program started next runs; the folder ending in a
    /// separator, or "" on failure.
    virtual std::string makePrivateFolder(const std::string &parent, const std::string &prefix) = 0;
    /// Removes the folders in parent whose names begin with prefix that earlier runs made
    /// and that no running program uses any more; what cannot go at once goes at the next
    /// restart where the system allows that.
    virtual void removeStaleFolders(const std::string &parent, const std::string &prefix) = 0;
    /// Copies a file, replacing the target; false on failure.
    virtual bool copyFile(const std::string &from, const std::string &to) = 0;
    /// Deletes a file, or a link as a link; false on failure.
    virtual bool deleteFile(const std::string &path) = 0;
    /// True when path names an existing file that is not a folder; a link counts as a file.
    virtual bool fileExists(const std::string &path) = 0;
    /// Reads a whole file; throws std::runtime_error naming the file when it cannot.
    virtual std::string readFile(const std::string &path) = 0;
    /// Writes a whole file, replacing it; throws std::runtime_error naming the file when it cannot.
    virtual void writeFile(const std::string &path, const std::string &data) = 0;
    /// The system's temporary folder, ending in a separator; "" when there is none.
    virtual std::string tempFolder() = 0;
    /// The Windows folder without final separator; "" where the system has none.
    virtual std::string windowsFolder() = 0;
    /// The current user's Start-menu programs folder as the system names it; "" for none.
    virtual std::string programsFolder() = 0;
    /// Short (8.3) form of an existing path, at most 260 characters; "" when there is none.
    virtual std::string shortPath(const std::string &path) = 0;
    /// 2 for the Windows NT family and Linux, 1 for Windows 95, 98 and Me.
    virtual int platformId() = 0;
    /// Deletes the file, or empty folder, at the next restart, or at once where the system
    /// allows that.
    virtual void deleteAtRestart(const std::string &path) = 0;

    /// Opens an existing key for full access and deletes one of its values; false on failure.
    virtual bool regDeleteValue(THive hive, const std::string &key, const std::string &name) = 0;
    /// Names of the direct subkeys of an existing key, in the registry's order; empty on failure.
    virtual std::vector<std::string> regSubKeys(THive hive, const std::string &key) = 0;
    /// Deletes a key that has no subkeys, with its values; false on failure.
    virtual bool regDeleteKey(THive hive, const std::string &key) = 0;
    /// Opens a key, creating it and its parents when missing; false on failure.
    virtual bool regCreateKey(THive hive, const std::string &key) = 0;
    /// A text value of an existing key; nothing when the key or value is missing.
    virtual std::optional<std::string> regReadValue(THive hive, const std::string &key, const std::string &name) = 0;

    /// A value of an INI file, at most 2047 characters, or def when the section or key is missing.
    virtual std::string iniRead(const std::string &file, const std::string &section, const std::string &key,
                                const std::string &def) = 0;
    /// The entries of an INI section as (key, value) in file order, however many; a key that
    /// occurs again has the value of its first occurrence.
    virtual std::vector<std::pair<std::string, std::string>> iniSection(const std::string &file,
                                                                        const std::string &section) = 0;
    /// Writes or replaces a key of an INI file, creating file and section as needed; false on failure.
    virtual bool iniWrite(const std::string &file, const std::string &section, const std::string &key,
                          const std::string &value) = 0;
    /// Writes cached changes of an INI file to disk at once.
    virtual void iniFlush(const std::string &file) = 0;
};
