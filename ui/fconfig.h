#pragma once

#include <QDialog>
#include <QList>
#include <utility>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TConfig;
struct TPadFinding;
class TDateEdit;
class TLanguage;
struct TPadData;
struct TPendingEdits;

// The text a field of the window holds (a line, a drop-down or a memo).
QString FieldText(const QWidget *w);

// The configuration window: the company details, each program's details,
// new and deleted programs, the size and date of a program's archive, and
// the PAD import. It copies between its fields and AppConfig; every write to
// the program table goes through DM1. View > Configuration opens a new one
// each time, modal, released when it closes.
//
// The handlers throw on failure (a data store error, a file that cannot be
// read); the menus, the button and the program drop-down show the error and
// the step ends there.
struct TField;

class TfrmConfig final : public QDialog
{
    Q_OBJECT

public:
    // FormCreate: translates the window, fills the company fields and the
    // program list; the program fields stay empty until a program is chosen,
    // created or imported.
    explicit TfrmConfig(QWidget *parent = nullptr);

    // The components, named as language files address them.
    TLanguage *Language1 = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr;
    QAction *Savecompany1 = nullptr;
    QAction *Saveprogram1 = nullptr;
    QAction *Saveall1 = nullptr;
    QAction *ImportPAD1 = nullptr;
    QAction *ExportPAD1 = nullptr;
    QAction *CheckPAD1 = nullptr;
    QAction *Exit1 = nullptr;
    QMenu *Program1 = nullptr;
    QAction *NewProgram1 = nullptr;
    QAction *DeleteProgram1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *ConfiguringKelsprint1 = nullptr;

    QTabWidget *PageControl1 = nullptr;
    QWidget *tabCompany = nullptr;
    QWidget *tabProgram = nullptr;
    QWidget *tabWeb = nullptr;
    QWidget *tabDesc = nullptr;
    QWidget *tabOptions = nullptr;

    // "Company Details", in the order of AppConfig's company details
    QLineEdit *edtCompany = nullptr;
    QLineEdit *edtWebSite = nullptr;
    QLineEdit *edtEMail = nullptr;
    QLineEdit *edtContact = nullptr;
    QLineEdit *edtContactEMail = nullptr;
    QLineEdit *edtTelNo = nullptr;
    QLineEdit *edtAddr1 = nullptr;
    QLineEdit *edtAddr2 = nullptr;
    QLineEdit *edtCity = nullptr;
    QLineEdit *edtState = nullptr;
    QLineEdit *edtCountry = nullptr;
    QLineEdit *edtPostal = nullptr;

    // "Program Details"
    QComboBox *cboProgramName = nullptr;
    QLineEdit *edtVersion = nullptr;
    QLineEdit *edtFileSize = nullptr;
    QPushButton *btnBrowseFile = nullptr;
    QLineEdit *edtFileSizeK = nullptr; // display only: always the size divided by 1024
    QLineEdit *edtPrice = nullptr;
    QComboBox *cboLicense = nullptr;
    TDateEdit *dteFile = nullptr;
    QComboBox *cboInstall = nullptr;
    QLineEdit *edtTrialPeriod = nullptr;
    TDateEdit *dteExpire = nullptr;
    QComboBox *cboOS = nullptr;
    QLineEdit *edtKeywords = nullptr;
    QPlainTextEdit *memSysReq = nullptr;
    QPlainTextEdit *memLimitations = nullptr;
    QPlainTextEdit *memRevNotes = nullptr;

    // "Web Addresses"
    QLineEdit *edtProgUrl = nullptr;
    QLineEdit *edtPurchaseUrl = nullptr;
    QLineEdit *edtDLUrl1 = nullptr;
    QLineEdit *edtDLUrl2 = nullptr;
    QLineEdit *edtDLUrl3 = nullptr;
    QLineEdit *edtDLUrl4 = nullptr;
    QLineEdit *edtScreenUrl = nullptr;
    QLineEdit *edtIconUrl = nullptr;
    QLineEdit *edtPADUrl = nullptr;

    // "Program Descriptions"
    QLineEdit *edtDesc45 = nullptr;
    QLineEdit *edtDesc80 = nullptr;
    QPlainTextEdit *memDesc250 = nullptr;
    QPlainTextEdit *memDesc450 = nullptr;
    QPlainTextEdit *memDesc800 = nullptr;

    // The problems File > Check PAD data found, below the pages; hidden while
    // there are none. A double click on a line takes the author to its field.
    QTreeWidget *lstPadFindings = nullptr;

    // "Kelsprint Options", whose tab is hidden
    QCheckBox *chkSiteEffects = nullptr;

    // A company field changed since the fields were filled or saved.
    bool CompanyChanged = false;
    // A program field other than the name changed since the fields were
    // filled or saved.
    bool ProgramChanged = false;
    // The program whose record the program fields hold, and under whose name
    // a save on switching programs stores them: the current program as
    // loaded or saved here, the one New Program created, and the empty name
    // after ClearProgram (fields that belong to no program are never saved
    // over another program's record).
    QString FieldsProgram;

    // Company fields from AppConfig, and back (clears CompanyChanged).
    void LoadCompanyData();
    void SaveCompanyData();
    // Every program field, the name in the drop-down included, from
    // AppConfig; FieldsProgram becomes AppConfig's ProgramName. The KB field
    // follows the size.
    void LoadProgramData();
    // AppConfig's values with the program fields as they stand, the name
    // from the drop-down.
    TConfig fieldsRecord() const;
    // Empties the drop-down's text and every program field; both dates
    // become today. The fields then belong to no program.
    void ClearProgram();
    // When ProgramChanged, asks whether to save and on Yes stores the fields
    // in the record of the program they belong to (on No they are dropped).
    // Before the fields are replaced, so nothing typed is dropped unasked.
    void askSaveProgram();
    // DM1->SaveProgram(name, record), which makes it the current program;
    // when it fails the fields stay marked as changed, so closing offers to
    // save them again.
    void storeProgram(const QString &name, const TConfig &record);
    // The current program changed: the list follows, and so do the fields
    // unless they hold unsaved edits.
    void followCurrentProgram();
    void refreshProgramList();

    // The drop-down's text as the window writes it: nothing is loaded.
    void setProgramNameText(const QString &name);

    // The unsaved company and program edits as they stand, for the program
    // stopped by a signal; from then on closing asks nothing.
    TPendingEdits pendingEdits() const;
    void endWithoutQuestions();
    // Shows edits kept from the last session as unsaved edits.
    void restoreEdits(const TPendingEdits &edits);

    // Handlers.
    void edtCompanyChange();
    void cboProgramChange();
    // The user chose a program in the drop-down: asks about unsaved edits,
    // then makes it current (the fields follow).
    void cboProgramNameChange(const QString &name);
    void Savecompany1Click();
    void Saveprogram1Click();
    void Saveall1Click();
    void NewProgram1Click();
    void DeleteProgram1Click();
    void btnBrowseFileClick();
    void ImportPAD1Click();
    // Checks the values on show and writes them as a PAD file, after asking
    // when the check found problems.
    void ExportPAD1Click();
    // Checks the values on show against the PAD rules and lists the problems.
    void CheckPAD1Click();
    void ConfiguringKelsprint1Click();
    void Exit1Click();

    // Closes the window (File > Exit with Accepted, the close button with
    // Rejected), then asks about unsaved company and program details and
    // writes the Site Effects switch back (FormDestroy).
    void done(int result) override;

private:
    // The company fields into record, and record's company details into them.
    void readCompany(TConfig &record) const;
    void showCompany(const TConfig &record);
    void buildMenu();
    QWidget *buildCompanyPage();
    QWidget *buildProgramPage();
    QWidget *buildWebPage();
    QWidget *buildDescPage();
    QWidget *buildOptionsPage();
    void setTabOrder(const QList<QWidget *> &chain);
    void connectHandlers();
    // Runs a handler and shows its error, as the application's error box.
    void run(void (TfrmConfig::*handler)());
    bool askSave(const char *question);
    // The open-file dialog; a file that does not exist is reported, and
    // gives the empty name as a cancel does.
    QString chooseFile(const QString &folder, const QString &filter);
    void showImportWarnings(const TPadData &pad);
    void FormDestroy();
    // The company details and the program fields as they stand, unsaved
    // edits included; the drop-downs' translated items as their English ones.
    TConfig padRecord() const;
    // The widget of the registry field of that name (nullptr: none here).
    QWidget *fieldWidget(const QString &name) const;
    // Lists the findings (or hides the list when there are none).
    void showPadFindings(const QList<TPadFinding> &findings);
    void padFindingActivated(QTreeWidgetItem *item);

    // The widget of each registry field the window edits, the program name
    // aside (cboProgramName).
    QList<std::pair<QWidget *, const TField *>> m_fields;
    bool m_closed = false;
    bool m_ending = false;
};
