#include "folderlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace {

// The lock file records the program's name, which another program compares
// with the file name of the running process of that number to tell a live
// lock from one whose number was reused: so it must be the program file's
// name, not the title the program gives itself.
bool takeLock(QLockFile &lock)
{
    const QString title = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    const bool locked = lock.tryLock(0);
    QCoreApplication::setApplicationName(title);
    return locked;
}

} // namespace

TFolderLocks::TFolderLocks() = default;
TFolderLocks::~TFolderLocks() = default;

bool TFolderLocks::tryLock(const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString path = QDir(folder).canonicalPath();
        if (path.isEmpty() || m_folders.contains(path))
            continue;
        auto lock = std::make_unique<QLockFile>(QDir(path).filePath(QStringLiteral("kelsprint.lock")));
        lock->setStaleLockTime(0); // only the lock of a process that is gone is stale
        if (!takeLock(*lock)) {
            if (lock->error() == QLockFile::LockFailedError) {
                m_busy = path;
                return false;
            }
            continue;
        }
        m_locks.push_back(std::move(lock));
        m_folders << path;
    }
    return true;
}
