/*
 * Wraps one INI file behind TUninstallPlatform, passing m_fileName to each platform call. Writes
 * quote or refuse values that would not read back unchanged. ReadSectionValues merges a section
 * into an existing key=value list in place. ExtractField and SameText are separate text helpers
 * for quoted fields and ASCII case-insensitive comparison.
 */
#include "exini.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

TExInifile::TExInifile(TUninstallPlatform &platform, std::string fileName)
    : m_platform(platform)
    , m_fileName(std::move(fileName))
{
}

std::string TExInifile::ReadString(const std::string &section, const std::string &key, const std::string &def) const
{
    return m_platform.iniRead(m_fileName, section, key, def);
}

void TExInifile::WriteString(const std::string &section, const std::string &key, const std::string &value)
{
    // A read trims blanks and removes quotes around a value and stops at the
    // line's end and after 2047 characters. Read back otherwise than written,
    // "AppPath" would name another folder, so such a value is quoted, or
    // refused when quotes cannot help.
    const bool blankEnd = !value.empty()
                          && (static_cast<unsigned char>(value.front()) <= ' '
                              || static_cast<unsigned char>(value.back()) <= ' ');
    // A value such as 'a' would lose its quotes on reading, so it is stored as "'a'". A value such
    // as " x" is wrapped likewise to keep its blank.
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
                        && value.back() == value.front();
    // The length is checked before quoting, so the value read back never exceeds MaxValue.
    const bool unreadable = value.size() > MaxValue || value.find_first_of("\r\n") != std::string::npos;
    if (unreadable
        || !m_platform.iniWrite(m_fileName, section, key, blankEnd || quoted ? '"' + value + '"' : value))
        throw std::runtime_error("Unable to write to " + m_fileName);
}

void TExInifile::ReadSectionValues(const std::string &section, std::vector<std::string> &list) const
{
    // Lines by key in lower case; a removed line is left empty until the end.
    const auto lower = [](std::string text) {
        for (char &c : text)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return text;
    };
    std::unordered_map<std::string, std::size_t> lines;
    for (std::size_t i = 0; i < list.size(); ++i)
        lines.emplace(lower(list[i].substr(0, list[i].find('='))), i);
    bool removed = false;
    for (const auto &[key, value] : m_platform.iniSection(m_fileName, section)) {
        const auto line = lines.find(lower(key));
        if (value.empty()) {
            if (line != lines.end()) {
                // The line is emptied instead of erased so that the indices stored in lines stay
                // valid during the loop.
                list[line->second].clear();
                lines.erase(line);
                removed = true;
            }
        } else if (line != lines.end()) {
            list[line->second] = key + '=' + value;
        } else {
            // An added key is indexed too, so a later entry with the same key in another letter
            // case updates this line.
            lines.emplace(lower(key), list.size());
            list.push_back(key + '=' + value);
        }
    }
    if (removed)
        std::erase_if(list, [](const std::string &l) { return l.empty(); });
}

void TExInifile::Flush()
{
    m_platform.iniFlush(m_fileName);
}

std::string ExtractField(const std::string &text, char sep, int index)
{
    std::size_t i = 0;
    bool quoted = false;
    // Skips index separators outside quotes. For "a,\"b,c\",d" with ',' and index 1, it stops
    // after "a,".
    for (int seps = 0; seps < index && i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == sep && !quoted)
            ++seps;
    }

    std::string field;
    quoted = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == sep && !quoted)
            break;
        // Quote characters stay in the field here; they are stripped below only when they enclose
        // the whole field, giving b,c in the example.
        field += text[i];
    }

    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = field.substr(1, field.size() - 2);
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto first = std::find_if_not(field.begin(), field.end(), blank);
    const auto last = std::find_if_not(field.rbegin(), field.rend(), blank).base();
    // Trims characters up to the space on both ends; a field of nothing but blanks gives an empty
    // string.
    return first < last ? std::string(first, last) : std::string();
}

bool SameText(const std::string &a, const std::string &b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The four-iterator form also treats strings of different lengths as unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&lower](char x, char y) { return lower(x) == lower(y); });
}
