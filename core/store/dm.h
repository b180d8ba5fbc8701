#pragma once

#include "overview.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class TConfig;
class TSqlDatabase;
class TSqlStatement;
struct TTableDef;

// A row of the Sites table.
struct TSite
{
    QString SiteName;
    QString HomeUrl;
    QString SearchUrl;
    QString SubmitUrl;
    QString UpdateUrl;
    QString Notes;
    QString UserNotes;
    QString Username;
    QString Password;
    bool QuorvaneFriendly = false;
    bool Pad = false;
    bool AntiFreeSpeech = false;
    QString CountryCode;
    int Rating = 0; // an empty rating reads as 0
    bool Dead = false;
};

// The marks of a live site, read with the list of names so that the site
// selector's grid draws its rows without reading the table.
struct TSiteMarks
{
    bool QuorvaneFriendly = false;
    bool Pad = false;
    bool AntiFreeSpeech = false;
};

// The submission status of a program on a site. An empty field (no value
// stored) reads as false or as the empty text.
struct TProgSite
{
    bool exists = false; // a row is stored, or about to be
    std::optional<bool> Submitted;
    std::optional<bool> Published;
    std::optional<bool> OldVersion;
    std::optional<QString> FileID;
    // When Submitted and Published were ticked; invalid while clear and for
    // ticks made before the table kept dates.
    QDate SubmittedDate;
    QDate PublishedDate;
};

// The data module: one connection to the table files "Programs.DAT",
// "Sites.DAT", "ProgSite.DAT" and "FormMaps.DAT" of the working folder, each
// attached to it, and the operations that move the current program record between
// AppConfig and the Programs table.
//
// Several-line fields hold their lines joined by '\n' in AppConfig and by
// CR LF in the table. A date field is NULL for "no date", which AppConfig
// holds as ZeroDate.
class TDM1 : public QObject
{
    Q_OBJECT

public:
    // Sets DM1 to the new object at once, opens the connection in the
    // working folder and runs DataModuleCreate. An error inside
    // DataModuleCreate is shown once in the standard error box, and the data
    // module stays as far as it got.
    explicit TDM1(QObject *parent = nullptr);
    ~TDM1() override;

    // Replaces the list's items with the names of all programs, in key order.
    void LoadPrograms(QStringList &list);
    // The data module owns the current program: its name and record live in
    // AppConfig, only the data module changes which program that is, and
    // every change is announced by currentProgramChanged(). Program names
    // are compared without regard to letter case.
    //
    // Makes the named program current, after writing pending edits: fills
    // AppConfig's program record from its row, with the name as stored. A
    // name without a row becomes current with empty values (ZeroDate dates),
    // except the current program's own name, whose values stay. The KB size
    // follows the size in bytes.
    void LoadProgram(const QString &name);
    // Writes AppConfig's program record (or `record`'s) to the row of
    // `name`, adding a row of that name when there is none; the saved
    // program becomes the current one. An empty name is refused.
    void SaveProgram(const QString &name);
    void SaveProgram(const QString &name, const TConfig &record);
    // Adds a row holding only the name. An empty name or one that exists
    // (in any letter case) is refused with an EDatabaseError and nothing is
    // kept of the attempt.
    void AddProgram(const QString &name);
    // Deletes the program's row; its status rows stay. When it was the
    // current program, that stays current, now without a row.
    void DeleteProgram(const QString &name);
    // The name of the current program (empty: none).
    QString CurrentProgram() const;
    // Whether the current program has a row. Submission status is kept only
    // for such a program.
    bool ProgramStored() const { return m_programStored; }
    // The stored name that `name` matches without regard to letter case (an
    // exact match first); nothing when no row matches.
    std::optional<QString> StoredProgramName(const QString &name);
    // Writes pending edits and re-reads the tables: views of their rows read
    // them again.
    void RefreshData();

    // Imports the site catalogue "sites.zip" downloaded into AppDir; true
    // when it was merged and committed. The archive is removed either way.
    // Only the catalogue extracted from it in this call is read: an archive
    // that cannot be extracted, a catalogue of more than 64 MiB or 200,000
    // sites, or a bad line changes nothing and is told in one message. A
    // long import lets the event loop repaint the windows between its steps
    // (user input waits) and tells `progress` how far it got.
    bool UpdateSites(const std::function<void(const QString &)> &progress = {});

    // The live sites (Dead false or empty) in key order: the site selector's
    // rows.
    const QStringList &SiteNames() const { return m_siteNames; }
    // A live site's row, with the pending edits of the current site.
    TSite Site(int index);
    // The marks of a live site, as read with SiteNames().
    const TSiteMarks &SiteMarks(int index) const;
    // Index of the current site in SiteNames(); -1 when there are no sites.
    int CurrentSite() const { return m_currentSite; }
    // Makes another site current, writing the pending edits of the current
    // one and of its status row first.
    void SetCurrentSite(int index);
    // The address of one page of the current site ("search", "update",
    // "submit", "home", letter case counting), with fall-backs for pages the
    // site does not list; result stays as it was for another kind.
    void GetNavLink(const QString &kind, QString &result);
    // Flag "Submitted", "Published" or "OldVersion" (letter case counting)
    // of the current program on the current site as stored; false when there
    // is no row or for another name. Pending edits are not seen. The grid
    // calls this for every row it draws, so the program's status rows are
    // read once, in one keyed read, and kept until the data module writes
    // them or re-reads the tables.
    bool GetProgSiteFlag(const QString &name);
    // The same flag for the live site at index rather than the current one,
    // from the same cache: the grid reads every row it draws without making
    // it current.
    bool GetProgSiteFlag(const QString &name, int index);
    // The same for the named site, which need not be the current one: the
    // grid reads the flags of each row it paints this way. Moves no site and
    // writes no pending edit.
    bool GetProgSiteFlag(const QString &name, const QString &siteName);

    // The status of the program LoadProgram chose on the current site, with
    // its pending edits.
    TProgSite ProgSite();
    // Edits that status: a flag "Submitted", "Published", "OldVersion", or
    // the file identifier (cut to 10 characters, never inside one). When
    // there is no row a new one is started (tblProgSiteAfterInsert names the
    // program). A current program without a row of its own is refused
    // ("Save the program first.") and nothing changes. The edit is written when another site becomes current, on
    // RefreshData and when the data module goes.
    void SetProgSiteFlag(const QString &field, bool value);
    void SetProgSiteFileID(const QString &value);
    // Edits "Username", "Password", "UserNotes" or "Notes" of the current
    // site, written like the status.
    void SetSiteText(const QString &field, const QString &value);
    // Writes the pending edits now.
    void Post();

    // The per-site memory of Fill form: for the host name, which row of the
    // data selector (by its English heading) each control takes, by the
    // control's key. Empty when the table is closed.
    QHash<QString, QString> FormMaps(const QString &host);
    // Stores one such mapping, replacing the control's earlier one.
    void SetFormMap(const QString &host, const QString &control, const QString &heading);

    // Whether the table's file is open. A file that could not be opened
    // (in use by another program for longer than the engine waits, a
    // missing file in a read-only folder) stays closed, and using it fails
    // with the reason; the other tables open all the same.
    bool isOpen(const TTableDef &table) const;
    // What opening the tables could not mend, one sentence each naming the
    // file: rows that a repair could not bring back, a file moved aside, a
    // table left closed. Start-up shows them once the windows are up.
    const QStringList &notices() const { return m_notices; }

    // The status of the program on every live site, in the sites' order,
    // with the pending edits of the current site.
    QList<TSiteStatusRow> StatusRows(const QString &program);
    // The counts of each program named, by program, with the pending edits
    // of the current site.
    QHash<QString, TStatusCounts> StatusCountsByProgram(const QStringList &programs);

signals:
    void dataRefreshed();
    // The list of live sites changed (import, refresh).
    void sitesChanged();
    // Another site became current.
    void currentSiteChanged();
    // Another program became current, or the current one was saved,
    // renamed or deleted: its name, values and status are to be shown again.
    void currentProgramChanged();
    // A status of the current program was edited (not yet written).
    void statusChanged();

private:
    void DataModuleCreate();
    void DBUpdates(const TTableDef &table);
    void OpenTable(const TTableDef &table);

    void openOrRepair(const TTableDef &table);
    void openFile(const TTableDef &table);
    void repair(const TTableDef &table);
    void setAside(const TTableDef &table, const QString &holds);
    void noteRowCount(const TTableDef &table);
    QString problem(const TTableDef &table, const std::exception &e) const;
    void attach(const TTableDef &table);
    void detach(const TTableDef &table);
    void clearMakerAccounts();
    // Fills a site table without any row from StarterCatalogue(), merged as
    // a catalogue update merges (SiteVer stays); a missing or damaged file
    // leaves it empty, without a message.
    void mergeStarterSites();
    QString filePath(const TTableDef &table) const;

    void writeProgram(const QString &name, const TConfig &record);
    void loadSiteNames();
    void tblProgSiteAfterInsert();
    TProgSite readProgSite(const QString &program, const QString &site);
    void startProgSiteEdit();
    QString currentSiteName() const;

    QString m_folder;
    std::unique_ptr<TSqlDatabase> m_db;
    QSet<QString> m_open;
    // Tables that a repair emptied or put in place of a file set aside in
    // this start: the starter catalogue does not fill them.
    QSet<QString> m_setAside;
    QStringList m_notices;
    bool m_programStored = false;

    QStringList m_siteNames;
    QList<TSiteMarks> m_siteMarks; // by index in m_siteNames
    int m_currentSite = -1;
    // The edited status row of the current site, when there is one.
    struct TProgSiteEdit
    {
        QString program;
        QString site;
        TProgSite row;
        TProgSite stored; // as it was read, for the dates of the ticks
    };
    std::optional<TProgSiteEdit> m_progSiteEdit;
    // Edited fields of the current site (field name, text).
    QString m_siteEditName;
    QList<std::pair<QString, QString>> m_siteEdits;

    std::unique_ptr<TSqlStatement> m_siteQuery; // prepared once: the grid reads row by row
    // Stored flags (Submitted, Published, OldVersion) of one program by site.
    struct TStoredFlags
    {
        bool valid = false;
        QString program;
        QHash<QString, std::array<bool, 3>> sites;
    };
    TStoredFlags m_storedFlags;
};

// The starter site catalogue shipped with the program, in ShareDir().
QString StarterCatalogue();

// The one data module; set from the moment it is allocated.
extern TDM1 *DM1;
