#include "posixplatform.h"

#include "posix/profiletext.h"
#include "wholefile.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

extern char **environ;

namespace fs = std::filesystem;

namespace {

// The absolute form of path with links, "." and ".." resolved and no final
// separator (unless it is "/"); empty when that cannot be had.
fs::path resolved(const std::string &path)
{
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        return {};
    if (!full.has_filename() && full != full.root_path())
        full = full.parent_path();
    return full;
}

bool isMountPoint(const fs::path &folder)
{
    struct stat self = {};
    struct stat parent = {};
    if (::stat(folder.c_str(), &self) != 0 || ::stat((folder / "..").c_str(), &parent) != 0)
        return false;
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

// True when folder is kept itself or holds it.
bool holds(const fs::path &folder, const fs::path &kept)
{
    return !kept.empty() && std::mismatch(folder.begin(), folder.end(), kept.begin(), kept.end()).first == folder.end();
}

std::string iniText(const std::string &file)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return {};
    try {
        return ReadWholeFile(file);
    } catch (const std::exception &) {
        return {};
    }
}

// An open file descriptor, closed with its owner.
class TFd
{
public:
    explicit TFd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~TFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TFd(TFd &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    TFd &operator=(TFd &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The mount an open file belongs to: a bind mount of a folder of the same
// file system has a mount id of its own, though the same device number.
// False when it cannot be had.
bool mountId(int fd, std::uint64_t *id)
{
    struct statx info = {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) == 0
        && (info.stx_mask & STATX_MNT_ID)) {
        *id = info.stx_mnt_id;
        return true;
    }
    // Older kernels show it among the descriptor's details.
    std::ifstream details("/proc/self/fdinfo/" + std::to_string(fd));
    for (std::string line; std::getline(details, line);) {
        if (line.rfind("mnt_id:", 0) == 0) {
            *id = std::strtoull(line.c_str() + 7, nullptr, 10);
            return true;
        }
    }
    return false;
}

// Opens the folder name in the open folder at, never through a link; a
// folder of another mount is not opened. errno tells why on failure:
// ELOOP or ENOTDIR for a link or a file, EXDEV for another mount.
TFd openChild(int at, const char *name, std::uint64_t mount)
{
    TFd child(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::uint64_t id = 0;
    if (child && (!mountId(child.get(), &id) || id != mount)) {
        errno = EXDEV;
        return TFd();
    }
    return child;
}

// Removes the entry name of the open folder at, of the mount mount, with
// everything in it: each entry is checked and removed through the opened
// folder that holds it, so a folder exchanged for a link on the way is
// removed as the link it now is.
TRemoval removeTree(int at, const char *name, std::uint64_t mount)
{
    struct stat info = {};
    if (::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? TRemoval::Gone : TRemoval::Failed;
    if (!S_ISDIR(info.st_mode)) {
        if (::unlinkat(at, name, 0) == 0 || errno == ENOENT)
            return TRemoval::Gone;
        // Exchanged for a folder since.
        return errno == EISDIR ? TRemoval::Kept : TRemoval::Failed;
    }
    TFd child = openChild(at, name, mount);
    if (!child) {
        if (errno == ELOOP || errno == ENOTDIR)
            return ::unlinkat(at, name, 0) == 0 || errno == ENOENT ? TRemoval::Gone : TRemoval::Failed;
        return errno == ENOENT ? TRemoval::Gone : errno == EXDEV ? TRemoval::Kept : TRemoval::Failed;
    }
    DIR *folder = ::fdopendir(child.get());
    if (!folder)
        return TRemoval::Failed;
    child.release();
    TRemoval result = TRemoval::Gone;
    while (const dirent *entry = ::readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            result = Worse(result, removeTree(::dirfd(folder), entry->d_name, mount));
    }
    ::closedir(folder);
    if (::unlinkat(at, name, AT_REMOVEDIR) == 0 || errno == ENOENT)
        return TRemoval::Gone;
    return result == TRemoval::Gone ? TRemoval::Failed : result;
}

// The parts of a name, split at "/" and at "\", which installers written
// for Windows use.
std::vector<std::string> nameParts(const std::string &name)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : name + '/') {
        if (c != '/' && c != '\\') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    return parts;
}

// Opens a folder by its full path, following no link on any part of it.
TFd openStrictly(const std::string &path)
{
    if (path.empty() || path.front() != '/')
        return TFd();
    TFd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t start = 1; folder && start < path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty())
            folder = TFd(::openat(folder.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        start = end + 1;
    }
    return folder;
}

} // namespace

TPosixPlatform::TPosixPlatform(std::string handedFolder)
    : m_handedFolder(std::move(handedFolder))
    , m_registry(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString()
                 + "/quorvane-registry")
{
    std::error_code ec;
    m_ownPath = fs::read_symlink("/proc/self/exe", ec).string();
}

TPosixPlatform::~TPosixPlatform()
{
    for (const int fd : {m_lock, m_openFolder}) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::string TPosixPlatform::handedFolder()
{
    return m_handedFolder;
}

std::string TPosixPlatform::ownPath()
{
    return m_ownPath;
}

std::string TPosixPlatform::findFile(const std::string &folder, const std::string &name)
{
    std::error_code ec;
    if (fs::is_regular_file(folder + name, ec))
        return folder + name;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, ec)) {
        const std::string entryName = entry.path().filename().string();
        if (SameName(entryName, name) && entry.is_regular_file(ec))
            return folder + entryName;
    }
    return {};
}

bool TPosixPlatform::messageBox(const std::string &text, const std::string &caption, TButtons buttons)
{
    QMessageBox box;
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    box.setStandardButtons(buttons == TButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    return box.exec() == QMessageBox::Yes;
}

TRemoval TPosixPlatform::removeBelow(const std::string &folder, const std::string &name, bool tree)
{
    std::vector<std::string> parts = nameParts(name);
    if (parts.empty())
        return TRemoval::Failed;
    const std::string last = parts.back();
    parts.pop_back();
    // Listed files mostly share their folder: the one opened last is kept
    // open for the next. It stays the folder it was when opened, whatever
    // is renamed or exchanged since. A tree is always looked up afresh.
    std::string way = folder;
    for (const std::string &part : parts)
        way += '/' + part;
    if (tree || way != m_openWay || m_openFolder < 0) {
        if (m_openFolder >= 0)
            ::close(m_openFolder);
        m_openWay.clear();
        // The folder itself was checked before; below it nothing is followed.
        TFd at(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!at || !mountId(at.get(), &m_openMount))
            return TRemoval::Failed;
        for (const std::string &part : parts) {
            TFd next = openChild(at.get(), part.c_str(), m_openMount);
            if (!next)
                return errno == ENOENT ? TRemoval::Gone : errno == EACCES ? TRemoval::Failed : TRemoval::Kept;
            at = std::move(next);
        }
        m_openFolder = at.release();
        m_openWay = way;
    }
    const int at = m_openFolder;
    if (tree)
        return removeTree(at, last.c_str(), m_openMount);
    struct stat info = {};
    if (::fstatat(at, last.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? TRemoval::Gone : TRemoval::Failed;
    if (S_ISDIR(info.st_mode))
        return TRemoval::Kept;
    if (::unlinkat(at, last.c_str(), 0) == 0 || errno == ENOENT)
        return TRemoval::Gone;
    return errno == EISDIR ? TRemoval::Kept : TRemoval::Failed;
}

bool TPosixPlatform::isProtectedFolder(const std::string &path)
{
    const fs::path full = resolved(path);
    if (full.empty() || full == full.root_path() || isMountPoint(full))
        return true;
    // The system's folders: those directly in the root and in them (/usr,
    // /usr/bin, /var, /root, /home/<user>...), but for the ones in /opt and
    // /tmp, which hold programs and scratch folders; the folders of /usr and
    // /var a level deeper too; and whatever the system's own trees hold.
    std::vector<std::string> parts;
    for (const fs::path &part : full.relative_path())
        parts.push_back(part.string());
    const std::string &top = parts.front();
    if (parts.size() == 1 || (parts.size() == 2 && top != "opt" && top != "tmp")
        || (parts.size() == 3 && (top == "usr" || top == "var"))
        || (parts.size() == 4 && top == "usr" && parts[1] == "local"))
        return true;
    for (const char *tree : {"bin", "boot", "dev", "etc", "lib", "lib32", "lib64", "libx32", "proc", "run", "sbin", "sys"}) {
        if (top == tree)
            return true;
    }

    // The user's: the home folder and the folders in it that the user and
    // the system keep ("Documents", "Pictures", ".ssh", ".config"...).
    const fs::path home = resolved(QDir::homePath().toStdString());
    if (full.parent_path() == home && full.filename().string().front() == '.')
        return true;
    std::vector<fs::path> kept = {home, resolved(QDir::tempPath().toStdString())};
    for (const auto location :
         {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation,
          QStandardPaths::MusicLocation, QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation,
          QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation,
          QStandardPaths::GenericCacheLocation, QStandardPaths::ApplicationsLocation}) {
        for (const QString &folder : QStandardPaths::standardLocations(location))
            kept.push_back(resolved(folder.toStdString()));
    }
    for (const char *name : {"Templates", "Public", "Videos"})
        kept.push_back(home / name);
    return std::any_of(kept.begin(), kept.end(), [&full](const fs::path &folder) { return holds(full, folder); });
}

bool TPosixPlatform::isInstallation(const std::string &folder)
{
    const TFd at = openStrictly(folder);
    if (!at)
        return false;
    const auto isPlainFile = [&at](const char *name) {
        struct stat info = {};
        return ::fstatat(at.get(), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
    };
    if (isPlainFile("install.cfg"))
        return true;
    DIR *list = ::fdopendir(::dup(at.get()));
    if (!list)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(list)) {
        if (SameName(entry->d_name, "install.cfg") && isPlainFile(entry->d_name)) {
            found = true;
            break;
        }
    }
    ::closedir(list);
    return found;
}

bool TPosixPlatform::createProcess(const std::string &program, const std::string &argument)
{
    pid_t pid = 0;
    std::string name = program;
    std::string arg = argument;
    char *const argv[] = {name.data(), arg.data(), nullptr};
    return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0;
}

std::string TPosixPlatform::makePrivateFolder(const std::string &parent, const std::string &prefix)
{
    // mkdtemp makes a new folder that only this user may enter. The lock on
    // it passes to the program started next and lasts while that runs, so a
    // later run leaves the folder alone until then.
    std::string folder = parent + prefix + "XXXXXX";
    if (!::mkdtemp(folder.data()))
        return {};
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (m_lock < 0 || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        ::rmdir(folder.c_str());
        return {};
    }
    return folder + '/';
}

void TPosixPlatform::removeStaleFolders(const std::string &parent, const std::string &prefix)
{
    const TFd at(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::uint64_t mount = 0;
    DIR *list = at && mountId(at.get(), &mount) ? ::fdopendir(::dup(at.get())) : nullptr;
    if (!list)
        return;
    std::vector<std::string> stale;
    while (const dirent *entry = ::readdir(list)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0)
            continue;
        // This user's own folder, that no running program holds locked.
        const TFd folder = openChild(at.get(), entry->d_name, mount);
        struct stat info = {};
        if (folder && ::fstat(folder.get(), &info) == 0 && info.st_uid == ::geteuid()
            && ::flock(folder.get(), LOCK_EX | LOCK_NB) == 0)
            stale.emplace_back(entry->d_name);
    }
    ::closedir(list);
    for (const std::string &name : stale)
        removeTree(at.get(), name.c_str(), mount);
}

bool TPosixPlatform::copyFile(const std::string &from, const std::string &to)
{
    std::error_code ec;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

bool TPosixPlatform::deleteFile(const std::string &path)
{
    return ::unlink(path.c_str()) == 0;
}

bool TPosixPlatform::fileExists(const std::string &path)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return fs::exists(status) && !fs::is_directory(status);
}

std::string TPosixPlatform::readFile(const std::string &path)
{
    return ReadWholeFile(path);
}

void TPosixPlatform::writeFile(const std::string &path, const std::string &data)
{
    WriteWholeFile(path, data);
}

std::string TPosixPlatform::tempFolder()
{
    const QString temp = QDir::tempPath();
    return QFileInfo(temp).isDir() ? temp.toStdString() + '/' : std::string();
}

std::string TPosixPlatform::windowsFolder()
{
    return {};
}

std::string TPosixPlatform::programsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation).toStdString();
}

std::string TPosixPlatform::shortPath(const std::string &path)
{
    // Linux has no short names: an existing path is its own short form.
    std::error_code ec;
    return fs::exists(path, ec) ? path : std::string();
}

int TPosixPlatform::platformId()
{
    return 2;
}

void TPosixPlatform::deleteAtRestart(const std::string &path)
{
    // Linux removes a running program's file at once; the program runs on.
    ::remove(path.c_str());
}

bool TPosixPlatform::regDeleteValue(THive hive, const std::string &key, const std::string &name)
{
    return m_registry.deleteValue(hive, key, name);
}

std::vector<std::string> TPosixPlatform::regSubKeys(THive hive, const std::string &key)
{
    return m_registry.subKeys(hive, key);
}

bool TPosixPlatform::regDeleteKey(THive hive, const std::string &key)
{
    return m_registry.deleteKey(hive, key);
}

bool TPosixPlatform::regCreateKey(THive hive, const std::string &key)
{
    return m_registry.createKey(hive, key);
}

std::optional<std::string> TPosixPlatform::regReadValue(THive hive, const std::string &key, const std::string &name)
{
    return m_registry.readValue(hive, key, name);
}

std::string TPosixPlatform::iniRead(const std::string &file, const std::string &section, const std::string &key,
                                    const std::string &def)
{
    return TProfileText(iniText(file)).value(section, key).value_or(def);
}

std::vector<std::pair<std::string, std::string>> TPosixPlatform::iniSection(const std::string &file,
                                                                           const std::string &section)
{
    return TProfileText(iniText(file)).section(section);
}

bool TPosixPlatform::iniWrite(const std::string &file, const std::string &section, const std::string &key,
                              const std::string &value)
{
    try {
        std::error_code ec;
        TProfileText ini(fs::exists(file, ec) ? ReadWholeFile(file) : std::string());
        if (!ini.write(section, key, value))
            return false;
        ReplaceWholeFile(file, ini.text());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TPosixPlatform::iniFlush(const std::string &)
{
    // Each write above has already replaced the file's contents.
}
