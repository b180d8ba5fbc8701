#include "fconfig.h"

#include "config.h"
#include "dateedit.h"
#include "dialogs.h"
#include "dm.h"
#include "errors.h"
#include "fieldregistry.h"
#include "filestamp.h"
#include "helpwindow.h"
#include "include.h"
#include "language.h"
#include "windowlanguage.h"
#include "padfile.h"
#include "padwriter.h"
#include "pathlists.h"
#include "pendingedits.h"
#include "programbox.h"
#include "selectorwindow.h"
#include "showerror.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <stdexcept>

namespace {

const char kCompanyQuestion[] = "Company data has changed, save now?";
const char kProgramQuestion[] = "Program data has changed, save now?";

// The drop-down's text; one of its (perhaps translated) items as the English
// item, which the PAD export knows.
QString ownItem(const QComboBox *combo, const QStringList &english)
{
    const QString text = combo->currentText();
    const int i = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return i >= 0 && i < english.size() ? english[i] : text;
}

} // namespace

QString FieldText(const QWidget *w)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentText();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(w))
        return memo->toPlainText();
    if (auto *list = qobject_cast<const QListWidget *>(w)) {
        QStringList checked;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                checked << list->item(i)->text();
        return checked.join(u',');
    }
    return {};
}

namespace {

QListWidgetItem *checkItem(QListWidget *list, const QString &text)
{
    auto *item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

// Writes a field's text; a long one shows from its start.
void setTextOf(QWidget *w, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // The list follows the text, so that it opens on the entry shown.
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        combo->setEditText(text);
        combo->lineEdit()->setCursorPosition(0);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
        memo->setPlainText(text);
    } else if (auto *list = qobject_cast<QListWidget *>(w)) {
        // Values of a list that the program does not know (from an
        // imported file) are kept as items of their own.
        QStringList chosen = text.split(u',', Qt::SkipEmptyParts);
        for (QString &item : chosen)
            item = item.trimmed();
        for (const QString &item : std::as_const(chosen))
            if (list->findItems(item, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
                checkItem(list, item);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(chosen.contains(list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

// Shows the record's value of the field in its widget; the KB size follows
// the size by itself.
void showField(QWidget *w, const TField &f, const TConfig &record)
{
    if (f.date)
        static_cast<TDateEdit *>(w)->setValue(record.*f.date);
    else if (!f.derived)
        setTextOf(w, record.*f.text);
}

TDM1 &dataModule()
{
    if (!DM1)
        throw TException(QStringLiteral("The data store is not open."));
    return *DM1;
}

template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel *label(const char *name, const QString &caption, QWidget *buddy)
{
    auto *l = named(new QLabel(caption), name);
    l->setTextFormat(Qt::PlainText);
    l->setBuddy(buddy);
    return l;
}

QComboBox *dropDown(const char *name, const QStringList &items = {})
{
    auto *combo = named(new QComboBox, name);
    combo->setEditable(true);
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(12);
    // A list of the program's own is never narrower than its widest item in
    // the language in use; one of the user's names takes what room there is.
    if (items.isEmpty()) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(8);
    } else {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
    return combo;
}

// A list of items of which any may be ticked.
QListWidget *checkList(const char *name, const QStringList &items)
{
    auto *list = named(new QListWidget, name);
    for (const QString &item : items)
        checkItem(list, item);
    list->setMinimumHeight(list->fontMetrics().height() * 3 + 2 * list->frameWidth());
    return list;
}

QPlainTextEdit *memo(const char *name, int height)
{
    auto *m = named(new QPlainTextEdit, name);
    m->setTabChangesFocus(true);
    m->setMinimumHeight(height);
    return m;
}

// A page whose fields scroll when the window is too small for them.
QWidget *scrolledPage(const char *name, QWidget *content)
{
    auto *page = named(new QWidget, name);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return page;
}

// Rows of a label and a field, the fields as wide as the page.
QFormLayout *labelledRows(QWidget *content)
{
    auto *form = new QFormLayout(content);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return form;
}

// A line edit and its label, as the form's next row.
QLineEdit *addLine(QFormLayout *form, const char *labelName, const QString &caption, const char *name)
{
    auto *edit = named(new QLineEdit, name);
    form->addRow(label(labelName, caption, edit), edit);
    return edit;
}

// Alt and a letter reach each menu, each page and each field of the page on
// show: every caption gets a key of its own on its page, in the language in
// use, never one of the menu bar's or the tabs'. The label of a display-only
// field, which the cursor never enters, gets none. Where a page has more
// labels than such letters, the last ones to find none go without.
void giveAccessKeys(QMenuBar *menus, QTabWidget *pages)
{
    // The menus keep the keys their captions give them.
    QSet<QChar> used;
    for (const QAction *title : menus->actions()) {
        const QKeySequence key = QKeySequence::mnemonic(title->text());
        if (!key.isEmpty())
            used.insert(QChar(key[0].key()).toLower());
    }
    QStringList captions;
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs << (pages->isTabVisible(i) ? pages->tabText(i) : QString());
    tabs = WithAccessKeys(tabs, used);
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i))
            continue;
        pages->setTabText(i, tabs[i]);
        QList<QLabel *> labels;
        captions.clear();
        for (QLabel *l : pages->widget(i)->findChildren<QLabel *>()) {
            if (l->buddy() && l->buddy()->isEnabled()) {
                labels << l;
                captions << l->text();
            }
        }
        QSet<QChar> onPage = used;
        const QStringList keyed = WithAccessKeys(captions, onPage);
        for (qsizetype n = 0; n < labels.size(); ++n)
            labels[n]->setText(keyed[n]);
    }
}

} // namespace

TfrmConfig::TfrmConfig(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Configuration"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
    setMinimumSize(480, 360);

    buildMenu();
    PageControl1 = named(new QTabWidget, "PageControl1");
    PageControl1->addTab(buildCompanyPage(), QStringLiteral("Company Details"));
    PageControl1->addTab(buildProgramPage(), QStringLiteral("Program Details"));
    PageControl1->addTab(buildWebPage(), QStringLiteral("Web Addresses"));
    PageControl1->addTab(buildDescPage(), QStringLiteral("Program Descriptions"));
    PageControl1->addTab(buildOptionsPage(), QStringLiteral("Kelsprint Options"));
    PageControl1->setTabVisible(PageControl1->indexOf(tabOptions), false);
    PageControl1->setCurrentWidget(tabProgram);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(PageControl1, 1);
    lstPadFindings = named(new QTreeWidget, "lstPadFindings");
    lstPadFindings->setRootIsDecorated(false);
    lstPadFindings->setHeaderLabels({TranslateMsg(QStringLiteral("Field")), TranslateMsg(QStringLiteral("Problem")),
                                     TranslateMsg(QStringLiteral("Value"))});
    lstPadFindings->header()->setStretchLastSection(true);
    lstPadFindings->hide();
    layout->addWidget(lstPadFindings);

    // The window's help topic, as Help > Configuring Kelsprint.
    auto *help = new QAction(this);
    help->setShortcut(Qt::Key_F1);
    help->setShortcutContext(Qt::WindowShortcut);
    connect(help, &QAction::triggered, this, [this] { run(&TfrmConfig::ConfiguringKelsprint1Click); });
    addAction(help);

    connectHandlers();

    // FormCreate
    Language1 = WindowLanguage(this);
    ApplyChosenLanguage(Language1);
    giveAccessKeys(MainMenu1, PageControl1);
    LoadCompanyData();
    try {
        refreshProgramList();
        // The current program is shown and edited here as everywhere.
        if (!dataModule().CurrentProgram().isEmpty())
            LoadProgramData();
        else
            setProgramNameText(QString());
    } catch (const std::exception &e) {
        // The company details stay editable.
        ShowException(e, this);
    }
    if (DM1)
        connect(DM1, &TDM1::currentProgramChanged, this, &TfrmConfig::followCurrentProgram);
    CompanyChanged = false;
    ProgramChanged = false;
    chkSiteEffects->setChecked(AppConfig->SiteEffects);
    cboProgramName->setFocus();
    // Wide enough for the widest page in the language in use, with room for
    // the tabs' frame and a scroll bar, and for every tab's caption.
    int widest = 0;
    for (const QScrollArea *scroll : PageControl1->findChildren<QScrollArea *>())
        widest = qMax(widest, scroll->widget()->sizeHint().width());
    widest = qMax(widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                  PageControl1->tabBar()->sizeHint().width());
    widest += 2 * 4 + 2 * 6;
    PlaceAtKeptSize(this, QSize(qMax(657, widest), 562));
}

void TfrmConfig::buildMenu()
{
    MainMenu1 = named(new QMenuBar(this), "MainMenu1");
    auto menu = [this](const char *name, const QString &title) { return named(MainMenu1->addMenu(title), name); };
    auto item = [this](QMenu *owner, const char *name, const QString &caption, void (TfrmConfig::*handler)()) {
        auto *action = named(new QAction(caption, this), name);
        connect(action, &QAction::triggered, this, [this, handler] { run(handler); });
        owner->addAction(action);
        return action;
    };

    File1 = menu("File1", QStringLiteral("&File"));
    Savecompany1 = item(File1, "Savecompany1", QStringLiteral("Save &company"), &TfrmConfig::Savecompany1Click);
    Saveprogram1 = item(File1, "Saveprogram1", QStringLiteral("&Save program"), &TfrmConfig::Saveprogram1Click);
    Saveprogram1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Saveall1 = item(File1, "Saveall1", QStringLiteral("Save &all"), &TfrmConfig::Saveall1Click);
    File1->addSeparator();
    ImportPAD1 = item(File1, "ImportPAD1", QStringLiteral("Import &PAD"), &TfrmConfig::ImportPAD1Click);
    ExportPAD1 = item(File1, "ExportPAD1", QStringLiteral("&Export PAD"), &TfrmConfig::ExportPAD1Click);
    CheckPAD1 = item(File1, "CheckPAD1", QStringLiteral("Chec&k PAD data"), &TfrmConfig::CheckPAD1Click);
    File1->addSeparator();
    Exit1 = item(File1, "Exit1", QStringLiteral("E&xit"), &TfrmConfig::Exit1Click);

    Program1 = menu("Program1", QStringLiteral("&Program"));
    NewProgram1 = item(Program1, "NewProgram1", QStringLiteral("&New Program"), &TfrmConfig::NewProgram1Click);
    NewProgram1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    DeleteProgram1 = item(Program1, "DeleteProgram1", QStringLiteral("&Delete Program"),
                          &TfrmConfig::DeleteProgram1Click);

    MainMenu1->addSeparator();

    Help1 = menu("Help1", QStringLiteral("&Help"));
    ConfiguringKelsprint1 = item(Help1, "ConfiguringKelsprint1", QStringLiteral("Configuring Kelsprint"),
                                 &TfrmConfig::ConfiguringKelsprint1Click);
}

QWidget *TfrmConfig::buildCompanyPage()
{
    auto *content = new QWidget;
    QFormLayout *form = labelledRows(content);
    edtCompany = addLine(form, "Label1", QStringLiteral("Company:"), "edtCompany");
    edtEMail = addLine(form, "Label3", QStringLiteral("Email:"), "edtEMail");
    edtWebSite = addLine(form, "Label2", QStringLiteral("Website:"), "edtWebSite");
    edtContact = addLine(form, "Label4", QStringLiteral("Contact:"), "edtContact");
    edtContactEMail = addLine(form, "Label5", QStringLiteral("Contact Email:"), "edtContactEMail");
    edtTelNo = addLine(form, "Label6", QStringLiteral("Telephone:"), "edtTelNo");
    edtAddr1 = addLine(form, "Label7", QStringLiteral("Address1:"), "edtAddr1");
    edtAddr2 = addLine(form, "Label8", QStringLiteral("Address2:"), "edtAddr2");
    edtCity = addLine(form, "Label9", QStringLiteral("City:"), "edtCity");
    edtState = addLine(form, "Label38", QStringLiteral("State:"), "edtState");
    edtCountry = addLine(form, "Label39", QStringLiteral("Country:"), "edtCountry");
    edtPostal = addLine(form, "Label10", QStringLiteral("Postal:"), "edtPostal");
    QLineEdit *authorFirst = addLine(form, "Label41", QStringLiteral("Author's given name:"), "edtAuthorFirstName");
    QLineEdit *authorLast = addLine(form, "Label42", QStringLiteral("Author's surname:"), "edtAuthorLastName");
    QLineEdit *authorEMail = addLine(form, "Label43", QStringLiteral("Author's email:"), "edtAuthorEMail");
    QLineEdit *salesEMail = addLine(form, "Label44", QStringLiteral("Sales inquiries email:"), "edtSalesEMail");
    QLineEdit *supportEMail = addLine(form, "Label45", QStringLiteral("Help desk email:"), "edtSupportEMail");
    setTabOrder({edtCompany, edtEMail, edtWebSite, edtContact, edtContactEMail, edtTelNo, edtAddr1,
                 edtAddr2, edtCity, edtPostal, edtState, edtCountry, authorFirst, authorLast, authorEMail,
                 salesEMail, supportEMail});
    tabCompany = scrolledPage("tabCompany", content);
    return tabCompany;
}

// The program's facts and notes; its addresses and descriptions have pages
// of their own, so that every label of a page gets an access key of its own
// in every language.
QWidget *TfrmConfig::buildProgramPage()
{
    cboProgramName = dropDown("cboProgramName");
    edtVersion = named(new QLineEdit, "edtVersion");
    edtFileSize = named(new QLineEdit, "edtFileSize");
    btnBrowseFile = named(new QPushButton(QStringLiteral("...")), "btnBrowseFile");
    // Enter in a field must not press it.
    btnBrowseFile->setAutoDefault(false);
    btnBrowseFile->setFixedWidth(btnBrowseFile->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    edtFileSizeK = named(new QLineEdit, "edtFileSizeK");
    edtFileSizeK->setEnabled(false);
    edtPrice = named(new QLineEdit, "edtPrice");
    cboLicense = dropDown("cboLicense", LicenseItems());
    dteFile = named(new TDateEdit, "dteFile");
    cboInstall = dropDown("cboInstall", InstallItems());
    edtTrialPeriod = named(new QLineEdit, "edtTrialPeriod");
    dteExpire = named(new TDateEdit, "dteExpire");
    cboOS = dropDown("cboOS", SystemItems());
    edtKeywords = named(new QLineEdit, "edtKeywords");
    memSysReq = memo("memSysReq", 56);
    memLimitations = memo("memLimitations", 56);
    memRevNotes = memo("memRevNotes", 56);

    // Two pairs of label and field a line, so that the longest labels of
    // every language fit; the long fields span the line.
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    int line = 0;
    auto pair = [grid](int row, int column, QLabel *l, QWidget *field, int span = 1) {
        grid->addWidget(l, row, column);
        grid->addWidget(field, row, column + 1, 1, span);
    };
    pair(line++, 0, label("Label11", QStringLiteral("Program name:"), cboProgramName), cboProgramName, 3);
    pair(line, 0, label("Label12", QStringLiteral("Version:"), edtVersion), edtVersion);
    pair(line++, 2, label("Label17", QStringLiteral("Price:"), edtPrice), edtPrice);

    auto *sizeBox = new QHBoxLayout;
    sizeBox->setSpacing(2);
    sizeBox->addWidget(edtFileSize, 1);
    sizeBox->addWidget(btnBrowseFile);
    grid->addWidget(label("Label16", QStringLiteral("File size (bytes):"), edtFileSize), line, 0);
    grid->addLayout(sizeBox, line, 1);
    pair(line++, 2, label("Label40", QStringLiteral("File size (KB):"), edtFileSizeK), edtFileSizeK);

    pair(line, 0, label("Label19", QStringLiteral("License:"), cboLicense), cboLicense);
    pair(line++, 2, label("Label21", QStringLiteral("Install:"), cboInstall), cboInstall);
    pair(line, 0, label("Label18", QStringLiteral("File date:"), dteFile), dteFile);
    pair(line++, 2, label("dteTrialEndDate", QStringLiteral("Expire date:"), dteExpire), dteExpire);
    pair(line, 0, label("Label22", QStringLiteral("Trial period (days):"), edtTrialPeriod), edtTrialPeriod);
    pair(line++, 2, label("Label20", QStringLiteral("OS:"), cboOS), cboOS);
    pair(line++, 0, label("Label15", QStringLiteral("Keywords:"), edtKeywords), edtKeywords, 3);

    // The notes take the height the window has to spare.
    auto *notes = new QHBoxLayout;
    notes->addWidget(memSysReq, 1);
    notes->addWidget(label("Label30", QStringLiteral("Limitations:"), memLimitations), 0, Qt::AlignTop);
    notes->addWidget(memLimitations, 1);
    grid->addWidget(label("Label29", QStringLiteral("Requirements:"), memSysReq), line, 0, Qt::AlignTop);
    grid->setRowStretch(line, 1);
    grid->addLayout(notes, line++, 1, 1, 3);
    grid->addWidget(label("Label31", QStringLiteral("Reviewer notes:"), memRevNotes), line, 0, Qt::AlignTop);
    grid->setRowStretch(line, 1);
    grid->addWidget(memRevNotes, line++, 1, 1, 3);

    setTabOrder({cboProgramName, edtVersion, edtFileSize, btnBrowseFile, edtFileSizeK, edtPrice, cboLicense,
                 dteFile, cboInstall, edtTrialPeriod, dteExpire, cboOS, edtKeywords, memSysReq, memLimitations,
                 memRevNotes});
    tabProgram = scrolledPage("tabProgram", content);
    return tabProgram;
}

QWidget *TfrmConfig::buildWebPage()
{
    auto *content = new QWidget;
    QFormLayout *form = labelledRows(content);
    edtProgUrl = addLine(form, "Label13", QStringLiteral("Program Url:"), "edtProgUrl");
    edtPurchaseUrl = addLine(form, "Label14", QStringLiteral("Purchase Url:"), "edtPurchaseUrl");
    edtScreenUrl = addLine(form, "Label23", QStringLiteral("Screen Shot Url:"), "edtScreenUrl");
    edtIconUrl = addLine(form, "Label24", QStringLiteral("Icon Url:"), "edtIconUrl");
    edtDLUrl1 = addLine(form, "Label25", QStringLiteral("Download Url 1:"), "edtDLUrl1");
    edtDLUrl2 = addLine(form, "Label26", QStringLiteral("Download Url 2:"), "edtDLUrl2");
    edtDLUrl3 = addLine(form, "Label27", QStringLiteral("Download Url 3:"), "edtDLUrl3");
    edtDLUrl4 = addLine(form, "Label28", QStringLiteral("Download Url 4:"), "edtDLUrl4");
    edtPADUrl = addLine(form, "Label37", QStringLiteral("PAD Url:"), "edtPADUrl");
    setTabOrder({edtProgUrl, edtPurchaseUrl, edtScreenUrl, edtIconUrl, edtDLUrl1, edtDLUrl2, edtDLUrl3, edtDLUrl4,
                 edtPADUrl});
    tabWeb = scrolledPage("tabWeb", content);
    return tabWeb;
}

QWidget *TfrmConfig::buildDescPage()
{
    edtDesc45 = named(new QLineEdit, "edtDesc45");
    edtDesc80 = named(new QLineEdit, "edtDesc80");
    memDesc250 = memo("memDesc250", 56);
    memDesc450 = memo("memDesc450", 88);
    memDesc800 = memo("memDesc800", 120);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    const std::tuple<const char *, QString, QWidget *, int> rows[] = {
        {"Label32", QStringLiteral("45 character description"), edtDesc45, 0},
        {"Label33", QStringLiteral("80 character description"), edtDesc80, 0},
        {"Label34", QStringLiteral("250 character description"), memDesc250, 2},
        {"Label35", QStringLiteral("450 character description"), memDesc450, 3},
        {"Label36", QStringLiteral("800 character description"), memDesc800, 4},
    };
    for (const auto &[name, caption, field, stretch] : rows) {
        column->addWidget(label(name, caption, field));
        column->addWidget(field, stretch);
    }
    // What PAD says about the program besides its descriptions.
    QComboBox *status = dropDown("cboReleaseStatus", ReleaseStatusItems());
    QComboBox *category = dropDown("cboCategoryClass", CategoryItems());
    QListWidget *languages = checkList("lstLanguages", LanguageItems());
    auto *pad = new QGridLayout;
    pad->addWidget(label("Label46", QStringLiteral("Release status:"), status), 0, 0);
    pad->addWidget(status, 0, 1);
    pad->addWidget(label("Label48", QStringLiteral("Category:"), category), 1, 0);
    pad->addWidget(category, 1, 1);
    pad->addWidget(label("Label47", QStringLiteral("Languages:"), languages), 0, 2, Qt::AlignTop);
    pad->addWidget(languages, 0, 3, 2, 1);
    pad->setColumnStretch(1, 1);
    pad->setColumnStretch(3, 1);
    column->addLayout(pad);
    setTabOrder({edtDesc45, edtDesc80, memDesc250, memDesc450, memDesc800, status, category, languages});
    tabDesc = scrolledPage("tabDesc", content);
    return tabDesc;
}

QWidget *TfrmConfig::buildOptionsPage()
{
    tabOptions = named(new QWidget, "tabOptions");
    chkSiteEffects = named(new QCheckBox(QStringLiteral("Site Effects")), "chkSiteEffects");
    auto *layout = new QVBoxLayout(tabOptions);
    layout->addWidget(chkSiteEffects);
    layout->addStretch();
    return tabOptions;
}

void TfrmConfig::setTabOrder(const QList<QWidget *> &chain)
{
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TfrmConfig::connectHandlers()
{
    // Every field the registry places in this window is on one of its
    // pages: a name that matches no widget would leave that field unloaded
    // and unsaved, so it stops the window at once instead.
    for (const TField &f : Fields) {
        if (!f.widget || f.text == &TConfig::ProgramName)
            continue;
        auto *w = findChild<QWidget *>(QLatin1String(f.widget));
        if (!w)
            throw std::logic_error(std::string("The configuration window has no widget ") + f.widget);
        m_fields.append({w, &f});
    }
    for (const auto &[widget, f] : std::as_const(m_fields)) {
        const auto changed = f->company ? &TfrmConfig::edtCompanyChange : &TfrmConfig::cboProgramChange;
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            connect(edit, &QLineEdit::textChanged, this, changed);
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            connect(combo, &QComboBox::editTextChanged, this, changed);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
            connect(text, &QPlainTextEdit::textChanged, this, changed);
        else if (auto *date = qobject_cast<TDateEdit *>(widget))
            connect(date, &TDateEdit::dateChanged, this, changed);
        else if (auto *list = qobject_cast<QListWidget *>(widget))
            connect(list, &QListWidget::itemChanged, this, changed);
    }
    // The KB field shows the size, whoever writes it.
    connect(edtFileSize, &QLineEdit::textChanged, this,
            [this](const QString &bytes) { edtFileSizeK->setText(FileSizeKB(bytes)); });
    // Only the user's choices in the program name load a program; the
    // window's own writes of the text load nothing.
    ConnectProgramBox(
        cboProgramName, [this] { return FieldsProgram; },
        [this](const QString &name) {
            try {
                cboProgramNameChange(name);
            } catch (const std::exception &e) {
                ShowException(e, this);
            }
        });
    connect(btnBrowseFile, &QPushButton::clicked, this, [this] { run(&TfrmConfig::btnBrowseFileClick); });
    connect(lstPadFindings, &QTreeWidget::itemActivated, this, &TfrmConfig::padFindingActivated);
}

void TfrmConfig::run(void (TfrmConfig::*handler)())
{
    try {
        (this->*handler)();
    } catch (const std::exception &e) {
        ShowException(e, this);
    }
}

void TfrmConfig::readCompany(TConfig &record) const
{
    for (const auto &[widget, f] : m_fields)
        if (f->company)
            record.*f->text = FieldText(widget);
}

void TfrmConfig::showCompany(const TConfig &record)
{
    for (const auto &[widget, f] : std::as_const(m_fields))
        if (f->company && FieldText(widget) != record.*f->text)
            static_cast<QLineEdit *>(widget)->setText(record.*f->text);
}

void TfrmConfig::LoadCompanyData()
{
    showCompany(*AppConfig);
}

void TfrmConfig::SaveCompanyData()
{
    readCompany(*AppConfig);
    CompanyChanged = false;
}

void TfrmConfig::LoadProgramData()
{
    ShowProgramName(cboProgramName, AppConfig->ProgramName);
    for (const auto &[widget, f] : std::as_const(m_fields))
        if (!f->company)
            showField(widget, *f, *AppConfig);
    FieldsProgram = AppConfig->ProgramName;
}

TConfig TfrmConfig::fieldsRecord() const
{
    TConfig record = *AppConfig;
    for (const auto &[widget, f] : m_fields) {
        if (f->company)
            continue;
        if (f->date)
            record.*f->date = static_cast<TDateEdit *>(widget)->date();
        else
            record.*f->text = FieldText(widget);
    }
    record.ProgramName = cboProgramName->currentText();
    return record;
}

void TfrmConfig::followCurrentProgram()
{
    refreshProgramList();
    // Unsaved edits stay until the user has said what becomes of them.
    if (ProgramChanged)
        return;
    LoadProgramData();
    ProgramChanged = false;
}

void TfrmConfig::refreshProgramList()
{
    QStringList names;
    dataModule().LoadPrograms(names);
    SetProgramNames(cboProgramName, names);
}

void TfrmConfig::ClearProgram()
{
    setProgramNameText(QString());
    // A new program has no dates until the user gives them.
    TConfig empty;
    for (const TField &f : Fields)
        if (f.date)
            empty.*f.date = ZeroDate;
    for (const auto &[widget, f] : std::as_const(m_fields))
        if (!f->company)
            showField(widget, *f, empty);
    FieldsProgram.clear();
}

void TfrmConfig::setProgramNameText(const QString &name)
{
    // Loading what the user typed leaves the cursor where it was.
    cboProgramName->setCurrentIndex(cboProgramName->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (cboProgramName->currentText() != name)
        cboProgramName->setEditText(name);
}

void TfrmConfig::edtCompanyChange()
{
    CompanyChanged = true;
}

void TfrmConfig::cboProgramChange()
{
    ProgramChanged = true;
}

bool TfrmConfig::askSave(const char *question)
{
    // A program told to stop asks nothing: the edits are kept for the next
    // start instead.
    return !m_ending && Dialogs().question(ApplicationTitle(), TranslateMsg(QString::fromLatin1(question)), this);
}

void TfrmConfig::storeProgram(const QString &name, const TConfig &record)
{
    try {
        dataModule().SaveProgram(name, record);
    } catch (...) {
        // The record does not hold the fields: closing asks again.
        ProgramChanged = true;
        throw;
    }
    FieldsProgram = AppConfig->ProgramName;
    ShowProgramName(cboProgramName, FieldsProgram);
    ProgramChanged = false;
}

void TfrmConfig::askSaveProgram()
{
    if (!ProgramChanged)
        return;
    if (askSave(kProgramQuestion))
        storeProgram(FieldsProgram, fieldsRecord());
    else
        ProgramChanged = false; // dropped
}

void TfrmConfig::cboProgramNameChange(const QString &name)
{
    try {
        askSaveProgram();
        dataModule().LoadProgram(name);
    } catch (...) {
        // The fields still show the program they belong to; so does the name.
        setProgramNameText(FieldsProgram);
        throw;
    }
}

void TfrmConfig::Savecompany1Click()
{
    SaveCompanyData();
    // On disk at once: nothing saved is lost if the program ends badly. A
    // save that fails leaves the edits unsaved, so closing still asks.
    try {
        AppConfig->Save();
    } catch (...) {
        CompanyChanged = true;
        throw;
    }
}

void TfrmConfig::Saveprogram1Click()
{
    storeProgram(cboProgramName->currentText(), fieldsRecord());
}

void TfrmConfig::Saveall1Click()
{
    Savecompany1Click();
    Saveprogram1Click();
}

void TfrmConfig::NewProgram1Click()
{
    const std::optional<QString> name = Dialogs().inputText(
        TranslateMsg(QStringLiteral("Add program")), TranslateMsg(QStringLiteral("Enter new program name:")), QString(), this);
    if (!name || name->isEmpty())
        return;
    askSaveProgram();
    dataModule().AddProgram(*name);
    // The new program is the current one everywhere.
    dataModule().LoadProgram(*name);
    ClearProgram();
    setProgramNameText(*name);
    FieldsProgram = *name;
}

void TfrmConfig::DeleteProgram1Click()
{
    const QString name = cboProgramName->currentText();
    dataModule().DeleteProgram(name);
    refreshProgramList();
    setProgramNameText(name);
}

void TfrmConfig::btnBrowseFileClick()
{
    const QString file = chooseFile(AppConfig->LastArcPath,
                                    QStringLiteral("Zip Files|*.Zip|Executable Files|*.Exe|All Files|*.*"));
    if (file.isEmpty())
        return;
    AppConfig->LastArcPath = FolderOfFile(file);
    const TFileStamp stamp = ReadFileStamp(file);
    edtFileSize->setText(QString::number(stamp.size));
    dteFile->setValue(stamp.date);
}

QString TfrmConfig::chooseFile(const QString &folder, const QString &filter)
{
    const QString file = Dialogs().openFile(QString(), folder, TranslateMsg(filter), this);
    if (!file.isEmpty() && !QFileInfo::exists(file)) {
        ShowMessage(TranslateSentence(QStringLiteral("%1 does not exist."), [] {
                        return QStringLiteral("%1 ") + TranslateMsg(QStringLiteral("does not exist."));
                    }).arg(file),
                    this);
        return {};
    }
    return file;
}

// The page on show decides what is imported. The whole file is read and
// checked first: a file that cannot be read, holds no PAD data or lacks what
// the page needs changes nothing.
void TfrmConfig::ImportPAD1Click()
{
    const QString file = chooseFile(AppConfig->LastPADPath,
                                    QStringLiteral("PAD Files|*.Xml|Text Files|*.TXT|All Files|*.*"));
    if (file.isEmpty())
        return;
    AppConfig->LastPADPath = FolderOfFile(file);

    if (PageControl1->currentWidget() == tabCompany) {
        const TPadData pad = ReadPadFile(file, TPadTarget::Company);
        // Filled like edits typed by hand: stored on Save company, Save all
        // or Yes on closing. The fields the file leaves out become empty, so
        // the page shows the file's company alone.
        TConfig company;
        readCompany(company);
        ApplyPadCompany(pad, company);
        showCompany(company);
        CompanyChanged = true;
        showImportWarnings(pad);
        return;
    }

    const TPadData pad = ReadPadFile(file, TPadTarget::Program);
    askSaveProgram();
    const QString name = *pad.ProgramName;
    // The program's stored record, when there is one, keeps what PAD cannot
    // carry (limitations, reviewer notes); every other field takes the
    // file's value. Dates the file does not give stay empty.
    // The imported program becomes the current one everywhere.
    dataModule().LoadProgram(name);
    TConfig record = *AppConfig;
    ApplyPadProgram(pad, record, ZeroDate);
    storeProgram(name, record);
    showImportWarnings(pad);
}

void TfrmConfig::showImportWarnings(const TPadData &pad)
{
    if (!pad.Warnings.isEmpty())
        Dialogs().message(ApplicationTitle(), pad.Warnings.join(u'\n'), TDialogs::Icon::Warning, this);
}

QWidget *TfrmConfig::fieldWidget(const QString &name) const
{
    const TField *f = FieldNamed(name);
    return f && f->widget ? findChild<QWidget *>(QLatin1String(f->widget)) : nullptr;
}

TConfig TfrmConfig::padRecord() const
{
    TConfig record = fieldsRecord();
    readCompany(record);
    for (const auto &[widget, f] : m_fields)
        if (f->items && !f->severalItems)
            record.*f->text = ownItem(static_cast<const QComboBox *>(widget), f->items());
    return record;
}

void TfrmConfig::showPadFindings(const QList<TPadFinding> &findings)
{
    lstPadFindings->clear();
    for (const TPadFinding &f : findings) {
        // The field as its label names it on the page, else as the rule does.
        QString name = f.title;
        if (QWidget *field = fieldWidget(f.field))
            for (const QLabel *label : findChildren<QLabel *>())
                if (label->buddy() == field)
                    name = label->text().remove(u'&').remove(QRegularExpression(QStringLiteral(":\\s*$")));
        auto *line = new QTreeWidgetItem(lstPadFindings, {name, f.problem, QString(f.value).replace(u'\n', u' ')});
        line->setData(0, Qt::UserRole, f.field);
        line->setToolTip(0, f.element);
        line->setToolTip(1, f.problem);
        line->setToolTip(2, f.value);
    }
    lstPadFindings->setVisible(!findings.isEmpty());
    if (!findings.isEmpty()) {
        lstPadFindings->resizeColumnToContents(0);
        lstPadFindings->resizeColumnToContents(1);
    }
}

void TfrmConfig::padFindingActivated(QTreeWidgetItem *item)
{
    QWidget *field = fieldWidget(item->data(0, Qt::UserRole).toString());
    if (!field)
        return;
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->widget(i)->isAncestorOf(field))
            PageControl1->setCurrentIndex(i);
    field->setFocus(Qt::OtherFocusReason);
}

void TfrmConfig::CheckPAD1Click()
{
    const QList<TPadFinding> findings = CheckPad(padRecord());
    showPadFindings(findings);
    if (findings.isEmpty())
        Dialogs().message(TranslateMsg(QStringLiteral("Check PAD data")),
                          TranslateMsg(QStringLiteral("The details make a sound PAD file.")),
                          TDialogs::Icon::Information, this);
}

void TfrmConfig::ExportPAD1Click()
{
    const TConfig record = padRecord();
    const QList<TPadFinding> findings = CheckPad(record);
    showPadFindings(findings);
    const QString title = TranslateMsg(QStringLiteral("Export PAD"));
    if (!findings.isEmpty()
        && !Dialogs().question(title,
                               TranslateMsg(QStringLiteral("Problems found by the check: %1, listed below the pages. "
                                                           "Write the PAD file all the same?"))
                                   .arg(findings.size()),
                               this))
        return;
    const QString file =
        Dialogs().saveFile(title, AppConfig->LastPADPath + PadFileName(record.ProgramName),
                           TranslateMsg(QStringLiteral("PAD Files|*.Xml|Text Files|*.TXT|All Files|*.*")), this);
    if (file.isEmpty())
        return;
    AppConfig->LastPADPath = FolderOfFile(file);
    SavePadFile(record, file);
}

void TfrmConfig::ConfiguringKelsprint1Click()
{
    THelpWindow *help = HelpWindow();
    help->showContext(40);
    // While this window is open it blocks every other window but its own:
    // the help stays usable as one of them.
    if (QWindow *own = windowHandle(); own && help->windowHandle())
        help->windowHandle()->setTransientParent(own);
}

void TfrmConfig::Exit1Click()
{
    done(QDialog::Accepted);
}

void TfrmConfig::done(int result)
{
    QDialog::done(result);
    if (m_closed)
        return;
    m_closed = true;
    KeepSize(this);
    FormDestroy();
}

void TfrmConfig::FormDestroy()
{
    if (CompanyChanged && askSave(kCompanyQuestion))
        run(&TfrmConfig::Savecompany1Click);
    if (ProgramChanged && askSave(kProgramQuestion))
        run(&TfrmConfig::Saveprogram1Click);
    AppConfig->SiteEffects = chkSiteEffects->isChecked();
}

TPendingEdits TfrmConfig::pendingEdits() const
{
    TPendingEdits edits;
    edits.company = CompanyChanged;
    edits.program = ProgramChanged;
    edits.fieldsProgram = FieldsProgram;
    edits.values = fieldsRecord();
    readCompany(edits.values);
    return edits;
}

void TfrmConfig::endWithoutQuestions()
{
    m_ending = true;
}

void TfrmConfig::restoreEdits(const TPendingEdits &edits)
{
    if (edits.company) {
        showCompany(edits.values);
        CompanyChanged = true;
    }
    if (!edits.program)
        return;
    // The edits belong to the program they were typed for.
    if (DM1 && edits.fieldsProgram.compare(DM1->CurrentProgram(), Qt::CaseInsensitive) != 0
        && DM1->StoredProgramName(edits.fieldsProgram))
        DM1->LoadProgram(edits.fieldsProgram);
    for (const auto &[widget, f] : std::as_const(m_fields))
        if (!f->company)
            showField(widget, *f, edits.values);
    setProgramNameText(edits.values.ProgramName);
    FieldsProgram = edits.fieldsProgram;
    ProgramChanged = true;
}
