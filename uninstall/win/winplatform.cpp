#include "winplatform.h"

#include "hostcalls.h"
#include "wholefile.h"

#include <windows.h>
#include <shlobj.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <random>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

HKEY root(THive hive)
{
    return hive == THive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::wstring toWide(const std::string &text)
{
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// UTF-16 as UTF-8. A unit that is no character (a lone surrogate) becomes
// the byte 0xFF, which is no UTF-8: a name holding it is refused, never
// taken for another one.
std::string utf8(const std::wstring &wide)
{
    std::string text;
    text.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = static_cast<char16_t>(wide[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[++i]) - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            text += '\xFF';
            continue;
        }
        AppendUtf8(text, c);
    }
    return text;
}

// Calls fill(buffer, size) -> length as the system's string functions do,
// growing the buffer while the result does not fit; "" on failure.
template <typename F>
std::wstring filled(F fill)
{
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size())
            return std::wstring(buffer.data(), n);
        buffer.resize(std::max<std::size_t>(n + 1, buffer.size() * 2));
    }
}

bool startsWith(const std::wstring &text, const std::wstring &start)
{
    return text.size() >= start.size()
           && CompareStringOrdinal(text.c_str(), static_cast<int>(start.size()), start.c_str(),
                                   static_cast<int>(start.size()), TRUE)
                  == CSTR_EQUAL;
}

bool samePath(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool isSep(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// path without a "\\?\", "\\?\UNC\" or "\\.\" in front, so that the system's
// path functions treat it as any other.
std::wstring withoutPrefix(const std::wstring &path)
{
    if (path.size() >= 4 && isSep(path[0]) && isSep(path[1]) && (path[2] == L'?' || path[2] == L'.')
        && isSep(path[3])) {
        if (startsWith(path.substr(4), L"UNC\\"))
            return L"\\\\" + path.substr(8);
        return path.substr(4);
    }
    return path;
}

std::wstring withoutFinalSeparators(std::wstring path)
{
    while (path.size() > 3 && isSep(path.back()))
        path.pop_back();
    return path;
}

// The absolute form of path with "." and ".." resolved, trailing dots and
// blanks dropped and "/" made "\", in long names where it exists; empty when
// that cannot be had.
std::wstring fullPath(const std::wstring &path)
{
    const std::wstring plain = withoutPrefix(path);
    std::wstring full = filled([&](wchar_t *b, DWORD n) { return GetFullPathNameW(plain.c_str(), n, b, nullptr); });
    if (full.empty())
        return {};
    if (std::wstring longName = filled([&](wchar_t *b, DWORD n) { return GetLongPathNameW(full.c_str(), b, n); });
        !longName.empty())
        full = longName;
    return withoutFinalSeparators(full);
}

// The path that path finally leads to, in every spelling of it: through
// links and junctions, short names, prefixes. For a path that does not
// exist, its full path.
std::wstring finalPath(const std::wstring &path)
{
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fullPath(path);
    const std::wstring final = filled([&](wchar_t *b, DWORD n) {
        return GetFinalPathNameByHandleW(file, b, n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
    CloseHandle(file);
    return final.empty() ? fullPath(path) : withoutFinalSeparators(withoutPrefix(final));
}

// The form of path that the file functions take literally, of any length:
// "\\?\" before its full path.
std::wstring literalPath(const std::wstring &path)
{
    if (path.size() >= 4 && isSep(path[0]) && isSep(path[1]) && path[2] == L'?' && isSep(path[3]))
        return path;
    const std::wstring full = fullPath(path);
    if (full.size() >= 2 && isSep(full[0]) && isSep(full[1]))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

DWORD attributesOf(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str());
}

enum class TKind
{
    Missing,
    File,
    Folder,
    // A symbolic link, junction or mount point: removed as such, never entered.
    Link,
    // A path that leads elsewhere by a way that cannot be removed as a link,
    // as wine shows the host's links: left alone.
    Foreign,
};

struct TEntry
{
    TKind kind = TKind::Missing;
    DWORD attributes = 0;
};

// What path, a literal path (literalPath), names, without following it. A link that the system can remove
// as a link carries a name-surrogate reparse tag; anything else whose final
// path is not its own leads elsewhere in a way that deleting would follow.
TEntry entryOf(const std::wstring &path)
{
    // Wildcards would make the search below match other names: such a path
    // names nothing to delete.
    if (path.find_first_of(L"*?", 4) != std::wstring::npos)
        return {TKind::Missing, 0};
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD attributes = attributesOf(path);
        return {attributes == INVALID_FILE_ATTRIBUTES ? TKind::Missing : TKind::Foreign, attributes};
    }
    FindClose(find);
    const DWORD attributes = data.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(data.dwReserved0))
        return {TKind::Link, attributes};
    if (!samePath(finalPath(path), fullPath(path)))
        return {TKind::Foreign, attributes};
    return {attributes & FILE_ATTRIBUTE_DIRECTORY ? TKind::Folder : TKind::File, attributes};
}

// A link to a folder is removed as a folder, any other one as a file: neither
// takes what it points to along.
bool removeLink(const std::wstring &path, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return RemoveDirectoryW(path.c_str());
    return DeleteFileW(path.c_str());
}

// True when folder is kept itself, or holds it.
bool holds(const std::wstring &folder, const std::wstring &kept)
{
    if (samePath(folder, kept))
        return true;
    const std::wstring inside = isSep(folder.back()) ? folder : folder + L'\\';
    return startsWith(kept, inside);
}

// The zero-terminated names of a buffer filled by the profile functions.
std::vector<std::string> splitZeros(const wchar_t *buffer, DWORD size)
{
    std::vector<std::string> names;
    for (DWORD start = 0; start < size;) {
        const std::wstring name(buffer + start);
        if (name.empty())
            break;
        names.push_back(utf8(name));
        start += static_cast<DWORD>(name.size()) + 1;
    }
    return names;
}

class THandle
{
public:
    explicit THandle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~THandle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    THandle(THandle &&other) noexcept
        : m_handle(other.m_handle)
    {
        other.m_handle = INVALID_HANDLE_VALUE;
    }
    THandle &operator=(THandle &&other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    THandle(const THandle &) = delete;
    THandle &operator=(const THandle &) = delete;

    explicit operator bool() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// The native open relative to an open folder, which the Win32 calls lack:
// the folder's path is never looked up again, so nothing exchanged on the
// way since it was opened can lead elsewhere.
HANDLE openAt(HANDLE folder, const std::wstring &name, ACCESS_MASK access, ULONG options, bool *missing)
{
    UNICODE_STRING text;
    text.Buffer = const_cast<wchar_t *>(name.c_str());
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK status = {};
    HANDLE handle = INVALID_HANDLE_VALUE;
    const NTSTATUS result = NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &status, nullptr, 0,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                                         options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT
                                             | FILE_OPEN_FOR_BACKUP_INTENT,
                                         nullptr, 0);
    *missing = result == static_cast<NTSTATUS>(0xC0000034L) || result == static_cast<NTSTATUS>(0xC000003AL);
    return result >= 0 ? handle : INVALID_HANDLE_VALUE;
}

struct TInfo
{
    DWORD attributes = 0;
    ULONGLONG volume = 0;
    std::wstring finalPath;
};

// What an open handle names, asked of the handle itself.
bool readInfo(HANDLE handle, TInfo *info)
{
    BY_HANDLE_FILE_INFORMATION basic = {};
    if (!GetFileInformationByHandle(handle, &basic))
        return false;
    info->attributes = basic.dwFileAttributes;
    info->volume = basic.dwVolumeSerialNumber;
    // The device of the file itself where the system tells it: wine's
    // volume serial is the drive's, the file's id the host's device.
    FILE_ID_INFO id = {};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id))
        info->volume = id.VolumeSerialNumber;
    info->finalPath = filled([&](wchar_t *b, DWORD n) {
        return GetFinalPathNameByHandleW(handle, b, n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
    return true;
}

bool deleteByHandle(HANDLE handle, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        FILE_BASIC_INFO basic = {};
        basic.FileAttributes = (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) | FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
    }
    FILE_DISPOSITION_INFO dispose = {TRUE};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose);
}

// False while a program holds the file at path open without sharing its
// deletion, as Windows would refuse to delete it then.
bool mayDelete(const std::wstring &path)
{
    const THandle file(CreateFileW(literalPath(path).c_str(), DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return file || GetLastError() != ERROR_SHARING_VIOLATION;
}

// Removes the entry name of the open folder parent, on the volume volume
// and with the final path parentPath, and everything in it: every entry is
// opened through the folder that holds it without following it, checked
// through its handle and deleted through it. A link or junction (a mounted
// folder among them) is removed as such; a folder of another volume, or one
// whose final path is not where it stands (wine's way of showing the host's
// links), is left.
TRemoval removeTree(HANDLE parent, const std::wstring &parentPath, ULONGLONG volume, const std::wstring &name,
                    bool tree)
{
    bool missing = false;
    const THandle entry(openAt(parent, name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | FILE_LIST_DIRECTORY,
                               0, &missing));
    if (!entry)
        return missing ? TRemoval::Gone : TRemoval::Failed;
    TInfo info;
    if (!readInfo(entry.get(), &info))
        return TRemoval::Failed;
    const bool inPlace = samePath(withoutPrefix(info.finalPath), parentPath + L'\\' + name);
    if (info.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return deleteByHandle(entry.get(), info.attributes) ? TRemoval::Gone : TRemoval::Failed;
    if (!inPlace || info.volume != volume)
        return TRemoval::Kept;
    if (!(info.attributes & FILE_ATTRIBUTE_DIRECTORY))
        return deleteByHandle(entry.get(), info.attributes) ? TRemoval::Gone : TRemoval::Failed;
    if (!tree)
        return TRemoval::Kept;

    TRemoval result = TRemoval::Gone;
    std::vector<std::wstring> names;
    std::vector<char> buffer(64 * 1024);
    for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
         GetFileInformationByHandleEx(entry.get(), kind, buffer.data(), static_cast<DWORD>(buffer.size()));
         kind = FileIdBothDirectoryInfo) {
        for (std::size_t at = 0;;) {
            const auto *item = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO *>(buffer.data() + at);
            const std::wstring child(item->FileName, item->FileNameLength / sizeof(wchar_t));
            if (child != L"." && child != L"..")
                names.push_back(child);
            if (item->NextEntryOffset == 0)
                break;
            at += item->NextEntryOffset;
        }
    }
    const std::wstring path = withoutPrefix(info.finalPath);
    for (const std::wstring &child : names)
        result = Worse(result, removeTree(entry.get(), path, volume, child, true));
    if (deleteByHandle(entry.get(), info.attributes))
        return TRemoval::Gone;
    return result == TRemoval::Gone ? TRemoval::Failed : result;
}

[[noreturn]] void fail(const char *what, const std::string &path)
{
    throw std::runtime_error(std::string(what) + " \"" + path + "\". Error " + std::to_string(GetLastError()));
}

class TRegKey
{
public:
    TRegKey(THive hive, const std::string &key, REGSAM access)
        : m_open(RegOpenKeyExW(root(hive), toWide(key).c_str(), 0, access, &m_key) == ERROR_SUCCESS)
    {
    }
    ~TRegKey()
    {
        if (m_open)
            RegCloseKey(m_key);
    }
    TRegKey(const TRegKey &) = delete;
    TRegKey &operator=(const TRegKey &) = delete;

    explicit operator bool() const { return m_open; }
    HKEY handle() const { return m_key; }

private:
    HKEY m_key = nullptr;
    bool m_open;
};

} // namespace

std::string TWinPlatform::ownPath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size())
            return utf8(std::wstring(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string TWinPlatform::findFile(const std::string &folder, const std::string &name)
{
    // The file system already matches names without regard to case.
    return fileExists(folder + name) ? folder + name : std::string();
}

bool TWinPlatform::messageBox(const std::string &text, const std::string &caption, TButtons buttons)
{
    return MessageBoxW(nullptr, toWide(text).c_str(), toWide(caption).c_str(),
                       buttons == TButtons::YesNo ? MB_YESNO : MB_OK)
           == IDYES;
}

std::string TWinPlatform::handedFolder()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const std::string folder = arguments && count > 1 ? utf8(arguments[1]) : std::string();
    LocalFree(arguments);
    return folder;
}

TRemoval TWinPlatform::removeBelow(const std::string &folder, const std::string &name, bool tree)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    for (const wchar_t c : toWide(name) + L'\\') {
        if (!isSep(c)) {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    if (parts.empty())
        return TRemoval::Failed;
    if (HostCalls::Available())
        return HostCalls::Remove(withoutFinalSeparators(fullPath(toWide(folder))), parts, tree, mayDelete);

    // The folder itself was checked before; below it nothing is followed.
    THandle at(CreateFileW(withoutFinalSeparators(literalPath(toWide(folder))).c_str(),
                           FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    TInfo info;
    if (!at || !readInfo(at.get(), &info) || (info.attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return TRemoval::Failed;
    const ULONGLONG volume = info.volume;
    std::wstring path = withoutFinalSeparators(withoutPrefix(info.finalPath));
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        bool missing = false;
        THandle next(openAt(at.get(), parts[i], FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_TRAVERSE,
                            FILE_DIRECTORY_FILE, &missing));
        if (!next)
            return missing ? TRemoval::Gone : TRemoval::Kept;
        // A link, junction, another volume or wine's view of a host link is
        // not entered.
        if (!readInfo(next.get(), &info) || (info.attributes & FILE_ATTRIBUTE_REPARSE_POINT) || info.volume != volume
            || !samePath(withoutPrefix(info.finalPath), path + L'\\' + parts[i]))
            return TRemoval::Kept;
        path += L'\\' + parts[i];
        at = std::move(next);
    }
    return removeTree(at.get(), path, volume, parts.back(), tree);
}

bool TWinPlatform::isProtectedFolder(const std::string &path)
{
    // "C:" alone is the current folder of drive C, whatever that is.
    if (path.size() == 2 && path[1] == ':')
        return true;
    const std::wstring full = finalPath(toWide(path));
    if (full.empty())
        return true;
    const std::wstring volume = filled([&](wchar_t *b, DWORD n) {
        return GetVolumePathNameW(full.c_str(), b, n) ? static_cast<DWORD>(wcslen(b)) : 0;
    });
    if (volume.empty() || samePath(finalPath(volume), full))
        return true;

    // The system's and the user's own folders, and what holds them.
    std::vector<std::wstring> kept{finalPath(toWide(tempFolder()))};
    const auto known = [](int id) {
        wchar_t folder[MAX_PATH] = {};
        return SUCCEEDED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, folder)) && folder[0]
                   ? finalPath(folder)
                   : std::wstring();
    };
    for (const int id :
         {CSIDL_PROFILE, CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_SYSTEMX86, CSIDL_FONTS, CSIDL_PROGRAM_FILES,
          CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON, CSIDL_COMMON_APPDATA, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA,
          CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS, CSIDL_DESKTOPDIRECTORY,
          CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_PERSONAL, CSIDL_COMMON_DOCUMENTS, CSIDL_MYPICTURES, CSIDL_MYMUSIC,
          CSIDL_MYVIDEO, CSIDL_FAVORITES, CSIDL_TEMPLATES}) {
        kept.push_back(known(id));
    }
    for (const std::wstring &folder : kept) {
        if (!folder.empty() && holds(full, folder))
            return true;
    }
    // Everything in the Windows folder; the profiles (other users', Public)
    // and the folders in the user's own (Favorites, Saved Games, Links...).
    const std::wstring windows = known(CSIDL_WINDOWS);
    const std::wstring profile = known(CSIDL_PROFILE);
    const auto parentOf = [](const std::wstring &of) { return of.substr(0, of.find_last_of(L'\\')); };
    return (!windows.empty() && startsWith(full, windows + L'\\'))
           || (!profile.empty() && (samePath(parentOf(full), profile) || samePath(parentOf(full), parentOf(profile))));
}

bool TWinPlatform::isInstallation(const std::string &folder)
{
    // No link on the way: the folder's final path is its full path.
    const std::wstring wide = toWide(folder);
    if (!samePath(finalPath(wide), fullPath(wide)))
        return false;
    return entryOf(withoutFinalSeparators(literalPath(wide)) + L"\\install.cfg").kind == TKind::File;
}

bool TWinPlatform::createProcess(const std::string &program, const std::string &argument)
{
    // The program is named on its own and, for the command line, in quotes:
    // unquoted, "C:\My Temp\x.exe" would start "C:\My.exe" when there is one.
    // A final backslash of the argument is doubled, or it would take the
    // closing quote for a character. It runs in its own folder, so that it
    // holds no other folder open, and inherits the handle that marks its
    // folder as in use.
    const std::wstring name = toWide(program);
    std::wstring arg = toWide(argument);
    std::size_t backslashes = 0;
    while (backslashes < arg.size() && arg[arg.size() - 1 - backslashes] == L'\\')
        ++backslashes;
    arg.append(backslashes, L'\\');
    std::wstring line = L"\"" + name + L"\" \"" + arg + L"\"";
    const std::wstring folder = name.substr(0, name.find_last_of(L"\\/") + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(name.c_str(), line.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return false;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}

std::string TWinPlatform::makePrivateFolder(const std::string &parent, const std::string &prefix)
{
    // Creating a folder fails when the name is taken, by a file, folder or
    // link: the one made here is new, and no one else's. A handle to it that
    // does not share deleting, passed to the program started next, marks
    // it as in use while that runs.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char number[20];
        std::snprintf(number, sizeof number, "%08x%08x", random(), random());
        const std::string folder = parent + prefix + number;
        if (CreateDirectoryW(toWide(folder).c_str(), nullptr)) {
            SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
            const HANDLE mark = CreateFileW(toWide(folder).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            &inherited, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (mark == INVALID_HANDLE_VALUE) {
                RemoveDirectoryW(toWide(folder).c_str());
                return {};
            }
            return folder + '\\';
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

void TWinPlatform::removeStaleFolders(const std::string &parent, const std::string &prefix)
{
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW((toWide(parent + prefix) + L"*").c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::wstring> names;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    for (const std::wstring &name : names) {
        // A folder whose run goes on holds a handle that does not share deleting.
        const std::wstring folder = toWide(parent) + name;
        const THandle probe(CreateFileW(folder.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!probe)
            continue;
        if (removeBelow(parent, utf8(name), true) == TRemoval::Gone)
            continue;
        // What is still in use goes at the next restart.
        WIN32_FIND_DATAW left;
        const HANDLE files = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &left, FindExSearchNameMatch,
                                              nullptr, 0);
        if (files != INVALID_HANDLE_VALUE) {
            do {
                if (!(left.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    MoveFileExW((folder + L'\\' + left.cFileName).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
            } while (FindNextFileW(files, &left));
            FindClose(files);
        }
        MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
}

bool TWinPlatform::copyFile(const std::string &from, const std::string &to)
{
    return CopyFileW(toWide(from).c_str(), toWide(to).c_str(), FALSE);
}

bool TWinPlatform::deleteFile(const std::string &path)
{
    const std::wstring name = literalPath(toWide(path));
    const TEntry entry = entryOf(name);
    switch (entry.kind) {
    case TKind::Link:
        return removeLink(name, entry.attributes);
    case TKind::File:
        return DeleteFileW(name.c_str());
    case TKind::Missing:
    case TKind::Folder:
    case TKind::Foreign:
        break;
    }
    return false;
}

bool TWinPlatform::fileExists(const std::string &path)
{
    const TKind kind = entryOf(literalPath(toWide(path))).kind;
    return kind == TKind::File || kind == TKind::Link || kind == TKind::Foreign;
}

std::string TWinPlatform::readFile(const std::string &path)
{
    const THandle file(CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        fail("Cannot open file", path);
    std::string data;
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &n, nullptr) && n > 0)
        data.append(chunk, n);
    return data;
}

void TWinPlatform::writeFile(const std::string &path, const std::string &data)
{
    const THandle file(CreateFileW(toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        fail("Cannot create file", path);
    DWORD written = 0;
    if (!WriteFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr)
        || written != data.size())
        fail("Cannot write file", path);
}

std::string TWinPlatform::tempFolder()
{
    // The system answers with the user's or the Windows folder when TMP and
    // TEMP name none; a folder that does not exist is no temporary folder.
    const std::wstring temp = filled([](wchar_t *b, DWORD n) { return GetTempPathW(n, b); });
    const DWORD attributes = temp.empty() ? INVALID_FILE_ATTRIBUTES : attributesOf(temp);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    return utf8(temp);
}

std::string TWinPlatform::windowsFolder()
{
    return utf8(filled([](wchar_t *b, DWORD n) { return GetWindowsDirectoryW(b, n); }));
}

std::string TWinPlatform::programsFolder()
{
    wchar_t folder[MAX_PATH] = {};
    return SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, folder)) ? utf8(folder)
                                                                                                   : std::string();
}

std::string TWinPlatform::shortPath(const std::string &path)
{
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetShortPathNameW(toWide(path).c_str(), buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? utf8(std::wstring(buffer, n)) : std::string();
}

int TWinPlatform::platformId()
{
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(&version);
    return static_cast<int>(version.dwPlatformId);
}

void TWinPlatform::deleteAtRestart(const std::string &path)
{
    MoveFileExW(toWide(path).c_str(), nullptr, MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT);
}

bool TWinPlatform::regDeleteValue(THive hive, const std::string &key, const std::string &name)
{
    const TRegKey k(hive, key, KEY_ALL_ACCESS);
    return k && RegDeleteValueW(k.handle(), toWide(name).c_str()) == ERROR_SUCCESS;
}

std::vector<std::string> TWinPlatform::regSubKeys(THive hive, const std::string &key)
{
    std::vector<std::string> names;
    const TRegKey k(hive, key, KEY_READ);
    if (!k)
        return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD size = 256;
        if (RegEnumKeyExW(k.handle(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return names;
        names.push_back(utf8(std::wstring(name, size)));
    }
}

bool TWinPlatform::regDeleteKey(THive hive, const std::string &key)
{
    return RegDeleteKeyW(root(hive), toWide(key).c_str()) == ERROR_SUCCESS;
}

bool TWinPlatform::regCreateKey(THive hive, const std::string &key)
{
    HKEY k = nullptr;
    if (RegCreateKeyExW(root(hive), toWide(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr)
        != ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

std::optional<std::string> TWinPlatform::regReadValue(THive hive, const std::string &key, const std::string &name)
{
    const TRegKey k(hive, key, KEY_READ);
    const std::wstring valueName = toWide(name);
    DWORD type = 0;
    DWORD size = 0;
    if (!k || RegQueryValueExW(k.handle(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS
        || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(k.handle(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(data.data()), &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    // Up to the first zero: a stored value need not end in one.
    return utf8(std::wstring(data.data()));
}

std::string TWinPlatform::iniRead(const std::string &file, const std::string &section, const std::string &key,
                                  const std::string &def)
{
    wchar_t buffer[2048];
    const DWORD n = GetPrivateProfileStringW(toWide(section).c_str(), toWide(key).c_str(), toWide(def).c_str(), buffer,
                                             2048, toWide(file).c_str());
    return utf8(std::wstring(buffer, n));
}

std::vector<std::pair<std::string, std::string>> TWinPlatform::iniSection(const std::string &file,
                                                                         const std::string &section)
{
    // The whole section at once, in a buffer large enough for it.
    std::vector<wchar_t> buffer(64 * 1024);
    DWORD n = 0;
    for (;;) {
        n = GetPrivateProfileSectionW(toWide(section).c_str(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                      toWide(file).c_str());
        if (n + 2 < buffer.size())
            break;
        buffer.resize(buffer.size() * 2);
    }
    // Each line as the profile functions read a value: blanks around key
    // and value removed, then one pair of quotes; the first of a key counts.
    const auto trim = [](std::string text) {
        const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
        const auto first = std::find_if_not(text.begin(), text.end(), blank);
        const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
        return first < last ? std::string(first, last) : std::string();
    };
    std::vector<std::pair<std::string, std::string>> entries;
    std::unordered_map<std::string, std::string> first;
    for (const std::string &line : splitZeros(buffer.data(), n)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        std::string lower = key;
        for (char &c : lower)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        entries.emplace_back(key, first.try_emplace(lower, value.substr(0, 2047)).first->second);
    }
    return entries;
}

bool TWinPlatform::iniWrite(const std::string &file, const std::string &section, const std::string &key,
                            const std::string &value)
{
    // A file without a byte order mark holds 8-bit text, in which a name
    // outside the system's code page would turn into question marks. Such a
    // value makes the file UTF-16 first, which the profile functions read and
    // write as such; nothing in it is lost.
    const std::wstring name = toWide(file);
    const std::wstring wideValue = toWide(value);
    // Only a plain file of its own is written: never one that is a link or
    // a junction, leads elsewhere, or has a second name (a hard link).
    if (attributesOf(literalPath(name)) != INVALID_FILE_ATTRIBUTES) {
        const THandle existing(CreateFileW(literalPath(name).c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info = {};
        TInfo where;
        if (!existing || !GetFileInformationByHandle(existing.get(), &info) || !readInfo(existing.get(), &where)
            || (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
            || info.nNumberOfLinks != 1 || !samePath(withoutPrefix(where.finalPath), fullPath(name)))
            return false;
    }
    BOOL lossy = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wideValue.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (lossy) {
        std::string bytes;
        if (attributesOf(name) != INVALID_FILE_ATTRIBUTES) {
            try {
                bytes = readFile(file);
            } catch (const std::exception &) {
                return false;
            }
        }
        const bool marked = bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0
                            || bytes.rfind("\xEF\xBB\xBF", 0) == 0;
        if (!marked) {
            const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
            std::wstring text(static_cast<std::size_t>(n), L'\0');
            MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
            std::string utf16 = "\xFF\xFE";
            utf16.append(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
            try {
                writeFile(file, utf16);
            } catch (const std::exception &) {
                return false;
            }
        }
    }
    return WritePrivateProfileStringW(toWide(section).c_str(), toWide(key).c_str(), wideValue.c_str(), name.c_str());
}

void TWinPlatform::iniFlush(const std::string &file)
{
    // With all three names missing the call writes the cached file to disk.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, toWide(file).c_str());
}
