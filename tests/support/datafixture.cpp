/*
 * Points AppConfig at the fixture's own configuration while the fixture lives, and runs SQL on
 * table files over a connection opened for each call.
 */
#include "datafixture.h"

#include "sqlite.h"

TDataFixture::TDataFixture()
{
    AppConfig = &config;
}

TDataFixture::~TDataFixture()
{
    AppConfig = nullptr;
}

void SqlExec(const QString &file, const QString &sql)
{
    TSqlDatabase db(file);
    db.exec(sql);
}

QStringList SqlColumn(const QString &file, const QString &sql)
{
    TSqlDatabase db(file);
    TSqlStatement q(db, sql);
    QStringList out;
    while (q.step())
        out << q.text(0);
    return out;
}

QString SqlValue(const QString &file, const QString &sql)
{
    // Empty when the query returns no rows.
    return SqlColumn(file, sql).value(0);
}
