#pragma once

#include "config.h"
#include "padfile.h"
#include "padwriter.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <span>
#include <vector>

// Everything the program knows about each company detail and each field of a
// program record, one row a field. The settings file, the Programs table, the
// data selector, PAD reading and writing, Fill form, the kept edits and the
// configuration window all walk these rows; adding a field is adding a row
// (and placing its widget on its page).

// How PAD elements hold a field's value.
enum class TPadForm {
    Text,      // one element holds the text
    NameParts, // first and last name elements: the text split at its first blank
    DateParts, // month, day and year elements
};

struct TField
{
    // The TConfig member's name: the key of the kept edits and of a PAD
    // finding ("Desc450").
    const char *name;
    // The member: a text or a date (ZeroDate: none).
    QString TConfig::*text = nullptr;
    QDate TConfig::*date = nullptr;
    // A company detail rather than a value of the program record.
    bool company = false;

    // Settings file: section and key (none: not kept there), and the value a
    // missing key reads as. A section keeps its texts in row order, then its
    // dates.
    const char *section = nullptr;
    const char *key = nullptr;
    const char *keyDefault = "";

    // Programs table: the column, its type, its place among the columns (-1:
    // none) and the layout version that added it (0: the first one; a later
    // one, such as 102, puts it after the columns of the versions before).
    // Files of an older layout gain the column when they are opened.
    const char *column = nullptr;
    const char *columnType = "TEXT";
    int columnAt = -1;
    int columnAdded = 0;

    // Data selector: the English heading of its row (none: no row). The rows
    // come in the order of the registry, with an empty row before the first
    // program row.
    const char *heading = nullptr;

    // PAD: the element path(s) written and read, parts in their order
    // (month, day, year; first, last), how they hold the value, an element
    // that an import takes too when the file has it, the mapping of the
    // program's own list items to PAD values, and the warning of an import
    // whose date parts name no date.
    std::array<const char *, 3> pad = {};
    TPadForm padForm = TPadForm::Text;
    const char *padAlsoRead = nullptr;
    QString (*padMap)(const QString &) = nullptr;
    const char *padBadDate = nullptr;
    // Where ReadPad puts the element's value.
    std::optional<QString> TPadData::*padText = nullptr;
    std::optional<QDate> TPadData::*padDate = nullptr;

    // Fill form: the length a description is written for (0: no description).
    int fillLength = 0;

    // Configuration window: the field's widget and its label, the
    // drop-down's own items (in English; the PAD mapping knows them), and
    // whether several of them may be chosen (a comma-separated list).
    const char *widget = nullptr;
    const char *label = nullptr;
    QStringList (*items)() = nullptr;
    bool severalItems = false;

    bool multiLine = false;
    // Made from another field (the size in KB): shown, never stored.
    bool derived = false;

    bool isDate() const { return date != nullptr; }
    bool hasPad() const { return pad[0] != nullptr; }
};

// The drop-downs' items.
QStringList LicenseItems();
QStringList SystemItems();
QStringList InstallItems();
// The values the PAD rule of the element lists, in its order: release
// status, languages, category.
QStringList PadListItems(const char *path);
QStringList ReleaseStatusItems();
QStringList LanguageItems();
QStringList CategoryItems();

// clang-format off
inline constexpr TField FieldRegistry[] = {
    // The company details.
    {.name = "Company", .text = &TConfig::Company, .company = true, .section = "Company", .key = "Company",
     .heading = "Company", .pad = {"XML_DIZ_INFO/Company_Info/Company_Name"}, .padText = &TPadData::Company,
     .widget = "edtCompany", .label = "Label1"},
    {.name = "WebSite", .text = &TConfig::WebSite, .company = true, .section = "Company", .key = "WebSite",
     .heading = "WebSite", .pad = {"XML_DIZ_INFO/Company_Info/Company_WebSite_URL"}, .padText = &TPadData::WebSite,
     .widget = "edtWebSite", .label = "Label2"},
    {.name = "EMail", .text = &TConfig::EMail, .company = true, .section = "Company", .key = "EMail",
     .heading = "EMail", .pad = {"XML_DIZ_INFO/Company_Info/Support_Info/General_Email"},
     .padText = &TPadData::EMail, .widget = "edtEMail", .label = "Label3"},
    {.name = "Contact", .text = &TConfig::Contact, .company = true, .section = "Company", .key = "Contact",
     .heading = "Contact",
     .pad = {"XML_DIZ_INFO/Company_Info/Contact_Info/Contact_First_Name",
             "XML_DIZ_INFO/Company_Info/Contact_Info/Contact_Last_Name"},
     .padForm = TPadForm::NameParts, .padText = &TPadData::Contact, .widget = "edtContact", .label = "Label4"},
    {.name = "ContactEMail", .text = &TConfig::ContactEMail, .company = true, .section = "Company",
     .key = "ContactEMail", .heading = "ContactEMail", .pad = {"XML_DIZ_INFO/Company_Info/Contact_Info/Contact_Email"},
     .padText = &TPadData::ContactEMail, .widget = "edtContactEMail", .label = "Label5"},
    {.name = "TelNo", .text = &TConfig::TelNo, .company = true, .section = "Company", .key = "TelNo",
     .heading = "TelNo", .pad = {"XML_DIZ_INFO/Company_Info/Support_Info/General_Phone"},
     .padText = &TPadData::TelNo, .widget = "edtTelNo", .label = "Label6"},
    {.name = "Addr1", .text = &TConfig::Addr1, .company = true, .section = "Company", .key = "Addr1",
     .heading = "Addr1", .pad = {"XML_DIZ_INFO/Company_Info/Address_1"}, .padText = &TPadData::Addr1,
     .widget = "edtAddr1", .label = "Label7"},
    {.name = "Addr2", .text = &TConfig::Addr2, .company = true, .section = "Company", .key = "Addr2",
     .heading = "Addr2", .pad = {"XML_DIZ_INFO/Company_Info/Address_2"}, .padText = &TPadData::Addr2,
     .widget = "edtAddr2", .label = "Label8"},
    {.name = "City", .text = &TConfig::City, .company = true, .section = "Company", .key = "City",
     .heading = "City", .pad = {"XML_DIZ_INFO/Company_Info/City_Town"}, .padText = &TPadData::City,
     .widget = "edtCity", .label = "Label9"},
    {.name = "State", .text = &TConfig::State, .company = true, .section = "Company", .key = "State",
     .heading = "State", .pad = {"XML_DIZ_INFO/Company_Info/State_Province"}, .padText = &TPadData::State,
     .widget = "edtState", .label = "Label38"},
    {.name = "Country", .text = &TConfig::Country, .company = true, .section = "Company", .key = "Country",
     .heading = "Country", .pad = {"XML_DIZ_INFO/Company_Info/Country"}, .padText = &TPadData::Country,
     .widget = "edtCountry", .label = "Label39"},
    {.name = "Postal", .text = &TConfig::Postal, .company = true, .section = "Company", .key = "Postal",
     .heading = "Postal", .pad = {"XML_DIZ_INFO/Company_Info/Zip_Postal_Code"}, .padText = &TPadData::Postal,
     .widget = "edtPostal", .label = "Label10"},

    // The program record; the name is the table's key.
    {.name = "ProgramName", .text = &TConfig::ProgramName, .section = "LastProgram", .key = "ProgramName",
     .column = "ProgramName", .columnType = "TEXT NOT NULL", .columnAt = 0, .heading = "Program",
     .pad = {"XML_DIZ_INFO/Program_Info/Program_Name"}, .padText = &TPadData::ProgramName,
     .widget = "cboProgramName", .label = "Label11"},
    {.name = "Version", .text = &TConfig::Version, .section = "LastProgram", .key = "Version",
     .column = "Version", .columnAt = 1, .heading = "Version", .pad = {"XML_DIZ_INFO/Program_Info/Program_Version"},
     .padText = &TPadData::Version, .widget = "edtVersion", .label = "Label12"},
    {.name = "ProgUrl", .text = &TConfig::ProgUrl, .section = "LastProgram", .key = "ProgUrl",
     .column = "ProgramUrl", .columnAt = 2, .heading = "ProgUrl",
     .pad = {"XML_DIZ_INFO/Web_Info/Application_URLs/Application_Info_URL"}, .padText = &TPadData::ProgUrl,
     .widget = "edtProgUrl", .label = "Label13"},
    {.name = "PurchaseUrl", .text = &TConfig::PurchaseUrl, .column = "PurchaseUrl", .columnAt = 3,
     .heading = "Buy Url", .pad = {"XML_DIZ_INFO/Web_Info/Application_URLs/Application_Order_URL"},
     .padText = &TPadData::PurchaseUrl, .widget = "edtPurchaseUrl", .label = "Label14"},
    {.name = "Keywords", .text = &TConfig::Keywords, .section = "LastProgram", .key = "Keywords",
     .column = "Keywords", .columnAt = 5, .heading = "Keywords",
     .pad = {"XML_DIZ_INFO/Program_Descriptions/English/Keywords"}, .padText = &TPadData::Keywords,
     .widget = "edtKeywords", .label = "Label15"},
    {.name = "FileSize", .text = &TConfig::FileSize, .section = "LastProgram", .key = "FileSize",
     .keyDefault = "0", .column = "FileSize", .columnAt = 6, .heading = "File size",
     .pad = {"XML_DIZ_INFO/Program_Info/File_Info/File_Size_Bytes"}, .padText = &TPadData::FileSize,
     .widget = "edtFileSize", .label = "Label16"},
    {.name = "FileSizeK", .text = &TConfig::FileSizeK, .heading = "File size KB", .widget = "edtFileSizeK",
     .label = "Label40", .derived = true},
    {.name = "FileDate", .date = &TConfig::FileDate, .section = "LastProgram", .key = "dteFile",
     .column = "VersionDate", .columnAt = 7, .heading = "File date",
     .pad = {"XML_DIZ_INFO/Program_Info/Program_Release_Month", "XML_DIZ_INFO/Program_Info/Program_Release_Day",
             "XML_DIZ_INFO/Program_Info/Program_Release_Year"},
     .padForm = TPadForm::DateParts, .padBadDate = "Imported, but the release date %1 is not a valid date.",
     .padDate = &TPadData::FileDate, .widget = "dteFile", .label = "Label18"},
    {.name = "Price", .text = &TConfig::Price, .section = "LastProgram", .key = "Price", .column = "Price",
     .columnAt = 8, .heading = "Price", .pad = {"XML_DIZ_INFO/Program_Info/Program_Cost_Dollars"},
     .padText = &TPadData::Price, .widget = "edtPrice", .label = "Label17"},
    {.name = "License", .text = &TConfig::License, .section = "LastProgram", .key = "License",
     .column = "License", .columnAt = 9, .heading = "License", .pad = {"XML_DIZ_INFO/Program_Info/Program_Type"},
     .padAlsoRead = "XML_DIZ_INFO/Program_Info/Trial_License_Type", .padMap = PadProgramType,
     .padText = &TPadData::License, .widget = "cboLicense", .label = "Label19", .items = LicenseItems},
    {.name = "OS", .text = &TConfig::OS, .section = "LastProgram", .key = "OS", .column = "OS", .columnAt = 10,
     .heading = "OS", .pad = {"XML_DIZ_INFO/Program_Info/Program_OS_Support"}, .padMap = PadOsSupport,
     .padText = &TPadData::OS, .widget = "cboOS", .label = "Label20", .items = SystemItems},
    {.name = "Install", .text = &TConfig::Install, .section = "LastProgram", .key = "Install",
     .keyDefault = "None", .column = "Install", .columnAt = 11, .heading = "Install",
     .pad = {"XML_DIZ_INFO/Program_Info/Program_Install_Support"}, .padMap = PadInstallSupport,
     .padText = &TPadData::Install, .widget = "cboInstall", .label = "Label21", .items = InstallItems},
    {.name = "TrialPeriod", .text = &TConfig::TrialPeriod, .section = "LastProgram", .key = "TrialPeriod",
     .column = "TrialPeriod", .columnAt = 12, .heading = "Trial period",
     .pad = {"XML_DIZ_INFO/Program_Info/Expire_Info/Expire_Count"}, .padText = &TPadData::TrialPeriod,
     .widget = "edtTrialPeriod", .label = "Label22"},
    {.name = "ExpireDate", .date = &TConfig::ExpireDate, .section = "LastProgram", .key = "dteExpire",
     .column = "ExpireDate", .columnAt = 13, .heading = "Expire date",
     .pad = {"XML_DIZ_INFO/Program_Info/Expire_Info/Expire_Month", "XML_DIZ_INFO/Program_Info/Expire_Info/Expire_Day",
             "XML_DIZ_INFO/Program_Info/Expire_Info/Expire_Year"},
     .padForm = TPadForm::DateParts, .padBadDate = "Imported, but the expiry date %1 is not a valid date.",
     .padDate = &TPadData::ExpireDate, .widget = "dteExpire", .label = "dteTrialEndDate"},
    {.name = "ScreenUrl", .text = &TConfig::ScreenUrl, .section = "LastProgram", .key = "ScreenUrl",
     .column = "ScreenShotUrl", .columnAt = 14, .heading = "Screen Url",
     .pad = {"XML_DIZ_INFO/Web_Info/Application_URLs/Application_Screenshot_URL"}, .padText = &TPadData::ScreenUrl,
     .widget = "edtScreenUrl", .label = "Label23"},
    {.name = "IconUrl", .text = &TConfig::IconUrl, .section = "LastProgram", .key = "IconUrl",
     .column = "IconUrl", .columnAt = 15, .heading = "Icon Url",
     .pad = {"XML_DIZ_INFO/Web_Info/Application_URLs/Application_Icon_URL"}, .padText = &TPadData::IconUrl,
     .widget = "edtIconUrl", .label = "Label24"},
    {.name = "DLUrl1", .text = &TConfig::DLUrl1, .section = "LastProgram", .key = "DLUrl1", .column = "Dl1",
     .columnAt = 16, .heading = "DL Url1", .pad = {"XML_DIZ_INFO/Web_Info/Download_URLs/Primary_Download_URL"},
     .padText = &TPadData::DLUrl1, .widget = "edtDLUrl1", .label = "Label25"},
    {.name = "DLUrl2", .text = &TConfig::DLUrl2, .section = "LastProgram", .key = "DLUrl2", .column = "Dl2",
     .columnAt = 17, .heading = "DL Url2", .pad = {"XML_DIZ_INFO/Web_Info/Download_URLs/Secondary_Download_URL"},
     .padText = &TPadData::DLUrl2, .widget = "edtDLUrl2", .label = "Label26"},
    {.name = "DLUrl3", .text = &TConfig::DLUrl3, .section = "LastProgram", .key = "DLUrl3", .column = "Dl3",
     .columnAt = 18, .heading = "DL Url3", .pad = {"XML_DIZ_INFO/Web_Info/Download_URLs/Additional_Download_URL_1"},
     .padText = &TPadData::DLUrl3, .widget = "edtDLUrl3", .label = "Label27"},
    {.name = "DLUrl4", .text = &TConfig::DLUrl4, .section = "LastProgram", .key = "DLUrl4", .column = "Dl4",
     .columnAt = 19, .heading = "DL Url4", .pad = {"XML_DIZ_INFO/Web_Info/Download_URLs/Additional_Download_URL_2"},
     .padText = &TPadData::DLUrl4, .widget = "edtDLUrl4", .label = "Label28"},
    {.name = "PADUrl", .text = &TConfig::PADUrl, .section = "LastProgram", .key = "PADUrl", .column = "PadUrl",
     .columnAt = 4, .heading = "PAD Url", .pad = {"XML_DIZ_INFO/Web_Info/Application_URLs/Application_XML_File_URL"},
     .padText = &TPadData::PADUrl, .widget = "edtPADUrl", .label = "Label37"},
    {.name = "SysReq", .text = &TConfig::SysReq, .section = "LastProgram", .key = "SysReq", .column = "SystemReq",
     .columnAt = 20, .heading = "Sys req", .pad = {"XML_DIZ_INFO/Program_Info/Program_System_Requirements"},
     .padText = &TPadData::SysReq, .widget = "memSysReq", .label = "Label29", .multiLine = true},
    {.name = "Limitations", .text = &TConfig::Limitations, .section = "LastProgram", .key = "Limitations",
     .column = "Limitations", .columnAt = 21, .heading = "Limitations", .widget = "memLimitations",
     .label = "Label30", .multiLine = true},
    {.name = "RevNotes", .text = &TConfig::RevNotes, .section = "LastProgram", .key = "RevNotes",
     .column = "ReviewerNotes", .columnAt = 22, .heading = "Rev notes", .widget = "memRevNotes", .label = "Label31",
     .multiLine = true},
    {.name = "Desc45", .text = &TConfig::Desc45, .section = "LastProgram", .key = "Desc45", .column = "Desc45",
     .columnAt = 23, .heading = "Desc45", .pad = {"XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_45"},
     .padText = &TPadData::Desc45, .fillLength = 45, .widget = "edtDesc45", .label = "Label32"},
    {.name = "Desc80", .text = &TConfig::Desc80, .section = "LastProgram", .key = "Desc80", .column = "Desc80",
     .columnAt = 24, .heading = "Desc80", .pad = {"XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_80"},
     .padText = &TPadData::Desc80, .fillLength = 80, .widget = "edtDesc80", .label = "Label33"},
    {.name = "Desc250", .text = &TConfig::Desc250, .section = "LastProgram", .key = "Desc250", .column = "Desc250",
     .columnAt = 25, .heading = "Desc250", .pad = {"XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_250"},
     .padText = &TPadData::Desc250, .fillLength = 250, .widget = "memDesc250", .label = "Label34",
     .multiLine = true},
    {.name = "Desc450", .text = &TConfig::Desc450, .section = "LastProgram", .key = "Desc450", .column = "Desc450",
     .columnAt = 26, .heading = "Desc450", .pad = {"XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_450"},
     .padText = &TPadData::Desc450, .fillLength = 450, .widget = "memDesc450", .label = "Label35",
     .multiLine = true},
    {.name = "Desc800", .text = &TConfig::Desc800, .section = "LastProgram", .key = "Desc800", .column = "Desc800",
     .columnAt = 27, .heading = "Desc800", .pad = {"XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_2000"},
     .padText = &TPadData::Desc800, .fillLength = 800, .widget = "memDesc800", .label = "Label36",
     .multiLine = true},

    // Added for PAD: the author and the company's sales and support
    // addresses, kept in a section of their own.
    {.name = "AuthorFirstName", .text = &TConfig::AuthorFirstName, .company = true, .section = "CompanyPad",
     .key = "AuthorFirstName", .heading = "Author first name",
     .pad = {"XML_DIZ_INFO/Company_Info/Contact_Info/Author_First_Name"}, .padText = &TPadData::AuthorFirstName,
     .widget = "edtAuthorFirstName", .label = "Label41"},
    {.name = "AuthorLastName", .text = &TConfig::AuthorLastName, .company = true, .section = "CompanyPad",
     .key = "AuthorLastName", .heading = "Author last name",
     .pad = {"XML_DIZ_INFO/Company_Info/Contact_Info/Author_Last_Name"}, .padText = &TPadData::AuthorLastName,
     .widget = "edtAuthorLastName", .label = "Label42"},
    {.name = "AuthorEMail", .text = &TConfig::AuthorEMail, .company = true, .section = "CompanyPad",
     .key = "AuthorEMail", .heading = "Author EMail", .pad = {"XML_DIZ_INFO/Company_Info/Contact_Info/Author_Email"},
     .padText = &TPadData::AuthorEMail, .widget = "edtAuthorEMail", .label = "Label43"},
    {.name = "SalesEMail", .text = &TConfig::SalesEMail, .company = true, .section = "CompanyPad",
     .key = "SalesEMail", .heading = "Sales EMail", .pad = {"XML_DIZ_INFO/Company_Info/Support_Info/Sales_Email"},
     .padText = &TPadData::SalesEMail, .widget = "edtSalesEMail", .label = "Label44"},
    {.name = "SupportEMail", .text = &TConfig::SupportEMail, .company = true, .section = "CompanyPad",
     .key = "SupportEMail", .heading = "Support EMail",
     .pad = {"XML_DIZ_INFO/Company_Info/Support_Info/Support_Email"}, .padText = &TPadData::SupportEMail,
     .widget = "edtSupportEMail", .label = "Label45"},
    // Added for PAD to the program record (the 1.2 layout of Programs.DAT).
    {.name = "ReleaseStatus", .text = &TConfig::ReleaseStatus, .section = "LastProgramPad", .key = "ReleaseStatus",
     .column = "ReleaseStatus", .columnAt = 28, .columnAdded = 102, .heading = "Release status",
     .pad = {"XML_DIZ_INFO/Program_Info/Program_Release_Status"}, .padText = &TPadData::ReleaseStatus,
     .widget = "cboReleaseStatus", .label = "Label46", .items = ReleaseStatusItems},
    {.name = "Languages", .text = &TConfig::Languages, .section = "LastProgramPad", .key = "Languages",
     .column = "Languages", .columnAt = 29, .columnAdded = 102, .heading = "Languages",
     .pad = {"XML_DIZ_INFO/Program_Info/Program_Language"}, .padText = &TPadData::Languages,
     .widget = "lstLanguages", .label = "Label47", .items = LanguageItems, .severalItems = true},
    {.name = "CategoryClass", .text = &TConfig::CategoryClass, .section = "LastProgramPad", .key = "CategoryClass",
     .column = "CategoryClass", .columnAt = 30, .columnAdded = 102, .heading = "Category",
     .pad = {"XML_DIZ_INFO/Program_Info/Program_Category_Class"}, .padText = &TPadData::CategoryClass,
     .widget = "cboCategoryClass", .label = "Label48", .items = CategoryItems},
};
// clang-format on

using TFields = std::span<const TField>;
inline constexpr TFields Fields{FieldRegistry};

// The row of the TConfig member's name; nullptr for none.
const TField *FieldNamed(QStringView name);

// The rows of the Programs table's columns, in column order.
const std::vector<const TField *> &ProgramColumns();
