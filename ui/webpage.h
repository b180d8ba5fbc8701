#pragma once

#include <QWebEnginePage>

// The browser page. It announces each navigation of the top page before it
// happens (links, scripts, form posts and redirects included) and never
// cancels one; what frames inside the page load (embedded forms, captchas,
// adverts, videos) is not announced, since it changes neither the address
// shown nor the history. Pages that ask for a new window open in this one, as
// the program has a single browser. The page's own boxes (alerts,
// confirmations, prompts, file choosers) go through the dialogs interface.
class TWebPage final : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit TWebPage(QObject *parent = nullptr);

    // Shows an empty page without announcing a navigation.
    void blank();
    // Shows, at url's address, that its site's certificate was refused in
    // this run, with a link back to url that asks again.
    void showRefused(const QUrl &url);

signals:
    // redirect: the server sent the navigation on from an address that was
    // announced just before.
    void beforeNavigate(const QUrl &url, bool redirect);
    // A line the page's scripts (or the program's own, in its script world)
    // wrote to the console.
    void consoleMessage(const QString &message);
    // The refused page's link was followed: the certificate of url's site is
    // to be asked about again (sent before the navigation is announced).
    void askAgain(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    bool m_blanking = false;
    // The address whose refused page is loading or shown, until another
    // page has loaded.
    QUrl m_refused;
    // The next navigation loads the refused page; the latest one did.
    bool m_refusedNext = false;
    bool m_refusedLatest = false;
};

// The engine's own page menu (shown where the program puts none of its own,
// as in the page source window) takes its texts from Qt's translations of
// the engine, which some languages lack (French). An item that Qt leaves in
// English is looked up in the language file's messages under its English
// text ("View page source", "Select all", "Copy link address").
void TranslateEngineActions(QWebEnginePage *page);
