#include "winplatform.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

HKEY Root(THive hive)
{
    return hive == THive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::wstring Wide(const std::string &text)
{
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Utf8(const std::wstring &wide)
{
    if (wide.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

// Calls fill(buffer, size) -> length as the system's string functions do,
// growing the buffer while the result does not fit; "" on failure.
template <typename F>
std::wstring Filled(F fill)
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

bool StartsWith(const std::wstring &text, const std::wstring &start)
{
    return text.size() >= start.size()
           && CompareStringOrdinal(text.c_str(), static_cast<int>(start.size()), start.c_str(),
                                   static_cast<int>(start.size()), TRUE)
                  == CSTR_EQUAL;
}

bool SamePath(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool IsSep(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// path without a "\\?\", "\\?\UNC\" or "\\.\" in front, so that the system's
// path functions treat it as any other.
std::wstring WithoutPrefix(const std::wstring &path)
{
    if (path.size() >= 4 && IsSep(path[0]) && IsSep(path[1]) && (path[2] == L'?' || path[2] == L'.')
        && IsSep(path[3])) {
        if (StartsWith(path.substr(4), L"UNC\\"))
            return L"\\\\" + path.substr(8);
        return path.substr(4);
    }
    return path;
}

std::wstring WithoutFinalSeparators(std::wstring path)
{
    while (path.size() > 3 && IsSep(path.back()))
        path.pop_back();
    return path;
}

// The absolute form of path with "." and ".." resolved, trailing dots and
// blanks dropped and "/" made "\", in long names where it exists; empty when
// that cannot be had.
std::wstring FullPath(const std::wstring &path)
{
    const std::wstring plain = WithoutPrefix(path);
    std::wstring full = Filled([&](wchar_t *b, DWORD n) { return GetFullPathNameW(plain.c_str(), n, b, nullptr); });
    if (full.empty())
        return {};
    if (std::wstring longName = Filled([&](wchar_t *b, DWORD n) { return GetLongPathNameW(full.c_str(), b, n); });
        !longName.empty())
        full = longName;
    return WithoutFinalSeparators(full);
}

// The path that path finally leads to, in every spelling of it: through
// links and junctions, short names, prefixes. For a path that does not
// exist, its full path.
std::wstring FinalPath(const std::wstring &path)
{
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FullPath(path);
    const std::wstring final = Filled([&](wchar_t *b, DWORD n) {
        return GetFinalPathNameByHandleW(file, b, n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
    CloseHandle(file);
    return final.empty() ? FullPath(path) : WithoutFinalSeparators(WithoutPrefix(final));
}

// The form of path that the file functions take literally, of any length:
// "\\?\" before its full path.
std::wstring LiteralPath(const std::wstring &path)
{
    if (path.size() >= 4 && IsSep(path[0]) && IsSep(path[1]) && path[2] == L'?' && IsSep(path[3]))
        return path;
    const std::wstring full = FullPath(path);
    if (full.size() >= 2 && IsSep(full[0]) && IsSep(full[1]))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

DWORD Attributes(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str());
}

bool Gone(const std::wstring &path)
{
    if (Attributes(path) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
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

// What path, a literal path (LiteralPath), names, without following it. A link that the system can remove
// as a link carries a name-surrogate reparse tag; anything else whose final
// path is not its own leads elsewhere in a way that deleting would follow.
TEntry Entry(const std::wstring &path)
{
    // Wildcards would make the search below match other names: such a path
    // names nothing to delete.
    if (path.find_first_of(L"*?", 4) != std::wstring::npos)
        return {TKind::Missing, 0};
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD attributes = Attributes(path);
        return {attributes == INVALID_FILE_ATTRIBUTES ? TKind::Missing : TKind::Foreign, attributes};
    }
    FindClose(find);
    const DWORD attributes = data.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(data.dwReserved0))
        return {TKind::Link, attributes};
    if (!SamePath(FinalPath(path), FullPath(path)))
        return {TKind::Foreign, attributes};
    return {attributes & FILE_ATTRIBUTE_DIRECTORY ? TKind::Folder : TKind::File, attributes};
}

// A link to a folder is removed as a folder, any other one as a file: neither
// takes what it points to along.
bool RemoveLink(const std::wstring &path, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return RemoveDirectoryW(path.c_str());
    return DeleteFileW(path.c_str());
}

void ClearReadOnly(const std::wstring &path, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        SetFileAttributesW(path.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
    }
}

// Deletes path and, for a folder, everything in it, as the shell's delete
// does, read-only files too; but it never enters a link, nor deletes what a
// link leads to.
bool DeleteTree(const std::wstring &path)
{
    const TEntry entry = Entry(path);
    switch (entry.kind) {
    case TKind::Missing:
    case TKind::Foreign:
        break;
    case TKind::Link:
        RemoveLink(path, entry.attributes);
        break;
    case TKind::File:
        ClearReadOnly(path, entry.attributes);
        DeleteFileW(path.c_str());
        break;
    case TKind::Folder: {
        ClearReadOnly(path, entry.attributes);
        WIN32_FIND_DATAW data;
        const HANDLE find = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                             nullptr, 0);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name != L"." && name != L"..")
                    DeleteTree(path + L'\\' + name);
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        RemoveDirectoryW(path.c_str());
        break;
    }
    }
    return Gone(path);
}

// True when folder is kept itself, or holds it.
bool Holds(const std::wstring &folder, const std::wstring &kept)
{
    if (SamePath(folder, kept))
        return true;
    const std::wstring inside = IsSep(folder.back()) ? folder : folder + L'\\';
    return StartsWith(kept, inside);
}

// The zero-terminated names of a buffer filled by the profile functions.
std::vector<std::string> SplitZeros(const wchar_t *buffer, DWORD size)
{
    std::vector<std::string> names;
    for (DWORD start = 0; start < size;) {
        const std::wstring name(buffer + start);
        if (name.empty())
            break;
        names.push_back(Utf8(name));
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
    THandle(const THandle &) = delete;
    THandle &operator=(const THandle &) = delete;

    explicit operator bool() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

[[noreturn]] void Fail(const char *what, const std::string &path)
{
    throw std::runtime_error(std::string(what) + " \"" + path + "\". Error " + std::to_string(GetLastError()));
}

class TRegKey
{
public:
    TRegKey(THive hive, const std::string &key, REGSAM access)
        : m_open(RegOpenKeyExW(Root(hive), Wide(key).c_str(), 0, access, &m_key) == ERROR_SUCCESS)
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
            return Utf8(std::wstring(buffer.data(), n));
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
    return MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(),
                       buttons == TButtons::YesNo ? MB_YESNO : MB_OK)
           == IDYES;
}

bool TWinPlatform::shellDelete(const std::string &path)
{
    // The shell's own delete would expand wildcards and, on older systems,
    // follow junctions: the tree is walked here instead, by literal names.
    return DeleteTree(WithoutFinalSeparators(LiteralPath(Wide(path))));
}

bool TWinPlatform::isProtectedFolder(const std::string &path)
{
    // "C:" alone is the current folder of drive C, whatever that is.
    if (path.size() == 2 && path[1] == ':')
        return true;
    const std::wstring full = FinalPath(Wide(path));
    if (full.empty())
        return true;
    const std::wstring volume = Filled([&](wchar_t *b, DWORD n) {
        return GetVolumePathNameW(full.c_str(), b, n) ? static_cast<DWORD>(wcslen(b)) : 0;
    });
    if (volume.empty() || SamePath(FinalPath(volume), full))
        return true;

    std::vector<std::wstring> kept{FinalPath(Wide(tempFolder()))};
    for (const int folder : {CSIDL_PROFILE, CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86,
                             CSIDL_PROGRAM_FILES_COMMON, CSIDL_COMMON_APPDATA, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA,
                             CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, CSIDL_DESKTOPDIRECTORY,
                             CSIDL_PERSONAL}) {
        wchar_t known[MAX_PATH] = {};
        if (SUCCEEDED(SHGetFolderPathW(nullptr, folder, nullptr, 0, known)) && known[0])
            kept.push_back(FinalPath(known));
    }
    for (const std::wstring &folder : kept) {
        if (!folder.empty() && Holds(full, folder))
            return true;
    }
    return false;
}

bool TWinPlatform::isLink(const std::string &path)
{
    const TKind kind = Entry(LiteralPath(Wide(path))).kind;
    return kind == TKind::Link || kind == TKind::Foreign;
}

bool TWinPlatform::createProcess(const std::string &program)
{
    // The program is named on its own and, for the command line, in quotes:
    // unquoted, "C:\My Temp\x.exe" would start "C:\My.exe" when there is one.
    // It runs in its own folder, so that it holds no other folder open.
    const std::wstring name = Wide(program);
    std::wstring line = L"\"" + name + L"\"";
    const std::wstring folder = name.substr(0, name.find_last_of(L"\\/") + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(name.c_str(), line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return false;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}

std::string TWinPlatform::makePrivateFolder(const std::string &parent, const std::string &prefix)
{
    // Creating a folder fails when the name is taken, by a file, folder or
    // link: the one made here is new, and no one else's.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char number[20];
        std::snprintf(number, sizeof number, "%08x%08x", random(), random());
        const std::string folder = parent + prefix + number;
        if (CreateDirectoryW(Wide(folder).c_str(), nullptr))
            return folder + '\\';
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

bool TWinPlatform::copyFile(const std::string &from, const std::string &to)
{
    return CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE);
}

bool TWinPlatform::deleteFile(const std::string &path)
{
    const std::wstring name = LiteralPath(Wide(path));
    const TEntry entry = Entry(name);
    switch (entry.kind) {
    case TKind::Link:
        return RemoveLink(name, entry.attributes);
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
    const TKind kind = Entry(LiteralPath(Wide(path))).kind;
    return kind == TKind::File || kind == TKind::Link || kind == TKind::Foreign;
}

std::string TWinPlatform::readFile(const std::string &path)
{
    const THandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        Fail("Cannot open file", path);
    std::string data;
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &n, nullptr) && n > 0)
        data.append(chunk, n);
    return data;
}

void TWinPlatform::writeFile(const std::string &path, const std::string &data)
{
    const THandle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        Fail("Cannot create file", path);
    DWORD written = 0;
    if (!WriteFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr)
        || written != data.size())
        Fail("Cannot write file", path);
}

std::string TWinPlatform::tempFolder()
{
    // The system answers with the user's or the Windows folder when TMP and
    // TEMP name none; a folder that does not exist is no temporary folder.
    const std::wstring temp = Filled([](wchar_t *b, DWORD n) { return GetTempPathW(n, b); });
    const DWORD attributes = temp.empty() ? INVALID_FILE_ATTRIBUTES : Attributes(temp);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    return Utf8(temp);
}

std::string TWinPlatform::windowsFolder()
{
    return Utf8(Filled([](wchar_t *b, DWORD n) { return GetWindowsDirectoryW(b, n); }));
}

std::string TWinPlatform::defaultProgramsFolder()
{
    // Windows always names the Start menu in the registry.
    return {};
}

std::string TWinPlatform::shortPath(const std::string &path)
{
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetShortPathNameW(Wide(path).c_str(), buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? Utf8(std::wstring(buffer, n)) : std::string();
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
    MoveFileExW(Wide(path).c_str(), nullptr, MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT);
}

bool TWinPlatform::regDeleteValue(THive hive, const std::string &key, const std::string &name)
{
    const TRegKey k(hive, key, KEY_ALL_ACCESS);
    return k && RegDeleteValueW(k.handle(), Wide(name).c_str()) == ERROR_SUCCESS;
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
        names.push_back(Utf8(std::wstring(name, size)));
    }
}

bool TWinPlatform::regDeleteKey(THive hive, const std::string &key)
{
    return RegDeleteKeyW(Root(hive), Wide(key).c_str()) == ERROR_SUCCESS;
}

bool TWinPlatform::regCreateKey(THive hive, const std::string &key)
{
    HKEY k = nullptr;
    if (RegCreateKeyExW(Root(hive), Wide(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr)
        != ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

std::optional<std::string> TWinPlatform::regReadValue(THive hive, const std::string &key, const std::string &name)
{
    const TRegKey k(hive, key, KEY_READ);
    const std::wstring valueName = Wide(name);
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
    return Utf8(std::wstring(data.data()));
}

std::string TWinPlatform::iniRead(const std::string &file, const std::string &section, const std::string &key,
                                  const std::string &def)
{
    wchar_t buffer[2048];
    const DWORD n = GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(def).c_str(), buffer,
                                             2048, Wide(file).c_str());
    return Utf8(std::wstring(buffer, n));
}

std::vector<std::string> TWinPlatform::iniKeyNames(const std::string &file, const std::string &section)
{
    std::vector<wchar_t> buffer(16 * 1024);
    const DWORD n = GetPrivateProfileStringW(Wide(section).c_str(), nullptr, L"", buffer.data(),
                                             static_cast<DWORD>(buffer.size()), Wide(file).c_str());
    return SplitZeros(buffer.data(), n);
}

bool TWinPlatform::iniWrite(const std::string &file, const std::string &section, const std::string &key,
                            const std::string &value)
{
    // A file without a byte order mark holds 8-bit text, in which a name
    // outside the system's code page would turn into question marks. Such a
    // value makes the file UTF-16 first, which the profile functions read and
    // write as such; nothing in it is lost.
    const std::wstring name = Wide(file);
    const std::wstring wideValue = Wide(value);
    BOOL lossy = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wideValue.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (lossy) {
        std::string bytes;
        if (Attributes(name) != INVALID_FILE_ATTRIBUTES) {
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
    return WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), wideValue.c_str(), name.c_str());
}

void TWinPlatform::iniFlush(const std::string &file)
{
    // With all three names missing the call writes the cached file to disk.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, Wide(file).c_str());
}
