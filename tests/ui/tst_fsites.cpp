/*
 * Drives the sites window (TfrmSites) with real mouse and key events against SQL tables in a
 * scratch folder, and checks what it shows and what it writes back. Each test starts from init(),
 * which builds a fresh fixture with English, program Tool and site effects on. open() then fills
 * the tables from kSites and kStatus, creates the data module TDM1, optionally the main form, and
 * finally the window. cleanup() destroys them in reverse order and clears the message lookup and
 * the clipboard. The last test instead runs the whole program through RunProgram over its own
 * scratch folder.
 */
#include "application.h"
#include "config.h"
#include "datafixture.h"
#include "dm.h"
#include "fmain.h"
#include "fsites.h"
#include "helpwindow.h"
#include "httptestserver.h"
#include "inifile.h"
#include "pathlists.h"
#include "scratchdir.h"
#include "scripteddialogs.h"
#include "secretclipboard.h"
#include "sitegrid.h"
#include "startup.h"
#include "translatemsg.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineView>
#include <csignal>
#include <memory>

namespace {

// A site row as SQL values: SiteName, HomeUrl, SearchUrl, SubmitUrl,
// UpdateUrl, Notes, QuorvaneFriendly, Pad, AntiFreeSpeech, Rating, Dead,
// Username, Password.
using TRows = QStringList;

// Alpha: quorvane friendly, the program published and submitted there.
// Beta: PAD enabled, nothing else. Dead: not listed. Delta: negative rating.
// Epsilon: submitted only. Gamma: a note, every mark, three stars.
const TRows kSites = {
    u"'Alpha', 'http://alpha/', '', '', '', '', 1, 0, 0, 5, 0, 'me', 'pw'"_qs,
    u"'Beta', 'http://beta/', '', '', '', NULL, 0, 1, 0, NULL, 0, 'beta-user', ''"_qs,
    u"'Dead', 'http://dead/', '', '', '', '', 1, 1, 1, 1, 1, '', ''"_qs,
    u"'Delta', 'http://delta/', '', '', '', '', 0, 0, 0, -1, NULL, '', ''"_qs,
    u"'Epsilon', '', '', '', '', '', 0, 0, 0, 0, 0, '', ''"_qs,
    u"'Gamma', 'http://gamma/', '', '', '', 'Fine', 1, 1, 1, 3, 0, '', ''"_qs,
};

// ProgSite rows as (ProgramName, SiteName, Submitted, Published, OldVersion, FileID). Under Tool,
// Alpha is submitted and published and Epsilon submitted only; under Other, only Gamma has a row.
// Beta and Delta have no row under either program, so a status edit on them must insert one.
const QString kStatus = u"('Tool', 'Alpha', 1, 1, 0, 'A1'), ('Tool', 'Epsilon', 1, 0, NULL, NULL), "
                        "('Other', 'Gamma', 1, 1, 1, 'G')"_qs;

// Path of the Sites table file inside the given scratch folder; the Sql helpers take this path.
QString sites(const TScratchDir &dir)
{
    return dir.file(QStringLiteral("Sites.DAT"));
}

QString progSite(const TScratchDir &dir)
{
    return dir.file(QStringLiteral("ProgSite.DAT"));
}

// Creates the tables in the folder and fills them.
void fillTables(const TScratchDir &dir, const TRows &rows, const QString &status = kStatus)
{
    {
        // The local TConfig stands as AppConfig only while a TDM1 is built and destroyed; the
        // previous pointer is put back afterwards so the caller's config stays current.
        TConfig config;
        TConfig *const previous = AppConfig;
        AppConfig = &config;
        {
            // The inner scope ends this TDM1 before AppConfig is restored, so it never outlives
            // the local config it was built with.
            TDM1 dm;
        }
        AppConfig = previous;
    }
    // Tool and Other are the two program names that the status rows and LoadProgram refer to.
    SqlExec(dir.file(QStringLiteral("Programs.DAT")),
            QStringLiteral("INSERT INTO Programs (ProgramName) VALUES ('Tool'), ('Other')"));
    // Each row is spliced verbatim into VALUES, so the list order is the insert order and each
    // string must give all thirteen columns.
    for (const QString &row : rows)
        SqlExec(sites(dir), QStringLiteral("INSERT INTO Sites (SiteName, HomeUrl, SearchUrl, SubmitUrl, UpdateUrl, "
                                           "Notes, QuorvaneFriendly, Pad, AntiFreeSpeech, Rating, Dead, Username, "
                                           "Password) VALUES (%1)")
                                .arg(row));
    // An empty status string skips the insert, since "VALUES " followed by nothing is not valid
    // SQL.
    if (!status.isEmpty())
        SqlExec(progSite(dir), QStringLiteral("INSERT INTO ProgSite (ProgramName, SiteName, Submitted, Published, OldVersion, FileID) VALUES %1").arg(status));
}

// Clicks a widget as the user does: at its centre, on whatever lies there.
void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
{
    // The widget's centre is mapped into window coordinates and the window is asked which child
    // lies there. A covering widget therefore gets the click, just as it would for a user.
    QWidget *window = widget->window();
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QWidget *target = window->childAt(at);
    // QVERIFY2 fails the test and returns from this helper when the point lies on no child.
    QVERIFY2(target, "nothing under the point");
    QTest::mouseClick(target, button, {}, target->mapFrom(window, at));
}

// Clicks a row of the site grid, on its viewport.
void clickRow(TfrmSites *window, int row)
{
    // scrollTo comes first so that visualRect gives a rectangle inside the viewport; the click
    // then lands on the centre of the row's first cell.
    QTableView *grid = window->DBGrid1;
    const QModelIndex index = grid->model()->index(row, 0);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// Lists every entry of a combo box in order; the tests use it for the main form's address list.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// QTest runs init before and cleanup after each private slot, and each _data slot feeds rows to
// the slot of the same name.
class TstFrmSites : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsLiveSitesInKeyOrder();
    void highlights_data();
    void highlights();
    void notesAndStarsFollowTheSelection_data();
    void notesAndStarsFollowTheSelection();
    void marksTranslatedWhenTheGridRepaints();
    void everyPathTranslated();
    void statusBoxesShowTheirWholeCaptions_data();
    void statusBoxesShowTheirWholeCaptions();
    void homeAppendsSubmitMovesToTheTop();
    void fallBackAddresses_data();
    void fallBackAddresses();
    void loginLabelsCopy_data();
    void loginLabelsCopy();
    void copiedPasswordLeavesTheClipboard();
    void statusEditCreatesTheRowOnceAndFollowsTheProgram();
    void typedEditIsWritten_data();
    void typedEditIsWritten();
    void failedWriteKeepsTheTypedText();
    void maintainerMode_data();
    void maintainerMode();
    void helpButtonOpensTheSelectorPage();
    void typedEditSurvivesTheProgramsEnd_data();
    void typedEditSurvivesTheProgramsEnd();

private:
    // Opens the data module and the window over the tables.
    void open(const TRows &rows = kSites, bool withMainWindow = false);
    void selectSite(const QString &name);
    int rowOf(const QString &name) const;
    void typeInto(QWidget *edit, const QString &text);

    // The fixture holds the scratch folder, the config and the scripted dialogs; a new one is made
    // for every test.
    std::unique_ptr<TDataFixture> m_f;
    // Only the browsing test starts the HTTP server.
    std::unique_ptr<THttpTestServer> m_server;
    // The window, module and form are owned here through raw pointers; cleanup deletes them and
    // resets each to null.
    TForm1 *m_form = nullptr;
    TDM1 *m_dm = nullptr;
    TfrmSites *m_window = nullptr;
};

void TstFrmSites::init()
{
    m_f = std::make_unique<TDataFixture>();
    m_f->config.Language = QStringLiteral("English");
    m_f->config.ProgramName = QStringLiteral("Tool");
    // Site effects start on, so the grid draws its highlights unless a test turns them off.
    m_f->config.SiteEffects = true;
}

void TstFrmSites::cleanup()
{
    // Deletion runs in the reverse of open()'s creation order: window, then data module, then main
    // form.
    delete m_window;
    m_window = nullptr;
    delete m_dm;
    m_dm = nullptr;
    delete m_form;
    m_form = nullptr;
    m_server.reset();
    // This drops any translation override a test installed with SetMessageLookup.
    SetMessageLookup({});
    m_f.reset();
    // Clearing the clipboard keeps a copied user name or password from reaching the next test.
    QGuiApplication::clipboard()->clear();
}

void TstFrmSites::open(const TRows &rows, bool withMainWindow)
{
    // The tables are filled before TDM1 is constructed, so the module finds the rows when it
    // opens.
    fillTables(m_f->dir, rows);
    // Only tests that load addresses need the main form, since its browser and address list
    // receive them.
    if (withMainWindow) {
        m_form = new TForm1;
        m_form->show();
    }
    m_dm = new TDM1;
    m_window = new TfrmSites;
    m_window->show();
    m_window->activateWindow();
    // Waiting for activation makes sure the synthetic clicks and keys that follow reach this
    // window.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

int TstFrmSites::rowOf(const QString &name) const
{
    // The index of the name in the module's site list, or -1 if it is absent; the tests treat it
    // as the grid row.
    return int(m_dm->SiteNames().indexOf(name));
}

void TstFrmSites::selectSite(const QString &name)
{
    // After the click the test checks that the module's current site followed the grid, so a
    // refused move fails here.
    clickRow(m_window, rowOf(name));
    QCOMPARE(m_dm->CurrentSite(), rowOf(name));
}

void TstFrmSites::typeInto(QWidget *edit, const QString &text)
{
    // The click gives the edit focus, and the comparison proves it was not covered by another
    // widget.
    click(edit);
    QCOMPARE(QApplication::focusWidget(), edit);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), lines[i]);
    }
}

void TstFrmSites::listsLiveSitesInKeyOrder()
{
    // Six rows are inserted but only five are listed: Dead with Dead = 1 is dropped, while Delta's
    // NULL Dead still shows.
    open();
    const QAbstractItemModel *model = m_window->DBGrid1->model();
    QCOMPARE(model->columnCount(), 1);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("SiteName"));
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->index(row, 0).data().toString();
    QCOMPARE(shown, (QStringList{u"Alpha"_qs, u"Beta"_qs, u"Delta"_qs, u"Epsilon"_qs, u"Gamma"_qs}));
    // The first listed site is current when the window opens.
    QCOMPARE(m_window->DBGrid1->currentIndex().row(), 0);

    // A site that dies in the table goes from the list once it is re-read.
    SqlExec(sites(m_f->dir), QStringLiteral("UPDATE Sites SET Dead = 1 WHERE SiteName = 'Beta'"));
    // After the re-read Beta is gone, so Delta moves up to row 1.
    m_dm->RefreshData();
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Delta"));
}

void TstFrmSites::highlights_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<bool>("effects");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    // The flags follow the tables: red means published for Tool, bold means QuorvaneFriendly,
    // italic means Pad, silver means submitted for Tool.
    QTest::addColumn<bool>("silver");
    // Gamma carries every mark, but only another program was published and
    // submitted there.
    for (bool effects : {true, false}) {
        const char *mode = effects ? "on" : "off";
        // Alpha has QuorvaneFriendly 1, Pad 0, and a Tool row with Submitted 1 and Published 1, so
        // it is red, bold and silver. With effects off every flag is false.
        QTest::addRow("Alpha, effects %s", mode) << "Alpha" << effects << effects << effects << false << effects;
        QTest::addRow("Beta, effects %s", mode) << "Beta" << effects << false << false << effects << false;
        QTest::addRow("Delta, effects %s", mode) << "Delta" << effects << false << false << false << false;
        // Epsilon's Tool row has Submitted 1 and Published 0, so it gets only the silver
        // background.
        QTest::addRow("Epsilon, effects %s", mode) << "Epsilon" << effects << false << false << false << effects;
        QTest::addRow("Gamma, effects %s", mode) << "Gamma" << effects << false << effects << effects << false;
    }
}

void TstFrmSites::highlights()
{
    QFETCH(QString, site);
    QFETCH(bool, effects);
    QFETCH(bool, red);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, silver);
    open();
    // SiteEffects is changed after the window is open, so the delegate must read it each time it
    // styles a cell.
    AppConfig->SiteEffects = effects;
    QTableView *grid = m_window->DBGrid1;
    auto *delegate = qobject_cast<TSiteDelegate *>(grid->itemDelegate());
    QVERIFY(delegate);
    const QModelIndex index = grid->model()->index(rowOf(site), 0);

    // Starting from the grid's own palette and font lets the comparisons tell a changed colour or
    // weight from the default.
    QStyleOptionViewItem option;
    option.palette = grid->palette();
    option.font = grid->font();
    delegate->initStyleOption(&option, index);
    QCOMPARE(option.text, site);
    QCOMPARE(option.font.bold(), bold);
    QCOMPARE(option.font.italic(), italic);
    QCOMPARE(option.palette.color(QPalette::Text),
             red ? TSiteDelegate::PublishedText : grid->palette().color(QPalette::Text));
    QCOMPARE(option.backgroundBrush.style() != Qt::NoBrush, silver);
    if (silver)
        QCOMPARE(option.backgroundBrush.color(), TSiteDelegate::SubmittedBackground);

    // The grid paints it so, in a row that is not selected.
    selectSite(site == QLatin1String("Delta") ? u"Beta"_qs : u"Delta"_qs);
    const QImage painted = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(index);
    // The sample is taken two pixels left of the cell's right edge at half height.
    const QColor background = painted.pixelColor(cell.right() - 2, cell.center().y());
    QCOMPARE(background == TSiteDelegate::SubmittedBackground, silver);
}

void TstFrmSites::notesAndStarsFollowTheSelection_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("stars");
    // Notes are the site's own Notes, followed by one phrase per set mark in the order
    // QuorvaneFriendly, Pad, AntiFreeSpeech, joined by commas. Stars give one asterisk per rating
    // point; a NULL or zero rating gives "na" and a negative one gives nothing.
    QTest::newRow("mark alone") << "Beta" << "PAD enabled" << "na";
    QTest::newRow("note and three marks")
        << "Gamma" << "Fine,quorvane friendly,PAD enabled,blacklists authors for the views they express" << "***";
    QTest::newRow("nothing, negative rating") << "Delta" << "" << "";
    QTest::newRow("nothing, rating 0") << "Epsilon" << "" << "na";
}

void TstFrmSites::notesAndStarsFollowTheSelection()
{
    QFETCH(QString, site);
    QFETCH(QString, notes);
    QFETCH(QString, stars);
    open();
    // On opening, Alpha is current: its empty note plus QuorvaneFriendly gives the single phrase,
    // and rating 5 gives five stars.
    QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("quorvane friendly"));
    QCOMPARE(m_window->lblStars->text(), QStringLiteral("*****"));
    selectSite(site);
    QCOMPARE(m_window->Memo1->toPlainText(), notes);
    QCOMPARE(m_window->lblStars->text(), stars);
    QVERIFY(m_window->Memo1->isVisible());
    QVERIFY(m_window->Memo1->isReadOnly());

    // The keys move the selection too, and the box follows.
    selectSite(u"Alpha"_qs);
    // The focus is on the grid after the click, so Down moves the selection one row, from Alpha to
    // Beta.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(m_dm->CurrentSite(), rowOf(u"Beta"_qs));
    QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("PAD enabled"));
}

void TstFrmSites::marksTranslatedWhenTheGridRepaints()
{
    open();
    selectSite(u"Gamma"_qs);
    // Only the marks go through the message lookup, and only when the grid repaints; Gamma's own
    // note "Fine" is kept as typed.
    AppConfig->Language = QStringLiteral("Deutsch");
    SetMessageLookup([](const QString &text) { return text == QLatin1String("PAD enabled") ? u"mit PAD"_qs : text; });
    m_window->DBGrid1->viewport()->repaint();
    QCOMPARE(m_window->Memo1->toPlainText(),
             QStringLiteral("Fine,quorvane friendly,mit PAD,blacklists authors for the views they express"));
}

void TstFrmSites::everyPathTranslated()
{
    // The German language file is copied from the folder named by QS_APP_DIR into the scratch
    // folder before the window opens.
    const QString file = m_f->dir.file(u"Deutsch.lng"_qs);
    QVERIFY(QFile::copy(qEnvironmentVariable("QS_APP_DIR") + u"/Deutsch.lng"_qs, file));
    AppConfig->Language = QStringLiteral("Deutsch");
    open();
    const TIniFile german(file);
    // Each path is the form name, optionally a component name, and optionally a property. Two
    // parts mean the window itself; otherwise the second part names a child.
    const QStringList paths = LanguagePaths(u"frmSites"_qs);
    // The count pins the number of translated paths, so adding or removing a caption needs this
    // number changed too.
    QCOMPARE(paths.size(), 28);
    for (const QString &path : paths) {
        const QStringList parts = path.split(u'.');
        QObject *component = parts.size() == 2 ? m_window : m_window->findChild<QObject *>(parts[1]);
        QVERIFY2(component, qPrintable(path));
        // The property is chosen by the path and the component: Hint maps to toolTip, a menu to
        // title, the window or a tool bar to windowTitle, and anything else to text.
        const char *property = "text";
        if (parts.last() == QLatin1String("Hint"))
            property = "toolTip";
        else if (qobject_cast<QMenu *>(component))
            property = "title";
        else if (component == m_window || qobject_cast<QToolBar *>(component))
            property = "windowTitle";
        const QString expected = german.readString(u"Translations"_qs, path, {});
        QVERIFY2(!expected.isEmpty(), qPrintable(path));
        // A combo box's entries are compared joined by semicolons against the single translated
        // string.
        if (auto *list = qobject_cast<QComboBox *>(component)) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->itemText(i);
            QCOMPARE(items.join(u';'), expected);
            continue;
        }
        QCOMPARE(component->property(property).toString(), expected);
    }
}

void TstFrmSites::statusBoxesShowTheirWholeCaptions_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("oneRow");
    // A width of 0 keeps the size the window opened with. The English captions fit on one row at
    // that size but the German ones wrap. At 600 wide the German ones fit again, while 200 wide
    // makes the English ones wrap.
    QTest::newRow("English, as opened") << "English" << 0 << true;
    QTest::newRow("German, as opened") << "Deutsch" << 0 << false;
    QTest::newRow("German, widened") << "Deutsch" << 600 << true;
    QTest::newRow("English, narrowed") << "English" << 200 << false;
}

void TstFrmSites::statusBoxesShowTheirWholeCaptions()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    QFETCH(bool, oneRow);
    const QString file = language + u".lng"_qs;
    QVERIFY(QFile::copy(qEnvironmentVariable("QS_APP_DIR") + u'/' + file, m_f->dir.file(file)));
    AppConfig->Language = language;
    open();
    if (width > 0)
        m_window->resize(width, m_window->height());
    QTRY_VERIFY(m_window->dcbOldVer->isVisible());
    // A zero wait lets pending layout events run before the geometry is read.
    QTest::qWait(0); // the layout settles
    const QList<QCheckBox *> boxes{m_window->dcbSubmitted, m_window->dcbPublished, m_window->dcbOldVer};
    for (QCheckBox *box : boxes) {
        // Each box must be at least as wide as its size hint, so no caption is cut, and must lie
        // entirely inside Panel1.
        QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
        QVERIFY2(m_window->Panel1->rect().contains(QRect(box->mapTo(m_window->Panel1, QPoint()), box->size())),
                 qPrintable(box->text()));
    }
    // The old-version box shares the submitted box's y only when all three boxes sit on one row.
    QCOMPARE(m_window->dcbOldVer->y() == m_window->dcbSubmitted->y(), oneRow);
}

void TstFrmSites::homeAppendsSubmitMovesToTheTop()
{
    m_server = std::make_unique<THttpTestServer>();
    // The local server answers both paths with a small page, so every load can be awaited through
    // loadFinished.
    for (const char *path : {"/home", "/submit"})
        m_server->setReply(path, {THttpTestServer::ok("<html><body>page</body></html>"), true});
    const QString home = m_server->url() + u"/home"_qs;
    const QString submit = m_server->url() + u"/submit"_qs;
    // This test passes true to open(), since the addresses load in the main form's browser and
    // address list.
    open({QStringLiteral("'Site', '%1', '', '%2', '', '', 0, 0, 0, 0, 0, '', ''").arg(home, submit)}, true);
    QSignalSpy loaded(m_form->WebBrowser1, &QWebEngineView::loadFinished);
    const auto waitForPage = [&] {
        // Each load must finish within 20 seconds, and the spy is cleared so the next wait needs a
        // new load.
        QVERIFY(loaded.wait(20000));
        loaded.clear();
    };

    // ToolButton1 is Home: the home address becomes the current text of the address list.
    click(m_window->ToolButton1);
    waitForPage();
    QCOMPARE(m_form->cboUrl->currentText(), home);
    // A double click on the site's row is Home too.
    const QRect row = m_window->DBGrid1->visualRect(m_window->DBGrid1->model()->index(0, 0));
    QWidget *viewport = m_window->DBGrid1->viewport();
    // As the system delivers it: a click, a press, the double click, a release.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row.center());
    QTest::mousePress(viewport, Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, row.center());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, row.center());
    waitForPage();
    QCOMPARE(items(m_form->cboUrl), (QStringList{home, home}));

    // ToolButton3 is Submit: its address goes to the front of the list.
    click(m_window->ToolButton3);
    waitForPage();
    QCOMPARE(items(m_form->cboUrl), (QStringList{submit, home, home}));
    // The menu's short cut, pressed wherever the focus is in the window.
    click(m_window->DBGrid1->viewport());
    // The Alt+B shortcut is sent with focus on the grid. A page load follows, yet the address list
    // stays as it was, and the browser history holds home then submit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
    waitForPage();
    QCOMPARE(items(m_form->cboUrl), (QStringList{submit, home, home}));
    QCOMPARE(m_form->Browse().History(), (QStringList{home, submit}));
    QVERIFY(m_window->isVisible());
}

void TstFrmSites::fallBackAddresses_data()
{
    QTest::addColumn<QString>("urls"); // HomeUrl, SearchUrl, SubmitUrl, UpdateUrl
    // Buttons are numbered 1 to 4 for Home, Search, Submit and Update, matching the array in
    // fallBackAddresses.
    QTest::addColumn<int>("button");   // 1 Home ... 4 Update
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("list");
    // With an empty search address, Search uses home. The combo's list stays empty in every case
    // except Home with no address, where one empty entry is added.
    QTest::newRow("search falls back to home") << "'h:', '', 's:', ''" << 2 << "h:" << QStringList();
    QTest::newRow("update falls back to submit") << "'h:', '', 's:', ''" << 4 << "s:" << QStringList();
    QTest::newRow("submit falls back to home") << "'h:', '', '', 'u:'" << 3 << "h:" << QStringList();
    QTest::newRow("update of its own") << "'h:', '', '', 'u:'" << 4 << "u:" << QStringList();
    QTest::newRow("no address at all, Home") << "'', '', '', ''" << 1 << "" << QStringList{QString()};
    QTest::newRow("no address at all, Update") << "'', '', '', ''" << 4 << "" << QStringList();
}

void TstFrmSites::fallBackAddresses()
{
    QFETCH(QString, urls);
    QFETCH(int, button);
    QFETCH(QString, expected);
    QFETCH(QStringList, list);
    // %1 fills the four address columns; Notes and the remaining columns follow. The main form is
    // opened so that the address list exists.
    open({QStringLiteral("'Site', %1, '', 0, 0, 0, 0, 0, '', ''").arg(urls)}, true);
    // The "before" text shows that the click replaces the edit text, even with an empty address.
    m_form->cboUrl->setEditText(QStringLiteral("before"));
    QToolButton *buttons[] = {m_window->ToolButton1, m_window->ToolButton2, m_window->ToolButton3,
                              m_window->ToolButton4};
    click(buttons[button - 1]);
    QCOMPARE(m_form->cboUrl->currentText(), expected);
    QCOMPARE(items(m_form->cboUrl), list);
}

void TstFrmSites::loginLabelsCopy_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<bool>("password");
    QTest::addColumn<QString>("expected");
    QTest::newRow("user name") << "Alpha" << false << "me";
    QTest::newRow("password") << "Alpha" << true << "pw";
    QTest::newRow("empty password") << "Beta" << true << "";
}

void TstFrmSites::loginLabelsCopy()
{
    QFETCH(QString, site);
    QFETCH(bool, password);
    QFETCH(QString, expected);
    open();
    selectSite(site);
    // Putting other text on the clipboard first shows that the click replaces it, even when the
    // copied value is empty.
    QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
    click(password ? m_window->Label2 : m_window->Label1);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(mime->text(), expected);
    // Only a copied password carries the x-kde-passwordManagerHint entry set to "secret"; a copied
    // user name has no such data.
    QCOMPARE(mime->data(u"x-kde-passwordManagerHint"_qs), password ? QByteArray("secret") : QByteArray());
    QLineEdit *box = password ? m_window->DBEdit2 : m_window->DBEdit1;
    // The matching line edit shows the copied value and has it selected.
    QCOMPARE(box->selectedText(), expected);
    QCOMPARE(box->text(), expected);
}

// The password leaves the clipboard after the delay, unless something else
// was copied since (the clipboard class's own tests try the other cases).
void TstFrmSites::copiedPasswordLeavesTheClipboard()
{
    open();
    // With a 50 ms delay the looked signal fires quickly. After the first copy the clipboard is
    // empty. When the user name is copied after the password, it stays.
    m_window->clipboard()->setClearDelay(50);
    QSignalSpy looked(m_window->clipboard(), &TSecretClipboard::looked);
    QClipboard *clipboard = QGuiApplication::clipboard();
    click(m_window->Label2);
    QCOMPARE(clipboard->text(), QStringLiteral("pw"));
    QVERIFY(looked.wait());
    QCOMPARE(clipboard->text(), QString());

    click(m_window->Label2);
    click(m_window->Label1);
    QVERIFY(looked.wait());
    QCOMPARE(clipboard->text(), QStringLiteral("me"));
}

void TstFrmSites::statusEditCreatesTheRowOnceAndFollowsTheProgram()
{
    open();
    // Each ProgSite row for Beta is rendered as ProgramName, a slash, then Submitted, Published,
    // OldVersion and FileID, with '-' for NULL. Descending order puts Tool before Other.
    const auto rows = [this] {
        return SqlColumn(progSite(m_f->dir),
                         QStringLiteral("SELECT ProgramName || '/' || coalesce(Submitted, '-') || "
                                        "coalesce(Published, '-') || coalesce(OldVersion, '-') || "
                                        "coalesce(FileID, '-') FROM ProgSite WHERE SiteName = 'Beta' "
                                        "ORDER BY ProgramName DESC"));
    };
    // HighlightsRole holds bit flags, so the tests check single marks with &.
    const auto highlights = [this](const QString &site) {
        return m_window->DBGrid1->model()->index(rowOf(site), 0).data(TSiteModel::HighlightsRole).toInt();
    };
    selectSite(u"Beta"_qs);
    QVERIFY(!m_window->dcbPublished->isChecked());
    click(m_window->dcbPublished);
    QVERIFY(m_window->dcbPublished->isChecked());
    typeInto(m_window->DBEdit3, QStringLiteral("ID-0123456789"));
    // Only ten of the thirteen typed characters are kept.
    QCOMPARE(m_window->DBEdit3->text(), QStringLiteral("ID-0123456")); // the field's 10 characters
    // Two clicks return the old-version box to unchecked, which is stored as 0 rather than NULL.
    // The row reads "Tool/-10ID-0123456": Submitted stays NULL.
    click(m_window->dcbOldVer);
    click(m_window->dcbOldVer);
    selectSite(u"Delta"_qs);
    // A single Tool row exists after three edits, so the first edit inserts it and the later ones
    // update it.
    QCOMPARE(rows(), QStringList{u"Tool/-10ID-0123456"_qs});
    QVERIFY(highlights(u"Beta"_qs) & TSiteModel::Published);
    QVERIFY(!m_window->dcbPublished->isChecked());
    // Delta has no status row, so the boxes and the file ID are cleared.
    QCOMPARE(m_window->DBEdit3->text(), QString());

    selectSite(u"Beta"_qs);
    QVERIFY(m_window->dcbPublished->isChecked());
    QCOMPARE(m_window->DBEdit3->text(), QStringLiteral("ID-0123456"));
    click(m_window->dcbSubmitted);
    selectSite(u"Gamma"_qs);
    // The earlier row is updated with Submitted 1 and no second row appears.
    QCOMPARE(rows(), QStringList{u"Tool/110ID-0123456"_qs});

    // Another program chosen elsewhere: its status at once, its highlights
    // at the next paint; the site's own fields stay.
    QVERIFY(!m_window->dcbOldVer->isChecked());
    QVERIFY(highlights(u"Alpha"_qs) & TSiteModel::Published);
    // Gamma is current when Other is loaded. The boxes and file ID switch to Other's Gamma row (1,
    // 1, 1, 'G'), while the notes memo keeps Gamma's own note.
    m_dm->LoadProgram(QStringLiteral("Other"));
    QVERIFY(m_window->dcbSubmitted->isChecked() && m_window->dcbPublished->isChecked());
    QVERIFY(m_window->dcbOldVer->isChecked());
    QCOMPARE(m_window->DBEdit3->text(), QStringLiteral("G"));
    QCOMPARE(m_window->Memo1->toPlainText().left(5), QStringLiteral("Fine,"));
    // Other has no row for Alpha, so only its QuorvaneFriendly mark remains.
    QCOMPARE(highlights(u"Alpha"_qs), int(TSiteModel::QuorvaneFriendly));
    QVERIFY(highlights(u"Gamma"_qs) & TSiteModel::Published);
    selectSite(u"Beta"_qs);
    QVERIFY(!m_window->dcbPublished->isChecked());
    // Beta has no row under Other, so this click inserts one with only OldVersion set, which
    // renders as "Other/--1-".
    click(m_window->dcbOldVer);
    m_dm->LoadProgram(QStringLiteral("Tool"));
    // Loading Tool again shows Beta's Tool row, which is published and has no old version set.
    QVERIFY(m_window->dcbPublished->isChecked() && !m_window->dcbOldVer->isChecked());
    QCOMPARE(rows(), (QStringList{u"Tool/110ID-0123456"_qs, u"Other/--1-"_qs}));
}

void TstFrmSites::typedEditIsWritten_data()
{
    QTest::addColumn<QString>("how");
    // Each way of leaving must write all three pending edits: the file ID to ProgSite, and the
    // user name and notes to Sites.
    QTest::newRow("focus leaves") << "focus";
    QTest::newRow("another site") << "site";
    QTest::newRow("another program") << "program";
    QTest::newRow("window hidden") << "hide";
}

void TstFrmSites::typedEditIsWritten()
{
    QFETCH(QString, how);
    open();
    selectSite(u"Beta"_qs);
    typeInto(m_window->DBEdit3, QStringLiteral("F9"));
    typeInto(m_window->DBMemo1, QStringLiteral("line 1\nline 2"));
    // The focus is still in this edit, so its text is not yet committed when the chosen action
    // runs.
    typeInto(m_window->DBEdit1, QStringLiteral("+more")); // still pending
    if (how == QLatin1String("focus"))
        click(m_window->DBEdit2);
    else if (how == QLatin1String("site"))
        selectSite(u"Delta"_qs);
    else if (how == QLatin1String("program"))
        m_dm->LoadProgram(QStringLiteral("Other"));
    else
        m_window->hide();
    QCOMPARE(SqlValue(sites(m_f->dir),
                      QStringLiteral("SELECT Username || '|' || UserNotes FROM Sites WHERE SiteName = 'Beta'")),
             QStringLiteral("beta-user+more|line 1\r\nline 2"));
    QCOMPARE(SqlValue(progSite(m_f->dir), QStringLiteral("SELECT ProgramName || FileID FROM ProgSite "
                                                         "WHERE SiteName = 'Beta'")),
             QStringLiteral("ToolF9"));
}

void TstFrmSites::failedWriteKeepsTheTypedText()
{
    open();
    selectSite(u"Beta"_qs);
    // The trigger aborts every update of Sites with the given message, so the next write of Beta's
    // row fails.
    SqlExec(sites(m_f->dir), QStringLiteral("CREATE TRIGGER NoWrites BEFORE UPDATE ON Sites "
                                            "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    typeInto(m_window->DBEdit1, QStringLiteral("!"));
    // clickRow is used rather than selectSite because the move is expected to be refused.
    clickRow(m_window, rowOf(u"Delta"_qs));
    QVERIFY(!m_f->dialogs.calls.isEmpty());
    // The scripted dialogs record the shown message, which includes the database's error text.
    QVERIFY(m_f->dialogs.calls.last().text.contains(QStringLiteral("the disk is full")));
    // QTRY_COMPARE retries, so the grid may return to Beta after the click has returned.
    QTRY_COMPARE(m_window->DBGrid1->currentIndex().row(), rowOf(u"Beta"_qs));
    QCOMPARE(m_dm->CurrentSite(), rowOf(u"Beta"_qs));
    QCOMPARE(m_window->DBEdit1->text(), QStringLiteral("beta-user!"));

    // Once the table takes it again, the edit is written.
    SqlExec(sites(m_f->dir), QStringLiteral("DROP TRIGGER NoWrites"));
    // With the trigger gone, leaving Beta writes the text that was kept in the edit.
    selectSite(u"Delta"_qs);
    QCOMPARE(SqlValue(sites(m_f->dir), QStringLiteral("SELECT Username FROM Sites WHERE SiteName = 'Beta'")),
             QStringLiteral("beta-user!"));
}

void TstFrmSites::maintainerMode_data()
{
    QTest::addColumn<bool>("marker");
    QTest::newRow("admin.key beside the program") << true;
    QTest::newRow("no admin.key") << false;
}

void TstFrmSites::maintainerMode()
{
    QFETCH(bool, marker);
    // An empty admin.key file in the scratch folder is the only difference between the two rows.
    if (marker)
        m_f->dir.write(QStringLiteral("admin.key"), QByteArray());
    open();
    QCOMPARE(m_window->MaintainerMode(), marker);
    // In maintainer mode the read-only notes box is hidden and the editable DBMemo2 is shown and
    // enabled; without the file it is the other way round.
    QCOMPARE(m_window->Memo1->isVisible(), !marker);
    QCOMPARE(m_window->DBMemo2->isVisible(), marker);
    QCOMPARE(m_window->DBMemo2->isEnabled(), marker);
    selectSite(u"Gamma"_qs);
    if (!marker) {
        // A click on the visible read-only box must not move focus to the hidden editor.
        click(m_window->Memo1);
        QVERIFY(QApplication::focusWidget() != m_window->DBMemo2);
        return;
    }
    // The editor shows the raw Notes column without the appended marks, and leaving the site
    // writes the typed addition.
    QCOMPARE(m_window->DBMemo2->toPlainText(), QStringLiteral("Fine"));
    typeInto(m_window->DBMemo2, QStringLiteral(" and quick"));
    selectSite(u"Alpha"_qs);
    QCOMPARE(SqlValue(sites(m_f->dir), QStringLiteral("SELECT Notes FROM Sites WHERE SiteName = 'Gamma'")),
             QStringLiteral("Fine and quick"));
}

void TstFrmSites::helpButtonOpensTheSelectorPage()
{
    // The shipped help pages are copied from the QS_APP_DIR folder into a help folder in the
    // scratch folder before the window opens.
    const QDir shipped(qEnvironmentVariable("QS_APP_DIR") + u"/help"_qs);
    QVERIFY(QDir().mkpath(m_f->dir.file(u"help"_qs)));
    for (const QString &page : shipped.entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped.filePath(page), m_f->dir.file(u"help/"_qs + page)));
    open();
    click(m_window->ToolButton5);
    // ToolButton5 opens the help window. QTRY_VERIFY waits for it, and the page shown must end in
    // selectors.html.
    QTRY_VERIFY(HelpWindow()->isVisible());
    QVERIFY(HelpWindow()->browser()->source().toString().endsWith(QStringLiteral("selectors.html")));
    // Closing the help window keeps it from staying open into the next test.
    HelpWindow()->close();
}

void TstFrmSites::typedEditSurvivesTheProgramsEnd_data()
{
    QTest::addColumn<bool>("signal");
    QTest::newRow("SIGTERM") << true;
    QTest::newRow("main window closed") << false;
}

// The program as it starts and ends: the edit is still being typed (the
// focus never left it) when the program ends.
void TstFrmSites::typedEditSurvivesTheProgramsEnd()
{
    QFETCH(bool, signal);
    // The shared fixture is dropped because RunProgram sets up the program itself; a local scratch
    // folder and scripted dialogs take its place.
    m_f.reset();
    TScratchDir dir;
    TScriptedDialogs dialogs;
    fillTables(dir, kSites);
    // The ini file names Tool as the last program, so the status edit below lands in a Tool row.
    dir.write(QStringLiteral("kelsprint.ini"), "[LastProgram]\nProgramName=Tool\n");
    bool typed = false;
    // A zero-time single shot runs the scripted session once RunProgram's event loop is running.
    QTimer::singleShot(0, qApp, [&] {
        // The program ends however the typing went.
        const auto end = qScopeGuard([signal] {
            if (signal)
                ::raise(SIGTERM);
            else
                Form1->close();
        });
        frmSites->show();
        frmSites->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmSites));
        // Row 4 is Gamma, the fifth of the five live sites.
        clickRow(frmSites, 4); // Gamma
        click(frmSites->DBMemo1);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("still typing"));
        // Gamma has no Tool row, so this click inserts one with OldVersion 1.
        click(frmSites->dcbOldVer);
        click(frmSites->DBEdit1);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("gamma"));
        // Focus stays in the user-name edit, so its text is still pending when the program ends.
        QCOMPARE(QApplication::focusWidget(), frmSites->DBEdit1);
        typed = true;
    });
    QCOMPARE(RunProgram(*qobject_cast<TApplication *>(qApp), dir.path()), 0);
    QVERIFY(typed);
    // No dialog may appear, and both the typed notes and the typed user name must be in the table
    // after the program ends.
    QCOMPARE(dialogs.calls.size(), 0);
    QCOMPARE(SqlValue(sites(dir), QStringLiteral("SELECT Username || '|' || UserNotes FROM Sites "
                                                 "WHERE SiteName = 'Gamma'")),
             QStringLiteral("gamma|still typing"));
    QCOMPARE(SqlValue(progSite(dir), QStringLiteral("SELECT ProgramName || OldVersion FROM ProgSite "
                                                    "WHERE SiteName = 'Gamma' AND ProgramName = 'Tool'")),
             QStringLiteral("Tool1"));
}

int main(int argc, char *argv[])
{
    // Qt WebEngine needs shared OpenGL contexts set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A TApplication is used because the last test passes qApp to RunProgram as one.
    TApplication app(argc, argv);
    TstFrmSites test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fsites.moc"
