#pragma once

#include "errors.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// How long every connection opened from now on waits for a lock that
// another connection holds (the sqlite3 shell, a backup tool, a second
// instance) before it gives up: 5 s unless set otherwise (tests shorten it).
int LockWaitMs();
void SetLockWaitMs(int ms);

// An error reported by the database engine. code() is SQLite's primary
// result code (SQLITE_CORRUPT, SQLITE_CONSTRAINT, ...), extendedCode() the
// engine's full code. An error about a table file says so in words, naming
// the file ("Sites.DAT is in use by another program.").
class EDatabaseError : public TException
{
public:
    EDatabaseError(int code, const QString &message);
    int code() const { return m_code & 0xff; }
    int extendedCode() const { return m_code; }
    // The file is damaged: the errors after which a table is repaired.
    bool isDamage() const;
    // Another connection holds a lock on the file.
    bool isLocked() const;
    // The file or its folder cannot be written.
    bool isReadOnly() const;

private:
    int m_code;
};

// What an engine error `code` says about the table file(s) named (joined
// with ", "), as a sentence for the user; empty for an error that is not
// about the file (a refused key, a wrong statement).
QString TableFileProblem(int code, const QString &files);

// One connection to the engine; closed when the object goes.
class TSqlDatabase
{
public:
    enum class Mode { ReadWriteCreate, ReadOnly };

    explicit TSqlDatabase(const QString &path, Mode mode = Mode::ReadWriteCreate);
    ~TSqlDatabase();
    TSqlDatabase(const TSqlDatabase &) = delete;
    TSqlDatabase &operator=(const TSqlDatabase &) = delete;

    sqlite3 *handle() const { return m_db; }

    // Runs statements without parameters (schema changes, transactions).
    void exec(const QString &sql);
    // Throws the connection's last error. An error about the files of the
    // attached databases `schemas` names those files; otherwise the
    // engine's text follows `what`, when that is given.
    [[noreturn]] void fail(int rc, const QString &what, const QStringList &schemas = {}) const;

    // A table that could not be opened: a statement that names it fails with
    // `message` instead of the engine's "no such table". An empty message
    // forgets the table.
    void setUnusable(const QString &table, const QString &message);

private:
    friend class TSqlStatement;
    static int authorize(void *self, int action, const char *, const char *, const char *schema,
                         const char *);
    // The file names of the schemas, for messages.
    QStringList fileNames(const QStringList &schemas) const;

    sqlite3 *m_db = nullptr;
    // Filled with the databases a statement uses while it is prepared.
    QStringList *m_collect = nullptr;
    // The databases used since the connection last left a transaction: the
    // files a failed COMMIT is about.
    QStringList m_transactionSchemas;
    QHash<QString, QString> m_unusable; // table name in lower case -> message
};

// A prepared statement. Parameters are bound by index (from 1), columns are
// read by index (from 0). Every failure throws EDatabaseError.
class TSqlStatement
{
public:
    TSqlStatement(TSqlDatabase &db, const QString &sql);
    ~TSqlStatement();
    TSqlStatement(const TSqlStatement &) = delete;
    TSqlStatement &operator=(const TSqlStatement &) = delete;

    // A text is always bound as text: a null QString is the empty text.
    TSqlStatement &bind(int index, QStringView value);
    TSqlStatement &bind(int index, const QString &value) { return bind(index, QStringView(value)); }
    TSqlStatement &bind(int index, qint64 value);
    TSqlStatement &bind(int index, int value) { return bind(index, qint64(value)); }
    TSqlStatement &bind(int index, bool value) { return bind(index, qint64(value ? 1 : 0)); }
    TSqlStatement &bindNull(int index);
    // Binds a value read by value(): null, integer, real, text or bytes.
    TSqlStatement &bindValue(int index, const QVariant &value);

    // Steps once: true when a row is ready, false when the statement is done.
    bool step();
    // Steps to the end, for statements that return no rows.
    void run();
    // Makes the statement ready to run again; the bound values stay.
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;
    // The column's value in its own kind (QVariant() for null).
    QVariant value(int column) const;

private:
    void checkColumn(int column) const;
    void checkBind(int rc, int index);

    TSqlDatabase &m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QStringList m_schemas; // the databases the statement uses
};

// A transaction that rolls back unless committed.
//
// The engine waits for another program's lock only while the connection
// holds none on that file: a write that follows a read of the same file in
// one transaction, or that runs while a statement still reads it, fails at
// once. So a transaction that will write either takes the write locks at
// its start (Immediate: every file of the connection, for a connection to
// one file), or starts deferred with the write as its first statement, no
// statement of the connection reading that file.
class TSqlTransaction
{
public:
    enum class Start { Deferred, Immediate };
    explicit TSqlTransaction(TSqlDatabase &db, Start start = Start::Deferred);
    ~TSqlTransaction();
    TSqlTransaction(const TSqlTransaction &) = delete;
    TSqlTransaction &operator=(const TSqlTransaction &) = delete;
    void commit();

private:
    TSqlDatabase &m_db;
    bool m_open = true;
};

// Quotes an identifier (schema, table or column name) for a statement's text.
QString SqlName(const QString &name);
