/*
 * A browser window built on the web engine, with a tool bar, an address box, a find bar, a page
 * context menu, a status bar and menus that open the selectors, the configuration, the help and
 * the language choice. Navigation runs through m_history. beforeNavigate records each address the
 * page is about to open and keeps a snapshot of the history in m_pending. undoNavigation puts that
 * snapshot back when the load turns into a download or a refused certificate, and a successful
 * loadFinished drops it. The constructor needs its build order: the bars first, then the menus
 * (which mirror the bar's actions and add the fill-form button to the bar), the find bar (which
 * takes the find actions by name), then the context menu. closeEvent asks about running downloads,
 * stops them and any update check, then stores the window places.
 */
#include "fmain.h"

#include "aboutbox.h"
#include "animate.h"
#include "config.h"
#include "dm.h"
#include "fdatasel.h"
#include "fconfig.h"
#include "formfiller.h"
#include "foverview.h"
#include "fsites.h"
#include "helpwindow.h"
#include "include.h"
#include "language.h"
#include "windowlanguage.h"
#include "maker.h"
#include "navimages.h"
#include "pathlists.h"
#include "qtlanguage.h"
#include "qtdialogs.h"
#include "selectorwindow.h"
#include "showerror.h"
#include "updatecheck.h"
#include "webpage.h"
#include "windowplaces.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineProfile>
#include <QWebEngineView>

// Set by the constructor. The destructor clears it only while it still points at this window.
TForm1 *Form1 = nullptr;

namespace {

// Counted as no page: updateTitle leaves its title out, and showWebMenu hides the page items while
// it is shown.
const QUrl kBlank(QStringLiteral("about:blank"));

// The selectors exist from start-up; showing one brings it up.
void showWindow(QWidget *window)
{
    // A selector pointer is null until its window has been allocated; then the menu item does
    // nothing.
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

// The build order matters: buildMenus adds FillFormBtn to ToolBar1 and hides CoolBar1 and
// StatusBar1, and buildFindBar takes the find actions and the central layout made before it.
TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvane Submit"));
    m_caption = windowTitle();

    buildBars();
    buildMenus();
    buildFindBar();
    buildWebMenu();
    placeWindow();

    // The language file is ShareDir + language name + ".lng", the same path LangExec and
    // fillLanguageMenu build.
    Language1 = WindowLanguage(this);
    Language1->LanguageFile = ShareDir() + AppConfig->Language + QStringLiteral(".lng");
    // The caption is translated alone; the page's title is put back before it.
    Language1->OnBeforeTranslation = [this](QObject *) { setWindowTitle(m_caption); };
    // After translation the translated caption becomes m_caption, and updateTitle puts the page's
    // title in front of it again. The icon buttons are named again and the bar is refitted,
    // because the captions' widths have changed.
    Language1->OnAfterTranslation = [this](QObject *) {
        m_caption = windowTitle();
        updateTitle();
        NameIconButtons(this);
        fitToolBar();
    };
    // English is the captions written in the code, so only other languages read their file at
    // start-up.
    if (AppConfig->Language != QLatin1String("English"))
        Language1->ApplyLanguage();
    NameIconButtons(this);
    // Messages translated anywhere in the program go through this window's Language1 until the
    // destructor clears the lookup.
    SetMessageLookup([this](const QString &text) { return Language1->Msg(text); });

    fillLanguageMenu();
    updateNavState();
    fitToolBar();

    // The update check reports through these hooks, in order: the status text, the wait cursor,
    // the caption of the menu item, and the site update itself, which gives false when there is no
    // data module.
    m_update = std::make_unique<TUpdateCheck>(TUpdateCheck::Hooks{
        [this](const QString &text) { setStatusText(text); },
        [](bool busy) {
            if (busy)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        },
        [this](bool running) {
            // While a check runs the item cancels it; then it gets its caption back.
            if (QAction *item = findChild<QAction *>(QStringLiteral("Checkforupdates1"))) {
                // The caption is kept in the item's data when the check starts, so the call with
                // false can put it back. This relies on each true call coming before its false
                // call.
                if (running)
                    item->setData(item->text());
                item->setText(running ? TranslateMsg(QStringLiteral("Cancel site update check"))
                                      : item->data().toString());
            }
        },
        [](const auto &progress) { return DM1 && DM1->UpdateSites(progress); },
    });
    m_update->setWindow(this);

    // Enter in the address box and the find box, Escape in the find box, the tool bar's and status
    // panel's resizes, and the view's ChildAdded all reach eventFilter through these.
    for (QWidget *watched :
         std::initializer_list<QWidget *>{cboUrl, cboUrl->lineEdit(), edtFind, WebBrowser1, ToolBar1, m_panel0})
        watched->installEventFilter(this);
    // The page's own widget may not exist yet. The ChildAdded case in eventFilter installs the
    // filter on it once it appears.
    if (QWidget *page = WebBrowser1->focusProxy())
        page->installEventFilter(this);
}

TForm1::~TForm1()
{
    // What the controls report while the window is taken apart (the address
    // box losing the focus, the page going) no longer reaches it.
    for (QObject *sender : std::initializer_list<QObject *>{cboUrl, edtFind, m_page, m_page->profile()})
        sender->disconnect(this);
    // The lookup's lambda holds this window, so it must not outlive it.
    SetMessageLookup({});
    // Another main window may already have taken the global pointer; that pointer is left as it
    // is.
    if (Form1 == this)
        Form1 = nullptr;
}

// The object name is what language files and findChild look for. The action belongs to the window,
// not to the menu, so findChild on the window finds every item. An empty shortcut leaves the item
// without one.
QAction *TForm1::addItem(QMenu *menu, const char *name, const QString &caption,
                         const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

// A menu item that stands for an action: it carries its own name (language
// files address it) and caption, and follows the action's state.
QAction *TForm1::mirror(QMenu *menu, const char *name, QAction *action, const QString &caption)
{
    QAction *item = addItem(menu, name, caption);
    item->setIcon(action->icon());
    item->setEnabled(action->isEnabled());
    connect(action, &QAction::changed, item, [item, action] { item->setEnabled(action->isEnabled()); });
    // Triggering the menu item triggers the action, so the handlers stay connected to the action
    // alone. The icon is copied only once, here.
    connect(item, &QAction::triggered, action, &QAction::trigger);
    return item;
}

void TForm1::buildBars()
{
    BackAction = new QAction(NavigatorImage(0), QStringLiteral("Back"), this);
    BackAction->setObjectName(QStringLiteral("BackAction"));
    ForwardAction = new QAction(NavigatorImage(1), QStringLiteral("Forward"), this);
    ForwardAction->setObjectName(QStringLiteral("ForwardAction"));
    StopAction = new QAction(NavigatorImage(2), QStringLiteral("Stop"), this);
    StopAction->setObjectName(QStringLiteral("StopAction"));
    // Refresh has no caption of its own, only a tool tip. Its menu item, made by mirror, carries
    // "&Refresh".
    RefreshAction = new QAction(NavigatorImage(3), QString(), this);
    RefreshAction->setObjectName(QStringLiteral("RefreshAction"));
    // Each tool tip holds the caption, so the caption stays readable when fitToolBar leaves only
    // the picture.
    for (QAction *action : {BackAction, ForwardAction, StopAction})
        action->setToolTip(action->text());
    RefreshAction->setToolTip(QStringLiteral("Refresh"));
    connect(BackAction, &QAction::triggered, this, &TForm1::BackClick);
    connect(ForwardAction, &QAction::triggered, this, &TForm1::ForwardClick);
    connect(StopAction, &QAction::triggered, this, &TForm1::StopClick);
    connect(RefreshAction, &QAction::triggered, this, &TForm1::RefreshClick);
    // F5 and Ctrl+R both refresh, from the tool bar button and from the View menu's mirrored item.
    RefreshAction->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});

    CoolBar1 = new QWidget;
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    auto *bands = new QVBoxLayout(CoolBar1);
    bands->setContentsMargins(2, 2, 2, 2);
    bands->setSpacing(2);

    auto *row = new QHBoxLayout;
    ToolBar1 = new QToolBar;
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setIconSize(QSize(30, 20));
    ToolBar1->setMinimumHeight(26);
    ToolBar1->setFloatable(false);
    ToolBar1->setMovable(false);
    // Named as the language files address them. The loop keeps no pointers, so findChild fetches
    // each button afterwards by its name.
    const std::pair<const char *, QAction *> buttons[] = {
        {"BackBtn", BackAction}, {"ForwardBtn", ForwardAction},
        {"StopBtn", StopAction}, {"RefreshBtn", RefreshAction}};
    for (const auto &[name, action] : buttons) {
        auto *button = new QToolButton;
        button->setObjectName(QString::fromLatin1(name));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setMinimumHeight(26);
        ToolBar1->addWidget(button);
    }
    BackBtn = ToolBar1->findChild<QToolButton *>(QStringLiteral("BackBtn"));
    ForwardBtn = ToolBar1->findChild<QToolButton *>(QStringLiteral("ForwardBtn"));
    StopBtn = ToolBar1->findChild<QToolButton *>(QStringLiteral("StopBtn"));
    RefreshBtn = ToolBar1->findChild<QToolButton *>(QStringLiteral("RefreshBtn"));
    row->addWidget(ToolBar1, 1);
    Animate1 = new TAnimate;
    Animate1->setObjectName(QStringLiteral("Animate1"));
    row->addWidget(Animate1);
    bands->addLayout(row);

    auto *addressRow = new QHBoxLayout;
    // The label's access key gives the focus to its buddy, the address box.
    AddressBand = new QLabel(QStringLiteral("A&ddress"));
    AddressBand->setObjectName(QStringLiteral("AddressBand"));
    AddressBand->setTextFormat(Qt::PlainText);
    cboUrl = new QComboBox;
    cboUrl->setObjectName(QStringLiteral("cboUrl"));
    cboUrl->setEditable(true);
    // Typed addresses are not added by the box itself. Its list is rebuilt from m_history by
    // syncAddressList.
    cboUrl->setInsertPolicy(QComboBox::NoInsert);
    cboUrl->setMinimumHeight(24);
    cboUrl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Typing completes inline from the listed addresses, ignoring letter case.
    cboUrl->completer()->setCompletionMode(QCompleter::InlineCompletion);
    cboUrl->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    AddressBand->setBuddy(cboUrl);
    // Enter opens the text (eventFilter); picking from the list opens the item
    // at once. The box also reports an item as picked when the focus leaves
    // it holding an item's text (and while the window closes): that opens
    // nothing.
    connect(cboUrl, &QComboBox::activated, this, [this](int index) {
        if (!cboUrl->hasFocus())
            return;
        // FindAddress reads currentText, so the picked item's text has to be in the edit part
        // first.
        cboUrl->setEditText(cboUrl->itemText(index));
        FindAddress();
    });
    addressRow->addWidget(AddressBand);
    addressRow->addWidget(cboUrl, 1);
    bands->addLayout(addressRow);

    WebBrowser1 = new QWebEngineView;
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // The program's own page type, which reports navigations, refusals and console messages. The
    // form filler works on this page and reads its console messages.
    m_page = new TWebPage(WebBrowser1);
    WebBrowser1->setPage(m_page);
    m_filler = new TFormFiller(m_page, this);
    connect(m_filler, &TFormFiller::finished, this, &TForm1::setStatusText);
    connect(m_page, &TWebPage::consoleMessage, m_filler, &TFormFiller::takeConsoleMessage);
    WebBrowser1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(WebBrowser1, &QWidget::customContextMenuRequested, this, &TForm1::showWebMenu);
    connect(m_page, &TWebPage::beforeNavigate, this,
            [this](const QUrl &url, bool redirect) { beforeNavigate(url.toString(), redirect); });
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { loading(true); });
    // A load that succeeds drops the snapshot, so a later undoNavigation for that address does
    // nothing.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        loading(false);
        if (ok)
            m_pending.reset();
    });
    connect(m_page, &QWebEnginePage::loadProgress, this,
            [this](int percent) { m_progress->setText(QStringLiteral("%1%").arg(percent)); });
    connect(m_page, &QWebEnginePage::linkHovered, this, &TForm1::setStatusText);
    connect(m_page, &QWebEnginePage::titleChanged, this, &TForm1::updateTitle);
    // Each address change applies the zoom stored for the new host, and clears the match count
    // that belonged to the page before.
    connect(m_page, &QWebEnginePage::urlChanged, this, [this] {
        m_page->setZoomFactor(m_zoom.factor(currentHost()));
        lblMatches->clear();
    });
    connect(m_page, &QWebEnginePage::certificateError, this, &TForm1::certificateError);
    // The link on the refused-site page makes the next visit to that host ask about its
    // certificate again.
    connect(m_page, &TWebPage::askAgain, this, [this](const QUrl &url) { m_certificateAnswers.forget(url.host()); });
    // The profile is shared with the windows openWindow makes. downloadRequested handles only this
    // window's page.
    connect(m_page->profile(), &QWebEngineProfile::downloadRequested, this, &TForm1::downloadRequested);

    // The bars and address rows on top, the page taking all the spare height, and the find bar
    // added at the bottom later by buildFindBar.
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CoolBar1);
    layout->addWidget(WebBrowser1, 1);
    setCentralWidget(central);

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_panel0 = new QLabel;
    m_panel0->setObjectName(QStringLiteral("Panel0"));
    // Messages, addresses and page texts all show as typed. A text wider
    // than the panel never widens the window: it is cut short, whole in the
    // panel's tool tip.
    m_panel0->setTextFormat(Qt::PlainText);
    // An ignored horizontal size policy lets the panel shrink below its text; showStatusText
    // shortens the text to whatever width it gets.
    m_panel0->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(m_panel0, 1);
    // Shown by loading() only while a page loads; it holds the load's percent.
    m_progress = new QLabel;
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setTextFormat(Qt::PlainText);
    m_progress->hide();
    StatusBar1->addPermanentWidget(m_progress);
    // Shown while a download runs; stops it and deletes what it saved.
    CancelDownloadBtn = new QToolButton;
    CancelDownloadBtn->setObjectName(QStringLiteral("CancelDownloadBtn"));
    CancelDownloadBtn->setText(QStringLiteral("Cancel download"));
    CancelDownloadBtn->setAutoRaise(true);
    CancelDownloadBtn->hide();
    connect(CancelDownloadBtn, &QToolButton::clicked, this, &TForm1::cancelDownloads);
    StatusBar1->addPermanentWidget(CancelDownloadBtn);
    setStatusBar(StatusBar1);
}

// The bar's buttons show picture and caption, each at least 90 wide and
// never narrower than its caption. Where the bar has no room for every
// caption, Back, Forward, Stop and Refresh show their pictures only; their
// tool tips keep the captions.
void TForm1::fitToolBar()
{
    // Each pass starts from captions shown, so widening the bar brings them back. Example with
    // margin 2, spacing 4 and five buttons 90 wide: needed = 4 - 4 + 5 × 94 = 470, so a 400-wide
    // bar drops the four navigation captions. The fill-form button always keeps its caption.
    const QList<QToolButton *> navigation{BackBtn, ForwardBtn, StopBtn, RefreshBtn};
    const int margin = style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, ToolBar1)
                       + style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, ToolBar1);
    const int spacing = style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, ToolBar1);
    int needed = 2 * margin - spacing;
    for (QToolButton *button : navigation + QList<QToolButton *>{FillFormBtn}) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The size hint is taken after the style is set, so it is the width with the caption
        // beside the picture.
        button->setMinimumWidth(qMax(90, button->sizeHint().width()));
        needed += button->minimumWidth() + spacing;
    }
    if (needed <= ToolBar1->width())
        return;
    for (QToolButton *button : navigation) {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // With the minimum reset, a picture-only button can shrink to its picture.
        button->setMinimumWidth(0);
    }
}

void TForm1::buildMenus()
{
    // Menus are named as the language files address them.
    auto menu = [this](const char *name, const QString &title) {
        QMenu *m = menuBar()->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    QMenu *file = menu("File1", QStringLiteral("&File"));
    // Reloads the data module first, then the data selector from it. Each step is skipped while
    // its object does not exist.
    connect(addItem(file, "Refreshdata1", QStringLiteral("&Refresh data")), &QAction::triggered, this,
            [] {
                if (DM1)
                    DM1->RefreshData();
                if (frmData)
                    frmData->RefreshData();
            });
    // Filled by fillLanguageMenu once the language is known.
    Language2 = file->addMenu(QStringLiteral("&Language"));
    Language2->setObjectName(QStringLiteral("Language2"));
    connect(addItem(file, "Checkforupdates1", QStringLiteral("Check for site &updates")),
            &QAction::triggered, this, &TForm1::Checkforupdates1Click);
    // Stops the running downloads, as the status bar's button does.
    m_cancelDownload = addItem(file, "CancelDownload1", QStringLiteral("Cancel &download"));
    // Enabled by downloadRequested while a download runs, and disabled again when the last one
    // ends.
    m_cancelDownload->setEnabled(false);
    connect(m_cancelDownload, &QAction::triggered, this, &TForm1::cancelDownloads);
    file->addSeparator();
    // Closing the main window runs closeEvent, which may still keep it open.
    connect(addItem(file, "Exit1", QStringLiteral("E&xit")), &QAction::triggered, this, &QWidget::close);

    QMenu *view = menu("View1", QStringLiteral("&View"));
    QAction *dataSelector = addItem(view, "Dataselector1", QStringLiteral("&Data selector"),
                                    QKeySequence(Qt::CTRL | Qt::Key_D));
    // Each selector exists already, so the item only shows it and brings it to the front.
    connect(dataSelector, &QAction::triggered, this, [] { showWindow(frmData); });
    QAction *siteSelector = addItem(view, "Sites1", QStringLiteral("&Sites"), QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(siteSelector, &QAction::triggered, this, [] { showWindow(frmSites); });
    // The selectors come up from every window of the program, a selector
    // or the help included (a modal box still blocks them).
    for (QAction *selector : {dataSelector, siteSelector})
        selector->setShortcutContext(Qt::ApplicationShortcut);
    connect(addItem(view, "Overview1", QStringLiteral("S&ubmission overview"),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)),
            &QAction::triggered, this, [this] { ShowOverview(this); });
    connect(addItem(view, "Configuration1", QStringLiteral("&Configuration"), QKeySequence(Qt::ALT | Qt::Key_C)),
            &QAction::triggered, this, &TForm1::Configuration1Click);
    view->addSeparator();
    // The item hides the whole top band, the address row included; Address1Click checks it again
    // to bring the band back.
    QAction *toolbar = addItem(view, "Toolbar3", QStringLiteral("&Toolbar"));
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    connect(toolbar, &QAction::toggled, CoolBar1, &QWidget::setVisible);
    QAction *status = addItem(view, "Statusbar2", QStringLiteral("Status &Bar"));
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, StatusBar1, &QWidget::setVisible);
    view->addSeparator();
    mirror(view, "Stop1", StopAction, QStringLiteral("Sto&p"));
    mirror(view, "Refresh1", RefreshAction, QStringLiteral("&Refresh"));
    view->addSeparator();
    QAction *zoomIn = addItem(view, "ZoomIn1", QStringLiteral("Zoom &in"));
    // Ctrl+= zooms in as well as the platform's zoom-in key.
    zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    // 1 zooms in, -1 zooms out and 0 resets: Zoom uses only the sign.
    connect(zoomIn, &QAction::triggered, this, [this] { Zoom(1); });
    connect(addItem(view, "ZoomOut1", QStringLiteral("Zoom &out"), QKeySequence::ZoomOut), &QAction::triggered,
            this, [this] { Zoom(-1); });
    connect(addItem(view, "ZoomReset1", QStringLiteral("&Normal size"), QKeySequence(Qt::CTRL | Qt::Key_0)),
            &QAction::triggered, this, [this] { Zoom(0); });
    view->addSeparator();
    connect(addItem(view, "Find1", QStringLiteral("&Find in page..."), QKeySequence(Qt::CTRL | Qt::Key_F)),
            &QAction::triggered, this, &TForm1::Find1Click);
    // F3 and Shift+F3 open the find bar first when it is closed or empty; see FindAgain.
    connect(addItem(view, "FindNext1", QStringLiteral("Find ne&xt"), QKeySequence(Qt::Key_F3)), &QAction::triggered,
            this, [this] { FindAgain(false); });
    connect(addItem(view, "FindPrevious1", QStringLiteral("Find pre&vious"), QKeySequence(Qt::SHIFT | Qt::Key_F3)),
            &QAction::triggered, this, [this] { FindAgain(true); });

    QMenu *go = menu("Go1", QStringLiteral("&Go"));
    mirror(go, "Back1", BackAction, QStringLiteral("&Back"));
    mirror(go, "Forward1", ForwardAction, QStringLiteral("&Forward"));
    go->addSeparator();
    // isAddressKey compares keys against this list, so a shortcut added here is also taken by the
    // event filters before any control sees it.
    m_address = addItem(go, "Address1", QStringLiteral("Go to &address"));
    m_address->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::ALT | Qt::Key_D),
                             QKeySequence(Qt::Key_F6)});
    connect(m_address, &QAction::triggered, this, &TForm1::Address1Click);
    go->addSeparator();
    FillForm1 = addItem(go, "FillForm1", QStringLiteral("F&ill form"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    FillForm1->setIcon(FillFormImage());
    connect(FillForm1, &QAction::triggered, this, &TForm1::FillForm1Click);
    FillLogin1 = addItem(go, "FillLogin1", QStringLiteral("Fill &login"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    connect(FillLogin1, &QAction::triggered, this, &TForm1::FillLogin1Click);
    // The button shows the item's caption, translated with it.
    FillFormBtn = new QToolButton;
    FillFormBtn->setObjectName(QStringLiteral("FillFormBtn"));
    FillFormBtn->setDefaultAction(FillForm1);
    FillFormBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FillFormBtn->setAutoRaise(true);
    FillFormBtn->setMinimumHeight(26);
    // Added after the four navigation buttons, so it sits last on the bar. fitToolBar counts its
    // width but never takes its caption away.
    ToolBar1->addWidget(FillFormBtn);

    QMenu *help = menu("Help1", QStringLiteral("&Help"));
    connect(addItem(help, "Index1", QStringLiteral("&Index"), QKeySequence(Qt::Key_F1)), &QAction::triggered,
            this, [] { HelpWindow()->showContents(); });
    connect(addItem(help, "Keywordsearch1", QStringLiteral("&Keyword search")), &QAction::triggered, this,
            [] { HelpWindow()->showKeywordSearch(QString()); });
    help->addSeparator();
    connect(addItem(help, "VRAhomepage1", QStringLiteral("&VRA home page")), &QAction::triggered, this,
            [this] { LaunchUrl(MakerSite() + QStringLiteral("/"), false, this); });
    connect(addItem(help, "Kelsprintwebsite1", QStringLiteral("Kelsprint &web site")), &QAction::triggered,
            this, [this] { LaunchUrl(MakerSite() + QStringLiteral("/kelsprint.html"), false, this); });
    help->addSeparator();
    // A modal box on the stack, released when exec returns.
    connect(addItem(help, "About1", QStringLiteral("&About...")), &QAction::triggered, this, [] {
        TAboutBox about;
        PrepareModal(&about);
        about.exec();
    });
}

// The find bar under the page: Enter finds the next match, Shift+Enter the
// one before, Escape closes the bar.
void TForm1::buildFindBar()
{
    FindBar = new QWidget;
    FindBar->setObjectName(QStringLiteral("FindBar"));
    auto *row = new QHBoxLayout(FindBar);
    row->setContentsMargins(4, 2, 4, 2);
    edtFind = new QLineEdit;
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setClearButtonEnabled(true);
    // Searches as the user types. Programmatic changes to the text do not emit textEdited, so they
    // search nothing.
    connect(edtFind, &QLineEdit::textEdited, this, [this] { find(false); });
    row->addWidget(edtFind, 1);
    // The buttons share the View menu's find actions, which must exist already. "FindPrevious1"
    // gives the button name "FindPreviousBtn".
    for (const char *name : {"FindPrevious1", "FindNext1"}) {
        auto *button = new QToolButton;
        button->setObjectName(QString::fromLatin1(name).chopped(1) + QStringLiteral("Btn"));
        button->setDefaultAction(findChild<QAction *>(QString::fromLatin1(name)));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        row->addWidget(button);
    }
    lblMatches = new QLabel;
    lblMatches->setObjectName(QStringLiteral("lblMatches"));
    lblMatches->setTextFormat(Qt::PlainText);
    row->addWidget(lblMatches);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("FindCloseBtn"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    // Searching for the empty text removes the page's highlights, and the focus goes back to the
    // page.
    connect(close, &QToolButton::clicked, this, [this] {
        FindBar->hide();
        m_page->findText(QString());
        WebBrowser1->setFocus();
    });
    row->addWidget(close);
    FindBar->hide();
    // Placed under the page in the central widget's layout, which buildBars made.
    qobject_cast<QVBoxLayout *>(centralWidget()->layout())->addWidget(FindBar);

    // An empty box clears the label even though the engine still reports a result. For example, 12
    // matches with the 3rd active shows "3 of 12".
    connect(m_page, &QWebEnginePage::findTextFinished, this, [this](const QWebEngineFindTextResult &result) {
        if (edtFind->text().isEmpty())
            lblMatches->clear();
        else if (result.numberOfMatches() == 0)
            lblMatches->setText(TranslateMsg(QStringLiteral("No matches")));
        else
            lblMatches->setText(TranslateMsg(QStringLiteral("%1 of %2"))
                                    .arg(result.activeMatch())
                                    .arg(result.numberOfMatches()));
    });
}

// The page's context menu. It holds every item, so the language files and
// the access-key rules reach them; each popup shows those that apply.
void TForm1::buildWebMenu()
{
    WebMenu = new QMenu(this);
    WebMenu->setObjectName(QStringLiteral("WebMenu"));
    // These are the same actions as the Go and View menus' items, so they share their enabled
    // state and handlers.
    for (const char *name : {"Back1", "Forward1", "Refresh1"})
        WebMenu->addAction(findChild<QAction *>(QString::fromLatin1(name)));
    WebMenu->addSeparator();
    // Every context-menu item is made by addItem, so it is a child of the window and showWebMenu
    // can find it by name.
    auto item = [this](const char *name, const QString &caption, auto handler) {
        connect(addItem(WebMenu, name, caption), &QAction::triggered, this, handler);
    };
    // Returns a handler that runs the engine's own action on this window's page.
    auto pageAction = [this](QWebEnginePage::WebAction action) {
        return [this, action] { m_page->triggerAction(action); };
    };
    // m_menuLink is the link under the pointer when showWebMenu opened the menu. The new window's
    // caption then follows its page's title.
    item("OpenLink1", QStringLiteral("Open link in new &window"), [this] {
        QWebEngineView *window = openWindow(QStringLiteral("LinkWindow"), m_menuLink);
        window->setWindowTitle(m_menuLink.toString());
        connect(window, &QWebEngineView::titleChanged, window, &QWidget::setWindowTitle);
    });
    item("OpenLinkExternal1", QStringLiteral("Open link in &your web browser"),
         [this] { LaunchUrl(m_menuLink.toString(), false, this); });
    item("SaveLink1", QStringLiteral("Save &link..."), pageAction(QWebEnginePage::DownloadLinkToDisk));
    item("CopyLink1", QStringLiteral("Copy link a&ddress"), pageAction(QWebEnginePage::CopyLinkToClipboard));
    WebMenu->addSeparator();
    item("Cut1", QStringLiteral("Cu&t"), pageAction(QWebEnginePage::Cut));
    item("Copy1", QStringLiteral("&Copy"), pageAction(QWebEnginePage::Copy));
    item("Paste1", QStringLiteral("&Paste"), pageAction(QWebEnginePage::Paste));
    item("SelectAll1", QStringLiteral("Select &all"), pageAction(QWebEnginePage::SelectAll));
    WebMenu->addSeparator();
    // Opens the shown page's address outside the program.
    item("OpenExternal1", QStringLiteral("Open in &system browser"),
         [this] { LaunchUrl(m_page->url().toString(), false, this); });
    item("SavePage1", QStringLiteral("Save pa&ge..."), pageAction(QWebEnginePage::SavePage));
    item("ViewSource1", QStringLiteral("View page s&ource"), [this] { viewSource(); });
}

void TForm1::showWebMenu(const QPoint &pos)
{
    // Without a request from the engine no menu shows.
    const QWebEngineContextMenuRequest *request = WebBrowser1->lastContextMenuRequest();
    if (!request)
        return;
    using Flag = QWebEngineContextMenuRequest::EditFlag;
    const auto flags = request->editFlags();
    m_menuLink = request->linkUrl();
    // Link items show only for a valid, non-empty link under the pointer.
    const bool link = m_menuLink.isValid() && !m_menuLink.isEmpty();
    // Page items show only while a real page is shown, neither empty nor about:blank.
    const bool page = !m_page->url().isEmpty() && m_page->url() != kBlank;
    const std::pair<const char *, bool> shown[] = {
        {"OpenLink1", link},
        {"OpenLinkExternal1", link},
        {"SaveLink1", link},
        {"CopyLink1", link},
        {"Cut1", flags.testFlag(Flag::CanCut)},
        {"Copy1", flags.testFlag(Flag::CanCopy)},
        {"Paste1", flags.testFlag(Flag::CanPaste)},
        {"SelectAll1", request->isContentEditable() && flags.testFlag(Flag::CanSelectAll)},
        {"OpenExternal1", page},
        {"SavePage1", page},
        {"ViewSource1", page},
    };
    // Back, Forward and Refresh are not in the list, so they show in every popup.
    for (const auto &[name, visible] : shown)
        findChild<QAction *>(QString::fromLatin1(name))->setVisible(visible);
    WebMenu->popup(WebBrowser1->mapToGlobal(pos));
}

// The source opens in a window of its own: the page the author is filling
// in stays as it is.
void TForm1::viewSource()
{
    // The engine shows the source for an address given the "view-source:" prefix.
    QWebEngineView *source = openWindow(QStringLiteral("SourceWindow"),
                                        QUrl(QStringLiteral("view-source:") + m_page->url().toString()));
    source->setWindowTitle(TranslateMsg(QStringLiteral("Source of %1")).arg(m_page->url().toString()));
}

QWebEngineView *TForm1::openWindow(const QString &name, const QUrl &url)
{
    // A child of the main window made top level, so it closes with the program, and deleted when
    // it is closed.
    auto *view = new QWebEngineView(this);
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setObjectName(name);
    // Its page uses the main page's profile, so it shares that page's cookies. Downloads from it
    // come to downloadRequested, which returns at once for them.
    view->setPage(new QWebEnginePage(m_page->profile(), view));
    view->setUrl(url);
    TranslateEngineActions(view->page());
    // Closed as a browser's tab is; F1 opens the help as in the main window.
    auto *close = new QAction(view);
    close->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
    connect(close, &QAction::triggered, view, &QWidget::close);
    auto *help = new QAction(view);
    help->setShortcut(Qt::Key_F1);
    connect(help, &QAction::triggered, view, [] { HelpWindow()->showContents(); });
    view->addActions({close, help});
    view->setWindowIcon(windowIcon());
    // Opens at the main window's current size.
    view->resize(size());
    view->show();
    return view;
}

void TForm1::placeWindow()
{
    // A kept place is fitted onto the screens as they are now. Maximizing after setGeometry keeps
    // the kept rectangle as the size to restore to.
    if (const auto kept = TWindowPlaces().place(objectName())) {
        setGeometry(WindowPlaces::OnScreens(kept->rect, ScreenAreas(), WindowFrame(this)));
        if (kept->maximized)
            setWindowState(Qt::WindowMaximized);
        return;
    }
    // With no kept place, the window goes into the primary screen's free area less the frame, at
    // 503 × 370. Without a primary screen the area is empty.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry().marginsRemoved(WindowFrame(this)) : QRect();
    setGeometry(WindowPlaces::FirstPlace(area, QSize(503, 370), SelectorsWidth));
}

void TForm1::saveWindowPlaces()
{
    TWindowPlaces places;
    // normalGeometry, so a maximized window keeps the size it returns to.
    places.setPlace(objectName(), {normalGeometry(), isMaximized()});
    // Every top-level selector window is stored too, never as maximized.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *selector = qobject_cast<TSelectorWindow *>(window))
            places.setPlace(selector->objectName(), {selector->keptPlace(), false});
    }
    // Saving may throw; closeEvent catches it and the close goes on.
    places.save();
}

void TForm1::fillLanguageMenu()
{
    // Hidden files are listed too; only the ".lng" pattern selects them.
    const QStringList files = QDir(ShareDir()).entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden);
    auto *group = new QActionGroup(this);
    QSet<QChar> keys;
    for (const QString &file : files) {
        const QString name = FileNameNoExt(file);
        // Every window opens the language as ShareDir + name + ".lng"; a file
        // that this name does not reach (".LNG" where letter case counts)
        // would be listed but never applied, and ".lng" names no language.
        const QString path = ShareDir() + name + QStringLiteral(".lng");
        if (name.isEmpty() || !QFileInfo::exists(path))
            continue;
        // An "&" in the display name is doubled so it shows as it is. WithAccessKeys then gives
        // each item an access key not already in keys, which all the items share.
        auto *item = new QAction(WithAccessKeys({LanguageDisplayName(path).replace(u'&', QLatin1String("&&"))}, keys).constFirst(), this);
        item->setObjectName(QStringLiteral("Language_") + name);
        // The name in the data is what checkLanguage compares against.
        item->setData(name);
        item->setCheckable(true);
        // The group lets only one language item be checked at a time.
        item->setActionGroup(group);
        connect(item, &QAction::triggered, this, [this, name] { LangExec(name); });
        Language2->addAction(item);
    }
    // When the configured language has no file here, no item is checked.
    checkLanguage(AppConfig->Language);
}

void TForm1::checkLanguage(const QString &name)
{
    for (QAction *item : Language2->actions())
        item->setChecked(item->data().toString() == name);
}

void TForm1::LangExec(const QString &name)
{
    const QString file = ShareDir() + name + QStringLiteral(".lng");
    Language1->LanguageFile = file;
    Language1->ApplyLanguage();
    // Before the settings are saved: they are read back in this language's
    // formats at the next start.
    UseQtLanguage(file);
    // The chosen language is saved at once, so it also applies at the next start.
    AppConfig->Language = name;
    AppConfig->Save();
    checkLanguage(name);
    UpdateHelpLanguage();
}

void TForm1::FindAddress()
{
    // The history is told first, even when the box holds nothing to open.
    m_history.FindAddress();
    const QString text = cboUrl->currentText();
    // fromUserInput makes typed text an address, so "example.org" opens as an http address. Text
    // of blanks alone opens nothing.
    if (!text.trimmed().isEmpty())
        WebBrowser1->setUrl(QUrl::fromUserInput(text));
}

void TForm1::AppendAddress(const QString &address)
{
    m_history.AppendAddress(address);
    // The box's list is rebuilt only when the history's list changed.
    syncAddressList();
}

void TForm1::beforeNavigate(const QString &address, bool redirect)
{
    // A redirect only updates the pending address and keeps the snapshot taken before the first
    // request. For A redirected to B, undoing B restores the history as it was before A.
    if (redirect && m_pending)
        m_pending->address = address;
    else
        m_pending = TPending{address, m_history};
    // The snapshot is taken before the history records the address, so undoNavigation restores the
    // history without it.
    m_history.BeforeNavigate(address);
    syncAddressList();
    cboUrl->setEditText(address);
    setStatusText(address);
    updateNavState();
}

void TForm1::undoNavigation(const QString &address)
{
    // Only the navigation still pending for this very address is undone; after a successful load,
    // or for another address, nothing changes.
    if (!m_pending || m_pending->address != address)
        return;
    m_history = m_pending->before;
    m_pending.reset();
    syncAddressList();
    // An index below 0 means the history shows no address, so the box is emptied.
    const int shown = m_history.HistoryIndex();
    cboUrl->setEditText(shown >= 0 ? m_history.History().at(shown) : QString());
    updateNavState();
}

void TForm1::syncAddressList()
{
    const QStringList &list = m_history.AddressList();
    QStringList shown;
    for (int i = 0; i < cboUrl->count(); ++i)
        shown << cboUrl->itemText(i);
    // An unchanged list is left alone, so the text being typed and its completion stay as they
    // are.
    if (shown == list)
        return;
    const QString text = cboUrl->currentText();
    // clear() empties the edit text, so it is put back afterwards. The blocker keeps the rebuild
    // from reporting items as picked.
    const QSignalBlocker block(cboUrl);
    cboUrl->clear();
    cboUrl->addItems(list);
    cboUrl->setEditText(text);
}

void TForm1::updateNavState()
{
    BackAction->setEnabled(m_history.CanGoBack());
    ForwardAction->setEnabled(m_history.CanGoForward());
}

void TForm1::updateTitle()
{
    // For example, a page titled "Login" gives "Login – " and then the caption. about:blank or a
    // page with no title gives the caption alone.
    const QString title = m_page->url() == kBlank ? QString() : m_page->title();
    setWindowTitle(title.isEmpty() ? m_caption : title + QStringLiteral(" \u2013 ") + m_caption);
}

void TForm1::BackClick()
{
    // Back and Forward open the address from the program's own history through FindAddress, not
    // through the engine's history.
    cboUrl->setEditText(m_history.BackAddress());
    FindAddress();
}

void TForm1::ForwardClick()
{
    cboUrl->setEditText(m_history.ForwardAddress());
    FindAddress();
}

void TForm1::StopClick()
{
    WebBrowser1->stop();
}

// Refresh opens the address in the box again; with an empty box it empties
// the page.
void TForm1::RefreshClick()
{
    FindAddress();
    if (cboUrl->currentText().trimmed().isEmpty())
        m_page->blank();
}

TfrmConfig *TForm1::Configuration1Click()
{
    // A new one each time, modal, released when it closes.
    auto *config = new TfrmConfig(this);
    config->setAttribute(Qt::WA_DeleteOnClose);
    // The window blocks every other window, but show returns at once; the returned window is still
    // open.
    config->setWindowModality(Qt::ApplicationModal);
    PrepareModal(config);
    config->show();
    return config;
}

void TForm1::Address1Click()
{
    // Checking the menu item shows the band through its toggled signal, so the item's check mark
    // stays right.
    if (!CoolBar1->isVisible())
        findChild<QAction *>(QStringLiteral("Toolbar3"))->setChecked(true);
    cboUrl->setFocus(Qt::ShortcutFocusReason);
    // With the whole address selected, typing replaces it.
    cboUrl->lineEdit()->selectAll();
}

void TForm1::Find1Click()
{
    FindBar->show();
    edtFind->setFocus(Qt::ShortcutFocusReason);
    edtFind->selectAll();
    // Opening the bar again with text in it searches again at once.
    if (!edtFind->text().isEmpty())
        find(false);
}

void TForm1::FindAgain(bool backward)
{
    // A closed bar or an empty box opens the bar for a search term instead of searching.
    if (!FindBar->isVisible() || edtFind->text().isEmpty())
        Find1Click();
    else
        find(backward);
}

void TForm1::find(bool backward)
{
    // The empty search removes the page's highlights.
    if (edtFind->text().isEmpty()) {
        m_page->findText(QString());
        lblMatches->clear();
        return;
    }
    m_page->findText(edtFind->text(), backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

QString TForm1::currentHost() const
{
    // The key for the stored zoom. about:blank and other addresses without a host share the empty
    // host.
    return m_page->url().host();
}

void TForm1::FillForm1Click()
{
    m_filler->fillForm();
}

void TForm1::FillLogin1Click()
{
    // Without the data module, or with no site chosen, only the status text reports it.
    const int site = DM1 ? DM1->CurrentSite() : -1;
    if (site < 0) {
        setStatusText(TranslateMsg(QStringLiteral("No site is selected")));
        return;
    }
    // Looking up the site or filling the login can throw; the error box shows it.
    try {
        m_filler->fillLogin(DM1->Site(site));
    } catch (const std::exception &e) {
        ShowException(e);
    }
}

void TForm1::Zoom(int direction)
{
    const QString host = currentHost();
    // The stored factor for this host, changed by one step or reset to normal, is applied to the
    // page at once.
    const double factor = direction > 0   ? m_zoom.zoomIn(host)
                          : direction < 0 ? m_zoom.zoomOut(host)
                                          : m_zoom.reset(host);
    m_page->setZoomFactor(factor);
}

void TForm1::loading(bool busy)
{
    // The stop button's picture switches between two navigator images while a page loads.
    StopAction->setIcon(NavigatorImage(busy ? 4 : 2));
    Animate1->setActive(busy);
    m_progress->setVisible(busy);
    // Cleared, so the next load does not start by showing the last percent.
    if (!busy)
        m_progress->clear();
}

QString TForm1::StatusText() const
{
    // The whole text, even when the panel shows it shortened.
    return m_statusText;
}

void TForm1::setStatusText(const QString &text)
{
    m_statusText = text;
    showStatusText();
}

void TForm1::showStatusText()
{
    // Cut short with an ellipsis to the panel's inner width. The tool tip holds the whole text
    // only when it was cut, and is empty otherwise.
    const QString shown =
        m_panel0->fontMetrics().elidedText(m_statusText, Qt::ElideRight, m_panel0->contentsRect().width());
    m_panel0->setText(shown);
    m_panel0->setToolTip(shown == m_statusText ? QString() : m_statusText);
}

QString TForm1::ProgressText() const
{
    // Empty while no page loads, since loading() clears it.
    return m_progress->text();
}

void TForm1::downloadRequested(QWebEngineDownloadRequest *download)
{
    // Requests from the windows openWindow makes share the profile but are not handled here.
    if (download->page() != m_page)
        return;
    // A link that leads to a file leaves the page shown, and the history
    // does not keep the file's address.
    const bool savePage = download->isSavePageDownload();
    if (!savePage)
        undoNavigation(download->url().toString());

    // Without a known download folder, the home folder is offered.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString path = Dialogs().saveFile(
        TranslateMsg(QStringLiteral("Save as")), QDir(folder).filePath(download->downloadFileName()),
        TranslateMsg(savePage ? QStringLiteral("Web Pages|*.html;*.htm") : QStringLiteral("All Files|*")), this);
    // A cancelled dialog cancels the download.
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(path);
    // The engine saves to the folder and name of the path chosen in the dialog.
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    if (savePage)
        download->setSavePageFormat(QWebEngineDownloadRequest::SingleHtmlSaveFormat);

    const QString name = target.fileName();
    // The status text shows each change in the received byte count against the total.
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this, download, name] {
        setStatusText(DownloadingText(name, download->receivedBytes(), download->totalBytes()));
    });
    // When the last download ends, the button hides and the menu item is disabled. Any state other
    // than completed or interrupted is reported as cancelled.
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download, path] {
        m_downloads.removeAll(download);
        CancelDownloadBtn->setVisible(!m_downloads.isEmpty());
        m_cancelDownload->setEnabled(!m_downloads.isEmpty());
        TDownloadEnd end = TDownloadEnd::Cancelled;
        if (download->state() == QWebEngineDownloadRequest::DownloadCompleted)
            end = TDownloadEnd::Completed;
        else if (download->state() == QWebEngineDownloadRequest::DownloadInterrupted)
            end = TDownloadEnd::Interrupted;
        setStatusText(DownloadEndText(end, path, download->interruptReasonString()));
    });
    // Accepted only after its signals are connected, then counted as running, which shows the
    // cancel button and enables the menu item.
    download->accept();
    m_downloads << download;
    CancelDownloadBtn->show();
    m_cancelDownload->setEnabled(true);
}

void TForm1::cancelDownloads()
{
    // Requests the engine has already deleted are null here and skipped.
    for (const QPointer<QWebEngineDownloadRequest> &download : std::as_const(m_downloads)) {
        if (download)
            download->cancel();
    }
}

// A certificate the engine does not trust: the user decides once per site
// for the run. The engine waits for the answer, which is asked once the
// engine's call has returned.
void TForm1::certificateError(const QWebEngineCertificateError &error)
{
    // A copy, because accepting, rejecting and deferring are not done on the const reference.
    QWebEngineCertificateError e = error;
    const QString host = e.url().host();
    // Going back leaves the page shown as it is (rather than the engine's
    // error page) and the history as it was; a later visit to a site refused
    // before shows a page that says so, whose link asks again.
    const auto refuse = [this](QWebEngineCertificateError &refused, bool refusedBefore) {
        const QUrl url = refused.url();
        // The certificate belongs to the navigation still pending when its address matches, and
        // that load is stopped first.
        const bool opening = m_pending && m_pending->address == url.toString();
        if (opening)
            m_page->triggerAction(QWebEnginePage::Stop);
        refused.rejectCertificate();
        if (opening && refusedBefore)
            QTimer::singleShot(0, m_page, [page = m_page, url] { page->showRefused(url); });
        else
            undoNavigation(url.toString());
    };
    // The answers kept for this host decide the step, together with whether the engine allows the
    // error to be overridden.
    switch (m_certificateAnswers.step(host, e.isOverridable())) {
    case TCertificateAnswers::Step::Accept:
        e.acceptCertificate();
        return;
    case TCertificateAnswers::Step::Refuse:
        refuse(e, false);
        return;
    case TCertificateAnswers::Step::Refused:
        refuse(e, true);
        return;
    case TCertificateAnswers::Step::Ask:
        break;
    }
    // Deferring keeps the engine waiting, so the copy in the lambda can still answer after the
    // dialog.
    e.defer();
    QTimer::singleShot(0, this, [this, e, host, refuse]() mutable {
        const bool proceed = Dialogs().choose(
            TranslateMsg(QStringLiteral("Certificate Error")),
            TranslateMsg(QStringLiteral("The certificate of this site is not trusted.")) + QStringLiteral("\n\n")
                + host + QStringLiteral("\n") + e.description(),
            TranslateMsg(QStringLiteral("Continue anyway")), TranslateMsg(QStringLiteral("Go back")), this);
        // The answer is kept for the host, so later errors there take the Accept or Refuse step
        // without asking.
        m_certificateAnswers.remember(host, proceed);
        if (proceed)
            e.acceptCertificate();
        else
            refuse(e, false);
    });
}

void TForm1::Checkforupdates1Click()
{
    // The same item starts a check and cancels a running one.
    if (m_update->running())
        m_update->Cancel();
    else
        m_update->Check();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A running download is stopped only when the user says so.
    m_downloads.removeAll(nullptr);
    if (!m_downloads.isEmpty()
        && !Dialogs().choose(TranslateMsg(QStringLiteral("Exit")),
                             TranslateMsg(QStringLiteral("A download is still running. If you exit now, it stops "
                                                         "and the part already saved is deleted.")),
                             TranslateMsg(QStringLiteral("Exit")), TranslateMsg(QStringLiteral("Keep downloading")),
                             this)) {
        // The window stays open and the downloads keep running.
        event->ignore();
        return;
    }
    cancelDownloads();
    // A running check ends at once rather than at its time-out, and shows or
    // imports nothing once the window has gone.
    m_update->Cancel();
    // A failure to store the window places is shown, and the window still closes.
    try {
        saveWindowPlaces();
    } catch (const std::exception &e) {
        ShowExitFailure(e, this);
    }
    QMainWindow::closeEvent(event);
}

void TForm1::keyPressEvent(QKeyEvent *event)
{
    // Only Alt, Shift and Ctrl are compared, so Alt with the keypad modifier still counts as Alt
    // alone.
    const auto mods = event->modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier);
    if (mods == Qt::AltModifier) {
        if (event->key() == Qt::Key_Right && ForwardAction->isEnabled()) {
            // Clicking the button triggers its action, the same step the tool bar takes.
            ForwardBtn->click();
            return;
        }
        if (event->key() == Qt::Key_Left && BackAction->isEnabled()) {
            BackBtn->click();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

bool TForm1::isAddressKey(const QKeyEvent *event) const
{
    // The keypad modifier is dropped, so a keypad key matches the same key's shortcut.
    const QKeyCombination key(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
    for (const QKeySequence &shortcut : m_address->shortcuts()) {
        // Only single-key shortcuts are compared, and each must match exactly, other modifiers
        // included.
        if (shortcut.count() == 1 && shortcut[0] == key)
            return true;
    }
    return false;
}

// Ctrl+L, Alt+D and F6 go to the address box wherever the focus is in the
// window, before a control or a menu's access key takes them: the key's
// shortcut check puts the focus there, and the key press that follows is
// dropped rather than typed.
bool TForm1::takeAddressKey(QEvent *event)
{
    if ((event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        || !isAddressKey(static_cast<QKeyEvent *>(event)))
        return false;
    // The focus moves on the shortcut check alone. The key press that follows is accepted and not
    // passed on, so nothing is typed.
    if (event->type() == QEvent::ShortcutOverride)
        Address1Click();
    event->accept();
    return true;
}

// The mouse's Back and Forward buttons step through the program's own
// history, as the tool bar's buttons do; the engine never sees them.
bool TForm1::takeMouseButton(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
    if (button != Qt::BackButton && button != Qt::ForwardButton)
        return false;
    QAction *step = button == Qt::BackButton ? BackAction : ForwardAction;
    // Only the press steps, and only while that step is possible. The release and the double click
    // are taken too, so the engine does not act on them.
    if (type == QEvent::MouseButtonPress && step->isEnabled())
        step->trigger();
    event->accept();
    return true;
}

bool TForm1::event(QEvent *event)
{
    // The address keys come first, then the mouse's Back and Forward buttons; every other event
    // goes to the main window as usual.
    return takeAddressKey(event) || takeMouseButton(event) || QMainWindow::event(event);
}

// Watches the controls that would take the keys as typing (the address box,
// the find box and the page) and the page for Ctrl+wheel. Only these
// widgets are watched: the engine's own objects inside the page are never
// touched.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Looked up on each event, since the view may have replaced its page widget.
    QWidget *page = WebBrowser1->focusProxy();
    // Mouse buttons are taken only from the page's widget; the address keys from every watched
    // control.
    if (takeAddressKey(event) || (watched == page && takeMouseButton(event)))
        return true;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter opens the typed text, whether the box or its edit part has the event.
        if (enter && (watched == cboUrl || watched == cboUrl->lineEdit())) {
            FindAddress();
            return true;
        }
        if (enter && watched == edtFind) {
            // Shift+Enter searches backward.
            find(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Escape && watched == edtFind) {
            // Clicking the close button hides the bar, clears the highlights and gives the page
            // the focus.
            findChild<QToolButton *>(QStringLiteral("FindCloseBtn"))->click();
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        // Ctrl+wheel zooms the page, in the steps the menu uses.
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Horizontal wheel moves are left to the page. Each event zooms one step whatever its
        // size.
        if (watched == page && wheel->modifiers().testFlag(Qt::ControlModifier) && wheel->angleDelta().y() != 0) {
            Zoom(wheel->angleDelta().y() > 0 ? 1 : -1);
            return true;
        }
        break;
    }
    case QEvent::Resize:
        // The bar's new width decides whether the captions fit; the panel's new width decides how
        // much of the status text shows.
        if (watched == ToolBar1)
            fitToolBar();
        else if (watched == m_panel0)
            showStatusText();
        break;
    case QEvent::ChildAdded:
        // The view puts the page's widget in once the page has one.
        if (watched == WebBrowser1)
            QTimer::singleShot(0, this, [this] {
                if (QWidget *shown = WebBrowser1->focusProxy())
                    shown->installEventFilter(this);
            });
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
