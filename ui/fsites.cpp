/*
 * The site selector: a grid of sites that can be filtered by submission status, a menu and toolbar
 * that open the current site's pages in the main window's browser, and a panel for that site's
 * login, notes and the current program's status there. Picking a grid row makes the site current
 * in the data module, whose currentSiteChanged signal comes back through followCurrentSite to
 * refill the panel. Edits go to the data module as they are typed, and postEdits writes them when
 * focus leaves the panel, the filter changes, the window hides or the application quits. Two flags
 * stop feedback loops: m_loading while the panel is filled and m_syncing while the grid is moved
 * to match the data module.
 */
#include "fsites.h"

#include "appdir.h"
#include "config.h"
#include "fmain.h"
#include "helpwindow.h"
#include "navimages.h"
#include "secretclipboard.h"
#include "showerror.h"
#include "sitegrid.h"
#include "sitenotes.h"
#include "translatemsg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

// Set by the constructor and cleared by the destructor; guarded uses it as the parent of its error
// message.
TfrmSites *frmSites = nullptr;

namespace {

// Runs an edit of the data module; an error is shown and ends only the edit.
template <typename F>
bool guarded(F &&edit)
{
    // Only std::exception is caught. The false result lets callers put the display back in step
    // with the data module.
    try {
        edit();
        return true;
    } catch (const std::exception &e) {
        ShowException(e, frmSites);
        return false;
    }
}

// Fills a control without moving the cursor of one that already shows the
// text.
void setLineText(QLineEdit *edit, const QString &text)
{
    // setText puts the cursor at the end, so skipping an identical text keeps the cursor where it
    // is when the panel is refilled after each edit.
    if (edit->text() != text)
        edit->setText(text);
}

// Skipping an identical text also avoids a textChanged signal, which would write the memo back to
// the data module.
void setMemoText(QPlainTextEdit *memo, const QString &text)
{
    if (memo->toPlainText() != text)
        memo->setPlainText(text);
}

// The smaller type of the grid's cells and of the panel.
QFont smallFont(const QFont &base)
{
    // Point sizes become 85% with a floor of 7, so 10 pt gives 8.5 and 8 pt gives 7. Pixel-sized
    // fonts become 85% with a floor of 10 px.
    QFont f = base;
    if (f.pointSizeF() > 0)
        f.setPointSizeF(qMax(7.0, f.pointSizeF() * 0.85));
    else
        f.setPixelSize(qMax(10, f.pixelSize() * 85 / 100));
    return f;
}

// Tab moves the focus on instead of typing a tab, so the panel can be crossed with the keyboard.
QPlainTextEdit *memo(const char *name, QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setTabChangesFocus(true);
    return m;
}

// Paints the Base role, the background of a text box, in the application's button colour so the
// box looks read-only. Passing false restores the normal background.
void setButtonFace(QWidget *w, bool buttonFace)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette(w).color(buttonFace ? QPalette::Button : QPalette::Base));
    w->setPalette(p);
}

} // namespace

// The menu, toolbar, filter box, grid and panel are added to the vertical layout in that order,
// which is the order they stack from top to bottom.
TfrmSites::TfrmSites()
    : TSelectorWindow(QStringLiteral("frmSites"), QStringLiteral("Site selector"), QRect(706, 128, 256, 512),
                      &TConfig::SiteSelectorHeight)
    , m_dm(DM1)
{
    frmSites = this;

    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenu(body());
    buildToolBar(body());

    cboStatusFilter = new QComboBox(body());
    cboStatusFilter->setObjectName(QStringLiteral("cboStatusFilter"));
    // The item index is cast straight to TStatusFilter, so this order has to follow the enum's
    // order.
    cboStatusFilter->addItems({QStringLiteral("All sites"), QStringLiteral("Not submitted"), QStringLiteral("Waiting"),
                               QStringLiteral("Published")});
    cboStatusFilter->setFont(smallFont(font()));
    layout->addWidget(cboStatusFilter);
    // activated fires only on a choice made by the user, so the setCurrentIndex in setStatusFilter
    // does not call back into it.
    connect(cboStatusFilter, &QComboBox::activated, this,
            [this](int index) { setStatusFilter(TStatusFilter(index)); });

    m_model = new TSiteModel(m_dm, this);
    DBGrid1 = new QTableView(body());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setItemDelegate(new TSiteDelegate(DBGrid1));
    DBGrid1->setFont(smallFont(font()));
    DBGrid1->horizontalHeader()->setFont(font());
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setWordWrap(false);
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    // Fixed rows: a list of many thousand sites is laid out without
    // measuring a row.
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is one line of the small font plus 3 px.
    DBGrid1->verticalHeader()->setDefaultSectionSize(QFontMetrics(DBGrid1->font()).height() + 3);
    // Every paint of the grid passes through eventFilter, which rebuilds the notes and stars.
    DBGrid1->viewport()->installEventFilter(this);
    layout->addWidget(DBGrid1, 1);

    buildPanel(body());
    layout->addWidget(Panel1);

    // The catalogue's notes are edited in place only where the marker file
    // lies beside the program; it is looked for, never read or followed.
    const QFileInfo marker(AppDir() + QStringLiteral("admin.key"));
    // exists() follows a link, so isSymLink() also counts a link whose target is missing.
    m_maintainer = marker.exists() || marker.isSymLink();
    // Outside maintainer mode the read-only catalogue box is shown in place of the editable one,
    // and the editable one is disabled and drawn like a button.
    m_notesStack->setCurrentWidget(m_maintainer ? DBMemo2 : Memo1);
    DBMemo2->setEnabled(m_maintainer);
    setButtonFace(DBMemo2, !m_maintainer);

    m_clipboard = new TSecretClipboard(this);

    bindEdits();
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { gridRowChanged(current.row()); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmSites::Home1Click);
    if (m_dm) {
        // A new list (import, refresh) is read again even for the same site.
        connect(m_dm, &TDM1::sitesChanged, this, [this] { m_hasSite = false; });
        connect(m_dm, &TDM1::currentSiteChanged, this, &TfrmSites::followCurrentSite);
        connect(m_dm, &TDM1::currentProgramChanged, this, &TfrmSites::followCurrentSite);
        // After a refresh the filter runs again first, so the current row may change before the
        // panel is refilled.
        connect(m_dm, &TDM1::dataRefreshed, this, [this] {
            refilter();
            showSite();
            showStatus();
        });
        // A filter other than All runs again when the program changes.
        connect(m_dm, &TDM1::currentProgramChanged, this, &TfrmSites::refilter);
    }
    // Puts the grid and panel in step with whatever is current when the window opens.
    followCurrentSite();

    applyLanguage();
}

// The three status boxes stand in one row where the panel is wide enough for
// their captions, else the last goes below the first: a narrow window or a
// language with longer words cuts none of them off.
void TfrmSites::placeStatusBoxes()
{
    // Example: a panel 250 px wide with 4 px margins leaves 242. Hints of 80, 75 and 90 plus two 4
    // px gaps need 253, so the Old Version box moves to row 1, column 0.
    const QMargins margins = Panel1->layout()->contentsMargins();
    const int room = Panel1->width() - margins.left() - margins.right();
    const int needed = dcbSubmitted->sizeHint().width() + dcbPublished->sizeHint().width()
                       + dcbOldVer->sizeHint().width() + 2 * m_statusBoxes->horizontalSpacing();
    const bool oneRow = room >= needed;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    m_statusBoxes->getItemPosition(m_statusBoxes->indexOf(dcbOldVer), &row, &column, &rowSpan, &columnSpan);
    // A box in row 0 means the boxes are already in one row. When the layout already matches, it
    // is left alone so a resize does not trigger another relayout.
    if (oneRow == (row == 0))
        return;
    m_statusBoxes->removeWidget(dcbOldVer);
    m_statusBoxes->addWidget(dcbOldVer, oneRow ? 0 : 1, oneRow ? 2 : 0);
}

TfrmSites::~TfrmSites()
{
    // The base class still moves the focus and hides the window on its way
    // out; this part of the window has gone by then.
    disconnect(qApp, nullptr, this, nullptr);
    // Only cleared when it still points here, so a newer selector is not forgotten.
    if (frmSites == this)
        frmSites = nullptr;
}

void TfrmSites::buildMenu(QWidget *body)
{
    MainMenu1 = new QMenuBar(body);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Keeps the menu inside the window body even on platforms with a menu bar shared by the whole
    // application.
    MainMenu1->setNativeMenuBar(false);
    Navigate1 = MainMenu1->addMenu(QStringLiteral("&Navigate"));
    Navigate1->setObjectName(QStringLiteral("Navigate1"));
    // Each action gets Alt plus its letter as shortcut and is added to the Navigate menu.
    const auto item = [this](const char *name, const QString &caption, Qt::Key key, void (TfrmSites::*handler)()) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(Qt::ALT | key));
        connect(action, &QAction::triggered, this, handler);
        Navigate1->addAction(action);
        return action;
    };
    Home1 = item("Home1", QStringLiteral("&Home"), Qt::Key_H, &TfrmSites::Home1Click);
    Search1 = item("Search1", QStringLiteral("&Search"), Qt::Key_S, &TfrmSites::Search1Click);
    Submit1 = item("Submit1", QStringLiteral("Su&bmit"), Qt::Key_B, &TfrmSites::Submit1Click);
    Update1 = item("Update1", QStringLiteral("&Update"), Qt::Key_U, &TfrmSites::Update1Click);
    body->layout()->addWidget(MainMenu1);
}

void TfrmSites::buildToolBar(QWidget *body)
{
    ToolBar1 = new QToolBar(body);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setWindowTitle(QStringLiteral("Site pages"));
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    struct TButton
    {
        const char *name;
        const char *caption;
        const char *hint;
        void (TfrmSites::*handler)();
    };
    static const TButton buttons[] = {
        {"ToolButton1", "Home", "Visit site home page", &TfrmSites::Home1Click},
        {"ToolButton2", "Search", "Visit site search page", &TfrmSites::Search1Click},
        {"ToolButton3", "Submit", "Visit site submit page", &TfrmSites::Submit1Click},
        {"ToolButton4", "Update", "Visit site edit page", &TfrmSites::Update1Click},
        {"ToolButton5", "Help", "Help", &TfrmSites::ToolButton5Click},
    };
    // The index i picks the entry in buttons, the icon from SiteToolImage and the member in
    // fields, so all three must keep the same order of five.
    QToolButton **fields[] = {&ToolButton1, &ToolButton2, &ToolButton3, &ToolButton4, &ToolButton5};
    for (int i = 0; i < 5; ++i) {
        auto *button = new QToolButton(ToolBar1);
        button->setObjectName(QString::fromLatin1(buttons[i].name));
        button->setText(QString::fromLatin1(buttons[i].caption));
        button->setToolTip(QString::fromLatin1(buttons[i].hint));
        button->setIcon(SiteToolImage(i));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        // Clicking a button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, buttons[i].handler);
        ToolBar1->addWidget(button);
        *fields[i] = button;
    }
    body->layout()->addWidget(ToolBar1);
}

void TfrmSites::buildPanel(QWidget *body)
{
    Panel1 = new QWidget(body);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFont(smallFont(font()));
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    // Column 1, the editors, takes the spare width. Rows from top: status boxes, file ID,
    // username, password, site notes, rating, catalogue notes.
    grid->setColumnStretch(1, 1);

    const auto checkBox = [this](const char *name, const QString &caption) {
        auto *box = new QCheckBox(caption, Panel1);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    dcbSubmitted = checkBox("dcbSubmitted", QStringLiteral("Submitted"));
    dcbPublished = checkBox("dcbPublished", QStringLiteral("Published"));
    dcbOldVer = checkBox("dcbOldVer", QStringLiteral("Old Version"));
    m_statusBoxes = new QGridLayout;
    m_statusBoxes->setHorizontalSpacing(4);
    m_statusBoxes->setVerticalSpacing(3);
    m_statusBoxes->addWidget(dcbSubmitted, 0, 0);
    m_statusBoxes->addWidget(dcbPublished, 0, 1);
    m_statusBoxes->addWidget(dcbOldVer, 0, 2);
    m_statusBoxes->setColumnStretch(3, 1);
    grid->addLayout(m_statusBoxes, 0, 0, 1, 2);
    // Resizes of the panel reach eventFilter, which calls placeStatusBoxes.
    Panel1->installEventFilter(this);

    const auto label = [this](const char *name, const QString &caption) {
        auto *l = new QLabel(caption, Panel1);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(Panel1);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Label4 = label("Label4", QStringLiteral("File ID:"));
    DBEdit3 = edit("DBEdit3");
    // The table keeps 10 characters; no more can be typed.
    DBEdit3->setMaxLength(10);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(DBEdit3, 1, 1);

    Label1 = label("Label1", QStringLiteral("Username"));
    Label2 = label("Label2", QStringLiteral("Password"));
    // The two labels are drawn like links, and eventFilter turns a left click on one into a copy
    // of its field.
    for (QLabel *link : {Label1, Label2}) {
        QFont f = link->font();
        f.setUnderline(true);
        link->setFont(f);
        QPalette p = link->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        link->setPalette(p);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    DBEdit1 = edit("DBEdit1");
    DBEdit2 = edit("DBEdit2");
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(DBEdit1, 2, 1);
    grid->addWidget(Label2, 3, 0);
    // The password shows as dots, and as text while its button is held down.
    DBEdit2->setEchoMode(QLineEdit::Password);
    auto *showPassword = new QToolButton(Panel1);
    showPassword->setObjectName(QStringLiteral("btnShowPassword"));
    showPassword->setText(QStringLiteral("Show"));
    showPassword->setToolTip(QStringLiteral("Shows the password while held down"));
    showPassword->setFocusPolicy(Qt::NoFocus);
    // Both connections use DBEdit2 as context, so they end with the field.
    connect(showPassword, &QToolButton::pressed, DBEdit2, [this] { DBEdit2->setEchoMode(QLineEdit::Normal); });
    connect(showPassword, &QToolButton::released, DBEdit2, [this] { DBEdit2->setEchoMode(QLineEdit::Password); });
    auto *password = new QHBoxLayout;
    password->setSpacing(2);
    password->addWidget(DBEdit2, 1);
    password->addWidget(showPassword);
    grid->addLayout(password, 3, 1);

    Label3 = label("Label3", QStringLiteral("Site notes"));
    DBMemo1 = memo("DBMemo1", Panel1);
    const int line = QFontMetrics(Panel1->font()).lineSpacing();
    // Three lines plus 10 px: with a 14 px line spacing the box is 52 px high.
    DBMemo1->setFixedHeight(3 * line + 10);
    grid->addWidget(Label3, 4, 0, Qt::AlignTop);
    grid->addWidget(DBMemo1, 4, 1);

    Label5 = label("Label5", QStringLiteral("Rating:"));
    lblStars = label("lblStars", QString());
    QFont stars;
    // The first family in the list that is installed draws the stars.
    stars.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("sans-serif")});
    stars.setPixelSize(17);
    stars.setBold(true);
    lblStars->setFont(stars);
    grid->addWidget(Label5, 5, 0);
    grid->addWidget(lblStars, 5, 1);

    // The catalogue's notes box lies over the editable notes, which only
    // maintainer mode brings up.
    Memo1 = memo("Memo1", Panel1);
    Memo1->setReadOnly(true);
    setButtonFace(Memo1, true);
    DBMemo2 = memo("DBMemo2", Panel1);
    DBMemo2->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *notes = new QWidget(Panel1);
    notes->setFixedHeight(3 * line + 10);
    // The stacked layout shows one box at a time; the constructor picks which one.
    m_notesStack = new QStackedLayout(notes);
    m_notesStack->addWidget(Memo1);
    m_notesStack->addWidget(DBMemo2);
    grid->addWidget(notes, 6, 0, 1, 2);
}

// Each change reaches the data module as it is typed, so nothing is lost
// however the program ends; the data module writes it later.
void TfrmSites::bindEdits()
{
    const auto siteText = [this](QLineEdit *edit, const QString &field) {
        // textEdited fires only for typing, not for setText from showSite, so the line edits need
        // no m_loading check.
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) {
            if (TDM1 *dm = m_dm)
                guarded([&] { dm->SetSiteText(field, text); });
        });
    };
    siteText(DBEdit1, QStringLiteral("Username"));
    siteText(DBEdit2, QStringLiteral("Password"));
    const auto siteMemo = [this](QPlainTextEdit *memo, const QString &field) {
        // textChanged also fires for setPlainText, so m_loading keeps showSite's filling from
        // being written back.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, field] {
            TDM1 *dm = m_dm;
            if (!m_loading && dm)
                guarded([&] { dm->SetSiteText(field, memo->toPlainText()); });
        });
    };
    siteMemo(DBMemo1, QStringLiteral("UserNotes"));
    siteMemo(DBMemo2, QStringLiteral("Notes"));

    const auto statusFlag = [this](QCheckBox *box, const QString &field) {
        // clicked fires only for a user's click, not for setChecked in showStatus. Calling
        // showStatus even after a failure resets the box to the stored value.
        connect(box, &QCheckBox::clicked, this, [this, field](bool checked) {
            TDM1 *dm = m_dm;
            if (dm)
                guarded([&] { dm->SetProgSiteFlag(field, checked); });
            // The boxes and their dates as the data module now holds them.
            showStatus();
        });
    };
    statusFlag(dcbSubmitted, QStringLiteral("Submitted"));
    statusFlag(dcbPublished, QStringLiteral("Published"));
    statusFlag(dcbOldVer, QStringLiteral("OldVersion"));
    connect(DBEdit3, &QLineEdit::textEdited, this, [this](const QString &text) {
        TDM1 *dm = m_dm;
        // Only a failed write re-reads the status, putting the stored file ID back into the box. A
        // successful one keeps what was typed.
        if (dm && !guarded([&] { dm->SetProgSiteFileID(text); }))
            showStatus();
    });

    // Leaving an edited control writes its edit.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *) {
        // Moving the focus inside the panel also counts, so each edited control is written when it
        // is left.
        if (old && Panel1->isAncestorOf(old))
            postEdits();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TfrmSites::postEdits);
}

void TfrmSites::setStatusFilter(TStatusFilter filter)
{
    // Keeps the drop-down in step when the filter is set from code.
    if (cboStatusFilter->currentIndex() != int(filter))
        cboStatusFilter->setCurrentIndex(int(filter));
    // Pending edits are written before the rows change under them.
    postEdits();
    m_model->setFilter(filter);
    // When the current site is filtered out but rows remain, the first row's site becomes current.
    // When no rows remain, the current site stays and the grid shows no selection.
    if (m_model->rowOf(currentRow()) < 0 && m_model->rowCount() > 0)
        gridRowChanged(0);
    selectCurrentRow();
}

void TfrmSites::refilter()
{
    // The All filter shows every site, so a status change cannot alter its rows.
    if (m_model->filter() != TStatusFilter::All)
        setStatusFilter(m_model->filter());
}

void TfrmSites::openPage(const QString &kind)
{
    TDM1 *dm = m_dm;
    if (!dm || !Form1)
        return;
    QString address;
    // The address comes back through the out parameter.
    dm->GetNavLink(kind, address);
    Form1->cboUrl->setEditText(address);
    if (kind == QLatin1String("home")) {
        // The home page is added to the main window's addresses and loaded directly. The other
        // kinds are left to FindAddress, with the address already in the URL box.
        Form1->AppendAddress(address);
        Form1->WebBrowser1->setUrl(QUrl::fromUserInput(address));
    } else {
        Form1->FindAddress();
    }
}

void TfrmSites::Home1Click()
{
    openPage(QStringLiteral("home"));
}

void TfrmSites::Search1Click()
{
    openPage(QStringLiteral("search"));
}

void TfrmSites::Submit1Click()
{
    openPage(QStringLiteral("submit"));
}

void TfrmSites::Update1Click()
{
    openPage(QStringLiteral("update"));
}

void TfrmSites::ToolButton5Click()
{
    HelpWindow()->showContext(30);
}

void TfrmSites::DBEdit1Click()
{
    copyLogin(DBEdit1, false);
}

void TfrmSites::DBEdit2Click()
{
    copyLogin(DBEdit2, true);
}

void TfrmSites::copyLogin(QLineEdit *edit, bool secret)
{
    // Selecting the whole text shows what was copied. The secret flag tells the clipboard helper
    // the text is a password.
    edit->selectAll();
    m_clipboard->copy(edit->text(), secret);
}

void TfrmSites::gridRowChanged(int row)
{
    TDM1 *dm = m_dm;
    const int site = m_model->siteIndex(row);
    // m_syncing is set while selectCurrentRow moves the grid. The test against the current site
    // skips rows that would change nothing.
    if (m_syncing || !dm || site < 0 || site == dm->CurrentSite())
        return;
    // A site whose edits cannot be written stays selected, with its edits.
    if (!guarded([&] { dm->SetCurrentSite(site); }))
        QMetaObject::invokeMethod(this, &TfrmSites::selectCurrentRow, Qt::QueuedConnection);
}

// This is the data module's current site index, not a grid row; rowOf maps it to a row. It is -1
// without a data module.
int TfrmSites::currentRow() const
{
    const TDM1 *dm = m_dm;
    return dm ? dm->CurrentSite() : -1;
}

void TfrmSites::selectCurrentRow()
{
    // A site that is filtered out, or no current site, gives an invalid index, which clears the
    // grid's current row.
    const int row = m_model->rowOf(currentRow());
    const QModelIndex index = row >= 0 ? m_model->index(row, 0) : QModelIndex();
    if (DBGrid1->currentIndex() == index)
        return;
    // Without this flag, setCurrentIndex would call gridRowChanged through currentRowChanged.
    m_syncing = true;
    DBGrid1->setCurrentIndex(index);
    m_syncing = false;
}

// Another site became current, or another program: the status shows that
// program on that site at once, the highlights at the grid's next paint.
void TfrmSites::followCurrentSite()
{
    selectCurrentRow();
    TDM1 *dm = m_dm;
    const int row = currentRow();
    // The short-circuit checks row before at(row). The panel is refilled only for a different
    // site, so a change of program alone keeps the edits and their cursors.
    if (!m_hasSite || !dm || row < 0 || m_site.SiteName != dm->SiteNames().at(row))
        showSite();
    showStatus();
    DBGrid1->viewport()->update();
}

void TfrmSites::showSite()
{
    TDM1 *dm = m_dm;
    const int row = currentRow();
    // m_site is cleared first, so a failed read leaves an empty panel with its controls disabled.
    m_site = {};
    m_hasSite = dm && row >= 0 && guarded([&] { m_site = dm->Site(row); });
    m_loading = true;
    setLineText(DBEdit1, m_site.Username);
    setLineText(DBEdit2, m_site.Password);
    setMemoText(DBMemo1, m_site.UserNotes);
    setMemoText(DBMemo2, m_site.Notes);
    m_loading = false;
    for (QWidget *w : std::initializer_list<QWidget *>{DBEdit1, DBEdit2, DBMemo1, dcbSubmitted, dcbPublished,
                                                      dcbOldVer, DBEdit3})
        w->setEnabled(m_hasSite);
    // The editable catalogue notes need both a site and maintainer mode.
    DBMemo2->setEnabled(m_hasSite && m_maintainer);
    rebuildNotes();
}

void TfrmSites::showStatus()
{
    // Without a data module or a current site, the default status leaves all boxes unchecked and
    // the file ID empty.
    TProgSite status;
    if (TDM1 *dm = m_dm; dm && currentRow() >= 0)
        guarded([&] { status = dm->ProgSite(); });
    dcbSubmitted->setChecked(status.Submitted.value_or(false));
    dcbPublished->setChecked(status.Published.value_or(false));
    dcbOldVer->setChecked(status.OldVersion.value_or(false));
    // The day of each tick, where it is known.
    const auto since = [](const QString &sentence, const QDate &date) {
        // An unknown date gives an empty tooltip.
        return date.isValid() ? TranslateMsg(sentence).arg(LongDate(date)) : QString();
    };
    dcbSubmitted->setToolTip(since(QStringLiteral("Submitted on %1"), status.SubmittedDate));
    dcbPublished->setToolTip(since(QStringLiteral("Published on %1"), status.PublishedDate));
    setLineText(DBEdit3, status.FileID.value_or(QString()));
}

// The notes box and the stars of the selected site, with the marks
// translated now: rebuilt when the selection moves and whenever the grid
// paints.
void TfrmSites::rebuildNotes()
{
    // This runs on every grid paint. Comparing texts before setting them avoids changes that would
    // cause more repaints.
    setMemoText(Memo1, m_hasSite ? SiteNotesText(m_site) : QString());
    const QString stars = m_hasSite ? RatingStars(m_site.Rating) : QString();
    if (lblStars->text() != stars)
        lblStars->setText(stars);
}

void TfrmSites::postEdits()
{
    TDM1 *dm = m_dm;
    if (!dm)
        return;
    // A failed write is shown, and the grid is still repainted.
    guarded([&] { dm->Post(); });
    // What was written may change the highlights.
    DBGrid1->viewport()->update();
}

bool TfrmSites::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1->viewport() && event->type() == QEvent::Paint) {
        rebuildNotes();
    } else if (watched == Panel1 && event->type() == QEvent::Resize) {
        placeStatusBoxes();
    } else if ((watched == Label1 || watched == Label2) && event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
               && static_cast<QWidget *>(watched)->rect().contains(
                   static_cast<QMouseEvent *>(event)->position().toPoint())) {
        if (watched == Label1)
            DBEdit1Click();
        else
            DBEdit2Click();
        // The release is consumed so nothing else acts on it.
        return true;
    }
    return TSelectorWindow::eventFilter(watched, event);
}

void TfrmSites::hideEvent(QHideEvent *event)
{
    // Pending edits are written before the base class hides the window.
    postEdits();
    TSelectorWindow::hideEvent(event);
}
