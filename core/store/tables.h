#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class TSqlDatabase;

// The layout of the table files. Each file "<Table>.DAT" holds one
// table of its own name, a small "TableInfo" table with the description,
// the locale and the number of rows after the program's last write, and the
// layout's version in PRAGMA user_version (1.0 = 100, 1.1 = 101, 1.2 = 102,
// ...).
struct TFieldDef
{
    QString name;
    QString type; // column type and constraints, e.g. "INTEGER DEFAULT 0"
};

struct TTableDef
{
    QString name;        // "Programs": the table's name and file name without ".DAT"
    QString description; // stored in TableInfo
    QList<TFieldDef> fields;
    QStringList key;     // primary key fields, in order
    QStringList indexes; // secondary indexes, each named after its one field
    // The field that the 1.0 layout lacked (empty when the table had none).
    QString addedIn101;
    // The fields that each later layout added at the end, by its version
    // (102 = 1.2, ...), oldest first; a table without any stays at 1.1.
    QList<std::pair<int, QStringList>> addedLater;

    QString fileName() const { return name + QStringLiteral(".DAT"); }
    // The name under which the data module attaches the file.
    QString schema() const { return name + QStringLiteral("File"); }
    QStringList fieldNames() const;
    const TFieldDef *field(const QString &fieldName) const;
    // The version a file of this table has once created or upgraded.
    int layoutVersion() const;
};

constexpr int LayoutVersion = 101;   // 1.1
constexpr int DatedLayoutVersion = 102; // 1.2: the status rows keep their dates, programs PAD's details
constexpr int TableLocale = 1033;     // United States English

const TTableDef &ProgramsTable();
const TTableDef &SitesTable();
const TTableDef &ProgSiteTable();
const TTableDef &FormMapsTable();
// All of them, in the order in which the data module opens them.
QList<const TTableDef *> AllTables();

// Creates the table at the current layout in the database attached as
// schema (tables, indexes, TableInfo, user version), in one transaction.
void CreateLayout(TSqlDatabase &db, const QString &schema, const TTableDef &table);
// Writes the description and locale into TableInfo, creating it if needed.
void WriteTableInfo(TSqlDatabase &db, const QString &schema, const TTableDef &table);
// Notes in TableInfo how many rows the table holds now: what a repair of
// the file should find. Part of every write that adds or deletes rows.
void WriteRowCount(TSqlDatabase &db, const QString &schema, const TTableDef &table);
// The number noted; -1 when there is none.
qint64 StoredRowCount(TSqlDatabase &db, const QString &schema);

// Which layout a table of these columns has: the current one, an older one,
// or none of the program's.
// Current: every column of today's layout; Older: the 1.1 or a later layout
// that lacks the columns of the layouts after it; Old: the 1.0 layout;
// Foreign: another table's columns.
enum class TLayoutMatch { Current, Older, Old, Foreign };
TLayoutMatch LayoutOf(const TTableDef &table, const QStringList &columns);
// The table's columns in the schema, in their order; empty when there is no
// such table.
QStringList TableColumns(TSqlDatabase &db, const QString &schema, const QString &table);

// Several-line texts hold their lines joined by CR LF in a table and by
// '\n' in the program.
QString LinesFromTable(const QString &text);
QString LinesToTable(const QString &text);

bool TableExists(TSqlDatabase &db, const QString &schema, const QString &table);
