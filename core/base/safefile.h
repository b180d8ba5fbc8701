#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

class QSaveFile;

// Every file the program writes goes through here. The new content goes to a
// temporary file of its own in the same folder (created for this write
// alone); every write is checked, the file is synced and closed, and only
// then renamed over the old file, and the folder is synced. Until commit()
// has renamed it, the old file is untouched: any failure, a cancelled write
// or a destroyed object leaves it byte for byte as it was and removes the
// temporary file. Through a link, the file it names is replaced; a folder
// of the name is never replaced.
//
// Failures throw EFileError naming the file and the reason: "Cannot write
// "<file>": the disk is full" when the disk or the allowed file size is full,
// the system's own reason otherwise.
class TSafeFile final : public QIODevice
{
public:
    // In a folder where no new file can be made (a read-only folder holding
    // a file the user may write), InPlace writes the file itself instead:
    // its room is reserved before the first byte is changed, so a full disk
    // still leaves it as it was.
    enum class Fallback { None, InPlace };

    explicit TSafeFile(const QString &path, Fallback fallback = Fallback::None);
    ~TSafeFile() override;
    TSafeFile(const TSafeFile &) = delete;
    TSafeFile &operator=(const TSafeFile &) = delete;

    // Creates the temporary file and opens the device for writing; throws
    // EFileError when it cannot be made.
    void create();
    // Replaces the old file with what was written; throws EFileError (and
    // leaves the old file) when a write failed before or anything fails now.
    void commit();
    // Removes the temporary file; the old file stays.
    void discard();

    // The text of the first failure (what commit() throws), empty while
    // every write worked.
    const QString &failure() const { return m_failure; }

    bool isSequential() const override { return true; }
    // Bytes written so far.
    qint64 written() const { return m_written; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    [[noreturn]] void fail(int error);
    void noteFailure(int error);

    QString m_path;
    Fallback m_fallback;
    QString m_failure;
    QByteArray m_name;     // of the file within the folder
    QByteArray m_tempName; // within the folder; empty when writing in place
    int m_dirFd = -1;
    int m_fd = -1;
    bool m_inPlace = false;
    qint64 m_written = 0;
    QByteArray m_inPlaceBytes; // in place, the whole content is held until commit()
    std::unique_ptr<QSaveFile> m_qt; // where the system has no POSIX calls
};

// Writes bytes as the whole content of path through a TSafeFile.
void WriteFileWhole(const QString &path, const QByteArray &bytes,
                    TSafeFile::Fallback fallback = TSafeFile::Fallback::None);
