/*
 * Validates the target, streams the bytes into a QSaveFile, syncs them on Unix and commits,
 * turning each failed step into an EFileError that names the path.
 */
#include "exportfile.h"

#include "errors.h"
#include "translatemsg.h"

#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

void writeExportFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        throw EFileError(TranslateMsg(QStringLiteral("%1 is not a plain file; nothing was written.")).arg(path));
    QSaveFile out(path);
    const auto fail = [&](const QString &reason) {
        out.cancelWriting();
        throw EFileError(TranslateMsg(QStringLiteral("%1 cannot be written: %2")).arg(path, reason));
    };
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        fail(out.errorString());
#ifdef Q_OS_UNIX
    // flush only reaches the system's buffers; fsync forces the data to disk before commit renames
    // it over the old file.
    if (::fsync(out.handle()) != 0)
        fail(qt_error_string(errno));
#endif
    if (!out.commit())
        throw EFileError(TranslateMsg(QStringLiteral("%1 cannot be written: %2")).arg(path, out.errorString()));
}
