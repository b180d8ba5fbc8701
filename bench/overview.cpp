// Times the submission overview over a large catalogue: opening the window,
// switching to another program, changing the status filter and exporting
// the table as CSV, each against its goal.
//
//   build/bench/overview [sites] [programs]   (default 10000 live sites and
//                                              10 programs, each with a
//                                              status row on half the sites)
//
// Runs headless unless QT_QPA_PLATFORM names another platform.
#include "appdir.h"
#include "config.h"
#include "dm.h"
#include "errors.h"
#include "safefile.h"
#include "foverview.h"
#include "measure.h"
#include "windowbench.h"
#include "sqlite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace {

QString siteName(int i)
{
    return QStringLiteral("Site %1").arg(i, 6, 10, QLatin1Char('0'));
}

QString programName(int p)
{
    return QStringLiteral("Program %1").arg(p);
}

// The tables in the working folder: the programs, the live sites (every
// fifth PAD-enabled, a few dead ones besides) and, for each program, a
// status row on every second site, dated over two years, a quarter of them
// published.
void prepare(int sites, int programs)
{
    {
        TDM1 dm;
    }
    {
        TSqlDatabase db(QStringLiteral("Programs.DAT"));
        TSqlStatement insert(db, QStringLiteral("INSERT INTO Programs (ProgramName) VALUES (?1)"));
        for (int p = 0; p < programs; ++p) {
            insert.reset();
            insert.bind(1, programName(p)).run();
        }
    }
    {
        TSqlDatabase db(QStringLiteral("Sites.DAT"));
        TSqlTransaction tx(db);
        TSqlStatement insert(db, QStringLiteral("INSERT INTO Sites (SiteName, HomeUrl, UserNotes, Pad, Dead) "
                                                "VALUES (?1, ?2, ?3, ?4, ?5)"));
        for (int i = 0; i < sites + sites / 10; ++i) {
            insert.reset();
            insert.bind(1, siteName(i))
                .bind(2, QStringLiteral("http://site%1.example/").arg(i))
                .bind(3, i % 7 == 0 ? QStringLiteral("Login by mail, \"review\" pending") : QString())
                .bind(4, i % 5 == 0)
                .bind(5, i >= sites)
                .run();
        }
        tx.commit();
    }
    {
        TSqlDatabase db(QStringLiteral("ProgSite.DAT"));
        TSqlTransaction tx(db);
        TSqlStatement insert(db, QStringLiteral(
            "INSERT INTO ProgSite (ProgramName, SiteName, Submitted, Published, OldVersion, FileID, SubmittedDate, "
            "PublishedDate) VALUES (?1, ?2, 1, ?3, 0, ?4, ?5, ?6)"));
        const QDate start = QDate::currentDate().addYears(-2);
        for (int p = 0; p < programs; ++p) {
            for (int i = p % 2; i < sites; i += 2) {
                const bool published = i % 4 < 2;
                const QDate sent = start.addDays(i % 700);
                insert.reset();
                insert.bind(1, programName(p))
                    .bind(2, siteName(i))
                    .bind(3, published)
                    .bind(4, QStringLiteral("F%1").arg(i))
                    .bind(5, sent.toString(Qt::ISODate));
                if (published)
                    insert.bind(6, sent.addDays(14).toString(Qt::ISODate));
                else
                    insert.bindNull(6);
                insert.run();
            }
        }
        tx.commit();
    }
}

void report(const char *what, const TFigures &f, double goal)
{
    std::printf("%-40s median %8.3f ms, worst %8.3f ms  (goal %3.0f ms%s)\n", what, f.median, f.worst, goal,
                f.worst <= goal ? "" : ", MISSED");
}

void bench(int sites, int programs)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw TException(QStringLiteral("No temporary folder"));
    QDir::setCurrent(dir.path());
    SetAppDir(dir.path());
    TConfig config;
    AppConfig = &config;
    prepare(sites, programs);
    config.ProgramName = programName(0);

    TDM1 dm;
    std::printf("%d live sites, %d programs with %d status rows each\n", int(dm.SiteNames().size()), programs,
                sites / 2);
    {
        // The program's other windows are up when the author opens the
        // overview: the style and the fonts are loaded by then.
        QTableView other;
        other.show();
        while (!other.windowHandle()->isExposed())
            QApplication::processEvents();
    }
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<TfrmOverview>();
    window->show();
    while (!window->windowHandle()->isExposed())
        QApplication::processEvents();
    QApplication::processEvents();
    const double openMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%-40s %8.3f ms  (goal 100 ms%s)\n", "opening the window (made, shown, painted)", openMs,
                openMs <= 100 ? "" : ", MISSED");

    report("switching the program", Measure(20, [&](int i) {
               dm.LoadProgram(programName((i + 1) % programs));
               window->refresh();
               window->repaint();
           }),
           100);
    report("changing the filter", Measure(40, [&](int i) {
               window->setFilter(TStatusFilter((i % 3) + 1));
               window->repaint();
           }),
           30);
    window->setFilter(TStatusFilter::All);
    const QString csv = dir.filePath(QStringLiteral("sites.csv"));
    report("exporting the table as CSV", Measure(10, [&](int) { WriteFileWhole(csv, window->csvBytes()); }), 500);
    window->PageControl1->setCurrentIndex(1);
    const TFigures all = Measure(10, [&](int) {
        window->refresh();
        window->repaint();
    });
    std::printf("%-40s median %8.3f ms, worst %8.3f ms\n", "both pages, every program counted", all.median,
                all.worst);
    window.reset();
    AppConfig = nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    return RunWindowBench(argc, argv, [](const QStringList &args) {
        const int sites = args.isEmpty() ? 10000 : args.at(0).toInt();
        const int programs = args.size() < 2 ? 10 : args.at(1).toInt();
        if (sites < 1 || programs < 1)
            throw TException(QStringLiteral("usage: overview [number of sites] [number of programs]"));
        bench(sites, programs);
    });
}
