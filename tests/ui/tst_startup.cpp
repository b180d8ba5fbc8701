/*
 * Runs the whole program through RunProgram inside the test process and checks what start and exit
 * leave behind: the settings and window-place files, the lock and kept-edits files, the dialogs
 * recorded by TScriptedDialogs, and the exit status. Each test first queues its in-program steps
 * with inLoop, then calls RunProgram; the steps run once the program's loop starts and end it by
 * closing Form1, triggering Exit1 or raising a signal. Two tests start this same binary again as a
 * child, which main turns into a killed or crashing process through an environment variable.
 * TWriteCounter counts complete writes of the settings file through inotify.
 */
#include "application.h"
#include "config.h"
#include "dm.h"
#include "errors.h"
#include "filesizelimit.h"
#include "fconfig.h"
#include "fdatasel.h"
#include "fmain.h"
#include "fsites.h"
#include "helpwindow.h"
#include "inifile.h"
#include "scratchdir.h"
#include "scripteddialogs.h"
#include "showerror.h"
#include "startup.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLockFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Counts how often a file in a folder is written in full. The settings file is
// written whole into a fresh file that then takes its name: linked in (the
// first time) or renamed onto it.
class TWriteCounter
{
public:
    // The descriptor is non-blocking, so count can drain what is queued and return once nothing is
    // left. The watch reports only entries created in, or moved into, the folder; a write into an
    // existing file is not seen.
    TWriteCounter(const QString &folder, const QString &name)
        : m_name(name.toUtf8())
        , m_fd(inotify_init1(IN_NONBLOCK))
    {
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~TWriteCounter() { ::close(m_fd); }
    TWriteCounter(const TWriteCounter &) = delete;
    TWriteCounter &operator=(const TWriteCounter &) = delete;

    // Adds every queued event naming the watched file to a running total, so each call returns the
    // count since construction, not since the last call. Once the queue is empty, read returns -1
    // and the loop ends.
    int count()
    {
        // The buffer is aligned for inotify_event. A buffer may hold several events, and the outer
        // loop reads again until none are left.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return m_count;
            for (ssize_t at = 0; at < n;) {
                inotify_event event;
                // memcpy copies the fixed header out of the byte buffer. The name follows it, len
                // bytes long and padded with NULs, so it compares as a C string. An event with len
                // 0 names no entry and is skipped.
                std::memcpy(&event, buffer + at, sizeof event);
                const char *name = buffer + at + sizeof event;
                if (event.len && m_name == name)
                    ++m_count;
                // Steps over the header and the padded name to the next event.
                at += qsizetype(sizeof event) + event.len;
            }
        }
    }

private:
    QByteArray m_name;
    int m_fd;
    int m_count = 0;
};

// Runs code inside the loop that RunProgram starts.
void inLoop(std::function<void()> code)
{
    // A zero-delay single shot runs only when an event loop processes events, that is, after
    // RunProgram has entered its loop and made the program's windows.
    QTimer::singleShot(0, qApp, std::move(code));
}

// Opens the configuration window as View > Configuration does and puts the
// cursor at the end of the field.
TfrmConfig *openConfiguration()
{
    // findChild finds the window only if it is a descendant of Form1. The function returns null if
    // no window appears or the window never becomes active.
    Form1->findChild<QAction *>(QStringLiteral("Configuration1"))->trigger();
    auto *config = Form1->findChild<TfrmConfig *>();
    return config && QTest::qWaitForWindowActive(config) ? config : nullptr;
}

void typeInto(QWidget *field, const QString &text)
{
    // Focus comes first so the keys go where a user's would. End, with Ctrl in a multi-line edit,
    // puts the cursor after all the text already there, so the typed text is appended.
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End,
                    qobject_cast<QPlainTextEdit *>(field) ? Qt::ControlModifier : Qt::NoModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// The child process of saveCompanyIsOnDiskAtOnce: saves the company in the
// configuration window and is killed at once.
int saveCompanyAndGetKilled(int &argc, char **argv, const QString &dir)
{
    // The attribute is set before the application exists, as main does for the tests.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    TScriptedDialogs dialogs;
    inLoop([] {
        TfrmConfig *config = openConfiguration();
        typeInto(config->edtCompany, QStringLiteral(" Ltd"));
        // The kill follows at once, and SIGKILL runs no handler and no exit code. So the settings
        // file can hold only what Savecompany1 wrote by itself.
        config->Savecompany1->trigger();
        ::kill(::getpid(), SIGKILL);
    });
    // The queued code kills the process from inside this loop, so the status this returns is not
    // what the parent checks.
    return RunProgram(app, dir);
}

// Throws from its event handler.
class TThrower final : public QObject
{
public:
    // A User event throws out of the event handler, for the test that such an exception is shown
    // and the loop goes on.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw TException(QStringLiteral("Boom"));
        return QObject::event(e);
    }
};

} // namespace

class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void windowsAndSettingsOnClose();
    void signalClosesLikeExit_data();
    void signalClosesLikeExit();
    void fullDiskAtExitKeepsTheFiles_data();
    void fullDiskAtExitKeepsTheFiles();
    void signalWithAQuestionOpenKeepsTheEdits_data();
    void signalWithAQuestionOpenKeepsTheEdits();
    void saveCompanyIsOnDiskAtOnce();
    void unreadableSettingsNeverOverwritten();
    void dataModuleErrorShownOnce();
    void qtSpeaksTheChosenLanguageFromTheStart_data();
    void qtSpeaksTheChosenLanguageFromTheStart();
    void secondInstanceOnTheSameFolder_data();
    void secondInstanceOnTheSameFolder();
    void lockOfACrashedInstanceTakenOver();
    void openHelpWindowDoesNotKeepTheProgramRunning();
    void exceptionInHandlerShownAndLoopGoesOn();
};

void TstStartup::windowsAndSettingsOnClose()
{
    TScratchDir dir;
    TScriptedDialogs dialogs;
    TWriteCounter writes(dir.path(), QStringLiteral("kelsprint.ini"));
    bool checked = false;
    inLoop([&] {
        // These checks run inside the program's loop, where the main form, data module and both
        // selectors already exist.
        QVERIFY(Form1 && DM1 && frmData && frmSites);
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quorvane Submit"));
        QCOMPARE(Form1->objectName(), QStringLiteral("Form1"));
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Quorvane Submit"));
        QVERIFY(Form1->width() >= 503 && Form1->height() >= 370);
        QVERIFY(Form1->isVisible());
        QVERIFY(!frmData->isVisible() && !frmSites->isVisible());
        QCOMPARE(DM1->parent(), qApp);
        QCOMPARE(qApp->findChild<TDM1 *>(QStringLiteral("DM1")), DM1);
        QCOMPARE(Form1->findChild<QMenu *>(QStringLiteral("File1"))->title(), QStringLiteral("&File"));
        QCOMPARE(Form1->findChild<QAction *>(QStringLiteral("Exit1"))->text(), QStringLiteral("E&xit"));
        frmData->show();
        frmSites->show();
        AppConfig->Company = QStringLiteral("Closing Company");
        // Changing AppConfig writes nothing by itself. The single write, counted after RunProgram,
        // comes from closing.
        QCOMPARE(writes.count(), 0);
        checked = true;
        // Closing the main window must end the loop even though frmData and frmSites were just
        // shown; otherwise RunProgram would not return.
        Form1->close();
    });
    QCOMPARE(RunProgram(*qobject_cast<TApplication *>(qApp), dir.path()), 0);
    QVERIFY(checked);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(TIniFile(dir.file(QStringLiteral("kelsprint.ini"))).readString(u"Company"_qs, u"Company"_qs, {}),
             QStringLiteral("Closing Company"));
    // RunProgram deletes every global it made and sets each back to null.
    QVERIFY(!AppConfig && !Form1 && !DM1 && !frmData && !frmSites);
    QCOMPARE(dialogs.calls.size(), 0);
    // Starting on an empty folder creates the three table files.
    for (const char *table : {"Programs.DAT", "Sites.DAT", "ProgSite.DAT"})
        QVERIFY(QFile::exists(dir.file(QString::fromLatin1(table))));
}

void TstStartup::signalClosesLikeExit_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TstStartup::signalClosesLikeExit()
{
    QFETCH(int, signal);
    TScratchDir dir;
    TScriptedDialogs dialogs;
    TWriteCounter writes(dir.path(), QStringLiteral("kelsprint.ini"));
    inLoop([&] {
        // The change is only in memory: the signal must lead to the same single save as File >
        // Exit.
        AppConfig->Company = QStringLiteral("Signalled");
        ::raise(signal);
    });
    QCOMPARE(RunProgram(*qobject_cast<TApplication *>(qApp), dir.path()), 0);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(TIniFile(dir.file(QStringLiteral("kelsprint.ini"))).readString(u"Company"_qs, u"Company"_qs, {}),
             QStringLiteral("Signalled"));
}

void TstStartup::fullDiskAtExitKeepsTheFiles_data()
{
    QTest::addColumn<int>("signal"); // 0: File > Exit
    QTest::newRow("File > Exit") << 0;
    QTest::newRow("SIGTERM") << SIGTERM;
}

// Neither the settings nor the window places are cut short on a full disk:
// both files stay as they were, and the user learns why, in a box or, when a
// signal ends the program, on standard error; the exit status says so too.
void TstStartup::fullDiskAtExitKeepsTheFiles()
{
    QFETCH(int, signal);
    TScratchDir dir;
    TScriptedDialogs dialogs;
    const QByteArray settings = "[Company]\nCompany=Kept Company\n";
    const QByteArray places = "[Form1]\nLeft=10\nTop=10\nWidth=600\nHeight=400\nMaximized=0\n";
    dir.write(QStringLiteral("kelsprint.ini"), settings);
    dir.write(QStringLiteral("windows.ini"), places);
    // Standard error goes into a pipe while the program runs (a file would
    // be held to the size limit too).
    int errors[2];
    QVERIFY(::pipe(errors) == 0);
    // The real standard error is saved here so it can be put back after the run.
    const int savedStderr = ::dup(STDERR_FILENO);
    std::optional<TFileSizeLimit> full;
    inLoop([&] {
        AppConfig->Company = QStringLiteral("A company whose details no longer fit on the disk");
        // The limit is set inside the loop, after start-up has read the files. It is held to the
        // old settings size, so the longer Company no longer fits.
        full.emplace(settings.size());
        // Standard error goes into the pipe only in the signal case, where the messages are
        // printed instead of shown in boxes.
        if (signal) {
            ::dup2(errors[1], STDERR_FILENO);
            ::raise(signal);
        } else {
            Form1->findChild<QAction *>(QStringLiteral("Exit1"))->trigger();
        }
    });
    const int code = RunProgram(*qobject_cast<TApplication *>(qApp), dir.path());
    // The limit is lifted before the checks below read the files.
    full.reset();
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    ::close(errors[1]);
    QByteArray printed(4096, '\0');
    // The write end is closed by now, so one read returns what was printed, up to 4096 bytes. In
    // the File > Exit case nothing is read.
    const ssize_t n = signal ? ::read(errors[0], printed.data(), size_t(printed.size())) : 0;
    ::close(errors[0]);
    // qMax turns a failed read (-1) into an empty text.
    printed.truncate(qMax<qsizetype>(n, 0));

    // The exit status is 1 in both ways of ending, because a save failed.
    QCOMPARE(code, 1);
    QCOMPARE(dir.read(QStringLiteral("kelsprint.ini")), settings);
    QCOMPARE(dir.read(QStringLiteral("windows.ini")), places);
    // windows.ini is reported before kelsprint.ini, in the boxes and on standard error alike.
    const QStringList told = {QStringLiteral("Cannot write \"%1\": the disk is full").arg(dir.file(u"windows.ini"_qs)),
                              QStringLiteral("Cannot write \"%1\": the disk is full").arg(dir.file(u"kelsprint.ini"_qs))};
    const QString title = QStringLiteral("Quorvane Submit");
    if (signal) {
        QCOMPARE(dialogs.calls.size(), 0);
        QCOMPARE(QString::fromLocal8Bit(printed),
                 title + u": "_qs + told[0] + u'\n' + title + u": "_qs + told[1] + u'\n');
    } else {
        QCOMPARE(dialogs.texts(), (QStringList{title + u'|' + told[0], title + u'|' + told[1]}));
    }
    // No part of a new file is left beside them.
    QCOMPARE(QDir(dir.path()).entryList({u"*.ini.*"_qs}, QDir::Files | QDir::Hidden), QStringList());
}

void TstStartup::signalWithAQuestionOpenKeepsTheEdits_data()
{
    // Runs the same three signals as signalClosesLikeExit.
    signalClosesLikeExit_data();
}

// Closing the configuration window asks about its unsaved edits; a signal
// while that question is open ends the program within 2 s, asking nothing
// more, and the next start offers the edits back as unsaved edits.
void TstStartup::signalWithAQuestionOpenKeepsTheEdits()
{
    QFETCH(int, signal);
    TScratchDir dir;
    TScriptedDialogs dialogs;
    // The current program has no row (a repair lost it): the settings hold
    // its only copy.
    dir.write(QStringLiteral("kelsprint.ini"),
              "[Company]\nCompany=Kestrel\n[LastProgram]\nProgramName=Tool\nVersion=2.5\nFileSize=1233920\n");
    QElapsedTimer sinceSignal;
    // whileAsking runs while the question box is open, so the signal arrives with a modal question
    // up. The timer starts just before the signal.
    dialogs.whileAsking = [&] {
        sinceSignal.start();
        ::raise(signal);
    };
    inLoop([&] {
        TfrmConfig *config = openConfiguration();
        QVERIFY(config);
        typeInto(config->edtCompany, QStringLiteral(" Ltd"));
        typeInto(config->edtVersion, QStringLiteral(".1"));
        typeInto(config->memDesc250, QStringLiteral("first"));
        // Return in the description field adds a line break, which gives the two-line text checked
        // after the restart.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("second"));
        // Closing with unsaved edits asks the company question, and the signal is raised from
        // within that question.
        config->close();
    });
    // Ending by signal counts as a normal end here (status 0), though nothing was saved.
    QCOMPARE(RunProgram(*qobject_cast<TApplication *>(qApp), dir.path()), 0);
    QVERIFY(sinceSignal.isValid());
    QCOMPARE_LT(sinceSignal.elapsed(), 2000);
    // Only the company question was asked; the program question that would follow it never came.
    QCOMPARE(dialogs.texts(u"question"_qs), QStringList{u"Quorvane Submit|Company data has changed, save now?"_qs});
    // The one box is the start-up notice that the last program has no row in the table.
    QCOMPARE(dialogs.texts(), QStringList{u"Table Error|Tool is not in the program table; its details from the "
                                          "settings file are shown. Save it to add it again."_qs});
    // The edits went into kelsprint.unsaved, the lock was released, and the settings below still
    // hold the old values.
    QVERIFY(QFile::exists(dir.file(QStringLiteral("kelsprint.unsaved"))));
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("kelsprint.lock"))));
    const TIniFile settings(dir.file(QStringLiteral("kelsprint.ini")));
    QCOMPARE(settings.readString(u"Company"_qs, u"Company"_qs, {}), QStringLiteral("Kestrel"));
    QCOMPARE(settings.readString(u"LastProgram"_qs, u"ProgramName"_qs, {}), QStringLiteral("Tool"));
    QCOMPARE(settings.readString(u"LastProgram"_qs, u"Version"_qs, {}), QStringLiteral("2.5"));

    // The next start offers them back.
    dialogs.whileAsking = {};
    dialogs.calls.clear();
    // Only the first question, about restoring, is answered yes. Per the comment on the close
    // below, the two save questions are answered No.
    dialogs.questionAnswers << true;
    QStringList shown;
    bool unsaved = false;
    inLoop([&] {
        auto *config = Form1->findChild<TfrmConfig *>();
        // Restored edits open the configuration window at start, with the fields filled from the
        // kept file.
        QVERIFY(config && config->isVisible());
        shown << config->edtCompany->text() << config->cboProgramName->currentText() << config->edtVersion->text()
              << config->memDesc250->toPlainText();
        // Both edit flags are set, so the restored values count as unsaved edits, not as saved
        // data.
        unsaved = config->CompanyChanged && config->ProgramChanged;
        config->close(); // No to both questions: dropped
        Form1->close();
    });
    QCOMPARE(RunProgram(*qobject_cast<TApplication *>(qApp), dir.path()), 0);
    QCOMPARE(shown, (QStringList{u"Kestrel Ltd"_qs, u"Tool"_qs, u"2.5.1"_qs, u"first\nsecond"_qs}));
    QVERIFY(unsaved);
    QCOMPARE(dialogs.texts(u"question"_qs),
             (QStringList{u"Quorvane Submit|Unsaved changes from the last session were kept: restore them?"_qs,
                          u"Quorvane Submit|Company data has changed, save now?"_qs,
                          u"Quorvane Submit|Program data has changed, save now?"_qs}));
    // After the edits were restored and then dropped, the kept file is gone.
    QVERIFY(!QFile::exists(dir.file(QStringLiteral("kelsprint.unsaved"))));
}

void TstStartup::saveCompanyIsOnDiskAtOnce()
{
    TScratchDir dir;
    dir.write(QStringLiteral("kelsprint.ini"), "[Company]\nCompany=Kestrel\n");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable makes main run saveCompanyAndGetKilled on this folder instead of the tests.
    env.insert(QStringLiteral("QS_SAVE_COMPANY_AND_KILL"), dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // Allows up to 60 s for the child to start the program, save and be killed.
    QVERIFY(child.waitForFinished(60000));
    // CrashExit shows the child died by the signal, so the new company reached the disk without
    // any exit path.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(TIniFile(dir.file(QStringLiteral("kelsprint.ini"))).readString(u"Company"_qs, u"Company"_qs, {}),
             QStringLiteral("Kestrel Ltd"));
}

void TstStartup::unreadableSettingsNeverOverwritten()
{
    TScratchDir dir;
    TScriptedDialogs dialogs;
    // A folder in the settings file's place makes it unreadable.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("kelsprint.ini")));
    // Start-up fails with status 1 and shows one critical box naming the file, and the folder is
    // left as it was.
    QCOMPARE(RunProgram(*qobject_cast<TApplication *>(qApp), dir.path()), 1);
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].icon, TDialogs::Icon::Critical);
    QVERIFY(dialogs.calls[0].text.contains(QStringLiteral("kelsprint.ini")));
    QVERIFY(QFileInfo(dir.file(QStringLiteral("kelsprint.ini"))).isDir());
    // The failed start does not leave AppConfig behind.
    QVERIFY(!AppConfig);
}

void TstStartup::dataModuleErrorShownOnce()
{
    TScratchDir dir;
    TScriptedDialogs dialogs;
    // A file of 4096 identical bytes stands in the folder as a table that cannot be read at all.
    dir.write(QStringLiteral("Programs.DAT"), QByteArray(4096, '\x5a'));
    TWriteCounter writes(dir.path(), QStringLiteral("kelsprint.ini"));
    bool opened = false;
    inLoop([&] {
        opened = Form1 && Form1->isVisible() && frmData && frmSites;
        Form1->findChild<QAction *>(QStringLiteral("Exit1"))->trigger();
    });
    QCOMPARE(RunProgram(*qobject_cast<TApplication *>(qApp), dir.path()), 0);
    QVERIFY(opened);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Table Error|Programs.DAT could not be read at all. It is "
                                                         "kept as Programs.DAT.damaged and an empty table was created "
                                                         "in its place.")});
    QCOMPARE(dialogs.calls[0].icon, TDialogs::Icon::Warning);
    // Exit still writes the settings exactly once after the table was replaced.
    QCOMPARE(writes.count(), 1);
}

void TstStartup::qtSpeaksTheChosenLanguageFromTheStart_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("month");
    QTest::newRow("German") << "Deutsch" << "Ja" << "Januar";
    // This row runs after German in the same process, so it checks that switching back undoes
    // German in Qt's texts and locale.
    QTest::newRow("English after German") << "English" << "Yes" << "January";
}

void TstStartup::qtSpeaksTheChosenLanguageFromTheStart()
{
    QFETCH(QString, language);
    QFETCH(QString, yes);
    QFETCH(QString, month);
    TScratchDir dir;
    TScriptedDialogs dialogs;
    // The language is in the settings before start, so Qt's own texts and the locale must follow
    // it from the first window.
    dir.write(QStringLiteral("kelsprint.ini"), "[Config]\nLanguage=" + language.toUtf8() + "\n");
    // The German file holds no texts, so the expected Ja and Januar can only come from Qt's side.
    dir.write(QStringLiteral("Deutsch.lng"), "[Translations]\n");
    QString shownYes;
    QString shownMonth;
    inLoop([&] {
        // A box built here gets its button texts from the language chosen at start.
        const QMessageBox box(QMessageBox::Question, {}, {}, QMessageBox::Yes | QMessageBox::No);
        shownYes = box.button(QMessageBox::Yes)->text().remove(u'&');
        // QLocale() is the default locale, so month 1 shows in the chosen language.
        shownMonth = QLocale().standaloneMonthName(1);
        Form1->close();
    });
    QCOMPARE(RunProgram(*qobject_cast<TApplication *>(qApp), dir.path()), 0);
    QCOMPARE(shownYes, yes);
    QCOMPARE(shownMonth, month);
}

void TstStartup::secondInstanceOnTheSameFolder_data()
{
    QTest::addColumn<bool>("toFront");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("question");
    const QString english = QStringLiteral("The folder %1 is in use by another Quorvane Submit. Bring that one to the "
                                           "front? This one quits either way.");
    QTest::newRow("bring that one to the front") << true << "English" << english;
    QTest::newRow("quit") << false << "English" << english;
    // In German the question is the translation written into [Messages] below, with %1 kept for
    // the folder.
    QTest::newRow("quit, asked in German") << false << "Deutsch" << "Der Ordner %1 ist belegt.";
}

void TstStartup::secondInstanceOnTheSameFolder()
{
    QFETCH(bool, toFront);
    QFETCH(QString, language);
    QFETCH(QString, question);
    TScratchDir dir;
    TScriptedDialogs dialogs;
    // The one question's answer decides whether the first instance is brought to the front.
    dialogs.questionAnswers << toFront;
    dir.write(QStringLiteral("kelsprint.ini"), "[Config]\nLanguage=" + language.toUtf8() + "\n");
    dir.write(QStringLiteral("Deutsch.lng"), "[Messages]\nThe folder %1 is in use by another Quorvane Submit. Bring "
                                             "that one to the front? This one quits either way.=Der Ordner %1 ist "
                                             "belegt.\n");
    TWriteCounter writes(dir.path(), QStringLiteral("kelsprint.ini"));
    int second = -1;
    bool firstUntouched = false;
    bool minimized = true;
    inLoop([&] {
        AppConfig->Company = QStringLiteral("First");
        // Minimizing first means a bring-to-front request shows as the window no longer being
        // minimized.
        Form1->showMinimized();
        const TConfig *first = AppConfig;
        // A second RunProgram on the same folder, nested in the first one's loop, must ask, quit
        // with status 0 and leave the first's AppConfig and Form1 alone.
        second = RunProgram(*qobject_cast<TApplication *>(qApp), dir.path());
        firstUntouched = AppConfig == first && Form1 && AppConfig->Company == QStringLiteral("First");
        // The first one hears the request in its loop.
        QTest::qWait(300);
        // After the wait, minimized shows whether the first instance acted on the request.
        minimized = Form1->isMinimized();
        Form1->close();
    });
    QCOMPARE(RunProgram(*qobject_cast<TApplication *>(qApp), dir.path()), 0);
    QCOMPARE(second, 0);
    QVERIFY(firstUntouched);
    QCOMPARE(minimized, !toFront);
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].kind, QStringLiteral("question"));
    // %1 is filled with the folder's canonical path in native separators.
    QCOMPARE(dialogs.calls[0].text, question.arg(QDir::toNativeSeparators(QDir(dir.path()).canonicalPath())));
    // Only the first one wrote the settings.
    QCOMPARE(writes.count(), 1);
    QCOMPARE(TIniFile(dir.file(QStringLiteral("kelsprint.ini"))).readString(u"Company"_qs, u"Company"_qs, {}),
             QStringLiteral("First"));
}

void TstStartup::lockOfACrashedInstanceTakenOver()
{
    TScratchDir dir;
    TScriptedDialogs dialogs;
    // A process that takes the folder's lock and ends without letting go.
    QProcess crashing;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // main sees the variable, takes the lock file and leaves by _exit, so the lock file stays on
    // disk.
    env.insert(QStringLiteral("QS_TAKE_LOCK_AND_CRASH"), dir.file(QStringLiteral("kelsprint.lock")));
    crashing.setProcessEnvironment(env);
    crashing.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(crashing.waitForFinished());
    // The lock file is left behind, as a crashed instance would leave it.
    QVERIFY(QFile::exists(dir.file(QStringLiteral("kelsprint.lock"))));

    bool started = false;
    inLoop([&] {
        started = Form1 != nullptr;
        Form1->close();
    });
    // The stale lock is taken over: the program starts and closes with no dialog.
    QCOMPARE(RunProgram(*qobject_cast<TApplication *>(qApp), dir.path()), 0);
    QVERIFY(started);
    QCOMPARE(dialogs.calls.size(), 0);
}

void TstStartup::openHelpWindowDoesNotKeepTheProgramRunning()
{
    TScratchDir dir;
    TScriptedDialogs dialogs;
    TWriteCounter writes(dir.path(), QStringLiteral("kelsprint.ini"));
    bool helpShown = false;
    int lastWindowClosed = 0;
    inLoop([&] {
        // Index1 opens the help window.
        Form1->findChild<QAction *>(QStringLiteral("Index1"))->trigger();
        helpShown = HelpWindow()->isVisible();
        // The spy is made before Exit so it records the lastWindowClosed that Exit causes.
        QSignalSpy closed(qApp, &QGuiApplication::lastWindowClosed);
        Form1->findChild<QAction *>(QStringLiteral("Exit1"))->trigger();
        lastWindowClosed = int(closed.count());
        // If Exit left the help window open, closing it here ends the loop, so the test fails
        // instead of hanging.
        if (lastWindowClosed == 0)
            HelpWindow()->close(); // lets the test end
    });
    QCOMPARE(RunProgram(*qobject_cast<TApplication *>(qApp), dir.path()), 0);
    QVERIFY(helpShown);
    QCOMPARE(lastWindowClosed, 1);
    // The help window leaves the single settings write on exit unchanged.
    QCOMPARE(writes.count(), 1);
}

void TstStartup::exceptionInHandlerShownAndLoopGoesOn()
{
    TScriptedDialogs dialogs;
    TThrower thrower;
    // Both throws are queued before the loop runs: one from an event handler, one from a timer
    // slot.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTimer::singleShot(0, qApp, [] { throw EFileError(QStringLiteral("Timer boom")); });
    bool wentOn = false;
    // This runs after both throws, so reaching it shows the loop went on.
    QTimer::singleShot(10, qApp, [&] {
        wentOn = true;
        qApp->quit();
    });
    qApp->exec();
    QVERIFY(wentOn);
    QStringList texts;
    for (const auto &c : dialogs.calls) {
        QCOMPARE(c.icon, TDialogs::Icon::Critical);
        texts << c.text;
    }
    // The texts are sorted because the two exceptions may be shown in either order.
    texts.sort();
    QCOMPARE(texts, (QStringList{u"Boom"_qs, u"Timer boom"_qs}));
}

int main(int argc, char *argv[])
{
    // The crashed instance of lockOfACrashedInstanceTakenOver.
    if (const QString lock = qEnvironmentVariable("QS_TAKE_LOCK_AND_CRASH"); !lock.isEmpty()) {
        QLockFile file(lock);
        _exit(file.tryLock(0) ? 0 : 1);
    }
    // Child process for saveCompanyIsOnDiskAtOnce; it never reaches the tests.
    if (const QString dir = qEnvironmentVariable("QS_SAVE_COMPANY_AND_KILL"); !dir.isEmpty())
        return saveCompanyAndGetKilled(argc, argv, dir);
    // The attribute is set before the application is built, as Qt requires for it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    // One TApplication serves the whole run, and each test's RunProgram uses it through qApp.
    TstStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
