/*
 * Builds the help window from the HTML pages in a folder. THelpIndex reads index.html, follows its
 * links to collect each page's title and keywords, and resolves every page to a translated copy
 * when the chosen locale's subfolder has one. THelpWindow fills a contents list and a keyword list
 * from that index and shows pages in a browser whose every navigation passes through
 * pageInLanguage. When setLanguage gets a new locale, it rebuilds the index and the lists.
 * HelpWindow creates one window lazily and keeps it in a guarded pointer, and both HelpWindow and
 * UpdateHelpLanguage bring it to QtLanguageLocale before it is used.
 */
#include "helpwindow.h"

#include "appdir.h"
#include "qtlanguage.h"
#include "textfile.h"
#include "windowlanguage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

const QString kIndexPage = QStringLiteral("index.html");

QString readPage(const QString &path)
{
    // Any exception from ReadTextFile becomes an empty string, so pageInfo falls back to the file
    // name as the title and finds no keywords.
    try {
        return ReadTextFile(path);
    } catch (const std::exception &) {
        return {}; // a missing page simply has no title or keywords
    }
}

// The title is the first <title> content, matched lazily across lines and trimmed. Keywords come
// only from a meta tag written with name before content and in double quotes; they are split on
// ';' with empty parts dropped, and each is trimmed. For example, content="upload; PAD;;forms"
// gives upload, PAD and forms.
THelpIndex::Page pageInfo(const QString &file, const QString &html)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression keywords(
        QStringLiteral("<meta\\s+name=\"keywords\"\\s+content=\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);
    THelpIndex::Page page{file, title.match(html).captured(1).trimmed(), {}};
    for (const QString &k : keywords.match(html).captured(1).split(u';', Qt::SkipEmptyParts))
        page.keywords << k.trimmed();
    // An empty title, which includes an unreadable page, is replaced by the file name, so the
    // contents list never shows a blank entry.
    if (page.title.isEmpty())
        page.title = file;
    return page;
}

// Every link a page follows goes through setSource, where it can be turned
// to the page in the chosen language.
class THelpBrowser final : public QTextBrowser
{
public:
    // When unset, doSetSource passes the address through unchanged.
    std::function<QUrl(const QUrl &)> map;

protected:
    // Both setSource calls and followed links reach this override, so mapping here covers pages
    // opened from the lists and pages reached by clicking.
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override
    {
        QTextBrowser::doSetSource(map ? map(name) : name, type);
    }
};

} // namespace

// The locale's full name (such as "de_AT") is tried first, then the bare language code ("de"); the
// first one that is an existing directory wins. An empty locale, or one that QLocale reads as C,
// leaves m_languageFolder empty, which means English only.
THelpIndex::THelpIndex(const QString &folder, const QString &locale)
    : m_folder(folder)
    , m_locale(locale)
{
    // The folder's name comes from Qt's own name of the locale, never from
    // the text a language file gives.
    const QLocale language(locale);
    if (!locale.isEmpty() && language.language() != QLocale::C) {
        for (const QString &name : {language.name(), QLocale::languageToCode(language.language())}) {
            if (QFileInfo(QDir(folder).filePath(name)).isDir()) {
                m_languageFolder = QDir(folder).filePath(name);
                break;
            }
        }
    }

    // Only hrefs to .html files that contain no '#' and no ':' count, so anchors and addresses
    // with a scheme are skipped. Pages enter the contents in the order of their first link in
    // index.html.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+\\.html)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    // The index is read through pagePath, so a translated index.html decides both the contents
    // order and the titles.
    const QString index = readPage(pagePath(kIndexPage));
    m_pages << pageInfo(kIndexPage, index);
    for (auto it = link.globalMatch(index); it.hasNext();) {
        const QString file = it.next().captured(1);
        // This skips duplicate links and links back to index.html, which is already the first
        // entry.
        const bool known = std::any_of(m_pages.cbegin(), m_pages.cend(),
                                       [&file](const Page &p) { return p.file == file; });
        if (!known)
            m_pages << pageInfo(file, readPage(pagePath(file)));
    }
}

// The translated copy is used only when it exists as a file; otherwise the path in the main folder
// is returned whether or not that file exists.
QString THelpIndex::pagePath(const QString &file) const
{
    if (!m_languageFolder.isEmpty()) {
        const QString translated = QDir(m_languageFolder).filePath(file);
        if (QFileInfo(translated).isFile())
            return translated;
    }
    return QDir(m_folder).filePath(file);
}

QList<QPair<QString, QString>> THelpIndex::keywords() const
{
    QList<QPair<QString, QString>> out;
    for (const Page &p : m_pages) {
        for (const QString &k : p.keywords)
            out.append({k, p.file});
    }
    // The sort is stable and ignores case, so keywords that compare equal keep the contents order
    // of their pages. For example, "pad" from index.html stays before "PAD" from a later page, and
    // both entries remain.
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    return out;
}

// The context numbers 30, 40 and 50 each lead to one page. Any other number gives an empty string,
// and showContext then opens the contents instead.
QString THelpIndex::pageForContext(int context)
{
    switch (context) {
    case 30:
        return QStringLiteral("selectors.html");
    case 40:
        return QStringLiteral("configuration.html");
    case 50:
        return QStringLiteral("overview.html");
    default:
        return {};
    }
}

// m_index starts without a locale, which means English; HelpWindow or setLanguage then switches
// it.
THelpWindow::THelpWindow(const QString &folder, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_index(folder)
    , m_tabs(new QTabWidget)
    , m_contents(new QListWidget)
    , m_keywordEdit(new QLineEdit)
    , m_keywordList(new QListWidget)
    , m_browser(new THelpBrowser)
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing the main window ends the program, also while help is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The title ends with the product name, which the window system adds to a
    // title that does not.
    setWindowTitle(QStringLiteral("Help \u2013 Quorvane Submit"));
    resize(760, 520);

    // The lists already exist here because they are created in the initializer list, so they can
    // be filled before they are placed in the tabs.
    fillLists();

    auto *indexPage = new QWidget;
    auto *indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    m_keywordEdit->setPlaceholderText(QStringLiteral("Type a keyword"));
    indexLayout->addWidget(m_keywordEdit);
    indexLayout->addWidget(m_keywordList);
    // Named, so that the language files reach the texts.
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_contents->setObjectName(QStringLiteral("tabContents"));
    indexPage->setObjectName(QStringLiteral("tabIndex"));
    m_keywordEdit->setObjectName(QStringLiteral("edtKeyword"));
    m_keywordList->setObjectName(QStringLiteral("lstKeywords"));
    m_browser->setObjectName(QStringLiteral("Browser1"));
    m_tabs->addTab(m_contents, QStringLiteral("Contents"));
    m_tabs->addTab(indexPage, QStringLiteral("Index"));

    // Relative names that the browser cannot resolve otherwise are also looked up in the English
    // folder.
    m_browser->setSearchPaths({folder});
    // Links with a non-local scheme open in the desktop's browser instead of replacing the help
    // page.
    m_browser->setOpenExternalLinks(true);
    // The cast holds because m_browser was created as a THelpBrowser above. The browser becomes a
    // child of this window through the splitter and layout, so it does not outlive the captured
    // this.
    static_cast<THelpBrowser *>(m_browser)->map = [this](const QUrl &url) { return pageInLanguage(url); };

    auto *split = new QSplitter;
    split->addWidget(m_tabs);
    split->addWidget(m_browser);
    // Only the browser pane has a stretch factor, so when the window is resized the extra width
    // goes to the page.
    split->setStretchFactor(1, 3);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(split);

    // Each item carries its page's file name in Qt::UserRole; a null item is ignored.
    auto open = [this](QListWidgetItem *item) {
        if (item)
            showPage(item->data(Qt::UserRole).toString());
    };
    connect(m_contents, &QListWidget::itemClicked, this, open);
    connect(m_keywordList, &QListWidget::itemClicked, this, open);
    connect(m_keywordList, &QListWidget::itemActivated, this, open);
    connect(m_keywordEdit, &QLineEdit::textChanged, this, &THelpWindow::filterKeywords);
    // Return opens the first visible keyword, which is the first match in sorted order. When no
    // keyword is visible, nothing happens.
    connect(m_keywordEdit, &QLineEdit::returnPressed, this, [this, open] {
        for (int i = 0; i < m_keywordList->count(); ++i) {
            if (!m_keywordList->item(i)->isHidden())
                return open(m_keywordList->item(i));
        }
    });

    // F1 here opens the contents.
    auto *contents = new QAction(this);
    contents->setShortcut(Qt::Key_F1);
    connect(contents, &QAction::triggered, this, &THelpWindow::showContents);
    addAction(contents);

    // This runs last, after every widget has been given the object name the language files look
    // for.
    ApplyChosenLanguage(WindowLanguage(this));
}

void THelpWindow::fillLists()
{
    // Both lists are cleared first so that setLanguage can call this again without duplicating
    // entries.
    m_contents->clear();
    m_keywordList->clear();
    for (const THelpIndex::Page &p : m_index.pages()) {
        auto *item = new QListWidgetItem(p.title, m_contents);
        item->setData(Qt::UserRole, p.file);
    }
    for (const auto &[keyword, file] : m_index.keywords()) {
        auto *item = new QListWidgetItem(keyword, m_keywordList);
        item->setData(Qt::UserRole, file);
    }
}

void THelpWindow::setLanguage(const QString &locale)
{
    // The locale strings are compared as given, so HelpWindow's call on every use rebuilds nothing
    // while the language stays the same.
    if (locale == m_index.locale())
        return;
    m_index = THelpIndex(m_index.folder(), locale);
    fillLists();
    // Refilling made every keyword visible again, so the current filter text is applied once more.
    filterKeywords(m_keywordEdit->text());
    // Reloading the same address sends it back through doSetSource, which swaps in the page of the
    // new language.
    if (!m_browser->source().isEmpty())
        m_browser->setSource(m_browser->source());
}

QUrl THelpWindow::pageInLanguage(const QUrl &url) const
{
    // Only local files in the help folder or one level below it, such as a language subfolder, are
    // remapped. For example, with root /h, the address /h/de/overview.html has folder /h/de, whose
    // parent is /h, so it maps to pagePath("overview.html"): /h/fr/overview.html for fr when that
    // file exists, else /h/overview.html.
    if (!url.isLocalFile())
        return url;
    // A page of the help, English or of any language, is shown in the
    // language chosen; anything else the pages link to stays as it is.
    const QFileInfo page(url.toLocalFile());
    const QString root = QDir(m_index.folder()).absolutePath();
    const QString folder = QDir::cleanPath(page.absolutePath());
    if (folder != root && QFileInfo(folder).absolutePath() != root)
        return url;
    QUrl out = QUrl::fromLocalFile(m_index.pagePath(page.fileName()));
    // The fragment is kept so that an anchor still scrolls to its place in the translated page.
    out.setFragment(url.fragment());
    return out;
}

void THelpWindow::filterKeywords(const QString &text)
{
    QListWidgetItem *first = nullptr;
    for (int i = 0; i < m_keywordList->count(); ++i) {
        QListWidgetItem *item = m_keywordList->item(i);
        // The text is trimmed, and the match is a case-insensitive substring test, so an empty or
        // blank text shows every keyword.
        const bool match = item->text().contains(text.trimmed(), Qt::CaseInsensitive);
        item->setHidden(!match);
        if (match && !first)
            first = item;
    }
    // The first match becomes the current item; with no match, none is current.
    m_keywordList->setCurrentItem(first);
}

void THelpWindow::showPage(const QString &file)
{
    // The address is always built in the main folder; the browser's map then picks the translated
    // copy.
    m_browser->setSource(QUrl::fromLocalFile(QDir(m_index.folder()).filePath(file)));
    bringUp();
}

void THelpWindow::bringUp()
{
    // While a selector is shown, the help stays on top too, so it does not
    // open under it.
    bool onTopShown = false;
    for (const QWidget *w : QApplication::topLevelWidgets())
        onTopShown = onTopShown || (w != this && w->isVisible() && w->windowFlags() & Qt::WindowStaysOnTopHint);
    // The flag is changed only when it differs, because changing window flags hides a visible
    // window; the show() below displays it again in either case.
    if (onTopShown != bool(windowFlags() & Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, onTopShown);
    show();
    raise();
    activateWindow();
}

void THelpWindow::showContents()
{
    m_tabs->setCurrentIndex(0);
    showPage(kIndexPage);
}

void THelpWindow::showKeywordSearch(const QString &keyword)
{
    m_tabs->setCurrentIndex(1);
    // The list is also filtered directly, so it matches the keyword even when the edit's text did
    // not change.
    m_keywordEdit->setText(keyword);
    filterKeywords(keyword);
    bringUp();
    m_keywordEdit->setFocus();
}

void THelpWindow::showContext(int context)
{
    const QString page = THelpIndex::pageForContext(context);
    if (page.isEmpty())
        showContents();
    else
        showPage(page);
}

namespace {

// The QPointer becomes null when the window is deleted, so a later HelpWindow call creates a new
// one.
QPointer<THelpWindow> s_helpWindow;

} // namespace

THelpWindow *HelpWindow()
{
    if (!s_helpWindow) {
        // The window has no parent, so it is a top-level window of its own.
        s_helpWindow = new THelpWindow(ShareDir() + QStringLiteral("help/"));
        // Gone with the loop, before the windows' owner data is torn down.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, s_helpWindow, [] { delete s_helpWindow; });
    }
    // The language is reapplied on every call; setLanguage returns at once when nothing has
    // changed.
    s_helpWindow->setLanguage(QtLanguageLocale());
    return s_helpWindow;
}

void UpdateHelpLanguage()
{
    if (s_helpWindow)
        s_helpWindow->setLanguage(QtLanguageLocale());
}
