/*
 * Gathers what the configuration window shows about an archive: kilobytes from a byte count, size
 * and local modification date from the file itself, and a path's folder; only ReadFileStamp
 * touches the disk.
 */
#include "filestamp.h"

#include "errors.h"
#include "translatemsg.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

QString FileSizeKB(const QString &bytes)
{
    bool ok = false;
    const qlonglong size = bytes.toLongLong(&ok, 10);
    // "2047" gives "1" and "-1500" gives "-1".
    return ok ? QString::number(size / 1024) : QString(); // rounds toward zero, as the settings do
}

TFileStamp ReadFileStamp(const QString &path)
{
    // Links are not followed, and a pipe or device is not opened: reading
    // one could wait for ever.
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        throw EFileError(TranslateMsg(QStringLiteral("Cannot open file \"%1\": it is not a plain file")).arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(TranslateMsg(QStringLiteral("Cannot open file \"%1\": %2")).arg(path, f.errorString()));
    TFileStamp stamp;
    stamp.size = f.size();
    const QDateTime modified = f.fileTime(QFileDevice::FileModificationTime);
    if (stamp.size < 0 || !modified.isValid())
        throw EFileError(TranslateMsg(QStringLiteral("Cannot read the size and date of file \"%1\"")).arg(path));
    // The date is taken after converting to local time, so near midnight it can differ from the
    // UTC day.
    stamp.date = modified.toLocalTime().date();
    return stamp;
}

QString FolderOfFile(const QString &path)
{
    // The later separator wins: "C:\a/b.zip" gives "C:\a/".
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QString() : path.left(cut + 1);
}
