/*
 * Wraps the SQLite C API as a connection, prepared statements and transactions, and turns engine
 * failures into EDatabaseError. While a statement is prepared, the connection's m_collect points
 * at a list and the authorizer appends each schema the statement touches. When a statement starts,
 * its schemas join the connection's m_transactionSchemas. On failure, fail() maps those schemas to
 * file names so that TableFileProblem can describe the file to the user.
 */
#include "sqlite.h"

#include "translatemsg.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <cstring>
#include <sqlite3.h>

namespace {
// Read only when a connection is constructed, so changing it affects connections opened
// afterwards, not existing ones.
int lockWait = 5000;
}

int LockWaitMs()
{
    return lockWait;
}

void SetLockWaitMs(int ms)
{
    lockWait = ms;
}

EDatabaseError::EDatabaseError(int code, const QString &message)
    : TException(message)
    , m_code(code)
{
}

bool EDatabaseError::isDamage() const
{
    // code() keeps only the low byte, so every extended code of these two classes counts as
    // damage.
    return code() == SQLITE_CORRUPT || code() == SQLITE_NOTADB;
}

bool EDatabaseError::isLocked() const
{
    return code() == SQLITE_BUSY || code() == SQLITE_LOCKED;
}

bool EDatabaseError::isReadOnly() const
{
    return code() == SQLITE_READONLY;
}

QString TableFileProblem(int code, const QString &files)
{
    // With no file to name there is no sentence, and fail() falls back to the engine's text.
    if (files.isEmpty())
        return {};
    // Extended codes are switched on for each connection, so the low byte picks the class and the
    // full code is still available for the read-only folder case.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return TranslateMsg(QStringLiteral("%1 is in use by another program.")).arg(files);
    case SQLITE_READONLY:
        // The engine writes a journal beside the file before it changes it.
        if (code == SQLITE_READONLY_DIRECTORY)
            return TranslateMsg(QStringLiteral("%1 cannot be changed: its folder is read-only.")).arg(files);
        return TranslateMsg(QStringLiteral("%1 is read-only; changes to it cannot be saved.")).arg(files);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return TranslateMsg(QStringLiteral("%1 is damaged. Restart the program to repair it.")).arg(files);
    case SQLITE_FULL:
        return TranslateMsg(QStringLiteral("%1 cannot be written: the disk is full.")).arg(files);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return TranslateMsg(QStringLiteral("%1 cannot be read or written.")).arg(files);
    default:
        return {};
    }
}

TSqlDatabase::TSqlDatabase(const QString &path, Mode mode)
{
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The engine can hand back a handle even when opening fails; its message is more specific,
        // and the handle must still be closed.
        const QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                  : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw EDatabaseError(rc, QStringLiteral("Cannot open the database \"%1\": %2").arg(path, text));
    }
    // Without this, extendedCode() and the read-only folder check would only ever see primary
    // codes.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, lockWait);
    // A double-quoted name is always a name: a column that a table lacks
    // is an error, not a text that reads as the column's value.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // Set once: setting it again would make every prepared statement
    // prepare itself anew.
    sqlite3_set_authorizer(m_db, &TSqlDatabase::authorize, this);
}

// The authorizer never refuses an action. It only records, without duplicates, the database name
// of each access while a list is being collected; the temp database is skipped.
int TSqlDatabase::authorize(void *self, int, const char *, const char *, const char *schema, const char *)
{
    auto *db = static_cast<TSqlDatabase *>(self);
    if (db->m_collect && schema && std::strcmp(schema, "temp") != 0) {
        const QString name = QString::fromUtf8(schema);
        if (!db->m_collect->contains(name))
            db->m_collect->append(name);
    }
    return SQLITE_OK;
}

QStringList TSqlDatabase::fileNames(const QStringList &schemas) const
{
    QStringList names;
    for (const QString &schema : schemas) {
        // The engine gives an empty name for a temporary or in-memory database, so no file is
        // listed for it.
        const char *file = sqlite3_db_filename(m_db, schema.toUtf8().constData());
        if (file && *file)
            names << QFileInfo(QString::fromUtf8(file)).fileName();
    }
    // Two schemas attached from the same file name it once.
    names.removeDuplicates();
    return names;
}

void TSqlDatabase::setUnusable(const QString &table, const QString &message)
{
    // Keys are stored in lower case so that the lookup in TSqlStatement matches whatever case the
    // engine's message uses.
    if (message.isEmpty())
        m_unusable.remove(table.toLower());
    else
        m_unusable.insert(table.toLower(), message);
}

TSqlDatabase::~TSqlDatabase()
{
    sqlite3_close_v2(m_db);
}

void TSqlDatabase::exec(const QString &sql)
{
    // In autocommit mode no transaction is open, so the list starts afresh. Inside a transaction
    // it keeps growing, so a failing COMMIT names every file that was touched.
    if (sqlite3_get_autocommit(m_db))
        m_transactionSchemas.clear();
    // sqlite3_exec prepares each statement in turn, and the authorizer adds the schemas of each
    // one.
    m_collect = &m_transactionSchemas;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    m_collect = nullptr;
    if (rc != SQLITE_OK)
        fail(rc, QString(), m_transactionSchemas);
}

void TSqlDatabase::fail(int rc, const QString &what, const QStringList &schemas) const
{
    QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
    // The connection's message may belong to a different error than rc. When the primary codes
    // differ, the generic text for rc is used instead.
    if (text.isEmpty() || (sqlite3_errcode(m_db) & 0xff) != (rc & 0xff))
        text = QString::fromUtf8(sqlite3_errstr(rc));
    const QString problem = TableFileProblem(rc, fileNames(schemas).join(QStringLiteral(", ")));
    if (!problem.isEmpty())
        throw EDatabaseError(rc, problem);
    // For example, a bind failure reads "Cannot bind parameter 3: " followed by the engine's text.
    throw EDatabaseError(rc, what.isEmpty() ? text : what + QStringLiteral(": ") + text);
}

TSqlStatement::TSqlStatement(TSqlDatabase &db, const QString &sql)
    : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // The authorizer runs during preparation, which fills m_schemas.
    db.m_collect = &m_schemas;
    const int rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    db.m_collect = nullptr;
    if (rc == SQLITE_OK)
        return;
    // A table that could not be opened is named by its file, with the reason.
    const QString text = QString::fromUtf8(sqlite3_errmsg(db.handle()));
    const QString missing = QStringLiteral("no such table: ");
    if (text.startsWith(missing)) {
        // "no such table: aux.Sites" gives "sites"; a name with no dot is taken whole.
        const QString table = text.mid(missing.size()).section(u'.', -1).toLower();
        if (const auto it = db.m_unusable.constFind(table); it != db.m_unusable.cend())
            throw EDatabaseError(rc, *it);
    }
    // No schemas are passed, so the message is the engine's text unless a table was marked
    // unusable above.
    db.fail(rc, QString());
}

TSqlStatement::~TSqlStatement()
{
    sqlite3_finalize(m_stmt);
}

void TSqlStatement::checkBind(int rc, int index)
{
    if (rc != SQLITE_OK)
        m_db.fail(rc, QStringLiteral("Cannot bind parameter %1").arg(index));
}

TSqlStatement &TSqlStatement::bind(int index, QStringView value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, because utf8 is destroyed on return.
    checkBind(sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                  SQLITE_TRANSIENT, SQLITE_UTF8),
              index);
    return *this;
}

TSqlStatement &TSqlStatement::bind(int index, qint64 value)
{
    checkBind(sqlite3_bind_int64(m_stmt, index, value), index);
    return *this;
}

TSqlStatement &TSqlStatement::bindNull(int index)
{
    checkBind(sqlite3_bind_null(m_stmt, index), index);
    return *this;
}

TSqlStatement &TSqlStatement::bindValue(int index, const QVariant &value)
{
    // Mirrors value(). Every other type is bound as the text that QVariant::toString gives.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return bindNull(index);
    case QMetaType::LongLong:
        return bind(index, value.toLongLong());
    case QMetaType::Double:
        checkBind(sqlite3_bind_double(m_stmt, index, value.toDouble()), index);
        return *this;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        checkBind(sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                      SQLITE_TRANSIENT),
                  index);
        return *this;
    }
    default:
        return bind(index, value.toString());
    }
}

bool TSqlStatement::step()
{
    // A statement that is not busy has not started or has been reset, so its schemas are added
    // only once per run.
    if (!sqlite3_stmt_busy(m_stmt)) { // starting
        if (sqlite3_get_autocommit(m_db.handle()))
            m_db.m_transactionSchemas.clear();
        for (const QString &schema : m_schemas) {
            if (!m_db.m_transactionSchemas.contains(schema))
                m_db.m_transactionSchemas << schema;
        }
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement must be reset before it can run again; the error stays
    // with the connection for fail() to read.
    sqlite3_reset(m_stmt);
    m_db.fail(rc, QString(), m_schemas);
}

void TSqlStatement::run()
{
    // Any rows are stepped over and discarded.
    while (step()) {
    }
}

void TSqlStatement::reset()
{
    sqlite3_reset(m_stmt);
}

int TSqlStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

void TSqlStatement::checkColumn(int column) const
{
    // sqlite3_data_count is 0 when no row is current, so reading a column after step() returned
    // false throws.
    if (column < 0 || column >= sqlite3_data_count(m_stmt))
        throw EListError(QStringLiteral("Column %1 is out of range (%2 columns)")
                             .arg(column)
                             .arg(sqlite3_data_count(m_stmt)));
}

bool TSqlStatement::isNull(int column) const
{
    checkColumn(column);
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString TSqlStatement::text(int column) const
{
    checkColumn(column);
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // Every character as it was stored: QString::fromUtf8 would drop a
    // U+FEFF at the start as a byte order mark, and a site name that begins
    // with one would then name no row.
    QStringDecoder decode(QStringConverter::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // A null column gives a null pointer with zero bytes, which decodes to an empty string.
    return decode(QByteArrayView(p, sqlite3_column_bytes(m_stmt, column)));
}

qint64 TSqlStatement::integer(int column) const
{
    checkColumn(column);
    // The engine converts non-integer values itself; no type check is made here.
    return sqlite3_column_int64(m_stmt, column);
}

QVariant TSqlStatement::value(int column) const
{
    checkColumn(column);
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QByteArray(p, sqlite3_column_bytes(m_stmt, column));
    }
    case SQLITE_TEXT:
        return text(column);
    default:
        return {};
    }
}

TSqlTransaction::TSqlTransaction(TSqlDatabase &db, Start start)
    : m_db(db)
{
    // IMMEDIATE takes the write lock at once, so a later write cannot fail on a lock that another
    // connection took in between.
    m_db.exec(start == Start::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

TSqlTransaction::~TSqlTransaction()
{
    // If COMMIT throws, m_open is still true and the transaction is rolled back here. The result
    // is ignored because a destructor must not throw.
    if (m_open)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TSqlTransaction::commit()
{
    m_db.exec(QStringLiteral("COMMIT"));
    m_open = false;
}

QString SqlName(const QString &name)
{
    QString quoted = name;
    // Doubling inner quotes keeps the name whole: a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}
