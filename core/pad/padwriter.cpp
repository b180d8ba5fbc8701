#include "padwriter.h"

#include "config.h"
#include "errors.h"
#include "padrules.h"
#include "safefile.h"
#include "translatemsg.h"
#include "version.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <utility>

namespace {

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
    return d.isValid() && d != ZeroDate;
}

// The value of the element at path as the PAD rules take it, where it can be
// mapped without losing meaning: one-line descriptions with their line breaks
// as blanks, amounts with '.' and two decimals.
QString padValue(const QString &path, const QString &text)
{
    static const QRegularExpression oneLine(
        u"^XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_(45|80|250|450)$"_qs);
    static const QRegularExpression amount(u"^XML_DIZ_INFO/Program_Info/Program_Cost_(Dollars|Other)$"_qs);
    if (oneLine.match(path).hasMatch()) {
        static const QRegularExpression lineBreaks(u"\\s*[\\r\\n]+\\s*"_qs);
        return QString(text).replace(lineBreaks, u" "_qs);
    }
    if (amount.match(path).hasMatch()) {
        static const QRegularExpression money(u"^\\$?\\s*(\\d+)(?:[.,](\\d{1,2}))?$"_qs);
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
    static const QRegularExpression grouped(u"^\\d{1,3}([ ,.'\\x{a0}\\x{202f}])\\d{3}(\\1\\d{3})*$"_qs);
    QString digits = size.trimmed();
    if (grouped.match(digits).hasMatch())
        digits.remove(QRegularExpression(u"\\D"_qs));
    bool whole = false;
    const qulonglong bytes = digits.toULongLong(&whole, 10);
    if (!whole)
        return {size, {}, {}};
    const double mb = double(bytes) / (1024.0 * 1024.0);
    QString mbText = QString::number(mb, 'f', 2);
    if (mbText.size() > 8)
        mbText = QString::number(mb, 'f', 0);
    return {digits, QString::number(bytes / 1024), mbText};
}

// Lines of tab-indented elements.
class TPadOut
{
public:
    void open(const char *name)
    {
        line(u"<%1>"_qs.arg(QLatin1String(name)));
        m_path << QString::fromLatin1(name);
    }
    void close(const char *name)
    {
        m_path.removeLast();
        line(u"</%1>"_qs.arg(QLatin1String(name)));
    }
    // The value goes in as the rules take it (padValue).
    void value(const char *name, const QString &text)
    {
        const QString path = m_path.join(u'/') + u'/' + QLatin1String(name);
        line(u"<%1>%2</%1>"_qs.arg(QLatin1String(name), xmlText(padValue(path, text))));
    }
    const QString &text() const { return m_text; }

private:
    void line(const QString &text)
    {
        m_text += QString(m_path.size(), u'\t');
        m_text += text;
        m_text += u'\n';
    }

    QString m_text = u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"_qs;
    QStringList m_path; // of the open elements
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
    for (const TPadFailure &f : CheckPadRules(elements))
        out.append({PadElementField(f.rule->path), f.rule->path, PadRuleMessage(*f.rule), f.value, f.rule->title});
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
    const TPadSizes sizes = padSizes(c.FileSize);
    out.value("File_Size_Bytes", sizes.bytes);
    out.value("File_Size_K", sizes.k);
    out.value("File_Size_MB", sizes.mb);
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
    writeFileWhole(path, WritePad(config, padEditor()));
}
