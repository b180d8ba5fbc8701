/*
 * Builds a PAD XML file from a TConfig and checks a TConfig against per-element rules before
 * export. CheckPad walks kRules in order, gets each value through ruleValue (mapped into PAD
 * terms, or a date as yyyy-MM-dd) and turns every problem that problems() reports into one
 * finding. WritePad walks padPlaces(), a layout built once from kPadLayout merged with the
 * registry Fields, and feeds each path and value to TPadOut, which opens and closes group elements
 * as consecutive paths diverge. SavePadFile refuses links and anything but a plain file, then
 * writes WritePad's bytes in one go.
 */
#include "padwriter.h"

#include "config.h"
#include "errors.h"
#include "fieldregistry.h"
#include "safefile.h"
#include "translatemsg.h"
#include "version.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace {

// Searches the pairs in order by exact, case-sensitive comparison, and the first match wins:
// "Install" becomes "Install Only", while "install" comes back unchanged.
QString mapped(const QString &text, std::initializer_list<std::pair<const char *, const char *>> items)
{
    for (const auto &[own, pad] : items)
        if (text == QLatin1String(own))
            return QString::fromLatin1(pad);
    return text;
}

// The values PAD 3.11 allows in its lists.
const QStringList kProgramTypes = {u"Shareware"_qs, u"Freeware"_qs, u"Adware"_qs,
                                   u"Demo"_qs,      u"Commercial"_qs, u"Data Only"_qs};
const QStringList kInstallSupports = {u"Install and Uninstall"_qs, u"Install Only"_qs, u"No Install Support"_qs,
                                      u"Uninstall Only"_qs};
// Matched item by item after a value is split on commas and trimmed, so "Win95, Win98" passes.
const QStringList kOsSupports = {
    u"Win3.x"_qs, u"Win95"_qs, u"Win98"_qs, u"WinME"_qs, u"WinNT 3.x"_qs, u"WinNT 4.x"_qs, u"Win2000"_qs,
    u"Windows2000"_qs, u"WinXP"_qs, u"Windows2003"_qs, u"Windows Vista"_qs, u"Windows Vista Starter"_qs,
    u"Windows Vista Home Basic"_qs, u"Windows Vista Home Premium"_qs, u"Windows Vista Business"_qs,
    u"Windows Vista Enterprise"_qs, u"Windows Vista Ultimate"_qs, u"Windows Vista x64"_qs, u"Win7 x32"_qs,
    u"Win7 x64"_qs, u"Windows 8"_qs, u"Windows 10"_qs, u"Windows 11"_qs, u"WinServer"_qs, u"WinOther"_qs,
    u"Windows CE"_qs, u"Windows Mobile 2003"_qs, u"Windows Mobile 5.0"_qs, u"Windows Mobile 6.0"_qs,
    u"Pocket PC"_qs, u"MS-DOS"_qs, u"Unix"_qs, u"Linux"_qs, u"Linux Console"_qs, u"Linux Gnome"_qs,
    u"Linux GPL"_qs, u"Linux Open Source"_qs, u"OS/2"_qs, u"OS/2 Warp"_qs, u"OS/2 Warp 4"_qs,
    u"Mac OS X"_qs, u"Mac PPC"_qs, u"Mac OS 9"_qs, u"Mac Other"_qs, u"Java"_qs, u"Palm"_qs,
    u"BlackBerry"_qs, u"iPhone"_qs, u"iPad"_qs, u"Android"_qs, u"Symbian"_qs, u"Handheld/Mobile Other"_qs,
    u"Netware"_qs, u"Not Applicable"_qs, u"Other"_qs};

// The rules of one value of the file. A value is a text field of TConfig or
// one of its dates (yyyy-MM-dd for the check, empty when unset); mapped
// fields are checked as they are written. Patterns ignore letter case.
struct TPadRule
{
    // Reported as TPadFinding::field.
    const char *field;
    // Shown in findings, relative to the root; a value written as several elements names them
    // joined by ", ".
    const char *element;
    // ruleValue reads date when it is set and text otherwise, so each rule sets exactly one of the
    // two.
    QString TConfig::*text = nullptr;
    QDate TConfig::*date = nullptr;
    bool required = false;
    // Counted in UTF-16 units, as QString::size gives them.
    int maxLength = 0; // 0: no limit
    bool webAddress = false; // http, https or ftp
    // Searched for, not matched whole, so only its own anchors fix where it must match.
    const char *pattern = nullptr;
    const char *patternProblem = nullptr;
    // Applied before any check, so the value is judged as the file would hold it.
    QString (*map)(const QString &) = nullptr;
    const QStringList *allowed = nullptr; // each comma-separated item must be one of them
};

// Anchored only at the end and case-insensitive: "shot.PNG" passes, "shot.png?x=1" fails.
const char kImage[] = R"(\.(png|gif|jpe?g|bmp)$)";
const char kImageProblem[] = "Not the address of an image (.png, .gif, .jpg, .jpeg or .bmp).";
const char kMail[] = R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)";
const char kMailProblem[] = "Not an e-mail address.";

// In the order of the file.
const TPadRule kRules[] = {
    {.field = "Company", .element = "Company_Info/Company_Name", .text = &TConfig::Company, .required = true},
    {.field = "Addr1", .element = "Company_Info/Address_1", .text = &TConfig::Addr1, .required = true},
    {.field = "Addr2", .element = "Company_Info/Address_2", .text = &TConfig::Addr2},
    {.field = "City", .element = "Company_Info/City_Town", .text = &TConfig::City, .required = true},
    {.field = "State", .element = "Company_Info/State_Province", .text = &TConfig::State, .required = true},
    {.field = "Postal", .element = "Company_Info/Zip_Postal_Code", .text = &TConfig::Postal, .required = true},
    {.field = "Country", .element = "Company_Info/Country", .text = &TConfig::Country, .required = true},
    {.field = "WebSite", .element = "Company_Info/Company_WebSite_URL", .text = &TConfig::WebSite,
     .required = true, .webAddress = true},
    {.field = "Contact", .element = "Contact_Info/Contact_First_Name, Contact_Last_Name", .text = &TConfig::Contact,
     .required = true, .pattern = R"(^\S+\s+\S)", .patternProblem = "Give a first and a last name."},
    {.field = "ContactEMail", .element = "Contact_Info/Contact_Email", .text = &TConfig::ContactEMail,
     .required = true, .pattern = kMail, .patternProblem = kMailProblem},
    {.field = "EMail", .element = "Support_Info/General_Email", .text = &TConfig::EMail, .required = true,
     .pattern = kMail, .patternProblem = kMailProblem},
    {.field = "TelNo", .element = "Support_Info/General_Phone", .text = &TConfig::TelNo},
    {.field = "ProgramName", .element = "Program_Info/Program_Name", .text = &TConfig::ProgramName,
     .required = true, .maxLength = 40},
    {.field = "Version", .element = "Program_Info/Program_Version", .text = &TConfig::Version, .required = true,
     .maxLength = 15, .pattern = R"(^[a-z0-9._-]*$)",
     .patternProblem = "Only letters, digits, '.', '_' and '-' are allowed."},
    {.field = "FileDate", .element = "Program_Info/Program_Release_Month, Day, Year", .date = &TConfig::FileDate,
     .required = true},
    {.field = "Price", .element = "Program_Info/Program_Cost_Dollars", .text = &TConfig::Price, .required = true,
     .pattern = R"(^\d+(\.\d{1,2})?$)",
     .patternProblem = "Not an amount in dollars (digits, at most two after the point)."},
    {.field = "License", .element = "Program_Info/Program_Type", .text = &TConfig::License, .required = true,
     .map = PadProgramType, .allowed = &kProgramTypes},
    {.field = "Install", .element = "Program_Info/Program_Install_Support", .text = &TConfig::Install,
     .required = true, .map = PadInstallSupport, .allowed = &kInstallSupports},
    {.field = "OS", .element = "Program_Info/Program_OS_Support", .text = &TConfig::OS, .required = true,
     .map = PadOsSupport, .allowed = &kOsSupports},
    {.field = "SysReq", .element = "Program_Info/Program_System_Requirements", .text = &TConfig::SysReq,
     .maxLength = 100},
    {.field = "FileSize", .element = "File_Info/File_Size_Bytes", .text = &TConfig::FileSize, .required = true,
     .pattern = R"(^\d+$)", .patternProblem = "Not a whole number of bytes."},
    {.field = "TrialPeriod", .element = "Expire_Info/Expire_Count", .text = &TConfig::TrialPeriod,
     .pattern = R"(^\d+$)", .patternProblem = "Not a whole number of days."},
    {.field = "ExpireDate", .element = "Expire_Info/Expire_Month, Day, Year", .date = &TConfig::ExpireDate},
    {.field = "Keywords", .element = "Program_Descriptions/English/Keywords", .text = &TConfig::Keywords,
     .required = true, .maxLength = 250},
    {.field = "Desc45", .element = "Program_Descriptions/English/Char_Desc_45", .text = &TConfig::Desc45,
     .required = true, .maxLength = 45},
    {.field = "Desc80", .element = "Program_Descriptions/English/Char_Desc_80", .text = &TConfig::Desc80,
     .required = true, .maxLength = 80},
    {.field = "Desc250", .element = "Program_Descriptions/English/Char_Desc_250", .text = &TConfig::Desc250,
     .required = true, .maxLength = 250},
    {.field = "Desc450", .element = "Program_Descriptions/English/Char_Desc_450", .text = &TConfig::Desc450,
     .required = true, .maxLength = 450},
    {.field = "Desc800", .element = "Program_Descriptions/English/Char_Desc_2000", .text = &TConfig::Desc800,
     .required = true, .maxLength = 2000},
    {.field = "ProgUrl", .element = "Application_URLs/Application_Info_URL", .text = &TConfig::ProgUrl,
     .required = true, .webAddress = true},
    {.field = "PurchaseUrl", .element = "Application_URLs/Application_Order_URL", .text = &TConfig::PurchaseUrl,
     .webAddress = true},
    {.field = "ScreenUrl", .element = "Application_URLs/Application_Screenshot_URL", .text = &TConfig::ScreenUrl,
     .webAddress = true, .pattern = kImage, .patternProblem = kImageProblem},
    {.field = "IconUrl", .element = "Application_URLs/Application_Icon_URL", .text = &TConfig::IconUrl,
     .webAddress = true, .pattern = kImage, .patternProblem = kImageProblem},
    {.field = "PADUrl", .element = "Application_URLs/Application_XML_File_URL", .text = &TConfig::PADUrl,
     .required = true, .webAddress = true, .pattern = R"(\.xml$)",
     .patternProblem = "Not the address of an .xml file."},
    {.field = "DLUrl1", .element = "Download_URLs/Primary_Download_URL", .text = &TConfig::DLUrl1,
     .required = true, .webAddress = true},
    {.field = "DLUrl2", .element = "Download_URLs/Secondary_Download_URL", .text = &TConfig::DLUrl2,
     .webAddress = true},
    {.field = "DLUrl3", .element = "Download_URLs/Additional_Download_URL_1", .text = &TConfig::DLUrl3,
     .webAddress = true},
    {.field = "DLUrl4", .element = "Download_URLs/Additional_Download_URL_2", .text = &TConfig::DLUrl4,
     .webAddress = true},
};

// XML 1.0 has no place for the control characters other than tab and line
// breaks, not even as references; the file leaves them out.
bool isXmlChar(QChar c)
{
    // Below 0x20 only tab, LF and CR are kept; from 0x20 up all but U+FFFE and U+FFFF pass, so
    // both halves of a surrogate pair survive and characters outside the BMP are kept.
    const char16_t u = c.unicode();
    return u >= 0x20 ? u != 0xFFFE && u != 0xFFFF : u == u'\t' || u == u'\n' || u == u'\r';
}

// Drops what isXmlChar refuses, then escapes &, <, > and " so the value can sit between tags.
QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (isXmlChar(c))
            out += c;
    return out.toHtmlEscaped();
}

// An invalid date and ZeroDate both count as unset, giving empty values in the check and in the
// file.
bool hasDate(QDate d)
{
    return d.isValid() && d != ZeroDate;
}

// Dates become yyyy-MM-dd or empty; text fields go through the rule's map, so a License of
// "Nagware" is checked as "Shareware".
QString ruleValue(const TPadRule &rule, const TConfig &config)
{
    if (rule.date) {
        const QDate d = config.*rule.date;
        return hasDate(d) ? d.toString(Qt::ISODate) : QString();
    }
    const QString &text = config.*rule.text;
    return rule.map ? rule.map(text) : text;
}

// The problems of one value, translated.
QStringList problems(const TPadRule &rule, const QString &value)
{
    // Each entry becomes its own finding, so one element can appear several times.
    QStringList out;
    // An empty value skips every other check: it yields "Required" when the rule demands a value,
    // and nothing otherwise.
    if (value.isEmpty()) {
        if (rule.required)
            out << TranslateMsg(u"Required, but empty."_qs);
        return out;
    }
    // Uses the writer's own test, so it reports exactly the characters the file would drop.
    if (!std::all_of(value.begin(), value.end(), isXmlChar))
        out << TranslateMsg(u"Holds control characters, which a PAD file leaves out."_qs);
    // Compiled on each call and case-insensitive, for the built-in web-address test and for the
    // rule's pattern alike.
    auto matches = [&value](const char *pattern) {
        return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption)
            .match(value)
            .hasMatch();
    };
    if (rule.webAddress && !matches(R"(^(https?|ftp)://[^\s/?#]+\S*$)"))
        out << TranslateMsg(u"Not a web address (http://, https:// or ftp://)."_qs);
    if (rule.pattern && !matches(rule.pattern))
        out << TranslateMsg(QString::fromLatin1(rule.patternProblem));
    // A 46-character Desc45 gives "Longer than 45 characters (46).".
    if (rule.maxLength && value.size() > rule.maxLength)
        out << TranslateMsg(u"Longer than %1 characters (%2)."_qs).arg(rule.maxLength).arg(value.size());
    // Each trimmed comma item must be listed, and all unknown items go into one message:
    // "Win95,Amiga,BeOS" gives "Not a PAD value: Amiga, BeOS.".
    if (rule.allowed) {
        QStringList unknown;
        for (const QString &item : value.split(u','))
            if (!rule.allowed->contains(item.trimmed()))
                unknown << item.trimmed();
        if (!unknown.isEmpty())
            out << TranslateMsg(u"Not a PAD value: %1."_qs).arg(unknown.join(u", "_qs));
    }
    return out;
}

// Lines of tab-indented elements, each given by its path: the groups on
// the way are opened and closed as the paths go.
class TPadOut
{
public:
    // The groups of path are compared with the open ones to find their common prefix; the rest is
    // closed, the missing groups are opened and the element is written. With
    // XML_DIZ_INFO/Company_Info open, ".../Program_Info/Program_Name" gives a prefix of 1, closes
    // Company_Info, opens Program_Info at one tab and writes the element at two. An empty text
    // still writes "<Name></Name>", so every element in the layout appears in the file.
    void value(QStringView path, const QString &text)
    {
        QList<QStringView> steps = path.split(u'/');
        const QStringView name = steps.takeLast();
        qsizetype same = 0;
        while (same < m_open.size() && same < steps.size() && m_open[same] == steps[same])
            ++same;
        // Closing before opening keeps the nesting well formed; a group is only reopened after the
        // paths leave it, so the paths of one group must come one after another.
        closeTo(same);
        for (qsizetype i = same; i < steps.size(); ++i) {
            line(u"<%1>"_qs.arg(steps[i]));
            m_open.append(steps[i].toString());
        }
        line(u"<%1>%2</%1>"_qs.arg(name, xmlText(text)));
    }
    // Closes every group left open and returns the whole text; it must be the last call, as later
    // values would land after the closed root, and the reference lives only as long as the object.
    const QString &finish()
    {
        closeTo(0);
        return m_text;
    }

private:
    void closeTo(qsizetype depth)
    {
        while (m_open.size() > depth)
            line(u"</%1>"_qs.arg(m_open.takeLast()));
    }
    // The indent is the number of groups open at that moment, so a group's opening tag (written
    // before the push) and closing tag (written after the pop) both sit at the parent's depth.
    void line(const QString &text)
    {
        m_text += QString(m_open.size(), u'\t');
        m_text += text;
        m_text += u'\n';
    }

    // Starts with the XML declaration, so finish() gives the whole document.
    QString m_text = u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"_qs;
    // Open group names, outermost first; a stack that value() and closeTo() keep in step with the
    // written tags.
    QStringList m_open;
};

// The value of one element of a registry field: its part of the field.
QString fieldPart(const TField &f, int part, const TConfig &c)
{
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
    return f.padMap ? f.padMap(c.*f.text) : c.*f.text;
}

// Parses FileSize in base 10 and returns whether that worked; on empty or non-numeric text both
// derived sizes stay empty.
bool sizeInBytes(const TConfig &c, qulonglong &bytes)
{
    bool digits = false;
    bytes = c.FileSize.toULongLong(&digits, 10);
    return digits;
}

// The elements of the file in their order. One without a value of its own
// is the registry field's element of that path.
struct TPadElement
{
    // Relative to nothing: the full path from the root element.
    const char *path;
    // When null, the value comes from the registry field placed at this path, or is empty if no
    // field is placed there.
    QString (*value)(const TConfig &c, const QString &editor) = nullptr;
};

// Its order is the order of the file; an entry with its own value function wins over any registry
// field at the same path, since WritePad tries that function first.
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
    {"XML_DIZ_INFO/Program_Info/File_Info/File_Size_Bytes"},
    {"XML_DIZ_INFO/Program_Info/File_Info/File_Size_K",
     [](const TConfig &c, const QString &) {
         // Whole kilobytes by integer division: 1536000 bytes give "1500".
         qulonglong bytes = 0;
         return sizeInBytes(c, bytes) ? QString::number(bytes / 1024) : QString();
     }},
    {"XML_DIZ_INFO/Program_Info/File_Info/File_Size_MB",
     [](const TConfig &c, const QString &) {
         qulonglong bytes = 0;
         // Two decimals: 1536000 bytes are 1.46484375 MB, written as "1.46".
         return sizeInBytes(c, bytes) ? QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 2) : QString();
     }},
    {"XML_DIZ_INFO/Program_Info/Expire_Info/Has_Expire_Info",
     [](const TConfig &c, const QString &) {
         // "Y" as soon as there is a trial period or an expiry date, else "N".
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
    // The part before the last "/", or empty when there is none, since -1 is clamped to 0: "A/B/C"
    // gives "A/B".
    return path.first(std::max<qsizetype>(path.lastIndexOf(u'/'), 0));
}

// The path of every element in the order of the file, with its registry
// field and part; a field element that the layout does not place comes last
// in its group.
struct TPlaced
{
    QString path;
    // Null for a path that only a registry field supplies.
    const TPadElement *element = nullptr;
    // Null for a layout element that no field claims; WritePad then writes it empty unless the
    // element has its own value.
    const TField *field = nullptr;
    // Which element of a split field this is, as fieldPart counts it.
    int part = 0;
};

// Built on first use: the layout first, then each registry field's PAD paths, read until the first
// null entry or the end of f.pad. A path already present gets the field attached, and a later
// field naming the same path replaces the earlier one. A new path goes after the last entry with
// the same parent, or at the very end when none shares it.
const QList<TPlaced> &padPlaces()
{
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
                    for (auto i = out.begin(); i != out.end(); ++i)
                        if (parentOf(i->path) == parentOf(path))
                            at = i + 1;
                    // insert returns the new entry, so the field and part below are set on it.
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

// "Time-limited trial" and "Nagware" both become "Shareware"; any other text comes back as is and
// CheckPad then tests it against kProgramTypes.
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

// One item can expand to a comma list, e.g. "DOS and Windows" to five PAD values, each of which
// the check tests on its own.
QString PadOsSupport(const QString &os)
{
    return mapped(os, {{"Windows 95/98/NT/2000", "Win95,Win98,WinNT 4.x,Win2000"},
                       {"Windows 95/98", "Win95,Win98"},
                       {"Windows NT/2000", "WinNT 4.x,Win2000"},
                       {"DOS", "MS-DOS"},
                       {"DOS and Windows", "MS-DOS,Win95,Win98,WinNT 4.x,Win2000"},
                       {"MacIntosh", "Mac Other"},
                       {"PalmOS", "Palm"},
                       {"Linux", "Linux"}});
}

// Findings follow the order of kRules and carry the value as checked, i.e. after mapping or as a
// yyyy-MM-dd date.
QList<TPadFinding> CheckPad(const TConfig &config)
{
    QList<TPadFinding> out;
    for (const TPadRule &rule : kRules) {
        const QString value = ruleValue(rule, config);
        for (const QString &problem : problems(rule, value))
            out.append({QString::fromLatin1(rule.field), QString::fromLatin1(rule.element), problem, value});
    }
    return out;
}

// For each place, the element's own value function comes first, then the registry field's part,
// then empty text; the finished text is encoded as UTF-8.
QByteArray WritePad(const TConfig &c, const QString &editor)
{
    TPadOut out;
    for (const TPlaced &p : padPlaces())
        out.value(p.path, p.element && p.element->value ? p.element->value(c, editor)
                                                        : p.field ? fieldPart(*p.field, p.part, c) : QString());
    return out.finish().toUtf8();
}

QString PadFileName(const QString &programName)
{
    QString name = programName.trimmed();
    // Replaces each backslash, slash, colon, *, ?, ", <, >, | and code 0 to 31 by "_"; trimming
    // comes first, so inner blanks stay: " A/B: C " gives "A_B_ C".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    // "" gives "PAD.xml" and ".hidden" gives "PAD.hidden.xml", so the name never starts with a
    // point.
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(QStringLiteral("PAD"));
    return name + QStringLiteral(".xml");
}

void SavePadFile(const TConfig &config, const QString &path)
{
    const QFileInfo info(path);
    // The link test comes first, so a link is refused even when it points to a plain file; an
    // existing folder is refused too, while a path that does not exist yet goes on to be written.
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        throw EFileError(TranslateMsg(QStringLiteral("%1 is not a plain file; nothing was written.")).arg(path));
    // The editor name is built from QS_VERSION by literal concatenation, so that macro must expand
    // to a string literal.
    writeFileWhole(path, WritePad(config, QStringLiteral("Quorvane Submit " QS_VERSION)));
}
