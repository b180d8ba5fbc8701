/*
 * Builds a PAD 3.11 XML file from a TConfig and checks it against the PAD rules. padPlaces merges
 * kPadLayout with the registry fields' elements into one ordered list, built once. WritePad walks
 * that list and takes each value from the layout's own function, else from its field through
 * fieldPart, else empty; TPadOut writes the nested lines. CheckPad parses the very bytes WritePad
 * returns, so its findings describe exactly what export writes. SavePadFile refuses links and
 * existing non-files before writing.
 */
#include "padwriter.h"

#include "config.h"
#include "errors.h"
#include "padrules.h"
#include "fieldregistry.h"
#include "safefile.h"
#include "translatemsg.h"
#include "version.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <utility>

namespace {

// The lookup is exact and case-sensitive; the first matching pair wins, and an unlisted text
// passes through unchanged.
QString mapped(const QString &text, std::initializer_list<std::pair<const char *, const char *>> items)
{
    for (const auto &[own, pad] : items)
        if (text == QLatin1String(own))
            return QString::fromLatin1(pad);
    return text;
}

// XML 1.0 has no place for the control characters other than tab and line
// breaks, not even as references; the file leaves them out.
bool isXmlChar(QChar c)
{
    const char16_t u = c.unicode();
    // Works on UTF-16 units: U+FFFE and U+FFFF are dropped and surrogate halves kept, so
    // characters beyond the BMP survive; below U+0020 only tab, LF and CR pass.
    return u >= 0x20 ? u != 0xFFFE && u != 0xFFFF : u == u'\t' || u == u'\n' || u == u'\r';
}

QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (isXmlChar(c))
            out += c;
    return out.toHtmlEscaped();
}

QString padEditor()
{
    return QStringLiteral("Quorvane Submit " QS_VERSION);
}

bool hasDate(QDate d)
{
    // Both an invalid date and ZeroDate count as no date.
    return d.isValid() && d != ZeroDate;
}

// The value of the element at path as the PAD rules take it, where it can be
// mapped without losing meaning: one-line descriptions with their line breaks
// as blanks, amounts with '.' and two decimals.
QString padValue(const QString &path, const QString &text)
{
    // Char_Desc_2000 is not listed, so the long description keeps its line breaks.
    static const QRegularExpression oneLine(
        u"^XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_(45|80|250|450)$"_qs);
    static const QRegularExpression amount(u"^XML_DIZ_INFO/Program_Info/Program_Cost_(Dollars|Other)$"_qs);
    if (oneLine.match(path).hasMatch()) {
        static const QRegularExpression lineBreaks(u"\\s*[\\r\\n]+\\s*"_qs);
        // Each run of line breaks, with the blanks around it, becomes one space: "Fast\n  editor"
        // gives "Fast editor".
        return QString(text).replace(lineBreaks, u" "_qs);
    }
    if (amount.match(path).hasMatch()) {
        static const QRegularExpression money(u"^\\$?\\s*(\\d+)(?:[.,](\\d{1,2}))?$"_qs);
        // Takes an optional '$', whole units and one or two decimals after '.' or ',': "$19,9"
        // gives "19.90" and "20" stays "20". Anything else, such as "19.955", is written as typed
        // and untrimmed.
        const QRegularExpressionMatch m = money.match(text.trimmed());
        if (!m.hasMatch())
            return text;
        return m.capturedLength(2) ? m.captured(1) + u'.' + m.captured(2).leftJustified(2, u'0') : m.captured(1);
    }
    return text;
}

// The file's size in bytes, KB and MB; a size in bytes written with digit
// groups ("2,621,440") counts as its digits. The KB and MB are empty for a
// size that is no whole number.
struct TPadSizes
{
    QString bytes, k, mb;
};

TPadSizes padSizes(const QString &size)
{
    // The backreference makes one separator repeat throughout: "2,621,440" loses its commas, while
    // "2,621.440" stays as typed.
    static const QRegularExpression grouped(u"^\\d{1,3}([ ,.'\\x{a0}\\x{202f}])\\d{3}(\\1\\d{3})*$"_qs);
    QString digits = size.trimmed();
    if (grouped.match(digits).hasMatch())
        digits.remove(QRegularExpression(u"\\D"_qs));
    bool whole = false;
    const qulonglong bytes = digits.toULongLong(&whole, 10);
    // A size that is not a whole number, such as "1.5", is written as given, with KB and MB left
    // empty.
    if (!whole)
        return {size, {}, {}};
    // 2621440 bytes gives K "2560" by integer division and MB "2.50". From 100000 MB up the text
    // passes eight characters, so its decimals are dropped.
    const double mb = double(bytes) / (1024.0 * 1024.0);
    QString mbText = QString::number(mb, 'f', 2);
    if (mbText.size() > 8)
        mbText = QString::number(mb, 'f', 0);
    return {digits, QString::number(bytes / 1024), mbText};
}

// Lines of tab-indented elements, each given by its path: the groups on
// the way are opened and closed as the paths go.
class TPadOut
{
public:
    // The path's groups are compared with the open stack. After .../Contact_Info/Contact_Email,
    // the path .../Support_Info/Sales_Email shares XML_DIZ_INFO and Company_Info, so Contact_Info
    // is closed and Support_Info opened. The value element is written on one line and never left
    // open.
    void value(QStringView path, const QString &text)
    {
        QList<QStringView> steps = path.split(u'/');
        const QStringView name = steps.takeLast();
        qsizetype same = 0;
        while (same < m_open.size() && same < steps.size() && m_open[same] == steps[same])
            ++same;
        closeTo(same);
        for (qsizetype i = same; i < steps.size(); ++i) {
            line(u"<%1>"_qs.arg(steps[i]));
            m_open.append(steps[i].toString());
        }
        // The value goes in as the rules take it (padValue).
        line(u"<%1>%2</%1>"_qs.arg(name, xmlText(padValue(path.toString(), text))));
    }
    // Closes every group still open; the text starts with a UTF-8 declaration, which matches
    // WritePad's toUtf8.
    const QString &finish()
    {
        closeTo(0);
        return m_text;
    }

private:
    void closeTo(qsizetype depth)
    {
        // takeLast runs before line() indents, so a closing tag gets the same indentation as its
        // opening tag.
        while (m_open.size() > depth)
            line(u"</%1>"_qs.arg(m_open.takeLast()));
    }
    void line(const QString &text)
    {
        m_text += QString(m_open.size(), u'\t');
        m_text += text;
        m_text += u'\n';
    }

    QString m_text = u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"_qs;
    QStringList m_open;
};

// The value of one element of a registry field: its part of the field.
QString fieldPart(const TField &f, int part, const TConfig &c)
{
    // NameParts splits at the first space: "Ann Marie Lee" gives "Ann" and "Marie Lee", and one
    // word gives itself and an empty second part. DateParts gives month and day as two digits (3
    // becomes "03") and the full year, or empty parts when there is no date.
    switch (f.padForm) {
    case TPadForm::NameParts: {
        const QString name = (c.*f.text).trimmed();
        const qsizetype space = name.indexOf(u' ');
        if (part == 0)
            return space < 0 ? name : name.left(space);
        return space < 0 ? QString() : name.mid(space + 1).trimmed();
    }
    case TPadForm::DateParts: {
        const QDate d = c.*f.date;
        if (!hasDate(d))
            return {};
        return part == 2 ? QString::number(d.year())
                         : QStringLiteral("%1").arg(part == 0 ? d.month() : d.day(), 2, 10, QLatin1Char('0'));
    }
    case TPadForm::Text:
        break;
    }
    // A Text field goes through its padMap when it has one, else is written as stored.
    return f.padMap ? f.padMap(c.*f.text) : c.*f.text;
}

// The elements of the file in their order. One without a value of its own
// is the registry field's element of that path.
struct TPadElement
{
    const char *path;
    // Null means the value comes from the registry field that padPlaces attaches to this path.
    QString (*value)(const TConfig &c, const QString &editor) = nullptr;
};

// Fixes the file's order. An entry's own function wins over a registry field on the same path.
// Has_Expire_Info is "Y" when there is a trial period or an expiry date; Expire_Based_On is "Days"
// only with a trial period; both Permissions elements are written empty.
const TPadElement kPadLayout[] = {
    {"XML_DIZ_INFO/MASTER_PAD_VERSION_INFO/MASTER_PAD_VERSION", [](const TConfig &, const QString &) { return u"3.11"_qs; }},
    {"XML_DIZ_INFO/MASTER_PAD_VERSION_INFO/MASTER_PAD_EDITOR", [](const TConfig &, const QString &editor) { return editor; }},
    {"XML_DIZ_INFO/MASTER_PAD_VERSION_INFO/MASTER_PAD_INFO",
     [](const TConfig &, const QString &) {
         return u"Portable Application Description: a program's details for download sites."_qs;
     }},
    {"XML_DIZ_INFO/Company_Info/Company_Name"},
    {"XML_DIZ_INFO/Company_Info/Address_1"},
    {"XML_DIZ_INFO/Company_Info/Address_2"},
    {"XML_DIZ_INFO/Company_Info/City_Town"},
    {"XML_DIZ_INFO/Company_Info/State_Province"},
    {"XML_DIZ_INFO/Company_Info/Zip_Postal_Code"},
    {"XML_DIZ_INFO/Company_Info/Country"},
    {"XML_DIZ_INFO/Company_Info/Company_WebSite_URL"},
    {"XML_DIZ_INFO/Company_Info/Contact_Info/Author_First_Name"},
    {"XML_DIZ_INFO/Company_Info/Contact_Info/Author_Last_Name"},
    {"XML_DIZ_INFO/Company_Info/Contact_Info/Author_Email"},
    {"XML_DIZ_INFO/Company_Info/Contact_Info/Contact_First_Name"},
    {"XML_DIZ_INFO/Company_Info/Contact_Info/Contact_Last_Name"},
    {"XML_DIZ_INFO/Company_Info/Contact_Info/Contact_Email"},
    {"XML_DIZ_INFO/Company_Info/Support_Info/Sales_Email"},
    {"XML_DIZ_INFO/Company_Info/Support_Info/Support_Email"},
    {"XML_DIZ_INFO/Company_Info/Support_Info/General_Email"},
    {"XML_DIZ_INFO/Company_Info/Support_Info/General_Phone"},
    {"XML_DIZ_INFO/Program_Info/Program_Name"},
    {"XML_DIZ_INFO/Program_Info/Program_Version"},
    {"XML_DIZ_INFO/Program_Info/Program_Release_Month"},
    {"XML_DIZ_INFO/Program_Info/Program_Release_Day"},
    {"XML_DIZ_INFO/Program_Info/Program_Release_Year"},
    {"XML_DIZ_INFO/Program_Info/Program_Cost_Dollars"},
    {"XML_DIZ_INFO/Program_Info/Program_Type"},
    {"XML_DIZ_INFO/Program_Info/Program_Release_Status"},
    {"XML_DIZ_INFO/Program_Info/Program_Install_Support"},
    {"XML_DIZ_INFO/Program_Info/Program_OS_Support"},
    {"XML_DIZ_INFO/Program_Info/Program_Language"},
    {"XML_DIZ_INFO/Program_Info/Program_Category_Class"},
    {"XML_DIZ_INFO/Program_Info/Program_System_Requirements"},
    {"XML_DIZ_INFO/Program_Info/File_Info/File_Size_Bytes",
     [](const TConfig &c, const QString &) { return padSizes(c.FileSize).bytes; }},
    {"XML_DIZ_INFO/Program_Info/File_Info/File_Size_K",
     [](const TConfig &c, const QString &) { return padSizes(c.FileSize).k; }},
    {"XML_DIZ_INFO/Program_Info/File_Info/File_Size_MB",
     [](const TConfig &c, const QString &) { return padSizes(c.FileSize).mb; }},
    {"XML_DIZ_INFO/Program_Info/Expire_Info/Has_Expire_Info",
     [](const TConfig &c, const QString &) {
         return !c.TrialPeriod.isEmpty() || hasDate(c.ExpireDate) ? u"Y"_qs : u"N"_qs;
     }},
    {"XML_DIZ_INFO/Program_Info/Expire_Info/Expire_Count"},
    {"XML_DIZ_INFO/Program_Info/Expire_Info/Expire_Based_On",
     [](const TConfig &c, const QString &) { return c.TrialPeriod.isEmpty() ? QString() : u"Days"_qs; }},
    {"XML_DIZ_INFO/Program_Info/Expire_Info/Expire_Month"},
    {"XML_DIZ_INFO/Program_Info/Expire_Info/Expire_Day"},
    {"XML_DIZ_INFO/Program_Info/Expire_Info/Expire_Year"},
    {"XML_DIZ_INFO/Program_Descriptions/English/Keywords"},
    {"XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_45"},
    {"XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_80"},
    {"XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_250"},
    {"XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_450"},
    {"XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_2000"},
    {"XML_DIZ_INFO/Web_Info/Application_URLs/Application_Info_URL"},
    {"XML_DIZ_INFO/Web_Info/Application_URLs/Application_Order_URL"},
    {"XML_DIZ_INFO/Web_Info/Application_URLs/Application_Screenshot_URL"},
    {"XML_DIZ_INFO/Web_Info/Application_URLs/Application_Icon_URL"},
    {"XML_DIZ_INFO/Web_Info/Application_URLs/Application_XML_File_URL"},
    {"XML_DIZ_INFO/Web_Info/Download_URLs/Primary_Download_URL"},
    {"XML_DIZ_INFO/Web_Info/Download_URLs/Secondary_Download_URL"},
    {"XML_DIZ_INFO/Web_Info/Download_URLs/Additional_Download_URL_1"},
    {"XML_DIZ_INFO/Web_Info/Download_URLs/Additional_Download_URL_2"},
    {"XML_DIZ_INFO/Permissions/Distribution_Permissions", [](const TConfig &, const QString &) { return QString(); }},
    {"XML_DIZ_INFO/Permissions/EULA", [](const TConfig &, const QString &) { return QString(); }},
};

QStringView parentOf(QStringView path)
{
    // Gives everything before the last '/': "A/B/C" gives "A/B", and a path without '/' gives an
    // empty view.
    return path.first(std::max<qsizetype>(path.lastIndexOf(u'/'), 0));
}

// The path of every element in the order of the file, with its registry
// field and part; a field element that the layout does not place comes last
// in its group.
struct TPlaced
{
    QString path;
    const TPadElement *element = nullptr;
    const TField *field = nullptr;
    int part = 0;
};

const QList<TPlaced> &padPlaces()
{
    // Each field's elements are taken up to the first null entry, and an element's index becomes
    // its part. A field on a path already placed is attached to that path; a later field on the
    // same path replaces an earlier one.
    static const QList<TPlaced> places = [] {
        QList<TPlaced> out;
        for (const TPadElement &e : kPadLayout)
            out.append({QString::fromLatin1(e.path), &e});
        for (const TField &f : Fields) {
            for (int part = 0; part < int(f.pad.size()) && f.pad[size_t(part)]; ++part) {
                const QString path = QString::fromLatin1(f.pad[size_t(part)]);
                auto at = std::find_if(out.begin(), out.end(), [&path](const TPlaced &p) { return p.path == path; });
                if (at == out.end()) {
                    // After the last element of its group.
                    at = out.end();
                    // When no element shares the parent, the new path goes at the very end.
                    for (auto i = out.begin(); i != out.end(); ++i)
                        if (parentOf(i->path) == parentOf(path))
                            at = i + 1;
                    at = out.insert(at, {path});
                }
                at->field = &f;
                at->part = part;
            }
        }
        return out;
    }();
    return places;
}

} // namespace

QString PadProgramType(const QString &license)
{
    return mapped(license, {{"Time-limited trial", "Shareware"},
                            {"Nagware", "Shareware"},
                            {"Feature-limited demo", "Demo"},
                            {"Freeware", "Freeware"},
                            {"Adware", "Adware"}});
}

QString PadInstallSupport(const QString &install)
{
    return mapped(install, {{"None", "No Install Support"},
                            {"Install", "Install Only"},
                            {"Install and Uninstall", "Install and Uninstall"}});
}

QString PadOsSupport(const QString &os)
{
    // The rules' list has no Windows 95 or NT of its own: WinOther stands for them.
    return mapped(os, {{"Windows 95/98/NT/2000", "Win98,Win2000,WinOther"},
                       {"Windows 95/98", "Win98,WinOther"},
                       {"Windows NT/2000", "Win2000,WinOther"},
                       {"DOS", "MS-DOS"},
                       {"DOS and Windows", "MS-DOS,Win98,Win2000,WinOther"},
                       {"MacIntosh", "Mac Other"},
                       {"PalmOS", "Palm"},
                       {"Linux", "Linux"}});
}

QList<TPadFinding> CheckPad(const TConfig &config)
{
    // The file export would write, checked element by element.
    QList<TPadFinding> out;
    const QHash<QString, QString> elements = PadElementValues(WritePad(config, padEditor()), QString());
    // Each failure becomes a finding with the supplying field (empty when none), the path, the
    // translated rule sentence, the written value and the rule title.
    for (const TPadFailure &f : CheckPadRules(elements))
        out.append({PadElementField(f.rule->path), f.rule->path, PadRuleMessage(*f.rule), f.value, f.rule->title});
    return out;
}

QByteArray WritePad(const TConfig &c, const QString &editor)
{
    TPadOut out;
    // Every placed path is written, even with an empty value, so each layout element appears in
    // the file.
    for (const TPlaced &p : padPlaces())
        out.value(p.path, p.element && p.element->value ? p.element->value(c, editor)
                                                        : p.field ? fieldPart(*p.field, p.part, c) : QString());
    return out.finish().toUtf8();
}

QString PadFileName(const QString &programName)
{
    QString name = programName.trimmed();
    // Characters reserved in Windows file names, and control characters, become '_'. An empty or
    // dot-led result gets "PAD" in front: "" gives "PAD.xml" and "My:Tool" gives "My_Tool.xml".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(QStringLiteral("PAD"));
    return name + QStringLiteral(".xml");
}

void SavePadFile(const TConfig &config, const QString &path)
{
    const QFileInfo info(path);
    // A symbolic link is refused even when it points to a plain file; a path that does not exist
    // yet is written.
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        throw EFileError(TranslateMsg(QStringLiteral("%1 is not a plain file; nothing was written.")).arg(path));
    WriteFileWhole(path, WritePad(config, padEditor()));
}
