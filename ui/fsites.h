#pragma once

#include "dm.h"
#include "selectorwindow.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QStackedLayout;
class QTableView;
class QToolBar;
class TSecretClipboard;
class QToolButton;
class TSiteModel;

// The site selector: the live sites of the catalogue with their highlights,
// and for the selected one its pages, the author's login and notes, the
// catalogue's notes, marks and rating, and the status of the current program
// on it. Created hidden at start-up, after the data module, whose sites and
// status it shows and edits. Every change typed into it is handed to the data
// module at once, which writes it when another site is selected, the current
// program changes, the edited control loses the focus, the window is hidden,
// and when the program ends.
class TfrmSites final : public TSelectorWindow
{
    Q_OBJECT

public:
    TfrmSites();
    ~TfrmSites() override;

    QMenuBar *MainMenu1 = nullptr;
    QMenu *Navigate1 = nullptr;
    QAction *Home1 = nullptr;
    QAction *Search1 = nullptr;
    QAction *Submit1 = nullptr;
    QAction *Update1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr;
    QToolButton *ToolButton2 = nullptr;
    QToolButton *ToolButton3 = nullptr;
    QToolButton *ToolButton4 = nullptr;
    QToolButton *ToolButton5 = nullptr;
    // Which sites the grid lists: all, not submitted, waiting, published.
    QComboBox *cboStatusFilter = nullptr;
    QTableView *DBGrid1 = nullptr;
    QWidget *Panel1 = nullptr;
    QCheckBox *dcbSubmitted = nullptr;
    QCheckBox *dcbPublished = nullptr;
    QCheckBox *dcbOldVer = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *DBEdit1 = nullptr; // Username
    QLineEdit *DBEdit2 = nullptr; // Password
    QLineEdit *DBEdit3 = nullptr; // FileID
    QPlainTextEdit *DBMemo1 = nullptr; // UserNotes
    QLabel *lblStars = nullptr;
    QPlainTextEdit *Memo1 = nullptr; // the catalogue's notes and the marks
    QPlainTextEdit *DBMemo2 = nullptr; // Notes, editable in maintainer mode

    // With "admin.key" beside the program at creation, the catalogue's notes
    // are edited in place of the notes box.
    bool MaintainerMode() const { return m_maintainer; }
    // Lists the sites of that status; the selected site stays selected
    // while it is listed, else the first listed one is selected.
    void setStatusFilter(TStatusFilter filter);
    TSiteModel *siteModel() const { return m_model; }
    // Takes the copied user names and passwords.
    TSecretClipboard *clipboard() const { return m_clipboard; }

    // Open the selected site's home (appended to the address list and opened
    // directly), search, submit and update pages (through the address box)
    // in the main window.
    void Home1Click();
    void Search1Click();
    void Submit1Click();
    void Update1Click();
    void ToolButton5Click();
    // Copy the user name, and the password as a secret, to the clipboard.
    void DBEdit1Click();
    void DBEdit2Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildMenu(QWidget *body);
    void buildToolBar(QWidget *body);
    void buildPanel(QWidget *body);
    void refilter();
    void placeStatusBoxes();
    void bindEdits();

    void openPage(const QString &kind);
    void copyLogin(QLineEdit *edit, bool secret);

    int currentRow() const;
    void gridRowChanged(int row);
    void selectCurrentRow();
    void followCurrentSite();
    void showSite();
    void showStatus();
    void rebuildNotes();
    void postEdits();

    QGridLayout *m_statusBoxes = nullptr;

    QPointer<TDM1> m_dm;
    TSiteModel *m_model = nullptr;
    QStackedLayout *m_notesStack = nullptr;
    bool m_maintainer = false;
    // The selected site as last read, with the edits it had then.
    TSite m_site;
    bool m_hasSite = false;
    // Set while the controls are filled from the data module, whose change
    // signals must then not write back.
    bool m_loading = false;
    // Set while the grid is moved to the data module's current site.
    bool m_syncing = false;
    TSecretClipboard *m_clipboard = nullptr;
};

// The site selector; set from the moment it is allocated.
extern TfrmSites *frmSites;
