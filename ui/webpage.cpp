#include "webpage.h"

#include "dialogs.h"
#include "translatemsg.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace {

const QUrl kBlank(QStringLiteral("about:blank"));

// The title of the page's boxes: the site that shows them.
QString siteTitle(const QUrl &origin)
{
    return origin.host().isEmpty() ? origin.toString() : origin.host();
}

} // namespace

void TranslateEngineActions(QWebEnginePage *page)
{
    for (int i = 0; i < QWebEnginePage::WebActionCount; ++i) {
        QAction *action = page->action(static_cast<QWebEnginePage::WebAction>(i));
        if (action && !action->text().isEmpty())
            action->setText(TranslateMsg(action->text()));
    }
}

void TWebPage::blank()
{
    m_blanking = true;
    setUrl(kBlank);
}

bool TWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (!isMainFrame)
        return true;
    if (m_blanking && url == kBlank) {
        m_blanking = false;
        return true;
    }
    m_blanking = false;
    emit beforeNavigate(url, type == NavigationTypeRedirect);
    return true;
}

QWebEnginePage *TWebPage::createWindow(WebWindowType)
{
    return this;
}

QStringList TWebPage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles, const QStringList &)
{
    if (mode == FileSelectUploadFolder)
        return {};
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

bool TWebPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    return Dialogs().choose(siteTitle(securityOrigin), msg, TranslateMsg(QStringLiteral("OK")),
                            TranslateMsg(QStringLiteral("Cancel")), parent());
}

bool TWebPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                                QString *result)
{
    const std::optional<QString> text = Dialogs().inputText(siteTitle(securityOrigin), msg, defaultValue, parent());
    if (!text)
        return false;
    *result = *text;
    return true;
}

void TWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &)
{
    emit consoleMessage(message);
}
