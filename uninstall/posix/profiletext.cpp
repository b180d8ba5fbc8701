/*
 * Reads and edits the text of an INI file while keeping every untouched line as it was. The
 * constructor strips a byte order mark, turns UTF-16 into UTF-8, notes whether lines end in CR LF,
 * and holds the text as a list of lines. findSection and findKey locate lines by scanning that
 * list, and value, section and write build on them. text joins the lines again and encodes them in
 * the form the file was read in.
 */
#include "profiletext.h"

#include "exini.h"
#include "wholefile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <unordered_map>

namespace {

bool isBlank(char c)
{
    // The cast makes bytes from 0x80 up count as text, so UTF-8 letters are never trimmed; tab, CR
    // and other control bytes count as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

std::string trim(const std::string &s)
{
    const auto first = std::find_if_not(s.begin(), s.end(), isBlank);
    const auto last = std::find_if_not(s.rbegin(), s.rend(), isBlank).base();
    // For an all-blank string, first is the end and last is the beginning, so first < last fails
    // and the result is empty.
    return first < last ? std::string(first, last) : std::string();
}

bool sectionName(const std::string &line, std::string *name)
{
    const std::string t = trim(line);
    const std::size_t close = t.find(']');
    if (t.empty() || t.front() != '[' || close == std::string::npos)
        return false;
    *name = trim(t.substr(1, close - 1));
    return true;
}

bool keyLine(const std::string &line, std::string *key, std::string *value)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    *key = trim(line.substr(0, eq));
    // A key that starts with "[" is refused, so a header such as "[a=b]" is never read as a key.
    if (key->empty() || key->front() == '[')
        return false;
    if (value) {
        std::string v = trim(line.substr(eq + 1));
        // One pair only: "\"x\"" gives x, while a lone "\"" of size 1 stays as it is.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        *value = v.substr(0, TProfileText::MaxValue);
    }
    return true;
}

// UTF-16 as UTF-8. A unit that is no character (a lone surrogate, an odd
// final byte) becomes the byte 0xFF, which is no UTF-8: a name holding it is
// refused, never taken for another one.
std::string fromUtf16(const std::string &bytes, bool little)
{
    std::string out;
    out.reserve(bytes.size() / 2);
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(little ? a | (b << 8) : (a << 8) | b);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t c = unit(i);
        // A high surrogate joins with the next unit only when a whole second unit follows. For
        // example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            out += '\xFF';
        else
            AppendUtf8(out, c);
    }
    // A final odd byte is left over after the loop.
    if (i < bytes.size())
        out += '\xFF';
    return out;
}

// UTF-8 as characters, a U+FEFF at the start kept: dropped, as
// QString::fromUtf8 drops it, a first line "[Settings]" that was no section
// header would become one when the file is written back.
QString fromUtf8(const std::string &text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

bool isUtf8(const std::string &text)
{
    // Invalid bytes decode to U+FFFD, which encodes to other bytes, so the round trip differs
    // exactly when the text is not UTF-8.
    return fromUtf8(text).toUtf8() == QByteArray::fromStdString(text);
}

} // namespace

TProfileText::TProfileText(const std::string &bytes)
{
    std::string text = bytes;
    // rfind with position 0 tests for a prefix only.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        m_encoding = TEncoding::Utf8Bom;
        text = bytes.substr(3);
    } else if (bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0) {
        m_encoding = bytes[0] == '\xFF' ? TEncoding::Utf16Le : TEncoding::Utf16Be;
        text = fromUtf16(bytes.substr(2), m_encoding == TEncoding::Utf16Le);
    }
    // One CR LF anywhere makes text end every line with CR LF.
    if (text.find("\r\n") != std::string::npos)
        m_eol = "\r\n";
    m_lines = SplitLines(text);
}

TProfileText::Range TProfileText::findSection(const std::string &section) const
{
    Range r;
    std::string name;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (!sectionName(m_lines[i], &name))
            continue;
        // Once the first matching header is found, the next header of any name ends the range. A
        // later section with the same name is never reached.
        if (r.header != std::string::npos) {
            r.end = i;
            return r;
        }
        if (SameText(name, section))
            r.header = i;
    }
    // With no match, header stays npos.
    r.end = m_lines.size();
    return r;
}

std::size_t TProfileText::findKey(const Range &range, const std::string &key) const
{
    if (range.header == std::string::npos)
        return std::string::npos;
    std::string k;
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (keyLine(m_lines[i], &k, nullptr) && SameText(k, key))
            return i;
    }
    return std::string::npos;
}

std::optional<std::string> TProfileText::value(const std::string &section, const std::string &key) const
{
    const std::size_t line = findKey(findSection(section), key);
    if (line == std::string::npos)
        return std::nullopt;
    std::string k, v;
    keyLine(m_lines[line], &k, &v);
    return v;
}

std::vector<std::pair<std::string, std::string>> TProfileText::section(const std::string &section) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    const Range r = findSection(section);
    if (r.header == std::string::npos)
        return entries;
    // The first value of each key, by its name in lower case.
    std::unordered_map<std::string, std::string> first;
    std::string k, v;
    for (std::size_t i = r.header + 1; i < r.end; ++i) {
        if (!keyLine(m_lines[i], &k, &v))
            continue;
        std::string lower = k;
        for (char &c : lower)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        // try_emplace keeps the stored value, so "A=1" then "a=2" give (A,1) and (a,1). Only A to
        // Z are folded here.
        entries.emplace_back(k, first.try_emplace(std::move(lower), v).first->second);
    }
    return entries;
}

bool TProfileText::write(const std::string &section, const std::string &key, const std::string &value)
{
    // A UTF-16 or UTF-8 file cannot hold bytes that are no UTF-8: written,
    // they would turn into another name.
    if (m_encoding != TEncoding::Plain && !isUtf8(section + key + value))
        return false;
    // Only the value is cut. A line break in key or section is kept.
    const std::string line = key + '=' + value.substr(0, value.find_first_of("\r\n"));
    const Range r = findSection(section);
    if (r.header == std::string::npos) {
        // A blank line is added before the new header when the last line holds text.
        if (!m_lines.empty() && !trim(m_lines.back()).empty())
            m_lines.emplace_back();
        m_lines.push_back('[' + section + ']');
        m_lines.push_back(line);
        return true;
    }
    if (const std::size_t existing = findKey(r, key); existing != std::string::npos) {
        m_lines[existing] = line;
        return true;
    }
    // After the section's last non-blank line, so blank lines between
    // sections stay where they are.
    std::size_t at = r.end;
    // For example, a header at 3, a key at 4, a blank line at 5 and the next header at 6 give
    // r.end 6. at stops at 5, so the new line goes after the key and the blank line stays before
    // the next header.
    while (at > r.header + 1 && trim(m_lines[at - 1]).empty())
        --at;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    return true;
}

std::string TProfileText::text() const
{
    std::string out;
    for (const std::string &line : m_lines)
        out += line + m_eol;
    switch (m_encoding) {
    case TEncoding::Plain:
        return out;
    case TEncoding::Utf8Bom:
        return "\xEF\xBB\xBF" + out;
    case TEncoding::Utf16Le:
    case TEncoding::Utf16Be:
        break;
    }
    const bool little = m_encoding == TEncoding::Utf16Le;
    QStringEncoder encoder(little ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    // fromUtf8 keeps a leading U+FEFF, so a mark that stood after the stripped one is written
    // back.
    return (little ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encoder(fromUtf8(out))).toStdString();
}
