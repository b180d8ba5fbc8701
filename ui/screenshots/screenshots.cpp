// Starts the program as usual, in a scratch copy of its folder, and saves a
// picture of each window into the folder named on the command line.
#include "aboutbox.h"
#include "application.h"
#include "config.h"
#include "datagrid.h"
#include "dm.h"
#include "fconfig.h"
#include "fdatasel.h"
#include "fmain.h"
#include "foverview.h"
#include "fsites.h"
#include "helpwindow.h"
#include "qtdialogs.h"
#include "sqlite.h"
#include "startup.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>

namespace {

// The page the main window opens first. Its input boxes are the ones the fill-form picture empties
// and refills.
const char kPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Submit your software</title>
<style>body{font-family:sans-serif;margin:16px;background:#f6f8fb}h1{font-size:18px;color:#1f4e8c}
label{display:block;margin-top:6px;font-size:12px}input{width:95%}</style></head><body>
<h1>Submit your software</h1>
<label>Program name<input value="Quorvane Submit"></label>
<label>Version<input value="1.0"></label>
<label>Download address<input value="http://www.quorvane.example/download/setup.zip"></label>
</body></html>)";

// Copies the language files and the help tree into the scratch folder. It keeps going after a
// failed copy and returns whether every copy worked; because ok comes last in each &&, every copy
// still runs once ok is false.
bool copyBeside(const QString &from, const QString &to)
{
    const QDir src(from);
    bool ok = true;
    for (const QString &lng : src.entryList({QStringLiteral("*.lng")}, QDir::Files))
        ok = QFile::copy(src.filePath(lng), to + u'/' + lng) && ok;
    // The help pages, those of each language in a folder of their own.
    const QDir help(src.filePath(QStringLiteral("help")));
    QDirIterator pages(help.path(), QDir::Files, QDirIterator::Subdirectories);
    while (pages.hasNext()) {
        const QString page = pages.next();
        const QString target = to + QStringLiteral("/help/") + help.relativeFilePath(page);
        // QFile::copy creates no folders and fails when the target exists, so the page's subfolder
        // is made first.
        ok = QDir().mkpath(QFileInfo(target).path()) && QFile::copy(page, target) && ok;
    }
    return ok;
}

// Reports each picture on standard output, so a run can be checked line by line, and passes ok on
// for chaining.
bool saved(bool ok, const QString &file)
{
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(file));
    return ok;
}

// The window as shown, once its layouts have settled: a drop-down that grows
// to its items asks for a new layout only after it was first laid out.
bool save(QWidget *window, const QString &file)
{
    // Each round flushes pending events and then any layout request they posted. A second request
    // raised by the first layout is handled in a later round.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    return saved(window->grab().save(file), file);
}

const QString ProgramName = QStringLiteral("Quorvane Submit");

// A small catalogue in which every highlight shows: sites where the program
// is published (red), submitted (silver) or both, quorvane-friendly ones
// (bold), PAD-enabled ones (italic), and a selected site with notes, marks,
// a rating and a login. The settings make the program current and choose
// the language (none: English).
bool fillCatalogue(const QString &folder, const QByteArray &language)
{
    {
        // The data module is built and destroyed with a throwaway configuration before the tables
        // are written. AppConfig is cleared before config goes out of scope, so nothing points at
        // it afterwards.
        TConfig config;
        AppConfig = &config;
        TDM1 dm;
        AppConfig = nullptr;
    }
    const QDir dir(folder);
    TSqlDatabase programs(dir.filePath(QStringLiteral("Programs.DAT")));
    // The version is a literal in the SQL; only the name is bound.
    TSqlStatement program(programs, QStringLiteral("INSERT INTO Programs (ProgramName, Version) VALUES (?1, '1.0')"));
    program.bind(1, ProgramName).run();

    struct TRow
    {
        const char *name;
        bool friendly, pad, submitted, published;
        int rating;
    };
    // Fields in order: name, friendly, PAD, submitted, published, rating.
    const TRow rows[] = {
        {"Alpha Downloads", true, false, true, true, 5}, {"Bitstream Archive", false, true, false, false, 3},
        {"Codeshelf", false, false, true, false, 2},     {"DevFiles Central", false, false, false, true, 4},
        {"Freeware Corner", false, false, false, false, 1}, {"Gadget Depot", true, true, true, false, 4},
        {"Hobby Soft", false, false, false, false, 0},   {"Nimbus Software", false, true, true, true, 3},
        {"Portable Picks", true, false, false, false, 2}, {"Shareware Hub", false, false, false, false, 3},
        {"Tool Trove", false, true, false, false, 1},    {"Utility Nest", false, false, true, false, 2},
    };
    TSqlDatabase sites(dir.filePath(QStringLiteral("Sites.DAT")));
    TSqlStatement site(sites, QStringLiteral("INSERT INTO Sites (SiteName, HomeUrl, QuorvaneFriendly, Pad, "
                                             "AntiFreeSpeech, Rating, Dead) VALUES (?1, ?2, ?3, ?4, 0, ?5, 0)"));
    TSqlDatabase status(dir.filePath(QStringLiteral("ProgSite.DAT")));
    TSqlStatement mark(status, QStringLiteral("INSERT INTO ProgSite (ProgramName, SiteName, Submitted, Published, "
                                              "OldVersion, FileID, SubmittedDate, PublishedDate) "
                                              "VALUES (?1, ?2, ?3, ?4, 0, ?5, ?6, ?7)"));
    // Ticked over the last weeks, so that the overview's chart climbs.
    const QDate today = QDate::currentDate();
    // Negative offsets are clamped to zero, so no date lies in the future.
    const auto day = [&](int daysAgo) { return today.addDays(-std::max(0, daysAgo)).toString(Qt::ISODate); };
    int id = 100;
    for (const TRow &r : rows) {
        const QString name = QString::fromLatin1(r.name);
        // reset() lets the prepared statement be reused for the next row.
        site.reset();
        site.bind(1, name).bind(2, QStringLiteral("http://www.example.com/")).bind(3, r.friendly).bind(4, r.pad)
            .bind(5, r.rating).run();
        if (r.submitted || r.published) {
            mark.reset();
            // id grows only for sites that get a status row, so each marked site is six days
            // younger than the one before. The first is submitted 70 days ago with FileID 101, the
            // second 64 days ago with 102, and so on. Each published date is 16 days after the
            // submitted one.
            const int ago = 70 - 6 * (id - 100);
            mark.bind(1, ProgramName).bind(2, name).bind(3, r.submitted).bind(4, r.published)
                .bind(5, QString::number(++id)).bind(6, day(ago)).bind(7, day(ago - 16));
            // A status not reached is stored as NULL, replacing the date bound above.
            if (!r.submitted)
                mark.bindNull(6);
            if (!r.published)
                mark.bindNull(7);
            mark.run();
        }
    }
    // Only this site gets notes and a login, and it is the one saveSiteSelector selects.
    sites.exec(QStringLiteral("UPDATE Sites SET Notes = 'Free listing, reviewed within a week', "
                              "Username = 'author', Password = 's3cret', "
                              "UserNotes = 'Upload the PAD file, then the screen shot.' "
                              "WHERE SiteName = 'Gadget Depot'"));
    // INI sections with CRLF line endings. The Config section is written only when a language was
    // named.
    QByteArray settings = "[LastProgram]\r\nProgramName=" + ProgramName.toUtf8() + "\r\n";
    if (!language.isEmpty())
        settings += "[Config]\r\nLanguage=" + language + "\r\n";
    QFile ini(dir.filePath(QStringLiteral("kelsprint.ini")));
    // True only when the file opened and every byte was written and flushed.
    return ini.open(QIODevice::WriteOnly) && ini.write(settings) == settings.size() && ini.flush();
}

// The site selector as it sits over the main window's right part.
bool saveSiteSelector(const QString &file)
{
    // 256 pixels wide and 32 shorter than the main window, so it fits inside the combined picture.
    frmSites->resize(256, Form1->height() - 32);
    DM1->SetCurrentSite(int(DM1->SiteNames().indexOf(QStringLiteral("Gadget Depot"))));
    frmSites->show();
    // One pass of events lets the newly shown selector lay out and paint before both windows are
    // grabbed.
    QCoreApplication::processEvents();
    const QPixmap main = Form1->grab();
    const QPixmap sites = frmSites->grab();
    // 20 pixels from the right edge and 16 from the top. For example, an 800-wide main window and
    // a 256-wide selector put it at x = 524.
    const QPoint at(main.width() - sites.width() - 20, 16);
    QPixmap shot(main.size());
    shot.fill(Qt::white);
    QPainter p(&shot);
    p.drawPixmap(0, 0, main);
    // A translucent black rectangle offset by 4 pixels, drawn before the selector, reads as its
    // drop shadow.
    p.fillRect(QRect(at + QPoint(4, 4), sites.size()), QColor(0, 0, 0, 60));
    p.drawPixmap(at, sites);
    p.end();
    return saved(shot.save(file), file);
}

// Two windows side by side, as they stand on the screen.
bool saveBeside(QWidget *left, QWidget *right, const QString &file)
{
    constexpr int Gap = 8;
    const QPixmap a = left->grab();
    const QPixmap b = right->grab();
    // The width is both windows plus the gap, and the height is the taller one's. The shorter
    // window's spare area keeps the background colour.
    QImage image(a.width() + Gap + b.width(), qMax(a.height(), b.height()), QImage::Format_RGB32);
    image.fill(QColor(0x5a, 0x6b, 0x7c));
    QPainter painter(&image);
    painter.drawPixmap(0, 0, a);
    painter.drawPixmap(a.width() + Gap, 0, b);
    painter.end();
    return saved(image.save(file), file);
}

// A click on a value of the data selector, which copies it.
void clickValue(int row)
{
    TDataGrid *grid = frmData->StringGrid1;
    // The centre of the value cell in viewport coordinates, which is where an item view receives
    // its mouse events.
    const QPointF pos = grid->visualRect(grid->model()->index(row, TDataGrid::ValueColumn)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The press carries the left button as held and the release carries none, as a real click
        // would.
        QMouseEvent click(type, pos, grid->viewport()->mapToGlobal(pos), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &click);
    }
}

// A company and two programs, the second of them current.
void addSampleData()
{
    TConfig &c = *AppConfig;
    c.Company = QStringLiteral("Kestrel Software Ltd");
    c.WebSite = QStringLiteral("http://www.kestrel.example");
    c.EMail = QStringLiteral("info@kestrel.example");
    c.Contact = QStringLiteral("Ann Hale");
    c.ContactEMail = QStringLiteral("ann.hale@kestrel.example");
    c.TelNo = QStringLiteral("+44 113 496 0000");
    c.Addr1 = QStringLiteral("1 Mill Lane");
    c.Addr2 = QStringLiteral("Unit 4");
    c.City = QStringLiteral("Leeds");
    c.State = QStringLiteral("West Yorkshire");
    c.Country = QStringLiteral("United Kingdom");
    c.Postal = QStringLiteral("LS1 4AB");

    c.ProgramName = QStringLiteral("Kestrel Clock");
    c.Version = QStringLiteral("1.4");
    // Stores the first program under its name before the configuration is switched to the second.
    DM1->SaveProgram(c.ProgramName);

    DM1->LoadProgram(QStringLiteral("Kestrel Backup")); // not stored yet: every program value empty
    c.ProgramName = QStringLiteral("Kestrel Backup");
    c.Version = QStringLiteral("2.1");
    c.ProgUrl = QStringLiteral("http://www.kestrel.example/backup.html");
    c.PurchaseUrl = QStringLiteral("http://www.kestrel.example/buy.html");
    c.Keywords = QStringLiteral("backup, sync, archive, restore");
    c.FileSize = QStringLiteral("2457600");
    c.FileSizeK = QStringLiteral("2400");
    c.FileDate = QDate(2024, 3, 1);
    c.Price = QStringLiteral("19.95");
    c.License = QStringLiteral("Time-limited trial");
    c.OS = QStringLiteral("Windows, Linux");
    c.Install = QStringLiteral("Install and Uninstall");
    c.TrialPeriod = QStringLiteral("30 days");
    c.ExpireDate = QDate(2024, 12, 31);
    c.ScreenUrl = QStringLiteral("http://www.kestrel.example/backup.png");
    c.IconUrl = QStringLiteral("http://www.kestrel.example/backup.ico");
    c.DLUrl1 = QStringLiteral("http://www.kestrel.example/download/backup21.zip");
    c.PADUrl = QStringLiteral("http://www.kestrel.example/pad/backup.xml");
    c.SysReq = QStringLiteral("64 MB RAM\n10 MB disk space");
    c.Limitations = QStringLiteral("30-day trial");
    c.Desc45 = QStringLiteral("Backs up your files every night");
    c.Desc80 = QStringLiteral("Backs up your files every night and keeps every version");
    c.Desc250 = QStringLiteral("Kestrel Backup copies your files every night to a disk or a server.\n"
                               "It keeps every version, so a file lost or overwritten comes back.");
    // Saved, then loaded back, so the second program is the current one when the data selector
    // shows it.
    DM1->SaveProgram(c.ProgramName);
    DM1->LoadProgram(c.ProgramName);
}

// A sample program in the table, shown on the configuration window's
// "Program Details" page.
bool saveConfigWindow(const QString &file)
{
    TConfig &c = *AppConfig;
    c.ProgramName = QStringLiteral("Tidy Ledger");
    c.Version = QStringLiteral("2.4");
    c.FileSize = QStringLiteral("1843200");
    c.Price = QStringLiteral("29.95");
    c.License = QStringLiteral("Time-limited trial");
    c.FileDate = QDate(2026, 3, 2);
    c.Install = QStringLiteral("Install and Uninstall");
    c.TrialPeriod = QStringLiteral("30");
    c.ExpireDate = QDate(2026, 4, 1);
    c.OS = QStringLiteral("Windows 95/98/NT/2000");
    const QString site = QStringLiteral("http://www.tidyledger.example/");
    c.ProgUrl = site;
    c.PurchaseUrl = site + QStringLiteral("order.html");
    c.DLUrl1 = site + QStringLiteral("download/tidyledger24.zip");
    c.DLUrl2 = QStringLiteral("http://mirror.tidyledger.example/tidyledger24.zip");
    // Clearing the spare download addresses keeps values left from an earlier program out of the
    // picture.
    c.DLUrl3.clear();
    c.DLUrl4.clear();
    c.ScreenUrl = site + QStringLiteral("images/main.png");
    c.IconUrl = site + QStringLiteral("images/icon.png");
    c.PADUrl = site + QStringLiteral("pad/tidyledger.xml");
    c.Keywords = QStringLiteral("ledger, accounts, home finance, budget");
    c.SysReq = QStringLiteral("8 MB of memory\n4 MB of disk space");
    c.Limitations = QStringLiteral("30 days; printing disabled");
    c.RevNotes = QStringLiteral("A sample file comes with the program.");
    DM1->SaveProgram(c.ProgramName);

    // A local window, destroyed when the function returns, after its picture is taken.
    TfrmConfig config;
    config.show(); // on the current program, the one just saved
    return save(&config, file);
}

// The page after Fill form (the help's picture of it): the filled boxes
// outlined, the status bar counting them.
bool saveFilledForm(const QString &file)
{
    // Fill form fills empty boxes only.
    Form1->WebBrowser1->page()->runJavaScript(
        QStringLiteral("document.querySelectorAll('input').forEach(i => { i.value = ''; })"));
    // Half a second of events lets the script empty the boxes before filling starts.
    QElapsedTimer waited;
    for (waited.start(); waited.elapsed() < 500;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QString before = Form1->StatusText();
    Form1->FillForm1Click();
    waited.restart();
    // Waits up to ten seconds for the status bar to change, the sign that filling finished. On a
    // timeout the text is unchanged, and the function returns false without saving.
    while (Form1->StatusText() == before && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The outlines are painted a moment later.
    for (waited.restart(); waited.elapsed() < 1000;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return Form1->StatusText() != before && save(Form1, file);
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before the application object exists, because web engine views need OpenGL contexts
    // shared between windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    // Exit code 2 means wrong usage; 1 means the setup failed or a picture was not saved.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [LANGUAGE]\n", argv[0]);
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    // The scratch folder and everything in it are deleted when scratch goes out of scope at the
    // end of main.
    QTemporaryDir scratch;
    if (!scratch.isValid() || !copyBeside(QCoreApplication::applicationDirPath(), scratch.path()))
        return 1;
    // Files opened by a relative path now land in the scratch copy, not in the program's folder.
    QDir::setCurrent(scratch.path());
    QFile page(scratch.filePath(QStringLiteral("submit.html")));
    if (!page.open(QIODevice::WriteOnly) || page.write(kPage) < 0)
        return 1;
    page.close();
    // Checked after the copy, so only a language whose file now sits beside the program is
    // accepted.
    if (argc == 3 && !QFile::exists(scratch.filePath(QString::fromLocal8Bit(argv[2]) + QStringLiteral(".lng")))) {
        std::fprintf(stderr, "There is no language file %s.lng.\n", argv[2]);
        return 2;
    }
    if (!fillCatalogue(scratch.path(), argc == 3 ? QByteArray(argv[2]) : QByteArray()))
        return 1;

    TQtDialogs dialogs;
    SetDialogs(&dialogs);
    bool ok = true;
    // A zero-time timer fires only once events are processed, so this body runs after RunProgram
    // has been entered.
    QTimer::singleShot(0, [&] {
        // SingleShotConnection drops the link after the first finished load, so later page loads
        // do not start the sequence again.
        QObject::connect(Form1->WebBrowser1, &QWebEngineView::loadFinished, Form1, [&] {
            // Give the page a moment to be painted.
            QTimer::singleShot(1500, [&] {
                // save runs before && ok, so every picture is taken even after an earlier failure.
                // ok stays true only if all of them were saved.
                ok = save(Form1, out + QStringLiteral("/main-window.png")) && ok;
                {
                    // The about box lives only in this block, so it is destroyed before the next
                    // window is shown.
                    TAboutBox about;
                    about.show();
                    ok = save(&about, out + QStringLiteral("/about-box.png")) && ok;
                }
                THelpWindow *help = HelpWindow();
                help->showContents();
                ok = save(help, out + QStringLiteral("/help-window.png")) && ok;
                help->close();
                ok = saveSiteSelector(out + QStringLiteral("/site-selector.png")) && ok;
                // Hidden so the selector does not stand over the later pictures.
                frmSites->hide();
                ShowOverview(Form1);
                frmOverview->resize(760, 540);
                ok = save(frmOverview, out + QStringLiteral("/overview.png")) && ok;
                frmOverview->close();
                ok = saveConfigWindow(out + QStringLiteral("/config-window.png")) && ok;
                addSampleData();
                frmData->show();
                // setEditText does not emit textEdited, so the name is shown without starting a
                // load.
                frmData->cboProgramName->setEditText(AppConfig->ProgramName);
                clickValue(14);
                ok = saveBeside(Form1, frmData, out + QStringLiteral("/data-selector.png")) && ok;
                frmData->hide();
                ok = saveFilledForm(out + QStringLiteral("/fill-form.png")) && ok;
                Form1->close();
            });
        }, Qt::SingleShotConnection);
        // The address box gets the scratch page as a file URL. FindAddress then starts the load
        // whose loadFinished signal starts the pictures.
        Form1->cboUrl->setEditText(QUrl::fromLocalFile(page.fileName()).toString());
        Form1->FindAddress();
    });
    const int code = RunProgram(app, scratch.path());
    // A picture that was not saved turns an otherwise successful run into exit code 1.
    return ok ? code : 1;
}
