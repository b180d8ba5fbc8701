#include "padwriter.h"

#include "config.h"
#include "errors.h"
#include "safefile.h"
#include "translatemsg.h"
#include "version.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace {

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
    const char *field;
    const char *element;
    QString TConfig::*text = nullptr;
    QDate TConfig::*date = nullptr;
    bool required = false;
    int maxLength = 0; // 0: no limit
    bool webAddress = false; // http, https or ftp
    const char *pattern = nullptr;
    const char *patternProblem = nullptr;
    QString (*map)(const QString &) = nullptr;
    const QStringList *allowed = nullptr; // each comma-separated item must be one of them
};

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
    const char16_t u = c.unicode();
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

bool hasDate(QDate d)
{
    return d.isValid() && d != ZeroDate;
}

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
    QStringList out;
    if (value.isEmpty()) {
        if (rule.required)
            out << TranslateMsg(u"Required, but empty."_qs);
        return out;
    }
    if (!std::all_of(value.begin(), value.end(), isXmlChar))
        out << TranslateMsg(u"Holds control characters, which a PAD file leaves out."_qs);
    auto matches = [&value](const char *pattern) {
        return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption)
            .match(value)
            .hasMatch();
    };
    if (rule.webAddress && !matches(R"(^(https?|ftp)://[^\s/?#]+\S*$)"))
        out << TranslateMsg(u"Not a web address (http://, https:// or ftp://)."_qs);
    if (rule.pattern && !matches(rule.pattern))
        out << TranslateMsg(QString::fromLatin1(rule.patternProblem));
    if (rule.maxLength && value.size() > rule.maxLength)
        out << TranslateMsg(u"Longer than %1 characters (%2)."_qs).arg(rule.maxLength).arg(value.size());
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

// Lines of tab-indented elements.
class TPadOut
{
public:
    void open(const char *name)
    {
        line(u"<%1>"_qs.arg(QLatin1String(name)));
        ++m_depth;
    }
    void close(const char *name)
    {
        --m_depth;
        line(u"</%1>"_qs.arg(QLatin1String(name)));
    }
    void value(const char *name, const QString &text)
    {
        line(u"<%1>%2</%1>"_qs.arg(QLatin1String(name), xmlText(text)));
    }
    const QString &text() const { return m_text; }

private:
    void line(const QString &text)
    {
        m_text += QString(m_depth, u'\t');
        m_text += text;
        m_text += u'\n';
    }

    QString m_text = u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"_qs;
    int m_depth = 0;
};

void writeDate(TPadOut &out, QDate date, const char *month, const char *day, const char *year)
{
    const bool set = hasDate(date);
    out.value(month, set ? QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) : QString());
    out.value(day, set ? QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')) : QString());
    out.value(year, set ? QString::number(date.year()) : QString());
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
    return mapped(os, {{"Windows 95/98/NT/2000", "Win95,Win98,WinNT 4.x,Win2000"},
                       {"Windows 95/98", "Win95,Win98"},
                       {"Windows NT/2000", "WinNT 4.x,Win2000"},
                       {"DOS", "MS-DOS"},
                       {"DOS and Windows", "MS-DOS,Win95,Win98,WinNT 4.x,Win2000"},
                       {"MacIntosh", "Mac Other"},
                       {"PalmOS", "Palm"},
                       {"Linux", "Linux"}});
}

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

QByteArray WritePad(const TConfig &c, const QString &editor)
{
    TPadOut out;
    out.open("XML_DIZ_INFO");
    out.open("MASTER_PAD_VERSION_INFO");
    out.value("MASTER_PAD_VERSION", u"3.11"_qs);
    out.value("MASTER_PAD_EDITOR", editor);
    out.value("MASTER_PAD_INFO", u"Portable Application Description: a program's details for download sites."_qs);
    out.close("MASTER_PAD_VERSION_INFO");

    out.open("Company_Info");
    out.value("Company_Name", c.Company);
    out.value("Address_1", c.Addr1);
    out.value("Address_2", c.Addr2);
    out.value("City_Town", c.City);
    out.value("State_Province", c.State);
    out.value("Zip_Postal_Code", c.Postal);
    out.value("Country", c.Country);
    out.value("Company_WebSite_URL", c.WebSite);
    out.open("Contact_Info");
    const QString contact = c.Contact.trimmed();
    const qsizetype space = contact.indexOf(u' ');
    out.value("Contact_First_Name", space < 0 ? contact : contact.left(space));
    out.value("Contact_Last_Name", space < 0 ? QString() : contact.mid(space + 1).trimmed());
    out.value("Contact_Email", c.ContactEMail);
    out.close("Contact_Info");
    out.open("Support_Info");
    out.value("General_Email", c.EMail);
    out.value("General_Phone", c.TelNo);
    out.close("Support_Info");
    out.close("Company_Info");

    out.open("Program_Info");
    out.value("Program_Name", c.ProgramName);
    out.value("Program_Version", c.Version);
    writeDate(out, c.FileDate, "Program_Release_Month", "Program_Release_Day", "Program_Release_Year");
    out.value("Program_Cost_Dollars", c.Price);
    out.value("Program_Type", PadProgramType(c.License));
    out.value("Program_Install_Support", PadInstallSupport(c.Install));
    out.value("Program_OS_Support", PadOsSupport(c.OS));
    out.value("Program_System_Requirements", c.SysReq);
    out.open("File_Info");
    bool digits = false;
    const qulonglong bytes = c.FileSize.toULongLong(&digits, 10);
    out.value("File_Size_Bytes", c.FileSize);
    out.value("File_Size_K", digits ? QString::number(bytes / 1024) : QString());
    out.value("File_Size_MB", digits ? QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 2) : QString());
    out.close("File_Info");
    out.open("Expire_Info");
    const bool expires = !c.TrialPeriod.isEmpty() || hasDate(c.ExpireDate);
    out.value("Has_Expire_Info", expires ? u"Y"_qs : u"N"_qs);
    out.value("Expire_Count", c.TrialPeriod);
    out.value("Expire_Based_On", c.TrialPeriod.isEmpty() ? QString() : u"Days"_qs);
    writeDate(out, c.ExpireDate, "Expire_Month", "Expire_Day", "Expire_Year");
    out.close("Expire_Info");
    out.close("Program_Info");

    out.open("Program_Descriptions");
    out.open("English");
    out.value("Keywords", c.Keywords);
    out.value("Char_Desc_45", c.Desc45);
    out.value("Char_Desc_80", c.Desc80);
    out.value("Char_Desc_250", c.Desc250);
    out.value("Char_Desc_450", c.Desc450);
    out.value("Char_Desc_2000", c.Desc800);
    out.close("English");
    out.close("Program_Descriptions");

    out.open("Web_Info");
    out.open("Application_URLs");
    out.value("Application_Info_URL", c.ProgUrl);
    out.value("Application_Order_URL", c.PurchaseUrl);
    out.value("Application_Screenshot_URL", c.ScreenUrl);
    out.value("Application_Icon_URL", c.IconUrl);
    out.value("Application_XML_File_URL", c.PADUrl);
    out.close("Application_URLs");
    out.open("Download_URLs");
    out.value("Primary_Download_URL", c.DLUrl1);
    out.value("Secondary_Download_URL", c.DLUrl2);
    out.value("Additional_Download_URL_1", c.DLUrl3);
    out.value("Additional_Download_URL_2", c.DLUrl4);
    out.close("Download_URLs");
    out.close("Web_Info");

    out.open("Permissions");
    out.value("Distribution_Permissions", QString());
    out.value("EULA", QString());
    out.close("Permissions");
    out.close("XML_DIZ_INFO");
    return out.text().toUtf8();
}

QString PadFileName(const QString &programName)
{
    QString name = programName.trimmed();
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(QStringLiteral("PAD"));
    return name + QStringLiteral(".xml");
}

void SavePadFile(const TConfig &config, const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        throw EFileError(TranslateMsg(QStringLiteral("%1 is not a plain file; nothing was written.")).arg(path));
    writeFileWhole(path, WritePad(config, QStringLiteral("Quorvane Submit " QS_VERSION)));
}
