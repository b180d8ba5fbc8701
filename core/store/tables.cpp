/*
 * Defines the layouts of four tables as TTableDef values, each built once, and the SQL helpers
 * that create such a table in an attached schema and keep its TableInfo side table of name/value
 * rows (description, locale, row count). CreateLayout does all its steps in one transaction: the
 * table, its indexes, the TableInfo rows, then user_version set to the table's layout version.
 * StoredRowCount reads back the 'Rows' value that WriteRowCount stores, and gives -1 when it
 * cannot. LayoutOf strips columns added in later layouts, newest first, to tell which layout a
 * table's existing columns match.
 */
#include "tables.h"

#include "fieldregistry.h"
#include "sqlite.h"

#include <QMap>

namespace {

const QString Text = QStringLiteral("TEXT");
const QString Key = QStringLiteral("TEXT NOT NULL");
const QString Flag = QStringLiteral("INTEGER");
const QString Date = QStringLiteral("TEXT");

TTableDef makePrograms()
{
    TTableDef t;
    t.name = QStringLiteral("Programs");
    t.description = QStringLiteral("Programs");
    t.key = {QStringLiteral("ProgramName")};
    QMap<int, QStringList> added;
    for (const TField *f : ProgramColumns()) {
        t.fields.append({QString::fromLatin1(f->column), QString::fromLatin1(f->columnType)});
        // Columns newer than LayoutVersion are grouped by the version that added them; QMap
        // iterates keys in ascending order, so addedLater comes out oldest first, which
        // layoutVersion() and LayoutOf depend on.
        if (f->columnAdded > LayoutVersion)
            added[f->columnAdded] << t.fields.last().name;
    }
    for (auto it = added.cbegin(); it != added.cend(); ++it)
        t.addedLater.append({it.key(), it.value()});
    return t;
}

TTableDef makeSites()
{
    TTableDef t;
    t.name = QStringLiteral("Sites");
    t.description = QStringLiteral("Sites");
    t.key = {QStringLiteral("SiteName")};
    // LayoutOf removes this column only after every addedLater column, to recognise the Old
    // layout.
    t.addedIn101 = QStringLiteral("Dead");
    t.fields = {
        {QStringLiteral("SiteName"), Key},
        {QStringLiteral("HomeUrl"), Text},
        {QStringLiteral("SearchUrl"), Text},
        {QStringLiteral("SubmitUrl"), Text},
        {QStringLiteral("UpdateUrl"), Text},
        {QStringLiteral("Notes"), Text},
        {QStringLiteral("UserNotes"), Text},
        {QStringLiteral("Username"), Text},
        {QStringLiteral("Password"), Text},
        {QStringLiteral("QuorvaneFriendly"), Flag},
        {QStringLiteral("Pad"), Flag},
        {QStringLiteral("AntiFreeSpeech"), Flag},
        {QStringLiteral("CountryCode"), Text},
        {QStringLiteral("Rating"), QStringLiteral("INTEGER")},
        {QStringLiteral("Dead"), QStringLiteral("INTEGER DEFAULT 0")},
    };
    return t;
}

TTableDef makeProgSite()
{
    TTableDef t;
    t.name = QStringLiteral("ProgSite");
    t.description = QStringLiteral("ProgramSite");
    t.key = {QStringLiteral("ProgramName"), QStringLiteral("SiteName")};
    t.indexes = {QStringLiteral("SiteName")};
    t.addedIn101 = QStringLiteral("FileID");
    t.fields = {
        {QStringLiteral("ProgramName"), Key},
        {QStringLiteral("SiteName"), Key},
        {QStringLiteral("Submitted"), Flag},
        {QStringLiteral("Published"), Flag},
        {QStringLiteral("OldVersion"), Flag},
        {QStringLiteral("FileID"), Text},
        // When Submitted and Published were last ticked; NULL while clear,
        // and for ticks older than the 1.2 layout.
        {QStringLiteral("SubmittedDate"), Date},
        {QStringLiteral("PublishedDate"), Date},
    };
    // With this entry, layoutVersion() for this table returns DatedLayoutVersion.
    t.addedLater = {{DatedLayoutVersion, {QStringLiteral("SubmittedDate"), QStringLiteral("PublishedDate")}}};
    return t;
}

// What the author taught the program about a site's forms: the row of the
// data selector that a control takes.
TTableDef makeFormMaps()
{
    TTableDef t;
    t.name = QStringLiteral("FormMaps");
    t.description = QStringLiteral("FormMaps");
    t.key = {QStringLiteral("Host"), QStringLiteral("Control")};
    t.fields = {
        {QStringLiteral("Host"), Key},
        {QStringLiteral("Control"), Key},
        {QStringLiteral("Heading"), Text},
    };
    return t;
}

QString joinNames(const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted << SqlName(n);
    return quoted.join(u", ");
}

} // namespace

QStringList TTableDef::fieldNames() const
{
    QStringList names;
    for (const TFieldDef &f : fields)
        names << f.name;
    return names;
}

const TFieldDef *TTableDef::field(const QString &fieldName) const
{
    for (const TFieldDef &f : fields) {
        // The match ignores case, like the comparisons in LayoutOf.
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

int TTableDef::layoutVersion() const
{
    // The last entry is the newest layout, because addedLater is kept in ascending version order.
    return addedLater.isEmpty() ? LayoutVersion : addedLater.last().first;
}

const TTableDef &ProgramsTable()
{
    // A function-local static is built on the first call only, so every caller gets the same
    // object for the life of the program.
    static const TTableDef t = makePrograms();
    return t;
}

const TTableDef &SitesTable()
{
    static const TTableDef t = makeSites();
    return t;
}

const TTableDef &ProgSiteTable()
{
    static const TTableDef t = makeProgSite();
    return t;
}

const TTableDef &FormMapsTable()
{
    static const TTableDef t = makeFormMaps();
    return t;
}

QList<const TTableDef *> AllTables()
{
    return {&ProgramsTable(), &ProgSiteTable(), &SitesTable(), &FormMapsTable()};
}

namespace {

QString createTableInfo(TSqlDatabase &db, const QString &schema)
{
    const QString info = SqlName(schema) + QStringLiteral(".\"TableInfo\"");
    // The table is created on demand, so WriteTableInfo and WriteRowCount work on a schema that
    // lacks it; Name is the primary key, so INSERT OR REPLACE overwrites an existing entry.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"Name\" TEXT PRIMARY KEY, \"Value\" TEXT)").arg(info));
    return info;
}

} // namespace

void WriteTableInfo(TSqlDatabase &db, const QString &schema, const TTableDef &table)
{
    const QString info = createTableInfo(db, schema);
    TSqlStatement put(db, QStringLiteral("INSERT OR REPLACE INTO %1 (\"Name\", \"Value\") VALUES (?1, ?2)").arg(info));
    put.bind(1, QStringLiteral("Description")).bind(2, table.description).run();
    // The statement must be reset before it is bound and run again.
    put.reset();
    put.bind(1, QStringLiteral("Locale")).bind(2, QString::number(TableLocale)).run();
}

void CreateLayout(TSqlDatabase &db, const QString &schema, const TTableDef &table)
{
    TSqlTransaction tx(db);
    QStringList columns;
    for (const TFieldDef &f : table.fields)
        columns << SqlName(f.name) + u' ' + f.type;
    // Every key column goes through SqlName; ProgSite, for example, gets a two-column key of
    // ProgramName and SiteName.
    columns << QStringLiteral("PRIMARY KEY (%1)").arg(joinNames(table.key));
    // IF NOT EXISTS: another program may have made it since it was looked for.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (%3)")
                .arg(SqlName(schema), SqlName(table.name), columns.join(QStringLiteral(", "))));
    for (const QString &index : table.indexes)
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3 (%2)")
                    .arg(SqlName(schema), SqlName(index), SqlName(table.name)));
    WriteTableInfo(db, schema, table);
    // Because of IF NOT EXISTS the table may already hold rows, so the count is taken, not assumed
    // to be zero.
    WriteRowCount(db, schema, table);
    // For ProgSite this stores DatedLayoutVersion; a table with no addedLater entries stores
    // LayoutVersion.
    db.exec(QStringLiteral("PRAGMA %1.user_version = %2").arg(SqlName(schema)).arg(table.layoutVersion()));
    tx.commit();
}

void WriteRowCount(TSqlDatabase &db, const QString &schema, const TTableDef &table)
{
    // The count is taken in the same statement that stores it under 'Rows', in the TEXT Value
    // column; StoredRowCount parses it back.
    db.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (\"Name\", \"Value\") SELECT 'Rows', count(*) FROM %2.%3")
                .arg(createTableInfo(db, schema), SqlName(schema), SqlName(table.name)));
}

qint64 StoredRowCount(TSqlDatabase &db, const QString &schema)
{
    // -1 stands for a count that is not known.
    if (!TableExists(db, schema, QStringLiteral("TableInfo")))
        return -1;
    TSqlStatement q(db, QStringLiteral("SELECT \"Value\" FROM %1.\"TableInfo\" WHERE \"Name\" = 'Rows'")
                            .arg(SqlName(schema)));
    if (!q.step())
        return -1;
    bool ok = false;
    const qint64 rows = q.text(0).toLongLong(&ok);
    // A value that does not parse as an integer, or is negative, also gives -1.
    return ok && rows >= 0 ? rows : -1;
}

TLayoutMatch LayoutOf(const TTableDef &table, const QStringList &columns)
{
    // This list shrinks as the loops below remove later columns from it.
    QStringList ours = table.fieldNames();
    // Order and case are ignored, but duplicates count, because the sorted lists are compared
    // whole.
    const auto sameSet = [](QStringList a, QStringList b) {
        for (QString &n : a)
            n = n.toLower();
        for (QString &n : b)
            n = n.toLower();
        a.sort();
        b.sort();
        return a == b;
    };
    if (sameSet(columns, ours))
        return TLayoutMatch::Current;
    // For ProgSite, columns without SubmittedDate and PublishedDate give Older; without FileID as
    // well, they give Old below.
    for (auto later = table.addedLater.crbegin(); later != table.addedLater.crend(); ++later) {
        for (const QString &name : later->second)
            ours.removeAll(name);
        if (sameSet(columns, ours))
            return TLayoutMatch::Older;
    }
    if (!table.addedIn101.isEmpty()) {
        ours.removeAll(table.addedIn101);
        if (sameSet(columns, ours))
            return TLayoutMatch::Old;
    }
    return TLayoutMatch::Foreign;
}

QStringList TableColumns(TSqlDatabase &db, const QString &schema, const QString &table)
{
    // Rows are ordered by cid, which is declaration order; a table that does not exist yields an
    // empty list.
    TSqlStatement q(db, QStringLiteral("SELECT name FROM pragma_table_info(?1, ?2) ORDER BY cid"));
    q.bind(1, table).bind(2, schema);
    QStringList columns;
    while (q.step())
        columns << q.text(0);
    return columns;
}

bool TableExists(TSqlDatabase &db, const QString &schema, const QString &table)
{
    // Only rows of type 'table' are counted, and the name is matched without regard to case.
    TSqlStatement q(db, QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE")
                            .arg(SqlName(schema)));
    q.bind(1, table);
    return q.step();
}

QString LinesFromTable(const QString &text)
{
    QString lines = text;
    // Only CRLF pairs change; a lone CR is left as it is.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return lines;
}

QString LinesToTable(const QString &text)
{
    // Normalising first keeps an existing CRLF from turning into CR CR LF.
    QString lines = LinesFromTable(text);
    lines.replace(u'\n', QStringLiteral("\r\n"));
    return lines;
}
