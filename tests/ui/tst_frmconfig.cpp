/*
 * Checks the configuration window through user-like keys, clicks and scripted dialog answers. The
 * checks cover how it loads, edits, switches, saves, imports, checks and exports company and
 * program data. init fills a scratch Programs table with Alpha and Beta, each text field tagged by
 * its index and program, makes Alpha current and sets company values in the config. Each test
 * opens a fresh window with open, and cleanup drops the window, data module and fixture in that
 * order. Helpers read back stored columns, shown field texts and the focused field's name, and
 * questions lists each recorded dialog call.
 */
#include "application.h"
#include "captions.h"
#include "config.h"
#include "datafixture.h"
#include "dateedit.h"
#include "dm.h"
#include "errors.h"
#include "filesizelimit.h"
#include "fconfig.h"
#include "helpwindow.h"
#include "inifile.h"
#include "language.h"
#include "padfile.h"
#include "scratchdir.h"
#include "scripteddialogs.h"
#include "shipped.h"
#include "showerror.h"
#include "translatemsg.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QWindow>
#include <memory>

namespace {

// The program table's file; column and programNames read it through SqlValue and SqlColumn.
const QString kPrograms = QStringLiteral("Programs.DAT");

// A program record whose every text names its field and the program's tag
// ("Version A"), with a size of `size` bytes.
void setRecord(TConfig &c, const QString &name, const QString &tag, const QString &size)
{
    // Sets the name first, so that init's SaveProgram stores the record under it.
    c.ProgramName = name;
    QString TConfig::*const texts[] = {
        &TConfig::Version, &TConfig::ProgUrl, &TConfig::PurchaseUrl, &TConfig::Keywords, &TConfig::Price,
        &TConfig::License, &TConfig::OS, &TConfig::TrialPeriod, &TConfig::ScreenUrl, &TConfig::IconUrl,
        &TConfig::DLUrl1, &TConfig::DLUrl2, &TConfig::DLUrl3, &TConfig::DLUrl4, &TConfig::PADUrl,
        &TConfig::SysReq, &TConfig::Limitations, &TConfig::RevNotes, &TConfig::Desc45, &TConfig::Desc80,
        &TConfig::Desc250, &TConfig::Desc450, &TConfig::Desc800, &TConfig::Install};
    // Each of the 24 fields gets its index and the tag. With tag A, Version is Field0 A, Price
    // Field4 A, License Field5 A, Limitations Field16 A, RevNotes Field17 A, Desc250 Field20 A and
    // Install Field23 A, the texts the tests compare against.
    int i = 0;
    for (QString TConfig::*field : texts)
        c.*field = QStringLiteral("Field%1 %2").arg(i++).arg(tag);
    // The size is kept as text: 1536 bytes shows as 1 in the KB field, and 4096 as 4.
    c.FileSize = size;
    c.FileDate = QDate(2001, 7, 4);
    c.ExpireDate = QDate(2001, 8, 3);
}

QString column(const QString &program, const QString &field)
{
    // The field is pasted in double quotes as a column name and the program in single quotes as a
    // string. A NULL column reads back as an empty string, as the tests expecting QString() rely
    // on.
    return SqlValue(kPrograms, QStringLiteral("SELECT \"%1\" FROM Programs WHERE ProgramName = '%2'")
                                   .arg(field, program));
}

QStringList programNames()
{
    // Sorted by name, so the lists compared are in alphabetical order.
    return SqlColumn(kPrograms, QStringLiteral("SELECT ProgramName FROM Programs ORDER BY ProgramName"));
}

QStringList items(const QComboBox *combo)
{
    // The list's items in order, not the edit text; an editable box can show a text that is none
    // of them.
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// What a field shows, a date as ISO text.
QString shown(const QWidget *w)
{
    // A blank date edit gives an empty string, so a cleared date compares unequal to any set date.
    if (auto *date = qobject_cast<const TDateEdit *>(w))
        return date->isBlank() ? QString() : date->date().toString(Qt::ISODate);
    return FieldText(w);
}

// The named widget of the window, the focus proxy of a drop-down or date
// picker mapped to it.
QString focusName(QWidget *window)
{
    // Walks up from the focus widget towards the window and returns the first name not starting
    // with qt_, the prefix Qt gives its own inner widgets. A drop-down's or date edit's inner line
    // edit thus reports its owner's name, and a chain without names gives an empty string.
    for (QWidget *w = QApplication::focusWidget(); w && w != window; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_"))
            return w->objectName();
    }
    return {};
}

// A PAD file as generators write it, with the program and expiry month given.
QByteArray padFile(const QString &program, const QString &expiryMonth = u"12"_qs)
{
    // %1 becomes the program name and %2 the expiry month, so a month of 13 yields an expiry that
    // is no date and an empty program leaves Program_Name empty. The company name holds an &amp;
    // entity, the size is 2048 bytes, and the long description spans two CR LF lines with the
    // second indented by tabs.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<XML_DIZ_INFO>\r\n"
               "\t<Company_Info>\r\n\t\t<Company_Name>Kestrel &amp; Sons</Company_Name>\r\n"
               "\t\t<City_Town>Leeds</City_Town>\r\n\t</Company_Info>\r\n"
               "\t<Program_Info>\r\n\t\t<Program_Name>%1</Program_Name>\r\n"
               "\t\t<Program_Version>9.9</Program_Version>\r\n"
               "\t\t<Program_Release_Month>7</Program_Release_Month>\r\n"
               "\t\t<Program_Release_Day>4</Program_Release_Day>\r\n"
               "\t\t<Program_Release_Year>2001</Program_Release_Year>\r\n"
               "\t\t<File_Info><File_Size_Bytes>2048</File_Size_Bytes></File_Info>\r\n"
               "\t\t<Expire_Info><Expire_Month>%2</Expire_Month><Expire_Day>1</Expire_Day>"
               "<Expire_Year>2024</Expire_Year></Expire_Info>\r\n"
               "\t</Program_Info>\r\n"
               "\t<Program_Descriptions><English>\r\n"
               "\t\t<Keywords>ledger, budget</Keywords>\r\n"
               "\t\t<Char_Desc_2000>First line\r\n\t\tsecond line</Char_Desc_2000>\r\n"
               "\t</English></Program_Descriptions>\r\n</XML_DIZ_INFO>\r\n")
        .arg(program, expiryMonth)
        .toUtf8();
}

} // namespace

class TstFrmConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAsOpened();
    void choosingAProgramShowsItAndAsksNothing();
    void changedProgramFieldAsksOnClosing_data();
    void changedProgramFieldAsksOnClosing();
    void switchingWithPendingEdits_data();
    void switchingWithPendingEdits();
    void newProgramThenSwitchingStoresIntoTheNewRecord();
    void editsRightAfterOpeningBelongToTheCurrentProgram();
    void typingTheProgramName();
    void saveProgramWithAnEmptyNameIsRefused();
    void deleteKeepsTheFieldsAndSaveAppendsAgain();
    void blankDatesStayBlankUntilPicked();
    void companyDetails();
    void padDetailsOfCompanyAndProgram();
    void browseTakesSizeAndDate_data();
    void browseTakesSizeAndDate();
    void browseFailures();
    void dataStoreErrorsStopTheStep();
    void tabOrder_data();
    void tabOrder();
    void translated();
    void fitsAndHasAccessKeysInEveryLanguage_data();
    void fitsAndHasAccessKeysInEveryLanguage();
    void keepsItsSizeOnTheScreen();
    void ctrlSSavesTheProgram();
    void helpTopic();
    void importPadIntoAProgram_data();
    void importPadIntoAProgram();
    void importPadIntoTheCompany();
    void importPadRefusedChangesNothing_data();
    void importPadRefusedChangesNothing();
    void checkPadListsFindingsThatLeadToTheirFields();
    void exportPadAsksThenWritesTheFieldsAsShown();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();

private:
    void open();
    void closeWindow();
    // The user brings the field's page up and puts the cursor into it.
    void focus(QWidget *field);
    void type(QWidget *field, const QString &text);
    // The user picks a name from the program drop-down's list.
    void pick(const QString &name);
    QStringList questions() const;

    // The three are released in reverse order by cleanup, window first.
    std::unique_ptr<TDataFixture> m_data;
    std::unique_ptr<TDM1> m_dm;
    std::unique_ptr<TfrmConfig> m_form;
};

void TstFrmConfig::init()
{
    // The C locale keeps number and date texts the same on every machine; cleanup sets it again.
    QLocale::setDefault(QLocale::c());
    m_data = std::make_unique<TDataFixture>();
    TConfig &c = m_data->config;
    // The config is loaded before the data module is built, and init then saves both records
    // through that module.
    c.Load();
    m_dm = std::make_unique<TDM1>();
    // Each setRecord overwrites the config's program fields, and SaveProgram stores them under the
    // name just set, so Alpha and Beta get separate rows.
    setRecord(c, u"Alpha"_qs, u"A"_qs, u"1536"_qs);
    m_dm->SaveProgram(c.ProgramName);
    setRecord(c, u"Beta"_qs, u"B"_qs, u"4096"_qs);
    m_dm->SaveProgram(c.ProgramName);
    // Alpha is the current program, as after a start.
    m_dm->LoadProgram(u"Alpha"_qs);
    // The company fields come from the config; windowAsOpened expects these two values in
    // edtCompany and edtPostal.
    c.Company = u"Quorvane Software"_qs;
    c.Postal = u"12345"_qs;
}

void TstFrmConfig::cleanup()
{
    // The window goes before the data module and fixture it was built on.
    m_form.reset();
    m_dm.reset();
    m_data.reset();
    // The lookup is cleared because translated installs one that captures a local object.
    SetMessageLookup({});
    QLocale::setDefault(QLocale::c());
}

void TstFrmConfig::open()
{
    // Replacing m_form destroys any window from an earlier open, so a reopened window reads the
    // stored state afresh.
    m_form = std::make_unique<TfrmConfig>();
    m_form->show();
    m_form->activateWindow();
    // Key clicks go to the focus widget, so the window must be active first.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TstFrmConfig::closeWindow()
{
    // Closing runs the window's save questions, so the scripted answers must be queued before this
    // is called.
    m_form->close();
    QVERIFY(!m_form->isVisible());
}

void TstFrmConfig::focus(QWidget *field)
{
    // Clicks the tab of each page that contains the field; a field outside every page gets no
    // click.
    QTabWidget *pages = m_form->PageControl1;
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->widget(i)->isAncestorOf(field))
            continue;
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
        QCOMPARE(pages->currentIndex(), i);
    }
    // QTRY waits for focus to land, compared through focusName so that an inner widget counts as
    // the field.
    field->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(focusName(m_form.get()), field->objectName());
}

void TstFrmConfig::type(QWidget *field, const QString &text)
{
    focus(field);
    // The cursor goes to the end so that typed text is appended. A plain-text editor needs
    // Ctrl+End to reach the end of its last line rather than of the current one.
    if (qobject_cast<QPlainTextEdit *>(field))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    // With an empty text this only places the cursor, which tests use before pressing Return to
    // add a line.
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void TstFrmConfig::pick(const QString &name)
{
    QComboBox *combo = m_form->cboProgramName;
    // A name missing from the list fails the test here.
    const int index = combo->findText(name);
    QVERIFY(index >= 0);
    // The popup is opened and the item clicked in its view, so the change arrives as a user's
    // pick; QTRY waits for the popup to open and then close.
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const QRect cell = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_VERIFY(!view->isVisible());
}

QStringList TstFrmConfig::questions() const
{
    QStringList out;
    // Each recorded dialog call as kind:text, such as question:Program data has changed, save
    // now?, in the order made.
    for (const TScriptedDialogs::Call &call : m_data->dialogs.calls)
        out << call.kind + u':' + call.text;
    return out;
}

void TstFrmConfig::windowAsOpened()
{
    // Set before opening, so the box must show ticked; closing with it cleared writes false back.
    m_data->config.SiteEffects = true;
    open();
    TfrmConfig &f = *m_form;
    QCOMPARE(f.objectName(), u"frmConfig"_qs);
    QCOMPARE(f.windowTitle(), u"Configuration"_qs);
    QVERIFY(f.width() >= 657 && f.height() == 562);
    QCOMPARE(f.PageControl1->currentWidget(), f.tabProgram);
    QStringList tabs;
    for (int i = 0; i < f.PageControl1->count(); ++i) {
        if (f.PageControl1->isTabVisible(i))
            tabs << f.PageControl1->tabText(i);
    }
    QCOMPARE(tabs, (QStringList{u"&Company Details"_qs, u"Program &Details"_qs, u"&Web Addresses"_qs,
                                u"P&rogram Descriptions"_qs}));
    // The options page exists at index 4 but is not among the visible tabs.
    QCOMPARE(f.PageControl1->indexOf(f.tabOptions), 4);

    // Company fields filled; the program fields show the current program.
    QCOMPARE(f.edtCompany->text(), u"Quorvane Software"_qs);
    QCOMPARE(f.edtPostal->text(), u"12345"_qs);
    QCOMPARE(items(f.cboProgramName), (QStringList{u"Alpha"_qs, u"Beta"_qs}));
    QCOMPARE(shown(f.cboProgramName), u"Alpha"_qs);
    QCOMPARE(shown(f.edtVersion), u"Field0 A"_qs);
    // Alpha's 1536 bytes show as 1 whole KB.
    QCOMPARE(shown(f.edtFileSizeK), u"1"_qs);
    QCOMPARE(shown(f.dteFile), u"2001-07-04"_qs);
    // FieldsProgram names the program whose values the fields hold; loading marks nothing changed.
    QCOMPARE(f.FieldsProgram, u"Alpha"_qs);
    QVERIFY(!f.ProgramChanged && !f.CompanyChanged);
    QVERIFY(f.dteFile->calendarPopup());
    // The KB field is display only.
    QVERIFY(!f.edtFileSizeK->isEnabled());
    QVERIFY(f.chkSiteEffects->isChecked());

    // The three lists, editable and without completion.
    QCOMPARE(items(f.cboLicense), (QStringList{u"Time-limited trial"_qs, u"Feature-limited demo"_qs,
                                              u"Freeware"_qs, u"Nagware"_qs, u"Adware"_qs}));
    QCOMPARE(items(f.cboOS).size(), 8);
    QCOMPARE(items(f.cboOS).at(5), u"MacIntosh"_qs);
    QCOMPARE(items(f.cboInstall), (QStringList{u"None"_qs, u"Install"_qs, u"Install and Uninstall"_qs}));
    for (QComboBox *c : {f.cboProgramName, f.cboLicense, f.cboOS, f.cboInstall})
        QVERIFY(c->isEditable() && !c->completer());

    // The menu.
    QStringList file;
    for (QAction *a : f.File1->actions())
        file << (a->isSeparator() ? u"-"_qs : a->text());
    QCOMPARE(file, (QStringList{u"Save &company"_qs, u"&Save program"_qs, u"Save &all"_qs, u"-"_qs,
                                u"Import &PAD"_qs, u"&Export PAD"_qs, u"Chec&k PAD data"_qs, u"-"_qs,
                                u"E&xit"_qs}));
    // The findings list shows only after a check.
    QVERIFY(f.lstPadFindings->isHidden());
    QCOMPARE(f.NewProgram1->shortcut(), QKeySequence(u"Ctrl+N"_qs));
    QStringList bar;
    for (QAction *a : f.MainMenu1->actions())
        bar << (a->isSeparator() ? u"-"_qs : a->text());
    QCOMPARE(bar, (QStringList{u"&File"_qs, u"&Program"_qs, u"-"_qs, u"&Help"_qs}));

    // Untouched, closing asks nothing and writes the switch back.
    f.chkSiteEffects->setChecked(false);
    closeWindow();
    QCOMPARE(questions(), QStringList());
    QVERIFY(!m_data->config.SiteEffects);
    QCOMPARE(column(u"Alpha"_qs, u"Version"_qs), u"Field0 A"_qs);
}

void TstFrmConfig::choosingAProgramShowsItAndAsksNothing()
{
    open();
    pick(u"Beta"_qs);
    TfrmConfig &f = *m_form;
    // Picking Beta loads its fields: Install is field 23 and 4096 bytes show as 4 KB.
    QCOMPARE(f.cboProgramName->currentText(), u"Beta"_qs);
    QCOMPARE(f.edtVersion->text(), u"Field0 B"_qs);
    QCOMPARE(f.cboInstall->currentText(), u"Field23 B"_qs);
    QCOMPARE(f.edtFileSize->text(), u"4096"_qs);
    QCOMPARE(f.edtFileSizeK->text(), u"4"_qs);
    QCOMPARE(f.dteFile->date(), QDate(2001, 7, 4));
    QCOMPARE(f.dteExpire->date(), QDate(2001, 8, 3));
    // Both the config and the data module make Beta current.
    QCOMPARE(m_data->config.ProgramName, u"Beta"_qs);
    QCOMPARE(m_dm->CurrentProgram(), u"Beta"_qs);
    // The list moves with the program: Up picks the one before.
    focus(f.cboProgramName);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(f.edtVersion->text(), u"Field0 A"_qs);
    closeWindow();
    // Nothing was edited, so neither switch nor close asked a question.
    QCOMPARE(questions(), QStringList());
}

void TstFrmConfig::changedProgramFieldAsksOnClosing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column"); // in Programs; empty for the KB field
    // Each row pairs a widget with its Programs column, and the names differ: dteFile is stored as
    // VersionDate, memRevNotes as ReviewerNotes.
    const std::pair<const char *, const char *> fields[] = {
        {"edtVersion", "Version"}, {"edtFileSize", "FileSize"}, {"edtFileSizeK", ""},
        {"edtPrice", "Price"}, {"cboLicense", "License"}, {"dteFile", "VersionDate"},
        {"cboInstall", "Install"}, {"edtTrialPeriod", "TrialPeriod"}, {"dteExpire", "ExpireDate"},
        {"cboOS", "OS"}, {"edtProgUrl", "ProgramUrl"}, {"edtPurchaseUrl", "PurchaseUrl"},
        {"edtDLUrl1", "Dl1"}, {"edtDLUrl2", "Dl2"}, {"edtDLUrl3", "Dl3"}, {"edtDLUrl4", "Dl4"},
        {"edtScreenUrl", "ScreenShotUrl"}, {"edtIconUrl", "IconUrl"}, {"edtPADUrl", "PadUrl"},
        {"edtKeywords", "Keywords"}, {"memSysReq", "SystemReq"}, {"memLimitations", "Limitations"},
        {"memRevNotes", "ReviewerNotes"}, {"edtDesc45", "Desc45"}, {"edtDesc80", "Desc80"},
        {"memDesc250", "Desc250"}, {"memDesc450", "Desc450"}, {"memDesc800", "Desc800"},
        {"cboReleaseStatus", "ReleaseStatus"}, {"cboCategoryClass", "CategoryClass"},
    };
    for (const auto &[field, col] : fields)
        QTest::newRow(field) << QString::fromLatin1(field) << QString::fromLatin1(col);
}

void TstFrmConfig::changedProgramFieldAsksOnClosing()
{
    QFETCH(QString, field);
    QFETCH(QString, column);
    open();
    pick(u"Alpha"_qs);
    auto *w = m_form->findChild<QWidget *>(field);
    QVERIFY(w);
    const QString before = shown(w);
    // The KB field is disabled and takes no keys, so its text is set directly.
    if (w == m_form->edtFileSizeK) {
        m_form->edtFileSizeK->setText(u"7"_qs); // only the window writes it
    } else if (qobject_cast<TDateEdit *>(w)) {
        // A date edit steps one unit with Up in its focused section.
        focus(w);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    } else {
        type(w, u"x"_qs);
    }
    const QString after = shown(w);
    // The change must have taken, so the close question is due.
    QVERIFY(after != before);

    // Yes is queued before closing, so the window saves Alpha.
    m_data->dialogs.questionAnswers << true;
    closeWindow();
    QCOMPARE(questions(), QStringList{u"question:Program data has changed, save now?"_qs});
    if (column.isEmpty())
        QCOMPARE(m_data->config.FileSizeK, u"1"_qs); // the KB value always follows the size
    else
        QCOMPARE(::column(u"Alpha"_qs, column), after);
    // Only Alpha is written; Beta's record keeps its Version.
    QCOMPARE(::column(u"Beta"_qs, u"Version"_qs), u"Field0 B"_qs);
}

void TstFrmConfig::switchingWithPendingEdits_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes stores the edits") << true;
    QTest::newRow("No drops them") << false;
}

void TstFrmConfig::switchingWithPendingEdits()
{
    QFETCH(bool, yes);
    open();
    pick(u"Alpha"_qs);
    // Version gets ! appended, then the cursor goes to the end of Desc250, where Return and more
    // add a second line.
    type(m_form->edtVersion, u"!"_qs);
    type(m_form->memDesc250, QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), u"more"_qs);
    // The answer is queued before the pick; the switch asks once and saves Alpha only on yes.
    m_data->dialogs.questionAnswers << yes;
    pick(u"Beta"_qs);
    QCOMPARE(questions(), QStringList{u"question:Program data has changed, save now?"_qs});
    QCOMPARE(column(u"Alpha"_qs, u"Version"_qs), yes ? u"Field0 A!"_qs : u"Field0 A"_qs);
    // The editor's line break is stored as CR LF.
    QCOMPARE(column(u"Alpha"_qs, u"Desc250"_qs), yes ? u"Field20 A\r\nmore"_qs : u"Field20 A"_qs);
    QCOMPARE(column(u"Beta"_qs, u"Version"_qs), u"Field0 B"_qs);
    QCOMPARE(m_form->edtVersion->text(), u"Field0 B"_qs);
    QCOMPARE(m_form->cboProgramName->currentText(), u"Beta"_qs);
    closeWindow();
    // After the switch nothing is pending, so closing asks nothing more.
    QCOMPARE(questions().size(), 1);
}

void TstFrmConfig::newProgramThenSwitchingStoresIntoTheNewRecord()
{
    open();
    pick(u"Alpha"_qs);
    type(m_form->edtVersion, u"1"_qs);
    // Ctrl+N; the edits of Alpha are offered for saving before the fields are cleared.
    m_data->dialogs.inputAnswers << std::optional<QString>(u"Gamma"_qs);
    m_data->dialogs.questionAnswers << true;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    // The new name is asked before the question about Alpha's edits.
    QCOMPARE(questions(), (QStringList{u"inputText:Enter new program name:|"_qs,
                                       u"question:Program data has changed, save now?"_qs}));
    QCOMPARE(m_data->dialogs.calls.first().title, u"Add program"_qs);
    QCOMPARE(column(u"Alpha"_qs, u"Version"_qs), u"Field0 A1"_qs);
    QCOMPARE(programNames(), (QStringList{u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs}));
    QCOMPARE(m_form->cboProgramName->currentText(), u"Gamma"_qs);
    QCOMPARE(items(m_form->cboProgramName), (QStringList{u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs}));
    // The new program's fields start empty with blank dates, and it counts as changed because no
    // row for it has been saved from the window.
    QCOMPARE(m_form->edtVersion->text(), QString());
    QCOMPARE(m_form->edtFileSizeK->text(), QString());
    QVERIFY(m_form->dteFile->isBlank() && m_form->dteExpire->isBlank()); // no date invented
    QVERIFY(m_form->ProgramChanged);

    // Gamma is the current program; its fields go to its record.
    type(m_form->edtVersion, u"2.0"_qs);
    m_data->dialogs.questionAnswers << true;
    pick(u"Beta"_qs);
    // Gamma's edits go to its own row with no VersionDate, while Alpha keeps what was saved on
    // Ctrl+N.
    QCOMPARE(column(u"Gamma"_qs, u"Version"_qs), u"2.0"_qs);
    QCOMPARE(column(u"Gamma"_qs, u"VersionDate"_qs), QString());
    QCOMPARE(column(u"Alpha"_qs, u"Version"_qs), u"Field0 A1"_qs);
    QCOMPARE(m_form->edtVersion->text(), u"Field0 B"_qs);

    // A cancelled or empty name adds nothing.
    m_data->dialogs.inputAnswers << std::nullopt << std::optional<QString>(QString());
    // Each trigger consumes one queued answer: first the cancel, then the empty name.
    m_form->NewProgram1->trigger();
    m_form->NewProgram1->trigger();
    QCOMPARE(programNames().size(), 3);
    QCOMPARE(m_form->edtVersion->text(), u"Field0 B"_qs);
}

void TstFrmConfig::editsRightAfterOpeningBelongToTheCurrentProgram()
{
    open();
    // Right after opening the fields belong to Alpha, so the switch saves the edit into Alpha. Its
    // other columns, such as FileSize 1536, stay untouched and no row is added.
    QCOMPARE(m_data->config.ProgramName, u"Alpha"_qs);
    type(m_form->edtVersion, u"9"_qs);
    m_data->dialogs.questionAnswers << true;
    pick(u"Beta"_qs);
    QCOMPARE(column(u"Alpha"_qs, u"Version"_qs), u"Field0 A9"_qs);
    QCOMPARE(column(u"Alpha"_qs, u"FileSize"_qs), u"1536"_qs);
    QCOMPARE(programNames(), (QStringList{u"Alpha"_qs, u"Beta"_qs}));
    QCOMPARE(m_form->edtVersion->text(), u"Field0 B"_qs);
}

// Typing loads a program only when the text names one (in any letter case)
// or on Enter; nothing typed is blanked.
void TstFrmConfig::typingTheProgramName()
{
    open();
    QComboBox *name = m_form->cboProgramName;
    type(name, u" 3"_qs);
    // Appending ' 3' gives Alpha 3, which names no program, so nothing loads and the config keeps
    // Alpha.
    QCOMPARE(name->currentText(), u"Alpha 3"_qs);
    QCOMPARE(m_form->edtVersion->text(), u"Field0 A"_qs);
    QCOMPARE(m_data->config.ProgramName, u"Alpha"_qs);

    // A stored name in another letter case, typed or pasted whole, loads it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A then paste replaces the whole text at once.
    QGuiApplication::clipboard()->setText(u"bETA"_qs);
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Paste);
    QCOMPARE(name->currentText(), u"bETA"_qs);
    QCOMPARE(m_form->edtVersion->text(), u"Field0 B"_qs);
    // The config and FieldsProgram take the stored spelling, Beta, while the box keeps bETA as
    // typed.
    QCOMPARE(m_data->config.ProgramName, u"Beta"_qs);
    QCOMPARE(m_form->FieldsProgram, u"Beta"_qs);

    // A name typed letter by letter that names no program stays; Enter makes
    // it the current program, not stored yet, with empty values.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"Heron"_qs);
    QCOMPARE(name->currentText(), u"Heron"_qs);
    QCOMPARE(m_form->edtVersion->text(), u"Field0 B"_qs);
    // Enter commits Heron, which empties the fields and makes Heron current though no row holds
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(name->currentText(), u"Heron"_qs);
    QCOMPARE(m_form->edtVersion->text(), QString());
    QCOMPARE(m_data->config.ProgramName, u"Heron"_qs);
    QVERIFY(!m_dm->ProgramStored());

    // Saved, it is stored and listed.
    type(m_form->edtVersion, u"0.1"_qs);
    // Saving inserts the row and adds the name to the list in order.
    m_form->Saveprogram1->trigger();
    QVERIFY(m_dm->ProgramStored());
    QCOMPARE(programNames(), (QStringList{u"Alpha"_qs, u"Beta"_qs, u"Heron"_qs}));
    QCOMPARE(items(name), (QStringList{u"Alpha"_qs, u"Beta"_qs, u"Heron"_qs}));
    QCOMPARE(column(u"Heron"_qs, u"Version"_qs), u"0.1"_qs);
    closeWindow();
    // Once saved, nothing is pending on close.
    QCOMPARE(questions(), QStringList());
}

void TstFrmConfig::saveProgramWithAnEmptyNameIsRefused()
{
    open();
    type(m_form->edtVersion, u"3"_qs);
    focus(m_form->cboProgramName);
    // Ctrl+A and Delete empty the name while the Version edit is pending.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QCOMPARE(m_form->cboProgramName->currentText(), QString());
    m_form->Saveprogram1->trigger();
    // Saving with no name shows one message, stores nothing and leaves the edit pending.
    QCOMPARE(m_data->dialogs.calls.size(), 1);
    QCOMPARE(m_data->dialogs.calls[0].text, u"Enter the program's name first."_qs);
    QCOMPARE(programNames(), (QStringList{u"Alpha"_qs, u"Beta"_qs}));
    QCOMPARE(column(u"Alpha"_qs, u"Version"_qs), u"Field0 A"_qs);
    QVERIFY(m_form->ProgramChanged);
    // The message is cleared so that questions holds only the close question.
    m_data->dialogs.calls.clear();
    closeWindow();
    QCOMPARE(questions(), QStringList{u"question:Program data has changed, save now?"_qs});
}

void TstFrmConfig::deleteKeepsTheFieldsAndSaveAppendsAgain()
{
    open();
    pick(u"Alpha"_qs);
    // Deleting removes Alpha's row and list entry without asking, but the fields and the name text
    // stay.
    m_form->DeleteProgram1->trigger();
    QCOMPARE(programNames(), QStringList{u"Beta"_qs});
    QCOMPARE(items(m_form->cboProgramName), QStringList{u"Beta"_qs});
    QCOMPARE(m_form->cboProgramName->currentText(), u"Alpha"_qs);
    QCOMPARE(m_form->edtVersion->text(), u"Field0 A"_qs);
    QCOMPARE(questions(), QStringList());

    // Saving puts the row back from the fields as shown, with dates in ISO form.
    m_form->Saveprogram1->trigger();
    QCOMPARE(programNames(), (QStringList{u"Alpha"_qs, u"Beta"_qs}));
    QCOMPARE(column(u"Alpha"_qs, u"Version"_qs), u"Field0 A"_qs);
    QCOMPARE(column(u"Alpha"_qs, u"ExpireDate"_qs), u"2001-08-03"_qs);
}

void TstFrmConfig::blankDatesStayBlankUntilPicked()
{
    // Beta's dates are nulled in the table so that the window loads them blank.
    SqlExec(kPrograms, u"UPDATE Programs SET VersionDate = NULL, ExpireDate = NULL WHERE ProgramName = 'Beta'"_qs);
    open();
    pick(u"Beta"_qs);
    QVERIFY(m_form->dteFile->isBlank() && m_form->dteExpire->isBlank());
    QCOMPARE(m_form->dteFile->text().trimmed(), QString());
    QVERIFY(!m_form->ProgramChanged);
    // Price is edited so the save has something to store; the saved row must still hold NULL for
    // both dates.
    type(m_form->edtPrice, u"0"_qs);
    m_form->Saveprogram1->trigger();
    // The SQL expression reads 1 when both dates are NULL.
    QVERIFY(SqlValue(kPrograms, u"SELECT VersionDate IS NULL AND ExpireDate IS NULL FROM Programs WHERE ProgramName = 'Beta'"_qs) == u"1"_qs);

    // Picking a day from the calendar sets it and marks the program changed.
    focus(m_form->dteExpire);
    QCalendarWidget *calendar = m_form->dteExpire->calendarWidget();
    QWidget *picker = m_form->dteExpire;
    // A point 6 pixels inside the right edge, at mid height, on the drop-down button.
    const QPoint arrow(picker->width() - 6, picker->height() / 2);
    QVERIFY(!picker->childAt(arrow)); // the picker draws its drop-down button itself
    // Opened on today; closed without a pick it stays blank.
    QTest::mouseClick(picker, Qt::LeftButton, {}, arrow);
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), QDate::currentDate());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!calendar->isVisible());
    QVERIFY(m_form->dteExpire->isBlank());
    QVERIFY(!m_form->ProgramChanged);

    QTest::mouseClick(picker, Qt::LeftButton, {}, arrow);
    QTRY_VERIFY(calendar->isVisible());
    // Return in the calendar takes its selected day, today.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(m_form->dteExpire->date(), QDate::currentDate());
    QVERIFY(m_form->ProgramChanged);
    // Only the picked field gets a date; the other stays blank.
    QVERIFY(m_form->dteFile->isBlank());

    // Deleting the text blanks the field for good: leaving it keeps it blank,
    // and the record is saved without an expiry date.
    focus(m_form->dteExpire);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    // Tab leaves the field, which must not fill it back in.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(m_form->dteExpire != QApplication::focusWidget());
    QVERIFY(m_form->dteExpire->isBlank());
    m_form->Saveprogram1->trigger();
    QCOMPARE(column(u"Beta"_qs, u"ExpireDate"_qs), QString());
}

// The author and the sales and support addresses are company details; the
// release status, category and languages (ticked in a list) belong to the
// program.
void TstFrmConfig::padDetailsOfCompanyAndProgram()
{
    open();
    auto *support = m_form->findChild<QLineEdit *>(u"edtSupportEMail"_qs);
    QVERIFY(support);
    type(support, u"help@example.org"_qs);
    // A company field marks the company changed, and Save company writes it to the config.
    QVERIFY(m_form->CompanyChanged);
    m_form->Savecompany1->trigger();
    QCOMPARE(m_data->config.SupportEMail, u"help@example.org"_qs);

    auto *status = m_form->findChild<QComboBox *>(u"cboReleaseStatus"_qs);
    QVERIFY(status && items(status).contains(u"Major Update"_qs));
    auto *category = m_form->findChild<QComboBox *>(u"cboCategoryClass"_qs);
    QVERIFY(category && items(category).contains(u"System Utilities::Backup & Restore"_qs));
    auto *languages = m_form->findChild<QListWidget *>(u"lstLanguages"_qs);
    // The languages list holds over 100 entries. Typing Germ jumps to German and Space ticks it,
    // marking the program changed.
    QVERIFY(languages && languages->count() > 100);
    focus(languages);
    QTest::keyClicks(QApplication::focusWidget(), u"Germ"_qs);
    QCOMPARE(languages->currentItem()->text(), u"German"_qs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(m_form->ProgramChanged);
    // Alpha's release status starts empty, so appending Beta leaves just Beta; Ctrl+S then saves.
    type(status, u"Beta"_qs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Ticked languages are stored as comma-separated text, here just German.
    QCOMPARE(column(u"Alpha"_qs, u"Languages"_qs), u"German"_qs);
    QCOMPARE(column(u"Alpha"_qs, u"ReleaseStatus"_qs), u"Beta"_qs);

    // A value the list does not know is shown, ticked, and kept.
    SqlExec(kPrograms, u"UPDATE Programs SET Languages = 'English,Klingon' WHERE ProgramName = 'Beta'"_qs);
    pick(u"Beta"_qs);
    // The unknown entry is shown and ticked beside English, and loading it marks nothing changed.
    QCOMPARE(FieldText(languages), u"English,Klingon"_qs);
    QVERIFY(!m_form->ProgramChanged);
}

void TstFrmConfig::companyDetails()
{
    open();
    type(m_form->edtCity, u"Springfield"_qs);
    m_form->Savecompany1->trigger();
    QCOMPARE(m_data->config.City, u"Springfield"_qs);
    // Save company writes the config and clears the company flag.
    QVERIFY(!m_form->CompanyChanged);

    // Closing asks about the company first, then the program.
    type(m_form->edtCompany, u" Ltd"_qs);
    pick(u"Alpha"_qs);
    type(m_form->edtPrice, u"0"_qs);
    // Yes to the company question and no to the program one, in the order closing asks.
    m_data->dialogs.questionAnswers << true << false;
    closeWindow();
    QCOMPARE(questions(), (QStringList{u"question:Company data has changed, save now?"_qs,
                                       u"question:Program data has changed, save now?"_qs}));
    // The company gets Ltd appended, while Alpha's price stays Field4 A because the answer was no.
    QCOMPARE(m_data->config.Company, u"Quorvane Software Ltd"_qs);
    QCOMPARE(column(u"Alpha"_qs, u"Price"_qs), u"Field4 A"_qs);
}

void TstFrmConfig::browseTakesSizeAndDate_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("kb");
    // KB is the size in whole kibibytes rounded down: 1023 gives 0, and 1024, 1536 and 2047 all
    // give 1.
    QTest::newRow("empty") << 0 << "0";
    QTest::newRow("1023") << 1023 << "0";
    QTest::newRow("1024") << 1024 << "1";
    QTest::newRow("1536") << 1536 << "1";
    QTest::newRow("2047") << 2047 << "1";
}

void TstFrmConfig::browseTakesSizeAndDate()
{
    QFETCH(int, size);
    QFETCH(QString, kb);
    QVERIFY(QDir().mkdir(m_data->dir.file(u"dist"_qs)));
    const QString archive = m_data->dir.file(u"dist/setup.zip"_qs);
    // The archive gets exactly size bytes and a fixed modification time, which the window must
    // take as the file date.
    m_data->dir.write(u"dist/setup.zip"_qs, QByteArray(size, 'z'));
    {
        QFile f(archive);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(2002, 3, 14), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    // The folder the dialog opens in, checked in the dialog text below.
    m_data->config.LastArcPath = u"/start/here/"_qs;
    open();
    pick(u"Alpha"_qs);
    m_data->dialogs.fileAnswers << archive;
    QTest::mouseClick(m_form->btnBrowseFile, Qt::LeftButton);
    // The dialog text is the parts joined by |; the part before the start folder is empty here,
    // and filter name and pattern pairs follow.
    QCOMPARE(m_data->dialogs.texts(u"openFile"_qs),
             QStringList{u"|/start/here/|Zip Files|*.Zip|Executable Files|*.Exe|All Files|*.*"_qs});
    QCOMPARE(m_form->edtFileSize->text(), QString::number(size));
    QCOMPARE(m_form->edtFileSizeK->text(), kb);
    QCOMPARE(m_form->dteFile->date(), QDate(2002, 3, 14));
    // After the pick LastArcPath is the archive's folder with a trailing slash.
    QCOMPARE(m_data->config.LastArcPath, m_data->dir.file(u"dist/"_qs));
    QVERIFY(m_form->ProgramChanged);
    QCOMPARE(column(u"Alpha"_qs, u"FileSize"_qs), u"1536"_qs); // nothing saved yet
}

void TstFrmConfig::browseFailures()
{
    m_data->config.LastArcPath = u"/start/"_qs;
    open();
    pick(u"Alpha"_qs);
    const QString missing = m_data->dir.file(u"gone.zip"_qs);
    // Cancelled, a file that does not exist, a folder that cannot be read as a file.
    m_data->dialogs.fileAnswers << QString() << missing << m_data->dir.path();
    // Three clicks use up the three answers in order.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(m_form->btnBrowseFile, Qt::LeftButton);
    const QList<TScriptedDialogs::Call> &calls = m_data->dialogs.calls;
    // Five calls: open, open, the missing-file message, open, then the critical message for the
    // folder.
    QCOMPARE(calls.size(), 5);
    QCOMPARE(calls[2].text, missing + u" does not exist."_qs);
    QCOMPARE(calls[2].icon, TDialogs::Icon::None);
    QCOMPARE(calls[4].kind, u"message"_qs);
    QVERIFY2(calls[4].text.contains(m_data->dir.path()), qPrintable(calls[4].text));
    QCOMPARE(calls[4].icon, TDialogs::Icon::Critical);
    // No attempt changed the fields or marked the program.
    QCOMPARE(m_form->edtFileSize->text(), u"1536"_qs);
    QCOMPARE(m_form->dteFile->date(), QDate(2001, 7, 4));
    QVERIFY(!m_form->ProgramChanged);
    // LastArcPath ends as the folder holding the last chosen path, the scratch directory's parent,
    // with a trailing slash.
    QCOMPARE(m_data->config.LastArcPath, m_data->dir.path().section(u'/', 0, -2) + u'/');
}

void TstFrmConfig::dataStoreErrorsStopTheStep()
{
    open();
    pick(u"Alpha"_qs);
    // Adding a name that exists fails: fields and list stay.
    m_data->dialogs.inputAnswers << std::optional<QString>(u"Beta"_qs);
    m_form->NewProgram1->trigger();
    // The clash is reported as critical, and the fields, name and list stay as they were.
    QCOMPARE(m_data->dialogs.calls.last().icon, TDialogs::Icon::Critical);
    QCOMPARE(items(m_form->cboProgramName), (QStringList{u"Alpha"_qs, u"Beta"_qs}));
    QCOMPARE(m_form->cboProgramName->currentText(), u"Alpha"_qs);
    QCOMPARE(m_form->edtVersion->text(), u"Field0 A"_qs);

    // With the table gone, switching stops and the window still shows
    // Alpha with its edits, which closing offers to save again.
    type(m_form->edtVersion, u"!"_qs);
    // Dropping the table makes the save on switching fail.
    SqlExec(kPrograms, u"DROP TABLE Programs"_qs);
    m_data->dialogs.calls.clear();
    m_data->dialogs.questionAnswers << true;
    pick(u"Beta"_qs);
    // The save question, then the critical error.
    QCOMPARE(m_data->dialogs.calls.size(), 2);
    QCOMPARE(m_data->dialogs.calls[1].icon, TDialogs::Icon::Critical);
    QCOMPARE(m_form->cboProgramName->currentText(), u"Alpha"_qs);
    QCOMPARE(m_form->edtVersion->text(), u"Field0 A!"_qs);
    QVERIFY(m_form->ProgramChanged);
    m_data->dialogs.calls.clear();
    m_data->dialogs.questionAnswers << true;
    closeWindow();
    // Closing asks again and the save fails again, yet the config already holds the edited
    // Version.
    QCOMPARE(questions().first(), u"question:Program data has changed, save now?"_qs);
    QCOMPARE(m_data->dialogs.calls.last().icon, TDialogs::Icon::Critical);
    QCOMPARE(m_data->config.Version, u"Field0 A!"_qs);
}

void TstFrmConfig::tabOrder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("order");
    // Each row names the field focus starts in and the names reached by each following Tab, one
    // page per row.
    QTest::newRow("company") << "edtCompany"
                             << QStringList{u"edtEMail"_qs, u"edtWebSite"_qs, u"edtContact"_qs,
                                            u"edtContactEMail"_qs, u"edtTelNo"_qs, u"edtAddr1"_qs,
                                            u"edtAddr2"_qs, u"edtCity"_qs, u"edtPostal"_qs,
                                            u"edtState"_qs, u"edtCountry"_qs, u"edtAuthorFirstName"_qs,
                                            u"edtAuthorLastName"_qs, u"edtAuthorEMail"_qs, u"edtSalesEMail"_qs,
                                            u"edtSupportEMail"_qs};
    QTest::newRow("program")
        << "cboProgramName"
        << QStringList{u"edtVersion"_qs, u"edtFileSize"_qs, u"btnBrowseFile"_qs, u"edtPrice"_qs,
                       u"cboLicense"_qs, u"dteFile"_qs, u"cboInstall"_qs, u"edtTrialPeriod"_qs,
                       u"dteExpire"_qs, u"cboOS"_qs, u"edtKeywords"_qs, u"memSysReq"_qs,
                       u"memLimitations"_qs, u"memRevNotes"_qs};
    QTest::newRow("web addresses")
        << "edtProgUrl"
        << QStringList{u"edtPurchaseUrl"_qs, u"edtScreenUrl"_qs, u"edtIconUrl"_qs, u"edtDLUrl1"_qs,
                       u"edtDLUrl2"_qs, u"edtDLUrl3"_qs, u"edtDLUrl4"_qs, u"edtPADUrl"_qs};
    QTest::newRow("descriptions")
        << "edtDesc45"
        << QStringList{u"edtDesc80"_qs,        u"memDesc250"_qs,       u"memDesc450"_qs, u"memDesc800"_qs,
                       u"cboReleaseStatus"_qs, u"cboCategoryClass"_qs, u"lstLanguages"_qs};
}

void TstFrmConfig::tabOrder()
{
    QFETCH(QString, first);
    QFETCH(QStringList, order);
    open();
    focus(m_form->findChild<QWidget *>(first));
    QStringList reached;
    // One Tab per expected name; focusName maps the inner widgets of drop-downs and date edits to
    // their owners.
    for (qsizetype i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << focusName(m_form.get());
    }
    QCOMPARE(reached, order);
}

void TstFrmConfig::fitsAndHasAccessKeysInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    // One row per shipped language file.
    for (const char *name : {"English", "Deutsch", "Francais"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstFrmConfig::fitsAndHasAccessKeysInEveryLanguage()
{
    QFETCH(QString, language);
    // The language file is copied into the scratch directory before the window opens.
    QVERIFY(QFile::copy(ShippedFile(language + u".lng"_qs), m_data->dir.file(language + u".lng"_qs)));
    m_data->config.Language = language;
    open();
    TfrmConfig &f = *m_form;
    const QRect screen = f.screen()->availableGeometry();
    // The whole frame, title bar included, fits the screen's available area.
    QVERIFY(screen.contains(f.frameGeometry()));
    QSet<QChar> windowKeys;
    for (QAction *title : f.MainMenu1->actions()) {
        if (!title->isSeparator())
            windowKeys << AccessKey(title->text());
    }
    for (int i = 0; i < f.PageControl1->count(); ++i) {
        if (f.PageControl1->isTabVisible(i))
            windowKeys << AccessKey(f.PageControl1->tabText(i));
    }
    // Three menu titles and four visible tabs give seven keys, so seven distinct keys and no null
    // key mean each has its own.
    QCOMPARE(windowKeys.size(), 7);
    QVERIFY(!windowKeys.contains(QChar()));
    // Every tab shows whole, side by side: the tab bar needs no scroll buttons.
    QTabBar *bar = f.PageControl1->tabBar();
    QCOMPARE_LE(bar->sizeHint().width(), f.PageControl1->width());
    for (int i = 0; i < f.PageControl1->count(); ++i) {
        QWidget *page = f.PageControl1->widget(i);
        if (!f.PageControl1->isTabVisible(i))
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QCOMPARE(f.PageControl1->currentWidget(), page);
        // Events run so that the new page lays out before its scroll bar and label widths are
        // read.
        QCoreApplication::processEvents();
        // The whole width of the page shows at the opening size; no label is cut.
        const auto *scroll = page->findChild<QScrollArea *>();
        QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), qPrintable(page->objectName()));
        // Every label has a key that no other label, tab or menu has, and
        // Alt with it takes the cursor to the label's field; only that of
        // the display-only KB field has none.
        QSet<QChar> keys = windowKeys;
        for (const QLabel *l : page->findChildren<QLabel *>()) {
            // Only labels with a buddy field are checked.
            if (!l->buddy())
                continue;
            const QString where = page->objectName() + u": "_qs + l->text();
            // A label narrower than its size hint would be cut.
            QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(where));
            const QChar key = AccessKey(l->text());
            if (l->buddy() == f.edtFileSizeK) {
                QVERIFY2(key.isNull(), qPrintable(where));
                continue;
            }
            QVERIFY2(!key.isNull() && !keys.contains(key), qPrintable(where));
            keys << key;
            // Qt's key codes for letters are their upper-case character codes, so the key is sent
            // as Alt plus that code.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key.toUpper().unicode()), Qt::AltModifier);
            QTRY_VERIFY2(QApplication::focusWidget() == l->buddy()
                             || QApplication::focusWidget() == l->buddy()->focusProxy(),
                         qPrintable(where));
        }
    }
}

void TstFrmConfig::keepsItsSizeOnTheScreen()
{
    open();
    // The size set before closing is restored on the next open.
    m_form->resize(620, 430);
    closeWindow();
    open();
    QCOMPARE(m_form->size(), QSize(620, 430));
    // A size kept on a larger screen shrinks to this one, title bar and all.
    m_form->resize(3000, 2000);
    closeWindow();
    open();
    QVERIFY(m_form->screen()->availableGeometry().contains(m_form->frameGeometry()));
}

void TstFrmConfig::ctrlSSavesTheProgram()
{
    open();
    pick(u"Beta"_qs);
    type(m_form->edtVersion, u" new"_qs);
    // Ctrl+S saves the current program and clears its changed flag.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(column(u"Beta"_qs, u"Version"_qs), u"Field0 B new"_qs);
    QVERIFY(!m_form->ProgramChanged);
}

void TstFrmConfig::translated()
{
    QVERIFY(QFile::copy(ShippedFile(u"Deutsch.lng"_qs), m_data->dir.file(u"Deutsch.lng"_qs)));
    // The expected texts come from the German file's Translations section, keyed frmConfig. plus
    // the control's path.
    const TIniFile german(m_data->dir.file(u"Deutsch.lng"_qs));
    auto text = [&german](const QString &path) {
        return german.readString(u"Translations"_qs, u"frmConfig."_qs + path, {});
    };
    TLanguage messages(qApp);
    messages.LanguageFile = m_data->dir.file(u"Deutsch.lng"_qs);
    // The lookup captures the local messages object; cleanup clears it before that object goes.
    SetMessageLookup([&messages](const QString &t) { return messages.Msg(t); });
    m_data->config.Language = u"Deutsch"_qs;
    open();
    TfrmConfig &f = *m_form;
    QCOMPARE(f.windowTitle(), text(u"Caption"_qs));
    // As translated, with an access key each.
    const auto shownText = [](QString caption) { return caption.remove(QRegularExpression(u"&(?!&)"_qs)); };
    QCOMPARE(shownText(f.PageControl1->tabText(1)), text(u"tabProgram.Caption"_qs));
    QCOMPARE(shownText(f.findChild<QLabel *>(u"Label11"_qs)->text()), text(u"Label11.Caption"_qs));
    QCOMPARE(shownText(f.findChild<QLabel *>(u"dteTrialEndDate"_qs)->text()), text(u"dteTrialEndDate.Caption"_qs));
    QCOMPARE(f.File1->title(), text(u"File1.Caption"_qs));
    QCOMPARE(f.NewProgram1->text(), text(u"NewProgram1.Caption"_qs));
    QCOMPARE(f.chkSiteEffects->text(), text(u"chkSiteEffects.Caption"_qs));
    // Each list's items are the translated text split at ;.
    QCOMPARE(items(f.cboLicense), text(u"cboLicense.Items"_qs).split(u';'));
    QCOMPARE(items(f.cboOS), text(u"cboOS.Items"_qs).split(u';'));
    QCOMPARE(items(f.cboInstall), text(u"cboInstall.Items"_qs).split(u';'));
    // Alpha's License, Field5 A, is kept though it is no list item.
    QCOMPARE(f.cboLicense->currentText(), u"Field5 A"_qs);
    QVERIFY(!f.ProgramChanged && !f.CompanyChanged);

    // A translated item is stored as shown.
    pick(u"Alpha"_qs);
    focus(f.cboInstall);
    // Down selects the first translated item.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(f.cboInstall->currentText(), items(f.cboInstall).first());
    // ... and checked as the English item it stands for; the findings speak German.
    f.CheckPAD1->trigger();
    QCOMPARE(f.lstPadFindings->headerItem()->text(1), u"Problem"_qs);
    QCOMPARE(f.lstPadFindings->headerItem()->text(2), u"Wert"_qs);
    QStringList checked;
    for (int i = 0; i < f.lstPadFindings->topLevelItemCount(); ++i)
        checked << f.lstPadFindings->topLevelItem(i)->data(0, Qt::UserRole).toString();
    QVERIFY(checked.contains(u"License"_qs));
    // License is flagged because Field5 A is no PAD value; Install is not, since its translated
    // item was checked as its English counterpart.
    QVERIFY(!checked.contains(u"Install"_qs));
    QVERIFY(!f.lstPadFindings->findItems(u"ein Wert aus der PAD-Liste"_qs, Qt::MatchExactly, 1).isEmpty());
    type(f.edtCity, u"x"_qs);
    // No to the company question, yes to the program one; both questions pass through the message
    // lookup, so neither comes out in English.
    m_data->dialogs.questionAnswers << false << true;
    closeWindow();
    QCOMPARE(questions(), (QStringList{u"question:"_qs + TranslateMsg(u"Company data has changed, save now?"_qs),
                                       u"question:"_qs + TranslateMsg(u"Program data has changed, save now?"_qs)}));
    QVERIFY(!questions().first().contains(u"Company data"_qs));
    // The Install column holds the translated text as shown.
    QCOMPARE(column(u"Alpha"_qs, u"Install"_qs), items(f.cboInstall).first());
}

void TstFrmConfig::helpTopic()
{
    m_form = std::make_unique<TfrmConfig>();
    // Made application modal, unlike a window from open.
    m_form->setWindowModality(Qt::ApplicationModal);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    focus(m_form->edtVersion);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    THelpWindow *help = HelpWindow();
    QVERIFY(help->isVisible());
    // F1 in a configuration field opens the configuration help page.
    QVERIFY(help->browser()->source().toString().endsWith(u"configuration.html"_qs));
    // The modal configuration window does not block its help.
    auto *pages = help->findChild<QTabWidget *>();
    QCOMPARE(pages->currentIndex(), 0);
    QTabBar *bar = pages->tabBar();
    // Through the window system, where a modal window blocks the others.
    QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, bar->mapTo(help, bar->tabRect(1).center()));
    // A tab switch proves the click reached the help window.
    QCOMPARE(pages->currentIndex(), 1);
    help->close();
}

void TstFrmConfig::importPadIntoAProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("listed");
    // Alpha has a row to overwrite; Gamma has none and must be added.
    QTest::newRow("a program in the table") << u"Alpha"_qs << QStringList{u"Alpha"_qs, u"Beta"_qs};
    QTest::newRow("a new program") << u"Gamma"_qs << QStringList{u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs};
}

// A program page imports the file's program: its record is saved (what PAD
// cannot carry kept), shown, and made the current program everywhere.
void TstFrmConfig::importPadIntoAProgram()
{
    QFETCH(QString, program);
    QFETCH(QStringList, listed);
    QVERIFY(QDir().mkdir(m_data->dir.file(u"pad"_qs)));
    // Month 13 makes the expiry date invalid.
    m_data->dir.write(u"pad/tool.xml"_qs, padFile(program, u"13"_qs));
    m_data->config.LastPADPath = u"/start/"_qs;
    open();
    // Beta is showing when the import runs; the file's program replaces it.
    pick(u"Beta"_qs);
    m_data->dialogs.fileAnswers << m_data->dir.file(u"pad/tool.xml"_qs);
    m_form->ImportPAD1->trigger();

    QCOMPARE(m_data->dialogs.texts(u"openFile"_qs),
             QStringList{u"|/start/|PAD Files|*.Xml|Text Files|*.TXT|All Files|*.*"_qs});
    QCOMPARE(m_data->config.LastPADPath, m_data->dir.file(u"pad/"_qs));
    // The invalid expiry date is reported; the rest went in.
    QCOMPARE(m_data->dialogs.calls.size(), 2);
    QCOMPARE(m_data->dialogs.calls[1].text, u"Imported, but the expiry date 2024-13-1 is not a valid date."_qs);
    QCOMPARE(m_data->dialogs.calls[1].parent.data(), m_form.get());

    QCOMPARE(column(program, u"Version"_qs), u"9.9"_qs);
    // The release day, month and year become an ISO date.
    QCOMPARE(column(program, u"VersionDate"_qs), u"2001-07-04"_qs);
    // The two description lines are joined with CR LF, and the second loses its leading tabs.
    QCOMPARE(column(program, u"Desc800"_qs), u"First line\r\nsecond line"_qs);
    QCOMPARE(column(program, u"Dl2"_qs), QString()); // left out by the file
    const bool stored = program == u"Alpha"_qs;
    // Fields PAD does not carry keep Alpha's stored values, while a new row has them empty.
    QCOMPARE(column(program, u"Limitations"_qs), stored ? u"Field16 A"_qs : QString());
    QCOMPARE(column(program, u"ReviewerNotes"_qs), stored ? u"Field17 A"_qs : QString());
    QCOMPARE(column(u"Beta"_qs, u"Version"_qs), u"Field0 B"_qs);

    QCOMPARE(m_form->cboProgramName->currentText(), program);
    QCOMPARE(m_form->edtVersion->text(), u"9.9"_qs);
    // 2048 bytes show as 2 KB.
    QCOMPARE(m_form->edtFileSizeK->text(), u"2"_qs);
    // The editor shows the stored CR LF as one line break.
    QCOMPARE(m_form->memDesc800->toPlainText(), u"First line\nsecond line"_qs);
    QVERIFY(!m_form->ProgramChanged);
    QCOMPARE(items(m_form->cboProgramName), listed);
    QCOMPARE(m_data->config.ProgramName, program);
    QCOMPARE(m_dm->CurrentProgram(), program);

    // Nothing is asked on closing: the import saved.
    closeWindow();
    QCOMPARE(m_data->dialogs.calls.size(), 2);
}

void TstFrmConfig::importPadIntoTheCompany()
{
    m_data->dir.write(u"company.xml"_qs, padFile(u"Alpha"_qs));
    open();
    // With focus in a company field the import fills the company page instead of a program.
    focus(m_form->edtCompany);
    m_data->dialogs.fileAnswers << m_data->dir.file(u"company.xml"_qs);
    m_form->ImportPAD1->trigger();
    // The &amp; entity reads as &.
    QCOMPARE(m_form->edtCompany->text(), u"Kestrel & Sons"_qs);
    QCOMPARE(m_form->edtCity->text(), u"Leeds"_qs);
    QCOMPARE(m_form->edtPostal->text(), QString()); // not named by the file: not the old company's
    QVERIFY(m_form->CompanyChanged);
    // Filled like typed edits: nothing stored, no program touched.
    QCOMPARE(m_data->config.Company, u"Quorvane Software"_qs);
    QCOMPARE(column(u"Alpha"_qs, u"Version"_qs), u"Field0 A"_qs);
    QCOMPARE(m_dm->CurrentProgram(), u"Alpha"_qs);
    // Yes on close stores the imported company.
    m_data->dialogs.questionAnswers << true;
    closeWindow();
    QCOMPARE(m_data->config.Company, u"Kestrel & Sons"_qs);
}

void TstFrmConfig::importPadRefusedChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // Text without PAD tags, a PAD file with an empty program name, and bytes that are not text.
    QTest::newRow("not a PAD file") << QByteArray("Dear author,\nthanks for your mail.\n")
                                   << u"bad.xml holds no PAD data; nothing was imported."_qs;
    QTest::newRow("no program name") << padFile(QString())
                                     << u"bad.xml holds no program name; nothing was imported."_qs;
    QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10)
                            << u"bad.xml is not a text file; nothing was imported."_qs;
}

void TstFrmConfig::importPadRefusedChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    m_data->dir.write(u"bad.xml"_qs, bytes);
    open();
    pick(u"Beta"_qs);
    // A typed edit is pending before the import.
    type(m_form->edtVersion, u"-typed"_qs);
    m_data->dialogs.fileAnswers << m_data->dir.file(u"bad.xml"_qs);
    m_form->ImportPAD1->trigger();
    // One message, its title and text joined by |, and no other call.
    QCOMPARE(m_data->dialogs.texts(), QStringList{ApplicationTitle() + u'|' + message});
    QCOMPARE(m_form->edtVersion->text(), u"Field0 B-typed"_qs);
    QCOMPARE(m_form->cboProgramName->currentText(), u"Beta"_qs);
    QVERIFY(m_form->ProgramChanged);
    QCOMPARE(programNames(), (QStringList{u"Alpha"_qs, u"Beta"_qs}));
    QCOMPARE(column(u"Beta"_qs, u"Version"_qs), u"Field0 B"_qs);
    QCOMPARE(m_dm->CurrentProgram(), u"Beta"_qs);
}

void TstFrmConfig::checkPadListsFindingsThatLeadToTheirFields()
{
    open();
    pick(u"Alpha"_qs);
    TfrmConfig &f = *m_form;
    focus(f.edtDesc45);
    // Checking lists the findings in the window instead of a dialog.
    f.CheckPAD1->trigger();
    QTreeWidget *list = f.lstPadFindings;
    QVERIFY(list->isVisible());
    QStringList lines;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        lines << item->text(0) + u'|' + item->text(1) + u'|' + item->text(2);
    }
    // The field by its label, the problem, the value as it would be written.
    QVERIFY2(lines.contains(u"Version|1-15 letters, digits or - . _|Field0 A"_qs), qPrintable(lines.join(u'\n')));
    QVERIFY(lines.contains(u"License|a value from the PAD list|Field5 A"_qs));
    // Contact is empty in this data, so its line shows no value.
    QVERIFY(lines.contains(u"Contact|2-30 characters, no '<' or tab|"_qs));
    QCOMPARE(m_data->dialogs.calls.size(), 0);
    // Field and problem are shown whole; a problem also in its tool tip.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        for (int column : {0, 1})
            QVERIFY(list->fontMetrics().horizontalAdvance(list->topLevelItem(i)->text(column))
                    < list->columnWidth(column));
    }
    QCOMPARE(list->topLevelItem(0)->toolTip(1), list->topLevelItem(0)->text(1));

    // A double click on a line brings up the field's page with the cursor in it.
    QTreeWidgetItem *contact = list->findItems(u"Contact"_qs, Qt::MatchExactly).first();
    list->scrollToItem(contact);
    // As the system delivers it: a click, a press, the double click, a release.
    // On the field's name: the problems can make the line wider than the list.
    const QPoint at(list->columnViewportPosition(0) + list->columnWidth(0) / 2,
                    list->visualItemRect(contact).center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    // The double click switches to the company page and puts the cursor in edtContact.
    QCOMPARE(f.PageControl1->currentWidget(), f.tabCompany);
    QTRY_COMPARE(focusName(m_form.get()), u"edtContact"_qs);
}

void TstFrmConfig::exportPadAsksThenWritesTheFieldsAsShown()
{
    const QString folder = m_data->dir.file(u"pads/"_qs);
    QVERIFY(QDir().mkdir(folder));
    m_data->config.LastPADPath = u"/start/"_qs;
    open();
    pick(u"Alpha"_qs);
    TfrmConfig &f = *m_form;
    // Desc250 gets a second line holding & and <, so that both line joining and escaping are
    // exercised.
    type(f.memDesc250, QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), u"second line & <more>"_qs);
    focus(f.cboLicense);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // "Time-limited trial"
    const QString target = folder + u"Alpha.xml"_qs;

    // No to the question, then a cancelled save: nothing is written.
    m_data->dialogs.questionAnswers << false << true;
    // The first export stops at No; the second answers yes and reaches the save dialog, which has
    // no file answer queued.
    f.ExportPAD1->trigger();
    f.ExportPAD1->trigger();
    QCOMPARE(m_data->dialogs.texts(u"saveFile"_qs),
             QStringList{u"Export PAD|/start/Alpha.xml|PAD Files|*.Xml|Text Files|*.TXT|All Files|*.*"_qs});
    QVERIFY(!QFile::exists(target));
    QCOMPARE(m_data->config.LastPADPath, u"/start/"_qs);
    // The export brings up the findings list.
    QVERIFY(f.lstPadFindings->isVisible());

    // A link is not written through.
    const QString elsewhere = m_data->dir.file(u"elsewhere.xml"_qs);
    m_data->dir.write(u"elsewhere.xml"_qs, "kept");
    // link.xml points at elsewhere.xml, which must keep its bytes.
    QVERIFY(QFile::link(elsewhere, folder + u"link.xml"_qs));
    m_data->dialogs.questionAnswers << true;
    m_data->dialogs.fileAnswers << folder + u"link.xml"_qs;
    f.ExportPAD1->trigger();
    QCOMPARE(m_data->dialogs.texts().size(), 1);
    QVERIFY(m_data->dialogs.texts().first().contains(u"is not a plain file; nothing was written."_qs));
    QVERIFY(QFileInfo(folder + u"link.xml"_qs).isSymLink());
    QCOMPARE(m_data->dir.read(u"elsewhere.xml"_qs), QByteArray("kept"));

    m_data->dialogs.questionAnswers << true;
    m_data->dialogs.fileAnswers << target;
    f.ExportPAD1->trigger();
    QCOMPARE(m_data->config.LastPADPath, folder);
    const QStringList asked = questions();
    // Four questions, one per export, and one message, the link refusal.
    QCOMPARE(asked.filter(u"question:"_qs).size(), 4);
    QCOMPARE(asked.filter(u"message:"_qs).size(), 1);
    const TPadData pad = ReadPadFile(target, TPadTarget::Program);
    QCOMPARE(*pad.ProgramName, u"Alpha"_qs);
    QCOMPARE(*pad.Version, u"Field0 A"_qs);
    QCOMPARE(*pad.Desc250, u"Field20 A second line & <more>"_qs); // one line, as PAD wants it
    // The chosen list item is written as the PAD license value it stands for.
    QCOMPARE(*pad.License, u"Shareware"_qs);
    QCOMPARE(*pad.Company, u"Quorvane Software"_qs);
    QCOMPARE(*pad.FileDate, QDate(2001, 7, 4));
    QCOMPARE(*pad.ExpireDate, QDate(2001, 8, 3));
    QVERIFY(f.ProgramChanged); // exporting saves nothing
    QCOMPARE(column(u"Alpha"_qs, u"Desc250"_qs), u"Field20 A"_qs);
}

void TstFrmConfig::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("file");
    // One row per write: the company settings file and a PAD export.
    QTest::newRow("Save company") << u"kelsprint.ini"_qs;
    QTest::newRow("Export PAD") << u"Alpha.xml"_qs;
}

// On a full disk the file written keeps its old bytes, and the window's box
// names it and the reason; company edits that could not be written stay
// unsaved.
void TstFrmConfig::fullDiskKeepsTheOldFile()
{
    QFETCH(QString, file);
    const QString target = m_data->dir.file(file);
    const QByteArray old = "[Company]\nCompany=Old\n<XML_DIZ_INFO/>\n";
    m_data->dir.write(file, old);
    // The expected message names the target and the reason.
    const QString told = u"Cannot write \""_qs + target + u"\": the disk is full"_qs;
    open();
    const bool settings = file == u"kelsprint.ini"_qs;
    if (settings) {
        type(m_form->edtCity, u"Springfield"_qs);
    } else {
        // The PAD row answers the export question and gives the target as the save path.
        m_data->dialogs.questionAnswers << true;
        m_data->dialogs.fileAnswers << target;
    }
    {
        // The limit lives only while the action runs, so the reads after it see the real file.
        TFileSizeLimit full(old.size());
        (settings ? m_form->Savecompany1 : m_form->ExportPAD1)->trigger();
    }
    QCOMPARE(m_data->dialogs.texts(), QStringList{ApplicationTitle() + u'|' + told});
    QCOMPARE(m_data->dialogs.calls.last().parent, m_form.get());
    // Only the company row has company edits, and they stay unsaved.
    QCOMPARE(m_form->CompanyChanged, settings);
    QCOMPARE(m_data->dir.read(file), old);
    // No other file starting with the target's name, hidden ones included, remains beside it.
    QCOMPARE(QDir(m_data->dir.path()).entryList({file + u'*'}, QDir::Files | QDir::Hidden), QStringList{file});
}

int main(int argc, char *argv[])
{
    // The tests run under TApplication, built before the test object.
    TApplication app(argc, argv);
    TstFrmConfig test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frmconfig.moc"
