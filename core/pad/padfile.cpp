#include "padfile.h"

#include "config.h"
#include "fieldregistry.h"
#include "filestamp.h"
#include "textfile.h"
#include "translatemsg.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Values are kept in slots: one per element path of a registry row.
constexpr int kPartCount = int(std::tuple_size_v<decltype(TField::pad)>);
constexpr int kSlotCount = int(std::size(FieldRegistry)) * kPartCount;

int slotOf(const TField &f, int part)
{
    return int(&f - Fields.data()) * kPartCount + part;
}

struct TTag
{
    int slot;
    bool english; // read inside <English> only, and only there
};

// The element's name, the last step of its path, in lower case.
QString tagOf(const char *path)
{
    const QString p = QString::fromLatin1(path);
    return p.mid(p.lastIndexOf(u'/') + 1).toLower();
}

// Known elements by lower-case name.
const QHash<QString, TTag> &knownTags()
{
    static const QHash<QString, TTag> tags = [] {
        QHash<QString, TTag> out;
        auto add = [&out](const TField &f, const char *path, int part) {
            const bool english = QLatin1String(path).contains(QLatin1String("/Program_Descriptions/English/"));
            out.insert(tagOf(path), {slotOf(f, part), english});
        };
        for (const TField &f : Fields) {
            for (int part = 0; part < kPartCount && f.pad[size_t(part)]; ++part)
                add(f, f.pad[size_t(part)], part);
            // Read into the same slot: the later element wins.
            if (f.padAlsoRead)
                add(f, f.padAlsoRead, 0);
        }
        return out;
    }();
    return tags;
}

bool isMultiLine(int slot)
{
    return Fields[size_t(slot / kPartCount)].multiLine;
}

// The text of one entity or character reference (name without '&' and ';'),
// or nothing for one that XML and HTML's &nbsp; do not define.
std::optional<char32_t> entityChar(QStringView name)
{
    static const std::pair<QLatin1String, char32_t> named[] = {
        {QLatin1String("amp"), U'&'},   {QLatin1String("lt"), U'<'},
        {QLatin1String("gt"), U'>'},    {QLatin1String("quot"), U'"'},
        {QLatin1String("apos"), U'\''}, {QLatin1String("nbsp"), U' '},
    };
    for (const auto &[entity, c] : named)
        if (name.compare(entity, Qt::CaseInsensitive) == 0)
            return c;
    if (!name.startsWith(u'#'))
        return std::nullopt;
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    const QStringView digits = name.sliced(hex ? 2 : 1);
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    char32_t code = 0;
    for (QChar d : digits) {
        const char16_t c = d.unicode();
        int v = 16;
        if (c >= u'0' && c <= u'9')
            v = c - u'0';
        else if (c >= u'a' && c <= u'f')
            v = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            v = c - u'A' + 10;
        if (v >= (hex ? 16 : 10))
            return std::nullopt;
        code = code * (hex ? 16 : 10) + char32_t(v);
    }
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return code;
}

// Appends text with its entities and character references decoded once; an
// '&' that starts none stays as it is.
void appendDecoded(QStringView s, QString &out)
{
    constexpr qsizetype LongestEntity = 10; // "#x10FFFF" and a little room
    qsizetype i = 0;
    for (;;) {
        const qsizetype amp = s.indexOf(u'&', i);
        if (amp < 0) {
            out += s.sliced(i);
            return;
        }
        out += s.sliced(i, amp - i);
        const qsizetype semi = s.sliced(amp + 1, std::min(LongestEntity, s.size() - amp - 1)).indexOf(u';');
        const std::optional<char32_t> c =
            semi > 0 ? entityChar(s.sliced(amp + 1, semi)) : std::nullopt;
        if (c) {
            out += QStringView(QChar::fromUcs4(*c));
            i = amp + semi + 2;
        } else {
            out += u'&';
            i = amp + 1;
        }
    }
}

QStringView trimSpacesTabs(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.sliced(b, e - b);
}

// An element's text as a field value: each line trimmed, empty lines at
// either end dropped; the lines of a several-line field joined by '\n', those
// of a one-line field by one space (with empty lines left out).
QString fieldValue(QStringView text, bool multiLine)
{
    QString out;
    qsizetype pendingBreaks = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = trimSpacesTabs(text.sliced(start, end - start));
        if (!line.isEmpty()) {
            if (!out.isEmpty()) {
                if (multiLine)
                    out += QString(pendingBreaks, u'\n');
                else
                    out += u' ';
            }
            out += line;
            pendingBreaks = 0;
        }
        if (end == text.size())
            break;
        start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
        ++pendingBreaks;
    }
    return out;
}

// A tolerant reader of XML as PAD files are written, by generators and by
// hand: a raw '&' or '<' is text, a tag without its end is text, an element
// closed by its parent's end tag ends there, an end tag that closes nothing is
// passed over, and the end of the file closes what is still open. Each
// character is looked at a bounded number of times.
class TPadScanner
{
public:
    struct TFound
    {
        QString value;
        qint64 order = -1; // of the start tag; a later element of a field wins
    };

    explicit TPadScanner(QStringView text)
        : m_text(text)
    {
    }

    void run();

    TFound found[kSlotCount];
    bool anyFound = false;

private:
    struct TOpen
    {
        QString name; // lower case
        int slot;     // -1: not a value the import reads
        qint64 order;
        qsizetype outerField; // m_field before this element opened
        QString text;
    };

    qsizetype markup(qsizetype lt);
    qsizetype nameEnd(qsizetype from) const;
    void startTag(const QString &name, bool empty);
    void endTag(const QString &name);
    void pop();
    void addText(QStringView s, bool decode);
    void store(int slot, const QString &value, qint64 order);

    QStringView m_text;
    std::vector<TOpen> m_stack;
    QHash<QString, int> m_openCount;
    qsizetype m_field = -1; // the innermost open element whose value is read
    int m_english = 0;
    int m_descriptions = 0;
    qint64 m_order = 0;
};

void TPadScanner::run()
{
    qsizetype pos = 0;
    while (pos < m_text.size()) {
        const qsizetype lt = m_text.indexOf(u'<', pos);
        if (lt < 0) {
            addText(m_text.sliced(pos), true);
            break;
        }
        addText(m_text.sliced(pos, lt - pos), true);
        pos = markup(lt);
    }
    while (!m_stack.empty())
        pop();
}

qsizetype TPadScanner::nameEnd(qsizetype from) const
{
    qsizetype p = from;
    while (p < m_text.size()) {
        const QChar c = m_text[p];
        if (c.isSpace() || c == u'>' || c == u'/' || c == u'<' || c == u'=')
            break;
        ++p;
    }
    return p;
}

// Reads the markup that starts at m_text[lt] == '<'; returns where the text
// after it starts.
qsizetype TPadScanner::markup(qsizetype lt)
{
    const qsizetype n = m_text.size();
    const QStringView rest = m_text.sliced(lt);
    auto skipTo = [&](QLatin1String end, qsizetype from) {
        const qsizetype at = m_text.indexOf(end, from);
        return at < 0 ? n : at + end.size();
    };
    if (rest.startsWith(QLatin1String("<!--")))
        return skipTo(QLatin1String("-->"), lt + 4);
    if (rest.startsWith(QLatin1String("<![CDATA["))) {
        const qsizetype begin = lt + 9;
        const qsizetype close = m_text.indexOf(QLatin1String("]]>"), begin);
        addText(m_text.sliced(begin, (close < 0 ? n : close) - begin), false);
        return close < 0 ? n : close + 3;
    }
    if (rest.startsWith(QLatin1String("<?")) || rest.startsWith(QLatin1String("<!")))
        return skipTo(QLatin1String(">"), lt + 2);

    const bool endTagMark = rest.startsWith(QLatin1String("</"));
    const qsizetype nameStart = lt + (endTagMark ? 2 : 1);
    const QChar first = nameStart < n ? m_text[nameStart] : QChar();
    if (!first.isLetter() && first != u'_' && first != u':') {
        addText(u"<", false);
        return lt + 1;
    }
    const qsizetype afterName = nameEnd(nameStart);
    const QString name = m_text.sliced(nameStart, afterName - nameStart).toString().toLower();

    if (endTagMark) {
        // An end tag cut short by the next tag or the end still ends.
        qsizetype p = afterName;
        while (p < n && m_text[p] != u'>' && m_text[p] != u'<')
            ++p;
        endTag(name);
        return p < n && m_text[p] == u'>' ? p + 1 : p;
    }

    // The start tag ends at the first '>' outside quoted attribute values.
    // A quote that runs into the next '<' was never closed: then the first
    // '>' after the name ends the tag. Without any, the '<' was text.
    qsizetype end = -1, firstGt = -1;
    QChar quote;
    for (qsizetype p = afterName; p < n; ++p) {
        const QChar c = m_text[p];
        if (c == u'<')
            break;
        if (c == u'>' && firstGt < 0)
            firstGt = p;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            end = p;
            break;
        }
    }
    if (end < 0)
        end = firstGt;
    if (end < 0) {
        addText(u"<", false);
        return lt + 1;
    }
    qsizetype last = end - 1;
    while (last >= afterName && m_text[last].isSpace())
        --last;
    startTag(name, last >= afterName && m_text[last] == u'/');
    return end + 1;
}

void TPadScanner::startTag(const QString &name, bool empty)
{
    ++m_order;
    int slot = -1;
    const auto known = knownTags().constFind(name);
    if (known != knownTags().cend()) {
        // Keywords and descriptions come from the English block alone, and
        // nothing else is read in any language's block.
        if (m_english > 0)
            slot = known->english ? known->slot : -1;
        else if (m_descriptions == 0 && !known->english)
            slot = known->slot;
    }
    if (empty) {
        if (slot >= 0)
            store(slot, QString(), m_order);
        return;
    }
    if (name == QLatin1String("english"))
        ++m_english;
    else if (name == QLatin1String("program_descriptions"))
        ++m_descriptions;
    ++m_openCount[name];
    m_stack.push_back({name, slot, m_order, m_field, QString()});
    if (slot >= 0)
        m_field = qsizetype(m_stack.size()) - 1;
}

void TPadScanner::endTag(const QString &name)
{
    if (m_openCount.value(name) == 0)
        return;
    for (;;) {
        const bool match = m_stack.back().name == name;
        pop();
        if (match)
            return;
    }
}

void TPadScanner::pop()
{
    TOpen e = std::move(m_stack.back());
    m_stack.pop_back();
    if (--m_openCount[e.name] == 0)
        m_openCount.remove(e.name);
    if (e.name == QLatin1String("english"))
        --m_english;
    else if (e.name == QLatin1String("program_descriptions"))
        --m_descriptions;
    m_field = e.outerField;
    if (e.slot >= 0)
        store(e.slot, fieldValue(e.text, isMultiLine(e.slot)), e.order);
}

void TPadScanner::addText(QStringView s, bool decode)
{
    if (m_field < 0 || s.isEmpty())
        return;
    QString &text = m_stack[size_t(m_field)].text;
    if (decode)
        appendDecoded(s, text);
    else
        text += s;
}

void TPadScanner::store(int slot, const QString &value, qint64 order)
{
    anyFound = true;
    if (order > found[slot].order)
        found[slot] = {value, order};
}

// The encoding named by an XML declaration at the start of the file, in lower
// case; empty when there is none.
QByteArray declaredEncoding(const QByteArray &bytes)
{
    const QByteArray head = bytes.left(512).trimmed();
    if (!head.startsWith("<?xml"))
        return {};
    const qsizetype declEnd = head.indexOf("?>");
    const QByteArray decl = declEnd < 0 ? head : head.first(declEnd);
    qsizetype at = decl.indexOf("encoding");
    if (at >= 0)
        at = decl.indexOf('=', at);
    if (at < 0)
        return {};
    ++at;
    while (at < decl.size() && (decl[at] == ' ' || decl[at] == '\t'))
        ++at;
    if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\''))
        return {};
    const qsizetype close = decl.indexOf(decl[at], at + 1);
    return close < 0 ? QByteArray() : decl.sliced(at + 1, close - at - 1).trimmed().toLower();
}

QString decodePad(const QByteArray &bytes)
{
    auto decode = [&bytes](QStringConverter::Encoding encoding, qsizetype skip) -> QString {
        return QStringDecoder(encoding, QStringDecoder::Flag::Stateless).decode(bytes.sliced(skip));
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decode(QStringConverter::Utf8, 3);
    if (bytes.startsWith("\xFF\xFE"))
        return decode(QStringConverter::Utf16LE, 2);
    if (bytes.startsWith("\xFE\xFF"))
        return decode(QStringConverter::Utf16BE, 2);
    // UTF-16 without a mark: the first '<' shows which half is zero.
    if (bytes.startsWith(QByteArray("<\0", 2)))
        return decode(QStringConverter::Utf16LE, 0);
    if (bytes.startsWith(QByteArray("\0<", 2)))
        return decode(QStringConverter::Utf16BE, 0);
    static const QByteArray eightBit[] = {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1",
                                          "windows-1252", "cp1252", "x-cp1252", "us-ascii", "ascii"};
    const QByteArray declared = declaredEncoding(bytes);
    // Files marked ISO-8859-1 are read as Windows-1252, its superset on
    // Windows, as browsers do: the codes 0x80..0x9F are never controls in text.
    if (std::find(std::begin(eightBit), std::end(eightBit), declared) != std::end(eightBit))
        return DecodeWindows1252(bytes);
    // UTF-8 (declared or not) when the bytes are valid UTF-8, else Windows-1252:
    // a file marked UTF-8 but saved in the Windows code page keeps its letters.
    return DecodeText(bytes);
}

// Binary data holds zero bytes or many control characters.
bool isText(QStringView s)
{
    qsizetype controls = 0;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == 0)
            return false;
        if (u < 32 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f' && u != 0x1A)
            ++controls;
    }
    return controls * 100 <= s.size();
}

bool isDigits(QStringView s, qsizetype minSize, qsizetype maxSize)
{
    if (s.size() < minSize || s.size() > maxSize)
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A date from its year, month and day elements. Unset when all are missing or
// empty; unset with a warning when they name no valid date.
std::optional<QDate> partsDate(const TPadScanner &scan, const TField &f, QStringList &warnings)
{
    const QString &m = scan.found[slotOf(f, 0)].value;
    const QString &d = scan.found[slotOf(f, 1)].value;
    const QString &y = scan.found[slotOf(f, 2)].value;
    if (m.isEmpty() && d.isEmpty() && y.isEmpty())
        return std::nullopt;
    if (isDigits(y, 4, 4) && isDigits(m, 1, 2) && isDigits(d, 1, 2)) {
        const QDate date(y.toInt(), m.toInt(), d.toInt());
        if (date.isValid())
            return date;
    }
    warnings << TranslateMsg(QString::fromLatin1(f.padBadDate)).arg(y + u'-' + m + u'-' + d);
    return std::nullopt;
}

QString padMessage(const char *text, const QString &fileName)
{
    return TranslateMsg(QString::fromLatin1(text)).arg(fileName);
}

} // namespace

bool TPadData::hasCompany() const
{
    for (const TField &f : Fields)
        if (f.company && f.padText && this->*f.padText)
            return true;
    return false;
}

TPadData ReadPad(const QByteArray &bytes, const QString &fileName)
{
    const QString text = decodePad(bytes);
    if (!isText(text))
        throw EPadError(padMessage("%1 is not a text file; nothing was imported.", fileName));
    TPadScanner scan(text);
    scan.run();
    if (!scan.anyFound)
        throw EPadError(padMessage("%1 holds no PAD data; nothing was imported.", fileName));

    TPadData pad;
    for (const TField &f : Fields) {
        switch (f.padForm) {
        case TPadForm::Text:
            if (f.padText && scan.found[slotOf(f, 0)].order >= 0)
                pad.*f.padText = scan.found[slotOf(f, 0)].value;
            break;
        case TPadForm::NameParts: {
            const auto &first = scan.found[slotOf(f, 0)];
            const auto &last = scan.found[slotOf(f, 1)];
            if (first.order >= 0 || last.order >= 0)
                pad.*f.padText = (first.value.isEmpty() || last.value.isEmpty()) ? first.value + last.value
                                                                                : first.value + u' ' + last.value;
            break;
        }
        case TPadForm::DateParts:
            pad.*f.padDate = partsDate(scan, f, pad.Warnings);
            break;
        }
    }
    return pad;
}

QString DecodePadText(const QByteArray &bytes)
{
    return decodePad(bytes);
}

QByteArray ReadPadBytes(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        throw EPadError(padMessage("%1 is not a plain file; nothing was imported.", name));
    auto tooLarge = [&name] {
        return EPadError(
            TranslateMsg(QStringLiteral("%1 is larger than %2 MiB and cannot be a PAD file; nothing was imported."))
                .arg(name, QString::number(MaxPadFileSize / (1024 * 1024))));
    };
    if (info.size() > MaxPadFileSize)
        throw tooLarge();
    QFile file(path);
    auto cannotRead = [&] {
        return EPadError(TranslateMsg(QStringLiteral("%1 cannot be read (%2); nothing was imported."))
                             .arg(name, file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly))
        throw cannotRead();
    const QByteArray bytes = file.read(MaxPadFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw cannotRead();
    if (bytes.size() > MaxPadFileSize)
        throw tooLarge();
    return bytes;
}

TPadData ReadPadFile(const QString &path, TPadTarget target)
{
    const QString name = QFileInfo(path).fileName();
    TPadData pad = ReadPad(ReadPadBytes(path), name);
    if (target == TPadTarget::Program && pad.ProgramName.value_or(QString()).isEmpty())
        throw EPadError(padMessage("%1 holds no program name; nothing was imported.", name));
    if (target == TPadTarget::Company && !pad.hasCompany())
        throw EPadError(padMessage("%1 holds no company details; nothing was imported.", name));
    return pad;
}

void ApplyPadCompany(const TPadData &pad, TConfig &config)
{
    // Every company value comes from the file; one it lacks is cleared, so
    // the page shows one company.
    for (const TField &f : Fields)
        if (f.company && f.padText)
            config.*f.text = (pad.*f.padText).value_or(QString());
}

void ApplyPadProgram(const TPadData &pad, TConfig &config, QDate noDate)
{
    for (const TField &f : Fields) {
        if (f.company)
            continue;
        if (f.padText)
            config.*f.text = (pad.*f.padText).value_or(QString());
        else if (f.padDate)
            config.*f.date = (pad.*f.padDate).value_or(noDate);
    }
    config.FileSizeK = FileSizeKB(config.FileSize);
}
