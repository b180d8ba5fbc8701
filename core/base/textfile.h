#pragma once

#include <QByteArray>
#include <QString>

// Text files the program reads (settings, language files, catalogue, PAD
// files) are UTF-8 when they are valid UTF-8, otherwise Windows-1252, the
// code page of files made on Western Windows systems. A UTF-8 byte order
// mark is dropped.
QString DecodeText(const QByteArray &bytes);

// Bytes in the Windows-1252 code page.
QString DecodeWindows1252(const QByteArray &bytes);

// Reads and decodes a whole file; throws EFileError with the path when it
// cannot be opened or read.
QString ReadTextFile(const QString &path);

// The blanks of the INI and language rules: the space and the control
// characters, codes 0 to 32.
inline bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

// The text without the blanks at either end.
QString TrimBlanks(QStringView s);
QStringView BlankTrimmed(QStringView s);

// At most `max` UTF-16 units of the text, cut at the end of the last whole
// character that fits: a character is never split (neither a surrogate
// pair nor a letter and its combining marks).
QString LeftWhole(QStringView s, qsizetype max);
