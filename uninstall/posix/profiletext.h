#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The text of an INI file under the rules of the Windows profile functions:
// section and key names match without regard to case; a value is the text
// after the first "=" with the blanks around it removed, then one pair of
// matching single or double quotes removed, and at most 2047 characters of it
// are read; of two keys with the same name the first counts. Writing replaces
// the key's line or adds one at the end of the section, or the section at the
// end of the text; every other line stays as it was. As Windows does, a file
// that begins with a byte order mark is read as UTF-16 (little or big endian)
// or UTF-8, and written back in the same form; any other file as 8-bit text.
class TProfileText
{
public:
    static constexpr std::size_t MaxValue = 2047;

    // The file's bytes.
    explicit TProfileText(const std::string &bytes);

    std::optional<std::string> value(const std::string &section, const std::string &key) const;
    // The section's entries in file order, however many; a key that occurs
    // again has the value of its first occurrence.
    std::vector<std::pair<std::string, std::string>> section(const std::string &section) const;
    // A value is cut at its first line break, which would otherwise end it
    // and turn the rest into keys or sections of their own. False, and
    // nothing written, when the file is UTF-16 or UTF-8 and the text is not
    // UTF-8.
    bool write(const std::string &section, const std::string &key, const std::string &value);
    // The file's bytes, in the encoding it was read in.
    std::string text() const;

private:
    struct Range
    {
        std::size_t header = std::string::npos;
        std::size_t end = 0;
    };
    Range findSection(const std::string &section) const;
    std::size_t findKey(const Range &range, const std::string &key) const;

    enum class TEncoding
    {
        Plain,
        Utf8Bom,
        Utf16Le,
        Utf16Be,
    };

    TEncoding m_encoding = TEncoding::Plain;
    std::vector<std::string> m_lines;
    std::string m_eol = "\n";
};
