/*
 * Turns file bytes into text: UTF-8 when all of it decodes as such, otherwise Windows-1252. Also
 * trims blanks and shortens text without splitting a character.
 */
#include "textfile.h"

#include "errors.h"
#include "translatemsg.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five codes it
// leaves undefined map to the C1 control of the same value, as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString DecodeWindows1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Only 0x80..0x9F go through the table; every other byte becomes the code point of the
        // same value.
        out += (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

QString DecodeText(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Stateless keeps nothing between calls, so a sequence cut off at the end counts as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    // On any error the whole data is decoded again as Windows-1252, with the BOM already removed.
    return DecodeWindows1252(data);
}

QString ReadTextFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(TranslateMsg(QStringLiteral("Cannot open file \"%1\": %2")).arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    // readAll() returns whatever it got even when reading fails, so the device's error is checked
    // afterwards.
    if (f.error() != QFileDevice::NoError)
        throw EFileError(TranslateMsg(QStringLiteral("Cannot read file \"%1\": %2")).arg(path, f.errorString()));
    return DecodeText(bytes);
}

QStringView BlankTrimmed(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

QString TrimBlanks(QStringView s)
{
    return BlankTrimmed(s).toString();
}

QString LeftWhole(QStringView s, qsizetype max)
{
    if (s.size() <= max)
        return s.toString();
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, s.data(), s.size());
    characters.setPosition(max);
    // Example: "abe" plus a combining accent, with max 3. Position 3 falls between the e and its
    // accent, so the cut moves back to 2 and the result is "ab".
    const qsizetype end = characters.isAtBoundary() ? max : characters.toPreviousBoundary();
    // Clamped at zero for the case where no boundary lies before the position.
    return s.left(std::max<qsizetype>(end, 0)).toString();
}
