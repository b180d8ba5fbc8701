#include "safefile.h"

#include "errors.h"
#include "translatemsg.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
QString failureText(const QString &path, int error)
{
    const bool full = error == ENOSPC || error == EFBIG
#ifdef EDQUOT
                      || error == EDQUOT
#endif
        ;
    const QString reason = full ? TranslateMsg(QStringLiteral("the disk is full"))
                                : QString::fromLocal8Bit(std::strerror(error));
    return TranslateMsg(QStringLiteral("Cannot write \"%1\": %2")).arg(path, reason);
}

// Writes all of data at offset, or at the file's position when offset < 0;
// 0 or the error.
int writeAll(int fd, const char *data, qint64 size, qint64 offset = -1)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t n = offset < 0 ? ::write(fd, data + done, size_t(size - done))
                                     : ::pwrite(fd, data + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        done += n;
    }
    return 0;
}

// Read from /proc rather than set and reset with umask(): another thread
// creating a file in between would get the wrong permissions.
int currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const int mask = line.mid(6).trimmed().toInt(&ok, 8);
                if (ok)
                    return mask;
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return int(mask);
}
#endif

} // namespace

TSafeFile::TSafeFile(const QString &path, Fallback fallback)
    : m_path(path)
    , m_fallback(fallback)
{
}

TSafeFile::~TSafeFile()
{
    discard();
}

qint64 TSafeFile::readData(char *, qint64)
{
    return -1;
}

#ifdef Q_OS_UNIX

void TSafeFile::create()
{
    discard();
    m_failure.clear();
    m_written = 0;
    // A link is written through: the file it names is replaced.
    const QFileInfo link(m_path);
    const QFileInfo info(link.isSymLink() ? link.symLinkTarget() : m_path);
    m_name = QFile::encodeName(info.fileName());
    m_dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dirFd < 0)
        fail(errno);
    // The new file gets the old one's permissions, or those of any new file;
    // a folder is never replaced.
    struct stat old;
    const bool exists = ::fstatat(m_dirFd, m_name.constData(), &old, 0) == 0;
    if (exists && S_ISDIR(old.st_mode))
        fail(EISDIR);
    const mode_t mode = exists ? old.st_mode & 07777 : mode_t(0666 & ~currentUmask());
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_tempName = m_name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".new";
        m_fd = ::openat(m_dirFd, m_tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            break;
        const int error = errno;
        m_tempName.clear();
        if (error == EEXIST && attempt < 100)
            continue;
        if (m_fallback == Fallback::InPlace && (error == EACCES || error == EPERM || error == EROFS)) {
            m_fd = ::openat(m_dirFd, m_name.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
            if (m_fd < 0)
                fail(errno);
            m_inPlace = true;
            break;
        }
        fail(error);
    }
    if (!m_inPlace)
        ::fchmod(m_fd, mode); // a file system without permissions keeps its own
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TSafeFile::writeData(const char *data, qint64 size)
{
    if (!m_failure.isEmpty() || m_fd < 0)
        return -1;
    if (m_inPlace) {
        m_inPlaceBytes.append(data, size);
        m_written += size;
        return size;
    }
    if (const int error = writeAll(m_fd, data, size)) {
        noteFailure(error);
        return -1;
    }
    m_written += size;
    return size;
}

void TSafeFile::commit()
{
    if (m_fd < 0)
        fail(EBADF);
    if (!m_failure.isEmpty())
        fail(0); // the failure of an earlier write
    if (m_inPlace) {
        // Room for the whole content first: when there is none, not a byte
        // of the file has changed yet.
        const qint64 size = m_inPlaceBytes.size();
        if (size > 0) {
            const int reserved = ::posix_fallocate(m_fd, 0, off_t(size));
            if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
                fail(reserved);
        }
        if (const int error = writeAll(m_fd, m_inPlaceBytes.constData(), size, 0))
            fail(error);
        if (::ftruncate(m_fd, off_t(size)) != 0)
            fail(errno);
    }
    if (::fsync(m_fd) != 0)
        fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
    if (!m_inPlace) {
        if (::renameat(m_dirFd, m_tempName.constData(), m_dirFd, m_name.constData()) != 0)
            fail(errno);
        m_tempName.clear();
        // The rename itself reaches the disk; a folder that cannot be
        // synced (some file systems refuse) has the new file all the same.
        ::fsync(m_dirFd);
    }
    discard();
}

void TSafeFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_dirFd >= 0) {
        if (!m_tempName.isEmpty())
            ::unlinkat(m_dirFd, m_tempName.constData(), 0);
        ::close(m_dirFd);
        m_dirFd = -1;
    }
    m_tempName.clear();
    m_inPlace = false;
    m_inPlaceBytes.clear();
    if (isOpen())
        QIODevice::close();
}

void TSafeFile::noteFailure(int error)
{
    if (m_failure.isEmpty()) {
        m_failure = failureText(m_path, error);
        setErrorString(m_failure);
    }
}

void TSafeFile::fail(int error)
{
    noteFailure(error);
    const QString text = m_failure;
    discard();
    throw EFileError(text);
}

#else

// Elsewhere Qt's own safe file does the work, unbuffered so that every write
// reaches the file (and is checked) when it is made.
void TSafeFile::create()
{
    discard();
    m_failure.clear();
    m_written = 0;
    m_qt = std::make_unique<QSaveFile>(m_path);
    m_qt->setDirectWriteFallback(m_fallback == Fallback::InPlace);
    if (!m_qt->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString text = TranslateMsg(QStringLiteral("Cannot write \"%1\": %2")).arg(m_path, m_qt->errorString());
        m_qt.reset();
        throw EFileError(text);
    }
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TSafeFile::writeData(const char *data, qint64 size)
{
    if (!m_failure.isEmpty() || !m_qt)
        return -1;
    if (m_qt->write(data, size) != size) {
        m_failure = TranslateMsg(QStringLiteral("Cannot write \"%1\": %2")).arg(m_path, m_qt->errorString());
        setErrorString(m_failure);
        return -1;
    }
    m_written += size;
    return size;
}

void TSafeFile::commit()
{
    if (m_failure.isEmpty() && (!m_qt || !m_qt->commit()))
        m_failure = TranslateMsg(QStringLiteral("Cannot write \"%1\": %2"))
                        .arg(m_path, m_qt ? m_qt->errorString() : QString());
    const QString text = m_failure;
    discard();
    if (!text.isEmpty())
        throw EFileError(text);
}

void TSafeFile::discard()
{
    if (m_qt)
        m_qt->cancelWriting();
    m_qt.reset();
    if (isOpen())
        QIODevice::close();
}

#endif

void WriteFileWhole(const QString &path, const QByteArray &bytes, TSafeFile::Fallback fallback)
{
    TSafeFile file(path, fallback);
    file.create();
    file.write(bytes); // a failed write makes commit() throw
    file.commit();
}
