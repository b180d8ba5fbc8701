/*
 * Drives the main window end to end under QtTest. It acts as a user would, through keys, clicks,
 * menu items and scripts run in the page, and checks the address box, browsing history,
 * translations, help, downloads, dialogs and the site update check. Before each test function and
 * each data row, init builds a fresh scratch directory, scripted dialogs, a local HTTP server with
 * pages /a to /d, the global AppConfig and a shown, active TForm1; cleanup tears them down in
 * reverse order and resets Qt's texts and the default locale. Boxes the form would show go to the
 * scripted dialogs, which record each call and answer from queues the test fills beforehand, so an
 * answer must be queued before the action that asks for it. Page loads are awaited through
 * loadFinished with a 20 second limit, and asynchronous engine state is awaited with the QTRY
 * macros.
 */
#include "aboutbox.h"
#include "application.h"
#include "captions.h"
#include "config.h"
#include "datafixture.h"
#include "dm.h"
#include "fconfig.h"
#include "fdatasel.h"
#include "fmain.h"
#include "fsites.h"
#include "helpwindow.h"
#include "httptestserver.h"
#include "inifile.h"
#include "language.h"
#include "pathlists.h"
#include "qtlanguage.h"
#include "qtdialogs.h"
#include "scratchdir.h"
#include "scripteddialogs.h"
#include "shipped.h"
#include "translatemsg.h"
#include "urlcatcher.h"
#include "version.h"
#include "updatecheck.h"
#include "windowplaces.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QWheelEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QPushButton>
#include <QToolButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <memory>

namespace {

// A page with a link "next" to another address.
QByteArray page(const QString &title, const QString &next)
{
    // Builds a complete server reply whose page has one link, with id "next", which clickLink and
    // the download tests click through JavaScript. Both placeholders are filled in one arg call,
    // so a "%2" inside the title is not filled a second time.
    return THttpTestServer::ok(QStringLiteral("<html><head><title>%1</title></head><body>"
                                              "<a id=\"next\" href=\"%2\">next</a></body></html>")
                                   .arg(title, next)
                                   .toUtf8());
}

// A page with a body of its own.
QByteArray html(const QString &title, const QString &body)
{
    // Same reply without the link. The body goes in as raw markup, which lets tests serve scripts,
    // frames and forms.
    return THttpTestServer::ok(
        QStringLiteral("<html><head><title>%1</title></head><body>%2</body></html>").arg(title, body).toUtf8());
}

// Keys go where the user's keys go: to the widget that has the focus.
void press(QKeyCombination key)
{
    // Keys go to whatever has the focus, so shortcuts are tested through the same routing the
    // user's keys take. A failed check here returns from this helper only, and the calling test
    // goes on.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus, "nothing has the focus");
    // The combination is split back into key and modifiers, as keyClick takes them separately;
    // keypad keys keep their KeypadModifier.
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
}

void type(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus, "nothing has the focus");
    // Sends one key click per character to the focused widget, so the text is typed rather than
    // set and the widget's own key handling runs.
    QTest::keyClicks(focus, text);
}

} // namespace

// Test object whose private slots QtTest runs one after another. Each slot ending in _data fills
// the rows of the slot with the same name, and that slot then runs once per row, with init and
// cleanup around every row.
class TstForm1 : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row.
    void init();
    // Runs after every test function and every data row, also after a failed check.
    void cleanup();

    void typedAddressesHistoryAndBackForward();
    void linksMoveInHistoryButStayOutOfTheAddressList();
    void pickingFromTheListOpensAtOnce();
    void unannouncedNavigationFilesTheNextOne();
    void languageMenuTranslatesAndSaves();
    void languageMenuLeadsBackToEnglish();
    void languageMenuListsOnlyFilesItCanOpen();
    void languageMenuShowsNamesAndChecksTheCurrent();
    void qtOwnTextsFollowTheLanguage_data();
    void qtOwnTextsFollowTheLanguage();
    void helpPagesInTheChosenLanguage_data();
    void helpPagesInTheChosenLanguage();
    void helpPicturesOfTheirLanguage_data();
    void helpPicturesOfTheirLanguage();
    void engineMenuOfTheSourceWindow_data();
    void engineMenuOfTheSourceWindow();
    void accessKeysAndToolTipsInEveryLanguage_data();
    void accessKeysAndToolTipsInEveryLanguage();
    void aboutBox_data();
    void aboutBox();
    void barsShowAndHide();
    void selectorsTranslatedAtCreation();
    void configurationIsModalAndReleasedOnClosing();
    void helpHasContentsAndKeywords();
    void checkForSiteUpdatesImportsTheCatalogue();
    void destroyedWhileAPageLoads();
    void closingDuringACheckEndsIt_data();
    void closingDuringACheckEndsIt();
    void menuItemCancelsARunningCheck();

    void addressKeysAndEnterOpenTheTypedAddress_data();
    void addressKeysAndEnterOpenTheTypedAddress();
    void framesLeaveAddressAndHistoryAlone_data();
    void framesLeaveAddressAndHistoryAlone();
    void refreshWithAnEmptyBoxBlanksThePage();
    void findBarCountsAndStepsThroughMatches();
    void zoomKeptPerSiteForTheRun();
    void titleAndProgressShowThePage();
    void boxesComeUpAboveAShownSelector_data();
    void boxesComeUpAboveAShownSelector();
    void downloadSavesWhereChosen_data();
    void downloadSavesWhereChosen();
    void certificateQuestion_data();
    void certificateQuestion();
    void contextMenuOffersWhatWorks();
    void pageBoxesGoThroughTheDialogs();
    void windowPlacesFitTheScreenAndAreKept();
    void mouseButtonsFollowTheProgramsHistory();
    void reloadKeys_data();
    void reloadKeys();
    void selectorAndHelpKeysFromEveryWindow();
    void everyButtonHasAName_data();
    void everyButtonHasAName();
    void downloadCancelledOrAskedOnExit();
    void barAndStatusTextsFitTheWindow();

private:
    // Puts the focus in the address box (Ctrl+L), types an address, presses
    // Enter and waits for the page.
    void open(const QString &address);
    // Looks up an action by object name among all the form's descendants; gives null when no
    // action has that name.
    QAction *action(const char *name) const { return m_form->findChild<QAction *>(QLatin1String(name)); }
    void clickLink();
    // The server's base address joined with a path that starts with a slash, such as "/a"; the
    // address box and the history are compared with exactly this text.
    QString url(const char *path) const { return m_server->url() + QLatin1String(path); }

    // Scratch directory: m_dir->file(name) is the path of a file in it, and the settings and
    // language files that the form reads and writes are checked there.
    std::unique_ptr<TScratchDir> m_dir;
    // Records every dialog call with its kind, title, text and parent. Save questions are answered
    // from fileAnswers and yes/no questions from questionAnswers.
    std::unique_ptr<TScriptedDialogs> m_dialogs;
    // Local server: setReply maps a path to raw reply bytes plus a flag, where false leaves the
    // connection open after those bytes; paths lists each requested path in order.
    std::unique_ptr<THttpTestServer> m_server;
    // Owned by the test and deleted in cleanup. Some tests delete and recreate it so that it reads
    // files added after init.
    TForm1 *m_form = nullptr;
};

void TstForm1::init()
{
    // Locale-dependent formatting starts from C in every test; aboutBox and the language tests
    // change the default, and cleanup resets it.
    QLocale::setDefault(QLocale::c());
    // Created first, so the settings loaded below and every file the form writes go into a
    // directory used by this test alone, where the tests read them back.
    m_dir = std::make_unique<TScratchDir>();
    // Made before the form, so any box the form shows during construction or later is recorded
    // instead of shown.
    m_dialogs = std::make_unique<TScriptedDialogs>();
    m_server = std::make_unique<THttpTestServer>();
    // Pages /a to /d each link to /b, so a clickLink from any of them lands on /b. Each page's
    // title is its letter, which the window title checks rely on.
    for (const char *name : {"a", "b", "c", "d"}) {
        const QByteArray path = QByteArray("/") + name;
        m_server->setReply(path, {page(QString::fromLatin1(name), url("/b")), true});
    }
    // Only the German file is there by default, so the language menu starts with that single item.
    // Tests that need English, French or other files copy or write them and then recreate the
    // form.
    QVERIFY(QFile::copy(ShippedFile(u"Deutsch.lng"_qs), m_dir->file(u"Deutsch.lng"_qs)));
    // The global configuration is made and loaded before the form, which reads it, and is deleted
    // only after the form in cleanup.
    AppConfig = new TConfig;
    AppConfig->Load();
    m_form = new TForm1;
    m_form->show();
    // An active window gives press and type a focus widget to send to.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void TstForm1::cleanup()
{
    // Torn down in the reverse order of init: the form, then the configuration, server and
    // dialogs, and last the scratch directory.
    delete m_form;
    m_form = nullptr;
    delete AppConfig;
    AppConfig = nullptr;
    m_server.reset();
    m_dialogs.reset();
    m_dir.reset();
    UseQtLanguage(QString()); // Qt's own English, for the tests that follow
    QLocale::setDefault(QLocale::c());
}

void TstForm1::open(const QString &address)
{
    // The spy is made before the keys are sent, so a load that finishes quickly is not missed.
    QSignalSpy loaded(m_form->WebBrowser1, &QWebEngineView::loadFinished);
    press(Qt::CTRL | Qt::Key_L);
    type(address);
    press(Qt::Key_Return);
    // Fails if no load finishes within 20 seconds. Only a finished load is awaited, not a
    // successful one.
    QVERIFY(loaded.wait(20000));
    // The box must show the address exactly as typed, so callers pass it in the form the box
    // keeps.
    QCOMPARE(m_form->cboUrl->currentText(), address);
}

void TstForm1::clickLink()
{
    QSignalSpy loaded(m_form->WebBrowser1, &QWebEngineView::loadFinished);
    // Clicking through the page makes this a navigation the page starts, not one from the address
    // box. runJavaScript returns at once, and the spy does the waiting.
    m_form->WebBrowser1->page()->runJavaScript(QStringLiteral("document.getElementById('next').click()"));
    QVERIFY(loaded.wait(20000));
}

void TstForm1::typedAddressesHistoryAndBackForward()
{
    // A fresh window has no history, so both buttons start disabled.
    QVERIFY(!m_form->BackAction->isEnabled());
    QVERIFY(!m_form->ForwardAction->isEnabled());
    open(url("/a"));
    open(url("/b"));
    open(url("/c"));
    // After three typed addresses the history is a, b, c with index 2: Back is enabled and Forward
    // is not.
    QVERIFY(m_form->BackAction->isEnabled());
    QVERIFY(!m_form->ForwardAction->isEnabled());

    // One spy serves two waits. Each wait needs a load newer than those already counted, including
    // the one that open emits in between.
    QSignalSpy loaded(m_form->WebBrowser1, &QWebEngineView::loadFinished);
    m_form->BackBtn->click();
    QVERIFY(loaded.wait(20000));
    QCOMPARE(m_form->cboUrl->currentText(), url("/b"));
    // Back moves the index from 2 to 1 without shrinking the history.
    QCOMPARE(m_form->Browse().HistoryIndex(), 1);
    QVERIFY(m_form->ForwardAction->isEnabled());

    // Typing an address after going back drops the forward entries: c goes and d takes its place,
    // giving a, b, d.
    open(url("/d"));
    QCOMPARE(m_form->Browse().History(), (QStringList{url("/a"), url("/b"), url("/d")}));
    QVERIFY(!m_form->ForwardAction->isEnabled());
    m_form->BackBtn->click();
    QVERIFY(loaded.wait(20000));
    QCOMPARE(m_form->cboUrl->currentText(), url("/b"));

    // Back and Forward open through the address box, so their addresses
    // move to the top of the list; each address is listed once.
    QStringList items;
    for (int i = 0; i < m_form->cboUrl->count(); ++i)
        items << m_form->cboUrl->itemText(i);
    // Worked through the list, most recent first: a; then b, a; then c, b, a; Back to b gives b,
    // c, a; d gives d, b, c, a; Back to b gives b, d, c, a. c stays listed although it has left
    // the history.
    QCOMPARE(items, (QStringList{url("/b"), url("/d"), url("/c"), url("/a")}));
}

void TstForm1::linksMoveInHistoryButStayOutOfTheAddressList()
{
    // a now links to c, and c links back to a with the scheme in capitals, so the form must match
    // that link to history entry 0 although the text differs.
    m_server->setReply("/a", {page(u"a"_qs, url("/c")), true});
    m_server->setReply("/c", {page(u"c"_qs, QStringLiteral("HTTP://127.0.0.1:%1/a").arg(QUrl(m_server->url()).port())), true});
    open(url("/a"));
    clickLink(); // to c
    QCOMPARE(m_form->Browse().History(), (QStringList{url("/a"), url("/c")}));
    QCOMPARE(m_form->cboUrl->currentText(), url("/c"));
    // Links extend the history but not the box's list, which still holds only the typed a.
    QCOMPARE(m_form->cboUrl->count(), 1);

    clickLink(); // back to a, written in capitals
    // A link to the address one step back moves the index to 0 instead of adding a third entry, so
    // Forward becomes enabled and Back does not.
    QCOMPARE(m_form->Browse().History().size(), 2);
    QCOMPARE(m_form->Browse().HistoryIndex(), 0);
    QVERIFY(m_form->ForwardAction->isEnabled());
    QVERIFY(!m_form->BackAction->isEnabled());
}

void TstForm1::pickingFromTheListOpensAtOnce()
{
    open(url("/a"));
    open(url("/b"));
    QSignalSpy loaded(m_form->WebBrowser1, &QWebEngineView::loadFinished);
    // After two typed addresses the list is b, a, so row 1 is a.
    m_form->cboUrl->showPopup();
    QAbstractItemView *view = m_form->cboUrl->view();
    const QModelIndex second = view->model()->index(1, 0);
    // The popup shows asynchronously, and its rows have a place on screen only once it is visible;
    // the click point is taken after that.
    QTRY_VERIFY(view->isVisible());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(second).center());
    QVERIFY(loaded.wait(20000));
    QCOMPARE(m_form->cboUrl->currentText(), url("/a"));
    // Picking an address already in the history moves to its entry, index 0, instead of appending
    // a third.
    QCOMPARE(m_form->Browse().HistoryIndex(), 0);
    // The picked address also moves to the top of the list.
    QCOMPARE(m_form->cboUrl->itemText(0), url("/a"));

    // Leaving the box with a listed address typed in opens nothing.
    // (Headless, the closed list stays the active window until told otherwise.)
    QApplication::setActiveWindow(m_form);
    press(Qt::CTRL | Qt::Key_L);
    type(url("/b"));
    m_form->WebBrowser1->setFocus();
    QVERIFY(!m_form->cboUrl->hasFocus());
    // Losing the focus with a listed address typed in starts no navigation, and the box's flag
    // stays clear.
    QVERIFY(!m_form->Browse().FromAddressBox());
}

void TstForm1::unannouncedNavigationFilesTheNextOne()
{
    open(url("/a"));
    m_form->cboUrl->setEditText(QString()); // nothing to open: no navigation is announced
    // FindAddress with an empty box still sets the flag, which then waits for the next navigation.
    m_form->FindAddress();
    QVERIFY(m_form->Browse().FromAddressBox());
    clickLink(); // the link to b
    // The link navigation takes the waiting flag, so b is filed at the top of the list as if it
    // had been typed, and the flag is cleared.
    QCOMPARE(m_form->cboUrl->itemText(0), url("/b"));
    QVERIFY(!m_form->Browse().FromAddressBox());
}

void TstForm1::languageMenuTranslatesAndSaves()
{
    QStringList languages;
    for (QAction *a : m_form->Language2->actions())
        languages << a->iconText(); // the caption without its access key
    QCOMPARE(languages, QStringList{u"Deutsch"_qs});

    // Expected texts come from the shipped German file itself, so the test follows any change of
    // wording there.
    const TIniFile german(m_dir->file(u"Deutsch.lng"_qs));
    const QString tr = u"Translations"_qs;
    // Here the menu has a single item, German.
    m_form->Language2->actions().first()->trigger();

    // Captions are looked up in [Translations] under keys of the form "Form1.<component>.Caption".
    QCOMPARE(m_form->findChild<QMenu *>(u"File1"_qs)->title(), german.readString(tr, u"Form1.File1.Caption"_qs, {}));
    QCOMPARE(m_form->findChild<QAction *>(u"Exit1"_qs)->text(), german.readString(tr, u"Form1.Exit1.Caption"_qs, {}));
    const TIniFile settings(m_dir->file(u"kelsprint.ini"_qs));
    // The choice is saved at once to the Language key of [Config] in the settings file of the
    // scratch directory.
    QCOMPARE(settings.readString(u"Config"_qs, u"Language"_qs, {}), QStringLiteral("Deutsch"));
    // Program messages come from the [Messages] section of the same file.
    QCOMPARE(TranslateMsg(u"Failed"_qs), german.readString(u"Messages"_qs, u"Failed"_qs, {}));
    // Shows that the message really changed from its English key, not just that both sides agree.
    QVERIFY(TranslateMsg(u"Failed"_qs) != QStringLiteral("Failed"));
}

// The texts of the main window that its language list names, by path.
QMap<QString, QString> translatedTexts(TForm1 *form)
{
    QMap<QString, QString> out;
    for (const QString &path : LanguagePaths(u"Form1"_qs)) {
        // The component's object name is the second dot-separated part: "Form1.Exit1.Caption"
        // gives "Exit1", and "Form1.Caption" gives "Caption", which stands for the window title.
        const QString name = path.section(u'.', 1, 1);
        QObject *component = form->findChild<QObject *>(name);
        // Hint paths read the tool tip, menus their title and other components their text
        // property. A path whose component is not found adds nothing, so the map can be smaller
        // than the path list.
        if (name == QLatin1String("Caption"))
            out[path] = form->windowTitle();
        else if (path.endsWith(u".Hint"_qs) && component)
            out[path] = component->property("toolTip").toString();
        else if (auto *menu = qobject_cast<QMenu *>(component))
            out[path] = menu->title();
        else if (component)
            out[path] = component->property("text").toString();
    }
    return out;
}

void TstForm1::languageMenuLeadsBackToEnglish()
{
    // English is added and the form recreated, so its menu lists both languages.
    QVERIFY(QFile::copy(ShippedFile(u"English.lng"_qs), m_dir->file(u"English.lng"_qs)));
    delete m_form;
    m_form = new TForm1;
    const QMap<QString, QString> english = translatedTexts(m_form);
    // Every translatable path names a component the form has; a missing component would make the
    // map shorter than the list.
    QCOMPARE(english.size(), LanguagePaths(u"Form1"_qs).size());

    QMap<QString, QAction *> items;
    for (QAction *a : m_form->Language2->actions())
        items[a->iconText()] = a;
    QCOMPARE(items.keys(), (QStringList{u"Deutsch"_qs, u"English"_qs}));
    items[u"Deutsch"_qs]->trigger();
    // Qt retranslates its own texts when its language changes, and leaves ours alone.
    const QMap<QString, QString> german = translatedTexts(m_form);
    // The change of language posts change events to the widgets. Texts read before and after those
    // events are delivered must match.
    QCoreApplication::processEvents();
    QCOMPARE(translatedTexts(m_form), german);
    // Shows that German was actually applied.
    QVERIFY(german != english);

    // Going back to English restores exactly the texts the form had at creation. The choice is
    // saved both in AppConfig and in the settings file, and messages are untranslated again.
    items[u"English"_qs]->trigger();
    QCOMPARE(translatedTexts(m_form), english);
    QCOMPARE(AppConfig->Language, u"English"_qs);
    QCOMPARE(TIniFile(m_dir->file(u"kelsprint.ini"_qs)).readString(u"Config"_qs, u"Language"_qs, {}), u"English"_qs);
    QCOMPARE(TranslateMsg(u"Failed"_qs), u"Failed"_qs);
}

void TstForm1::languageMenuListsOnlyFilesItCanOpen()
{
    // The language is opened as AppDir + name + ".lng"; on a file system that
    // tells letter case apart, a file ending in ".LNG" is not found that way.
    m_dir->write(u"Klingon.LNG"_qs, "[Translations]\r\nForm1.Caption=Klingon\r\n");
    delete m_form;
    m_form = new TForm1;
    QStringList languages;
    for (QAction *a : m_form->Language2->actions())
        languages << a->iconText(); // the caption without its access key
    QStringList expected{u"Deutsch"_qs};
    // Only a file system that ignores letter case finds the file under the lower-case name, so
    // only there is the language expected in the menu.
    if (QFile::exists(m_dir->file(u"Klingon.lng"_qs)))
        expected << u"Klingon"_qs; // letter case ignored here
    QCOMPARE(languages, expected);
}

void TstForm1::languageMenuShowsNamesAndChecksTheCurrent()
{
    QVERIFY(QFile::copy(ShippedFile(u"English.lng"_qs), m_dir->file(u"English.lng"_qs)));
    // Mine.lng gives the menu a display name from [Language] Name. The file with an empty base
    // name must not be listed at all.
    m_dir->write(u"Mine.lng"_qs, "[Language]\r\nName=tlhIngan Hol\r\n");
    m_dir->write(u".lng"_qs, "[Language]\r\nName=Nameless\r\n");
    delete m_form;
    m_form = new TForm1;
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form));

    const QList<QAction *> items = m_form->Language2->actions();
    auto shown = [&items] {
        QStringList out;
        for (QAction *a : items)
            out << a->iconText() + (a->isChecked() ? u" *"_qs : QString()); // caption without its access key
        return out;
    };
    // Items carry display names, not file names. English is the current language at start and so
    // is checked.
    QCOMPARE(shown(), (QStringList{u"Deutsch"_qs, u"English *"_qs, u"tlhIngan Hol"_qs}));

    // Through the menu, as the user picks it: the mark moves.
    QMenu *file = m_form->findChild<QMenu *>(u"File1"_qs);
    // Each menu is opened by mouse and waited for, since menus open asynchronously.
    QTest::mouseClick(m_form->menuBar(), Qt::LeftButton, {},
                      m_form->menuBar()->actionGeometry(file->menuAction()).center());
    QTRY_VERIFY(file->isVisible());
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(m_form->Language2->menuAction()).center());
    QTRY_VERIFY(m_form->Language2->isVisible());
    // items[2] is the Mine file's item; AppConfig stores its file name, not its display name.
    QTest::mouseClick(m_form->Language2, Qt::LeftButton, {}, m_form->Language2->actionGeometry(items[2]).center());
    QTRY_COMPARE(AppConfig->Language, u"Mine"_qs);
    QCOMPARE(shown(), (QStringList{u"Deutsch"_qs, u"English"_qs, u"tlhIngan Hol *"_qs}));

    // Choosing by code moves the check just as choosing by mouse does.
    m_form->LangExec(u"Deutsch"_qs);
    QCOMPARE(shown(), (QStringList{u"Deutsch *"_qs, u"English"_qs, u"tlhIngan Hol"_qs}));
}

void TstForm1::qtOwnTextsFollowTheLanguage_data()
{
    // before is a language chosen first, empty for none; yes, no and month are Qt's own texts
    // expected afterwards.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("fileText"); // empty: the shipped file
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("month");
    QTest::newRow("German") << "" << "Deutsch" << QByteArray() << "Ja" << "Nein" << "Januar";
    QTest::newRow("back to English") << "Deutsch" << "English" << QByteArray() << "Yes" << "No" << "January";
    QTest::newRow("French") << "" << "Francais" << QByteArray() << "Oui" << "Non" << "janvier";
    // The shipped English file is replaced by one with a Locale key, which decides Qt's language
    // over the file's name.
    QTest::newRow("Locale= wins over the name")
        << "" << "English" << QByteArray("[Language]\r\nLocale=de\r\n") << "Ja" << "Nein" << "Januar";
    QTest::newRow("any name with Locale=")
        << "" << "Mine" << QByteArray("[Language]\r\nLocale=fr_CA\r\n") << "Oui" << "Non" << "janvier";
    // A file with neither a Locale key nor a known name drops the German chosen before and returns
    // Qt to English.
    QTest::newRow("unknown language: Qt's own English")
        << "Deutsch" << "Mine" << QByteArray("[Translations]\r\n") << "Yes" << "No" << "January";
}

void TstForm1::qtOwnTextsFollowTheLanguage()
{
    QFETCH(QString, before);
    QFETCH(QString, language);
    QFETCH(QByteArray, fileText);
    QFETCH(QString, yes);
    QFETCH(QString, no);
    QFETCH(QString, month);
    // The shipped files are copied first, so a row's own text written below replaces the copy of
    // the same name.
    for (const QString &file : {u"Francais.lng"_qs, u"English.lng"_qs})
        QVERIFY(QFile::copy(ShippedFile(file), m_dir->file(file)));
    if (!fileText.isEmpty())
        m_dir->write(language + u".lng"_qs, fileText);
    if (!before.isEmpty())
        m_form->LangExec(before);

    // A box already open follows at once; one opened later speaks the language.
    QDialogButtonBox open(QDialogButtonBox::Yes | QDialogButtonBox::No);
    open.show();
    m_form->LangExec(language);
    auto text = [](QAbstractButton *b) { return b->text().remove(u'&'); };
    // The shown box is retranslated through events, hence QTRY. Ampersands are removed so that
    // access keys do not matter.
    QTRY_COMPARE(text(open.button(QDialogButtonBox::Yes)), yes);
    QCOMPARE(text(open.button(QDialogButtonBox::No)), no);
    // Made after the change, so it takes the new language at construction.
    QMessageBox later(QMessageBox::Question, u"Title"_qs, u"Text"_qs, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(text(later.button(QMessageBox::Yes)), yes);
    QCOMPARE(text(later.button(QMessageBox::No)), no);
    // The date picker's calendar names its months in the locale.
    QCOMPARE(QLocale().standaloneMonthName(1), month);
}

void TstForm1::helpPagesInTheChosenLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("page"); // empty: the contents, by F1
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("then");
    // Rows: German contents with a link to a page that exists only in English; an English page
    // opened in German, whose link leads back into the German folder; English throughout.
    QTest::newRow("German page, link to a page only in English")
        << "Deutsch" << "" << "Deutscher Inhalt" << "zwei" << "English two";
    QTest::newRow("English page where none, its link to a German one")
        << "Deutsch" << "b.html" << "English two" << "one" << "Deutsch eins";
    QTest::newRow("English chosen") << "English" << "" << "English contents" << "one" << "English one";
}

void TstForm1::helpPagesInTheChosenLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, page);
    QFETCH(QString, shown);
    QFETCH(QString, link);
    QFETCH(QString, then);
    QVERIFY(QFile::copy(ShippedFile(u"English.lng"_qs), m_dir->file(u"English.lng"_qs)));
    // Each page repeats its title as the first paragraph of its body, so the title text can also
    // be found in the document.
    auto write = [this](const QString &name, const QString &title, const QString &body) {
        m_dir->write(name, QStringLiteral("<html><head><title>%1</title></head><body><p>%1</p>%2</body></html>")
                               .arg(title, body)
                               .toUtf8());
    };
    // English pages sit in help/ and German ones in help/de/. de has no b.html, so b falls back to
    // English.
    QVERIFY(QDir(m_dir->path()).mkpath(u"help/de"_qs));
    write(u"help/index.html"_qs, u"English contents"_qs,
          u"<a href=\"a.html\">one</a> <a href=\"b.html\">two</a>"_qs);
    write(u"help/a.html"_qs, u"English one"_qs, {});
    write(u"help/b.html"_qs, u"English two"_qs, u"<a href=\"a.html\">one</a>"_qs);
    write(u"help/de/index.html"_qs, u"Deutscher Inhalt"_qs,
          u"<a href=\"a.html\">eins</a> <a href=\"b.html\">zwei</a>"_qs);
    write(u"help/de/a.html"_qs, u"Deutsch eins"_qs, {});

    // The language is chosen before the help opens, so the help window takes its folder from it.
    m_form->LangExec(language);
    if (page.isEmpty()) {
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form));
        // F1 from the active main window opens the contents.
        press(Qt::Key_F1);
    } else {
        HelpWindow()->showPage(page);
    }
    const std::unique_ptr<THelpWindow> help(HelpWindow()); // a new one for the next row's folder
    QTextBrowser *browser = help->browser();
    QTRY_VERIFY(help->isVisible());
    QCOMPARE(browser->documentTitle(), shown);
    if (page.isEmpty()) // the contents list is the language's too
        QCOMPARE(help->findChild<QListWidget *>()->item(0)->text(), shown);

    // A click on the link, where the page shows it.
    QTextCursor at = browser->document()->find(link);
    QVERIFY(!at.isNull());
    // Moves the cursor one character into the link text, so the rectangle taken below lies inside
    // the link rather than on its left edge.
    at.setPosition(at.selectionStart() + 1);
    const QPoint point = browser->cursorRect(at).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, point);
    // The new page loads through the browser's event handling, hence QTRY.
    QTRY_COMPARE(browser->documentTitle(), then);
}

void TstForm1::engineMenuOfTheSourceWindow_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("messages");
    QTest::addColumn<QString>("reload");
    // Qt brings no French texts for the engine: the language file's message does.
    QTest::newRow("French, from the file") << "fr" << QByteArray("Reload=Actualiser\r\n") << "Actualiser";
    QTest::newRow("German, from Qt") << "de" << QByteArray() << "Neu laden";
    QTest::newRow("English") << "en" << QByteArray() << "Reload";
}

void TstForm1::engineMenuOfTheSourceWindow()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, messages);
    QFETCH(QString, reload);
    // Worked for the French row: the file reads [Language], Locale=fr, then [Messages] with
    // Reload=Actualiser. The other rows get an empty [Messages] section.
    m_dir->write(u"Mine.lng"_qs, "[Language]\r\nLocale=" + locale.toLatin1() + "\r\n[Messages]\r\n" + messages);
    m_form->LangExec(u"Mine"_qs);
    open(url("/a"));
    // The source window is a separate engine view, found by object name once the action has run.
    action("ViewSource1")->trigger();
    auto *source = m_form->findChild<QWebEngineView *>(u"SourceWindow"_qs);
    QVERIFY(source);
    // The engine's own Reload item shows the text for the locale, taken from the file's message
    // where Qt brings none.
    QCOMPARE(source->page()->action(QWebEnginePage::Reload)->text(), reload);
}

void TstForm1::accessKeysAndToolTipsInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    // The first row chooses nothing and checks the form as created; the later English row chooses
    // English through LangExec.
    QTest::newRow("English") << "";
    for (const char *name : {"Deutsch", "Francais", "English"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstForm1::accessKeysAndToolTipsInEveryLanguage()
{
    QFETCH(QString, language);
    for (const QString &file : {u"Francais.lng"_qs, u"English.lng"_qs})
        QVERIFY(QFile::copy(ShippedFile(file), m_dir->file(file)));
    delete m_form;
    // Recreated so the form lists the three language files now present.
    m_form = new TForm1;
    if (!language.isEmpty())
        m_form->LangExec(language);
    // The menu bar and each menu (the page's context menu too), translated
    // items and untranslated ones together: every item has a key of its own.
    QList<QPair<QString, QList<QAction *>>> menus{{u"menu bar"_qs, m_form->menuBar()->actions()}};
    for (QMenu *menu : m_form->findChildren<QMenu *>())
        menus.append({menu->objectName(), menu->actions()});
    // Deutsch, English and Francais.
    QCOMPARE(m_form->Language2->actions().size(), 3);
    for (const auto &[name, actions] : menus) {
        QMap<QChar, QString> used;
        for (QAction *a : actions) {
            if (a->isSeparator())
                continue;
            // AccessKey gives a null character when the text has no access key.
            const QChar key = AccessKey(a->text());
            QVERIFY2(!key.isNull(), qPrintable(name + u": "_qs + a->text()));
            // Keys must be unique within one menu only. The failure message names both items that
            // share a key.
            QVERIFY2(!used.contains(key), qPrintable(name + u": "_qs + used.value(key) + u" / "_qs + a->text()));
            used.insert(key, a->text());
        }
    }
    QVERIFY(!AccessKey(m_form->AddressBand->text()).isNull());
    // The label's buddy lets its access key move the focus to the address box.
    QCOMPARE(m_form->AddressBand->buddy(), m_form->cboUrl);

    // Every button of the tool bar and of the find bar says what it does.
    QList<QToolButton *> buttons = m_form->ToolBar1->findChildren<QToolButton *>();
    buttons += m_form->FindBar->findChildren<QToolButton *>();
    int named = 0;
    for (QToolButton *button : buttons) {
        // Buttons with no name or with Qt's own prefixes are widgets Qt adds, not the form's; only
        // the rest are counted.
        if (button->objectName().isEmpty() || button->objectName().startsWith(u"qt_"_qs)
            || button->objectName().startsWith(u"_q_"_qs))
            continue; // Qt's own (the bar's extension arrow, the clear button)
        ++named;
        QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
    }
    // Exactly eight of the form's own buttons, so a button added or lost also shows up here.
    QCOMPARE(named, 8);
}

void TstForm1::aboutBox_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("version");
    // A version is no decimal number: the same in every language.
    QTest::newRow("English") << "English" << "en_US" << "Version " QS_VERSION;
    QTest::newRow("German") << "Deutsch" << "de_DE" << "Version " QS_VERSION;
}

void TstForm1::aboutBox()
{
    QFETCH(QString, language);
    QFETCH(QString, locale);
    QFETCH(QString, version);
    // The box is built under the row's locale, so any locale-dependent formatting of the version
    // would show here.
    QLocale::setDefault(QLocale(locale));
    // The box reads the language when it is constructed.
    AppConfig->Language = language;
    TAboutBox box;
    QCOMPARE(box.Version->text(), version);
    // The build line is the translated "Build" message, a space and the build string.
    QCOMPARE(box.lblBuild->text(), TranslateMsg(u"Build"_qs) + QStringLiteral(" " QS_BUILD));
    QVERIFY(box.Label1->text().endsWith(QChar(0x2122)));
    QVERIFY(box.OKButton->isDefault());
    // The label's tool tip repeats its text in full.
    QCOMPARE(box.Label2->toolTip(), box.Label2->text());
    // The English title is fixed here; the German texts come from the file's AboutBox keys.
    if (language == QLatin1String("English")) {
        QCOMPARE(box.windowTitle(), QStringLiteral("About Quorvane Submit"));
    } else {
        const TIniFile german(m_dir->file(u"Deutsch.lng"_qs));
        QCOMPARE(box.windowTitle(), german.readString(u"Translations"_qs, u"AboutBox.Caption"_qs, {}));
        QCOMPARE(box.OKButton->text(), german.readString(u"Translations"_qs, u"AboutBox.OKButton.Caption"_qs, {}));
    }
    // Escape closes the box like OK.
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    press(Qt::Key_Escape);
    QVERIFY(!box.isVisible());
}

void TstForm1::barsShowAndHide()
{
    // Both items are checkable and start checked, with their bars shown.
    QAction *toolbar = m_form->findChild<QAction *>(u"Toolbar3"_qs);
    QAction *status = m_form->findChild<QAction *>(u"Statusbar2"_qs);
    QVERIFY(toolbar->isChecked() && status->isChecked());
    QVERIFY(m_form->CoolBar1->isVisible() && m_form->StatusBar1->isVisible());
    // Each trigger flips its check and the bar's visibility together; the second toolbar trigger
    // shows the bar again.
    toolbar->trigger();
    status->trigger();
    QVERIFY(!toolbar->isChecked() && !m_form->CoolBar1->isVisible());
    QVERIFY(!status->isChecked() && !m_form->StatusBar1->isVisible());
    toolbar->trigger();
    QVERIFY(m_form->CoolBar1->isVisible());
}

void TstForm1::selectorsTranslatedAtCreation()
{
    const TIniFile german(m_dir->file(u"Deutsch.lng"_qs));
    // Selectors read the language when constructed, so it is set before each one is made.
    AppConfig->Language = QStringLiteral("Deutsch");
    TfrmData data;
    TfrmSites sites;
    QCOMPARE(data.windowTitle(), german.readString(u"Translations"_qs, u"frmData.Caption"_qs, {}));
    QCOMPARE(sites.windowTitle(), german.readString(u"Translations"_qs, u"frmSites.Caption"_qs, {}));
    // The data selector stays above other windows.
    QVERIFY(data.windowFlags() & Qt::WindowStaysOnTopHint);
    AppConfig->Language = QStringLiteral("English");
    TfrmData english;
    // With English, the title is the form's own text and is not read from a file.
    QCOMPARE(english.windowTitle(), QStringLiteral("Data selector"));
}

void TstForm1::configurationIsModalAndReleasedOnClosing()
{
    // A TDM1 made with the application object exists for the length of the test.
    TDM1 dm(qApp);
    QAction *item = m_form->findChild<QAction *>(u"Configuration1"_qs);
    // The configuration item answers Alt+C.
    QCOMPARE(item->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
    // trigger returns with the window still open, so showing it does not block.
    item->trigger();
    // Exactly one window, a direct child of the form.
    const QList<TfrmConfig *> opened = m_form->findChildren<TfrmConfig *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(opened.size(), 1);
    QPointer<TfrmConfig> first = opened.first();
    QVERIFY(first->isVisible());
    // Shown modal: it is the application's active modal widget.
    QCOMPARE(QApplication::activeModalWidget(), first.data());
    first->Exit1->trigger();
    // The QPointer goes null only once the window is deleted, so this proves the window is
    // released and not just hidden.
    QTRY_VERIFY(!first);

    // A new one each time; the close button releases it too.
    item->trigger();
    QPointer<TfrmConfig> second = m_form->findChild<TfrmConfig *>();
    QVERIFY(second && second->isVisible());
    // Closing by the close button releases it too, and no dialog was asked for at any point.
    second->close();
    QTRY_VERIFY(!second);
    QCOMPARE(m_dialogs->calls.size(), 0);
}

void TstForm1::helpHasContentsAndKeywords()
{
    // Uses the shipped help folder, not the scratch one.
    THelpWindow help(ShippedFile(u"help"_qs));
    help.showContents();
    QVERIFY(help.browser()->toPlainText().contains(QStringLiteral("Contents")));
    // Context numbers open their pages: 40 the configuration page and 30 the selectors page,
    // judged by the end of the source address.
    help.showContext(40);
    QVERIFY(help.browser()->source().toString().endsWith(QStringLiteral("configuration.html")));
    help.showContext(30);
    QVERIFY(help.browser()->source().toString().endsWith(QStringLiteral("selectors.html")));
    // The search hides keywords that do not match "pad": at least one stays shown, and not all of
    // them do.
    help.showKeywordSearch(u"pad"_qs);
    int shown = 0;
    for (int i = 0; i < help.keywordList()->count(); ++i)
        shown += help.keywordList()->item(i)->isHidden() ? 0 : 1;
    QVERIFY(shown >= 1);
    QVERIFY(shown < help.keywordList()->count());
    help.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&help));
    // The keyword box has the focus once the window is active, so Return goes to it.
    QCOMPARE(QApplication::focusWidget(), help.keywordEdit());
    press(Qt::Key_Return);
    // Return opens the page for the filtered keyword, which contains the word in capitals.
    QVERIFY(help.browser()->toPlainText().contains(QStringLiteral("PAD")));
}

void TstForm1::checkForSiteUpdatesImportsTheCatalogue()
{
    // Two catalogue rows. The second's first field is quoted because it contains a comma, and it
    // must be imported as one name.
    m_dir->write(u"sites.csv"_qs, "Alpha Downloads,http://alpha.example/,,Fine,True,False,False,US,4,False\r\n"
                                  "\"Beta, Inc\",http://beta.example/,http://beta.example/submit,,False,True,False,DE,,False\r\n");
    QProcess zip;
    zip.setWorkingDirectory(m_dir->path());
    // Needs the zip program on the path; the archive holds sites.csv alone.
    zip.start(u"zip"_qs, {u"-q"_qs, u"served.zip"_qs, u"sites.csv"_qs});
    QVERIFY(zip.waitForFinished() && zip.exitCode() == 0);
    // The plain CSV is removed so the import can only come from the served archive.
    QFile::remove(m_dir->file(u"sites.csv"_qs));
    // SiteVer=3 is what AppConfig->SiteVer must read afterwards. The version file and the archive
    // are served under /download/ of UpdateUrl.
    m_server->setFile("/download/kpver.ini", "[Versions]\r\nKelsprintVer=1.0\r\nSiteVer=3\r\n");
    m_server->setFile("/download/sites.zip", m_dir->read(u"served.zip"_qs));
    AppConfig->UpdateUrl = m_server->url();

    // A TDM1 exists for the length of the check.
    TDM1 dm(qApp);
    // The checks follow without any wait, so the whole check, download and import included, has
    // ended by the time trigger returns.
    m_form->findChild<QAction *>(u"Checkforupdates1"_qs)->trigger();

    // The dialogs record a message as "title|text".
    QCOMPARE(m_dialogs->texts(), QStringList{u"Quorvane Submit|Site data updated"_qs});
    QCOMPARE(AppConfig->SiteVer, 3.0);
    // Names come back sorted, with the quoted one kept whole.
    QCOMPARE(SqlColumn(u"Sites.DAT"_qs, u"SELECT SiteName FROM Sites ORDER BY SiteName"_qs),
             (QStringList{u"Alpha Downloads"_qs, u"Beta, Inc"_qs}));
    QCOMPARE(m_form->StatusText(), u"Importing site data: 100%"_qs);
    // The item is enabled again, and the downloaded archive is removed once the import is done.
    QVERIFY(m_form->findChild<QAction *>(u"Checkforupdates1"_qs)->isEnabled());
    QVERIFY(!QFile::exists(m_dir->file(u"sites.zip"_qs)));
}

void TstForm1::destroyedWhileAPageLoads()
{
    m_server->setReply("/slow", {"", false}); // accepts and never answers
    QSignalSpy started(m_form->WebBrowser1, &QWebEngineView::loadStarted);
    m_form->cboUrl->setEditText(url("/slow"));
    // FindAddress opens the box's text as Enter would.
    m_form->FindAddress();
    QVERIFY(started.wait(20000));
    // The server has the request, so the page is mid-load.
    QTRY_VERIFY(m_server->paths.contains("/slow"));
    // The address enters the history when the navigation starts, before any answer arrives.
    QCOMPARE(m_form->Browse().History(), QStringList{url("/slow")});
    m_form->close();
    delete m_form; // the page goes while it still loads
    m_form = nullptr;
}

void TstForm1::closingDuringACheckEndsIt_data()
{
    QTest::addColumn<QByteArray>("silent");
    QTest::addColumn<QStringList>("shown");
    // The version file never answers, so nothing is shown.
    QTest::newRow("while the version file loads") << QByteArray("/download/kpver.ini") << QStringList();
    // The version file answers with 1.1 and the archive never answers: the new version is
    // announced before the archive is asked for.
    QTest::newRow("while the catalogue loads")
        << QByteArray("/download/sites.zip") << QStringList{u"Quorvane Submit|Kelsprint version 1.1 is now available."_qs};
}

void TstForm1::closingDuringACheckEndsIt()
{
    QFETCH(QByteArray, silent);
    QFETCH(QStringList, shown);
    m_server->setFile("/download/kpver.ini", "[Versions]\r\nKelsprintVer=1.1\r\nSiteVer=3\r\n");
    m_server->setReply(silent, {"", false}); // accepts and never answers
    AppConfig->UpdateUrl = m_server->url();
    TDM1 dm(qApp);

    // The window closes once the server has the request that it leaves unanswered.
    QTimer watch;
    // Polls on every pass of the event loop, which keeps running while trigger waits for the
    // check.
    connect(&watch, &QTimer::timeout, this, [&] {
        // Closes as soon as the last request is the silent path, so the window goes while that
        // request is still open.
        if (!m_server->paths.isEmpty() && m_server->paths.constLast() == silent) {
            watch.stop();
            m_form->close();
        }
    });
    watch.start(0);
    m_form->findChild<QAction *>(u"Checkforupdates1"_qs)->trigger();

    // Nothing more is fetched, imported or shown after the window has gone.
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_server->paths.constLast(), silent);
    QCOMPARE(m_dialogs->texts(), shown);
    // SiteVer keeps the value loaded in init, since nothing was imported.
    QCOMPARE(AppConfig->SiteVer, 1.0);
    QVERIFY(!m_form->UpdateCheck().running());
    // The download that was ended leaves no file.
    QVERIFY(!QFile::exists(m_dir->file(QString::fromLatin1(silent.mid(silent.lastIndexOf('/') + 1)))));
}

void TstForm1::menuItemCancelsARunningCheck()
{
    m_server->setReply("/download/kpver.ini", {"", false}); // accepts and never answers
    AppConfig->UpdateUrl = m_server->url();
    auto *item = m_form->findChild<QAction *>(u"Checkforupdates1"_qs);
    const QString caption = item->text();

    // Once the server has the request, the item offers to cancel, and is chosen.
    QString offered;
    QTimer watch;
    // The timer fires while the first trigger is still waiting, so the item is triggered again
    // from inside it and must then cancel rather than start another check.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!m_server->paths.isEmpty()) {
            watch.stop();
            offered = item->text();
            item->trigger();
        }
    });
    watch.start(0);
    item->trigger();

    // While the check runs, the item's caption offers to cancel it.
    QCOMPARE(offered, u"Cancel site update check"_qs);
    QVERIFY(!m_form->UpdateCheck().running());
    // Afterwards the caption is restored, the status says the check was cancelled, no box was
    // shown and no partial file is left.
    QCOMPARE(item->text(), caption);
    QCOMPARE(m_form->StatusText(), u"Site update check cancelled"_qs);
    QVERIFY(m_dialogs->texts().isEmpty());
    QVERIFY(!QFile::exists(m_dir->file(u"kpver.ini"_qs)));
}

void TstForm1::addressKeysAndEnterOpenTheTypedAddress_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QKeyCombination>("addressKey");
    QTest::addColumn<QKeyCombination>("enter");
    const QKeyCombination ret(Qt::Key_Return);
    // Each row names a key that moves to the address box, the place the focus starts from, and the
    // key that opens the typed address.
    QTest::newRow("Ctrl+L from the page, Enter") << "" << "page" << (Qt::CTRL | Qt::Key_L) << ret;
    QTest::newRow("F6 from the find bar, Enter") << "" << "find bar" << QKeyCombination(Qt::Key_F6) << ret;
    // The keypad Enter key carries KeypadModifier, as real keypad presses do.
    QTest::newRow("Alt+D from the page, keypad Enter")
        << "" << "page" << (Qt::ALT | Qt::Key_D) << QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter);
    // The address key works in every language, whatever access keys the menus use.
    QTest::newRow("Alt+D in German from the box") << "Deutsch" << "box" << (Qt::ALT | Qt::Key_D) << ret;
}

void TstForm1::addressKeysAndEnterOpenTheTypedAddress()
{
    QFETCH(QString, language);
    QFETCH(QString, from);
    QFETCH(QKeyCombination, addressKey);
    QFETCH(QKeyCombination, enter);
    if (!language.isEmpty())
        m_form->LangExec(language);
    open(url("/a"));
    if (from == u"page"_qs) {
        // The focus lands in a child of the view, hence isAncestorOf rather than equality.
        m_form->WebBrowser1->setFocus();
        QTRY_VERIFY(m_form->WebBrowser1->isAncestorOf(QApplication::focusWidget()));
    } else if (from == u"find bar"_qs) {
        press(Qt::CTRL | Qt::Key_F);
        // Ctrl+F opens the find bar with the focus in its text box.
        QCOMPARE(QApplication::focusWidget(), m_form->edtFind);
    }

    press(addressKey);
    QCOMPARE(QApplication::focusWidget(), m_form->cboUrl);
    // The address is selected whole, so typing replaces it.
    QCOMPARE(m_form->cboUrl->lineEdit()->selectedText(), url("/a"));
    // The key went nowhere else: the find box got no text and no menu opened.
    QVERIFY(m_form->edtFind->text().isEmpty());
    QVERIFY(!QApplication::activePopupWidget()); // no menu opened

    QSignalSpy loaded(m_form->WebBrowser1, &QWebEngineView::loadFinished);
    type(url("/b"));
    press(enter);
    QVERIFY(loaded.wait(20000));
    // The typed address is appended to the history and heads the list.
    QCOMPARE(m_form->Browse().History(), (QStringList{url("/a"), url("/b")}));
    QCOMPARE(m_form->cboUrl->itemText(0), url("/b"));
}

void TstForm1::framesLeaveAddressAndHistoryAlone_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("framePath");
    // Rows: a frame in the markup; a frame a script adds 50 ms after loading; a frame holding a
    // form that posts at once, whose navigation goes to /posted.
    QTest::newRow("a frame of the page") << "<iframe src=\"/b\"></iframe>" << QByteArray("/b");
    QTest::newRow("a frame a script adds")
        << "<script>setTimeout(function () { var f = document.createElement('iframe');"
           " f.src = '/c'; document.body.appendChild(f); }, 50);</script>"
        << QByteArray("/c");
    QTest::newRow("a form that posts in its frame") << "<iframe src=\"/form\"></iframe>" << QByteArray("/posted");
}

void TstForm1::framesLeaveAddressAndHistoryAlone()
{
    QFETCH(QString, body);
    QFETCH(QByteArray, framePath);
    // /form's script submits its form as soon as the page loads.
    m_server->setReply("/framed", {html(u"framed"_qs, body), true});
    m_server->setReply("/form", {html(u"form"_qs, u"<form method=\"post\" action=\"/posted\"><input name=\"x\" "
                                                  "value=\"1\"></form><script>document.forms[0].submit();</script>"_qs),
                                 true});
    m_server->setReply("/posted", {html(u"posted"_qs, u"thanks"_qs), true});
    open(url("/a"));
    open(url("/framed"));
    // The browser announces a navigation before it asks the server for it.
    QTRY_VERIFY_WITH_TIMEOUT(m_server->paths.contains(framePath), 20000);
    // Frame navigations change neither the history, nor the box, nor Forward.
    QCOMPARE(m_form->Browse().History(), (QStringList{url("/a"), url("/framed")}));
    QCOMPARE(m_form->cboUrl->currentText(), url("/framed"));
    QVERIFY(!m_form->ForwardAction->isEnabled());

    // Refresh and Back act on the page the author sees.
    const qsizetype asked = m_server->paths.count("/framed");
    QSignalSpy loaded(m_form->WebBrowser1, &QWebEngineView::loadFinished);
    QTest::mouseClick(m_form->RefreshBtn, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->paths.count("/framed"), asked + 1, 20000);
    // Refresh adds no entry.
    QCOMPARE(m_form->Browse().History().size(), 2);
    QTest::mouseClick(m_form->BackBtn, Qt::LeftButton);
    // Back leaves the top page for /a; it does not go back within the frame.
    QTRY_COMPARE_WITH_TIMEOUT(m_form->WebBrowser1->url(), QUrl(url("/a")), 20000);
    QCOMPARE(m_form->cboUrl->currentText(), url("/a"));
}

void TstForm1::refreshWithAnEmptyBoxBlanksThePage()
{
    open(url("/a"));
    // The window title is the page's title, a separator and the program's name.
    QCOMPARE(m_form->windowTitle(), QStringLiteral("a \u2013 Quorvane Submit"));
    press(Qt::CTRL | Qt::Key_L);
    // Ctrl+L selects the box's text, so Delete empties the box.
    press(Qt::Key_Delete);
    QVERIFY(m_form->cboUrl->currentText().isEmpty());
    QTest::mouseClick(m_form->RefreshBtn, Qt::LeftButton);
    // Refresh with an empty box opens a blank page instead of reloading.
    QTRY_COMPARE_WITH_TIMEOUT(m_form->WebBrowser1->url(), QUrl(u"about:blank"_qs), 20000);
    // A blank page has no title, which leaves just the program's name.
    QTRY_COMPARE(m_form->windowTitle(), QStringLiteral("Quorvane Submit"));
    // The blank page enters neither the history nor the box.
    QCOMPARE(m_form->Browse().History(), QStringList{url("/a")});
    QVERIFY(m_form->cboUrl->currentText().isEmpty());
}

void TstForm1::findBarCountsAndStepsThroughMatches()
{
    // "apple" occurs three times when case is ignored: apple, Apple, apple.
    m_server->setReply("/fruit", {html(u"fruit"_qs, u"apple banana Apple cherry apple"_qs), true});
    open(url("/fruit"));
    QVERIFY(!m_form->FindBar->isVisible());
    press(Qt::CTRL | Qt::Key_F);
    QVERIFY(m_form->FindBar->isVisible());
    QCOMPARE(QApplication::focusWidget(), m_form->edtFind);

    type(u"apple"_qs);
    // The count comes back from the engine asynchronously, hence QTRY with a long limit.
    QTRY_COMPARE_WITH_TIMEOUT(m_form->lblMatches->text(), u"1 of 3"_qs, 20000);
    // Worked: Return steps from 1 to 2, F3 to 3, Shift+F3 back to 2, and Shift+Return back to 1.
    press(Qt::Key_Return);
    QTRY_COMPARE(m_form->lblMatches->text(), u"2 of 3"_qs);
    press(Qt::Key_F3);
    QTRY_COMPARE(m_form->lblMatches->text(), u"3 of 3"_qs);
    press(Qt::SHIFT | Qt::Key_F3);
    QTRY_COMPARE(m_form->lblMatches->text(), u"2 of 3"_qs);
    press(Qt::SHIFT | Qt::Key_Return);
    QTRY_COMPARE(m_form->lblMatches->text(), u"1 of 3"_qs);
    // Typing extends the search to "applex", which matches nothing.
    type(u"x"_qs);
    QTRY_COMPARE(m_form->lblMatches->text(), u"No matches"_qs);

    press(Qt::Key_Escape);
    QVERIFY(!m_form->FindBar->isVisible());
    // Escape hides the bar and hands the focus back to the page.
    QVERIFY(m_form->WebBrowser1->isAncestorOf(QApplication::focusWidget()));
    // F3 with the bar closed opens it again with the text selected.
    press(Qt::Key_F3);
    QCOMPARE(QApplication::focusWidget(), m_form->edtFind);
    // F3 with the bar hidden opens it with the last search text selected, so typing replaces it.
    QCOMPARE(m_form->edtFind->selectedText(), u"applex"_qs);
}

void TstForm1::zoomKeptPerSiteForTheRun()
{
    // Same server under another host name, so the form treats it as another site for zoom.
    const QString other = QStringLiteral("http://localhost:%1/b").arg(QUrl(m_server->url()).port());
    open(url("/a"));
    press(Qt::CTRL | Qt::Key_Plus);
    press(Qt::CTRL | Qt::Key_Equal);
    // Ctrl+Plus and Ctrl+Equals are both zoom-in keys: two steps up from 1.0 reach 1.25.
    QCOMPARE(m_form->WebBrowser1->zoomFactor(), 1.25);
    open(other);
    // The other site opens at 1.0.
    QCOMPARE(m_form->WebBrowser1->zoomFactor(), 1.0);
    // Ctrl and the wheel, over the page.
    QWidget *page = m_form->WebBrowser1->focusProxy();
    QVERIFY(page);
    const QPoint centre = page->rect().center();
    // One notch of the wheel towards the user, a delta of -120, with Ctrl held zooms out one step
    // from 1.0 to 0.9.
    QWheelEvent wheel(centre, page->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    // Sent to the widget under the point, which is the one that receives real wheel events.
    QApplication::sendEvent(QApplication::widgetAt(page->mapToGlobal(centre)), &wheel);
    QCOMPARE(m_form->WebBrowser1->zoomFactor(), 0.9);
    open(url("/c"));
    // /c is on the first site, which has kept its 1.25.
    QCOMPARE(m_form->WebBrowser1->zoomFactor(), 1.25);
    press(Qt::CTRL | Qt::Key_0);
    // Ctrl+0 resets this site to 1.0, while the other site keeps its 0.9.
    QCOMPARE(m_form->WebBrowser1->zoomFactor(), 1.0);
    open(other);
    QCOMPARE(m_form->WebBrowser1->zoomFactor(), 0.9);
}

void TstForm1::titleAndProgressShowThePage()
{
    // No progress text before anything loads, nor after a load has finished.
    QVERIFY(m_form->ProgressText().isEmpty());
    open(url("/a"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("a \u2013 Quorvane Submit"));
    QVERIFY(m_form->ProgressText().isEmpty());

    // The reply neither ends its page nor closes the connection, and its picture is requested from
    // a path that never answers, so the load never finishes.
    m_server->setReply("/slow", {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>"
                                 "<img src=\"/never\">start",
                                 false});
    m_server->setReply("/never", {"", false});
    m_form->cboUrl->setEditText(url("/slow"));
    m_form->FindAddress();
    // While the page loads, progress shows as a percentage in its own label.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->ProgressText().endsWith(u'%'), 20000);
    QVERIFY(m_form->findChild<QLabel *>(u"Progress"_qs)->isVisible());
    // Stop ends the load and clears the progress text.
    QTest::mouseClick(m_form->StopBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->ProgressText().isEmpty(), 20000);
}

void TstForm1::boxesComeUpAboveAShownSelector_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("message box from the selector") << "message";
    QTest::newRow("input box from the selector") << "input";
    QTest::newRow("configuration window from the menu") << "configuration";
}

void TstForm1::boxesComeUpAboveAShownSelector()
{
    QFETCH(QString, box);
    // Real dialogs for this test. SetDialogs returns the scripted ones, which are put back below.
    TQtDialogs real;
    TDialogs *scripted = SetDialogs(&real);
    TfrmData data;
    data.show();
    QVERIFY(QTest::qWaitForWindowExposed(&data));
    // The box should belong to the selector, or, for the configuration window, to the main window.
    QWidget *owner = &data;
    if (box == u"configuration"_qs) {
        owner = m_form;
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form));
    }
    // The configuration window lists the programs of the data module.
    std::unique_ptr<TDM1> dm;
    if (box == u"configuration"_qs)
        dm = std::make_unique<TDM1>();

    // Looked at while the box is up, then closed as the user closes it.
    QWidget *parent = nullptr;
    bool onTop = false;
    bool active = false;
    // Runs inside the box's own event loop when the box blocks, or during the QTRY below when it
    // does not. It records the box's parent, its stay-on-top flag and where the focus is, then
    // closes the box with Escape.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget() && QApplication::activeWindow() == QApplication::activeModalWidget());
        if (QWidget *shown = QApplication::activeModalWidget()) {
            parent = shown->parentWidget();
            onTop = shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            active = shown->isActiveWindow() && shown->isAncestorOf(QApplication::focusWidget());
        }
        press(Qt::Key_Escape);
    });
    if (box == u"message"_qs)
        Dialogs().message(u"Title"_qs, u"Text"_qs, TDialogs::Icon::Information, &data);
    else if (box == u"input"_qs)
        QVERIFY(!Dialogs().inputText(u"Title"_qs, u"Name:"_qs, u"x"_qs, data.body()));
    else
        press(Qt::ALT | Qt::Key_C); // the window is modal without holding the menu's handler
    QTRY_VERIFY(parent);
    // The scripted dialogs are restored before the checks, so a failing check still leaves them in
    // place for cleanup.
    SetDialogs(scripted);
    QCOMPARE(parent, owner);
    // Above the shown selector, which itself stays on top.
    QVERIFY(onTop);
    QVERIFY(active);
    // The box is gone once its Escape has been processed.
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TstForm1::downloadSavesWhereChosen_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved") << true;
    QTest::newRow("cancelled") << false;
}

void TstForm1::downloadSavesWhereChosen()
{
    QFETCH(bool, saved);
    // A 70000-byte body with its length declared, served in full.
    const QByteArray body(70000, 'z');
    m_server->setReply("/file.zip", {"HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\nContent-Length: "
                                         + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                                     true});
    m_server->setReply("/a", {page(u"a"_qs, url("/file.zip")), true});
    open(url("/a"));
    const QString chosen = m_dir->file(u"chosen.zip"_qs);
    // With no answer queued, the save question counts as cancelled.
    if (saved)
        m_dialogs->fileAnswers << chosen;
    m_form->WebBrowser1->page()->runJavaScript(QStringLiteral("document.getElementById('next').click()"));
    // The download starts asynchronously; waits for its one save question.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->texts(u"saveFile"_qs).size(), 1, 20000);

    const TScriptedDialogs::Call &asked = m_dialogs->calls.last();
    QCOMPARE(asked.title, u"Save as"_qs);
    // The suggested path is the system download folder plus the server's file name, followed by
    // the filter name and its pattern, joined by |.
    QCOMPARE(asked.text, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + u"/file.zip|All Files|*"_qs);
    QCOMPARE(asked.parent.data(), m_form);
    if (saved) {
        // Saved: the status reports completion and the chosen file holds exactly the body.
        QTRY_VERIFY_WITH_TIMEOUT(m_form->StatusText().startsWith(u"Download complete: "_qs), 20000);
        QCOMPARE(m_dir->read(u"chosen.zip"_qs), body);
    }
    // The page stays, and the history does not keep the file.
    QCOMPARE(m_form->WebBrowser1->url(), QUrl(url("/a")));
    QCOMPARE(m_form->Browse().History(), QStringList{url("/a")});
    QCOMPARE(m_form->cboUrl->currentText(), url("/a"));
    QVERIFY(!m_form->BackAction->isEnabled());
    if (!saved)
        QVERIFY(!QFile::exists(chosen));
}

void TstForm1::certificateQuestion_data()
{
    QTest::addColumn<bool>("proceed");
    QTest::newRow("Continue anyway") << true;
    QTest::newRow("Go back") << false;
}

void TstForm1::certificateQuestion()
{
    QFETCH(bool, proceed);
    // Skips rather than fails where openssl is missing.
    const QString openssl = QStandardPaths::findExecutable(u"openssl"_qs);
    if (openssl.isEmpty())
        QSKIP("openssl is not installed: no self-signed certificate can be made for the HTTPS server");
    QProcess make;
    make.setWorkingDirectory(m_dir->path());
    make.start(openssl, {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"rsa:2048"_qs, u"-nodes"_qs, u"-keyout"_qs,
                         u"key.pem"_qs, u"-out"_qs, u"cert.pem"_qs, u"-days"_qs, u"2"_qs, u"-subj"_qs,
                         u"/CN=127.0.0.1"_qs, u"-addext"_qs, u"subjectAltName=IP:127.0.0.1"_qs});
    // Key generation can take a while, hence the long limit.
    QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);
    THttpTestServer secure(m_dir->read(u"cert.pem"_qs), m_dir->read(u"key.pem"_qs));
    secure.setReply("/s", {page(u"secure"_qs, url("/b")), true});
    const QString address = secure.url() + u"/s"_qs;

    open(url("/a"));
    // One answer for two visits: the second visit must not ask again.
    m_dialogs->questionAnswers << proceed;
    for (int visit = 0; visit < 2; ++visit) {
        QSignalSpy loaded(m_form->WebBrowser1, &QWebEngineView::loadFinished);
        press(Qt::CTRL | Qt::Key_L);
        type(address);
        press(Qt::Key_Return);
        if (proceed) {
            QVERIFY(loaded.wait(20000));
            QTRY_COMPARE(m_form->windowTitle(), QStringLiteral("secure \u2013 Quorvane Submit"));
            // Accepted: the page opens and enters the history after a.
            QCOMPARE(m_form->Browse().History(), (QStringList{url("/a"), address}));
        } else if (visit == 0) {
            // Refused on the first visit: the box returns to a and the history is unchanged.
            QTRY_COMPARE_WITH_TIMEOUT(m_form->cboUrl->currentText(), url("/a"), 20000);
            QCOMPARE(m_form->Browse().History(), QStringList{url("/a")});
            // The engine's error page never replaces the page shown.
            QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
            // Even after a load has finished, the page shown is still a.
            QCOMPARE(m_form->WebBrowser1->url(), QUrl(url("/a")));
            QCOMPARE(m_form->windowTitle(), QStringLiteral("a \u2013 Quorvane Submit"));
        } else {
            // Later visits show that the certificate was refused.
            QTRY_COMPARE_WITH_TIMEOUT(m_form->windowTitle(), QStringLiteral("Certificate refused \u2013 Quorvane Submit"),
                                      20000);
            // Later visits to the refused site open a page saying so, under the secure address,
            // which then enters the history.
            QCOMPARE(m_form->WebBrowser1->url(), QUrl(address));
            QCOMPARE(m_form->cboUrl->currentText(), address);
            QCOMPARE(m_form->Browse().History(), (QStringList{url("/a"), address}));
        }
        // When the certificate is refused, the secure server is never asked for the page.
        QVERIFY(proceed || !secure.paths.contains("/s"));
        // Asked once for the site: the answer holds for the run.
        QCOMPARE(m_dialogs->texts(u"choose"_qs).size(), 1);
    }
    const TScriptedDialogs::Call &asked = m_dialogs->calls.last();
    QCOMPARE(asked.title, u"Certificate Error"_qs);
    // The question names the host on a line of its own, and the answer labels end the text after
    // |.
    QVERIFY(asked.text.startsWith(u"The certificate of this site is not trusted.\n\n127.0.0.1\n"_qs));
    QVERIFY(asked.text.endsWith(u"|Continue anyway|Go back"_qs));
    QCOMPARE(asked.parent.data(), m_form);
    // Runs where the certificate was accepted end here; the rest concerns the refusal page.
    if (proceed)
        return;

    // The refused page's link asks again: refused once more, the page stays;
    // then accepted, the site opens.
    // On a busy machine the refused page's title shows before its body is
    // parsed, and its loadFinished may come late: wait for the link itself,
    // and count the questions rather than the loads.
    const auto askAgain = [&](bool answer) {
        bool linkShown = false;
        // Each retry runs the script again. The comma makes the condition the value that the last
        // finished callback stored.
        QTRY_VERIFY_WITH_TIMEOUT(
            (m_form->WebBrowser1->page()->runJavaScript(u"!!document.getElementById('askAgain')"_qs,
                                                        [&](const QVariant &v) { linkShown = v.toBool(); }),
             linkShown),
            20000);
        // The question count before the click, so the wait below looks for exactly one new
        // question.
        const qsizetype questions = m_dialogs->texts(u"choose"_qs).size();
        m_dialogs->questionAnswers << answer;
        QSignalSpy loaded(m_form->WebBrowser1, &QWebEngineView::loadFinished);
        m_form->WebBrowser1->page()->runJavaScript(u"document.getElementById('askAgain').click()"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->texts(u"choose"_qs).size(), questions + 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
    };
    // Worked: one question so far; refusing again makes two, with the refusal page kept; accepting
    // makes three, with the site open. The history keeps a and the address throughout.
    askAgain(false);
    QCOMPARE(m_dialogs->texts(u"choose"_qs).size(), 2);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Certificate refused \u2013 Quorvane Submit"));
    QCOMPARE(m_form->Browse().History(), (QStringList{url("/a"), address}));
    askAgain(true);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->windowTitle(), QStringLiteral("secure \u2013 Quorvane Submit"), 20000);
    QCOMPARE(m_dialogs->texts(u"choose"_qs).size(), 3);
    QCOMPARE(m_form->Browse().History(), (QStringList{url("/a"), address}));
}

void TstForm1::contextMenuOffersWhatWorks()
{
    // catcher.opened lists the addresses handed to the system browser during the test.
    TUrlCatcher catcher;
    // The link is a 100 pixel block at the top of the page, so (20, 40) falls on it and a point
    // near the lower edge falls on no link.
    m_server->setReply("/a", {html(u"a"_qs, u"<a id=\"next\" href=\"/b\" style=\"display:block;height:100px\">"
                                             "next</a><p>text</p>"_qs),
                              true});
    open(url("/a"));
    QWidget *page = m_form->WebBrowser1->focusProxy();
    // The page may not take a click before it has been drawn: click until the menu shows.
    const auto rightClick = [&](QPoint at) {
        bool shownMenu = false;
        for (int attempt = 0; attempt < 20 && !shownMenu; ++attempt) {
            QTest::mouseClick(page, Qt::RightButton, {}, at);
            // Each attempt waits up to a second for the menu, with twenty attempts in all.
            shownMenu = QTest::qWaitFor([&] { return m_form->WebMenu->isVisible(); }, 1000);
        }
        QVERIFY(shownMenu);
    };
    // Lists the object names of the items shown, so hidden items and separators do not count.
    const auto shown = [&] {
        QStringList names;
        for (QAction *a : m_form->WebMenu->actions()) {
            if (a->isVisible() && !a->isSeparator())
                names << a->objectName();
        }
        return names;
    };

    rightClick(QPoint(20, 40)); // on the link
    // On a link, the menu adds the link's items to the page items.
    QCOMPARE(shown(), (QStringList{u"Back1"_qs, u"Forward1"_qs, u"Refresh1"_qs, u"OpenLink1"_qs,
                                   u"OpenLinkExternal1"_qs, u"SaveLink1"_qs, u"CopyLink1"_qs, u"OpenExternal1"_qs,
                                   u"SavePage1"_qs, u"ViewSource1"_qs}));
    // The system browser has its own item ...
    QTest::mouseClick(m_form->WebMenu, Qt::LeftButton, {},
                      m_form->WebMenu->actionGeometry(action("OpenLinkExternal1")).center());
    // Exactly one address, the link's, went to the system browser.
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(url("/b"))});
    // ... and a new window is one of the program's own.
    rightClick(QPoint(20, 40));
    QTest::mouseClick(m_form->WebMenu, Qt::LeftButton, {},
                      m_form->WebMenu->actionGeometry(action("OpenLink1")).center());
    // The link opens in a separate window of the program's own. Nothing more goes to the system
    // browser, and the history keeps only a.
    auto *linked = m_form->findChild<QWebEngineView *>(u"LinkWindow"_qs);
    QVERIFY(linked && linked->isWindow() && linked->isVisible());
    QCOMPARE(linked->url(), QUrl(url("/b")));
    QCOMPARE(catcher.opened.size(), 1);
    QCOMPARE(m_form->Browse().History(), QStringList{url("/a")});
    linked->close();

    rightClick(QPoint(20, page->height() - 10)); // below the text
    // Away from a link, only the page items show.
    QCOMPARE(shown(), (QStringList{u"Back1"_qs, u"Forward1"_qs, u"Refresh1"_qs, u"OpenExternal1"_qs,
                                   u"SavePage1"_qs, u"ViewSource1"_qs}));
    QTest::mouseClick(m_form->WebMenu, Qt::LeftButton, {},
                      m_form->WebMenu->actionGeometry(action("ViewSource1")).center());
    auto *source = m_form->findChild<QWebEngineView *>(u"SourceWindow"_qs);
    QVERIFY(source && source->isWindow() && source->isVisible());
    // The source window loads the page's address behind the view-source: prefix.
    QCOMPARE(source->url(), QUrl(u"view-source:"_qs + url("/a")));
    QCOMPARE(source->windowTitle(), u"Source of "_qs + url("/a"));
    // The form being filled in stays.
    QCOMPARE(m_form->WebBrowser1->url(), QUrl(url("/a")));
    QCOMPARE(m_form->Browse().History(), QStringList{url("/a")});
    // Ctrl+W or Escape closes it.
    const QPointer<QWebEngineView> shownSource(source);
    source->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(source));
    // Escape goes to the focused widget inside the source window, or to the window itself when
    // nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : source, Qt::Key_Escape);
    QTRY_VERIFY(!shownSource);

    // Save page goes through the downloads: asked where, then saved there.
    m_dialogs->fileAnswers << m_dir->file(u"page.html"_qs);
    rightClick(QPoint(20, page->height() - 10));
    QTest::mouseClick(m_form->WebMenu, Qt::LeftButton, {},
                      m_form->WebMenu->actionGeometry(action("SavePage1")).center());
    QTRY_VERIFY_WITH_TIMEOUT(m_form->StatusText().startsWith(u"Download complete: "_qs), 20000);
    QCOMPARE(m_dialogs->calls.last().kind, u"saveFile"_qs);
    // The filter offered is for web pages.
    QVERIFY(m_dialogs->calls.last().text.endsWith(u"|Web Pages|*.html;*.htm"_qs));
    // The saved file holds the page's markup.
    QVERIFY(m_dir->read(u"page.html"_qs).contains("<p>text</p>"));
    QCOMPARE(m_form->Browse().History(), QStringList{url("/a")});
}

void TstForm1::pageBoxesGoThroughTheDialogs()
{
    // The page shows an alert, then a confirm whose answer becomes its title.
    m_server->setReply("/ask", {html(u"ask"_qs, u"<script>alert('Fill in every field');"
                                                 "document.title = confirm('Send now?') ? 'sent' : 'kept';</script>"_qs),
                                true});
    // Yes to the confirm.
    m_dialogs->questionAnswers << true;
    open(url("/ask"));
    QTRY_COMPARE_WITH_TIMEOUT(m_form->WebBrowser1->title(), u"sent"_qs, 20000);
    // The alert is recorded as a message headed by the page's host.
    QCOMPARE(m_dialogs->texts(), QStringList{u"127.0.0.1|Fill in every field"_qs});
    // The confirm is recorded as a choice between OK and Cancel.
    QCOMPARE(m_dialogs->texts(u"choose"_qs), QStringList{u"127.0.0.1|Send now?|OK|Cancel"_qs});
    for (const TScriptedDialogs::Call &call : m_dialogs->calls)
        QCOMPARE(call.parent.data(), m_form->WebBrowser1);

    // The engine's own question before a page that wants to stay is left
    // speaks the language chosen, also where Qt has no translation of it.
    QVERIFY(QFile::copy(ShippedFile(u"Francais.lng"_qs), m_dir->file(u"Francais.lng"_qs)));
    m_form->LangExec(u"Francais"_qs);
    // The page asks before it is left.
    m_server->setReply("/stay", {html(u"stay"_qs, u"<script>onbeforeunload = e => { e.preventDefault(); "
                                                   "e.returnValue = ''; };</script><p>text</p>"_qs),
                                 true});
    open(url("/stay"));
    // A page may only ask once the user has done something in it.
    QTest::mouseClick(m_form->WebBrowser1->focusProxy(), Qt::LeftButton, {}, QPoint(20, 20));
    // No: stay on the page.
    m_dialogs->questionAnswers << false;
    press(Qt::CTRL | Qt::Key_L);
    type(url("/b"));
    press(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->texts(u"choose"_qs).size(), 2, 20000);
    // The question comes in French, from the language just chosen.
    QCOMPARE(m_dialogs->texts(u"choose"_qs).last(),
             u"127.0.0.1|Voulez-vous vraiment quitter cette page\u00a0? Les modifications que vous avez faites "
             "risquent de ne pas être enregistrées.|OK|Annuler"_qs);
    // Gives a navigation that went ahead anyway time to change the title.
    QTest::qWait(300);
    QCOMPARE(m_form->WebBrowser1->title(), u"stay"_qs);
}

void TstForm1::windowPlacesFitTheScreenAndAreKept()
{
    // The available area of the primary screen, which each window is checked against.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    delete m_form;
    m_form = new TForm1;
    m_form->show();
    auto data = std::make_unique<TfrmData>();
    auto sites = std::make_unique<TfrmSites>();
    // Each opens wholly on the (small) screen, in its own size.
    for (QWidget *w : std::initializer_list<QWidget *>{m_form, data.get(), sites.get()})
        QVERIFY2(screen.contains(w->geometry()), qPrintable(w->objectName()));
    // The first start takes a comfortable share of the screen; the
    // selectors cover nothing of the main window, or only its sides.
    QVERIFY(m_form->width() >= screen.width() / 2 && m_form->height() >= screen.height() / 2);
    // The site selector opens at 256 by 512.
    QCOMPARE(sites->size(), QSize(256, 512));
    QVERIFY(!data->geometry().intersects(sites->geometry()));
    for (const QWidget *selector : std::initializer_list<const QWidget *>{data.get(), sites.get()}) {
        // Only the part that covers the main window's frame matters, and it must lie wholly within
        // the left or the right quarter. Worked: with x 0 and width 800, a covered part must end
        // left of 200 or start right of 600.
        const QRect covered = selector->geometry().intersected(m_form->frameGeometry());
        QVERIFY2(covered.isEmpty() || covered.right() < m_form->x() + m_form->width() / 4
                     || covered.left() > m_form->x() + m_form->width() * 3 / 4,
                 qPrintable(selector->objectName()));
    }

    // Moved, and the data selector rolled up: they reopen where they were, rolled down.
    m_form->setGeometry(40, 50, 600, 400);
    data->setGeometry(10, 20, 250, 300);
    // A double click on the caption rolls the data selector up, below its rolled-down height.
    data->CaptionDoubleClick();
    QVERIFY(data->height() < TSelectorWindow::RolledDownHeight);
    sites->move(500, 60);
    // Closing and destroying the windows keeps their places, and the new windows made below read
    // them.
    m_form->close();
    data.reset();
    sites.reset();
    delete m_form;
    m_form = new TForm1;
    data = std::make_unique<TfrmData>();
    sites = std::make_unique<TfrmSites>();
    QCOMPARE(m_form->geometry(), QRect(40, 50, 600, 400));
    // The data selector reopens at its full height of 300, rolled down.
    QCOMPARE(data->geometry(), QRect(10, 20, 250, 300));
    QCOMPARE(sites->pos(), QPoint(500, 60));

    // A place that no screen shows any more comes back onto the screen.
    TWindowPlaces places;
    // The place lies far outside the screen; the window comes back onto the screen and keeps its
    // size.
    places.setPlace(u"frmSites"_qs, {QRect(3000, 2000, 256, 512), false});
    places.save();
    sites = std::make_unique<TfrmSites>();
    QVERIFY(screen.contains(sites->geometry()));
    QCOMPARE(sites->size(), QSize(256, 512));
    // A place kept on a larger screen keeps the title bar on this one.
    places.setPlace(u"Form1"_qs, {QRect(100, 0, 1200, 900), false});
    places.save();
    delete m_form;
    m_form = new TForm1;
    QVERIFY(m_form->y() >= m_form->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    QVERIFY(screen.contains(m_form->geometry()));
    // The settings file keeps only its own keys.
    QVERIFY(!TIniFile(m_dir->file(u"kelsprint.ini"_qs)).sectionExists(u"frmSites"_qs));
}

void TstForm1::mouseButtonsFollowTheProgramsHistory()
{
    open(url("/a"));
    clickLink();
    QCOMPARE(m_form->Browse().History(), (QStringList{url("/a"), url("/b")}));
    QWidget *page = m_form->WebBrowser1->focusProxy();
    // Back, then Forward, each a mouse button pressed over the page.
    for (const auto &[button, expected] : {std::pair{Qt::BackButton, url("/a")}, std::pair{Qt::ForwardButton, url("/b")}}) {
        QSignalSpy loaded(m_form->WebBrowser1, &QWebEngineView::loadFinished);
        QTest::mouseClick(page, button, {}, QPoint(30, 30));
        QVERIFY(loaded.wait(20000));
        // The view and the box follow the program's history, which is unchanged afterwards.
        QCOMPARE(m_form->WebBrowser1->url(), QUrl(expected));
        QCOMPARE(m_form->cboUrl->currentText(), expected);
    }
    QCOMPARE(m_form->Browse().History(), (QStringList{url("/a"), url("/b")}));
}

void TstForm1::reloadKeys_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::newRow("F5") << QKeyCombination(Qt::Key_F5);
    QTest::newRow("Ctrl+R") << (Qt::CTRL | Qt::Key_R);
}

void TstForm1::reloadKeys()
{
    QFETCH(QKeyCombination, key);
    // The title is the loading time in milliseconds, so a reload gives a different title.
    m_server->setReply("/count", {html(u"count"_qs, u"<script>document.title = Date.now()</script>"_qs), true});
    open(url("/count"));
    const QString first = m_form->WebBrowser1->title();
    // The key is pressed with the focus in the page.
    m_form->WebBrowser1->setFocus();
    QSignalSpy loaded(m_form->WebBrowser1, &QWebEngineView::loadFinished);
    QTest::qWait(5); // a title of another millisecond
    press(key);
    QVERIFY(loaded.wait(20000));
    // The new title arrives after loadFinished, hence QTRY.
    QTRY_VERIFY(m_form->WebBrowser1->title() != first);
    // A reload adds no entry.
    QCOMPARE(m_form->Browse().History(), QStringList{url("/count")});
}

void TstForm1::selectorAndHelpKeysFromEveryWindow()
{
    auto data = std::make_unique<TfrmData>();
    auto sites = std::make_unique<TfrmSites>();
    // From the site selector, with the focus in it: Ctrl+D brings up the data selector.
    sites->show();
    sites->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sites.get()));
    sites->DBEdit1->setFocus();
    press(Qt::CTRL | Qt::Key_D);
    QVERIFY(data->isVisible());
    sites->hide();
    // From the help, which comes up above the shown selector.
    HelpWindow()->showContents();
    QVERIFY(HelpWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(QTest::qWaitForWindowActive(HelpWindow()));
    // Ctrl+S from the help brings up the site selector.
    press(Qt::CTRL | Qt::Key_S);
    QVERIFY(sites->isVisible());
    HelpWindow()->close();
}

void TstForm1::everyButtonHasAName_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << u"English"_qs;
    QTest::newRow("Deutsch") << u"Deutsch"_qs;
}

void TstForm1::everyButtonHasAName()
{
    QFETCH(QString, language);
    QVERIFY(QFile::copy(ShippedFile(u"English.lng"_qs), m_dir->file(u"English.lng"_qs)));
    m_form->LangExec(language);
    // Checks both the main window and a site selector, in the row's language.
    auto sites = std::make_unique<TfrmSites>();
    for (QWidget *window : {static_cast<QWidget *>(m_form), static_cast<QWidget *>(sites.get())}) {
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            // The clear button of a text box is the box's own.
            if (button->inherits("QLineEditIconButton") || !button->isVisibleTo(window))
                continue;
            QAccessibleInterface *named = QAccessible::queryAccessibleInterface(button);
            // The name given to assistive tools must not be empty; the failure message gives the
            // button's object name.
            QVERIFY2(named && !named->text(QAccessible::Name).isEmpty(), qPrintable(button->objectName()));
        }
    }
    // The refresh button is named after its action's tool tip.
    QCOMPARE(m_form->RefreshBtn->accessibleName(), m_form->RefreshAction->toolTip());
}

void TstForm1::downloadCancelledOrAskedOnExit()
{
    // The file comes in part, then the server stays silent.
    m_server->setReply("/big.zip", {"HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 900000\r\n\r\n"
                                        + QByteArray(20000, 'z'),
                                    false});
    // /a links to the file.
    m_server->setReply("/a", {page(u"a"_qs, url("/big.zip")), true});
    open(url("/a"));
    const auto startDownload = [&](const QString &file) {
        m_dialogs->fileAnswers << m_dir->file(file);
        m_form->WebBrowser1->page()->runJavaScript(QStringLiteral("document.getElementById('next').click()"));
        // The cancel button shows while a download runs.
        QTRY_VERIFY_WITH_TIMEOUT(m_form->CancelDownloadBtn->isVisible(), 20000);
    };
    // The menu's cancel item is enabled only while a download runs.
    QVERIFY(!action("CancelDownload1")->isEnabled());
    startDownload(u"first.zip"_qs);
    QVERIFY(action("CancelDownload1")->isEnabled());
    QTest::mouseClick(m_form->CancelDownloadBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->CancelDownloadBtn->isVisible(), 20000);
    // Cancelling deletes the part already saved.
    QTRY_VERIFY(!QFile::exists(m_dir->file(u"first.zip"_qs)));
    QVERIFY(!action("CancelDownload1")->isEnabled());
    // The File menu's item does the same.
    startDownload(u"menu.zip"_qs);
    action("CancelDownload1")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->CancelDownloadBtn->isVisible(), 20000);
    QTRY_VERIFY(!QFile::exists(m_dir->file(u"menu.zip"_qs)));

    // Exit asks first: kept, the download runs on; confirmed, it stops.
    startDownload(u"second.zip"_qs);
    // Two answers for two closes: first keep downloading, then exit.
    m_dialogs->questionAnswers << false << true;
    m_form->close();
    // The first close is refused, and the download keeps running.
    QVERIFY(m_form->isVisible());
    QVERIFY(m_form->CancelDownloadBtn->isVisible());
    // The exit question and its two answers, as the dialogs record them.
    QCOMPARE(m_dialogs->texts(u"choose"_qs).last(),
             u"Exit|A download is still running. If you exit now, it stops and the part already saved is deleted."
             "|Exit|Keep downloading"_qs);
    m_form->close();
    QVERIFY(!m_form->isVisible());
    // The second close goes ahead and the partial file is removed.
    QTRY_VERIFY(!QFile::exists(m_dir->file(u"second.zip"_qs)));
}

// The bar's captions follow the language's texts and are never cut; a
// window too narrow for them shows the navigation pictures only, with the
// captions as tool tips. A long status text never widens the window.
void TstForm1::barAndStatusTextsFitTheWindow()
{
    // German captions, whose lengths the layout must follow.
    m_form->LangExec(u"Deutsch"_qs);
    // These buttons show a caption beside their picture when there is room.
    const QList<QToolButton *> captioned{m_form->BackBtn, m_form->ForwardBtn, m_form->StopBtn, m_form->FillFormBtn};
    m_form->resize(1000, m_form->height());
    QTRY_COMPARE(m_form->BackBtn->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    for (QToolButton *button : captioned) {
        // Each captioned button is at least 90 pixels wide and never narrower than its text needs.
        QVERIFY2(button->width() >= qMax(90, button->sizeHint().width()), qPrintable(button->text()));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    }
    QCOMPARE(m_form->FillFormBtn->text(), u"Formular ausfüllen"_qs);

    // At 420 pixels the navigation buttons drop their captions, which remain as tool tips, while
    // Fill form keeps its caption and stays whole.
    m_form->resize(420, m_form->height());
    QTRY_COMPARE(m_form->BackBtn->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QCOMPARE(m_form->BackBtn->toolTip(), u"Zurück"_qs);
    QCOMPARE(m_form->FillFormBtn->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QTRY_VERIFY(m_form->FillFormBtn->isVisible());
    QVERIFY(m_form->FillFormBtn->width() >= m_form->FillFormBtn->sizeHint().width());

    const QString status = u"Eine lange Meldung in der Statusleiste, "_qs.repeated(8);
    // Eight repeats of a long sentence, far wider than the window.
    m_form->setStatusText(status);
    QCOMPARE(m_form->StatusText(), status);
    QApplication::processEvents();
    // The status text raises neither the window's minimum width nor its width.
    QVERIFY(m_form->minimumSizeHint().width() <= 420);
    QCOMPARE(m_form->width(), 420);
    auto *panel = m_form->findChild<QLabel *>(u"Panel0"_qs);
    // The panel shortens the text to fit its width, and its tool tip keeps the whole text.
    QVERIFY(panel->text().endsWith(QChar(0x2026)));
    QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width());
    QCOMPARE(panel->toolTip(), status);
    m_form->setStatusText(u"Fertig"_qs);
    // A text that fits is shown as it is, with no tool tip.
    QCOMPARE(panel->text(), u"Fertig"_qs);
    QVERIFY(panel->toolTip().isEmpty());
}

void TstForm1::helpPicturesOfTheirLanguage_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("German") << u"de"_qs;
    QTest::newRow("French") << u"fr"_qs;
}

// A translated page shows pictures of the windows in its own language,
// kept beside it, not the English ones.
void TstForm1::helpPicturesOfTheirLanguage()
{
    QFETCH(QString, folder);
    // The shipped help folder for the row's language.
    const QDir pages(ShippedFile(u"help/"_qs + folder));
    // Captures the src value of each img tag written with double quotes.
    const QRegularExpression picture(u"<img[^>]*\\ssrc=\"([^\"]+)\""_qs);
    int pictures = 0;
    for (const QString &name : pages.entryList({u"*.html"_qs}, QDir::Files)) {
        QFile page(pages.filePath(name));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        // pictures counts every match across all pages.
        for (auto it = picture.globalMatch(html); it.hasNext(); ++pictures) {
            const QString src = it.next().captured(1);
            // Each picture is a bare file name found in the page's own folder.
            QVERIFY2(!src.contains(u'/') && pages.exists(src), qPrintable(name + u": "_qs + src));
        }
    }
    // At least one picture overall, so an empty folder cannot pass the check above.
    QVERIFY(pictures > 0);
}

int main(int argc, char *argv[])
{
    // Qt WebEngine needs shared OpenGL contexts, and this attribute must be set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The application object is made before the test object, since the windows need it.
    TApplication app(argc, argv);
    TstForm1 test;
    // Runs every private slot, taking the command-line options QtTest understands.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_form1.moc"
