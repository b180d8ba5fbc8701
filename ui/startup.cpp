#include "startup.h"

#include "appdir.h"
#include "application.h"
#include "config.h"
#include "dialogs.h"
#include "dm.h"
#include "errors.h"
#include "fconfig.h"
#include "folderlock.h"
#include "fdatasel.h"
#include "fmain.h"
#include "fsites.h"
#include "language.h"
#include "pendingedits.h"
#include "qtlanguage.h"
#include "showerror.h"
#include "translatemsg.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString Title = QStringLiteral("Quorvane Submit");

#ifdef Q_OS_UNIX
// Told to stop, the program ends at once without asking anything: the
// unsaved edits of an open configuration window go to a file beside the
// settings, which the next start offers back, and no question stays open.
void keepPendingEdits()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *config = qobject_cast<TfrmConfig *>(window);
        if (!config)
            continue;
        config->endWithoutQuestions();
        const TPendingEdits edits = config->pendingEdits();
        if (!edits.company && !edits.program)
            continue;
        try {
            WritePendingEdits(PendingEditsPath(), edits);
        } catch (const std::exception &e) {
            // No box: nobody may be there to close it.
            std::fprintf(stderr, "%s\n", qPrintable(ExceptionText(e)));
        }
    }
}

// SIGTERM, SIGINT and SIGHUP (a desktop session ending, Ctrl+C, the terminal
// closed) end the program as File > Exit does, so the settings are saved,
// but without asking anything (keepPendingEdits). The handler only writes a
// byte into a pipe; the loop reads it and does the closing.
class TCloseOnSignal
{
public:
    TCloseOnSignal()
    {
        if (::pipe(s_pipe) != 0)
            return;
        for (int fd : s_pipe)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(s_pipe[1], F_SETFL, O_NONBLOCK);
        m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, [] {
            char byte = 0;
            if (::read(s_pipe[0], &byte, 1) != 1)
                return;
            // Every loop ends, those of open dialogs and questions too, and
            // then every window closes; the edits of an open configuration
            // window are kept first. A save that fails now is printed rather
            // than shown.
            SetEndingBySignal();
            keepPendingEdits();
            QCoreApplication::quit();
            QApplication::closeAllWindows();
        });
        struct sigaction action = {};
        action.sa_handler = &TCloseOnSignal::handle;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &action, &m_old[i]);
    }

    ~TCloseOnSignal()
    {
        if (!m_notifier)
            return;
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &m_old[i], nullptr);
        delete m_notifier;
        ::close(s_pipe[0]);
        ::close(s_pipe[1]);
    }

    TCloseOnSignal(const TCloseOnSignal &) = delete;
    TCloseOnSignal &operator=(const TCloseOnSignal &) = delete;

private:
    static constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

    static void handle(int)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(s_pipe[1], &byte, 1);
    }

    static inline int s_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_old[std::size(Signals)] = {};
};
#endif

// One program per data folder (TFolderLocks). The instance that holds a
// folder's lock listens on a local socket named after the folder; a second
// instance connects to it to bring it to the front.
class TInstanceLock
{
public:
    bool tryLock(const QStringList &folders) { return m_locks.tryLock(folders); }
    QString busyFolder() const { return m_locks.busyFolder(); }

    // From now on a second instance's request brings the main window to the
    // front.
    void listen()
    {
        for (const QString &folder : m_locks.folders()) {
            auto server = std::make_unique<QLocalServer>();
            server->setSocketOptions(QLocalServer::UserAccessOption);
            // We hold the folder's lock, so a socket left under this name
            // belonged to an instance that crashed.
            if (!server->listen(serverName(folder))) {
                QLocalServer::removeServer(serverName(folder));
                if (!server->listen(serverName(folder)))
                    continue;
            }
            QLocalServer *s = server.get();
            QObject::connect(s, &QLocalServer::newConnection, s, [s] {
                while (QLocalSocket *c = s->nextPendingConnection()) {
                    QObject::connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
                    c->disconnectFromServer();
                }
                bringToFront(Form1);
            });
            m_servers.push_back(std::move(server));
        }
    }

    // Asks the instance that holds the folder to come to the front.
    static void askToComeForward(const QString &folder)
    {
        QLocalSocket socket;
        socket.connectToServer(serverName(folder));
        if (socket.waitForConnected(2000))
            socket.disconnectFromServer();
    }

private:
    static QString serverName(const QString &folder)
    {
        return QStringLiteral("QuorvaneSubmit-")
               + QString::fromLatin1(
                     QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    }

    static void bringToFront(QWidget *window)
    {
        if (!window)
            return;
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
        window->raise();
        window->activateWindow();
    }

    TFolderLocks m_locks;
    std::vector<std::unique_ptr<QLocalServer>> m_servers;
};

// Edits kept when the last session was stopped: offered back in a new
// configuration window, as unsaved edits. A file that cannot be read is
// reported and kept aside.
void offerPendingEdits()
{
    const QString path = PendingEditsPath();
    std::optional<TPendingEdits> edits;
    try {
        edits = ReadPendingEdits(path);
    } catch (const std::exception &e) {
        ShowException(e, Form1);
        const QString aside = path + QStringLiteral(".damaged");
        QFile::remove(aside);
        QFile::rename(path, aside);
        return;
    }
    if (!edits)
        return;
    if (Dialogs().question(Title, TranslateMsg(QStringLiteral("Unsaved changes from the last session were kept: "
                                                             "restore them?")),
                           Form1))
        Form1->Configuration1Click()->restoreEdits(*edits);
    QFile::remove(path);
}

// The language the settings name; English when they cannot be read.
QString chosenLanguage()
{
    TConfig settings;
    try {
        settings.Load();
    } catch (const std::exception &) {
        return QStringLiteral("English");
    }
    return settings.Language;
}

// A message before the settings are loaded and the windows made: in the
// chosen language, as TranslateMsg gives it later.
QString translatedBeforeStart(const QString &languageName, const QString &text)
{
    if (languageName == QLatin1String("English"))
        return text;
    TLanguage language(nullptr);
    language.LanguageFile = ShareDir() + languageName + QStringLiteral(".lng");
    return language.Msg(text);
}

} // namespace

int RunProgram(TApplication &app, const QString &appDir)
{
    SetAppDir(appDir);
    // Qt's own texts and the formats follow the chosen language from the
    // first box on; the settings are read in the formats they were saved in.
    const QString language = chosenLanguage();
    UseQtLanguage(ShareDir() + language + QStringLiteral(".lng"));
    TInstanceLock instance;
    if (!instance.tryLock({QDir::currentPath(), AppDir()})) {
        // Both would write the same tables and settings file.
        const QString text =
            translatedBeforeStart(language, QStringLiteral("The folder %1 is in use by another Quorvane Submit. "
                                                           "Bring that one to the front? This one quits either way."))
                .arg(QDir::toNativeSeparators(instance.busyFolder()));
        if (Dialogs().question(Title, text))
            TInstanceLock::askToComeForward(instance.busyFolder());
        return 0;
    }
    ResetExitState();
    AppConfig = new TConfig;
    bool loaded = false;
    int code = 1;
    // Kept apart from the globals, which would point at freed memory if a
    // constructor threw after setting its global.
    TForm1 *form = nullptr;
    TDM1 *dm = nullptr;
    TfrmData *data = nullptr;
    TfrmSites *sites = nullptr;
    try {
        AppConfig->Load();
        loaded = true;
        QCoreApplication::setApplicationName(Title);
        QGuiApplication::setApplicationDisplayName(Title);

        form = new TForm1;
        form->show();
        dm = new TDM1(&app);
        data = new TfrmData;
        sites = new TfrmSites;
        instance.listen();
        // What the opening of the tables could not mend, once the windows
        // are up.
        for (const QString &notice : dm->notices())
            Dialogs().message(TranslateMsg(QStringLiteral("Table Error")), notice, TDialogs::Icon::Warning);
        offerPendingEdits();

#ifdef Q_OS_UNIX
        TCloseOnSignal closeOnSignal;
#endif
        code = app.exec();
    } catch (const std::exception &e) {
        ShowException(e);
        code = 1;
    }

    // Settings that were never read are not overwritten.
    if (loaded) {
        try {
            AppConfig->Save();
        } catch (const std::exception &e) {
            ShowExitFailure(e);
        }
    }
    if (ExitFailed())
        code = 1;
    delete AppConfig;
    AppConfig = nullptr;

    delete sites;
    delete data;
    delete dm;
    delete form;
    frmSites = nullptr;
    frmData = nullptr;
    DM1 = nullptr;
    Form1 = nullptr;
    return code;
}
