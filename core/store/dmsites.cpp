// The data module's sites and the submission status of the current program
// on the current site.
#include "config.h"
#include "dm.h"
#include "errors.h"
#include "showerror.h"
#include "sqlite.h"
#include "tables.h"
#include "textfile.h"
#include "translatemsg.h"

namespace {

// Site() reads these columns by position 0 to 14, so adding or moving one here shifts every index
// read there.
const QString SiteFields = QStringLiteral(
    "\"SiteName\", \"HomeUrl\", \"SearchUrl\", \"SubmitUrl\", \"UpdateUrl\", \"Notes\", \"UserNotes\", "
    "\"Username\", \"Password\", \"QuorvaneFriendly\", \"Pad\", \"AntiFreeSpeech\", \"CountryCode\", "
    "\"Rating\", \"Dead\"");

// Post passes the text of these edited fields through LinesToTable. Site and StatusRows read the
// same columns back through LinesFromTable.
const QStringList SeveralLineSiteFields = {QStringLiteral("Notes"), QStringLiteral("UserNotes")};
// SetProgSiteFileID cuts a file ID to this many characters with LeftWhole.
constexpr int FileIDLength = 10;

// A NULL column stays unknown rather than false, so Post can write NULL back unchanged. Any
// nonzero integer counts as set.
std::optional<bool> optionalFlag(const TSqlStatement &q, int column)
{
    if (q.isNull(column))
        return std::nullopt;
    return q.integer(column) != 0;
}

// The field of a site that the site selector edits; nullptr for another.
QString *siteText(TSite &site, const QString &field)
{
    if (field == QLatin1String("Username"))
        return &site.Username;
    if (field == QLatin1String("Password"))
        return &site.Password;
    if (field == QLatin1String("UserNotes"))
        return &site.UserNotes;
    if (field == QLatin1String("Notes"))
        return &site.Notes;
    // A null result lets SetSiteText refuse the field. Site dereferences the result only for
    // fields that SetSiteText has already accepted.
    return nullptr;
}

// Index of a status flag, in the order Submitted, Published, OldVersion,
// letter case counting; -1 for another name.
int flagIndex(const QString &name)
{
    // The positions match the order of the three flag columns that GetProgSiteFlag loads into each
    // cached site entry, so the index picks a column there.
    static const QString flags[] = {QStringLiteral("Submitted"), QStringLiteral("Published"),
                                    QStringLiteral("OldVersion")};
    for (int i = 0; i < 3; ++i) {
        if (name == flags[i])
            return i;
    }
    return -1;
}

// Index 0 picks Submitted, 1 picks Published, and anything else picks OldVersion. Callers pass
// only a non-negative result of flagIndex.
std::optional<bool> &flag(TProgSite &row, int index)
{
    return index == 0 ? row.Submitted : index == 1 ? row.Published : row.OldVersion;
}

// A date column: invalid for NULL or a text that is no date.
QDate tableDate(const TSqlStatement &q, int column)
{
    // Only the first ten characters are parsed, the length of a YYYY-MM-DD date, so any time
    // stored after the date is ignored.
    return q.isNull(column) ? QDate() : QDate::fromString(q.text(column).left(10), Qt::ISODate);
}

// An invalid date is written as NULL, which tableDate reads back as an invalid date again.
void bindDate(TSqlStatement &q, int index, const QDate &date)
{
    if (date.isValid())
        q.bind(index, date.toString(Qt::ISODate));
    else
        q.bindNull(index);
}

} // namespace

// Rebuilds the list of live sites in name order, with their marks in a parallel list at the same
// indexes. A NULL Dead counts as live.
void TDM1::loadSiteNames()
{
    // The name is read before the lists are cleared, because currentSiteName looks it up in
    // m_siteNames.
    const QString current = currentSiteName();
    m_siteNames.clear();
    m_siteMarks.clear();
    TSqlStatement q(*m_db, QStringLiteral("SELECT \"SiteName\", \"QuorvaneFriendly\", \"Pad\", \"AntiFreeSpeech\" "
                                          "FROM \"Sites\" WHERE NOT coalesce(\"Dead\", 0) ORDER BY \"SiteName\""));
    while (q.step()) {
        m_siteNames << q.text(0);
        m_siteMarks.append({q.integer(1) != 0, q.integer(2) != 0, q.integer(3) != 0});
    }
    // The current site stays current while it is listed; otherwise the one
    // that follows it in key order becomes current.
    if (m_siteNames.isEmpty()) {
        m_currentSite = -1;
    } else {
        // The engine orders names by their UTF-8 bytes (code points), which
        // differs from QString's order of UTF-16 units beyond U+FFFF.
        const QByteArray key = current.toUtf8();
        // This finds the first listed name not below the old one. With names A, C, D and a removed
        // current B, the search lands at index 1, so C becomes current. An empty old name lands at
        // index 0.
        const auto at = std::lower_bound(m_siteNames.cbegin(), m_siteNames.cend(), key,
                                         [](const QString &name, const QByteArray &k) { return name.toUtf8() < k; });
        // A name past the last one gives the end position, which is clamped to the last index.
        // With A, C, D and old name E, that is index 2.
        m_currentSite = int(std::min<qsizetype>(at - m_siteNames.cbegin(), m_siteNames.size() - 1));
    }
    emit sitesChanged();
    emit currentSiteChanged();
}

QString TDM1::currentSiteName() const
{
    return m_currentSite >= 0 && m_currentSite < m_siteNames.size() ? m_siteNames[m_currentSite] : QString();
}

TSite TDM1::Site(int index)
{
    // The index must be one of the listed live sites.
    if (index < 0 || index >= m_siteNames.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // The statement is prepared once and kept. Each call resets it before binding a new name.
    if (!m_siteQuery)
        m_siteQuery = std::make_unique<TSqlStatement>(
            *m_db, QStringLiteral("SELECT %1 FROM \"Sites\" WHERE \"SiteName\" = ?1").arg(SiteFields));
    TSqlStatement &q = *m_siteQuery;
    q.reset();
    q.bind(1, m_siteNames[index]);
    // If no row has that name, every field keeps its default value.
    TSite s;
    if (q.step()) {
        s.SiteName = q.text(0);
        s.HomeUrl = q.text(1);
        s.SearchUrl = q.text(2);
        s.SubmitUrl = q.text(3);
        s.UpdateUrl = q.text(4);
        s.Notes = LinesFromTable(q.text(5));
        s.UserNotes = LinesFromTable(q.text(6));
        s.Username = q.text(7);
        s.Password = q.text(8);
        s.QuorvaneFriendly = q.integer(9) != 0;
        s.Pad = q.integer(10) != 0;
        s.AntiFreeSpeech = q.integer(11) != 0;
        s.CountryCode = q.text(12);
        s.Rating = int(q.integer(13));
        s.Dead = q.integer(14) != 0;
    }
    q.reset();
    // Edits that have not been posted override the stored text of the site they were made on, so
    // callers see what the selector holds.
    if (s.SiteName == m_siteEditName) {
        for (const auto &[field, text] : std::as_const(m_siteEdits))
            *siteText(s, field) = text;
    }
    return s;
}

const TSiteMarks &TDM1::SiteMarks(int index) const
{
    if (index < 0 || index >= m_siteMarks.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_siteMarks[index];
}

void TDM1::SetCurrentSite(int index)
{
    // Valid indexes run from 0 to size minus 1. -1 is accepted only when the list is empty. With
    // three names, 0, 1 and 2 pass, and -1 throws.
    if (index < -1 || index >= m_siteNames.size() || (index == -1 && !m_siteNames.isEmpty()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    if (index == m_currentSite)
        return;
    // Pending edits are posted first. m_progSiteEdit is tied to one site, and ProgSite would
    // otherwise keep returning it after the switch.
    Post();
    m_currentSite = index;
    emit currentSiteChanged();
}

void TDM1::GetNavLink(const QString &kind, QString &result)
{
    if (m_currentSite < 0)
        return; // No site: every address is empty, and the result stays.
    const TSite s = Site(m_currentSite);
    // Missing addresses fall back: search and submit use the home page, and update uses the submit
    // address. If only HomeUrl is set, all four kinds give HomeUrl.
    const QString search = s.SearchUrl.isEmpty() ? s.HomeUrl : s.SearchUrl;
    const QString submit = s.SubmitUrl.isEmpty() ? s.HomeUrl : s.SubmitUrl;
    const QString update = s.UpdateUrl.isEmpty() ? submit : s.UpdateUrl;
    // An unknown kind leaves result unchanged.
    if (kind == QLatin1String("search"))
        result = search;
    else if (kind == QLatin1String("update"))
        result = update;
    else if (kind == QLatin1String("submit"))
        result = submit;
    else if (kind == QLatin1String("home"))
        result = s.HomeUrl;
}

bool TDM1::GetProgSiteFlag(const QString &name)
{
    return m_currentSite >= 0 && GetProgSiteFlag(name, m_currentSite);
}

bool TDM1::GetProgSiteFlag(const QString &name, int index)
{
    if (index < 0 || index >= m_siteNames.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return GetProgSiteFlag(name, m_siteNames[index]);
}

bool TDM1::GetProgSiteFlag(const QString &name, const QString &siteName)
{
    // Without loaded settings, no program is known, so every flag reads as false.
    if (!AppConfig)
        return false;
    const int column = flagIndex(name);
    if (column < 0)
        return false;
    TStoredFlags &stored = m_storedFlags;
    // All flags of one program are loaded at once and cached until the program name changes. Post
    // updates the cache for that program.
    if (!stored.valid || stored.program != AppConfig->ProgramName) {
        stored = {};
        TSqlStatement q(*m_db, QStringLiteral("SELECT \"SiteName\", \"Submitted\", \"Published\", \"OldVersion\" "
                                              "FROM \"ProgSite\" WHERE \"ProgramName\" = ?1"));
        q.bind(1, AppConfig->ProgramName);
        while (q.step())
            stored.sites.insert(q.text(0), {q.integer(1) != 0, q.integer(2) != 0, q.integer(3) != 0});
        stored.program = AppConfig->ProgramName;
        stored.valid = true;
    }
    const auto row = stored.sites.constFind(siteName);
    // A site with no ProgSite row for the program reads as false.
    return row != stored.sites.cend() && (*row)[column];
}

TProgSite TDM1::readProgSite(const QString &program, const QString &site)
{
    TSqlStatement q(*m_db, QStringLiteral("SELECT \"Submitted\", \"Published\", \"OldVersion\", \"FileID\", "
                                          "\"SubmittedDate\", \"PublishedDate\" "
                                          "FROM \"ProgSite\" WHERE \"ProgramName\" = ?1 AND \"SiteName\" = ?2"));
    q.bind(1, program).bind(2, site);
    // If there is no row, exists stays false, every flag stays unknown and both dates stay
    // invalid.
    TProgSite row;
    if (q.step()) {
        row.exists = true;
        row.Submitted = optionalFlag(q, 0);
        row.Published = optionalFlag(q, 1);
        row.OldVersion = optionalFlag(q, 2);
        if (!q.isNull(3))
            row.FileID = q.text(3);
        row.SubmittedDate = tableDate(q, 4);
        row.PublishedDate = tableDate(q, 5);
    }
    return row;
}

TProgSite TDM1::ProgSite()
{
    // An edit that has not been posted takes priority over the table.
    if (m_progSiteEdit)
        return m_progSiteEdit->row;
    if (m_currentSite < 0)
        return {};
    return readProgSite(CurrentProgram(), currentSiteName());
}

void TDM1::tblProgSiteAfterInsert()
{
    if (!AppConfig)
        throw TException(QStringLiteral("The settings have not been loaded."));
    // This replaces the program name taken from CurrentProgram with the name in the settings.
    m_progSiteEdit->program = AppConfig->ProgramName;
}

void TDM1::startProgSiteEdit()
{
    // An edit starts only once. Later changes go into the same pending row until Post writes it.
    if (m_progSiteEdit)
        return;
    if (m_currentSite < 0)
        throw TException(QStringLiteral("There is no site to note the status for."));
    // A row named after a program that is not in the program table would
    // belong to nothing the author can choose.
    if (!m_programStored)
        throw TException(TranslateMsg(QStringLiteral("Save the program first.")));
    const QString site = currentSiteName();
    const QString program = CurrentProgram();
    const TProgSite stored = readProgSite(program, site);
    // The stored row is kept twice. One copy stays as read from the table, for the date rule and
    // for StatusCountsByProgram. The other takes the changes.
    TProgSiteEdit edit{program, site, stored, stored};
    const bool inserted = !edit.row.exists;
    // The pending row counts as existing, so ProgSite reports it as present before it is written.
    edit.row.exists = true;
    m_progSiteEdit = edit;
    if (inserted)
        tblProgSiteAfterInsert();
}

void TDM1::SetProgSiteFlag(const QString &field, bool value)
{
    const int index = flagIndex(field);
    if (index < 0)
        throw TException(QStringLiteral("Field '%1' not found").arg(field));
    startProgSiteEdit();
    TProgSite &row = m_progSiteEdit->row;
    flag(row, index) = value;
    // A tick keeps the date it was first given; clearing it drops the date.
    const TProgSite &stored = m_progSiteEdit->stored;
    // TickDate gets the stored flag and date, not the edited ones. Ticking and clearing several
    // times before Post is therefore always judged against the table. OldVersion has no date.
    if (index == 0)
        row.SubmittedDate = TickDate(stored.Submitted.value_or(false), stored.SubmittedDate, value, QDate::currentDate());
    else if (index == 1)
        row.PublishedDate = TickDate(stored.Published.value_or(false), stored.PublishedDate, value, QDate::currentDate());
    emit statusChanged();
}

void TDM1::SetProgSiteFileID(const QString &value)
{
    startProgSiteEdit();
    m_progSiteEdit->row.FileID = LeftWhole(value, FileIDLength);
    emit statusChanged();
}

void TDM1::SetSiteText(const QString &field, const QString &value)
{
    // The probe site only checks that the field is one of the four editable fields. It is then
    // discarded.
    TSite probe;
    if (!siteText(probe, field))
        throw TException(QStringLiteral("Field '%1' cannot be edited").arg(field));
    if (m_currentSite < 0)
        throw TException(QStringLiteral("There is no site to edit."));
    // Edits belong to the current site. SetCurrentSite posts before switching, so edits from two
    // sites never mix.
    m_siteEditName = currentSiteName();
    // A field that was edited again replaces its earlier value, so each field appears at most
    // once.
    for (auto &edit : m_siteEdits) {
        if (edit.first == field) {
            edit.second = value;
            return;
        }
    }
    m_siteEdits.append({field, value});
}

void TDM1::Post()
{
    // All site fields are updated in one transaction, with one UPDATE per field. Only names
    // accepted by siteText reach SqlName.
    if (!m_siteEdits.isEmpty()) {
        TSqlTransaction tx(*m_db);
        for (const auto &[field, text] : std::as_const(m_siteEdits)) {
            TSqlStatement q(*m_db, QStringLiteral("UPDATE \"Sites\" SET %1 = ?1 WHERE \"SiteName\" = ?2")
                                       .arg(SqlName(field)));
            q.bind(1, SeveralLineSiteFields.contains(field) ? LinesToTable(text) : text);
            q.bind(2, m_siteEditName).run();
        }
        tx.commit();
        m_siteEdits.clear();
        m_siteEditName.clear();
    }
    // The upsert writes the pending status row whether or not a row for the program and site
    // already exists.
    if (m_progSiteEdit) {
        const TProgSiteEdit &e = *m_progSiteEdit;
        TSqlTransaction tx(*m_db);
        TSqlStatement q(*m_db, QStringLiteral(
            "INSERT INTO \"ProgSite\" (\"ProgramName\", \"SiteName\", \"Submitted\", \"Published\", \"OldVersion\", "
            "\"FileID\", \"SubmittedDate\", \"PublishedDate\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
            "ON CONFLICT (\"ProgramName\", \"SiteName\") DO UPDATE SET "
            "\"Submitted\" = excluded.\"Submitted\", \"Published\" = excluded.\"Published\", "
            "\"OldVersion\" = excluded.\"OldVersion\", \"FileID\" = excluded.\"FileID\", "
            "\"SubmittedDate\" = excluded.\"SubmittedDate\", \"PublishedDate\" = excluded.\"PublishedDate\""));
        q.bind(1, e.program).bind(2, e.site);
        int index = 3;
        // The three flags go to parameters 3, 4 and 5 in order. An unknown flag is written as
        // NULL.
        for (const std::optional<bool> &flag : {e.row.Submitted, e.row.Published, e.row.OldVersion}) {
            if (flag)
                q.bind(index, *flag);
            else
                q.bindNull(index);
            ++index;
        }
        if (e.row.FileID)
            q.bind(6, *e.row.FileID);
        else
            q.bindNull(6);
        bindDate(q, 7, e.row.SubmittedDate);
        bindDate(q, 8, e.row.PublishedDate);
        q.run();
        // The row count is refreshed inside the same transaction, so it commits or rolls back
        // together with the row.
        WriteRowCount(*m_db, ProgSiteTable().schema(), ProgSiteTable());
        tx.commit();
        // The kept flags of that program now hold what was written; reading
        // them all again would hold up the grid's next paint after every edit.
        if (m_storedFlags.valid && m_storedFlags.program == e.program)
            m_storedFlags.sites.insert(e.site, {e.row.Submitted.value_or(false), e.row.Published.value_or(false),
                                                e.row.OldVersion.value_or(false)});
        // Clearing the edit makes ProgSite read from the table again.
        m_progSiteEdit.reset();
    }
}

QList<TSiteStatusRow> TDM1::StatusRows(const QString &program)
{
    // The LEFT JOIN gives every live site a row, in name order. The status columns are NULL where
    // the program has no status for that site.
    TSqlStatement q(*m_db, QStringLiteral(
        "SELECT s.\"SiteName\", s.\"Pad\", s.\"UserNotes\", p.\"Submitted\", p.\"Published\", "
        "p.\"SubmittedDate\", p.\"PublishedDate\", p.\"FileID\" FROM \"Sites\" s LEFT JOIN \"ProgSite\" p "
        "ON p.\"ProgramName\" = ?1 AND p.\"SiteName\" = s.\"SiteName\" "
        "WHERE NOT coalesce(s.\"Dead\", 0) ORDER BY s.\"SiteName\""));
    q.bind(1, program);
    QList<TSiteStatusRow> rows;
    rows.reserve(m_siteNames.size());
    while (q.step()) {
        TSiteStatusRow r;
        r.site = q.text(0);
        r.pad = q.integer(1) != 0;
        r.notes = LinesFromTable(q.text(2));
        r.submitted = q.integer(3) != 0;
        r.published = q.integer(4) != 0;
        // A date is shown only while its flag is set.
        r.submittedOn = r.submitted ? tableDate(q, 5) : QDate();
        r.publishedOn = r.published ? tableDate(q, 6) : QDate();
        r.fileId = q.text(7);
        rows.append(r);
    }
    // What the site selector holds but has not written yet.
    if (m_progSiteEdit && m_progSiteEdit->program == program) {
        for (TSiteStatusRow &r : rows) {
            if (r.site != m_progSiteEdit->site)
                continue;
            const TProgSite &e = m_progSiteEdit->row;
            r.submitted = e.Submitted.value_or(false);
            r.published = e.Published.value_or(false);
            r.submittedOn = e.SubmittedDate;
            r.publishedOn = e.PublishedDate;
            r.fileId = e.FileID.value_or(QString());
            break;
        }
    }
    // A pending UserNotes edit replaces the notes of the site that was edited.
    for (const auto &[field, text] : std::as_const(m_siteEdits)) {
        if (field != QLatin1String("UserNotes"))
            continue;
        for (TSiteStatusRow &r : rows) {
            if (r.site == m_siteEditName)
                r.notes = text;
        }
    }
    return rows;
}

QHash<QString, TStatusCounts> TDM1::StatusCountsByProgram(const QStringList &programs)
{
    // Pad sites are counted from the marks loaded by loadSiteNames, so the count reflects the list
    // as last loaded.
    int pad = 0;
    for (const TSiteMarks &m : std::as_const(m_siteMarks))
        pad += m.Pad ? 1 : 0;
    const int live = int(m_siteNames.size());
    // Counted by the engine: the statuses as SiteStatus() tells them apart.
    TSqlStatement q(*m_db, QStringLiteral(
        "SELECT p.\"ProgramName\", sum(coalesce(p.\"Published\", 0) != 0), "
        "sum(coalesce(p.\"Published\", 0) = 0 AND coalesce(p.\"Submitted\", 0) != 0) "
        "FROM \"ProgSite\" p JOIN \"Sites\" s ON s.\"SiteName\" = p.\"SiteName\" "
        "WHERE NOT coalesce(s.\"Dead\", 0) GROUP BY p.\"ProgramName\""));
    QHash<QString, std::pair<int, int>> numbers; // published, waiting
    while (q.step())
        numbers.insert(q.text(0), {int(q.integer(1)), int(q.integer(2))});
    // The pending edit is counted only when its site is listed, which means it is live.
    if (m_progSiteEdit && m_siteNames.contains(m_progSiteEdit->site)) {
        // The edit replaces the stored status of its site.
        const auto status = [](const TProgSite &row) {
            TSiteStatusRow r;
            r.submitted = row.Submitted.value_or(false);
            r.published = row.Published.value_or(false);
            return SiteStatus(r);
        };
        // operator[] adds a zero entry for a program that has no stored rows yet.
        auto &[published, waiting] = numbers[m_progSiteEdit->program];
        // The stored status is subtracted and the edited one added. If the stored row is submitted
        // only, and the edit ticks Published, waiting drops by 1 and published rises by 1.
        for (const auto &[row, sign] : {std::pair{&m_progSiteEdit->stored, -1}, std::pair{&m_progSiteEdit->row, 1}}) {
            const TSiteStatus s = status(*row);
            published += s == TSiteStatus::Published ? sign : 0;
            waiting += s == TSiteStatus::Waiting ? sign : 0;
        }
    }
    QHash<QString, TStatusCounts> out;
    for (const QString &program : programs) {
        // A program with no stored rows gets zero published and zero waiting.
        const auto [published, waiting] = numbers.value(program);
        out.insert(program, CountStatus(live, pad, published, waiting));
    }
    return out;
}
