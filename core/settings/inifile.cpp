/*
 * Holds an INI settings file as a list of text lines, so edits leave comments, unknown keys and
 * layout in place. The constructor decodes the file and splits it into lines, remembering whether
 * it used CRLF. findSection and findKey locate a section's line range and a key's line,
 * case-insensitively; readString and writeString build on them. save writes every line back with
 * the remembered line end. A missing file gives no lines; a failed read sets the read error and
 * leaves the lines empty.
 */
#include "inifile.h"

#include "safefile.h"
#include "textfile.h"

#include <QFile>

namespace {

// Takes the trimmed text between '[' and the first ']'; anything after the ']' is ignored.
bool sectionName(const QString &line, QString *name)
{
    const QString t = TrimBlanks(line);
    if (!t.startsWith(u'['))
        return false;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return false;
    *name = TrimBlanks(QStringView(t).mid(1, close - 1));
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TIniFile::TIniFile(const QString &path)
    : m_path(path)
{
#ifdef Q_OS_WIN
    // This is only the default; a file that already holds CRLF keeps CRLF.
    m_eol = QStringLiteral("\r\n");
#else
    m_eol = QStringLiteral("\n");
#endif
    QFile f(path);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        m_readError = f.errorString();
        return;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_readError = f.errorString();
        return;
    }
    if (bytes.contains("\r\n"))
        m_eol = QStringLiteral("\r\n");
    QString text = DecodeText(bytes);
    // CRLF is replaced first so it becomes one line break, not two; only then does a lone CR count
    // as a break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    m_lines = text.split(u'\n');
    // A final line break would otherwise leave an empty last line, and save would add one more
    // blank line on each round.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

// The split is at the first '=', so a value may itself contain '='. Rejecting a key that starts
// with '[' keeps a header such as "[a=b]" from reading as a key. With value null, only the key is
// checked.
bool TIniFile::parseKeyLine(const QString &line, QString *key, QString *value)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    QString k = TrimBlanks(QStringView(line).left(eq));
    if (k.isEmpty() || k.startsWith(u'['))
        return false;
    *key = k;
    if (value) {
        QString v = TrimBlanks(QStringView(line).mid(eq + 1));
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *value = LeftWhole(v, MaxValueLength);
    }
    return true;
}

// Only the first section of that name counts; it ends at the next header. When the section is
// absent, header stays negative.
TIniFile::Range TIniFile::findSection(const QString &section) const
{
    Range r;
    QString name;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (!sectionName(m_lines[i], &name))
            continue;
        if (r.header >= 0) {
            r.end = i;
            return r;
        }
        if (sameName(name, section))
            r.header = i;
    }
    r.end = m_lines.size();
    return r;
}

qsizetype TIniFile::findKey(const Range &r, const QString &key) const
{
    if (r.header < 0)
        return -1;
    QString k;
    // With duplicate keys, the first one in the section wins.
    for (qsizetype i = r.header + 1; i < r.end; ++i) {
        if (parseKeyLine(m_lines[i], &k, nullptr) && sameName(k, key))
            return i;
    }
    return -1;
}

QString TIniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const qsizetype line = findKey(findSection(section), key);
    if (line < 0)
        return def;
    QString k, v;
    parseKeyLine(m_lines[line], &k, &v);
    return v;
}

bool TIniFile::sectionExists(const QString &section) const
{
    return findSection(section).header >= 0;
}

void TIniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QString v = value;
    for (qsizetype i = 0; i < v.size(); ++i) {
        // The value is cut at its first line break so it stays on one line: "a\nb" is written as
        // "a".
        if (v[i] == u'\r' || v[i] == u'\n') {
            v.truncate(i);
            break;
        }
    }
    // Reading trims the blanks and removes one pair of quotes.
    const auto enclosed = [&v] {
        return v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
    };
    // Quoting makes the value read back unchanged: " x" is written as "\" x\"", which reading
    // trims and unquotes to " x".
    if (!v.isEmpty() && (IsBlank(v.front()) || IsBlank(v.back()) || enclosed()))
        v = u'"' + v + u'"';
    const QString line = key + u'=' + v;

    const Range r = findSection(section);
    // A missing section is added at the end, after a blank line unless the last line is already
    // blank.
    if (r.header < 0) {
        if (!m_lines.isEmpty() && !TrimBlanks(m_lines.last()).isEmpty())
            m_lines.append(QString());
        m_lines.append(u'[' + section + u']');
        m_lines.append(line);
        return;
    }
    const qsizetype existing = findKey(r, key);
    if (existing >= 0) {
        m_lines[existing] = line;
        return;
    }
    // After the section's last non-blank line, so blank lines between
    // sections stay where they are.
    qsizetype at = r.end;
    while (at > r.header + 1 && TrimBlanks(m_lines[at - 1]).isEmpty())
        --at;
    m_lines.insert(at, line);
}

void TIniFile::save() const
{
    QByteArray out;
    for (const QString &l : m_lines) {
        // Every line, the last included, gets the remembered line end, and the text is written as
        // UTF-8.
        out += l.toUtf8();
        out += m_eol.toLatin1();
    }
    WriteFileWhole(m_path, out, TSafeFile::Fallback::InPlace);
}
