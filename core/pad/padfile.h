#pragma once

#include "errors.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class TConfig;

// A PAD file that cannot be imported: unreadable, too large, not text, no PAD
// data, or nothing for the page it is imported into. The message names the
// file and is translated.
class EPadError : public TException
{
public:
    using TException::TException;
};

// What a PAD file says about the company and the program, under the names of
// the TConfig fields they fill. A field is set when the file holds its element
// (an empty element gives the empty text) and unset when it does not.
// Several-line values (SysReq, Desc250, Desc450, Desc800) hold their lines
// joined by '\n', as AppConfig does; every other value is one line.
struct TPadData
{
    // Company details. Contact is the contact's first and last name with a
    // space between them.
    std::optional<QString> Company;
    std::optional<QString> WebSite;
    std::optional<QString> EMail;
    std::optional<QString> Contact;
    std::optional<QString> ContactEMail;
    std::optional<QString> TelNo;
    std::optional<QString> Addr1;
    std::optional<QString> Addr2;
    std::optional<QString> City;
    std::optional<QString> State;
    std::optional<QString> Country;
    std::optional<QString> Postal;
    std::optional<QString> AuthorFirstName;
    std::optional<QString> AuthorLastName;
    std::optional<QString> AuthorEMail;
    std::optional<QString> SalesEMail;
    std::optional<QString> SupportEMail;

    // Program record: every field a PAD file can carry. Limitations, RevNotes
    // and FileSizeK have no PAD element. Keywords and the descriptions come
    // from the English descriptions only; Desc800 holds the 2000-character
    // description in full.
    std::optional<QString> ProgramName;
    std::optional<QString> Version;
    std::optional<QString> ProgUrl;
    std::optional<QString> PurchaseUrl;
    std::optional<QString> Keywords;
    std::optional<QString> FileSize;
    std::optional<QString> Price;
    std::optional<QString> License;
    std::optional<QString> OS;
    std::optional<QString> TrialPeriod;
    std::optional<QString> ScreenUrl;
    std::optional<QString> IconUrl;
    std::optional<QString> DLUrl1;
    std::optional<QString> DLUrl2;
    std::optional<QString> DLUrl3;
    std::optional<QString> DLUrl4;
    std::optional<QString> PADUrl;
    std::optional<QString> SysReq;
    std::optional<QString> Desc45;
    std::optional<QString> Desc80;
    std::optional<QString> Desc250;
    std::optional<QString> Desc450;
    std::optional<QString> Desc800;
    std::optional<QString> Install;
    std::optional<QString> ReleaseStatus;
    std::optional<QString> Languages;
    std::optional<QString> CategoryClass;
    // Unset when the file leaves the date's month, day and year empty or
    // names no valid date; the second case adds a warning.
    std::optional<QDate> FileDate;
    std::optional<QDate> ExpireDate;

    // Translated notes to show after an import that went through ("Imported,
    // but the expiry date 2024-13-01 is not a valid date.").
    QStringList Warnings;

    // Whether the file names any of the company details.
    bool hasCompany() const;
};

// What the file is imported into: the company page or a program page.
enum class TPadTarget { Company, Program };

// Files above this size are refused unread; PAD files are a few kilobytes.
inline constexpr qint64 MaxPadFileSize = 10 * 1024 * 1024;

// Reads the bytes of a PAD file. The encoding comes from a byte-order mark,
// else from the XML declaration, else UTF-8 when the bytes are valid UTF-8,
// else Windows-1252. Elements are found wherever they stand, with tag names
// in any letter case; a value's lines are trimmed, entities are decoded once
// and a field named twice takes its later element. Throws EPadError, naming
// fileName, for bytes that are not text or hold no PAD element at all.
TPadData ReadPad(const QByteArray &bytes, const QString &fileName);

// The text of a PAD file's bytes, decoded as ReadPad decodes them.
QString DecodePadText(const QByteArray &bytes);

// The bytes of the PAD file at path, read whole: throws EPadError, naming the
// file, for a file that is not a plain file (links are not followed), is
// larger than MaxPadFileSize (refused before it is read) or cannot be read.
QByteArray ReadPadBytes(const QString &path);

// Reads the PAD file at path for the target, all of it, before anything is
// changed: throws EPadError for a file that is not a plain file (links are
// not followed), is larger than MaxPadFileSize (refused before it is read),
// cannot be read, or fails ReadPad; and for a program without a name
// (Program target) or a file without company details (Company target). The
// messages name the file by its name.
TPadData ReadPadFile(const QString &path, TPadTarget target);

// Gives the company details the file's values: those it leaves out become
// empty, so the details are one company's.
void ApplyPadCompany(const TPadData &pad, TConfig &config);

// Gives the program record the file's values: every field PAD carries takes
// the file's value or becomes empty when the file leaves it out, a date the
// file does not give becomes noDate (ZeroDate: no date, as a record without
// one has), and FileSizeK follows FileSize (bytes
// divided by 1024, empty when FileSize is no whole number). Limitations and
// RevNotes keep their values.
void ApplyPadProgram(const TPadData &pad, TConfig &config, QDate noDate);
