#include "hostcalls.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace HostCalls {

#if defined(__x86_64__)

namespace {

// The host's system calls and constants, as the x86-64 Linux kernel numbers
// them. Wine runs a program's own code on the host's processor as it is, so
// a system call made here goes to the host's kernel untouched.
constexpr long long SysLseek = 8;
constexpr long long SysClose = 3;
constexpr long long SysGetdents64 = 217;
constexpr long long SysOpenat = 257;
constexpr long long SysUnlinkat = 263;
constexpr long long SysStatx = 332;

constexpr long long AtFdCwd = -100;
constexpr long long AtRemoveDir = 0x200;
constexpr long long AtSymlinkNoFollow = 0x100;
constexpr long long AtEmptyPath = 0x1000;
// O_RDONLY | O_DIRECTORY | O_CLOEXEC, and O_NOFOLLOW.
constexpr long long OpenFolder = 0x10000 | 0x80000;
constexpr long long NoFollow = 0x20000;
constexpr unsigned StatxType = 0x1;
constexpr unsigned StatxMountId = 0x1000;
constexpr unsigned ModeType = 0170000;
constexpr unsigned ModeFolder = 0040000;
constexpr unsigned ModeLink = 0120000;

constexpr long long NoEntry = -2;
constexpr long long Interrupted = -4;
constexpr long long OtherMount = -18;
constexpr long long NotFolder = -20;
constexpr long long IsFolder = -21;
constexpr long long TooManyLinks = -40;

// The result, or minus the error number.
long long call(long long number, long long a, long long b = 0, long long c = 0, long long d = 0, long long e = 0)
{
    long long result = 0;
    do {
        asm volatile("movq %5, %%r10\n\tmovq %6, %%r8\n\tsyscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c), "r"(d), "r"(e)
                     : "rcx", "r11", "r10", "r8", "memory");
    } while (result == Interrupted);
    return result;
}

long long arg(const void *pointer)
{
    return static_cast<long long>(reinterpret_cast<std::intptr_t>(pointer));
}

struct TStatx
{
    std::uint32_t mask;
    std::uint32_t blockSize;
    std::uint64_t attributes;
    std::uint32_t links;
    std::uint32_t uid;
    std::uint32_t gid;
    std::uint16_t mode;
    std::uint16_t spare;
    std::uint64_t inode;
    std::uint64_t size;
    std::uint64_t blocks;
    std::uint64_t attributesMask;
    std::uint8_t times[64];
    std::uint32_t rdevMajor;
    std::uint32_t rdevMinor;
    std::uint32_t devMajor;
    std::uint32_t devMinor;
    std::uint64_t mountId;
    std::uint8_t rest[104];
};
static_assert(sizeof(TStatx) == 256 && offsetof(TStatx, mountId) == 144);

// The mount a file belongs to: a bind mount of a folder of the same file
// system has a mount id of its own, though the same device.
struct TMount
{
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint64_t id = 0;
    bool hasId = false;

    bool operator==(const TMount &other) const
    {
        return major == other.major && minor == other.minor && hasId == other.hasId && id == other.id;
    }
};

// What name in the open folder at is, without following it; at itself for "".
long long hostStat(int at, const char *name, TStatx *info, TMount *mount)
{
    *info = {};
    const long long result = call(SysStatx, at, arg(name), AtSymlinkNoFollow | (*name ? 0 : AtEmptyPath),
                                  StatxType | StatxMountId, arg(info));
    if (result == 0 && mount)
        *mount = {info->devMajor, info->devMinor, info->mountId, (info->mask & StatxMountId) != 0};
    return result;
}

class THostFd
{
public:
    explicit THostFd(long long fd)
        : m_fd(fd)
    {
    }
    ~THostFd()
    {
        if (m_fd >= 0)
            call(SysClose, m_fd);
    }
    THostFd(THostFd &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    THostFd &operator=(THostFd &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    THostFd(const THostFd &) = delete;
    THostFd &operator=(const THostFd &) = delete;

    explicit operator bool() const { return m_fd >= 0; }
    int get() const { return static_cast<int>(m_fd); }
    // Minus the error number of a failed open.
    long long error() const { return m_fd; }

private:
    long long m_fd;
};

// Opens the folder name in the open folder at, never through a link; a
// folder of another mount is not opened (OtherMount).
THostFd openChild(int at, const std::string &name, const TMount &mount)
{
    THostFd child(call(SysOpenat, at, arg(name.c_str()), OpenFolder | NoFollow));
    TStatx info;
    TMount of;
    if (child && (hostStat(child.get(), "", &info, &of) != 0 || !(of == mount)))
        return THostFd(OtherMount);
    return child;
}

// The names in the open folder at, without "." and "..".
std::vector<std::string> namesIn(int at)
{
    std::vector<std::string> names;
    if (call(SysLseek, at, 0, 0) != 0)
        return names;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const long long n = call(SysGetdents64, at, arg(buffer.data()), static_cast<long long>(buffer.size()));
        if (n <= 0)
            return names;
        // Each record: inode (8 bytes), offset (8), length (2), type (1), name.
        for (long long offset = 0; offset < n;) {
            std::uint16_t length = 0;
            std::memcpy(&length, buffer.data() + offset + 16, sizeof length);
            const std::string name(buffer.data() + offset + 19);
            if (name != "." && name != "..")
                names.push_back(name);
            offset += length;
        }
    }
}

std::wstring toWide(const std::string &text)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// The host's name of the entry of at that is name without regard to case,
// as the Windows names are; "" when there is none.
std::string hostName(int at, const std::wstring &name)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string exact(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), exact.data(), n, nullptr, nullptr);
    TStatx info;
    if (!exact.empty() && hostStat(at, exact.c_str(), &info, nullptr) == 0)
        return exact;
    for (const std::string &entry : namesIn(at)) {
        const std::wstring wide = toWide(entry);
        if (CompareStringOrdinal(wide.c_str(), static_cast<int>(wide.size()), name.c_str(),
                                 static_cast<int>(name.size()), TRUE)
            == CSTR_EQUAL)
            return entry;
    }
    return {};
}

// Removes the entry name of the open folder at, of the mount mount, with
// everything in it when tree; path is its Windows path. Each entry is checked
// and removed through the opened folder that holds it, so a folder exchanged
// for a link on the way is removed as the link it now is.
TRemoval removeTree(int at, const std::string &name, const std::wstring &path, const TMount &mount, bool tree,
                    const TMayDelete &mayDelete)
{
    TStatx info;
    long long result = hostStat(at, name.c_str(), &info, nullptr);
    if (result != 0)
        return result == NoEntry ? TRemoval::Gone : TRemoval::Failed;
    if ((info.mode & ModeType) != ModeFolder) {
        if ((info.mode & ModeType) != ModeLink && !mayDelete(path))
            return TRemoval::Failed;
        result = call(SysUnlinkat, at, arg(name.c_str()), 0);
        if (result == 0 || result == NoEntry)
            return TRemoval::Gone;
        // Exchanged for a folder since.
        return result == IsFolder ? TRemoval::Kept : TRemoval::Failed;
    }
    if (!tree)
        return TRemoval::Kept;
    const THostFd child = openChild(at, name, mount);
    if (!child) {
        // Exchanged for a link or a file since: removed as such.
        if (child.error() == TooManyLinks || child.error() == NotFolder) {
            result = call(SysUnlinkat, at, arg(name.c_str()), 0);
            return result == 0 || result == NoEntry ? TRemoval::Gone : TRemoval::Failed;
        }
        return child.error() == NoEntry      ? TRemoval::Gone
               : child.error() == OtherMount ? TRemoval::Kept
                                             : TRemoval::Failed;
    }
    TRemoval removal = TRemoval::Gone;
    for (const std::string &entry : namesIn(child.get()))
        removal = Worse(removal, removeTree(child.get(), entry, path + L'\\' + toWide(entry), mount, true, mayDelete));
    result = call(SysUnlinkat, at, arg(name.c_str()), AtRemoveDir);
    if (result == 0 || result == NoEntry)
        return TRemoval::Gone;
    return removal == TRemoval::Gone ? TRemoval::Failed : removal;
}

template <typename F>
F hostExport(const wchar_t *module, const char *name)
{
    // Through the type that stands for any function, which the compiler
    // lets pass.
    return reinterpret_cast<F>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(module), name)));
}

using TUnixName = char *(*)(const wchar_t *);

TUnixName toUnixName()
{
    static const TUnixName function = hostExport<TUnixName>(L"kernel32.dll", "wine_get_unix_file_name");
    return function;
}

} // namespace

bool Available()
{
    static const bool available = [] {
        using THostVersion = void (*)(const char **, const char **);
        const THostVersion host = hostExport<THostVersion>(L"ntdll.dll", "wine_get_host_version");
        const char *system = nullptr;
        const char *release = nullptr;
        if (host)
            host(&system, &release);
        return toUnixName() && system && std::strcmp(system, "Linux") == 0;
    }();
    return available;
}

TRemoval Remove(const std::wstring &folder, const std::vector<std::wstring> &parts, bool tree,
                const TMayDelete &mayDelete)
{
    char *unixName = toUnixName()(folder.c_str());
    if (!unixName)
        return TRemoval::Failed;
    THostFd at(call(SysOpenat, AtFdCwd, arg(unixName), OpenFolder));
    HeapFree(GetProcessHeap(), 0, unixName);
    TStatx info;
    TMount mount;
    if (!at || parts.empty() || hostStat(at.get(), "", &info, &mount) != 0)
        return TRemoval::Failed;
    std::wstring path = folder;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string name = hostName(at.get(), parts[i]);
        if (name.empty())
            return TRemoval::Gone;
        THostFd next = openChild(at.get(), name, mount);
        if (!next)
            return next.error() == NoEntry ? TRemoval::Gone : TRemoval::Kept;
        path += L'\\' + toWide(name);
        at = std::move(next);
    }
    const std::string name = hostName(at.get(), parts.back());
    if (name.empty())
        return TRemoval::Gone;
    return removeTree(at.get(), name, path + L'\\' + toWide(name), mount, tree, mayDelete);
}

#else

bool Available()
{
    return false;
}

TRemoval Remove(const std::wstring &, const std::vector<std::wstring> &, bool, const TMayDelete &)
{
    return TRemoval::Failed;
}

#endif

} // namespace HostCalls
