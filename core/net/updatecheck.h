#pragma once

#include "httpcli.h"
#include "version.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// File > Check for site updates without its window: fetches the version
// file from the update server, announces a newer program version, and
// fetches and imports a newer site catalogue. The main window owns one,
// forwards its menu handler to Check() (to Cancel() while a check runs) and
// provides the hooks below.
class TUpdateCheck final
{
public:
    // What the main window provides.
    struct Hooks
    {
        // Text of the status bar's panel.
        std::function<void(const QString &)> setStatusText;
        // Hourglass cursor on (true) or back to normal (false).
        std::function<void(bool)> setBusyCursor;
        // Told when a check starts (true) and when it has ended (false):
        // meanwhile the menu item offers to cancel it.
        std::function<void(bool)> setCheckRunning;
        // Imports AppDir + "sites.zip", showing its progress through the
        // function given; true only when the import was committed
        // (TDM1::UpdateSites). Required.
        std::function<bool(const std::function<void(const QString &)> &)> updateSites;
    };

    // The most either file may hold; a larger one is refused.
    static constexpr qint64 MaxVersionFileSize = 64 * 1024;
    static constexpr qint64 MaxCatalogueSize = 64LL * 1024 * 1024;

    // The program's own version, compared with the one the server offers.
    static constexpr double ProgramVersion = ProgramVersionNumber;

    explicit TUpdateCheck(Hooks hooks);
    TUpdateCheck(const TUpdateCheck &) = delete;
    TUpdateCheck &operator=(const TUpdateCheck &) = delete;

    // Base address of the update server: "Options"/"UpdateUrl" of AppConfig
    // when set, else the maker's site; without a trailing '/'.
    static QString serverUrl();

    // The version the server's is compared with; ProgramVersion unless set
    // (tests pin the one their version files are written for).
    void setProgramVersion(double version) { m_programVersion = version; }

    // The check itself. Messages go through Dialogs(); a version file or
    // catalogue that cannot be fetched ends the check with a message that
    // says why. Errors other than those of the HTTP exchange (a file that
    // cannot be created in AppDir, an error the import does not handle) go
    // to the caller. Does nothing while a check is already running.
    void Check();
    bool running() const { return m_running; }

    // Ends a running check where it stands: a download that waits ends at
    // once and leaves no file, and nothing more is fetched, imported or
    // shown; the status bar says the check was cancelled. For the menu item
    // and a window that closes meanwhile. Does nothing when no check runs.
    void Cancel();

    // Fetches url into fileName and shows the progress in the status bar.
    // The file is replaced only by a complete download of a 2xx answer of at
    // most maxSize bytes (0: any size); otherwise it stays as it was, nothing
    // of the download is left behind, the failure is shown in the status bar
    // and its reason returned. Other errors go to the caller.
    std::optional<QString> DownloadFile(const QString &url, const QString &fileName, qint64 maxSize = 0);

    THttpCli &HttpCli1() { return m_http; }

    // The window the check's boxes belong to.
    void setWindow(QObject *window) { m_window = window; }

private:
    void runCheck();
    void status(const QString &text) const;
    void busyCursor(bool busy) const;
    void progress(const QString &text) const;
    void checkRunning(bool running) const;
    void failed(const QString &reason) const;

    Hooks m_hooks;
    double m_programVersion = ProgramVersion;
    THttpCli m_http;
    bool m_running = false;
    bool m_cancelled = false;
    QPointer<QObject> m_window;
};
