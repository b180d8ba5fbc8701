// Times the repair of a large site table with one leaf page zeroed, and
// reports the repair's peak memory.
//
//   build/bench/table_repair [MB]     (default 300)
//
// The table is built in a temporary folder first; the repair runs in a
// child process of its own (this program, started again with --repair), so
// the peak memory is the repair's alone.
#include "errors.h"
#include "sqlite.h"
#include "tablerepair.h"
#include "tables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Fills a site table until its file holds `megabytes` MB, notes the count
// as the program does, and zeroes a leaf page in its middle.
qint64 buildTable(const QString &path, qint64 megabytes)
{
    // rows ends as the number of rows inserted, which main prints beside the repair's own counts.
    qint64 rows = 0;
    {
        TSqlDatabase db(path);
        CreateLayout(db, QStringLiteral("main"), SitesTable());
        // An immediate transaction takes the write lock at once and keeps every insert in one
        // commit.
        TSqlTransaction tx(db, TSqlTransaction::Start::Immediate);
        TSqlStatement insert(db, QStringLiteral("INSERT INTO Sites (SiteName, HomeUrl, SubmitUrl, Notes, Rating, Dead) "
                                                "VALUES (?1, ?2, ?3, ?4, ?5, 0)"));
        TSqlStatement pages(db, QStringLiteral("PRAGMA page_count"));
        TSqlStatement pageSize(db, QStringLiteral("PRAGMA page_size"));
        pageSize.step();
        // Target size in pages: 300 MB with 4096-byte pages gives 300,000,000 / 4096 = 73242
        // pages.
        const qint64 target = megabytes * 1000 * 1000 / pageSize.integer(0);
        pageSize.reset();
        for (;; ++rows) {
            // page_count is read only every 1000 rows, so the table can end up to 999 rows past
            // the target.
            if (rows % 1000 == 0) {
                pages.reset();
                pages.step();
                if (pages.integer(0) >= target)
                    break;
            }
            const QString n = QString::number(rows);
            insert.reset();
            insert.bind(1, QStringLiteral("Site %1").arg(rows, 8, 10, QLatin1Char('0')))
                .bind(2, QStringLiteral("http://site%1.example.com/").arg(n))
                .bind(3, QStringLiteral("http://site%1.example.com/submit/").arg(n))
                .bind(4, QStringLiteral("Notes on site %1: ").arg(n) + QString(150, QLatin1Char('a' + rows % 26)))
                .bind(5, rows % 6)
                .run();
        }
        pages.reset();
        WriteRowCount(db, QStringLiteral("main"), SitesTable());
        tx.commit();
    }
    const qint64 pageSize = 4096;
    QFile f(path);
    // Rounds half the file size down to a 4096-byte boundary: a 300,003,328-byte file has 73243
    // pages, so page 36621, at offset 149,999,616, is overwritten with zeros.
    if (!f.open(QIODevice::ReadWrite) || !f.seek(f.size() / pageSize / 2 * pageSize)
        || f.write(QByteArray(pageSize, '\0')) != pageSize)
        throw TException(QStringLiteral("Cannot damage %1").arg(path));
    return rows;
}

int repairChild(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const TRepairResult r = RepairTableFile(path, SitesTable());
    const qint64 ms = timer.elapsed();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Prints rows recovered, rows expected, milliseconds and peak resident size in KiB, separated
    // by spaces; the parent requires exactly four fields.
    std::printf("%lld %lld %lld %ld\n", static_cast<long long>(r.rows), static_cast<long long>(r.expectedRows),
                static_cast<long long>(ms), usage.ru_maxrss);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        // Child mode applies only when the first argument is --repair and a path follows it;
        // otherwise the first argument is the size in MB.
        if (args.size() == 3 && args[1] == QLatin1String("--repair"))
            return repairChild(args[2]);
        const qint64 megabytes = args.size() > 1 ? args[1].toLongLong() : 300;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sites.DAT"));
        std::printf("Building a %lld MB Sites.DAT ...\n", static_cast<long long>(megabytes));
        // Flushed so the message shows before the long build starts.
        std::fflush(stdout);
        const qint64 rows = buildTable(path, megabytes);
        const qint64 size = QFile(path).size();

        QProcess child;
        child.start(app.applicationFilePath(), {QStringLiteral("--repair"), path});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            throw TException(QStringLiteral("The repair failed: %1").arg(QString::fromLocal8Bit(child.readAllStandardError())));
        const QStringList out = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
        if (out.size() != 4)
            throw TException(QStringLiteral("Unexpected output of the repair"));
        std::printf("file: %.1f MB, %lld rows, one leaf page zeroed\n", double(size) / 1e6, static_cast<long long>(rows));
        std::printf("repair: %.1f s, %s of %s rows back, peak memory %.0f MB\n", out[2].toDouble() / 1000,
                    qPrintable(out[0]), qPrintable(out[1]), out[3].toDouble() / 1024);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(ExceptionText(e)));
        return 1;
    }
    return 0;
}
