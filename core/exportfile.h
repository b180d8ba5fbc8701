#pragma once

#include <QByteArray>
#include <QString>

// Writes an export (CSV, HTML report) whole: into a temporary file beside
// it, every write and the flush checked, synced to the disk, then renamed
// over the name. A link or anything but a plain file is never written
// through. On failure the old file stays as it was, nothing of the attempt
// is left, and EFileError says what went wrong, naming the file.
void writeExportFile(const QString &path, const QByteArray &bytes);
