/*
 * Stores, for each host, the heading that each control maps to. FormMaps reads all pairs for one
 * host, and SetFormMap writes one pair. Both lower the host first, so its letter case never
 * matters.
 */
#include "dm.h"

#include "sqlite.h"
#include "tables.h"

QHash<QString, QString> TDM1::FormMaps(const QString &host)
{
    QHash<QString, QString> maps;
    // A table that is not open gives an empty map, not an error.
    if (!isOpen(FormMapsTable()))
        return maps;
    TSqlStatement q(*m_db, QStringLiteral("SELECT \"Control\", \"Heading\" FROM \"FormMaps\" WHERE \"Host\" = ?1"));
    q.bind(1, host.toLower());
    while (q.step())
        maps.insert(q.text(0), q.text(1));
    return maps;
}

void TDM1::SetFormMap(const QString &host, const QString &control, const QString &heading)
{
    TSqlTransaction tx(*m_db);
    TSqlStatement q(*m_db, QStringLiteral("INSERT OR REPLACE INTO \"FormMaps\" (\"Host\", \"Control\", \"Heading\") "
                                          "VALUES (?1, ?2, ?3)"));
    q.bind(1, host.toLower()).bind(2, control).bind(3, heading).run();
    WriteRowCount(*m_db, FormMapsTable().schema(), FormMapsTable());
    tx.commit();
}
