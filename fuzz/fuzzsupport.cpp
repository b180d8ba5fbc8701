/*
 * Helpers shared by the fuzz targets: a lasting application object, checked file writes, and
 * read-only SQLite views of a table file's rows and integrity. UpdateSitesFrom builds a data
 * fixture and seeds a starter catalogue of three sites. It then writes the input as the downloaded
 * archive, runs TDM1::UpdateSites and checks the invariants with FUZZ_CHECK. FuzzServer hands out
 * a test server and replaces it after a fixed number of uses.
 */
#include "fuzzsupport.h"

#include "fuzztarget.h"

#include "appdir.h"
#include "datafixture.h"
#include "dm.h"
#include "errors.h"
#include "httptestserver.h"
#include "sqlite.h"
#include "tables.h"

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

void FuzzCoreApplication(int *argc, char ***argv)
{
    // Kept for the whole run; never deleted.
    static auto *app = new QCoreApplication(*argc, *argv);
    Q_UNUSED(app);
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write ends the run as well as a failed open.
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

QStringList TableRows(const QString &file, const QString &table)
{
    TSqlDatabase db(file, TSqlDatabase::Mode::ReadOnly);
    // Ordering by rowid gives a stable order, so the before and after lists compare element by
    // element.
    TSqlStatement q(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
    QStringList rows;
    while (q.step()) {
        QStringList columns;
        for (int c = 0; c < q.columnCount(); ++c)
            columns << (q.isNull(c) ? QStringLiteral("NULL") : q.value(c).toString());
        rows << columns.join(u'|');
    }
    return rows;
}

QString Integrity(const QString &file)
{
    TSqlDatabase db(file, TSqlDatabase::Mode::ReadOnly);
    TSqlStatement q(db, QStringLiteral("PRAGMA integrity_check"));
    // Only the first row is read. A sound file gives the single row "ok", and no row gives an
    // empty string.
    return q.step() ? q.text(0) : QString();
}

namespace {

// Three CR LF rows, with a quoted field holding a comma and doubled quotes, and several empty
// fields.
const QByteArray StarterSites =
    "Alpha Downloads,http://alpha.example.com,http://alpha.example.com/submit,\"Needs a PAD file, \"\"valid\"\"\","
    "True,True,False,US,4,False\r\n"
    "Beta Soft,http://beta.example.com,,Manual form,False,False,False,DE,,False\r\n"
    "Gamma Files,http://gamma.example.com,http://gamma.example.com/pad,,False,True,True,,2,True\r\n";

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

void UpdateSitesFrom(const QByteArray &archive)
{
    TDataFixture fixture;
    // The directory is made first because WriteBytes does not create directories.
    QDir().mkpath(ShareDir() + QStringLiteral("catalogue"));
    WriteBytes(StarterCatalogue(), StarterSites);
    TDM1 dm;
    const QString table = fixture.dir.file(SitesTable().fileName());
    const QStringList before = TableRows(table, SitesTable().name);
    // Three rows here means that building the data module filled the table from the starter
    // catalogue.
    FUZZ_CHECK(before.size() == 3);

    WriteBytes(AppDir() + QStringLiteral("sites.zip"), archive);
    bool committed = false;
    try {
        // A TException is an accepted outcome for bad input; committed then stays false, and only
        // the checks below decide the run.
        committed = dm.UpdateSites();
    } catch (const TException &) {
    }

    FUZZ_CHECK(Integrity(table) == QLatin1String("ok"));
    const QStringList after = TableRows(table, SitesTable().name);
    if (!committed)
        FUZZ_CHECK(after == before);
    FUZZ_CHECK(after.size() >= before.size());
    // Each starter site appears exactly once, so no update may drop or duplicate it.
    for (const QString &name : {QStringLiteral("Alpha Downloads"), QStringLiteral("Beta Soft"),
                                QStringLiteral("Gamma Files")})
        FUZZ_CHECK(SqlValue(table, QStringLiteral("SELECT count(*) FROM \"Sites\" WHERE \"SiteName\" = '%1'")
                                       .arg(name)) == QLatin1String("1"));
    // Live means Dead is NULL or 0, because of the coalesce.
    const QStringList live = SqlColumn(
        table, QStringLiteral("SELECT \"SiteName\" FROM \"Sites\" WHERE NOT coalesce(\"Dead\", 0)"));
    // The lists are compared sorted, since the data module's order may differ. The loop below then
    // checks each index against Site(i).
    FUZZ_CHECK(sorted(dm.SiteNames()) == sorted(live));
    for (int i = 0; i < dm.SiteNames().size(); ++i)
        FUZZ_CHECK(dm.Site(i).SiteName == dm.SiteNames().at(i));
    for (const char *name : {"sites.zip", "sites.csv", "sites.csv.part"})
        FUZZ_CHECK(!QFile::exists(AppDir() + QLatin1String(name)));
}

THttpTestServer &FuzzServer(int uses, bool *isNew)
{
    static std::unique_ptr<THttpTestServer> server;
    static int used = 0;
    // With uses = 3, the first call creates a server; calls 2 and 3 bring used to 1 and 2, and
    // call 4 reaches 3 and renews. So each server serves three calls.
    const bool renew = !server || ++used == uses;
    if (renew) {
        // The old server is destroyed before the new one is made.
        server.reset();
        server = std::make_unique<THttpTestServer>();
        used = 0;
    }
    if (isNew)
        *isNew = renew;
    return *server;
}
