// Times the site selector over a large catalogue: opening the window, one
// full repaint of the visible page of its grid, and moving the selection one
// row down (the key, the site's fields and status read again, the repaint),
// also when the move writes a status edit, after which the grid reads the
// program's status rows afresh.
//
//   build/bench/site_grid [sites]      (default 10000; half of them have a
//                                       status row for the current program)
//
// Runs headless unless QT_QPA_PLATFORM names another platform.
#include "appdir.h"
#include "config.h"
#include "dm.h"
#include "errors.h"
#include "fsites.h"
#include "measure.h"
#include "windowbench.h"
#include "sqlite.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace {

const QString ProgramName = QStringLiteral("Bench Tool");
constexpr double FrameBudgetMs = 16;

QString siteName(int i)
{
    return QStringLiteral("Site %1").arg(i, 6, 10, QLatin1Char('0'));
}

// The tables in the working folder: the program, the live sites (every
// third quorvane friendly, every fifth PAD-enabled, and a few dead ones
// besides) and a status row for every second site.
void prepare(int sites)
{
    {
        TDM1 dm;
    }
    {
        TSqlDatabase db(QStringLiteral("Programs.DAT"));
        TSqlStatement insert(db, QStringLiteral("INSERT INTO Programs (ProgramName) VALUES (?1)"));
        insert.bind(1, ProgramName).run();
    }
    {
        TSqlDatabase db(QStringLiteral("Sites.DAT"));
        TSqlTransaction tx(db);
        TSqlStatement insert(db, QStringLiteral("INSERT INTO Sites (SiteName, HomeUrl, Notes, QuorvaneFriendly, Pad, "
                                                "AntiFreeSpeech, Rating, Dead) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6, ?7)"));
        for (int i = 0; i < sites + sites / 10; ++i) {
            insert.reset();
            insert.bind(1, siteName(i))
                .bind(2, QStringLiteral("http://site%1.example/").arg(i))
                .bind(3, QStringLiteral("Notes of site %1").arg(i))
                .bind(4, i % 3 == 0)
                .bind(5, i % 5 == 0)
                .bind(6, i % 6)
                .bind(7, i >= sites)
                .run();
        }
        tx.commit();
    }
    {
        TSqlDatabase db(QStringLiteral("ProgSite.DAT"));
        TSqlTransaction tx(db);
        TSqlStatement insert(db, QStringLiteral("INSERT INTO ProgSite (ProgramName, SiteName, Submitted, Published, OldVersion, FileID) VALUES (?1, ?2, 1, ?3, 0, NULL)"));
        for (int i = 0; i < sites; i += 2) {
            insert.reset();
            insert.bind(1, ProgramName).bind(2, siteName(i)).bind(3, i % 4 == 0).run();
        }
        tx.commit();
    }
}

void report(const char *what, const TFigures &f)
{
    std::printf("%-44s median %7.3f ms, worst %7.3f ms%s\n", what, f.median, f.worst,
                f.worst <= FrameBudgetMs ? "" : "  (over 16 ms)");
}

void pressDown(QWidget *grid)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(grid, &release);
    QApplication::processEvents();
}

void bench(int sites)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw TException(QStringLiteral("No temporary folder"));
    QDir::setCurrent(dir.path());
    SetAppDir(dir.path());
    TConfig config;
    AppConfig = &config;
    prepare(sites);
    config.ProgramName = ProgramName;
    config.SiteEffects = true;

    TDM1 dm;
    QElapsedTimer timer;
    timer.start();
    TfrmSites window;
    window.show();
    while (!window.windowHandle()->isExposed())
        QApplication::processEvents();
    QApplication::processEvents();
    const double openMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%d live sites, %d status rows of the current program, %d rows visible\n", int(dm.SiteNames().size()),
                sites / 2, window.DBGrid1->rowAt(window.DBGrid1->viewport()->height() - 1) + 1);
    std::printf("%-44s %7.3f ms\n", "opening the window (created, shown, painted)", openMs);

    QWidget *viewport = window.DBGrid1->viewport();
    report("repainting the visible page", Measure(200, [&](int) { viewport->repaint(); }));
    window.DBGrid1->setFocus();
    report("moving the selection one row", Measure(200, [&](int) { pressDown(window.DBGrid1); }));
    // A move that writes a status edit: the table's commit, then the first
    // paint, which reads the program's status rows again.
    report("moving it after ticking Old Version", Measure(50, [&](int) {
               window.dcbOldVer->click();
               pressDown(window.DBGrid1);
           }));
    report("  of which writing the tick", Measure(50, [&](int) {
               window.dcbOldVer->click();
               dm.Post();
           }));
    report("  of which the first repaint after it", Measure(50, [&](int) {
               window.dcbOldVer->click();
               dm.Post();
               timer.start();
               viewport->repaint();
               return double(timer.nsecsElapsed()) / 1e6;
           }));
    AppConfig = nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    return RunWindowBench(argc, argv, [](const QStringList &args) {
        const int sites = args.isEmpty() ? 10000 : args.first().toInt();
        if (sites < 1)
            throw TException(QStringLiteral("usage: site_grid [number of sites]"));
        bench(sites);
    });
}
