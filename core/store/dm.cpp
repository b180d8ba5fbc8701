#include "dm.h"

#include "config.h"
#include "errors.h"
#include "fieldregistry.h"
#include "filestamp.h"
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

TDM1 *DM1 = nullptr;

namespace {

// The Programs columns after ProgramName: the record that SaveProgram
// writes.
std::span<const TField *const> recordFields()
{
    return std::span(ProgramColumns()).subspan(1);
}

QString fieldName(const TField &f)
{
    return SqlName(QString::fromLatin1(f.column));
}

TConfig &config()
{
    if (!AppConfig)
        throw TException(QStringLiteral("The settings have not been loaded."));
    return *AppConfig;
}

QDate readDate(const TSqlStatement &q, int column)
{
    if (q.isNull(column))
        return ZeroDate;
    const QDate d = QDate::fromString(q.text(column).left(10), Qt::ISODate);
    return d.isValid() ? d : ZeroDate;
}

void bindField(TSqlStatement &q, int index, const TField &f, const TConfig &c)
{
    if (f.date) {
        const QDate d = c.*f.date;
        if (!d.isValid() || d == ZeroDate)
            q.bindNull(index);
        else
            q.bind(index, d.toString(Qt::ISODate));
        return;
    }
    q.bind(index, f.multiLine ? LinesToTable(c.*f.text) : c.*f.text);
}

// A file that is not empty and does not start as every table file does is
// no table file, or one whose header is damaged. So is one whose header
// names a schema format that the engine does not know or a text encoding
// other than the UTF-8 of the program's tables: the engine refuses to
// attach either, though the rows may well be there.
bool lacksTableHeader(const QString &path)
{
    QFile f(path);
    if (f.size() == 0 || !f.open(QIODevice::ReadOnly))
        return false; // the engine says what is wrong
    const QByteArray header = f.read(100);
    if (!header.startsWith(QByteArray("SQLite format 3", 16)))
        return true;
    if (header.size() < 100)
        return false;
    const auto number = [&header](int at) { return qFromBigEndian<quint32>(header.constData() + at); };
    // 0 in either: a file without any table yet.
    return number(44) > 4 || number(56) > 1;
}

// Whether two program names name the same program.
bool sameProgram(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The program values, without the name.
void copyRecord(const TConfig &from, TConfig &to)
{
    for (const TField *f : recordFields()) {
        if (f->date)
            to.*f->date = from.*f->date;
        else
            to.*f->text = from.*f->text;
    }
}

[[noreturn]] void refuseName(const QString &text)
{
    throw EDatabaseError(SQLITE_CONSTRAINT, text);
}

// A file of another program's tables, or of a table of this name with
// other columns: what it holds, for the message.
class EForeignFile : public TException
{
public:
    explicit EForeignFile(const QString &holds)
        : TException(holds)
    {
    }
};

// The tables of the schema other than the description, with their columns:
// "Sites (SiteName, HomeUrl, ...)"; empty when there are none.
QString tablesOf(TSqlDatabase &db, const QString &schema)
{
    QStringList names;
    {
        TSqlStatement q(db, QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'table' "
                                           "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' AND name <> 'TableInfo' "
                                           "COLLATE NOCASE ORDER BY name")
                                .arg(SqlName(schema)));
        while (q.step())
            names << q.text(0);
    }
    QStringList tables;
    for (const QString &name : std::as_const(names))
        tables << QStringLiteral("%1 (%2)").arg(name, TableColumns(db, schema, name).join(QStringLiteral(", ")));
    return tables.join(QStringLiteral("; "));
}

bool writableFolder(const QString &folder)
{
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
    m_db = std::make_unique<TSqlDatabase>(QStringLiteral(":memory:"));
    try {
        DataModuleCreate();
    } catch (const std::exception &e) {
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
    if (isOpen(SitesTable())) {
        mergeStarterSites();
        clearMakerAccounts();
        loadSiteNames();
    }
    // Without the table, or without a row of the program the settings name
    // (a repair may have lost it), the values read from the settings stay:
    // they are the only copy left.
    const QString name = config().ProgramName;
    if (!isOpen(ProgramsTable()))
        return;
    if (name.isEmpty() || StoredProgramName(name)) {
        LoadProgram(name);
        return;
    }
    m_notices << TranslateMsg(QStringLiteral("%1 is not in the program table; its details from the settings file are "
                                             "shown. Save it to add it again."))
                     .arg(name);
}

void TDM1::attach(const TTableDef &table)
{
    TSqlStatement q(*m_db, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(SqlName(table.schema())));
    q.bind(1, filePath(table)).run();
}

void TDM1::detach(const TTableDef &table)
{
    m_open.remove(table.name);
    try {
        m_db->exec(QStringLiteral("DETACH DATABASE %1").arg(SqlName(table.schema())));
    } catch (const EDatabaseError &) {
        // It was not attached.
    }
}

void TDM1::DBUpdates(const TTableDef &table)
{
    // The 1.0 layout is told by its columns: a file that another tool wrote
    // may lack the version.
    const QString schema = table.schema();
    const TLayoutMatch layout = LayoutOf(table, TableColumns(*m_db, schema, table.name));
    if (layout != TLayoutMatch::Old && layout != TLayoutMatch::Older)
        return;
    // Each step adds its fields at the end and moves the file one layout on.
    const auto upgrade = [&](const QStringList &fields, int version) {
        TSqlTransaction tx(*m_db);
        for (const QString &name : fields) {
            const TFieldDef *added = table.field(name);
            m_db->exec(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3 %4")
                           .arg(SqlName(schema), SqlName(table.name), SqlName(added->name), added->type));
        }
        WriteTableInfo(*m_db, schema, table);
        m_db->exec(QStringLiteral("PRAGMA %1.user_version = %2").arg(SqlName(schema)).arg(version));
        tx.commit();
    };
    if (layout == TLayoutMatch::Old)
        upgrade({table.addedIn101}, LayoutVersion);
    for (const auto &[version, fields] : table.addedLater)
        if (!TableColumns(*m_db, schema, table.name).contains(fields.first(), Qt::CaseInsensitive))
            upgrade(fields, version);
}

void TDM1::openFile(const TTableDef &table)
{
    const QString schema = table.schema();
    attach(table);
    {
        // The full check: a damaged byte can leave pages that read well but
        // an index that no longer matches its table, which the quick check
        // misses and which would let a second row of the same key in. The
        // statement ends here: the engine does not wait for another
        // program's lock to write a file that a statement still reads.
        TSqlStatement check(*m_db, QStringLiteral("PRAGMA %1.integrity_check").arg(SqlName(schema)));
        if (check.step() && check.text(0) != QLatin1String("ok"))
            throw EDatabaseError(SQLITE_CORRUPT, TableFileProblem(SQLITE_CORRUPT, table.fileName()));
    }
    // Only a file with the table at a layout of the program is used; an
    // empty one, or one that holds nothing but the table's description,
    // gets the table.
    const QStringList columns = TableColumns(*m_db, schema, table.name);
    if (columns.isEmpty() || LayoutOf(table, columns) == TLayoutMatch::Foreign) {
        const QString holds = tablesOf(*m_db, schema);
        if (!holds.isEmpty())
            throw EForeignFile(holds);
    }
    DBUpdates(table);
    if (columns.isEmpty())
        CreateLayout(*m_db, schema, table);
    const bool readOnly = sqlite3_db_readonly(m_db->handle(), schema.toUtf8().constData()) == 1;
    if (readOnly)
        m_notices << TableFileProblem(SQLITE_READONLY, table.fileName());
    else
        noteRowCount(table);
}

void TDM1::noteRowCount(const TTableDef &table)
{
    // Another program may have added or deleted rows since the program's
    // last write: the number is noted again, so that a repair knows how
    // many rows to find.
    const QString schema = table.schema();
    try {
        qint64 rows = 0;
        {
            TSqlStatement count(*m_db, QStringLiteral("SELECT count(*) FROM %1.%2").arg(SqlName(schema), SqlName(table.name)));
            rows = count.step() ? count.integer(0) : 0;
        }
        if (rows != StoredRowCount(*m_db, schema))
            WriteRowCount(*m_db, schema, table);
    } catch (const EDatabaseError &e) {
        // In use by another program, or it cannot be written: noted at a
        // later start.
        if (e.isDamage())
            throw;
    }
}

void TDM1::repair(const TTableDef &table)
{
    const TRepairResult r = RepairTableFile(filePath(table), table);
    m_setAside.insert(table.name);
    const QString kept = QFileInfo(r.keptAs).fileName();
    if (r.unreadable)
        m_notices << TranslateMsg(QStringLiteral("%1 could not be read at all. It is kept as %2 and an empty table "
                                                 "was created in its place."))
                         .arg(table.fileName(), kept);
    else if (r.expectedRows > r.rows)
        m_notices << TranslateMsg(QStringLiteral("%1 was damaged and has been repaired: %2 of %3 rows could not be "
                                                 "recovered; the damaged file is kept as %4."))
                         .arg(table.fileName(), QLocale().toString(r.expectedRows - r.rows),
                              QLocale().toString(r.expectedRows), kept);
    else if (!r.complete)
        m_notices << TranslateMsg(QStringLiteral("%1 was damaged and has been repaired, but not every row could be "
                                                 "read: %2 came back. The damaged file is kept as %3."))
                         .arg(table.fileName(), QLocale().toString(r.rows), kept);
}

void TDM1::setAside(const TTableDef &table, const QString &holds)
{
    const QString kept = QFileInfo(MoveAside(filePath(table))).fileName();
    m_setAside.insert(table.name);
    m_notices << TranslateMsg(QStringLiteral("%1 is not a table file of this program: it holds %2. It is kept as %3 "
                                             "and an empty table was created in its place."))
                     .arg(table.fileName(), holds, kept);
}

void TDM1::openOrRepair(const TTableDef &table)
{
    const QString path = filePath(table);
    const QFileInfo info(path);
    if (info.isDir()) {
        const QString kept = MoveAside(path);
        m_notices << TranslateMsg(QStringLiteral("%1 is a folder, not a table file. It was moved aside as %2 and an "
                                                 "empty table was created in its place."))
                         .arg(table.fileName(), QFileInfo(kept).fileName());
        m_setAside.insert(table.name);
    } else if (lacksTableHeader(path)) {
        repair(table);
    }
    try {
        openFile(table);
        return;
    } catch (const EForeignFile &e) {
        detach(table);
        setAside(table, e.message());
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
        const QString text = TableFileProblem(db->extendedCode(), file);
        if (!text.isEmpty())
            return text;
    }
    return TranslateMsg(QStringLiteral("%1 cannot be opened: %2")).arg(file, ExceptionText(e));
}

void TDM1::OpenTable(const TTableDef &table)
{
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
    const auto run = [this](const QString &update, std::span<const TAccountCondition> conditions) {
        if (conditions.empty())
            return;
        QStringList tests;
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            const TAccountCondition &c = conditions[i];
            tests << QStringLiteral("(%1 %2 ?%3)")
                         .arg(SqlName(QString::fromUtf16(c.field)),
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

QString TDM1::CurrentProgram() const
{
    return AppConfig ? AppConfig->ProgramName : QString();
}

std::optional<QString> TDM1::StoredProgramName(const QString &name)
{
    // A handful of rows: compared here, so that letters beyond ASCII match
    // in any case too.
    std::optional<QString> found;
    TSqlStatement q(*m_db, QStringLiteral("SELECT \"ProgramName\" FROM \"Programs\""));
    while (q.step()) {
        const QString stored = q.text(0);
        if (stored == name)
            return stored;
        if (!found && sameProgram(stored, name))
            found = stored;
    }
    return found;
}

void TDM1::LoadProgram(const QString &programName)
{
    // A copy: the caller often passes AppConfig->ProgramName, which this
    // overwrites.
    const QString name = programName;
    Post();
    TConfig &c = config();
    const std::optional<QString> stored = StoredProgramName(name);
    if (stored) {
        QStringList fields;
        for (const TField *f : ProgramColumns())
            fields << fieldName(*f);
        TSqlStatement q(*m_db, QStringLiteral("SELECT %1 FROM \"Programs\" WHERE \"ProgramName\" = ?1")
                                   .arg(fields.join(QStringLiteral(", "))));
        q.bind(1, *stored);
        q.step();
        int column = 0;
        for (const TField *f : ProgramColumns()) {
            if (f->date)
                c.*f->date = readDate(q, column);
            else
                c.*f->text = f->multiLine ? LinesFromTable(q.text(column)) : q.text(column);
            ++column;
        }
    } else if (m_programStored || !sameProgram(name, c.ProgramName)) {
        // A program without a row: its name, and nothing else yet.
        for (const TField *f : recordFields()) {
            if (f->date)
                c.*f->date = ZeroDate;
            else
                c.*f->text = QString();
        }
        c.ProgramName = name;
    }
    c.FileSizeK = FileSizeKB(c.FileSize);
    m_programStored = stored.has_value();
    emit currentProgramChanged();
}

void TDM1::SaveProgram(const QString &name)
{
    SaveProgram(name, config());
}

void TDM1::SaveProgram(const QString &name, const TConfig &record)
{
    if (name.trimmed().isEmpty())
        refuseName(TranslateMsg(QStringLiteral("Enter the program's name first.")));
    TConfig &c = config();
    try {
        writeProgram(name, record);
    } catch (...) {
        // The values typed for the current program stay in AppConfig, whose
        // copy the settings file keeps, though the table refused them.
        if (sameProgram(name, c.ProgramName) && &record != &c)
            copyRecord(record, c);
        throw;
    }
    // The saved program is the current one, with the values saved.
    if (&record != &c)
        copyRecord(record, c);
    c.ProgramName = StoredProgramName(name).value_or(name);
    c.FileSizeK = FileSizeKB(c.FileSize);
    m_programStored = true;
    emit currentProgramChanged();
}

void TDM1::writeProgram(const QString &name, const TConfig &record)
{
    // The status edits belong to the program that was current until now.
    Post();
    const std::optional<QString> stored = StoredProgramName(name);
    QStringList fields;
    for (const TField *f : recordFields())
        fields << fieldName(*f);

    if (stored) {
        QStringList assignments;
        for (qsizetype i = 0; i < fields.size(); ++i)
            assignments << QStringLiteral("%1 = ?%2").arg(fields[i]).arg(i + 2);
        TSqlStatement update(*m_db, QStringLiteral("UPDATE \"Programs\" SET %1 WHERE \"ProgramName\" = ?1")
                                        .arg(assignments.join(QStringLiteral(", "))));
        update.bind(1, *stored);
        int index = 2;
        for (const TField *f : recordFields())
            bindField(update, index++, *f, record);
        update.run();
    } else {
        QStringList params;
        for (qsizetype i = 0; i <= fields.size(); ++i)
            params << u'?' + QString::number(i + 1);
        TSqlTransaction tx(*m_db);
        TSqlStatement insert(*m_db, QStringLiteral("INSERT INTO \"Programs\" (\"ProgramName\", %1) VALUES (%2)")
                                        .arg(fields.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        insert.bind(1, name);
        int index = 2;
        for (const TField *f : recordFields())
            bindField(insert, index++, *f, record);
        insert.run();
        WriteRowCount(*m_db, ProgramsTable().schema(), ProgramsTable());
        tx.commit();
    }
}

void TDM1::AddProgram(const QString &name)
{
    if (name.trimmed().isEmpty())
        refuseName(TranslateMsg(QStringLiteral("Enter the program's name first.")));
    if (const std::optional<QString> stored = StoredProgramName(name))
        refuseName(TranslateMsg(QStringLiteral("A program named %1 exists already.")).arg(*stored));
    TSqlTransaction tx(*m_db);
    TSqlStatement q(*m_db, QStringLiteral("INSERT INTO \"Programs\" (\"ProgramName\") VALUES (?1)"));
    q.bind(1, name).run();
    WriteRowCount(*m_db, ProgramsTable().schema(), ProgramsTable());
    tx.commit();
}

void TDM1::DeleteProgram(const QString &name)
{
    const std::optional<QString> stored = StoredProgramName(name);
    if (!stored)
        return;
    {
        TSqlTransaction tx(*m_db);
        TSqlStatement q(*m_db, QStringLiteral("DELETE FROM \"Programs\" WHERE \"ProgramName\" = ?1"));
        q.bind(1, *stored).run();
        WriteRowCount(*m_db, ProgramsTable().schema(), ProgramsTable());
        tx.commit();
    }
    if (sameProgram(*stored, CurrentProgram())) {
        m_programStored = false;
        emit currentProgramChanged();
    }
}

void TDM1::RefreshData()
{
    // Every statement reads the files afresh; pending edits are written and
    // the views that show rows read them again.
    Post();
    m_storedFlags.valid = false;
    m_programStored = isOpen(ProgramsTable()) && StoredProgramName(CurrentProgram()).has_value();
    loadSiteNames();
    emit dataRefreshed();
}
