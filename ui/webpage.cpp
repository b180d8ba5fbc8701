/*
 * Implements the single browser page. The refused-certificate flow works through shared flags:
 * blank and showRefused set flags that the next main-frame navigation request consumes. That
 * request decides whether to announce the navigation and whether to emit askAgain. A successful
 * load of any other page clears the remembered refused address. Script boxes, file choosers and
 * console lines are passed on to the dialogs interface or to signals.
 */
#include "webpage.h"

#include "dialogs.h"
#include "translatemsg.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <utility>

namespace {

const QUrl kBlank(QStringLiteral("about:blank"));

// The title of the page's boxes: the site that shows them.
QString siteTitle(const QUrl &origin)
{
    // Addresses without a host, such as data or file URLs, show the whole URL instead.
    return origin.host().isEmpty() ? origin.toString() : origin.host();
}

} // namespace

void TranslateEngineActions(QWebEnginePage *page)
{
    // Walks every WebAction value; actions that are missing or have no text are skipped.
    for (int i = 0; i < QWebEnginePage::WebActionCount; ++i) {
        QAction *action = page->action(static_cast<QWebEnginePage::WebAction>(i));
        if (action && !action->text().isEmpty())
            action->setText(TranslateMsg(action->text()));
    }
}

TWebPage::TWebPage(QObject *parent)
    : QWebEnginePage(parent)
{
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // The refused page's own load keeps m_refused, so its link can still be recognised. Any
        // other successful load ends it.
        if (ok && !m_refusedLatest)
            m_refused.clear();
    });
}

void TWebPage::blank()
{
    // Lets acceptNavigationRequest let this one about:blank pass without beforeNavigate.
    m_blanking = true;
    setUrl(kBlank);
}

void TWebPage::showRefused(const QUrl &url)
{
    const QString title = TranslateMsg(QStringLiteral("Certificate refused"));
    const QString text = TranslateMsg(QStringLiteral("You refused the certificate of %1 earlier in this run, so its "
                                                     "pages are not opened."))
                             .arg(url.host());
    const QString html =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                       // nothing is fetched from the refused site, not even its icon
                       "<link rel=\"icon\" href=\"data:,\"></head>"
                       "<body style=\"font-family:sans-serif;margin:2em\"><h1>%1</h1><p>%2</p>"
                       "<p><a id=\"askAgain\" href=\"%3\">%4</a></p></body></html>")
            .arg(title.toHtmlEscaped(), text.toHtmlEscaped(), url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                 TranslateMsg(QStringLiteral("Ask again")).toHtmlEscaped());
    m_refused = url;
    // setHtml with url as base shows the page at the refused address. The flag marks its
    // navigation request so that it is not announced.
    m_refusedNext = true;
    setHtml(html, url);
}

bool TWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // Frame navigations pass unannounced.
    if (!isMainFrame)
        return true;
    // The flag is consumed here, so only the one next main-frame request counts as loading the
    // refused page.
    m_refusedLatest = std::exchange(m_refusedNext, false);
    if (m_refusedLatest)
        return true;
    // askAgain comes before beforeNavigate, and the click on the link is then announced like any
    // other navigation.
    if (type == NavigationTypeLinkClicked && !m_refused.isEmpty() && url == m_refused)
        emit askAgain(url);
    if (m_blanking && url == kBlank) {
        m_blanking = false;
        return true;
    }
    // Cleared on every main-frame request, so a later about:blank that the page itself opens is
    // announced.
    m_blanking = false;
    emit beforeNavigate(url, type == NavigationTypeRedirect);
    return true;
}

QWebEnginePage *TWebPage::createWindow(WebWindowType)
{
    // Returning this page makes the new window's content load here.
    return this;
}

QStringList TWebPage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles, const QStringList &)
{
    // An empty list reads as a cancelled choice, so folder uploads never happen.
    if (mode == FileSelectUploadFolder)
        return {};
    // The dialog opens in the folder of the first file chosen before, otherwise in the home
    // folder.
    const QString folder = oldFiles.isEmpty() ? QDir::homePath() : QFileInfo(oldFiles.first()).absolutePath();
    const QString file = Dialogs().openFile(TranslateMsg(QStringLiteral("Choose a file to upload")), folder,
                                            TranslateMsg(QStringLiteral("All Files|*")), parent());
    if (file.isEmpty())
        return {};
    return {file};
}

void TWebPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    Dialogs().message(siteTitle(securityOrigin), msg, TDialogs::Icon::Information, parent());
}

// The engine asks whether to leave a page that wants to stay (before it
// unloads) in this box too, with a text of its own that Qt's translations
// lack for some languages (French): left in English, it is looked up in the
// language file's messages.
bool TWebPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    static const QString leave =
        QStringLiteral("Are you sure you want to leave this page? Changes that you made may not be saved.");
    return Dialogs().choose(siteTitle(securityOrigin), msg == leave ? TranslateMsg(leave) : msg,
                            TranslateMsg(QStringLiteral("OK")), TranslateMsg(QStringLiteral("Cancel")), parent());
}

bool TWebPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                                QString *result)
{
    const std::optional<QString> text = Dialogs().inputText(siteTitle(securityOrigin), msg, defaultValue, parent());
    // On cancel, result is left untouched and the script gets the cancelled answer.
    if (!text)
        return false;
    *result = *text;
    return true;
}

void TWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &)
{
    // Level, line number and source are dropped; only the text is sent.
    emit consoleMessage(message);
}
