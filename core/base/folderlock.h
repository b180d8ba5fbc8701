#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QLockFile;

// One program per data folder: a lock file "kelsprint.lock" in each folder
// the program writes (the tables' and the settings file's). The lock of a
// process that is gone is taken over; a folder that cannot be written holds
// no lock, since nothing in it can be written twice.
class TFolderLocks
{
public:
    TFolderLocks();
    ~TFolderLocks();
    TFolderLocks(const TFolderLocks &) = delete;
    TFolderLocks &operator=(const TFolderLocks &) = delete;

    // Takes the lock of each folder. False when another running program
    // holds one: busyFolder() names it.
    bool tryLock(const QStringList &folders);
    QString busyFolder() const { return m_busy; }
    // The folders locked, by their canonical paths.
    const QStringList &folders() const { return m_folders; }

private:
    std::vector<std::unique_ptr<QLockFile>> m_locks;
    QStringList m_folders;
    QString m_busy;
};
