/*
 * Tests the data module TDM1 over the table files Programs.DAT, Sites.DAT and ProgSite.DAT in a
 * TDataFixture folder: saving, loading and deleting program records through the record AppConfig
 * points at, upgrading old table layouts, repairing damaged files, waiting on or giving up on
 * locks held by another connection, read-only folders and files, and the start-up fix-ups that
 * clear certain stored logins. Damage tests first build realistic tables with makeTables, map
 * every page of Sites.DAT to the rows it holds through SQLite's dbstat table, then corrupt pages
 * and check which rows a fresh module brings back and which notices it gives. TLockHolder keeps a
 * lock from a second thread while the module starts or saves.
 */
#include "datafixture.h"
#include "dm.h"
#include "permissions.h"
#include "sqlite.h"
#include "tables.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <future>
#include <thread>

namespace {

void fillRecord(TConfig &c, const QString &name)
{
    // Sets every field to a distinct value so a round trip shows which ones survive; DLUrl3 empty
    // and ExpireDate at ZeroDate test the empty cases, the newlines in SysReq and Desc250 test
    // line endings, and Desc800 holds 2000 characters.
    c.ProgramName = name;
    c.Version = QStringLiteral("2.1");
    c.ProgUrl = QStringLiteral("https://example.org/tool");
    c.PurchaseUrl = QStringLiteral("https://example.org/buy");
    c.PADUrl = QStringLiteral("https://example.org/pad.xml");
    c.Keywords = QStringLiteral("tool, file");
    c.FileSize = QStringLiteral("123456");
    c.FileSizeK = QStringLiteral("120");
    c.FileDate = QDate(2024, 3, 1);
    c.Price = QStringLiteral("19.95");
    c.License = QStringLiteral("Shareware");
    c.OS = QStringLiteral("Win2000,WinXP");
    c.Install = QStringLiteral("Install and Uninstall");
    c.TrialPeriod = QStringLiteral("30");
    c.ExpireDate = ZeroDate;
    c.ScreenUrl = QStringLiteral("https://example.org/shot.png");
    c.IconUrl = QStringLiteral("https://example.org/icon.png");
    c.DLUrl1 = QStringLiteral("https://example.org/1.zip");
    c.DLUrl2 = QStringLiteral("https://example.org/2.zip");
    c.DLUrl3 = QString();
    c.DLUrl4 = QStringLiteral("https://example.org/4.zip");
    c.SysReq = QStringLiteral("64 MB\nA mouse");
    c.Limitations = QStringLiteral("Nags");
    c.RevNotes = QStringLiteral("Key: 1234");
    c.Desc45 = QStringLiteral("Short");
    c.Desc80 = QStringLiteral("Longer");
    c.Desc250 = QStringLiteral("Line one\nLine two");
    c.Desc450 = QStringLiteral("Four hundred");
    c.Desc800 = QString(2000, u'x');
}

// Every record field LoadProgram fills, for comparisons.
QStringList record(const TConfig &c)
{
    // 28 values in a fixed order that tests index into: 1 is Version, 7 FileDate and 13
    // ExpireDate, both as ISO dates. FileSizeK is left out and checked on its own where needed.
    return {c.ProgramName, c.Version, c.ProgUrl, c.PurchaseUrl, c.PADUrl, c.Keywords, c.FileSize,
            c.FileDate.toString(Qt::ISODate), c.Price, c.License, c.OS, c.Install, c.TrialPeriod,
            c.ExpireDate.toString(Qt::ISODate), c.ScreenUrl, c.IconUrl, c.DLUrl1, c.DLUrl2, c.DLUrl3,
            c.DLUrl4, c.SysReq, c.Limitations, c.RevNotes, c.Desc45, c.Desc80, c.Desc250, c.Desc450,
            c.Desc800};
}

void overwrite(const QString &file, qint64 at, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray noise(qsizetype size, quint32 seed)
{
    // The same seed always yields the same bytes, so each damaged file can be rebuilt exactly and
    // a failure repeats.
    QByteArray bytes(size, '\0');
    QRandomGenerator rng(seed);
    for (char &c : bytes)
        c = char(rng.bounded(256));
    return bytes;
}

const int SiteCount = 2000;

QString siteName(int i)
{
    // Zero-padded to four digits so that name order matches number order: Site 0009 sorts before
    // Site 0010. SiteNames comparisons and the row indexes from pagesOf depend on this.
    return QStringLiteral("Site %1").arg(i, 4, 10, QLatin1Char('0'));
}

// Tables as a user has them: a program with a status row, and 2,000 sites,
// every 250th with notes long enough to need overflow pages. Returns the
// bytes of Sites.DAT.
QByteArray makeTables(TDataFixture &f)
{
    {
        // A module saves one program and is closed before the files are edited directly.
        TDM1 dm;
        fillRecord(f.config, QStringLiteral("Tool"));
        dm.SaveProgram(QStringLiteral("Tool"));
    }
    sqlExec(f.dir.file(QStringLiteral("ProgSite.DAT")),
            QStringLiteral("INSERT INTO ProgSite (ProgramName, SiteName, Submitted, Published, OldVersion, FileID) VALUES ('Tool', 'Site 0001', 1, 0, 0, 'F1')"));
    {
        // One transaction for all 2000 inserts; the block closes the connection before the file is
        // read back.
        TSqlDatabase db(f.dir.file(QStringLiteral("Sites.DAT")));
        TSqlTransaction tx(db);
        TSqlStatement insert(db, QStringLiteral("INSERT INTO Sites (SiteName, HomeUrl, Notes, Rating, Dead) "
                                                "VALUES (?1, ?2, ?3, ?4, 0)"));
        for (int i = 0; i < SiteCount; ++i) {
            insert.reset();
            insert.bind(1, siteName(i))
                .bind(2, QStringLiteral("http://site%1.example/").arg(i))
                .bind(3, i % 250 == 0 ? QString(6000, QLatin1Char('a' + i / 250)) : QStringLiteral("notes"))
                .bind(4, i % 5)
                .run();
        }
        tx.commit();
    }
    return f.dir.read(QStringLiteral("Sites.DAT"));
}

// The pages of a file (dbstat), with the rows of the Sites table that each
// holds: a leaf its cells, an overflow page the row it continues.
struct TPage
{
    // Counted from 1, so the page starts at (number - 1) × page size in the file.
    qint64 number;
    QString btree;
    QString type;
    // Row indexes in insertion order, which is also name order; empty for interior pages and pages
    // of other b-trees.
    QList<int> rows;
};

QList<TPage> pagesOf(const QString &file)
{
    QList<TPage> pages;
    QHash<QString, int> leafStart; // path of a leaf of Sites -> its first row
    int row = 0;
    TSqlDatabase db(file);
    // dbstat lists one row per page; ordering by path walks each b-tree in key order, and a leaf's
    // path is a prefix of its overflow pages' paths, so every leaf is seen before the overflow
    // pages that hang from it.
    TSqlStatement q(db, QStringLiteral("SELECT pageno, name, pagetype, path, ncell FROM dbstat ORDER BY path"));
    while (q.step()) {
        TPage p{q.integer(0), q.text(1), q.text(2), {}};
        const QString path = q.text(3);
        if (p.btree == QLatin1String("Sites") && p.type == QLatin1String("leaf")) {
            leafStart.insert(path, row);
            // Rows are numbered by counting leaf cells in tree order: a leaf with 9 cells after
            // 120 earlier rows holds rows 120 to 128.
            for (qint64 n = q.integer(4); n > 0; --n)
                p.rows << row++;
        } else if (p.btree == QLatin1String("Sites") && p.type == QLatin1String("overflow")) {
            // "<leaf path><cell in hex>+<overflow page in hex>"
            const qsizetype slash = path.lastIndexOf(u'/');
            // The hex cell number after the leaf path, added to the leaf's first row, gives the
            // row: /003/01d+000000 under a leaf starting at row 120 is row 120 + 0x1d = 149.
            p.rows << leafStart.value(path.left(slash + 1)) + path.mid(slash + 1).section(u'+', 0, 0).toInt(nullptr, 16);
        }
        pages << p;
    }
    // Sorted by page number, the order in which the damage loops walk the file.
    std::sort(pages.begin(), pages.end(), [](const TPage &a, const TPage &b) { return a.number < b.number; });
    return pages;
}

// A data module over damaged tables: the repaired Sites table holds the
// expected sites, the notices are the expected ones, and the other two
// tables are open with their rows.
void checkStart(TDataFixture &f, const QStringList &sites, const QStringList &notices)
{
    TDM1 dm;
    // A repair must not show a dialog; it speaks only through notices().
    QCOMPARE(f.dialogs.calls.size(), 0);
    QCOMPARE(dm.notices(), notices);
    QVERIFY(dm.isOpen(ProgramsTable()) && dm.isOpen(ProgSiteTable()) && dm.isOpen(SitesTable()));
    QStringList programs;
    dm.LoadPrograms(programs);
    QCOMPARE(programs, QStringList{QStringLiteral("Tool")});
    QCOMPARE(dm.SiteNames(), sites);
    const QString file = f.dir.file(QStringLiteral("Sites.DAT"));
    // The repaired file must pass SQLite's integrity check and carry layout version 101.
    QCOMPARE(sqlValue(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(sqlValue(file, QStringLiteral("PRAGMA user_version")), QStringLiteral("101"));
}

QString lostRowsNotice(qsizetype rows)
{
    // The count is formatted with the default locale, so 1992 may read 1,992; tests build the
    // expected notice the same way instead of writing it out.
    return QStringLiteral("Sites.DAT was damaged and has been repaired, but not every row could be read: %1 came back. "
                          "The damaged file is kept as Sites.DAT.damaged.")
        .arg(QLocale().toString(rows));
}

// Holds a lock on a table file from another connection, on a thread of its
// own, until released or for `holdMs`.
class TLockHolder
{
public:
    // Starts the thread and blocks until its connection has run sql, so the lock is held before
    // the caller goes on; the thread then waits for release or holdMs, whichever comes first, and
    // rolls back, which frees the lock.
    TLockHolder(const QString &file, const QString &sql, int holdMs)
    {
        std::promise<void> locked;
        std::future<void> ready = locked.get_future();
        // The thread owns the moved promise; m_release is reached through this, which stays valid
        // because the destructor joins.
        m_thread = std::thread([=, this, locked = std::move(locked)]() mutable {
            TSqlDatabase db(file);
            db.exec(sql);
            locked.set_value();
            m_release.get_future().wait_for(std::chrono::milliseconds(holdMs));
            db.exec(QStringLiteral("ROLLBACK"));
        });
        ready.wait();
    }
    ~TLockHolder()
    {
        // Releasing before joining lets the thread stop at once, so a 60-second hold ends with the
        // test instead of stalling it.
        m_release.set_value();
        m_thread.join();
    }
    TLockHolder(const TLockHolder &) = delete;
    TLockHolder &operator=(const TLockHolder &) = delete;

private:
    // Declared before m_thread, so it is constructed before the thread starts using it.
    std::promise<void> m_release;
    std::thread m_thread;
};

} // namespace

class TstDM : public QObject
{
    Q_OBJECT

private slots:
    void freshFilesHaveTheCurrentLayout();
    void saveNewThenExisting();
    void nameWithSingleQuote();
    void loadMissingEmptiesRecord();
    void deleteAndReAddKeepsStatusRows();
    void duplicateAddIsRefusedAndLaterSavesWork();
    void oldLayoutUpgradedOnce_data();
    void oldLayoutUpgradedOnce();
    void damagedHeaderRepaired_data();
    void damagedHeaderRepaired();
    void damagedPageLosesOnlyItsRows_data();
    void damagedPageLosesOnlyItsRows();
    void damage_data();
    void damage();
    void eachPageDamagedInTurn();
    void lockAtStart_data();
    void lockAtStart();
    void lockDuringSave();
    void readOnly_data();
    void readOnly();
    void fixUpsClearOnlyMakerAccounts();
};

void TstDM::freshFilesHaveTheCurrentLayout()
{
    TDataFixture f;
    TDM1 dm;
    // Constructing the module makes it the global DM1.
    QCOMPARE(DM1, &dm);
    QCOMPARE(dm.objectName(), QStringLiteral("DM1"));
    QVERIFY(f.dialogs.calls.isEmpty());
    for (const TTableDef *t : AllTables()) {
        const QString file = f.dir.file(t->fileName());
        QVERIFY2(dm.isOpen(*t), qPrintable(t->name));
        // ProgSite is at layout 102, the other tables at 101.
        QCOMPARE(sqlValue(file, QStringLiteral("PRAGMA user_version")),
                 t == &ProgSiteTable() ? QStringLiteral("102") : QStringLiteral("101"));
        QCOMPARE(sqlColumn(file, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t->name)),
                 t->fieldNames());
        QCOMPARE(sqlValue(file, QStringLiteral("SELECT Value FROM TableInfo WHERE Name = 'Locale'")),
                 QStringLiteral("1033"));
    }
    const QString sites = f.dir.file(QStringLiteral("Sites.DAT"));
    const QStringList siteFields = sqlColumn(sites, QStringLiteral("SELECT name FROM pragma_table_info('Sites')"));
    QCOMPARE(siteFields.size(), 15);
    QCOMPARE(siteFields.last(), QStringLiteral("Dead"));
    const QString progSite = f.dir.file(QStringLiteral("ProgSite.DAT"));
    // Past the five columns of the oldest layout come the three later additions.
    QCOMPARE(sqlColumn(progSite, QStringLiteral("SELECT name FROM pragma_table_info('ProgSite')")).mid(5),
             (QStringList{u"FileID"_qs, u"SubmittedDate"_qs, u"PublishedDate"_qs}));
    QCOMPARE(sqlColumn(progSite, QStringLiteral("SELECT name FROM pragma_index_info('SiteName')")),
             QStringList{QStringLiteral("SiteName")});
    QCOMPARE(sqlValue(progSite, QStringLiteral("SELECT Value FROM TableInfo WHERE Name = 'Description'")),
             QStringLiteral("ProgramSite"));
}

void TstDM::saveNewThenExisting()
{
    TDataFixture f;
    TDM1 dm;
    fillRecord(f.config, QStringLiteral("Tool"));
    const QStringList saved = record(f.config);
    dm.SaveProgram(QStringLiteral("Tool"));

    const QString file = f.dir.file(QStringLiteral("Programs.DAT"));
    QCOMPARE(sqlValue(file, QStringLiteral("SELECT count(*) FROM Programs")), QStringLiteral("1"));
    // FileDate is stored in the VersionDate column as an ISO date, and an ExpireDate at ZeroDate
    // is stored as NULL.
    QCOMPARE(sqlValue(file, QStringLiteral("SELECT VersionDate FROM Programs")), QStringLiteral("2024-03-01"));
    QCOMPARE(sqlValue(file, QStringLiteral("SELECT ExpireDate IS NULL FROM Programs")), QStringLiteral("1"));
    // A newline is stored as CR LF.
    QCOMPARE(sqlValue(file, QStringLiteral("SELECT Desc250 FROM Programs")), QStringLiteral("Line one\r\nLine two"));

    f.config.Version = QStringLiteral("2.2");
    f.config.ExpireDate = QDate(2025, 12, 31);
    // Saving an existing name updates its row: the count stays 1.
    dm.SaveProgram(QStringLiteral("Tool"));
    QCOMPARE(sqlValue(file, QStringLiteral("SELECT count(*) || ' ' || Version || ' ' || ExpireDate FROM Programs")),
             QStringLiteral("1 2.2 2025-12-31"));

    TConfig other;
    // LoadProgram fills whatever record AppConfig points at; pointing it at `other` shows the
    // values come from the file, and Desc250 comes back with LF, matching the saved list.
    AppConfig = &other;
    dm.LoadProgram(QStringLiteral("Tool"));
    QStringList expected = saved;
    expected[1] = QStringLiteral("2.2");
    expected[13] = QStringLiteral("2025-12-31");
    QCOMPARE(record(other), expected);
    // Restored before `other` goes out of scope, so the global pointer does not outlive it.
    AppConfig = &f.config;
}

void TstDM::nameWithSingleQuote()
{
    TDataFixture f;
    TDM1 dm;
    // A single quote in the name must survive save, list, load and delete.
    const QString name = QStringLiteral("O'Brien Tool");
    fillRecord(f.config, name);
    dm.SaveProgram(name);
    dm.AddProgram(QStringLiteral("Other"));

    QStringList names;
    dm.LoadPrograms(names);
    QCOMPARE(names, (QStringList{name, QStringLiteral("Other")}));
    f.config = TConfig();
    dm.LoadProgram(name);
    QCOMPARE(f.config.ProgramName, name);
    QCOMPARE(f.config.Version, QStringLiteral("2.1"));

    dm.DeleteProgram(name);
    dm.LoadPrograms(names);
    QCOMPARE(names, QStringList{QStringLiteral("Other")});
}

void TstDM::loadMissingEmptiesRecord()
{
    TDataFixture f;
    TDM1 dm;
    fillRecord(f.config, QStringLiteral("Nowhere"));
    dm.LoadProgram(f.config.ProgramName); // as at start-up: the name lives in the record it empties
    // All 28 compared fields come back empty, the two dates at indexes 7 and 13 as ZeroDate;
    // FileSizeK keeps 120, and statusProgram() still returns the name that was asked for.
    QStringList expected(28);
    expected[7] = expected[13] = ZeroDate.toString(Qt::ISODate);
    QCOMPARE(record(f.config), expected);
    QCOMPARE(f.config.FileSizeK, QStringLiteral("120"));
    QCOMPARE(dm.statusProgram(), QStringLiteral("Nowhere"));
}

void TstDM::deleteAndReAddKeepsStatusRows()
{
    TDataFixture f;
    {
        TDM1 dm;
    }
    const QString progSite = f.dir.file(QStringLiteral("ProgSite.DAT"));
    // A status row for Tool exists before the program does.
    sqlExec(progSite, QStringLiteral("INSERT INTO ProgSite (ProgramName, SiteName, Submitted, Published, OldVersion, FileID) VALUES ('Tool', 'Site A', 1, 1, 0, 'F1')"));
    TDM1 dm;
    dm.AddProgram(QStringLiteral("Tool"));
    dm.DeleteProgram(QStringLiteral("Tool"));
    // Deleting a name that is not there raises nothing.
    dm.DeleteProgram(QStringLiteral("Never there"));
    QStringList names;
    dm.LoadPrograms(names);
    QVERIFY(names.isEmpty());
    dm.AddProgram(QStringLiteral("Tool"));
    dm.LoadPrograms(names);
    QCOMPARE(names, QStringList{QStringLiteral("Tool")});
    // The status row outlives delete and re-add: Submitted 1, Published 1, OldVersion 0, FileID
    // F1.
    QCOMPARE(sqlValue(progSite, QStringLiteral("SELECT Submitted || Published || OldVersion || FileID FROM ProgSite "
                                            "WHERE ProgramName = 'Tool'")),
             QStringLiteral("110F1"));
}

void TstDM::duplicateAddIsRefusedAndLaterSavesWork()
{
    TDataFixture f;
    TDM1 dm;
    dm.AddProgram(QStringLiteral("Tool"));
    // The refused insert must not leave the table unusable: both saves that follow land.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm.AddProgram(QStringLiteral("Tool")));
    fillRecord(f.config, QStringLiteral("Tool"));
    dm.SaveProgram(QStringLiteral("Tool"));
    fillRecord(f.config, QStringLiteral("Second"));
    dm.SaveProgram(QStringLiteral("Second"));
    const QString file = f.dir.file(QStringLiteral("Programs.DAT"));
    QCOMPARE(sqlColumn(file, QStringLiteral("SELECT ProgramName || ' ' || Version FROM Programs ORDER BY 1")),
             (QStringList{QStringLiteral("Second 2.1"), QStringLiteral("Tool 2.1")}));
}

void TstDM::oldLayoutUpgradedOnce_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("oldLayout");
    QTest::addColumn<int>("oldVersion");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("added");
    // addedValues is the expected text of the kept old columns followed by the added ones, joined
    // with | and with NULL shown as empty.
    QTest::addColumn<QString>("addedValues");
    QTest::addColumn<QString>("newVersion");
    QTest::addColumn<QString>("description");
    // The five columns every ProgSite layout has.
    const QString progSite10 = u"ProgramName TEXT NOT NULL, SiteName TEXT NOT NULL, Submitted INTEGER, "
                               "Published INTEGER, OldVersion INTEGER"_qs;
    const QString key = u", PRIMARY KEY (ProgramName, SiteName)"_qs;
    // Ticks from before the dates were kept stay ticked, without a date.
    QTest::newRow("ProgSite 1.0") << "ProgSite" << progSite10 + key << 100 << "'Tool', 'Site A', 1, 0, 1"
                                  << QStringList{u"FileID"_qs, u"SubmittedDate"_qs, u"PublishedDate"_qs}
                                  << "1|0|1|||" << "102" << "ProgramSite";
    // Kept are the last three old columns, Published, OldVersion and FileID, giving 1|0|F-7,
    // followed by two empty dates.
    QTest::newRow("ProgSite 1.1") << "ProgSite" << progSite10 + u", FileID TEXT"_qs + key << 101
                                  << "'Tool', 'Site A', 1, 1, 0, 'F-7'"
                                  << QStringList{u"SubmittedDate"_qs, u"PublishedDate"_qs} << "1|0|F-7||"
                                  << "102" << "ProgramSite";
    // No old column is kept for Sites; the added Dead column must read 0.
    QTest::newRow("Sites") << "Sites"
                           << "SiteName TEXT NOT NULL PRIMARY KEY, HomeUrl TEXT, SearchUrl TEXT, SubmitUrl TEXT, "
                              "UpdateUrl TEXT, Notes TEXT, UserNotes TEXT, Username TEXT, Password TEXT, "
                              "QuorvaneFriendly INTEGER, Pad INTEGER, AntiFreeSpeech INTEGER, CountryCode TEXT, "
                              "Rating INTEGER"
                           << 100 << "'Site A', 'http://a.example', '', '', '', 'n', 'mine', 'me', 'pw', 1, 1, 0, 'US', 4"
                           << QStringList{u"Dead"_qs} << "0" << "101" << "Sites";
}

void TstDM::oldLayoutUpgradedOnce()
{
    QFETCH(QString, table);
    QFETCH(QString, oldLayout);
    QFETCH(int, oldVersion);
    QFETCH(QString, row);
    QFETCH(QStringList, added);
    QFETCH(QString, addedValues);
    QFETCH(QString, newVersion);
    QFETCH(QString, description);
    TDataFixture f;
    const QString file = f.dir.file(table + QStringLiteral(".DAT"));
    // Builds the old table by hand at its old user_version, with no TableInfo; the three strings
    // go through the multi-argument arg and the number through a second call.
    sqlExec(file, QStringLiteral("CREATE TABLE %1 (%2); INSERT INTO %1 VALUES (%3); PRAGMA user_version = %4")
                   .arg(table, oldLayout, row)
                   .arg(oldVersion));
    if (table == QLatin1String("ProgSite"))
        sqlExec(file, QStringLiteral("CREATE INDEX SiteName ON ProgSite (SiteName)"));
    const QStringList oldFields = sqlColumn(file, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    // The last three old ProgSite columns, or none for Sites, are read back along with the added
    // ones; for ProgSite 1.0 these are Submitted, Published and OldVersion.
    const QStringList kept = oldFields.mid(oldFields.size() - (table == QLatin1String("ProgSite") ? 3 : 0));

    // Two starts: the first upgrades, and the second must find the same columns, the single row
    // and the same version.
    for (int start = 0; start < 2; ++start) {
        TDM1 dm;
        QCOMPARE(f.dialogs.texts(), QStringList());
        QCOMPARE(sqlValue(file, QStringLiteral("PRAGMA user_version")), newVersion);
        QCOMPARE(sqlColumn(file, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)),
                 oldFields + added);
        QCOMPARE(sqlValue(file, QStringLiteral("SELECT count(*) FROM %1").arg(table)), QStringLiteral("1"));
        QStringList values;
        for (const QString &field : kept + added)
            values << QStringLiteral("coalesce(%1, '')").arg(field);
        QCOMPARE(sqlValue(file, QStringLiteral("SELECT %1 FROM %2").arg(values.join(u" || '|' || "), table)),
                 addedValues);
        QCOMPARE(sqlValue(file, QStringLiteral("SELECT Value FROM TableInfo WHERE Name = 'Description'")), description);
    }
    if (table == QLatin1String("ProgSite")) {
        // The SiteName index survives the upgrade exactly once.
        QCOMPARE(sqlValue(file, QStringLiteral("SELECT count(*) FROM pragma_index_list('ProgSite') WHERE name = 'SiteName'")),
                 QStringLiteral("1"));
        // The upgraded status reads as it did, without dates.
        f.config.ProgramName = u"Tool"_qs;
        sqlExec(f.dir.file(u"Sites.DAT"_qs), u"INSERT INTO Sites (SiteName) VALUES ('Site A')"_qs);
        TDM1 dm;
        const QList<TSiteStatusRow> status = dm.StatusRows(u"Tool"_qs);
        QCOMPARE(status.size(), 1);
        QVERIFY(status[0].submitted);
        QVERIFY(!status[0].submittedOn.isValid());
        QVERIFY(!status[0].publishedOn.isValid());
    }
}

void TstDM::damagedHeaderRepaired_data()
{
    QTest::addColumn<QByteArray>("header");
    // The first 100 bytes of an SQLite file are its header.
    QTest::newRow("zeroed") << QByteArray(100, '\0');
    QByteArray garbage(100, '\0');
    QRandomGenerator rng(7);
    for (char &c : garbage)
        c = char(rng.bounded(256));
    QTest::newRow("garbage") << garbage;
}

void TstDM::damagedHeaderRepaired()
{
    QFETCH(QByteArray, header);
    TDataFixture f;
    const QString file = f.dir.file(QStringLiteral("Programs.DAT"));
    {
        TDM1 dm;
        for (const QString &name : {u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs}) {
            fillRecord(f.config, name);
            dm.SaveProgram(name);
        }
    }
    overwrite(file, 0, header);
    const QByteArray damaged = f.dir.read(QStringLiteral("Programs.DAT"));
    f.config.ProgramName = QStringLiteral("Beta");

    TDM1 dm;
    // A repair that recovers every row gives neither a dialog nor a notice.
    QCOMPARE(f.dialogs.texts(), QStringList());
    QCOMPARE(dm.notices(), QStringList());
    QStringList names;
    dm.LoadPrograms(names);
    QCOMPARE(names, (QStringList{u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs}));
    QCOMPARE(f.config.ProgramName, QStringLiteral("Beta"));
    QCOMPARE(f.config.Desc800, QString(2000, u'x'));
    // The damaged file is kept byte for byte as Programs.DAT.damaged.
    QCOMPARE(f.dir.read(QStringLiteral("Programs.DAT.damaged")), damaged);
    QCOMPARE(sqlValue(file, QStringLiteral("PRAGMA user_version")), QStringLiteral("101"));
    QCOMPARE(sqlValue(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

void TstDM::damagedPageLosesOnlyItsRows_data()
{
    // Which leaf page of the table, in key order, is damaged, and how: filled
    // with garbage, zeroed after its header, or the file cut off a few bytes
    // into it (losing it and every page after it).
    QTest::addColumn<QString>("leaf");
    QTest::addColumn<QString>("damage");
    QTest::newRow("first") << "first" << "garbage";
    QTest::newRow("middle") << "middle" << "garbage";
    QTest::newRow("last") << "last" << "garbage";
    QTest::newRow("middle zeroed after its header") << "middle" << "zeroed";
    QTest::newRow("file cut at the middle leaf") << "middle" << "cut";
}

void TstDM::damagedPageLosesOnlyItsRows()
{
    QFETCH(QString, leaf);
    QFETCH(QString, damage);
    const bool cut = damage == QLatin1String("cut");
    TDataFixture f;
    const QString file = f.dir.file(QStringLiteral("Programs.DAT"));
    // 40 programs with 1200-character descriptions spread over more than four leaf pages, which
    // the check on leaves.size() requires.
    const int total = 40;
    {
        TDM1 dm;
        for (int i = 0; i < total; ++i) {
            fillRecord(f.config, QStringLiteral("Program %1").arg(i, 2, 10, QLatin1Char('0')));
            f.config.Desc800 = QString(1200, QLatin1Char('a' + i % 26));
            dm.SaveProgram(f.config.ProgramName);
        }
    }
    const int pageSize = sqlValue(file, QStringLiteral("PRAGMA page_size")).toInt();
    // Leaves by their place in the tree, which is rowid order.
    const QStringList leaves = sqlColumn(
        file, QStringLiteral("SELECT pageno || ' ' || ncell FROM dbstat WHERE name = 'Programs' AND pagetype = 'leaf' "
                             "ORDER BY path"));
    QVERIFY(leaves.size() > 4);
    // The first, the last, or the middle leaf in key order.
    const qsizetype at = leaf == QLatin1String("first") ? 0 : leaf == QLatin1String("last") ? leaves.size() - 1
                                                                                            : leaves.size() / 2;
    const qint64 victim = leaves[at].split(u' ')[0].toLongLong();
    // Pages count from 1, so page n starts at (n - 1) × page size.
    const qint64 start = (victim - 1) * pageSize;
    // cut keeps 16 bytes of the victim and loses every page after it; zeroed keeps its first 16
    // bytes and clears the rest; otherwise the whole page becomes 0xA5 bytes.
    if (cut)
        QVERIFY(QFile::resize(file, start + 16));
    else if (damage == QLatin1String("zeroed"))
        overwrite(file, start + 16, QByteArray(pageSize - 16, '\0'));
    else
        overwrite(file, start, QByteArray(pageSize, char(0xA5)));

    TDM1 dm;
    QCOMPARE(f.dialogs.texts(), QStringList());
    QStringList names;
    dm.LoadPrograms(names);
    // Rows went in in name order, so the leaves hold them in that order.
    QStringList expected;
    int row = 0;
    for (const QString &l : leaves) {
        const qint64 page = l.split(u' ')[0].toLongLong();
        // Truncation loses every page numbered at or after the victim, wherever it sits in key
        // order; the other damage loses only the victim.
        const bool lost = cut ? page >= victim : page == victim;
        // Each leaf's cells are the next rows in name order, so a running counter names them: with
        // leaves of 8, 8 and 9 cells and the second one lost, Program 08 to Program 15 drop out.
        for (int n = l.split(u' ')[1].toInt(); n > 0; --n, ++row) {
            if (!lost)
                expected << QStringLiteral("Program %1").arg(row, 2, 10, QLatin1Char('0'));
        }
    }
    // All 40 rows live in the leaves, and at least one was lost.
    QCOMPARE(row, total);
    QVERIFY(expected.size() < total);
    QCOMPARE(names, expected);
    QCOMPARE(dm.notices().size(), 1);
    QVERIFY(dm.notices()[0].contains(QStringLiteral(": %1 came back").arg(expected.size())));
    // Every row that comes back has its full description.
    for (const QString &name : names) {
        dm.LoadProgram(name);
        const int i = name.mid(8).toInt();
        QCOMPARE(f.config.Desc800, QString(1200, QLatin1Char('a' + i % 26)));
    }
    QVERIFY(QFile::exists(file + QStringLiteral(".damaged")));
}

void TstDM::damage_data()
{
    // What Sites.DAT becomes; how many of its sites come back (-1: all);
    // the notice, if any, after its file name; and the name of the kept copy.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("back");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("kept");
    const QString unreadable = QStringLiteral(" could not be read at all. It is kept as %1 and an empty table was "
                                              "created in its place.");
    // Damage to the header, to the first 512 bytes or to the rest of page 1 still lets every row
    // come back, without a notice.
    QTest::newRow("header zeroed") << "header zeroed" << -1 << "" << "Sites.DAT.damaged";
    QTest::newRow("header garbage") << "header garbage" << -1 << "" << "Sites.DAT.damaged";
    QTest::newRow("first sector") << "first sector" << -1 << "" << "Sites.DAT.damaged";
    QTest::newRow("page 1 after the header") << "page 1" << -1 << "" << "Sites.DAT.damaged";
    // -2 is a placeholder; damage() works out the count from the leaf it zeroes.
    QTest::newRow("leaf zeroed after its header") << "leaf zeroed" << -2 << "" << "Sites.DAT.damaged";
    // A file that is no table at all: every site is lost and the notice says it could not be read.
    QTest::newRow("text file") << "text" << 0 << unreadable.arg(u"Sites.DAT.damaged"_qs) << "Sites.DAT.damaged";
    QTest::newRow("zip") << "zip" << 0 << unreadable.arg(u"Sites.DAT.damaged"_qs) << "Sites.DAT.damaged";
    QTest::newRow("50 bytes") << "50 bytes" << 0 << unreadable.arg(u"Sites.DAT.damaged"_qs) << "Sites.DAT.damaged";
    // With Sites.DAT.damaged already present, the copy takes the next name, .damaged.2.
    QTest::newRow("kept copy numbered") << "text, kept copy there" << 0 << unreadable.arg(u"Sites.DAT.damaged.2"_qs)
                                        << "Sites.DAT.damaged.2";
    QTest::newRow("folder") << "folder" << 0
                            << " is a folder, not a table file. It was moved aside as Sites.DAT.damaged and an empty "
                               "table was created in its place."
                            << "Sites.DAT.damaged";
}

void TstDM::damage()
{
    QFETCH(QString, damage);
    QFETCH(int, back);
    QFETCH(QString, notice);
    QFETCH(QString, kept);
    TDataFixture f;
    const QByteArray pristine = makeTables(f);
    const QString file = f.dir.file(QStringLiteral("Sites.DAT"));
    const int pageSize = sqlValue(file, QStringLiteral("PRAGMA page_size")).toInt();
    QStringList sites;
    for (int i = 0; i < SiteCount; ++i)
        sites << siteName(i);

    QByteArray bytes = pristine;
    if (damage == QLatin1String("header zeroed")) {
        bytes.replace(0, 100, QByteArray(100, '\0'));
    } else if (damage == QLatin1String("header garbage")) {
        bytes.replace(0, 100, noise(100, 7));
    } else if (damage == QLatin1String("first sector")) {
        bytes.replace(0, 512, noise(512, 8));
    } else if (damage == QLatin1String("page 1")) {
        bytes.replace(100, pageSize - 100, noise(pageSize - 100, 9));
    } else if (damage == QLatin1String("leaf zeroed")) {
        const QList<TPage> pages = pagesOf(file);
        // Picks the first Sites leaf, in page-number order, from the second half of the pages and
        // zeroes it after its first 16 bytes.
        const auto leaf = std::find_if(pages.begin() + pages.size() / 2, pages.end(), [](const TPage &p) {
            return p.type == QLatin1String("leaf") && p.btree == QLatin1String("Sites");
        });
        QVERIFY(leaf != pages.end());
        bytes.replace((leaf->number - 1) * pageSize + 16, pageSize - 16, QByteArray(pageSize - 16, '\0'));
        // Removing from the highest index down keeps the lower indexes valid.
        for (qsizetype i = leaf->rows.size() - 1; i >= 0; --i)
            sites.removeAt(leaf->rows[i]);
        back = int(sites.size());
        // mid(9) drops the leading Sites.DAT, which checkStart adds back.
        notice = lostRowsNotice(back).mid(9);
    } else if (damage.startsWith(QLatin1String("text"))) {
        bytes = "Programs, sites and notes\r\nkept as text\r\n";
        if (damage.endsWith(QLatin1String("there")))
            f.dir.write(QStringLiteral("Sites.DAT.damaged"), "an earlier one");
    } else if (damage == QLatin1String("zip")) {
        bytes = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'); // an empty archive
    } else if (damage == QLatin1String("50 bytes")) {
        bytes = noise(50, 10);
    }
    if (damage == QLatin1String("folder")) {
        QVERIFY(QFile::remove(file));
        // A folder with a file inside stands where the table file was.
        QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("Sites.DAT/inside")));
    } else {
        f.dir.write(QStringLiteral("Sites.DAT"), bytes);
    }
    // With back 0 no site survives.
    if (back == 0)
        sites.clear();

    checkStart(f, sites, notice.isEmpty() ? QStringList() : QStringList{QStringLiteral("Sites.DAT") + notice});
    if (damage == QLatin1String("folder"))
        QVERIFY(QFileInfo(f.dir.file(kept)).isDir() && QFileInfo::exists(f.dir.file(kept + u"/inside"_qs)));
    else
        QCOMPARE(f.dir.read(kept), bytes);
    // The repaired file opens without a word at the next start.
    f.dialogs.calls.clear();
    checkStart(f, sites, {});
}

void TstDM::eachPageDamagedInTurn()
{
    TDataFixture f;
    const QByteArray pristine = makeTables(f);
    const QString file = f.dir.file(QStringLiteral("Sites.DAT"));
    const qint64 pageSize = sqlValue(file, QStringLiteral("PRAGMA page_size")).toInt();
    const QList<TPage> pages = pagesOf(file);
    // Every page of the file appears in dbstat, so no page goes unchecked.
    QCOMPARE(pages.size(), pristine.size() / pageSize);
    // The 6000-character notes must have produced at least one overflow page.
    QVERIFY(std::any_of(pages.begin(), pages.end(), [](const TPage &p) { return p.type == u"overflow"_qs; }));
    for (const TPage &page : pages) {
        const QByteArray garbage = noise(pageSize, quint32(page.number));
        // Each round starts from the pristine bytes with only this page replaced, by noise seeded
        // with its number.
        f.dir.write(QStringLiteral("Sites.DAT"), QByteArray(pristine).replace((page.number - 1) * pageSize, pageSize, garbage));
        // Removing the last round's kept copy keeps the name unnumbered and shows this round made
        // its own.
        QFile::remove(file + QStringLiteral(".damaged"));
        QStringList sites;
        for (int i = 0; i < SiteCount; ++i) {
            if (!page.rows.contains(i))
                sites << siteName(i);
        }
        const QString what = QStringLiteral("page %1 (%2 of %3)").arg(page.number).arg(page.type, page.btree);
        TDM1 dm;
        QVERIFY2(dm.isOpen(ProgramsTable()) && dm.isOpen(ProgSiteTable()) && dm.isOpen(SitesTable()), qPrintable(what));
        // Damage to any page, even one holding no Sites rows, leaves a kept copy.
        QVERIFY2(QFile::exists(file + QStringLiteral(".damaged")), qPrintable(what));
        if (page.rows.isEmpty()) {
            QVERIFY2(dm.notices().isEmpty(), qPrintable(what + u": "_qs + dm.notices().join(u'|')));
            QVERIFY2(dm.SiteNames() == sites, qPrintable(what));
        } else {
            // A row on a damaged overflow page may come back with some of its
            // notes damaged; every other row comes back whole.
            QStringList names = dm.SiteNames();
            if (page.type == QLatin1String("overflow"))
                names.removeOne(siteName(page.rows[0]));
            QVERIFY2(names == sites, qPrintable(what));
            // The notice counts the names actually listed, including a row whose overflow page was
            // hit.
            QVERIFY2(dm.notices() == QStringList{lostRowsNotice(dm.SiteNames().size())},
                     qPrintable(what + u": "_qs + dm.notices().join(u'|')));
        }
    }
}

void TstDM::lockAtStart_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QString>("notice");
    // A 1-second lock is waited out: no notice, and the table opens.
    QTest::newRow("Programs.DAT written for 1 s") << "Programs.DAT" << "BEGIN EXCLUSIVE" << 1000 << "";
    QTest::newRow("Programs.DAT written throughout")
        << "Programs.DAT" << "BEGIN EXCLUSIVE" << 60000 << "Programs.DAT is in use by another program.";
    // The fix-ups cannot write while another program reads: they wait for
    // the next start.
    QTest::newRow("Sites.DAT read throughout")
        << "Sites.DAT" << "BEGIN; SELECT count(*) FROM Sites" << 60000 << "";
}

void TstDM::lockAtStart()
{
    QFETCH(QString, file);
    QFETCH(QString, sql);
    QFETCH(int, holdMs);
    QFETCH(QString, notice);
    TDataFixture f;
    {
        TDM1 dm;
        fillRecord(f.config, QStringLiteral("Tool"));
        dm.SaveProgram(QStringLiteral("Tool"));
    }
    const QString sites = f.dir.file(QStringLiteral("Sites.DAT"));
    // A login the start-up fix-ups clear, seeded so the test can see whether they ran.
    sqlExec(sites, QStringLiteral("INSERT INTO Sites (SiteName, Username, Password) VALUES ('A', 'kelsprint', 'x')"));
    // Differs from the saved 2.1, so the value shows whether the record was loaded from the table.
    f.config.Version = QStringLiteral("from the settings");

    // Constructed before the module so the lock is held while it starts; its destructor releases
    // it when the test ends.
    TLockHolder lock(f.dir.file(file), sql, holdMs);
    TDM1 dm;
    QCOMPARE(f.dialogs.calls.size(), 0);
    QCOMPARE(dm.notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
    QVERIFY(dm.isOpen(SitesTable()) && dm.isOpen(ProgSiteTable()));
    // Only the locked Programs.DAT is closed when the lock outlasts the wait.
    QCOMPARE(dm.isOpen(ProgramsTable()), notice.isEmpty());
    QCOMPARE(dm.SiteNames(), QStringList{QStringLiteral("A")});
    if (notice.isEmpty()) {
        QCOMPARE(f.config.Version, QStringLiteral("2.1"));
    } else {
        // The program's values from the settings stay; using the table says why it cannot be used.
        QCOMPARE(f.config.Version, QStringLiteral("from the settings"));
        QStringList names;
        try {
            dm.LoadPrograms(names);
            QFAIL("A closed table was read");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.message(), notice);
        }
    }
    // The fix-ups write Sites.DAT; they ran unless that was the file another connection was
    // reading.
    const bool cleared = file != QLatin1String("Sites.DAT");
    QCOMPARE(sqlValue(sites, QStringLiteral("SELECT Username FROM Sites")),
             cleared ? QString() : QStringLiteral("kelsprint"));
}

void TstDM::lockDuringSave()
{
    TDataFixture f;
    TDM1 dm;
    fillRecord(f.config, QStringLiteral("Tool"));
    const QString programs = f.dir.file(QStringLiteral("Programs.DAT"));
    {
        // The save waits out a 1-second lock and then writes the row.
        TLockHolder lock(programs, QStringLiteral("BEGIN EXCLUSIVE"), 1000);
        dm.SaveProgram(QStringLiteral("Tool"));
    }
    QCOMPARE(sqlValue(programs, QStringLiteral("SELECT count(*) FROM Programs")), QStringLiteral("1"));

    // Held beyond the save's wait, so SaveProgram throws the in-use message.
    TLockHolder lock(programs, QStringLiteral("BEGIN EXCLUSIVE"), 60000);
    f.config.Version = QStringLiteral("2.2");
    try {
        dm.SaveProgram(QStringLiteral("Tool"));
        QFAIL("Saved into a locked file");
    } catch (const EDatabaseError &e) {
        QCOMPARE(e.message(), QStringLiteral("Programs.DAT is in use by another program."));
    }
}

void TstDM::readOnly_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("notice");    // %1: the working folder
    QTest::addColumn<QString>("saveError"); // empty: Programs.DAT is closed
    QTest::newRow("read-only folder") << "folder" << "" << "Programs.DAT cannot be changed: its folder is read-only.";
    QTest::newRow("read-only folder, Programs.DAT missing")
        << "folder, Programs.DAT missing"
        << "Programs.DAT is missing and cannot be created: the working folder %1 is read-only." << "";
    QTest::newRow("read-only folder, Sites.DAT damaged")
        << "folder, Sites.DAT damaged" << "Sites.DAT is damaged and cannot be repaired: the working folder %1 is read-only."
        << "Programs.DAT cannot be changed: its folder is read-only.";
    QTest::newRow("read-only folder, a folder named Sites.DAT")
        << "folder, Sites.DAT a folder"
        << "Sites.DAT is a folder, not a table file, and cannot be moved aside: the working folder %1 is read-only."
        << "Programs.DAT cannot be changed: its folder is read-only.";
    QTest::newRow("read-only Programs.DAT") << "file" << "Programs.DAT is read-only; changes to it cannot be saved."
                                            << "Programs.DAT is read-only; changes to it cannot be saved.";
}

void TstDM::readOnly()
{
    QFETCH(QString, setup);
    QFETCH(QString, notice);
    QFETCH(QString, saveError);
    TDataFixture f;
    {
        TDM1 dm;
        fillRecord(f.config, QStringLiteral("Tool"));
        dm.SaveProgram(QStringLiteral("Tool"));
    }
    const QString sites = f.dir.file(QStringLiteral("Sites.DAT"));
    if (setup.contains(QLatin1String("Programs.DAT missing")))
        QVERIFY(QFile::remove(f.dir.file(QStringLiteral("Programs.DAT"))));
    if (setup.contains(QLatin1String("Sites.DAT damaged")))
        overwrite(sites, 0, noise(100, 5));
    if (setup.contains(QLatin1String("Sites.DAT a folder"))) {
        QVERIFY(QFile::remove(sites));
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("Sites.DAT")));
    }
    // A read-only folder keeps owner read and execute, so files can be listed and opened but not
    // created, renamed or removed; in the file case only owner read is left on Programs.DAT.
    const QString chmodded = setup == QLatin1String("file") ? f.dir.file(QStringLiteral("Programs.DAT")) : f.dir.path();
    const QFile::Permissions before = QFile::permissions(chmodded);
    QVERIFY(QFile::setPermissions(chmodded, QFile::ReadOwner | (setup == QLatin1String("file") ? QFile::Permissions()
                                                                                                : QFile::ExeOwner)));
    // The guard restores the permissions however the test ends, and being declared before dm it
    // runs after the module is destroyed.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(chmodded, before); });
    // The bytes are taken so the test can show Sites.DAT was not written or repaired in place.
    const QByteArray sitesBefore = QFileInfo(sites).isFile() ? f.dir.read(QStringLiteral("Sites.DAT")) : QByteArray();

    TPermissionsHold hold;
    TDM1 dm;
    QCOMPARE(dm.notices(), notice.isEmpty() ? QStringList() : QStringList{notice.arg(f.dir.path())});
    // Programs.DAT is open exactly when a save error is expected, that is whenever the file
    // exists.
    QCOMPARE(dm.isOpen(ProgramsTable()), !saveError.isEmpty());
    // Sites.DAT cannot be used when it is damaged or a folder, since it can neither be repaired
    // nor moved aside.
    QCOMPARE(dm.isOpen(SitesTable()), !setup.contains(QLatin1String("Sites.DAT")));
    QVERIFY(dm.isOpen(ProgSiteTable()));
    if (QFileInfo(sites).isFile())
        QCOMPARE(f.dir.read(QStringLiteral("Sites.DAT")), sitesBefore);
    if (saveError.isEmpty())
        return;
    QStringList names;
    dm.LoadPrograms(names);
    QCOMPARE(names, QStringList{QStringLiteral("Tool")});
    f.config.Version = QStringLiteral("2.2");
    try {
        dm.SaveProgram(QStringLiteral("Tool"));
        QFAIL("Saved into a read-only file or folder");
    } catch (const EDatabaseError &e) {
        QCOMPARE(e.message(), saveError);
    }
}

void TstDM::fixUpsClearOnlyMakerAccounts()
{
    struct Case
    {
        const char *username, *password, *notes;
        bool loginCleared, notesCleared;
    };
    // The first six have logins the fix-ups clear, the next five user notes they clear, and the
    // last four are near misses that must stay, including an all-empty row.
    const Case cases[] = {
        {"sales@quorvane.example", "secret", "my notes", true, false},
        {"QuorvaneSoft", "secret", "", true, false},
        {"7316", "x", "", true, false},
        {"kelsprint", "x", "", true, false},
        {"john", "qv2003", "", true, false},
        {"kelsauthor", "x", "", true, false},
        {"john", "hunter2", "account qv-7316", false, true},
        {"john", "hunter2", "mail me@quorvane.example now", false, true},
        {"john", "hunter2", "Author number 5521, see site", false, true},
        {"john", "hunter2", "(login kelsprint, password sprint-77)", false, true},
        {"john", "hunter2", "https://site.example/p?devid=5521", false, true},
        // The user's own logins and notes, near the maker's but not matching.
        {"me@quorvane.example.org", "sprint-77x", "qv-7316 is theirs", false, false},
        {"MyQuorvane", "qv20033", "devid=55210", false, false},
        {"73161", "kelp1", "Author 5521", false, false},
        {"", "", "", false, false},
    };
    TDataFixture f;
    {
        TDM1 dm;
    }
    const QString sites = f.dir.file(QStringLiteral("Sites.DAT"));
    {
        TSqlDatabase db(sites);
        TSqlStatement insert(db, QStringLiteral("INSERT INTO Sites (SiteName, Username, Password, UserNotes) "
                                                "VALUES (?1, ?2, ?3, ?4)"));
        // Site names are the case numbers 0 to 14.
        int n = 0;
        for (const Case &c : cases) {
            insert.reset();
            insert.bind(1, QString::number(n++))
                .bind(2, QString::fromLatin1(c.username))
                .bind(3, QString::fromLatin1(c.password))
                .bind(4, QString::fromLatin1(c.notes))
                .run();
        }
    }
    TDM1 dm;
    QCOMPARE(f.dialogs.texts(), QStringList());
    // Cast to integer so that 10 sorts after 9 and rows line up with cases; as text, 10 would come
    // before 2.
    const QStringList rows = sqlColumn(sites, QStringLiteral("SELECT Username || '|' || Password || '|' || UserNotes "
                                                          "FROM Sites ORDER BY CAST(SiteName AS INTEGER)"));
    QCOMPARE(rows.size(), int(std::size(cases)));
    for (int i = 0; i < rows.size(); ++i) {
        const Case &c = cases[i];
        // A cleared login reads as two empty fields, hence the lone |.
        const QString login = c.loginCleared ? QStringLiteral("|")
                                             : QLatin1String(c.username) + u'|' + QLatin1String(c.password);
        const QString notes = c.notesCleared ? QString() : QString::fromLatin1(c.notes);
        const QString expected = login + u'|' + notes;
        QCOMPARE(rows[i], expected);
    }
}

QTEST_GUILESS_MAIN(TstDM)
#include "tst_dm.moc"
