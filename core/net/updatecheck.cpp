#include "updatecheck.h"

#include "maker.h"

#include "appdir.h"
#include "config.h"
#include "dialogs.h"
#include "inifile.h"
#include "localeformat.h"
#include "safefile.h"
#include "translatemsg.h"

#include <QFile>

namespace {

// Runs body; cleanup runs afterwards whether or not body throws.
template<typename Body, typename Cleanup>
void runThenCleanup(Body body, Cleanup cleanup)
{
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
    return TranslateSentence(QStringLiteral("Received %1 bytes"), [] {
               return TranslateMsg(QStringLiteral("Received")) + QStringLiteral(" %1 ") + TranslateMsg(QStringLiteral("bytes"));
           }).arg(bytes);
}

// A version number of the version file; 1.0 when missing or not a number.
double readVersion(const TIniFile &ini, const QString &key)
{
    return ParseLocaleNumber(ini.readString(QStringLiteral("Versions"), key, QString()), 1.0);
}

void notice(const QString &text, QObject *window)
{
    Dialogs().message(QStringLiteral("Quorvane Submit"), text, TDialogs::Icon::None, window);
}

} // namespace

TUpdateCheck::TUpdateCheck(Hooks hooks)
    : m_hooks(std::move(hooks))
{
    m_http.setProgress([this](qint64 bytes) { progress(receivedText(bytes)); });
}

QString TUpdateCheck::serverUrl()
{
    QString url = AppConfig && !AppConfig->UpdateUrl.isEmpty() ? AppConfig->UpdateUrl
                                                               : MakerSite();
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

void TUpdateCheck::status(const QString &text) const
{
    if (m_hooks.setStatusText)
        m_hooks.setStatusText(text);
}

void TUpdateCheck::busyCursor(bool busy) const
{
    if (m_hooks.setBusyCursor)
        m_hooks.setBusyCursor(busy);
}

// While a check runs, the status bar says so in front of the progress.
void TUpdateCheck::progress(const QString &text) const
{
    if (!m_running) {
        status(text);
        return;
    }
    status(TranslateSentence(QStringLiteral("Checking for site updates: %1"), [] {
               return TranslateMsg(QStringLiteral("Checking for site updates")) + QStringLiteral(": %1");
           }).arg(text));
}

void TUpdateCheck::checkRunning(bool running) const
{
    if (m_hooks.setCheckRunning)
        m_hooks.setCheckRunning(running);
}

void TUpdateCheck::failed(const QString &reason) const
{
    notice(TranslateSentence(QStringLiteral("Could not check for site updates: %1"), [] {
               return TranslateMsg(QStringLiteral("Could not check for site updates")) + QStringLiteral(": %1");
           }).arg(reason),
           m_window);
}

std::optional<QString> TUpdateCheck::DownloadFile(const QString &url, const QString &fileName, qint64 maxSize)
{
    // Refused while another download runs, before its file could be touched.
    m_http.setUrl(url);
    // The download goes to a file of its own, which takes the name only when
    // complete and is removed otherwise (cancel, failure, time-out, exit).
    TSafeFile file(fileName);
    file.create();
    m_http.setReceiveStream(&file);
    m_http.setMaxSize(maxSize);
    progress(TranslateMsg(QStringLiteral("Loading")));
    busyCursor(true);
    std::optional<QString> failure;
    runThenCleanup(
        [&] {
            try {
                try {
                    m_http.get();
                } catch (const EFileError &) {
                    // The file's own failure names the file and the reason.
                    if (!file.failure().isEmpty())
                        throw EFileError(file.failure());
                    throw;
                }
                // A redirect is not followed: its body is not the file.
                if (m_http.statusCode() < 200 || m_http.statusCode() > 299)
                    throw EHttpException(m_http.statusCode(), m_http.reasonPhrase());
            } catch (const EHttpException &e) {
                // The server's own status, or what went wrong on the way (a
                // connection that failed has no status to show).
                failure = m_http.statusCode() >= 300 ? QString::number(e.statusCode()) + u' ' + e.reason()
                                                     : e.reason();
                status(TranslateSentence(QStringLiteral("Failed : %1"), [] {
                           return TranslateMsg(QStringLiteral("Failed")) + QStringLiteral(" : %1");
                       }).arg(*failure));
                return;
            }
            file.commit();
            status(receivedText(file.written()));
        },
        [&] {
            m_http.setReceiveStream(nullptr);
            busyCursor(false);
        });
    return failure;
}

void TUpdateCheck::Check()
{
    if (m_running)
        return;
    if (!AppConfig)
        throw TException(QStringLiteral("The settings are not loaded."));
    m_running = true;
    m_cancelled = false;
    checkRunning(true);
    runThenCleanup([this] { runCheck(); },
                   [this] {
                       m_running = false;
                       if (m_cancelled)
                           status(TranslateMsg(QStringLiteral("Site update check cancelled")));
                       checkRunning(false);
                   });
}

void TUpdateCheck::Cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    m_http.abort();
}

void TUpdateCheck::runCheck()
{
    const QString server = serverUrl();
    const QString versionFile = AppDir() + QStringLiteral("kpver.ini");
    const auto versionFailure =
        DownloadFile(server + QStringLiteral("/download/kpver.ini"), versionFile, MaxVersionFileSize);
    if (m_cancelled)
        return;
    if (versionFailure) {
        failed(*versionFailure);
        return;
    }

    const TIniFile ini(versionFile);
    if (!ini.readError().isEmpty() || !ini.sectionExists(QStringLiteral("Versions"))) {
        // Not a version file (an error page, say): not kept either.
        QFile::remove(versionFile);
        failed(ini.readError().isEmpty() ? TranslateMsg(QStringLiteral("The version file has no [Versions] section."))
                                         : ini.readError());
        return;
    }
    const double programVer = readVersion(ini, QStringLiteral("KelsprintVer"));
    const double siteVer = readVersion(ini, QStringLiteral("SiteVer"));

    if (programVer > m_programVersion)
        notice(TranslateSentence(QStringLiteral("Kelsprint version %1 is now available."), [] {
                   return TranslateMsg(QStringLiteral("Kelsprint version")) + QStringLiteral(" %1 ")
                          + TranslateMsg(QStringLiteral("is now available."));
               }).arg(FormatLocaleNumber(programVer)),
               m_window);
    if (m_cancelled)
        return;

    if (siteVer > AppConfig->SiteVer) {
        const auto catalogueFailure = DownloadFile(server + QStringLiteral("/download/sites.zip"),
                                                   AppDir() + QStringLiteral("sites.zip"), MaxCatalogueSize);
        if (m_cancelled)
            return;
        if (catalogueFailure) {
            failed(*catalogueFailure);
            return;
        }
        if (m_hooks.updateSites([this](const QString &text) { status(text); })) {
            // Committed: the settings follow the table even when the check
            // was cancelled meanwhile.
            AppConfig->SiteVer = siteVer;
            if (!m_cancelled)
                notice(TranslateMsg(QStringLiteral("Site data updated")), m_window);
        }
    } else {
        notice(TranslateMsg(QStringLiteral("Your site data is up to date.")), m_window);
    }
}
