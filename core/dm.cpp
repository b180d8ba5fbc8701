/*
 * Attaches each table file of the working folder as its own schema on one in-memory SQLite
 * connection, and moves the current program's record between the Programs table and the settings.
 * Each table is opened through checks, repairs and layout upgrades; one that still fails is marked
 * unusable with a message while the rest work, and problems are collected as notices.
 * ProgramFields maps columns to settings members, and its order is the column order that loading
 * and saving both rely on.
 */
#include "dm.h"

#include "config.h"
#include "errors.h"
#include "makeraccounts.h"
#include "showerror.h"
#include "sqlite.h"
#include "tablerepair.h"
#include "tables.h"
#include "translatemsg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <QtEndian>
#include <span>
#include <sqlite3.h>

// Set by the constructor before any table opens; the destructor clears it only while it still
// points at that instance.
TDM1 *DM1 = nullptr;

namespace {

// The Programs fields in table order and the record fields they hold.
struct TProgramField
{
    const char16_t *field;
    // Each entry sets exactly one of text and date; lines appears only on text fields.
    QString TConfig::*text = nullptr;
    QDate TConfig::*date = nullptr;
    bool lines = false; // several lines
};

// ProgramName must stay first: LoadProgram reads it like the rest, while SaveProgram skips it
// through RecordFields and binds the name itself as parameter 1.
const TProgramField ProgramFields[] = {
    {u"ProgramName", &TConfig::ProgramName},
    {u"Version", &TConfig::Version},
    {u"ProgramUrl", &TConfig::ProgUrl},
    {u"PurchaseUrl", &TConfig::PurchaseUrl},
    {u"PadUrl", &TConfig::PADUrl},
    {u"Keywords", &TConfig::Keywords},
    {u"FileSize", &TConfig::FileSize},
    {u"VersionDate", nullptr, &TConfig::FileDate},
    {u"Price", &TConfig::Price},
    {u"License", &TConfig::License},
    {u"OS", &TConfig::OS},
    {u"Install", &TConfig::Install},
    {u"TrialPeriod", &TConfig::TrialPeriod},
    {u"ExpireDate", nullptr, &TConfig::ExpireDate},
    {u"ScreenShotUrl", &TConfig::ScreenUrl},
    {u"IconUrl", &TConfig::IconUrl},
    {u"Dl1", &TConfig::DLUrl1},
    {u"Dl2", &TConfig::DLUrl2},
    {u"Dl3", &TConfig::DLUrl3},
    {u"Dl4", &TConfig::DLUrl4},
    {u"SystemReq", &TConfig::SysReq, nullptr, true},
    {u"Limitations", &TConfig::Limitations, nullptr, true},
    {u"ReviewerNotes", &TConfig::RevNotes, nullptr, true},
    {u"Desc45", &TConfig::Desc45},
    {u"Desc80", &TConfig::Desc80},
    {u"Desc250", &TConfig::Desc250, nullptr, true},
    {u"Desc450", &TConfig::Desc450, nullptr, true},
    {u"Desc800", &TConfig::Desc800, nullptr, true},
};

// The record fields after ProgramName, which SaveProgram writes.
const std::span<const TProgramField> RecordFields = std::span(ProgramFields).subspan(1);

QString fieldName(const TProgramField &f)
{
    return sqlName(QString::fromUtf16(f.field));
}

TConfig &config()
{
    if (!AppConfig)
        throw TException(QStringLiteral("The settings have not been loaded."));
    return *AppConfig;
}

// Table Sites is attached as schema SitesFile.
QString schemaOf(const TTableDef &table)
{
    return table.name + QStringLiteral("File");
}

// Only the first ten characters are parsed, so a value with a time after its date still reads as
// that date; NULL or unparsable text gives ZeroDate.
QDate readDate(const TSqlStatement &q, int column)
{
    if (q.isNull(column))
        return ZeroDate;
    const QDate d = QDate::fromString(q.text(column).left(10), Qt::ISODate);
    return d.isValid() ? d : ZeroDate;
}

// An invalid date or ZeroDate is stored as NULL, which readDate turns back into ZeroDate, so an
// unset date survives a save and reload.
void bindField(TSqlStatement &q, int index, const TProgramField &f, const TConfig &c)
{
    if (f.date) {
        const QDate d = c.*f.date;
        if (!d.isValid() || d == ZeroDate)
            q.bindNull(index);
        else
            q.bind(index, d.toString(Qt::ISODate));
        return;
    }
    q.bind(index, f.lines ? linesToTable(c.*f.text) : c.*f.text);
}

// A file that is not empty and does not start as every table file does is
// no table file, or one whose header is damaged. So is one whose header
// names a schema format that the engine does not know or a text encoding
// other than the UTF-8 of the program's tables: the engine refuses to
// attach either, though the rows may well be there.
bool lacksTableHeader(const QString &path)
{
    QFile f(path);
    // QFile::size is 0 for a missing file too, so missing, empty and unopenable files are all left
    // to the engine.
    if (f.size() == 0 || !f.open(QIODevice::ReadOnly))
        return false; // the engine says what is wrong
    const QByteArray header = f.read(100);
    // The 16 bytes include the signature's terminating zero.
    if (!header.startsWith(QByteArray("SQLite format 3", 16)))
        return true;
    if (header.size() < 100)
        return false;
    // Both header numbers are four-byte big-endian values, at offsets 44 and 56.
    const auto number = [&header](int at) { return qFromBigEndian<quint32>(header.constData() + at); };
    // 0 in either: a file without any table yet.
    return number(44) > 4 || number(56) > 1;
}

bool writableFolder(const QString &folder)
{
    // Writability is probed by creating a uniquely named file in the folder; QTemporaryFile
    // removes it again when probe goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("XXXXXX.tmp")));
    return probe.open();
}

} // namespace

TDM1::TDM1(QObject *parent)
    : QObject(parent)
    , m_folder(QDir::currentPath())
{
    DM1 = this;
    setObjectName(QStringLiteral("DM1"));
    // The main database lives only in memory; the table files are attached to it.
    m_db = std::make_unique<TSqlDatabase>(QStringLiteral(":memory:"));
    try {
        DataModuleCreate();
    } catch (const std::exception &e) {
        // Errors are shown, not thrown, so the module still exists when start-up failed part way.
        ShowException(e);
    }
}

TDM1::~TDM1()
{
    // An edit made just before the program ends is kept too.
    try {
        Post();
    } catch (const std::exception &e) {
        ShowException(e);
    }
    if (DM1 == this)
        DM1 = nullptr;
}

QString TDM1::filePath(const TTableDef &table) const
{
    // m_folder is the current directory at construction, so later directory changes do not move
    // the tables.
    return QDir(m_folder).filePath(table.fileName());
}

bool TDM1::isOpen(const TTableDef &table) const
{
    return m_open.contains(table.name);
}

void TDM1::DataModuleCreate()
{
    // The engine keeps its temporary files in the system's temporary folder
    // (TMPDIR, or GetTempPath on Windows) of its own accord. Each table is
    // opened, repaired and upgraded on its own: one that cannot be opened
    // leaves the others working.
    for (const TTableDef *table : AllTables())
        OpenTable(*table);
    // Starter rows are merged before maker accounts are cleared, so the clearing covers them too;
    // names are loaded last, from the resulting rows.
    if (isOpen(SitesTable())) {
        mergeStarterSites();
        clearMakerAccounts();
        loadSiteNames();
    }
    // Without the table the program values read from the settings stay.
    if (isOpen(ProgramsTable()))
        LoadProgram(config().ProgramName);
    else
        m_statusProgram = config().ProgramName;
}

void TDM1::attach(const TTableDef &table)
{
    // The path is a bound parameter; only the schema name, quoted by sqlName, is written into the
    // SQL.
    TSqlStatement q(*m_db, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(sqlName(schemaOf(table))));
    q.bind(1, filePath(table)).run();
}

void TDM1::detach(const TTableDef &table)
{
    // Dropped from the open set first, so the table counts as closed even when the DETACH fails.
    m_open.remove(table.name);
    try {
        m_db->exec(QStringLiteral("DETACH DATABASE %1").arg(sqlName(schemaOf(table))));
    } catch (const EDatabaseError &) {
        // It was not attached.
    }
}

void TDM1::DBUpdates(const TTableDef &table)
{
    const QString schema = schemaOf(table);
    // A file without the table gets the current layout from createLayout in openFile instead.
    if (!tableExists(*m_db, schema, table.name))
        return;
    // Each step adds its fields at the end and moves the file one layout on.
    const auto upgrade = [&](const QStringList &fields, int version) {
        TSqlTransaction tx(*m_db);
        for (const QString &name : fields) {
            const TFieldDef *added = table.field(name);
            m_db->exec(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3 %4")
                           .arg(sqlName(schema), sqlName(table.name), sqlName(added->name), added->type));
        }
        writeTableInfo(*m_db, schema, table);
        m_db->exec(QStringLiteral("PRAGMA %1.user_version = %2").arg(sqlName(schema)).arg(version));
        tx.commit();
    };
    // The second check reads the version the first step just wrote, so a file at OldLayoutVersion
    // goes through both steps in one open.
    if (!table.addedIn101.isEmpty() && userVersion(*m_db, schema) == OldLayoutVersion)
        upgrade({table.addedIn101}, LayoutVersion);
    if (!table.addedIn102.isEmpty() && userVersion(*m_db, schema) == LayoutVersion)
        upgrade(table.addedIn102, DatedLayoutVersion);
}

void TDM1::openFile(const TTableDef &table)
{
    const QString schema = schemaOf(table);
    attach(table);
    // The full check: a damaged byte can leave pages that read well but an
    // index that no longer matches its table, which the quick check misses
    // and which would let a second row of the same key in.
    TSqlStatement check(*m_db, QStringLiteral("PRAGMA %1.integrity_check").arg(sqlName(schema)));
    // An intact file answers with a single row reading ok; any other first row is treated as
    // damage.
    if (check.step() && check.text(0) != QLatin1String("ok"))
        throw EDatabaseError(SQLITE_CORRUPT, tableFileProblem(SQLITE_CORRUPT, table.fileName()));
    // The upgrade comes after the check, so a damaged file is not altered before repair.
    DBUpdates(table);
    if (!tableExists(*m_db, schema, table.name))
        createLayout(*m_db, schema, table);
    // sqlite3_db_readonly gives 1 for a read-only schema; the table still opens, with a notice.
    if (sqlite3_db_readonly(m_db->handle(), schema.toUtf8().constData()) == 1)
        m_notices << tableFileProblem(SQLITE_READONLY, table.fileName());
}

void TDM1::repair(const TTableDef &table)
{
    // A complete repair adds no notice; a file read partly or not at all does, naming the copy
    // kept aside.
    const TRepairResult r = repairTableFile(filePath(table), table);
    const QString kept = QFileInfo(r.keptAs).fileName();
    if (r.unreadable)
        m_notices << TranslateMsg(QStringLiteral("%1 could not be read at all. It is kept as %2 and an empty table "
                                                 "was created in its place."))
                         .arg(table.fileName(), kept);
    else if (!r.complete)
        m_notices << TranslateMsg(QStringLiteral("%1 was damaged and has been repaired, but not every row could be "
                                                 "read: %2 came back. The damaged file is kept as %3."))
                         .arg(table.fileName(), QLocale().toString(r.rows), kept);
}

void TDM1::openOrRepair(const TTableDef &table)
{
    const QString path = filePath(table);
    const QFileInfo info(path);
    if (info.isDir()) {
        const QString kept = moveAside(path);
        m_notices << TranslateMsg(QStringLiteral("%1 is a folder, not a table file. It was moved aside as %2 and an "
                                                 "empty table was created in its place."))
                         .arg(table.fileName(), QFileInfo(kept).fileName());
    } else if (lacksTableHeader(path)) {
        repair(table);
    }
    // Only damage leads to a repair and a second attempt; any other error, or a failing second
    // attempt, goes up to OpenTable. Detaching first frees the schema name for the next ATTACH.
    try {
        openFile(table);
        return;
    } catch (const EDatabaseError &e) {
        detach(table);
        if (!e.isDamage())
            throw;
    }
    repair(table);
    openFile(table);
}

QString TDM1::problem(const TTableDef &table, const std::exception &e) const
{
    const QString file = table.fileName();
    const QFileInfo info(filePath(table));
    // The read-only folder cases come first because moving aside, creating and repairing all write
    // there; otherwise the engine's code is turned into a text, and failing that the exception's
    // own text is used.
    if (!writableFolder(m_folder)) {
        const QString folder = QDir::toNativeSeparators(m_folder);
        if (info.isDir())
            return TranslateMsg(QStringLiteral("%1 is a folder, not a table file, and cannot be moved aside: the "
                                               "working folder %2 is read-only."))
                .arg(file, folder);
        if (!info.exists())
            return TranslateMsg(QStringLiteral("%1 is missing and cannot be created: the working folder %2 is "
                                               "read-only."))
                .arg(file, folder);
        if (dynamic_cast<const EFileError *>(&e))
            return TranslateMsg(QStringLiteral("%1 is damaged and cannot be repaired: the working folder %2 is "
                                               "read-only."))
                .arg(file, folder);
    }
    if (const auto *db = dynamic_cast<const EDatabaseError *>(&e)) {
        const QString text = tableFileProblem(db->extendedCode(), file);
        if (!text.isEmpty())
            return text;
    }
    return TranslateMsg(QStringLiteral("%1 cannot be opened: %2")).arg(file, exceptionText(e));
}

void TDM1::OpenTable(const TTableDef &table)
{
    // Success clears any earlier unusable text on the connection; failure detaches, records the
    // text as a notice and hands it to the connection too.
    try {
        openOrRepair(table);
        m_db->setUnusable(table.name, QString());
        m_open.insert(table.name);
    } catch (const std::exception &e) {
        detach(table);
        const QString text = problem(table, e);
        m_notices << text;
        m_db->setUnusable(table.name, text);
    }
}

void TDM1::clearMakerAccounts()
{
    // Builds one UPDATE whose WHERE joins the conditions with OR, numbering parameters from 1: two
    // conditions give (Field LIKE ?1) OR (Field = ?2). An empty list runs nothing rather than
    // leave the WHERE empty.
    const auto run = [this](const QString &update, std::span<const TAccountCondition> conditions) {
        if (conditions.empty())
            return;
        QStringList tests;
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            const TAccountCondition &c = conditions[i];
            tests << QStringLiteral("(%1 %2 ?%3)")
                         .arg(sqlName(QString::fromUtf16(c.field)),
                              c.test == TAccountCondition::Like ? QStringLiteral("LIKE") : QStringLiteral("="))
                         .arg(i + 1);
        }
        TSqlStatement q(*m_db, update + QStringLiteral(" WHERE ") + tests.join(QStringLiteral(" OR ")));
        for (std::size_t i = 0; i < conditions.size(); ++i)
            q.bind(int(i + 1), QString::fromUtf16(conditions[i].value));
        q.run();
    };
    try {
        run(QStringLiteral("UPDATE \"Sites\" SET \"Username\" = '', \"Password\" = ''"), MakerLoginConditions());
        run(QStringLiteral("UPDATE \"Sites\" SET \"UserNotes\" = ''"), MakerNoteConditions());
    } catch (const EDatabaseError &e) {
        // A file in use by another program or one that cannot be written is
        // cleaned at a later start; start-up goes on.
        if (!e.isLocked() && !e.isReadOnly() && e.code() != SQLITE_CANTOPEN)
            throw;
    }
}

void TDM1::LoadPrograms(QStringList &list)
{
    list.clear();
    TSqlStatement q(*m_db, QStringLiteral("SELECT \"ProgramName\" FROM \"Programs\" ORDER BY \"ProgramName\""));
    while (q.step())
        list << q.text(0);
}

void TDM1::LoadProgram(const QString &programName)
{
    // A copy: the caller often passes AppConfig->ProgramName, which this
    // overwrites.
    const QString name = programName;
    // Pending edits of the previous program are written before the settings are overwritten.
    Post();
    QStringList fields;
    for (const TProgramField &f : ProgramFields)
        fields << fieldName(f);
    TSqlStatement q(*m_db, QStringLiteral("SELECT %1 FROM \"Programs\" WHERE \"ProgramName\" = ?1")
                               .arg(fields.join(QStringLiteral(", "))));
    q.bind(1, name);
    TConfig &c = config();
    // When no row matches, every text field, ProgramName included, is emptied and every date set
    // to ZeroDate, yet the requested name is still kept as m_statusProgram.
    const bool found = q.step();
    int column = 0;
    for (const TProgramField &f : ProgramFields) {
        if (f.date) {
            c.*f.date = found ? readDate(q, column) : ZeroDate;
        } else {
            const QString text = found ? q.text(column) : QString();
            c.*f.text = f.lines ? linesFromTable(text) : text;
        }
        ++column;
    }
    m_statusProgram = name;
    emit currentSiteChanged();
    emit currentProgramChanged(name);
}

void TDM1::SaveProgram(const QString &name)
{
    const TConfig &c = config();
    TSqlStatement find(*m_db, QStringLiteral("SELECT rowid FROM \"Programs\" WHERE \"ProgramName\" = ?1"));
    find.bind(1, name);
    QStringList fields;
    for (const TProgramField &f : RecordFields)
        fields << fieldName(f);

    // An existing row is updated by rowid, bound as ?1, with the record fields from ?2 on; its
    // ProgramName is left alone.
    if (find.step()) {
        QStringList assignments;
        for (qsizetype i = 0; i < fields.size(); ++i)
            assignments << QStringLiteral("%1 = ?%2").arg(fields[i]).arg(i + 2);
        TSqlStatement update(*m_db, QStringLiteral("UPDATE \"Programs\" SET %1 WHERE rowid = ?1")
                                        .arg(assignments.join(QStringLiteral(", "))));
        update.bind(1, find.integer(0));
        int index = 2;
        for (const TProgramField &f : RecordFields)
            bindField(update, index++, f, c);
        update.run();
        return;
    }
    // One parameter more than the record fields, for the name: 27 record fields give ?1 to ?28.
    QStringList params;
    for (qsizetype i = 0; i <= fields.size(); ++i)
        params << u'?' + QString::number(i + 1);
    TSqlStatement insert(*m_db, QStringLiteral("INSERT INTO \"Programs\" (\"ProgramName\", %1) VALUES (%2)")
                                    .arg(fields.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    // The new row's name comes from the settings, c.ProgramName, while the lookup above used name.
    insert.bind(1, c.ProgramName);
    int index = 2;
    for (const TProgramField &f : RecordFields)
        bindField(insert, index++, f, c);
    insert.run();
}

void TDM1::AddProgram(const QString &name)
{
    // Only the name is given; every other column takes the table's default.
    TSqlStatement q(*m_db, QStringLiteral("INSERT INTO \"Programs\" (\"ProgramName\") VALUES (?1)"));
    q.bind(1, name).run();
}

void TDM1::DeleteProgram(const QString &name)
{
    TSqlStatement q(*m_db, QStringLiteral("DELETE FROM \"Programs\" WHERE \"ProgramName\" = ?1"));
    q.bind(1, name).run();
}

void TDM1::RefreshData()
{
    // Every statement reads the files afresh; pending edits are written and
    // the views that show rows read them again.
    Post();
    m_storedFlags.valid = false;
    loadSiteNames();
    emit dataRefreshed();
}
