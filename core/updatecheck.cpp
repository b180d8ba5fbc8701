/*
 * Runs the update check without a window. Check refuses to start twice, disables the menu item
 * through the hooks and re-enables it through runThenCleanup even when runCheck throws. runCheck
 * downloads the version file into AppDir, announces a newer program version, then downloads the
 * site archive and hands it to the updateSites hook when the server's site version is newer.
 * DownloadFile streams the HTTP body into a truncated file, with progress reported through the
 * callback the constructor installs. Cancel sets a flag and aborts the transfer, and runCheck
 * tests that flag after each step that can wait.
 */
#include "updatecheck.h"

#include "maker.h"

#include "appdir.h"
#include "config.h"
#include "dialogs.h"
#include "inifile.h"
#include "localeformat.h"
#include "translatemsg.h"

#include <QFile>

namespace {

// Runs body; cleanup runs afterwards whether or not body throws.
template<typename Body, typename Cleanup>
void runThenCleanup(Body body, Cleanup cleanup)
{
    // Cleanup runs exactly once on either path: inside the catch before the same exception is
    // rethrown, or after body returns normally.
    try {
        body();
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
}

QString receivedText(qint64 bytes)
{
    return TranslateMsg(QStringLiteral("Received")) + u' ' + QString::number(bytes) + u' '
           + TranslateMsg(QStringLiteral("bytes"));
}

// A version number of the version file; 1.0 when missing or not a number.
double readVersion(const TIniFile &ini, const QString &key)
{
    return parseLocaleNumber(ini.readString(QStringLiteral("Versions"), key, QString()), 1.0);
}

void notice(const QString &text, QObject *window)
{
    Dialogs().message(QStringLiteral("Quorvane Submit"), text, TDialogs::Icon::None, window);
}

} // namespace

TUpdateCheck::TUpdateCheck(Hooks hooks)
    : m_hooks(std::move(hooks))
{
    // The callback captures this; copying is deleted, so the pointer stays with the one object
    // that owns m_http.
    m_http.setProgress([this](qint64 bytes) { status(receivedText(bytes)); });
}

QString TUpdateCheck::serverUrl()
{
    // An empty UpdateUrl falls back to the maker's site, the same as settings that were never
    // loaded.
    QString url = AppConfig && !AppConfig->UpdateUrl.isEmpty() ? AppConfig->UpdateUrl
                                                               : MakerSite();
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

void TUpdateCheck::status(const QString &text) const
{
    // Each of these three hooks may be empty, and then the call is skipped.
    if (m_hooks.setStatusText)
        m_hooks.setStatusText(text);
}

void TUpdateCheck::busyCursor(bool busy) const
{
    if (m_hooks.setBusyCursor)
        m_hooks.setBusyCursor(busy);
}

void TUpdateCheck::checkEnabled(bool enabled) const
{
    if (m_hooks.setCheckEnabled)
        m_hooks.setCheckEnabled(enabled);
}

void TUpdateCheck::DownloadFile(const QString &url, const QString &fileName)
{
    // Refused while another download runs, before its file could be touched.
    m_http.setUrl(url);
    // The file is opened before anything else is set, so a file that cannot be created throws
    // before the stream or the cursor needs undoing.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileError(QStringLiteral("Cannot create the file \"%1\": %2").arg(fileName, file.errorString()));
    // The stream is cleared again in the cleanup, so m_http keeps no pointer to this local QFile
    // once the call returns.
    m_http.setReceiveStream(&file);
    status(TranslateMsg(QStringLiteral("Loading")));
    busyCursor(true);
    runThenCleanup(
        [&] {
            try {
                m_http.get();
                // The flush brings out write errors still held in QFile's buffer, instead of
                // losing them at close.
                if (!file.flush())
                    throw EFileError(QStringLiteral("Cannot write the file \"%1\": %2")
                                         .arg(fileName, file.errorString()));
                // Counted after the flush, so a 2048-byte body shows as Received 2048 bytes.
                status(receivedText(file.size()));
            } catch (const EHttpException &e) {
                // Only HTTP failures stop here, and DownloadFile then returns normally. For the
                // version file, keys it lacks read as 1.0.
                status(TranslateMsg(QStringLiteral("Failed")) + QStringLiteral(" : ")
                       + QString::number(e.statusCode()) + u' ' + e.reason());
            }
        },
        [&] {
            file.close();
            m_http.setReceiveStream(nullptr);
            busyCursor(false);
        });
}

void TUpdateCheck::Check()
{
    // A second call while a check runs returns at once and leaves both flags alone.
    if (m_running)
        return;
    if (!AppConfig)
        throw TException(QStringLiteral("The settings are not loaded."));
    // Both flags and the menu item are reset only in the cleanup, so the item cannot stay disabled
    // after an exception.
    m_running = true;
    m_cancelled = false;
    checkEnabled(false);
    runThenCleanup([this] { runCheck(); },
                   [this] {
                       m_running = false;
                       checkEnabled(true);
                   });
}

void TUpdateCheck::Cancel()
{
    if (!m_running)
        return;
    // The flag is set before the abort, so runCheck sees it at its next test once the waiting get
    // returns.
    m_cancelled = true;
    m_http.abort();
}

void TUpdateCheck::runCheck()
{
    const QString server = serverUrl();
    const QString versionFile = AppDir() + QStringLiteral("kpver.ini");
    DownloadFile(server + QStringLiteral("/download/kpver.ini"), versionFile);
    if (m_cancelled)
        return;

    const TIniFile ini(versionFile);
    // For example, a server value of 1.2 against ProgramVersion 1.0 shows the notice, while an
    // equal 1.0 shows nothing.
    const double programVer = readVersion(ini, QStringLiteral("KelsprintVer"));
    const double siteVer = readVersion(ini, QStringLiteral("SiteVer"));

    if (programVer > ProgramVersion)
        notice(TranslateMsg(QStringLiteral("Kelsprint version")) + u' ' + formatLocaleNumber(programVer) + u' '
               + TranslateMsg(QStringLiteral("is now available.")), m_window);
    if (m_cancelled)
        return;

    if (siteVer > AppConfig->SiteVer) {
        DownloadFile(server + QStringLiteral("/download/sites.zip"), AppDir() + QStringLiteral("sites.zip"));
        if (m_cancelled)
            return;
        // SiteVer rises only when the import was committed, so an import that fails or is not
        // committed makes the next check try again.
        if (m_hooks.updateSites()) {
            AppConfig->SiteVer = siteVer;
            notice(TranslateMsg(QStringLiteral("Site data updated")), m_window);
        }
    } else {
        // This is shown whenever the server's value is not higher, including when both read as the
        // default 1.0.
        notice(TranslateMsg(QStringLiteral("Your site data is up to date.")), m_window);
    }
}
