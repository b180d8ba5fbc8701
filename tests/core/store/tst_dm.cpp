/*
 * Qt Test suite for the data module TDM1 and its three SQLite table files, Programs.DAT,
 * ProgSite.DAT and Sites.DAT. Each test builds a TDataFixture, often seeds, replaces, damages or
 * locks table files through the Sql helpers, then constructs a TDM1. It then checks the module's
 * notices, which tables it reports open, the rows it reads back and what it left on disk. The
 * helpers in the anonymous namespace fill a settings record, write generated tables, overwrite
 * bytes at page offsets and map dbstat pages to the Sites rows they hold, so that the rows
 * expected to survive are computed from the file's own layout. TLockHolder holds a lock from a
 * second connection on its own thread while the module starts or writes. initTestCase shortens the
 * module's lock wait before any test runs.
 */
#include "datafixture.h"
#include "dm.h"
#include "filesizelimit.h"
#include "permissions.h"
#include "sqlite.h"
#include "tables.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <future>
#include <optional>
#include <thread>

namespace {

// Gives every field the tests read back a fixed value under the given name, so a save followed by
// a load can be compared field by field through record().
void fillRecord(TConfig &c, const QString &name)
{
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
    // saveNewThenExisting expects this value to be stored as NULL in the ExpireDate column.
    c.ExpireDate = ZeroDate;
    c.ScreenUrl = QStringLiteral("https://example.org/shot.png");
    c.IconUrl = QStringLiteral("https://example.org/icon.png");
    c.DLUrl1 = QStringLiteral("https://example.org/1.zip");
    c.DLUrl2 = QStringLiteral("https://example.org/2.zip");
    // An empty download URL, so an empty field also has to round-trip.
    c.DLUrl3 = QString();
    c.DLUrl4 = QStringLiteral("https://example.org/4.zip");
    // Bare line feeds: the Desc250 check in saveNewThenExisting expects CR LF in the stored text
    // and a bare line feed again after loading.
    c.SysReq = QStringLiteral("64 MB\nA mouse");
    c.Limitations = QStringLiteral("Nags");
    c.RevNotes = QStringLiteral("Key: 1234");
    c.Desc45 = QStringLiteral("Short");
    c.Desc80 = QStringLiteral("Longer");
    c.Desc250 = QStringLiteral("Line one\nLine two");
    c.Desc450 = QStringLiteral("Four hundred");
    // Far longer than its field name suggests, so an overlong value must be kept whole.
    c.Desc800 = QString(2000, u'x');
    c.ReleaseStatus = QStringLiteral("Minor Update");
    c.Languages = QStringLiteral("English,German");
    c.CategoryClass = QStringLiteral("System Utilities::Backup & Restore");
}

// Every record field LoadProgram fills, for comparisons.
QStringList record(const TConfig &c)
{
    // The positions are fixed: saveNewThenExisting patches index 1 (Version) and 13 (ExpireDate),
    // and loadProgram builds a 31-entry list with the name at 0 and both dates at 7 and 13.
    // FileSizeK is left out and checked on its own, because it is derived from FileSize on load.
    // Dates are given as ISO text so that the list compares as plain strings.
    return {c.ProgramName, c.Version, c.ProgUrl, c.PurchaseUrl, c.PADUrl, c.Keywords, c.FileSize,
            c.FileDate.toString(Qt::ISODate), c.Price, c.License, c.OS, c.Install, c.TrialPeriod,
            c.ExpireDate.toString(Qt::ISODate), c.ScreenUrl, c.IconUrl, c.DLUrl1, c.DLUrl2, c.DLUrl3,
            c.DLUrl4, c.SysReq, c.Limitations, c.RevNotes, c.Desc45, c.Desc80, c.Desc250, c.Desc450,
            c.Desc800, c.ReleaseStatus, c.Languages, c.CategoryClass};
}

// Tables made by a data module that saved one program, "Tool".
void saveTool(TDataFixture &f)
{
    // The module lives only for this call, so the table files are closed again before the caller
    // damages, replaces or locks them. SaveProgram takes the values from the fixture's config,
    // which is why fillRecord writes into f.config.
    TDM1 dm;
    fillRecord(f.config, QStringLiteral("Tool"));
    dm.SaveProgram(QStringLiteral("Tool"));
}

// Writes in place without truncating. A failed check here returns only from this helper, and the
// calling test goes on.
void overwrite(const QString &file, qint64 at, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The same seed always gives the same bytes, so each kind of damage is repeated exactly on every
// run. Different seeds give the different patterns used by the tests.
QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator rng(seed);
    for (char &c : bytes)
        c = char(rng.bounded(256));
    return bytes;
}

// With 2,000 rows, the Sites table spans many leaf pages, so damage to one page loses only part of
// the table.
const int SiteCount = 2000;

QString siteName(int i)
{
    // Zero-padded to four digits so that text order matches number order: "Site 0099" sorts before
    // "Site 0100". Expected lists built by index therefore line up with the module's site list.
    return QStringLiteral("Site %1").arg(i, 4, 10, QLatin1Char('0'));
}

// Tables as a user has them: a program with a status row, and 2,000 sites,
// every 250th with notes long enough to need overflow pages. Returns the
// bytes of Sites.DAT.
QByteArray makeTables(TDataFixture &f)
{
    // The status row ties Tool to Site 0001, so ProgSite.DAT is not empty when a test damages
    // Sites.DAT.
    saveTool(f);
    SqlExec(f.dir.file(QStringLiteral("ProgSite.DAT")),
            QStringLiteral("INSERT INTO ProgSite (ProgramName, SiteName, Submitted, Published, OldVersion, FileID) VALUES ('Tool', 'Site 0001', 1, 0, 0, 'F1')"));
    {
        // The block scope closes the connection before the file's bytes are read at the end of the
        // function.
        TSqlDatabase db(f.dir.file(QStringLiteral("Sites.DAT")));
        TSqlTransaction tx(db);
        TSqlStatement insert(db, QStringLiteral("INSERT INTO Sites (SiteName, HomeUrl, Notes, Rating, Dead) "
                                                "VALUES (?1, ?2, ?3, ?4, 0)"));
        // One statement is reset and rebound for each row inside one transaction. Rowids therefore
        // follow i, which pagesOf relies on when it numbers rows in key order.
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
    // dbstat page number, counted from 1. The page's bytes start at (number - 1) * page size.
    qint64 number;
    // Name of the b-tree the page belongs to, a table or an index; only pages of the Sites table
    // get rows.
    QString btree;
    QString type;
    // Indices into siteName(): every row of a leaf, or the single row whose notes continue on an
    // overflow page. The list is empty for every other page.
    QList<int> rows;
};

QList<TPage> pagesOf(const QString &file)
{
    QList<TPage> pages;
    QHash<QString, int> leafStart; // path of a leaf of Sites -> its first row
    int row = 0;
    TSqlDatabase db(file);
    TSqlStatement q(db, QStringLiteral("SELECT pageno, name, pagetype, path, ncell FROM dbstat ORDER BY path"));
    while (q.step()) {
        TPage p{q.integer(0), q.text(1), q.text(2), {}};
        const QString path = q.text(3);
        if (p.btree == QLatin1String("Sites") && p.type == QLatin1String("leaf")) {
            leafStart.insert(path, row);
            for (qint64 n = q.integer(4); n > 0; --n)
                p.rows << row++;
        } else if (p.btree == QLatin1String("Sites") && p.type == QLatin1String("overflow")) {
            // "<leaf path><cell in hex>+<overflow page in hex>"
            const qsizetype slash = path.lastIndexOf(u'/');
            // Example: the leaf at path "/00a/" starts at row 150, and an overflow page with path
            // "/00a/0c+000" gives cell 0x0c = 12, so it belongs to row 150 + 12 = 162.
            p.rows << leafStart.value(path.left(slash + 1)) + path.mid(slash + 1).section(u'+', 0, 0).toInt(nullptr, 16);
        }
        pages << p;
    }
    // Sorted by page number so that callers can walk the file in byte order and compare the count
    // with the file size.
    std::sort(pages.begin(), pages.end(), [](const TPage &a, const TPage &b) { return a.number < b.number; });
    return pages;
}

// A data module over damaged tables: the repaired Sites table holds the
// expected sites, the notices are the expected ones, and the other two
// tables are open with their rows.
void checkStart(TDataFixture &f, const QStringList &sites, const QStringList &notices)
{
    // Constructing the module runs its start-up checks and repairs. The checks below then expect
    // no dialog, exactly the given notices, all three tables open, Tool as the only program and a
    // Sites.DAT that passes SQLite's integrity check at layout version 101.
    TDM1 dm;
    QCOMPARE(f.dialogs.calls.size(), 0);
    QCOMPARE(dm.notices(), notices);
    QVERIFY(dm.isOpen(ProgramsTable()) && dm.isOpen(ProgSiteTable()) && dm.isOpen(SitesTable()));
    QStringList programs;
    dm.LoadPrograms(programs);
    QCOMPARE(programs, QStringList{QStringLiteral("Tool")});
    QCOMPARE(dm.SiteNames(), sites);
    const QString file = f.dir.file(QStringLiteral("Sites.DAT"));
    QCOMPARE(SqlValue(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(SqlValue(file, QStringLiteral("PRAGMA user_version")), QStringLiteral("101"));
}

QString lostRowsNotice(qsizetype rows)
{
    // The count is formatted by the current locale, so 1992 shows with the locale's group
    // separator. damage() drops the first nine characters, "Sites.DAT", because checkStart
    // prepends the file name itself.
    return QStringLiteral("Sites.DAT was damaged and has been repaired, but not every row could be read: %1 came back. "
                          "The damaged file is kept as Sites.DAT.damaged.")
        .arg(QLocale().toString(rows));
}

// How long the tests wait for another program's lock, and how long a lock
// that ends within the wait is held.
constexpr int TestLockWaitMs = 1000;
// A 250 ms hold ends inside the 1,000 ms wait, while the 60,000 ms holds used below outlast it, so
// both outcomes, waiting then writing and giving up, are reached.
constexpr int ShortLockMs = 250;

// Holds a lock on a table file from another connection, on a thread of its
// own, until released or for `holdMs`.
class TLockHolder
{
public:
    // The constructor blocks on `ready` until the other thread has run `sql`, so the lock is in
    // place before the caller goes on. The thread then waits until the destructor sets m_release
    // or `holdMs` passes, whichever comes first, and rolls back to release the lock. A short hold
    // thus ends by itself while the caller is still waiting on the lock.
    TLockHolder(const QString &file, const QString &sql, int holdMs)
    {
        std::promise<void> locked;
        std::future<void> ready = locked.get_future();
        // The promise is moved into the lambda, which must be mutable so that set_value can be
        // called on its copy. `this` is captured so that the thread can wait on m_release.
        m_thread = std::thread([=, this, locked = std::move(locked)]() mutable {
            TSqlDatabase db(file);
            db.exec(sql);
            locked.set_value();
            m_release.get_future().wait_for(std::chrono::milliseconds(holdMs));
            db.exec(QStringLiteral("ROLLBACK"));
        });
        ready.wait();
    }
    // Setting the value ends the thread's wait at once if the hold is still running, and join
    // waits for the rollback. Leaving the scope therefore always releases the lock before the next
    // line runs.
    ~TLockHolder()
    {
        m_release.set_value();
        m_thread.join();
    }
    // Copying is deleted because the object owns a running thread and a promise that can be
    // fulfilled only once.
    TLockHolder(const TLockHolder &) = delete;
    TLockHolder &operator=(const TLockHolder &) = delete;

private:
    std::promise<void> m_release;
    std::thread m_thread;
};

// A row of a generated table, as dumpRows() shows it; some of its fields
// are empty (NULL).
QString generatedRow(const QString &table, int i)
{
    // Builds the row as text with the number padded to five digits. For Sites, i = 12 gives "Site
    // 00012|NULL|NULL", because 12 is divisible by both 3 and 4. i = 4 has a home URL but NULL
    // notes. For Programs the version is NULL whenever i % 3 == 0.
    const QString n = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
    if (table == QLatin1String("Programs"))
        return QStringLiteral("Program %1|%2|https://example.org/programs/%1/download").arg(n, i % 3 ? u"1.%1"_qs.arg(i) : u"NULL"_qs);
    return QStringLiteral("Site %1|%2|%3").arg(n, i % 3 ? u"http://site%1.example/"_qs.arg(i) : u"NULL"_qs,
                                               i % 4 ? u"notes on %1"_qs.arg(i) : u"NULL"_qs);
}

QStringList dumpRows(const QString &file, const QString &table)
{
    // Turns NULL into the text "NULL" and joins the columns with '|', the same form generatedRow
    // gives, so a dump compares directly with the generated rows. Ordering by rowid gives
    // insertion order.
    return SqlColumn(file, table == QLatin1String("Programs")
                               ? u"SELECT ProgramName || '|' || ifnull(Version, 'NULL') || '|' || ifnull(ProgramUrl, 'NULL') "
                                 "FROM Programs ORDER BY rowid"_qs
                               : u"SELECT SiteName || '|' || ifnull(HomeUrl, 'NULL') || '|' || ifnull(Notes, 'NULL') "
                                 "FROM Sites ORDER BY rowid"_qs);
}

// A table file of the current layout holding at least `rows` generated
// rows, with as many more as make its size a multiple of 32 KiB or not,
// and the count noted as the data module notes it. Returns the rows.
int writeGeneratedTable(const QString &file, const TTableDef &table, int rows, bool multipleOf32K)
{
    // Builds the table with the module's own layout code, not with hand-written SQL, so the file
    // is of the current layout.
    TSqlDatabase db(file);
    CreateLayout(db, QStringLiteral("main"), table);
    // An immediate transaction takes the write lock at once and keeps every insert in one commit.
    TSqlTransaction tx(db, TSqlTransaction::Start::Immediate);
    TSqlStatement insert(db, table.name == QLatin1String("Programs")
                                 ? u"INSERT INTO Programs (ProgramName, Version, ProgramUrl) VALUES (?1, ?2, ?3)"_qs
                                 : u"INSERT INTO Sites (SiteName, HomeUrl, Notes) VALUES (?1, ?2, ?3)"_qs);
    TSqlStatement pages(db, QStringLiteral("PRAGMA page_count"));
    int i = 0;
    // The page count is read before every insert. The loop ends at the first point where at least
    // `rows` rows are in and the page count's divisibility by 8 matches `multipleOf32K`. With rows
    // = 150 and a 32 KiB multiple requested, rows are added past 150 until the count is divisible
    // by 8. The test checks the same rule against the file size.
    for (;; ++i) {
        pages.reset();
        pages.step();
        if (i >= rows && (pages.integer(0) % 8 == 0) == multipleOf32K)
            break;
        pages.reset();
        const QStringList values = generatedRow(table.name, i).split(u'|');
        insert.reset();
        for (int c = 0; c < 3; ++c) {
            // The text "NULL" becomes a real NULL, matching what dumpRows turns back into text.
            if (values[c] == QLatin1String("NULL"))
                insert.bindNull(c + 1);
            else
                insert.bind(c + 1, values[c]);
        }
        insert.run();
    }
    pages.reset();
    // Stores the row count the way the module stores it. repairKeepsRowsOffDamagedPages needs this
    // count to expect the "x of y rows" notice.
    WriteRowCount(db, QStringLiteral("main"), table);
    tx.commit();
    // The number of rows actually written, which can be more than `rows`.
    return i;
}

} // namespace

// Test slots are run by QtTest in declaration order. Each slot with a _data twin runs once for
// every row that twin adds.
class TstDM : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void freshFilesHaveTheCurrentLayout();
    void saveNewThenExisting();
    void nameWithSingleQuote();
    void loadProgram_data();
    void loadProgram();
    void programOnlyInTheSettingsKeepsItsValues();
    void deleteAndReAddKeepsStatusRows();
    void duplicateAddIsRefusedAndLaterSavesWork();
    void oldLayoutUpgradedOnce_data();
    void oldLayoutUpgradedOnce();
    void programsUpgradeKeepsEveryRow();
    void programsUpgradeOnAFullDisk();
    void damagedHeaderRepaired_data();
    void damagedHeaderRepaired();
    void damagedPageLosesOnlyItsRows_data();
    void damagedPageLosesOnlyItsRows();
    void damage_data();
    void damage();
    void eachPageDamagedInTurn();
    void repairKeepsRowsOffDamagedPages_data();
    void repairKeepsRowsOffDamagedPages();
    void foreignFileSetAside_data();
    void foreignFileSetAside();
    void writeWaitsForLock_data();
    void writeWaitsForLock();
    void lockAtStart_data();
    void lockAtStart();
    void lockDuringSave();
    void readOnly_data();
    void readOnly();
    void fixUpsClearOnlyMakerAccounts();
};

void TstDM::initTestCase()
{
    // Waits for other programs' locks end sooner than the program's 5 s.
    SetLockWaitMs(TestLockWaitMs);
}

// Starting in an empty folder must create every table file at its current layout without a dialog.
// ProgSite and Programs are at version 102 and the others at 101. Each file must have its column
// list from the table definition and a TableInfo Locale entry. The global DM1 must point at the
// live module.
void TstDM::freshFilesHaveTheCurrentLayout()
{
    TDataFixture f;
    TDM1 dm;
    QCOMPARE(DM1, &dm);
    QCOMPARE(dm.objectName(), QStringLiteral("DM1"));
    QVERIFY(f.dialogs.calls.isEmpty());
    for (const TTableDef *t : AllTables()) {
        const QString file = f.dir.file(t->fileName());
        QVERIFY2(dm.isOpen(*t), qPrintable(t->name));
        QCOMPARE(SqlValue(file, QStringLiteral("PRAGMA user_version")),
                 t == &ProgSiteTable() || t == &ProgramsTable() ? QStringLiteral("102") : QStringLiteral("101"));
        QCOMPARE(SqlColumn(file, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t->name)),
                 t->fieldNames());
        QCOMPARE(SqlValue(file, QStringLiteral("SELECT Value FROM TableInfo WHERE Name = 'Locale'")),
                 QStringLiteral("1033"));
    }
    const QString sites = f.dir.file(QStringLiteral("Sites.DAT"));
    const QStringList siteFields = SqlColumn(sites, QStringLiteral("SELECT name FROM pragma_table_info('Sites')"));
    QCOMPARE(siteFields.size(), 15);
    QCOMPARE(siteFields.last(), QStringLiteral("Dead"));
    const QString progSite = f.dir.file(QStringLiteral("ProgSite.DAT"));
    // The first five ProgSite columns are the 1.0 ones; the three after them are the later
    // additions that oldLayoutUpgradedOnce adds to old files.
    QCOMPARE(SqlColumn(progSite, QStringLiteral("SELECT name FROM pragma_table_info('ProgSite')")).mid(5),
             (QStringList{u"FileID"_qs, u"SubmittedDate"_qs, u"PublishedDate"_qs}));
    QCOMPARE(SqlColumn(progSite, QStringLiteral("SELECT name FROM pragma_index_info('SiteName')")),
             QStringList{QStringLiteral("SiteName")});
    QCOMPARE(SqlValue(progSite, QStringLiteral("SELECT Value FROM TableInfo WHERE Name = 'Description'")),
             QStringLiteral("ProgramSite"));
}

void TstDM::saveNewThenExisting()
{
    TDataFixture f;
    TDM1 dm;
    fillRecord(f.config, QStringLiteral("Tool"));
    const QStringList saved = record(f.config);
    // The first save of a name inserts a row; the second save of the same name, further down, must
    // update that row, so the count stays at one.
    dm.SaveProgram(QStringLiteral("Tool"));

    const QString file = f.dir.file(QStringLiteral("Programs.DAT"));
    QCOMPARE(SqlValue(file, QStringLiteral("SELECT count(*) FROM Programs")), QStringLiteral("1"));
    QCOMPARE(SqlValue(file, QStringLiteral("SELECT VersionDate FROM Programs")), QStringLiteral("2024-03-01"));
    // A ZeroDate expiry is stored as NULL, not as a date.
    QCOMPARE(SqlValue(file, QStringLiteral("SELECT ExpireDate IS NULL FROM Programs")), QStringLiteral("1"));
    QCOMPARE(SqlValue(file, QStringLiteral("SELECT Desc250 FROM Programs")), QStringLiteral("Line one\r\nLine two"));

    f.config.Version = QStringLiteral("2.2");
    f.config.ExpireDate = QDate(2025, 12, 31);
    dm.SaveProgram(QStringLiteral("Tool"));
    QCOMPARE(SqlValue(file, QStringLiteral("SELECT count(*) || ' ' || Version || ' ' || ExpireDate FROM Programs")),
             QStringLiteral("1 2.2 2025-12-31"));

    TConfig other;
    // Pointing AppConfig at a fresh record shows that LoadProgram fills whatever record AppConfig
    // names, with no values left over from the save. The pointer is set back at the end because
    // `other` dies on return.
    AppConfig = &other;
    dm.LoadProgram(QStringLiteral("Tool"));
    QStringList expected = saved;
    expected[1] = QStringLiteral("2.2");
    expected[13] = QStringLiteral("2025-12-31");
    // The loaded record equals the saved one, except for the two changed fields. Desc250 therefore
    // comes back with bare line feeds, although it is stored with CR LF.
    QCOMPARE(record(other), expected);
    AppConfig = &f.config;
}

void TstDM::nameWithSingleQuote()
{
    TDataFixture f;
    TDM1 dm;
    // The apostrophe is in the key itself, so saving, listing, loading and deleting all have to
    // handle it.
    const QString name = QStringLiteral("O'Brien Tool");
    fillRecord(f.config, name);
    dm.SaveProgram(name);
    dm.AddProgram(QStringLiteral("Other"));

    QStringList names;
    dm.LoadPrograms(names);
    QCOMPARE(names, (QStringList{name, QStringLiteral("Other")}));
    // Resetting the record first means the version checked below can only have come from the
    // table.
    f.config = TConfig();
    dm.LoadProgram(name);
    QCOMPARE(f.config.ProgramName, name);
    QCOMPARE(f.config.Version, QStringLiteral("2.1"));

    dm.DeleteProgram(name);
    dm.LoadPrograms(names);
    QCOMPARE(names, QStringList{QStringLiteral("Other")});
}

void TstDM::loadProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("current"); // the name AppConfig holds afterwards
    QTest::addColumn<bool>("stored");
    // `current` is the spelling stored in the table, whatever spelling was asked for. Matching
    // ignores letter case beyond ASCII too, so "ÜBERALL" finds "Überall". A missing name stays as
    // typed.
    QTest::newRow("as stored") << u"Tool"_qs << u"Tool"_qs << true;
    QTest::newRow("in another letter case") << u"tOOL"_qs << u"Tool"_qs << true;
    QTest::newRow("beyond ASCII") << u"ÜBERALL"_qs << u"Überall"_qs << true;
    QTest::newRow("missing") << u"Nowhere"_qs << u"Nowhere"_qs << false;
}

void TstDM::loadProgram()
{
    QFETCH(QString, name);
    QFETCH(QString, current);
    QFETCH(bool, stored);
    TDataFixture f;
    TDM1 dm;
    // Überall is saved with the FileSize of 123456, and Tool with 1233920. Loading Überall leaves
    // FileSizeK at "120" in the record, a stale value. Loading Tool must then replace it with
    // 1233920 / 1024 = 1205, not keep it.
    fillRecord(f.config, QStringLiteral("Überall"));
    dm.SaveProgram(f.config.ProgramName);
    fillRecord(f.config, QStringLiteral("Tool"));
    f.config.FileSize = QStringLiteral("1233920"); // 1205 KB
    dm.SaveProgram(f.config.ProgramName);
    dm.LoadProgram(QStringLiteral("Überall")); // the KB value of another size
    QCOMPARE(f.config.FileSizeK, QStringLiteral("120"));

    // Each LoadProgram must emit currentProgramChanged exactly once, whether or not the name has a
    // row.
    QSignalSpy changed(&dm, &TDM1::currentProgramChanged);
    dm.LoadProgram(name);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.config.ProgramName, current);
    QCOMPARE(dm.CurrentProgram(), current);
    QCOMPARE(dm.ProgramStored(), stored);
    if (!stored) {
        // A name without a row: that name and nothing else.
        QStringList expected(31);
        expected[0] = current;
        expected[7] = expected[13] = ZeroDate.toString(Qt::ISODate);
        QCOMPARE(record(f.config), expected);
        QCOMPARE(f.config.FileSizeK, QString());
    } else {
        QCOMPARE(f.config.Version, QStringLiteral("2.1"));
        QCOMPARE(f.config.FileSizeK, current == u"Tool"_qs ? u"1205"_qs : u"120"_qs);
    }
}

// A repair may lose the current program's row: its values from the settings
// are the only copy left, and stay current until saved again. No status is
// kept for it until then.
void TstDM::programOnlyInTheSettingsKeepsItsValues()
{
    TDataFixture f;
    {
        // This first module only creates the empty table files.
        TDM1 dm;
    }
    SqlExec(f.dir.file(QStringLiteral("Sites.DAT")), QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('Site A')"));
    // The settings name Tool with version 2.5, but Programs.DAT has no row for it, so the next
    // start must keep these values and say so in a notice.
    fillRecord(f.config, QStringLiteral("Tool"));
    f.config.Version = QStringLiteral("2.5");
    TDM1 dm;
    QCOMPARE(dm.notices(), QStringList{QStringLiteral("Tool is not in the program table; its details from the settings "
                                                      "file are shown. Save it to add it again.")});
    QCOMPARE(f.config.ProgramName, QStringLiteral("Tool"));
    QCOMPARE(f.config.Version, QStringLiteral("2.5"));
    QVERIFY(!dm.ProgramStored());
    // Choosing it again keeps what there is.
    dm.LoadProgram(QStringLiteral("TOOL"));
    QCOMPARE(f.config.Version, QStringLiteral("2.5"));

    const QString progSite = f.dir.file(QStringLiteral("ProgSite.DAT"));
    // Status changes for a program without a row are refused with an exception, and the Post below
    // writes no ProgSite row.
    try {
        dm.SetProgSiteFlag(QStringLiteral("Submitted"), true);
        QFAIL("ticked for a program without a row");
    } catch (const TException &e) {
        QCOMPARE(e.message(), QStringLiteral("Save the program first."));
    }
    QVERIFY_THROWS_EXCEPTION(TException, dm.SetProgSiteFileID(QStringLiteral("F1")));
    dm.Post();
    QCOMPARE(SqlValue(progSite, QStringLiteral("SELECT count(*) FROM ProgSite")), QStringLiteral("0"));
    QVERIFY(!dm.ProgSite().Submitted.value_or(false));

    // Once saved, the row holds the version from the settings, and ticking a status now writes a
    // ProgSite row.
    dm.SaveProgram(f.config.ProgramName);
    QVERIFY(dm.ProgramStored());
    QCOMPARE(SqlValue(f.dir.file(QStringLiteral("Programs.DAT")),
                      QStringLiteral("SELECT ProgramName || ' ' || Version FROM Programs")),
             QStringLiteral("Tool 2.5"));
    dm.SetProgSiteFlag(QStringLiteral("Submitted"), true);
    dm.Post();
    QCOMPARE(SqlValue(progSite, QStringLiteral("SELECT ProgramName || ' ' || Submitted FROM ProgSite")),
             QStringLiteral("Tool 1"));
    // Deleted, it stays current without a row.
    dm.DeleteProgram(QStringLiteral("tool"));
    QVERIFY(!dm.ProgramStored());
    QCOMPARE(f.config.Version, QStringLiteral("2.5"));
}

void TstDM::deleteAndReAddKeepsStatusRows()
{
    TDataFixture f;
    {
        TDM1 dm;
    }
    const QString progSite = f.dir.file(QStringLiteral("ProgSite.DAT"));
    // A status row that exists before its program does. It must survive the add, the delete and
    // the re-add unchanged.
    SqlExec(progSite, QStringLiteral("INSERT INTO ProgSite (ProgramName, SiteName, Submitted, Published, OldVersion, FileID) VALUES ('Tool', 'Site A', 1, 1, 0, 'F1')"));
    TDM1 dm;
    dm.AddProgram(QStringLiteral("Tool"));
    dm.DeleteProgram(QStringLiteral("Tool"));
    // Deleting a name that never existed must not throw.
    dm.DeleteProgram(QStringLiteral("Never there"));
    QStringList names;
    dm.LoadPrograms(names);
    QVERIFY(names.isEmpty());
    dm.AddProgram(QStringLiteral("Tool"));
    dm.LoadPrograms(names);
    QCOMPARE(names, QStringList{QStringLiteral("Tool")});
    // "110F1" is Submitted 1, Published 1, OldVersion 0 and FileID F1, concatenated, so the delete
    // did not touch the status row.
    QCOMPARE(SqlValue(progSite, QStringLiteral("SELECT Submitted || Published || OldVersion || FileID FROM ProgSite "
                                            "WHERE ProgramName = 'Tool'")),
             QStringLiteral("110F1"));
}

void TstDM::duplicateAddIsRefusedAndLaterSavesWork()
{
    TDataFixture f;
    TDM1 dm;
    dm.AddProgram(QStringLiteral("Tool"));
    // Refused with a clear message: a name that exists in any letter case,
    // and the empty name.
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("Tool"), QStringLiteral("A program named Tool exists already.")},
        {QStringLiteral("TOOL"), QStringLiteral("A program named Tool exists already.")},
        {QString(), QStringLiteral("Enter the program's name first.")},
        {QStringLiteral("  "), QStringLiteral("Enter the program's name first.")},
    };
    // Each refused name must throw EDatabaseError with its message. The message names the stored
    // spelling "Tool", even when "TOOL" was given. QFAIL ends the test if the add went through.
    for (const auto &[name, text] : refused) {
        try {
            dm.AddProgram(name);
            QFAIL(qPrintable(name));
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.message(), text);
        }
    }
    // An empty name is refused on save as well as on add.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm.SaveProgram(QString()));
    fillRecord(f.config, QStringLiteral("Tool"));
    // After the refused adds, saving the existing name updates it and saving a new name inserts
    // it; ORDER BY 1 gives the names sorted.
    dm.SaveProgram(QStringLiteral("Tool"));
    fillRecord(f.config, QStringLiteral("Second"));
    dm.SaveProgram(QStringLiteral("Second"));
    const QString file = f.dir.file(QStringLiteral("Programs.DAT"));
    QCOMPARE(SqlColumn(file, QStringLiteral("SELECT ProgramName || ' ' || Version FROM Programs ORDER BY 1")),
             (QStringList{QStringLiteral("Second 2.1"), QStringLiteral("Tool 2.1")}));
}

// The Programs table in the 1.1 layout with three rows: its columns, and a
// query that gives each row as one text.
struct TOldPrograms
{
    // The 28 column names of the 1.1 layout, in table order.
    QStringList columns;
    // A SELECT that gives each row as one '|'-joined text, with NULL read as empty, ordered by
    // name, so before and after can be compared as lists.
    QString rows;
};

TOldPrograms writeOldPrograms(const QString &file)
{
    const QStringList oldColumns = {
        u"ProgramName"_qs, u"Version"_qs, u"ProgramUrl"_qs, u"PurchaseUrl"_qs, u"PadUrl"_qs, u"Keywords"_qs,
        u"FileSize"_qs, u"VersionDate"_qs, u"Price"_qs, u"License"_qs, u"OS"_qs, u"Install"_qs,
        u"TrialPeriod"_qs, u"ExpireDate"_qs, u"ScreenShotUrl"_qs, u"IconUrl"_qs, u"Dl1"_qs, u"Dl2"_qs,
        u"Dl3"_qs, u"Dl4"_qs, u"SystemReq"_qs, u"Limitations"_qs, u"ReviewerNotes"_qs, u"Desc45"_qs,
        u"Desc80"_qs, u"Desc250"_qs, u"Desc450"_qs, u"Desc800"_qs};
    QStringList defs;
    for (const QString &c : oldColumns)
        defs << c + (c == u"ProgramName"_qs ? u" TEXT NOT NULL"_qs : u" TEXT"_qs);
    // ProgramName is NOT NULL and the primary key; user_version 101 marks the file as the 1.1
    // layout.
    QString sql = u"CREATE TABLE Programs (%1, PRIMARY KEY (ProgramName)); PRAGMA user_version = 101;"_qs.arg(
        defs.join(u", "));
    // Each value is "<column> <name>", so Beta's Desc450 is "Desc450 Beta". The two date columns
    // get one fixed ISO date, because they are read as dates.
    for (const QString &name : {u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs}) {
        QStringList values;
        for (const QString &c : oldColumns)
            values << (c == u"ProgramName"_qs                                ? u"'%1'"_qs.arg(name)
                       : c == u"VersionDate"_qs || c == u"ExpireDate"_qs ? u"'2001-02-03'"_qs
                                                                         : u"'%1 %2'"_qs.arg(c, name));
        sql += u"INSERT INTO Programs VALUES (%1);"_qs.arg(values.join(u", "));
    }
    SqlExec(file, sql);
    QStringList each;
    for (const QString &c : oldColumns)
        each << u"coalesce(%1, '')"_qs.arg(c);
    const QString rows = u"SELECT %1 FROM Programs ORDER BY 1"_qs.arg(each.join(u" || '|' || "));
    return {oldColumns, rows};
}

// A Programs.DAT of the 1.1 layout gains the PAD columns at its end; every
// row and value stays, and the new values read as empty until saved.
void TstDM::programsUpgradeKeepsEveryRow()
{
    TDataFixture f;
    const QString file = f.dir.file(QStringLiteral("Programs.DAT"));
    const auto [oldColumns, rows] = writeOldPrograms(file);
    const QStringList before = SqlColumn(file, rows);
    QCOMPARE(before.size(), 3);

    // Two starts in a row: the first upgrades 101 to 102 and appends the three new columns at the
    // end; the second must find 102 and leave the file as it is. Each start must keep every row
    // and value and raise no dialog or notice.
    for (int start = 0; start < 2; ++start) {
        TDM1 dm;
        QCOMPARE(f.dialogs.texts(), QStringList());
        QCOMPARE(dm.notices(), QStringList());
        QCOMPARE(SqlValue(file, u"PRAGMA user_version"_qs), u"102"_qs);
        QCOMPARE(SqlColumn(file, u"SELECT name FROM pragma_table_info('Programs')"_qs),
                 oldColumns + (QStringList{u"ReleaseStatus"_qs, u"Languages"_qs, u"CategoryClass"_qs}));
        QCOMPARE(SqlValue(file, u"SELECT count(*) FROM Programs"_qs), u"3"_qs);
        QCOMPARE(SqlColumn(file, rows), before);
        // Loading maps the old column names to record fields, for example VersionDate to FileDate,
        // and a new column reads as empty.
        dm.LoadProgram(u"Beta"_qs);
        QCOMPARE(f.config.Desc450, u"Desc450 Beta"_qs);
        QCOMPARE(f.config.FileDate, QDate(2001, 2, 3));
        QCOMPARE(f.config.Languages, QString());
    }
    // The new values are kept like the others.
    TDM1 dm;
    dm.LoadProgram(u"Gamma"_qs);
    f.config.Languages = u"English,French"_qs;
    dm.SaveProgram(u"Gamma"_qs);
    // Loading another program in between means the Languages value checked next can only come from
    // the table, not from the record left over from the save.
    dm.LoadProgram(u"Alpha"_qs);
    dm.LoadProgram(u"Gamma"_qs);
    QCOMPARE(f.config.Languages, u"English,French"_qs);
    QCOMPARE(f.config.Version, u"Version Gamma"_qs);
}

void TstDM::oldLayoutUpgradedOnce_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("oldLayout");
    QTest::addColumn<int>("oldVersion");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("addedValues");
    QTest::addColumn<QString>("newVersion");
    QTest::addColumn<QString>("description");
    // The 1.0 ProgSite columns. The 1.1 row adds FileID to them, and the two date columns are what
    // both upgrades to 102 add.
    const QString progSite10 = u"ProgramName TEXT NOT NULL, SiteName TEXT NOT NULL, Submitted INTEGER, "
                               "Published INTEGER, OldVersion INTEGER"_qs;
    const QString key = u", PRIMARY KEY (ProgramName, SiteName)"_qs;
    // Ticks from before the dates were kept stay ticked, without a date.
    QTest::newRow("ProgSite 1.0") << "ProgSite" << progSite10 + key << 100 << "'Tool', 'Site A', 1, 0, 1"
                                  << QStringList{u"FileID"_qs, u"SubmittedDate"_qs, u"PublishedDate"_qs}
                                  << "1|0|1|||" << "102" << "ProgramSite";
    // Here the last three old columns are Published 1, OldVersion 0 and FileID F-7, giving
    // "1|0|F-7" and then the two empty dates.
    QTest::newRow("ProgSite 1.1") << "ProgSite" << progSite10 + u", FileID TEXT"_qs + key << 101
                                  << "'Tool', 'Site A', 1, 1, 0, 'F-7'"
                                  << QStringList{u"SubmittedDate"_qs, u"PublishedDate"_qs} << "1|0|F-7||"
                                  << "102" << "ProgramSite";
    // Sites keeps none of its old columns in the comparison, so addedValues is just the new Dead
    // field, which reads 0.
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
    // The multi-argument arg() fills %1 to %3 at once, and the second arg() fills %4 with the
    // version number.
    SqlExec(file, QStringLiteral("CREATE TABLE %1 (%2); INSERT INTO %1 VALUES (%3); PRAGMA user_version = %4")
                   .arg(table, oldLayout, row)
                   .arg(oldVersion));
    if (table == QLatin1String("ProgSite"))
        SqlExec(file, QStringLiteral("CREATE INDEX SiteName ON ProgSite (SiteName)"));
    const QStringList oldFields = SqlColumn(file, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    // For ProgSite, this keeps the last three old columns; for Sites, mid(size) gives an empty
    // list.
    const QStringList kept = oldFields.mid(oldFields.size() - (table == QLatin1String("ProgSite") ? 3 : 0));

    // As in programsUpgradeKeepsEveryRow, the second start must find the file already upgraded and
    // change nothing.
    for (int start = 0; start < 2; ++start) {
        TDM1 dm;
        QCOMPARE(f.dialogs.texts(), QStringList());
        QCOMPARE(SqlValue(file, QStringLiteral("PRAGMA user_version")), newVersion);
        QCOMPARE(SqlColumn(file, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)),
                 oldFields + added);
        QCOMPARE(SqlValue(file, QStringLiteral("SELECT count(*) FROM %1").arg(table)), QStringLiteral("1"));
        QStringList values;
        for (const QString &field : kept + added)
            values << QStringLiteral("coalesce(%1, '')").arg(field);
        QCOMPARE(SqlValue(file, QStringLiteral("SELECT %1 FROM %2").arg(values.join(u" || '|' || "), table)),
                 addedValues);
        QCOMPARE(SqlValue(file, QStringLiteral("SELECT Value FROM TableInfo WHERE Name = 'Description'")), description);
    }
    if (table == QLatin1String("ProgSite")) {
        QCOMPARE(SqlValue(file, QStringLiteral("SELECT count(*) FROM pragma_index_list('ProgSite') WHERE name = 'SiteName'")),
                 QStringLiteral("1"));
        // The upgraded status reads as it did, without dates.
        f.config.ProgramName = u"Tool"_qs;
        // The site must exist in Sites.DAT for StatusRows to return the upgraded status for it.
        SqlExec(f.dir.file(u"Sites.DAT"_qs), u"INSERT INTO Sites (SiteName) VALUES ('Site A')"_qs);
        TDM1 dm;
        const QList<TSiteStatusRow> status = dm.StatusRows(u"Tool"_qs);
        QCOMPARE(status.size(), 1);
        QVERIFY(status[0].submitted);
        QVERIFY(!status[0].submittedOn.isValid());
        QVERIFY(!status[0].publishedOn.isValid());
    }
}

// An upgrade that cannot be written (a full disk) leaves the 1.1 file as it
// was, every row in it, and says so; the next start upgrades it.
void TstDM::programsUpgradeOnAFullDisk()
{
    TDataFixture f;
    { TDM1 first; } // every other file made
    const QString file = f.dir.file(QStringLiteral("Programs.DAT"));
    QVERIFY(QFile::remove(file));
    const auto [oldColumns, rows] = writeOldPrograms(file);
    const QStringList before = SqlColumn(file, rows);
    {
        // While `full` is alive, the upgrade cannot be written, as the expected notice shows. The
        // file must then be left at 101 with every row, and the next start, after the scope ends,
        // must upgrade it.
        TFileSizeLimit full(0);
        TDM1 dm;
        QCOMPARE(dm.notices(), QStringList{u"Programs.DAT cannot be read or written."_qs});
    }
    QCOMPARE(SqlValue(file, u"PRAGMA user_version"_qs), u"101"_qs);
    QCOMPARE(SqlColumn(file, rows), before);
    TDM1 dm;
    QCOMPARE(SqlValue(file, u"PRAGMA user_version"_qs), u"102"_qs);
    QCOMPARE(SqlColumn(file, rows), before);
}

void TstDM::damagedHeaderRepaired_data()
{
    QTest::addColumn<QByteArray>("header");
    // The first 100 bytes of an SQLite file are its header; one row zeroes them and the other
    // fills them from a seeded generator.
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
    // Only the header is overwritten; the rows further into the file are untouched.
    overwrite(file, 0, header);
    const QByteArray damaged = f.dir.read(QStringLiteral("Programs.DAT"));
    // Naming Beta as current makes the start load Beta from the repaired file.
    f.config.ProgramName = QStringLiteral("Beta");

    TDM1 dm;
    // A lost header alone must be repaired without a dialog or a notice, with all three programs
    // back. The damaged bytes are kept as Programs.DAT.damaged, and the new file is at 102 and
    // passes the integrity check.
    QCOMPARE(f.dialogs.texts(), QStringList());
    QCOMPARE(dm.notices(), QStringList());
    QStringList names;
    dm.LoadPrograms(names);
    QCOMPARE(names, (QStringList{u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs}));
    QCOMPARE(f.config.ProgramName, QStringLiteral("Beta"));
    QCOMPARE(f.config.Desc800, QString(2000, u'x'));
    QCOMPARE(f.dir.read(QStringLiteral("Programs.DAT.damaged")), damaged);
    QCOMPARE(SqlValue(file, QStringLiteral("PRAGMA user_version")), QStringLiteral("102"));
    QCOMPARE(SqlValue(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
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
    // 40 programs, each with a 1,200-character Desc800, fill more than four leaf pages, which the
    // test asserts before it damages one.
    const int total = 40;
    {
        TDM1 dm;
        for (int i = 0; i < total; ++i) {
            fillRecord(f.config, QStringLiteral("Program %1").arg(i, 2, 10, QLatin1Char('0')));
            f.config.Desc800 = QString(1200, QLatin1Char('a' + i % 26));
            dm.SaveProgram(f.config.ProgramName);
        }
    }
    const int pageSize = SqlValue(file, QStringLiteral("PRAGMA page_size")).toInt();
    // Leaves by their place in the tree, which is rowid order.
    const QStringList leaves = SqlColumn(
        file, QStringLiteral("SELECT pageno || ' ' || ncell FROM dbstat WHERE name = 'Programs' AND pagetype = 'leaf' "
                             "ORDER BY path"));
    QVERIFY(leaves.size() > 4);
    // The first leaf, the last leaf or the middle one, taken from the leaves in key order.
    const qsizetype at = leaf == QLatin1String("first") ? 0 : leaf == QLatin1String("last") ? leaves.size() - 1
                                                                                            : leaves.size() / 2;
    const qint64 victim = leaves[at].split(u' ')[0].toLongLong();
    // Pages are numbered from 1, so a 4,096-byte page number 7 starts at byte 24,576.
    const qint64 start = (victim - 1) * pageSize;
    // A cut keeps only 16 bytes of the victim page, so it and every page after it are lost.
    // Zeroing and garbage each hit only the victim page.
    if (cut)
        QVERIFY(QFile::resize(file, start + 16));
    else if (damage == QLatin1String("zeroed"))
        overwrite(file, start + 16, QByteArray(pageSize - 16, '\0'));
    else
        overwrite(file, start, QByteArray(pageSize, char(0xA5)));

    // With no current program, no "not in the program table" notice can join the one expected.
    f.config.ProgramName.clear(); // no current program whose row could be lost
    TDM1 dm;
    QCOMPARE(f.dialogs.texts(), QStringList());
    QStringList names;
    dm.LoadPrograms(names);
    // Rows went in in name order, so the leaves hold them in that order.
    QStringList expected;
    int row = 0;
    // Walks the leaves in key order, counting rows, and keeps the names on surviving pages. With a
    // cut, any leaf at or past the victim's page number is lost; otherwise only the victim is
    // lost.
    for (const QString &l : leaves) {
        const qint64 page = l.split(u' ')[0].toLongLong();
        const bool lost = cut ? page >= victim : page == victim;
        for (int n = l.split(u' ')[1].toInt(); n > 0; --n, ++row) {
            if (!lost)
                expected << QStringLiteral("Program %1").arg(row, 2, 10, QLatin1Char('0'));
        }
    }
    // Every row was counted, and at least one was lost, so the expected notice has a non-zero
    // count.
    QCOMPARE(row, total);
    QVERIFY(expected.size() < total);
    QCOMPARE(names, expected);
    QCOMPARE(dm.notices(), QStringList{QStringLiteral("Programs.DAT was damaged and has been repaired: %1 of %2 rows "
                                                      "could not be recovered; the damaged file is kept as "
                                                      "Programs.DAT.damaged.")
                                           .arg(total - expected.size())
                                           .arg(total)});
    for (const QString &name : names) {
        dm.LoadProgram(name);
        // mid(8) drops "Program ", so "Program 27" gives 27. Its notes must be 1,200 copies of 'a'
        // + 27 % 26 = 'b', proving each surviving row came back whole.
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
    QTest::newRow("header zeroed") << "header zeroed" << -1 << "" << "Sites.DAT.damaged";
    QTest::newRow("header garbage") << "header garbage" << -1 << "" << "Sites.DAT.damaged";
    QTest::newRow("first sector") << "first sector" << -1 << "" << "Sites.DAT.damaged";
    QTest::newRow("page 1 after the header") << "page 1" << -1 << "" << "Sites.DAT.damaged";
    QTest::newRow("leaf zeroed after its header") << "leaf zeroed" << -2 << "" << "Sites.DAT.damaged";
    QTest::newRow("text file") << "text" << 0 << unreadable.arg(u"Sites.DAT.damaged"_qs) << "Sites.DAT.damaged";
    QTest::newRow("zip") << "zip" << 0 << unreadable.arg(u"Sites.DAT.damaged"_qs) << "Sites.DAT.damaged";
    QTest::newRow("50 bytes") << "50 bytes" << 0 << unreadable.arg(u"Sites.DAT.damaged"_qs) << "Sites.DAT.damaged";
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
    // The untouched Sites.DAT bytes; each case damages a copy of them.
    const QByteArray pristine = makeTables(f);
    const QString file = f.dir.file(QStringLiteral("Sites.DAT"));
    const int pageSize = SqlValue(file, QStringLiteral("PRAGMA page_size")).toInt();
    QStringList sites;
    for (int i = 0; i < SiteCount; ++i)
        sites << siteName(i);

    QByteArray bytes = pristine;
    if (damage == QLatin1String("header zeroed")) {
        bytes.replace(0, 100, QByteArray(100, '\0'));
    } else if (damage == QLatin1String("header garbage")) {
        bytes.replace(0, 100, noise(100, 7));
    } else if (damage == QLatin1String("first sector")) {
        // 512 bytes covers the header and more of page 1.
        bytes.replace(0, 512, noise(512, 8));
    } else if (damage == QLatin1String("page 1")) {
        // Leaves the 100-byte header intact and replaces the rest of page 1.
        bytes.replace(100, pageSize - 100, noise(pageSize - 100, 9));
    } else if (damage == QLatin1String("leaf zeroed")) {
        const QList<TPage> pages = pagesOf(file);
        // The first Sites leaf at or past the middle of the page list, by page number. Its cells
        // are zeroed after the first 16 bytes, so only its rows can be lost.
        const auto leaf = std::find_if(pages.begin() + pages.size() / 2, pages.end(), [](const TPage &p) {
            return p.type == QLatin1String("leaf") && p.btree == QLatin1String("Sites");
        });
        QVERIFY(leaf != pages.end());
        bytes.replace((leaf->number - 1) * pageSize + 16, pageSize - 16, QByteArray(pageSize - 16, '\0'));
        // Removes from the highest index down, so the indices not yet removed still point at the
        // right names.
        for (qsizetype i = leaf->rows.size() - 1; i >= 0; --i)
            sites.removeAt(leaf->rows[i]);
        back = int(sites.size());
        // makeTables stores no row count, and the expected notice is the form without a total.
        notice = lostRowsNotice(back).mid(9);
    } else if (damage.startsWith(QLatin1String("text"))) {
        bytes = "Programs, sites and notes\r\nkept as text\r\n";
        // An existing Sites.DAT.damaged must be left alone, so the damaged file is kept under the
        // next free name, Sites.DAT.damaged.2.
        if (damage.endsWith(QLatin1String("there")))
            f.dir.write(QStringLiteral("Sites.DAT.damaged"), "an earlier one");
    } else if (damage == QLatin1String("zip")) {
        bytes = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'); // an empty archive
    } else if (damage == QLatin1String("50 bytes")) {
        bytes = noise(50, 10);
    }
    if (damage == QLatin1String("folder")) {
        QVERIFY(QFile::remove(file));
        // A folder with a file inside, in place of the table file. The module must move it aside
        // as a whole.
        QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("Sites.DAT/inside")));
    } else {
        f.dir.write(QStringLiteral("Sites.DAT"), bytes);
    }
    // `back` of 0 means the table was replaced by an empty one, so no sites come back.
    if (back == 0)
        sites.clear();

    checkStart(f, sites, notice.isEmpty() ? QStringList() : QStringList{QStringLiteral("Sites.DAT") + notice});
    if (damage == QLatin1String("folder"))
        QVERIFY(QFileInfo(f.dir.file(kept)).isDir() && QFileInfo::exists(f.dir.file(kept + u"/inside"_qs)));
    else
        QCOMPARE(f.dir.read(kept), bytes);
    // The repaired file opens without a word at the next start.
    f.dialogs.calls.clear();
    // Clearing the recorded dialogs lets the second start be checked on its own: the repaired file
    // must open silently with the same sites.
    checkStart(f, sites, {});
}

void TstDM::eachPageDamagedInTurn()
{
    TDataFixture f;
    const QByteArray pristine = makeTables(f);
    const QString file = f.dir.file(QStringLiteral("Sites.DAT"));
    const qint64 pageSize = SqlValue(file, QStringLiteral("PRAGMA page_size")).toInt();
    const QList<TPage> pages = pagesOf(file);
    // dbstat must list every page of the file, so every page is damaged once.
    QCOMPARE(pages.size(), pristine.size() / pageSize);
    QVERIFY(std::any_of(pages.begin(), pages.end(), [](const TPage &p) { return p.type == u"overflow"_qs; }));
    for (const TPage &page : pages) {
        const QByteArray garbage = noise(pageSize, quint32(page.number));
        // Each turn starts from the pristine bytes with just this one page replaced by noise
        // seeded with its number. Removing the last turn's copy makes the existence check below
        // fresh.
        f.dir.write(QStringLiteral("Sites.DAT"), QByteArray(pristine).replace((page.number - 1) * pageSize, pageSize, garbage));
        QFile::remove(file + QStringLiteral(".damaged"));
        QStringList sites;
        for (int i = 0; i < SiteCount; ++i) {
            if (!page.rows.contains(i))
                sites << siteName(i);
        }
        const QString what = QStringLiteral("page %1 (%2 of %3)").arg(page.number).arg(page.type, page.btree);
        TDM1 dm;
        QVERIFY2(dm.isOpen(ProgramsTable()) && dm.isOpen(ProgSiteTable()) && dm.isOpen(SitesTable()), qPrintable(what));
        QVERIFY2(QFile::exists(file + QStringLiteral(".damaged")), qPrintable(what));
        // Pages that hold no Sites rows, such as the schema, index, TableInfo or internal pages,
        // must be repaired with every site back and no notice.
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
            // The count in the notice is the number of sites the module lists, including a row
            // with damaged notes.
            QVERIFY2(dm.notices() == QStringList{lostRowsNotice(dm.SiteNames().size())},
                     qPrintable(what + u": "_qs + dm.notices().join(u'|')));
        }
    }
}

void TstDM::repairKeepsRowsOffDamagedPages_data()
{
    // The table; how many rows it holds at least; whether its size is a
    // multiple of 32 KiB (rows are added until it is, or is not); the
    // damage: pages zeroed, or the file cut to a number of pages.
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("multipleOf32K");
    QTest::addColumn<QString>("damage");
    QTest::newRow("Sites, 32 KiB multiple, a leaf") << "Sites" << 2000 << true << "leaf";
    QTest::newRow("Sites, a leaf") << "Sites" << 2000 << false << "leaf";
    QTest::newRow("Sites, small, 32 KiB multiple, a leaf") << "Sites" << 150 << true << "leaf";
    QTest::newRow("Programs, 32 KiB multiple, the root") << "Programs" << 2000 << true << "root";
    QTest::newRow("Programs, 32 KiB multiple, a leaf") << "Programs" << 2000 << true << "leaf";
    QTest::newRow("Programs, the root and a leaf") << "Programs" << 2000 << false << "root and leaf";
    QTest::newRow("Sites, 32 KiB multiple, the root and a leaf") << "Sites" << 2000 << true << "root and leaf";
    QTest::newRow("Sites, cut at a 32 KiB boundary") << "Sites" << 2000 << true << "cut at 32 KiB";
    QTest::newRow("Programs, cut at a 32 KiB boundary") << "Programs" << 2000 << false << "cut at 32 KiB";
    QTest::newRow("Sites, cut to 3 pages") << "Sites" << 2000 << true << "cut to 3";
    QTest::newRow("Sites, cut to 5 pages") << "Sites" << 2000 << false << "cut to 5";
}

void TstDM::repairKeepsRowsOffDamagedPages()
{
    QFETCH(QString, table);
    QFETCH(int, rows);
    QFETCH(bool, multipleOf32K);
    QFETCH(QString, damage);
    const TTableDef &def = table == QLatin1String("Programs") ? ProgramsTable() : SitesTable();
    TDataFixture f;
    const QString file = f.dir.file(def.fileName());
    // `total` is the number of rows written, which can be more than `rows`.
    const int total = writeGeneratedTable(file, def, rows, multipleOf32K);
    // A starter catalogue, which must not fill a site table that the repair emptied.
    QVERIFY(QDir().mkpath(QFileInfo(StarterCatalogue()).path()));
    QFile starter(StarterCatalogue());
    QVERIFY(starter.open(QIODevice::WriteOnly));
    starter.write("Starter Site,http://starter.example/,,,True,False,False,US,3,False\r\n");
    starter.close();

    const int pageSize = SqlValue(file, QStringLiteral("PRAGMA page_size")).toInt();
    const qint64 pages = QFileInfo(file).size() / pageSize;
    // The file's page count must match the requested divisibility by 8.
    QCOMPARE(pages % 8 == 0, multipleOf32K);
    // The table's root page must be internal, so the tree has more than one level and losing the
    // root leaves the leaves readable. The TableInfo root decides whether the stored row count
    // survives a cut.
    const qint64 root = SqlValue(file, QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = '%1'").arg(table)).toLongLong();
    const qint64 infoRoot = SqlValue(file, QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'TableInfo'")).toLongLong();
    QCOMPARE(SqlValue(file, QStringLiteral("SELECT pagetype FROM dbstat WHERE pageno = %1").arg(root)), u"internal"_qs);
    // The leaves in key order, which is the order of the rows.
    const QStringList leaves = SqlColumn(
        file, QStringLiteral("SELECT pageno || ' ' || ncell FROM dbstat WHERE name = '%1' AND pagetype = 'leaf' ORDER BY path").arg(table));
    const qint64 middleLeaf = leaves[leaves.size() / 2].section(u' ', 0, 0).toLongLong();

    QSet<qint64> lostPages;
    qint64 keep = pages;
    if (damage.startsWith(QLatin1String("cut"))) {
        // Cutting at a 32 KiB boundary keeps half the pages, rounded down to a multiple of 8: 250
        // pages become 125 and then 120. "cut to 3" keeps three pages.
        keep = damage == QLatin1String("cut at 32 KiB") ? pages / 2 / 8 * 8 : damage.section(u' ', -1).toLongLong();
        QVERIFY(QFile::resize(file, keep * pageSize));
    } else {
        QList<qint64> zeroed;
        if (damage.contains(QLatin1String("root")))
            zeroed << root;
        if (damage.contains(QLatin1String("leaf")))
            zeroed << middleLeaf;
        for (qint64 page : zeroed) {
            // A zeroed root loses no rows of its own: the rows are rebuilt from the leaves, so
            // only a zeroed leaf removes rows from the expected list.
            overwrite(file, (page - 1) * pageSize, QByteArray(pageSize, '\0'));
            lostPages << page;
        }
    }
    QStringList expected;
    int row = 0;
    for (const QString &leaf : leaves) {
        const qint64 page = leaf.section(u' ', 0, 0).toLongLong();
        for (int n = leaf.section(u' ', 1, 1).toInt(); n > 0; --n, ++row) {
            // A leaf survives when it is within the kept pages, numbered from 1, and was not
            // zeroed.
            if (page <= keep && !lostPages.contains(page))
                expected << generatedRow(table, row);
        }
    }
    QCOMPARE(row, total);
    const QByteArray damaged = f.dir.read(def.fileName());

    TDM1 dm;
    QCOMPARE(f.dialogs.texts(), QStringList());
    QVERIFY(dm.isOpen(def));
    // The rows in the repaired file must be exactly the survivors, in their original order and
    // with their NULLs.
    QCOMPARE(dumpRows(file, table), expected);
    QStringList names;
    if (table == QLatin1String("Programs"))
        dm.LoadPrograms(names);
    else
        names = dm.SiteNames();
    QCOMPARE(names.size(), expected.size());
    const qsizetype lost = total - expected.size();
    QStringList notices;
    // When TableInfo's root page survives the cut, the stored count gives the "x of y rows"
    // notice; a zeroed root alone loses no rows and gives no notice at all. The copy is kept as
    // .damaged either way, and the stored count is rewritten to the number of survivors.
    if (lost > 0 && infoRoot <= keep)
        notices << QStringLiteral("%1 was damaged and has been repaired: %2 of %3 rows could not be recovered; the "
                                  "damaged file is kept as %1.damaged.")
                       .arg(def.fileName(), QLocale().toString(lost), QLocale().toString(total));
    else if (lost > 0) // the count went with the cut pages
        notices << QStringLiteral("%1 was damaged and has been repaired, but not every row could be read: %2 came "
                                  "back. The damaged file is kept as %1.damaged.")
                       .arg(def.fileName(), QLocale().toString(expected.size()));
    QCOMPARE(dm.notices(), notices);
    QCOMPARE(f.dir.read(def.fileName() + u".damaged"_qs), damaged);
    QCOMPARE(SqlValue(file, QStringLiteral("SELECT Value FROM TableInfo WHERE Name = 'Rows'")),
             QString::number(expected.size()));
}

void TstDM::foreignFileSetAside_data()
{
    // The file, made by the statements; what the notice says it holds (empty:
    // the file is used, without a notice).
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("holds");
    // `holds` names the table and columns found in the foreign file, in the form the notice uses.
    QTest::newRow("other database") << "ProgSite.DAT" << "CREATE TABLE Orders (id INTEGER, total REAL)"
                                    << "Orders (id, total)";
    QTest::newRow("Programs of other columns")
        << "Programs.DAT"
        << "CREATE TABLE Programs (id INTEGER PRIMARY KEY, name TEXT, price TEXT); "
           "INSERT INTO Programs VALUES (1, 'Spreadsheet', '10')"
        << "Programs (id, name, price)";
    QTest::newRow("Sites of other columns")
        << "Sites.DAT" << "CREATE TABLE Sites (SiteName TEXT PRIMARY KEY, Url TEXT); INSERT INTO Sites VALUES ('A', 'x')"
        << "Sites (SiteName, Url)";
    QTest::newRow("Sites.DAT saved as Programs.DAT")
        << "Programs.DAT" << "copy of Sites.DAT"
        << u"Sites (%1)"_qs.arg(SitesTable().fieldNames().join(u", "_qs));
    // A database with no tables, even at an unknown user_version, is used as it is, without a
    // notice.
    QTest::newRow("empty database") << "Sites.DAT" << "PRAGMA user_version = 7" << "";
    // A 1.0 ProgSite with user_version 0 is recognised by its columns and upgraded, not set aside.
    QTest::newRow("1.0 ProgSite without a version")
        << "ProgSite.DAT"
        << "CREATE TABLE ProgSite (ProgramName TEXT NOT NULL, SiteName TEXT NOT NULL, Submitted INTEGER, "
           "Published INTEGER, OldVersion INTEGER, PRIMARY KEY (ProgramName, SiteName))"
        << "";
}

void TstDM::foreignFileSetAside()
{
    QFETCH(QString, file);
    QFETCH(QString, sql);
    QFETCH(QString, holds);
    TDataFixture f;
    // Every file first holds a proper table with Tool, and then one of them is replaced by the
    // foreign file.
    saveTool(f);
    QVERIFY(QFile::remove(f.dir.file(file)));
    if (sql == QLatin1String("copy of Sites.DAT"))
        QVERIFY(QFile::copy(f.dir.file(QStringLiteral("Sites.DAT")), f.dir.file(file)));
    else
        SqlExec(f.dir.file(file), sql);
    const QByteArray foreign = f.dir.read(file);
    f.config.ProgramName = QStringLiteral("Tool");

    TDM1 dm;
    QCOMPARE(f.dialogs.texts(), QStringList());
    QStringList notices;
    if (!holds.isEmpty())
        notices << QStringLiteral("%1 is not a table file of this program: it holds %2. It is kept as %1.damaged "
                                  "and an empty table was created in its place.")
                       .arg(file, holds);
    // The current program lost its row with the file set aside.
    const bool programsSetAside = file == QLatin1String("Programs.DAT");
    // Setting Programs.DAT aside also loses Tool's row, so the settings notice follows the
    // set-aside notice.
    if (programsSetAside)
        notices << QStringLiteral("Tool is not in the program table; its details from the settings file are shown. "
                                  "Save it to add it again.");
    QCOMPARE(dm.notices(), notices);
    for (const TTableDef *table : AllTables())
        QVERIFY2(dm.isOpen(*table), qPrintable(table->name));
    if (!holds.isEmpty())
        QCOMPARE(f.dir.read(file + u".damaged"_qs), foreign);
    QStringList programs;
    dm.LoadPrograms(programs);
    QCOMPARE(programs, programsSetAside ? QStringList() : QStringList{QStringLiteral("Tool")});
    QCOMPARE(dm.SiteNames(), QStringList());
    // Every table takes a write.
    if (programsSetAside)
        dm.SaveProgram(QStringLiteral("Tool"));
    SqlExec(f.dir.file(QStringLiteral("Sites.DAT")), QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('B')"));
    dm.RefreshData();
    QCOMPARE(dm.SiteNames(), QStringList{QStringLiteral("B")});
    dm.SetProgSiteFlag(QStringLiteral("Submitted"), true);
    dm.SetProgSiteFileID(QStringLiteral("F1"));
    dm.Post();
    QCOMPARE(SqlValue(f.dir.file(QStringLiteral("ProgSite.DAT")), QStringLiteral("SELECT FileID FROM ProgSite")), u"F1"_qs);
    // The replaced file must end at the current layout version of its table, including the empty
    // database that had version 7.
    QCOMPARE(SqlValue(f.dir.file(file), QStringLiteral("PRAGMA user_version")),
             file == QLatin1String("Sites.DAT") ? u"101"_qs : u"102"_qs);
}

void TstDM::lockAtStart_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QString>("notice");
    // An exclusive lock released within the wait lets the start go on normally. One held
    // throughout leaves Programs.DAT closed, with the "in use" notice.
    QTest::newRow("Programs.DAT written briefly") << "Programs.DAT" << "BEGIN EXCLUSIVE" << ShortLockMs << "";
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
    saveTool(f);
    const QString sites = f.dir.file(QStringLiteral("Sites.DAT"));
    // A login that the start-up fix-ups clear, so the final check shows whether they ran.
    SqlExec(sites, QStringLiteral("INSERT INTO Sites (SiteName, Username, Password) VALUES ('A', 'kelsprint', 'x')"));
    // A marker value: it becomes 2.1 only if the start loaded Tool from Programs.DAT.
    f.config.Version = QStringLiteral("from the settings");

    TLockHolder lock(f.dir.file(file), sql, holdMs);
    TDM1 dm;
    QCOMPARE(f.dialogs.calls.size(), 0);
    QCOMPARE(dm.notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
    QVERIFY(dm.isOpen(SitesTable()) && dm.isOpen(ProgSiteTable()));
    // Only Programs.DAT can be left closed; the other two tables open whatever is locked.
    QCOMPARE(dm.isOpen(ProgramsTable()), notice.isEmpty());
    QCOMPARE(dm.SiteNames(), QStringList{QStringLiteral("A")});
    if (notice.isEmpty()) {
        QCOMPARE(f.config.Version, QStringLiteral("2.1"));
    } else {
        // The program's values from the settings stay; using the table says why it cannot be used.
        QCOMPARE(f.config.Version, QStringLiteral("from the settings"));
        QStringList names;
        // A closed table throws the same text as its notice when it is used.
        try {
            dm.LoadPrograms(names);
            QFAIL("A closed table was read");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.message(), notice);
        }
    }
    // A read lock on Sites.DAT held throughout stops the fix-ups' write, so the login stays; the
    // Programs cases clear it.
    const bool cleared = file != QLatin1String("Sites.DAT");
    QCOMPARE(SqlValue(sites, QStringLiteral("SELECT Username FROM Sites")),
             cleared ? QString() : QStringLiteral("kelsprint"));
}

void TstDM::lockDuringSave()
{
    TDataFixture f;
    TDM1 dm;
    fillRecord(f.config, QStringLiteral("Tool"));
    const QString programs = f.dir.file(QStringLiteral("Programs.DAT"));
    {
        // A short exclusive lock makes the save wait, and then the save succeeds.
        TLockHolder lock(programs, QStringLiteral("BEGIN EXCLUSIVE"), ShortLockMs);
        dm.SaveProgram(QStringLiteral("Tool"));
    }
    QCOMPARE(SqlValue(programs, QStringLiteral("SELECT count(*) FROM Programs")), QStringLiteral("1"));

    // Declared after the module and the fixture, so the lock is released first when the test
    // returns.
    TLockHolder lock(programs, QStringLiteral("BEGIN EXCLUSIVE"), 60000);
    f.config.Version = QStringLiteral("2.2");
    try {
        dm.SaveProgram(QStringLiteral("Tool"));
        QFAIL("Saved into a locked file");
    } catch (const EDatabaseError &e) {
        QCOMPARE(e.message(), QStringLiteral("Programs.DAT is in use by another program."));
    }
}

void TstDM::writeWaitsForLock_data()
{
    // The file another program is writing (it holds the write lock for
    // holdMs), and what the program writes meanwhile.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("write");
    QTest::addColumn<int>("holdMs");
    QTest::newRow("save a program") << "Programs.DAT" << "save" << ShortLockMs;
    QTest::newRow("add a program") << "Programs.DAT" << "add" << ShortLockMs;
    QTest::newRow("tick a status") << "ProgSite.DAT" << "tick" << ShortLockMs;
    QTest::newRow("edit a site's notes") << "Sites.DAT" << "notes" << ShortLockMs;
    QTest::newRow("upgrade a 1.0 layout at start") << "ProgSite.DAT" << "start" << ShortLockMs;
    QTest::newRow("save a program, locked past the wait") << "Programs.DAT" << "save" << 60000;
}

void TstDM::writeWaitsForLock()
{
    QFETCH(QString, file);
    QFETCH(QString, write);
    QFETCH(int, holdMs);
    TDataFixture f;
    saveTool(f);
    const QString path = f.dir.file(file);
    SqlExec(f.dir.file(QStringLiteral("Sites.DAT")), QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('A')"));
    // std::optional lets the module be built either before the lock or, in the "start" case, while
    // the lock is held, so that the start-up upgrade is what has to wait.
    std::optional<TDM1> dm;
    if (write == QLatin1String("start")) {
        QVERIFY(QFile::remove(path));
        // ProgSite.DAT in the 1.0 layout at version 100, which the next start must upgrade while
        // another connection holds the write lock.
        SqlExec(path, QStringLiteral("CREATE TABLE ProgSite (ProgramName TEXT NOT NULL, SiteName TEXT NOT NULL, "
                                     "Submitted INTEGER, Published INTEGER, OldVersion INTEGER, "
                                     "PRIMARY KEY (ProgramName, SiteName)); PRAGMA user_version = 100"));
    } else {
        dm.emplace();
    }
    f.config.Version = QStringLiteral("2.2");

    // BEGIN IMMEDIATE takes the write lock while other connections can still read.
    TLockHolder lock(path, QStringLiteral("BEGIN IMMEDIATE"), holdMs);
    try {
        if (write == QLatin1String("save")) {
            dm->SaveProgram(QStringLiteral("Tool"));
        } else if (write == QLatin1String("add")) {
            dm->AddProgram(QStringLiteral("Second"));
        } else if (write == QLatin1String("tick")) {
            dm->SetProgSiteFlag(QStringLiteral("Submitted"), true);
            dm->Post();
        } else if (write == QLatin1String("notes")) {
            dm->SetSiteText(QStringLiteral("UserNotes"), QStringLiteral("mine"));
            dm->Post();
        } else {
            dm.emplace();
            QCOMPARE(dm->notices(), QStringList());
        }
        // Reaching this line means the write succeeded, which is right only when the hold ended
        // within the module's wait.
        QVERIFY2(holdMs < LockWaitMs(), "written into a file locked throughout");
    } catch (const EDatabaseError &e) {
        // A failure is right only when the hold outlasts the wait, and its text must name the
        // locked file.
        QVERIFY2(holdMs > LockWaitMs(), qPrintable(e.message()));
        QCOMPARE(e.message(), file + QStringLiteral(" is in use by another program."));
        return;
    }
    // Each case reads back what it wrote: the new version, two programs (Tool and Second), the
    // tick, the notes, or the upgraded ProgSite columns.
    const QString written = write == QLatin1String("save")    ? u"SELECT Version FROM Programs"_qs
                            : write == QLatin1String("add")   ? u"SELECT count(*) FROM Programs"_qs
                            : write == QLatin1String("tick")  ? u"SELECT Submitted FROM ProgSite"_qs
                            : write == QLatin1String("notes") ? u"SELECT UserNotes FROM Sites"_qs
                                                              : u"SELECT group_concat(name) FROM pragma_table_info('ProgSite')"_qs;
    const QString value = write == QLatin1String("save")    ? u"2.2"_qs
                          : write == QLatin1String("add")   ? u"2"_qs
                          : write == QLatin1String("tick")  ? u"1"_qs
                          : write == QLatin1String("notes") ? u"mine"_qs
                                                            : ProgSiteTable().fieldNames().join(u',');
    QCOMPARE(SqlValue(path, written), value);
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
    saveTool(f);
    const QString sites = f.dir.file(QStringLiteral("Sites.DAT"));
    if (setup.contains(QLatin1String("Programs.DAT missing")))
        QVERIFY(QFile::remove(f.dir.file(QStringLiteral("Programs.DAT"))));
    if (setup.contains(QLatin1String("Sites.DAT damaged")))
        overwrite(sites, 0, noise(100, 5));
    if (setup.contains(QLatin1String("Sites.DAT a folder"))) {
        QVERIFY(QFile::remove(sites));
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("Sites.DAT")));
    }
    // Either the working folder becomes read and traverse only, so its files can still be opened,
    // or Programs.DAT alone becomes read-only.
    const QString chmodded = setup == QLatin1String("file") ? f.dir.file(QStringLiteral("Programs.DAT")) : f.dir.path();
    const QFile::Permissions before = QFile::permissions(chmodded);
    QVERIFY(QFile::setPermissions(chmodded, QFile::ReadOwner | (setup == QLatin1String("file") ? QFile::Permissions()
                                                                                                : QFile::ExeOwner)));
    // Restores the permissions however the test ends, so the fixture can remove its folder.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(chmodded, before); });
    const QByteArray sitesBefore = QFileInfo(sites).isFile() ? f.dir.read(QStringLiteral("Sites.DAT")) : QByteArray();

    TPermissionsHold hold;
    TDM1 dm;
    QCOMPARE(dm.notices(), notice.isEmpty() ? QStringList() : QStringList{notice.arg(f.dir.path())});
    // An empty saveError means Programs.DAT is expected to be closed, and the test ends after the
    // open checks.
    QCOMPARE(dm.isOpen(ProgramsTable()), !saveError.isEmpty());
    QCOMPARE(dm.isOpen(SitesTable()), !setup.contains(QLatin1String("Sites.DAT")));
    QVERIFY(dm.isOpen(ProgSiteTable()));
    // A damaged Sites.DAT that cannot be repaired must be left byte for byte as it was.
    if (QFileInfo(sites).isFile())
        QCOMPARE(f.dir.read(QStringLiteral("Sites.DAT")), sitesBefore);
    if (saveError.isEmpty())
        return;
    QStringList names;
    dm.LoadPrograms(names);
    QCOMPARE(names, QStringList{QStringLiteral("Tool")});
    f.config.Version = QStringLiteral("2.2");
    try {
        // With the table open for reading, a save must throw the read-only message, not fail
        // silently.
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
    // The first group has logins that the start-up fix-ups must clear, and notes that they must
    // clear. The last group holds near matches that must stay, and one all-empty row. No case
    // clears both.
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
        // This first module only creates the table files; the next start runs the fix-ups over the
        // inserted rows.
        TDM1 dm;
    }
    const QString sites = f.dir.file(QStringLiteral("Sites.DAT"));
    {
        TSqlDatabase db(sites);
        TSqlStatement insert(db, QStringLiteral("INSERT INTO Sites (SiteName, Username, Password, UserNotes) "
                                                "VALUES (?1, ?2, ?3, ?4)"));
        int n = 0;
        for (const Case &c : cases) {
            insert.reset();
            // SiteName is the case index as text, so the rows can be read back in case order with
            // CAST.
            insert.bind(1, QString::number(n++))
                .bind(2, QString::fromLatin1(c.username))
                .bind(3, QString::fromLatin1(c.password))
                .bind(4, QString::fromLatin1(c.notes))
                .run();
        }
    }
    TDM1 dm;
    QCOMPARE(f.dialogs.texts(), QStringList());
    // Any NULL would make the whole concatenation NULL, so the expected texts require cleared
    // fields to be empty strings. A cleared login reads as "|".
    const QStringList rows = SqlColumn(sites, QStringLiteral("SELECT Username || '|' || Password || '|' || UserNotes "
                                                          "FROM Sites ORDER BY CAST(SiteName AS INTEGER)"));
    QCOMPARE(rows.size(), int(std::size(cases)));
    for (int i = 0; i < rows.size(); ++i) {
        const Case &c = cases[i];
        const QString login = c.loginCleared ? QStringLiteral("|")
                                             : QLatin1String(c.username) + u'|' + QLatin1String(c.password);
        const QString notes = c.notesCleared ? QString() : QString::fromLatin1(c.notes);
        const QString expected = login + u'|' + notes;
        QCOMPARE(rows[i], expected);
    }
}

// Runs the suite with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstDM)
#include "tst_dm.moc"
