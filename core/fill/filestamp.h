#pragma once

#include <QDate>
#include <QString>

// The size of a program's archive in kilobytes, as the configuration window
// shows it: the size in bytes (decimal text, a sign allowed) divided by 1024,
// the remainder dropped; empty when the text is not a whole number.
QString FileSizeKB(const QString &bytes);

// What the configuration window takes from an archive file.
struct TFileStamp
{
    qint64 size = 0;
    QDate date; // last modification, local time
};

// Opens the file as it is named and takes its size and last modification
// date. Throws EFileError naming the file when it is not a plain file (a
// link, a folder, a pipe) or cannot be opened or measured.
TFileStamp ReadFileStamp(const QString &path);

// The folder part of a path, ending in '/' ("/data/setup.zip" gives
// "/data/"); "\" counts as a separator too. Nothing is resolved or expanded.
QString FolderOfFile(const QString &path);
