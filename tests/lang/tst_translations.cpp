/*
 * Checks the language files against the lists of translatable texts: the component paths that
 * LanguageWindows and LanguagePaths give for each window, and kMessageKeys for the texts passed to
 * TranslateMsg. Shipped files under QS_APP_DIR must be UTF-8, hold exactly those keys once each,
 * and give each list as many items as English does. Translated files must differ from English
 * except for listed words, and French must put a no-break space before certain punctuation. A last
 * test applies kOriginalFile to a small copy of two windows through TLanguage and checks the
 * captions, lists, tool tips and the message lookup that follows the Language setting.
 */
#include "captions.h"
#include "config.h"
#include "include.h"
#include "inifile.h"
#include "language.h"
#include "pathlists.h"
#include "qtlanguage.h"
#include "scratchdir.h"
#include "scripteddialogs.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Every text the program passes to TranslateMsg ("Version" serves both the
// about box and the data selector).
const QStringList kMessageKeys = {
    u"Version"_qs, u"Build"_qs,
    u"Company"_qs, u"WebSite"_qs, u"EMail"_qs, u"Contact"_qs, u"ContactEMail"_qs, u"TelNo"_qs,
    u"Addr1"_qs, u"Addr2"_qs, u"City"_qs, u"State"_qs, u"Country"_qs, u"Postal"_qs, u"Program"_qs,
    u"ProgUrl"_qs, u"Buy Url"_qs, u"Keywords"_qs, u"File size"_qs, u"File size KB"_qs,
    u"File date"_qs, u"Price"_qs, u"License"_qs, u"OS"_qs, u"Install"_qs, u"Trial period"_qs,
    u"Expire date"_qs, u"Screen Url"_qs, u"Icon Url"_qs, u"DL Url1"_qs, u"DL Url2"_qs,
    u"DL Url3"_qs, u"DL Url4"_qs, u"PAD Url"_qs, u"Sys req"_qs, u"Limitations"_qs,
    u"Rev notes"_qs, u"Desc45"_qs, u"Desc80"_qs, u"Desc250"_qs, u"Desc450"_qs, u"Desc800"_qs,
    u"Author first name"_qs, u"Author last name"_qs, u"Author EMail"_qs, u"Sales EMail"_qs, u"Support EMail"_qs,
    u"Release status"_qs, u"Languages"_qs, u"Category"_qs,
    u"Copied:"_qs,
    u"quorvane friendly"_qs, u"PAD enabled"_qs, u"blacklists authors for the views they express"_qs,
    u"PAD Files|*.Xml|Text Files|*.TXT|All Files|*.*"_qs,
    u"Zip Files|*.Zip|Executable Files|*.Exe|All Files|*.*"_qs, u"does not exist."_qs,
    u"Enter new program name:"_qs, u"Add program"_qs, u"Company data has changed, save now?"_qs,
    u"Program data has changed, save now?"_qs,
    // The current program and the edits kept over a stop
    u"%1 is not in the program table; its details from the settings file are shown. Save it to add it again."_qs,
    u"Enter the program's name first."_qs, u"A program named %1 exists already."_qs,
    u"Save the program first."_qs, u"Unsaved changes from the last session were kept: restore them?"_qs,
    u"%1 cannot be read: %2"_qs, u"it holds no kept edits."_qs,
    u"Kelsprint version"_qs, u"is now available."_qs, u"Site data updated"_qs,
    u"Your site data is up to date."_qs, u"Loading"_qs, u"Received"_qs, u"bytes"_qs, u"Failed"_qs,
    u"Connect to the Internet now?"_qs, u"Could not start your Internet browser"_qs, u"Launch Error"_qs,
    u"Extract Error"_qs, u"Could not extract"_qs,
    u"%1 is not a plain file; nothing was imported."_qs,
    u"%1 is larger than %2 MiB and cannot be a PAD file; nothing was imported."_qs,
    u"%1 cannot be read (%2); nothing was imported."_qs,
    u"%1 is not a text file; nothing was imported."_qs,
    u"%1 holds no PAD data; nothing was imported."_qs,
    u"%1 holds no program name; nothing was imported."_qs,
    u"%1 holds no company details; nothing was imported."_qs,
    u"Imported, but the release date %1 is not a valid date."_qs,
    u"Imported, but the expiry date %1 is not a valid date."_qs,
    // The PAD export and check
    u"a digit, '.' and digits (3.11)"_qs,
    u"%1-%2 characters on one line, no '<' or tab"_qs,
    u"%1-%2 characters, no '<'"_qs,
    u"%1-%2 letters, spaces or %3"_qs,
    u"%1-%2 letters, digits, spaces or %3"_qs,
    u"%1-%2 characters, no '<' or tab"_qs,
    u"%1-%2 characters, @, %3-%4, '.', %5-%6"_qs,
    u"an optional +, then %1-%2 digits, spaces or %3"_qs,
    u"%1-%2 letters, digits or %3"_qs,
    u"http:// and %1-%2 characters"_qs,
    u"http:// or https:// and %1-%2 characters"_qs,
    u"http:// and %1-%2 characters, ending in %3"_qs,
    u"http:// or ftp:// and %1-%2 characters, ending in %3"_qs,
    u"%1 digits, %2-%3"_qs,
    u"%1 digits"_qs,
    u"an amount with '.' before the cents (19.95)"_qs,
    u"names from the PAD list, separated by commas"_qs,
    u"a value from the PAD list"_qs,
    u"%1-%2 digits"_qs,
    u"Y or N"_qs,
    u"empty, or %1"_qs,
    u"%1 is not a well-formed XML file (line %2: %3)."_qs,
    u"Field"_qs,
    u"Problem"_qs,
    u"Value"_qs,
    u"Check PAD data"_qs,
    u"The details make a sound PAD file."_qs,
    u"Export PAD"_qs,
    u"Problems found by the check: %1, listed below the pages. Write the PAD file all the same?"_qs,
    u"%1 is not a plain file; nothing was written."_qs,
    // The tables and a second instance
    u"%1 is in use by another program."_qs,
    u"%1 cannot be changed: its folder is read-only."_qs,
    u"%1 is read-only; changes to it cannot be saved."_qs,
    u"%1 is damaged. Restart the program to repair it."_qs,
    u"%1 cannot be written: the disk is full."_qs,
    u"%1 cannot be read or written."_qs,
    u"%1 could not be read at all. It is kept as %2 and an empty table was created in its place."_qs,
    u"%1 was damaged and has been repaired, but not every row could be read: %2 came back. The damaged file is kept as %3."_qs,
    u"%1 was damaged and has been repaired: %2 of %3 rows could not be recovered; the damaged file is kept as %4."_qs,
    u"%1 is not a table file of this program: it holds %2. It is kept as %3 and an empty table was created in its place."_qs,
    u"%1 is a folder, not a table file. It was moved aside as %2 and an empty table was created in its place."_qs,
    u"%1 is a folder, not a table file, and cannot be moved aside: the working folder %2 is read-only."_qs,
    u"%1 is missing and cannot be created: the working folder %2 is read-only."_qs,
    u"%1 is damaged and cannot be repaired: the working folder %2 is read-only."_qs,
    u"%1 cannot be opened: %2"_qs,
    u"Table Error"_qs,
    u"The folder %1 is in use by another Quorvane Submit. Bring that one to the front? This one quits either way."_qs,
    u"Could not check for site updates"_qs, u"Checking for site updates"_qs, u"Cancel site update check"_qs,
    u"Site update check cancelled"_qs, u"Importing site data"_qs, u"The download from %1 is larger than %2 bytes."_qs,
    u"The download from %1 took longer than %2 s."_qs, u"The version file has no [Versions] section."_qs,
    u"Line %1 of the site catalogue is longer than %2 bytes."_qs,
    u"Line %1 of the site catalogue has a site name longer than %2 characters."_qs,
    u"The site catalogue is larger than %1 MiB; nothing was imported."_qs,
    u"The site catalogue lists more than %1 sites; nothing was imported."_qs,
    u"%1 of %2"_qs, u"Source of %1"_qs, u"More buttons"_qs, u"Close"_qs,
    u"A download is still running. If you exit now, it stops and the part already saved is deleted."_qs,
    u"Exit"_qs, u"Keep downloading"_qs, u"No matches"_qs, u"Save as"_qs, u"All Files|*"_qs, u"Web Pages|*.html;*.htm"_qs,
    u"Downloading"_qs, u"Download complete"_qs, u"Download failed"_qs, u"Certificate Error"_qs,
    u"The certificate of this site is not trusted."_qs, u"Continue anyway"_qs, u"Go back"_qs,
    u"Certificate refused"_qs, u"You refused the certificate of %1 earlier in this run, so its pages are not opened."_qs,
    u"Ask again"_qs, u"OK"_qs,
    u"Cancel"_qs, u"Are you sure you want to leave this page? Changes that you made may not be saved."_qs,
    u"Choose a file to upload"_qs, u"Folder"_qs,
    u"No form to fill on this page"_qs, u"Filled %1 fields; %2 left empty"_qs,
    u"Filled %1 fields; %2 left empty (%3 too long)"_qs, u"Filled %1 fields; %2 left empty; %3 skipped as traps"_qs,
    u"Filled %1 fields; %2 left empty (%3 too long); %4 skipped as traps"_qs,
    u"No user name or password is stored for %1"_qs, u"No login form on this page"_qs,
    u"The password for %1 is only filled in on that site's pages"_qs, u"Filled the login for %1"_qs,
    u"No site is selected"_qs,
    u"SiteName"_qs, u"An unknown error occurred."_qs,
    // Whole sentences, each word order the language's own
    u"Version %1"_qs, u"Build %1"_qs, u"Copied: %1"_qs, u"%1 does not exist."_qs,
    u"Kelsprint version %1 is now available."_qs, u"Received %1 bytes"_qs, u"Failed : %1"_qs,
    u"Checking for site updates: %1"_qs, u"Could not check for site updates: %1"_qs,
    u"Importing site data: %1%"_qs, u"Could not extract %1: %2"_qs, u"%1%"_qs, u"%1 bytes"_qs,
    u"Downloading %1: %2"_qs, u"Download complete: %1"_qs, u"Download failed: %1"_qs,
    // What went wrong with a download or a file
    u"No connection to %1 within %2"_qs, u"The server %1 sent nothing for %2"_qs,
    u"The download from %1 was interrupted"_qs, u"The download from %1 was cancelled"_qs,
    u"The answer of %1 has no end of header"_qs, u"The answer of %1 is not HTTP"_qs,
    u"The answer of %1 has an invalid Content-Length"_qs, u"Cannot write the download from %1: %2"_qs,
    u"The server %1 closed the connection without answering"_qs,
    u"The server %1 closed the connection within the header"_qs,
    u"The server %1 closed the connection after %2 of %3 bytes"_qs, u"The connection to %1 failed: %2"_qs,
    u"Cannot connect to %1: %2"_qs, u"Not an http:// address: \"%1\""_qs,
    u"Cannot open file \"%1\": it is not a plain file"_qs, u"Cannot open file \"%1\": %2"_qs,
    u"Cannot read the size and date of file \"%1\""_qs, u"Cannot read file \"%1\": %2"_qs,
    u"Cannot read the settings file \"%1\": %2"_qs, u"Cannot write \"%1\": %2"_qs,
    u"the disk is full"_qs, u"the archive holds no %1"_qs,
    u"Line %1 of the site catalogue holds a zero byte."_qs, u"Cannot move \"%1\" aside as \"%2\"."_qs,
    u"Cannot read \"%1\": %2"_qs, u"Cannot put the repaired table file \"%1\" in place."_qs,
    // The browser's own menu, where Qt brings no texts for the language
    u"Back"_qs, u"Forward"_qs, u"Stop"_qs, u"Reload"_qs, u"Reload and Bypass Cache"_qs, u"Cut"_qs, u"Copy"_qs,
    u"Paste"_qs, u"Paste and match style"_qs, u"Undo"_qs, u"Redo"_qs, u"Select all"_qs, u"Unselect"_qs,
    u"Open link in this window"_qs, u"Open link in new window"_qs, u"Open link in new tab"_qs,
    u"Open link in new background tab"_qs, u"Copy link address"_qs, u"Save link"_qs, u"Copy image"_qs,
    u"Copy image address"_qs, u"Save image"_qs, u"Copy media address"_qs, u"Save media"_qs,
    u"Show controls"_qs, u"Loop"_qs, u"Toggle Play/Pause"_qs, u"Toggle Mute"_qs, u"Inspect"_qs,
    u"Exit full screen"_qs, u"Close Page"_qs, u"Save page"_qs, u"View page source"_qs,
    // The submission overview
    u"Site"_qs, u"Status"_qs, u"Submitted on"_qs, u"Published on"_qs, u"File ID"_qs, u"Notes"_qs,
    u"Not submitted"_qs, u"Waiting"_qs, u"Published"_qs, u"Submitted"_qs, u"Live sites"_qs,
    u"PAD-enabled sites"_qs, u"Not yet submitted"_qs, u"Published of submitted"_qs, u"Submitted on %1"_qs,
    u"Published on %1"_qs, u"Export as CSV"_qs, u"Export as HTML report"_qs, u"CSV Files|*.csv|All Files|*"_qs,
    u"Submission overview of %1"_qs,
};

// The keys of each section as written in the file, in order.
QMap<QString, QStringList> keysBySection(const QString &text)
{
    // A key is everything before the first =, trimmed. Lines starting with ; are comments, and
    // keys before any header land under an empty section name. Duplicate keys are kept, so the
    // size checks in shippedFiles can catch a key written twice.
    QMap<QString, QStringList> out;
    QString section;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        // Every later key belongs to this section until the next header.
        if (line.startsWith(u'['))
            section = line.mid(1, line.indexOf(u']') - 1);
        else if (!line.isEmpty() && !line.startsWith(u';') && line.contains(u'='))
            out[section] << line.left(line.indexOf(u'=')).trimmed();
    }
    return out;
}

// Joins the paths of all windows in LanguageWindows order. pathLists shows that each window's list
// has no duplicate and starts every path with its own window name and a point, so the joined list
// has no duplicate either.
QStringList allPaths()
{
    QStringList out;
    for (const QString &window : LanguageWindows())
        out += LanguagePaths(window);
    return out;
}

// A language file made for the original program on a Western Windows system:
// Windows-1252 bytes, CR LF line ends, component paths as the program names them.
const QByteArray kOriginalFile =
    "; Deutsch f\xFCr Kelsprint\r\n"
    "[Translations]\r\n"
    "frmConfig.Caption=Einstellungen\r\n"
    "frmConfig.File1.Caption=&Datei\r\n"
    "frmConfig.Exit1.Caption=&Beenden\r\n"
    "frmConfig.Program1.Caption=&Programm\r\n"
    "frmConfig.NewProgram1.Caption=&Neues Programm\r\n"
    "frmConfig.tabProgram.Caption=Programmdaten\r\n"
    "frmConfig.Label19.Caption=Lizenz:\r\n"
    "frmConfig.Label30.Caption=Einschr\xE4nkungen:\r\n"
    "frmConfig.cboLicense.Items=Zeitlich begrenzte Testversion;Funktionsbeschr\xE4nkte Demo;Freeware;Nagware;Adware\r\n"
    "frmConfig.cboInstall.Items=Keine;Installation;Installation und Deinstallation\r\n"
    "frmSites.Caption=Website-Auswahl\r\n"
    "frmSites.ToolButton3.Hint=Einreichungsseite \xF6" "ffnen\r\n"
    "frmSites.Navigate1.Caption=&Navigieren\r\n"
    "\r\n"
    "[Messages]\r\n"
    "Add program=Programm hinzuf\xFCgen\r\n"
    "Launch Error=Startfehler\r\n"
    "Could not start your Internet browser=Der Browser l\xE4\xDF" "t sich nicht starten\r\n";

// Enough of the configuration window and the site selector to translate.
struct TOriginalWindows
{
    // The object names are the path segments of kOriginalFile's keys, so each key can reach its
    // component. The texts are the English ones the file must replace.
    TOriginalWindows()
    {
        config->setObjectName(u"frmConfig"_qs);
        config->setWindowTitle(u"Configuration"_qs);
        QMenu *file = config->menuBar()->addMenu(u"&File"_qs);
        file->setObjectName(u"File1"_qs);
        file->addAction(u"E&xit"_qs)->setObjectName(u"Exit1"_qs);
        QMenu *program = config->menuBar()->addMenu(u"&Program"_qs);
        program->setObjectName(u"Program1"_qs);
        program->addAction(u"&New Program"_qs)->setObjectName(u"NewProgram1"_qs);
        // The tab page carries the name tabProgram, but its caption is the tab text of the
        // QTabWidget. The test reads tabText, so the translation must land on the tab rather than
        // on the page.
        auto *pages = new QTabWidget;
        auto *page = new QWidget;
        page->setObjectName(u"tabProgram"_qs);
        pages->addTab(page, u"Program Details"_qs);
        config->setCentralWidget(pages);
        auto *layout = new QVBoxLayout(page);
        // Two labels stand for the page's captions; their names match the file's Label19 and
        // Label30 keys.
        for (const auto &[name, text] : {std::pair{u"Label19"_qs, u"License:"_qs},
                                         std::pair{u"Label30"_qs, u"Limitations:"_qs}}) {
            auto *label = new QLabel(text);
            label->setObjectName(name);
            layout->addWidget(label);
        }
        // Five English items, as many as the file's cboLicense.Items lists, so the check of count
        // and item 1 shows the list was replaced item by item.
        license->setObjectName(u"cboLicense"_qs);
        license->setEditable(true);
        license->addItems({u"Time-limited trial"_qs, u"Feature-limited demo"_qs, u"Freeware"_qs,
                           u"Nagware"_qs, u"Adware"_qs});
        layout->addWidget(license);

        sites->setObjectName(u"frmSites"_qs);
        sites->setWindowTitle(u"Site selector"_qs);
        sites->menuBar()->addMenu(u"&Navigate"_qs)->setObjectName(u"Navigate1"_qs);
        // The tool button has no caption here; its Hint key in the file must reach the tool tip.
        submit->setObjectName(u"ToolButton3"_qs);
        submit->setToolTip(u"Visit site submit page"_qs);
        sites->addToolBar(u"Tools"_qs)->addWidget(submit);
    }

    // Declared before license and submit, which are made from config.get() and sites.get() as they
    // are initialised. The windows then delete those children when the unique_ptrs delete the
    // windows.
    std::unique_ptr<QMainWindow> config = std::make_unique<QMainWindow>();
    std::unique_ptr<QMainWindow> sites = std::make_unique<QMainWindow>();
    QComboBox *license = new QComboBox(config.get());
    QToolButton *submit = new QToolButton(sites.get());
};

} // namespace

class TstTranslations : public QObject
{
    Q_OBJECT

private slots:
    void pathLists();
    void shippedFiles_data();
    void shippedFiles();
    void translatedFiles_data();
    void translatedFiles();
    void originalLanguageFile();
};

void TstTranslations::pathLists()
{
    QCOMPARE(LanguageWindows(), (QStringList{u"Form1"_qs, u"frmConfig"_qs, u"frmData"_qs, u"frmSites"_qs,
                                              u"frmOverview"_qs, u"AboutBox"_qs, u"HelpWindow"_qs}));
    // The number of paths per window, in the order of the list above. Every shipped file must hold
    // as many Translations keys as these add up to, so changing a window's list changes this count
    // and those files.
    const QList<int> sizes = {55, 73, 1, 28, 19, 6, 4};
    for (int i = 0; i < sizes.size(); ++i) {
        const QString window = LanguageWindows().at(i);
        QStringList paths = LanguagePaths(window);
        QCOMPARE(paths.size(), sizes.at(i));
        // The window's own caption always comes first.
        QCOMPARE(paths.first(), window + u".Caption"_qs);
        // removeDuplicates returns how many it removed, so 0 means each path occurs once.
        QCOMPARE(paths.removeDuplicates(), 0);
        for (const QString &p : paths)
            QVERIFY2(p.startsWith(window + u'.'), qPrintable(p));
    }
    const QStringList config = LanguagePaths(u"frmConfig"_qs);
    // The list keeps a fixed order rather than a sorted one, so these spot checks pin paths at
    // their positions.
    QCOMPARE(config.mid(11, 4), (QStringList{u"frmConfig.Label10.Caption"_qs, u"frmConfig.Label38.Caption"_qs,
                                             u"frmConfig.Label39.Caption"_qs, u"frmConfig.tabProgram.Caption"_qs}));
    QCOMPARE(config.mid(26, 3), (QStringList{u"frmConfig.Label22.Caption"_qs,
                                             u"frmConfig.dteTrialEndDate.Caption"_qs,
                                             u"frmConfig.Label23.Caption"_qs}));
    // filter matches the text .Items anywhere in a path; frmConfig has exactly these three list
    // properties.
    QCOMPARE(config.filter(u".Items"_qs), (QStringList{u"frmConfig.cboLicense.Items"_qs,
                                                      u"frmConfig.cboOS.Items"_qs,
                                                      u"frmConfig.cboInstall.Items"_qs}));
    QCOMPARE(config.at(59), u"frmConfig.ConfiguringKelsprint1.Caption"_qs);
    QCOMPARE(LanguagePaths(u"Form1"_qs).at(15), u"Form1.About1.Caption"_qs);
    QCOMPARE(LanguagePaths(u"frmSites"_qs).mid(7, 3),
             (QStringList{u"frmSites.ToolBar1.Caption"_qs, u"frmSites.ToolButton1.Hint"_qs,
                          u"frmSites.ToolButton1.Caption"_qs}));
    // frmconfig with a lower-case c gives no paths at all.
    QVERIFY(LanguagePaths(u"frmconfig"_qs).isEmpty());
}

void TstTranslations::shippedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("locale");
    // The French display name holds ç, which the file name Francais lacks, so the name cannot come
    // from the file name alone.
    QTest::newRow("German") << "Deutsch.lng" << "Deutsch" << "de";
    QTest::newRow("French") << "Francais.lng" << "Français" << "fr";
    QTest::newRow("English, the way back") << "English.lng" << "English" << "en";
}

void TstTranslations::shippedFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, displayName);
    QFETCH(QString, locale);
    // QS_APP_DIR must name the folder holding the shipped files; if it is unset,
    // qEnvironmentVariable gives an empty string and the path becomes /name, which fails to open.
    const QString path = qEnvironmentVariable("QS_APP_DIR") + u'/' + name;
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    // Decoding the whole file at once lets hasError report any invalid byte, which is how a file
    // in another encoding fails.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(f.readAll());
    QVERIFY2(!utf8.hasError(), "not UTF-8");

    // Each listed path and message key exactly once, and nothing else.
    const QMap<QString, QStringList> keys = keysBySection(text);
    // QMap keeps its keys sorted, so the file may order its sections freely. A key before the
    // first header would add an empty section name, which sorts first and fails this check.
    QCOMPARE(keys.keys(), (QStringList{u"Language"_qs, u"Messages"_qs, u"Translations"_qs}));
    // The Language section holds exactly Name and Locale, in that order.
    QCOMPARE(keys[u"Language"_qs], (QStringList{u"Name"_qs, u"Locale"_qs}));
    QCOMPARE(LanguageDisplayName(path), displayName);
    QCOMPARE(LanguageLocaleName(path), locale);
    const QStringList paths = allPaths();
    const QStringList translations = keys[u"Translations"_qs];
    const QStringList messages = keys[u"Messages"_qs];
    // Equal sizes together with equal sets mean no key is written twice and none is missing, given
    // that the reference lists hold each key once.
    QCOMPARE(translations.size(), paths.size());
    QCOMPARE(messages.size(), kMessageKeys.size());
    QCOMPARE(QSet<QString>(translations.begin(), translations.end()), QSet<QString>(paths.begin(), paths.end()));
    QCOMPARE(QSet<QString>(messages.begin(), messages.end()),
             QSet<QString>(kMessageKeys.begin(), kMessageKeys.end()));

    // Read as the program reads them: every text present, lists as long as the English ones.
    const TIniFile ini(path);
    for (const QString &p : paths)
        QVERIFY2(!ini.readString(u"Translations"_qs, p, {}).isEmpty(), qPrintable(p));
    for (const QString &m : kMessageKeys)
        QVERIFY2(!ini.readString(u"Messages"_qs, m, {}).isEmpty(), qPrintable(m));
    // Item counts of the English lists. A translated item must not itself hold ;, since the text
    // is split on it.
    const QList<std::pair<QString, int>> lists = {
        {u"frmConfig.cboLicense.Items"_qs, 5}, {u"frmConfig.cboOS.Items"_qs, 8}, {u"frmConfig.cboInstall.Items"_qs, 3}};
    // Both status filter lists have four items.
    for (const QString &filter : {u"frmSites.cboStatusFilter.Items"_qs, u"frmOverview.cboFilter.Items"_qs})
        QCOMPARE(ini.readString(u"Translations"_qs, filter, {}).split(u';').size(), 4);
    for (const auto &[p, count] : lists)
        QCOMPARE(ini.readString(u"Translations"_qs, p, {}).split(u';').size(), count);
}

void TstTranslations::translatedFiles_data()
{
    QTest::addColumn<QString>("name");
    // Entries are written in the form BareText returns, so they are compared with its output as
    // they stand.
    QTest::addColumn<QStringList>("same"); // texts the language writes as English does
    const QStringList everywhere{u"quorvane submit"_qs, u"ok"_qs, u"version"_qs, u"index"_qs,
                                 u"freeware"_qs, u"nagware"_qs, u"adware"_qs, u"windows 95/98/nt"_qs};
    QTest::newRow("German") << u"Deutsch.lng"_qs
                            << everywhere + QStringList{u"build"_qs, u"website"_qs, u"problem"_qs, u"bytes"_qs};
    QTest::newRow("French") << u"Francais.lng"_qs
                            << everywhere + QStringList{u"configuration"_qs, u"site"_qs, u"sites"_qs, u"contact"_qs,
                                                        u"limitations"_qs, u"installation"_qs};
}

// Every text of a translated file differs from the English one, and French
// puts a no-break space before ":", "?", "!" and ";".
void TstTranslations::translatedFiles()
{
    QFETCH(QString, name);
    QFETCH(QStringList, same);
    const TIniFile english(qEnvironmentVariable("QS_APP_DIR") + u"/English.lng"_qs);
    const TIniFile translated(qEnvironmentVariable("QS_APP_DIR") + u'/' + name);
    QStringList untranslated;
    QStringList spacing;
    // A key counts as untranslated when its bare text equals the English bare text, holds at least
    // one word character and is not listed in same. A text of punctuation only, or one missing
    // from both files, is not flagged here; shippedFiles catches missing texts.
    const auto check = [&](const QString &section, const QString &key) {
        const QString text = translated.readString(section, key, {});
        const QString own = BareText(text);
        if (own == BareText(english.readString(section, key, {})) && own.contains(QRegularExpression(u"\\w"_qs))
            && !same.contains(own))
            untranslated << key;
        // The spacing rule applies only to French. It skips lists and file filters, whose ;
        // separates items or patterns, as in a filter with *.html;*.htm.
        if (name != u"Francais.lng"_qs || key.endsWith(u".Items"_qs) || text.contains(u'|'))
            return;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool ends = i + 1 == text.size() || text[i + 1] == u' ';
            if (QStringView(u":?!;").contains(text[i]) && ends && (i == 0 || text[i - 1] != QChar(0xa0)))
                spacing << key + u'=' + text;
        }
    };
    for (const QString &p : allPaths())
        check(u"Translations"_qs, p);
    for (const QString &m : kMessageKeys)
        check(u"Messages"_qs, m);
    // All problems are collected first and joined, so one run lists every offending key.
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
    QVERIFY2(spacing.isEmpty(), qPrintable(spacing.join(u'\n')));
}

void TstTranslations::originalLanguageFile()
{
    TScratchDir dir;
    TScriptedDialogs dialogs;
    // kOriginalFile is written as raw bytes; the non-ASCII bytes must come out as the characters
    // in the expected UTF-8 strings below.
    dir.write(u"Deutsch.lng"_qs, kOriginalFile);

    TOriginalWindows w;
    for (QMainWindow *window : {w.config.get(), w.sites.get()}) {
        // Each window gets its own TLanguage child. Properties limits the keys applied to that
        // window's paths, and the ; separator splits cboLicense.Items into items. All three are
        // set before ApplyLanguage reads the file.
        auto *lang = new TLanguage(window);
        lang->setSeparator(u";"_qs);
        lang->Properties = LanguagePaths(window->objectName());
        lang->LanguageFile = AppDir() + u"Deutsch.lng"_qs;
        lang->ApplyLanguage();
    }

    QCOMPARE(w.config->windowTitle(), u"Einstellungen"_qs);
    QCOMPARE(w.config->findChild<QMenu *>(u"File1"_qs)->title(), u"&Datei"_qs);
    QCOMPARE(w.config->findChild<QAction *>(u"Exit1"_qs)->text(), u"&Beenden"_qs);
    QCOMPARE(w.config->findChild<QMenu *>(u"Program1"_qs)->title(), u"&Programm"_qs);
    QCOMPARE(w.config->findChild<QAction *>(u"NewProgram1"_qs)->text(), u"&Neues Programm"_qs);
    QCOMPARE(w.config->findChild<QTabWidget *>()->tabText(0), u"Programmdaten"_qs);
    QCOMPARE(w.config->findChild<QLabel *>(u"Label19"_qs)->text(), u"Lizenz:"_qs);
    QCOMPARE(w.config->findChild<QLabel *>(u"Label30"_qs)->text(), QString::fromUtf8("Einschränkungen:"));
    // The combo box still holds five items after the list was applied.
    QCOMPARE(w.license->count(), 5);
    QCOMPARE(w.license->itemText(1), QString::fromUtf8("Funktionsbeschränkte Demo"));
    QCOMPARE(w.sites->windowTitle(), u"Website-Auswahl"_qs);
    QCOMPARE(w.sites->findChild<QMenu *>(u"Navigate1"_qs)->title(), u"&Navigieren"_qs);
    QCOMPARE(w.submit->toolTip(), QString::fromUtf8("Einreichungsseite öffnen"));

    // The main window's component answers TranslateMsg, unless the setting is exactly "English".
    auto *mainLang = w.config->findChild<TLanguage *>(u"Language1"_qs);
    // TranslateMsg now goes through the configuration window's TLanguage, which answers from the
    // file's Messages section.
    SetMessageLookup([mainLang](const QString &text) { return mainLang->Msg(text); });
    TConfig config;
    AppConfig = &config;
    config.Language = u"Deutsch"_qs;
    // A key found in the file comes back translated; one the file lacks comes back unchanged.
    QCOMPARE(TranslateMsg(u"Add program"_qs), QString::fromUtf8("Programm hinzufügen"));
    QCOMPARE(TranslateMsg(u"Enter new program name:"_qs), u"Enter new program name:"_qs);
    // The failure dialog of LaunchUrl takes both its caption and its text from the file.
    QVERIFY(!LaunchUrl(QString(), false));
    QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8("Startfehler|Der Browser läßt sich nicht starten")});
    config.Language = u"english"_qs;
    QCOMPARE(TranslateMsg(u"Launch Error"_qs), u"Startfehler"_qs);
    config.Language = u"English"_qs;
    QCOMPARE(TranslateMsg(u"Launch Error"_qs), u"Launch Error"_qs);
    // AppConfig points at the local config, so it is cleared before config goes out of scope.
    AppConfig = nullptr;
    SetMessageLookup({});
}

QTEST_MAIN(TstTranslations)
#include "tst_translations.moc"
