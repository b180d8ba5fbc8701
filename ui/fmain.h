#pragma once

#include "browseranswers.h"
#include "browsehistory.h"

#include <QPointer>
#include <QMainWindow>
#include <QUrl>
#include <memory>
#include <optional>

class TfrmConfig;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class QWebEngineCertificateError;
class QWebEngineDownloadRequest;
class QWebEngineView;
class TAnimate;
class TFormFiller;
class TLanguage;
class TUpdateCheck;
class TWebPage;

// The main window: a small web browser with a back and forward history and
// an address list, whose menus open the other windows, refresh the data,
// switch the language, check for site updates and open the help.
class TForm1 final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The address box; its text is what FindAddress opens.
    QComboBox *cboUrl = nullptr;
    QLabel *AddressBand = nullptr;
    QWebEngineView *WebBrowser1 = nullptr;
    TLanguage *Language1 = nullptr;
    TAnimate *Animate1 = nullptr;
    QWidget *CoolBar1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QAction *BackAction = nullptr;
    QAction *ForwardAction = nullptr;
    QAction *StopAction = nullptr;
    QAction *RefreshAction = nullptr;
    // Go menu items; Fill form also has a button on the tool bar.
    QAction *FillForm1 = nullptr;
    QAction *FillLogin1 = nullptr;
    QToolButton *BackBtn = nullptr;
    QToolButton *ForwardBtn = nullptr;
    QToolButton *StopBtn = nullptr;
    QToolButton *RefreshBtn = nullptr;
    QToolButton *FillFormBtn = nullptr;
    QToolButton *CancelDownloadBtn = nullptr;
    QMenu *Language2 = nullptr;
    // The find bar below the page: its text, the match count and its buttons.
    QWidget *FindBar = nullptr;
    QLineEdit *edtFind = nullptr;
    QLabel *lblMatches = nullptr;
    // The page's context menu; its items are shown as they apply.
    QMenu *WebMenu = nullptr;

    // Opens the address in the address box.
    void FindAddress();
    // Adds an address to the end of the address list, even when it is
    // listed already.
    void AppendAddress(const QString &address);
    const TBrowseHistory &Browse() const { return m_history; }
    // Text of status panel 0.
    QString StatusText() const;
    void setStatusText(const QString &text);
    // The load progress shown beside it ("45%"); empty when no page loads.
    QString ProgressText() const;

    TUpdateCheck &UpdateCheck() { return *m_update; }

    // Menu handlers.
    void BackClick();
    void ForwardClick();
    void StopClick();
    void RefreshClick();
    void LangExec(const QString &name);
    void Checkforupdates1Click();
    // Opens a new configuration window, modal, and returns it.
    TfrmConfig *Configuration1Click();
    // Puts the focus into the address box with its text selected.
    void Address1Click();
    void Find1Click();
    void FindAgain(bool backward);
    void Zoom(int direction);
    // Fills the empty controls of the page's forms from the record; the
    // status bar says how many were filled and how many stayed empty.
    void FillForm1Click();
    // Fills the login form from the site selected in the site selector.
    void FillLogin1Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addItem(QMenu *menu, const char *name, const QString &caption,
                     const QKeySequence &shortcut = {});
    QAction *mirror(QMenu *menu, const char *name, QAction *action, const QString &caption);
    void buildMenus();
    void buildBars();
    void buildFindBar();
    void buildWebMenu();
    void fitToolBar();
    void placeWindow();
    void cancelDownloads();
    // A window of the program's own that shows url (a link, a page's source),
    // closed by Ctrl+W or Escape.
    QWebEngineView *openWindow(const QString &name, const QUrl &url);
    void saveWindowPlaces();
    void fillLanguageMenu();
    // Puts the check mark on the Language item of that name only.
    void checkLanguage(const QString &name);
    void applyLanguage();
    void beforeNavigate(const QString &address, bool redirect);
    void undoNavigation(const QString &address);
    void updateNavState();
    void updateTitle();
    void syncAddressList();
    void loading(bool busy);
    void showStatusText();
    void showWebMenu(const QPoint &pos);
    void find(bool backward);
    void viewSource();
    void downloadRequested(QWebEngineDownloadRequest *download);
    void certificateError(const QWebEngineCertificateError &error);
    bool isAddressKey(const QKeyEvent *event) const;
    bool takeMouseButton(QEvent *event);
    bool takeAddressKey(QEvent *event);
    QString currentHost() const;

    // The navigation filed last, until the page commits to it: a link that
    // turns out to be a download, or a site whose certificate the user
    // refuses, leaves the page and the history as they were.
    struct TPending
    {
        QString address;
        TBrowseHistory before;
    };

    TBrowseHistory m_history;
    std::optional<TPending> m_pending;
    TSiteZoom m_zoom;
    // Certificate answers by host, for the run: true continues.
    TCertificateAnswers m_certificateAnswers;
    QString m_caption;
    QUrl m_menuLink;
    TWebPage *m_page = nullptr;
    QLabel *m_panel0 = nullptr;
    QString m_statusText;
    QLabel *m_progress = nullptr;
    QList<QPointer<QWebEngineDownloadRequest>> m_downloads;
    QAction *m_address = nullptr;
    QAction *m_cancelDownload = nullptr;
    std::unique_ptr<TUpdateCheck> m_update;
    TFormFiller *m_filler = nullptr;
};

extern TForm1 *Form1;
