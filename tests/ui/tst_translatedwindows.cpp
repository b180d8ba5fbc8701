#include "aboutbox.h"
#include "appdir.h"
#include "captions.h"
#include "config.h"
#include "datafixture.h"
#include "datagrid.h"
#include "datarows.h"
#include "dm.h"
#include "fconfig.h"
#include "fdatasel.h"
#include "fieldregistry.h"
#include "fmain.h"
#include "foverview.h"
#include "fsites.h"
#include "helpwindow.h"
#include "language.h"
#include "pathlists.h"
#include "qtdialogs.h"
#include "qtlanguage.h"
#include "shipped.h"
#include "translatemsg.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWebEngineView>
#include <functional>
#include <memory>

namespace {

// What every window shows, by where it is shown ("frmConfig/File1/Exit1"),
// and what is wrong with the way it is shown.
struct TShown
{
    QMap<QString, QString> texts;
    QStringList sharedAccessKeys; // two items of one menu with the same key
    QStringList richLabels;       // labels that would render markup
};

// Qt's own parts of a widget (scroll bars, a tab bar's buttons, a menu
// bar's extension) carry no text of ours; the pages of a tab widget and the
// inside of a scroll area do.
bool qtsOwn(const QObject *o)
{
    const QString name = o->objectName();
    if (name.startsWith(u"_q_"_qs))
        return true;
    return name.startsWith(u"qt_"_qs) && name != u"qt_scrollarea_viewport"_qs
        && name != u"qt_tabwidget_stackedwidget"_qs;
}

// Widgets whose inside shows the user's data or Qt's own texts: the items of
// an address or program list, the page, the calendar, the help pages' titles.
bool walkedInto(const QObject *o)
{
    return !qobject_cast<const QComboBox *>(o) && !qobject_cast<const QWebEngineView *>(o)
        && !qobject_cast<const QAbstractSpinBox *>(o) && !qobject_cast<const QListWidget *>(o)
        && !qobject_cast<const QHeaderView *>(o);
}

bool separateWindow(const QObject *o)
{
    const auto *w = qobject_cast<const QWidget *>(o);
    return w && w->isWindow() && w->windowType() != Qt::Popup;
}

class TWalker
{
public:
    TShown shown;

    void walk(QObject *o, const QString &where)
    {
        if (auto *w = qobject_cast<QWidget *>(o))
            widgetTexts(w, where);
        if (auto *a = qobject_cast<QAction *>(o); a && !a->isSeparator()) {
            add(where, a->text());
            add(where + u":tip"_qs, a->toolTip());
        }
        if (auto *bar = qobject_cast<QMenuBar *>(o))
            checkKeys(where, bar->actions());
        if (auto *menu = qobject_cast<QMenu *>(o))
            checkKeys(where, menu->actions());
        if (!walkedInto(o))
            return;
        const QObjectList children = o->children();
        for (qsizetype i = 0; i < children.size(); ++i) {
            QObject *child = children.at(i);
            // The Language menu lists the languages by their own names; a
            // dialog opened from the window is walked as a window of its own.
            if (qtsOwn(child) || child->objectName().startsWith(u"Language_"_qs) || separateWindow(child))
                continue;
            const QString name = child->objectName().isEmpty()
                                     ? QString::fromLatin1(child->metaObject()->className()) + u'#' + QString::number(i)
                                     : child->objectName();
            walk(child, where + u'/' + name);
        }
    }

    // Alt and a letter that a shortcut or a label's access key takes in the
    // window never reaches the menu bar.
    void checkMenuBarKeys(QWidget *window)
    {
        QMenuBar *bar = window->findChild<QMenuBar *>();
        if (!bar)
            return;
        QMap<QChar, QString> taken;
        for (const QAction *a : window->findChildren<QAction *>()) {
            const auto *owner = qobject_cast<const QWidget *>(a->parent());
            for (const QKeySequence &key : a->shortcuts()) {
                if (owner && owner->window() == window && key.count() == 1
                    && key[0].keyboardModifiers() == Qt::AltModifier)
                    taken.insert(QChar(key[0].key()).toLower(), key.toString());
            }
        }
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            if (label->window() == window && label->buddy() && !AccessKey(label->text()).isNull())
                taken.insert(AccessKey(label->text()), label->text());
        }
        for (const QAction *a : bar->actions()) {
            const QChar key = AccessKey(a->text());
            if (!key.isNull() && taken.contains(key))
                shown.sharedAccessKeys << window->objectName() + u": "_qs + taken.value(key) + u" / "_qs + a->text();
        }
    }

private:
    void add(const QString &where, const QString &text)
    {
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); }))
            shown.texts.insert(where, text);
    }

    void widgetTexts(QWidget *w, const QString &where)
    {
        if (w->isWindow() || qobject_cast<QToolBar *>(w))
            add(where + u":title"_qs, w->windowTitle());
        add(where + u":tip"_qs, w->toolTip());
        if (auto *label = qobject_cast<QLabel *>(w)) {
            add(where, label->text());
            // Status texts and counts come later; the label decides then.
            if (label->textFormat() != Qt::PlainText)
                shown.richLabels << where;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(where, button->text());
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            add(where + u":placeholder"_qs, edit->placeholderText());
        if (auto *menu = qobject_cast<QMenu *>(w))
            add(where, menu->title());
        if (auto *group = qobject_cast<QGroupBox *>(w))
            add(where, group->title());
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(where + u":tab"_qs + QString::number(i), tabs->tabText(i));
                add(where + u":tabtip"_qs + QString::number(i), tabs->tabToolTip(i));
            }
        }
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                add(where + u":item"_qs + QString::number(i), combo->itemText(i));
        }
        if (auto *grid = qobject_cast<TDataGrid *>(w)) {
            for (int row = 0; row < grid->rowCount(); ++row) {
                add(where + u":heading"_qs + QString::number(row), grid->heading(row));
                add(where + u":headingtip"_qs + QString::number(row),
                    grid->item(row, TDataGrid::HeadingColumn)->toolTip());
            }
        } else if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
            for (int i = 0; i < tree->columnCount(); ++i)
                add(where + u":column"_qs + QString::number(i), tree->headerItem()->text(i));
        } else if (auto *view = qobject_cast<QTableView *>(w); view && !view->horizontalHeader()->isHidden()) {
            for (int i = 0; i < view->model()->columnCount(); ++i)
                add(where + u":column"_qs + QString::number(i),
                    view->model()->headerData(i, Qt::Horizontal).toString());
        }
    }

    void checkKeys(const QString &where, const QList<QAction *> &items)
    {
        QMap<QChar, QString> used;
        for (const QAction *a : items) {
            const QChar key = AccessKey(a->text());
            if (a->isSeparator() || key.isNull())
                continue;
            if (used.contains(key))
                shown.sharedAccessKeys << where + u": "_qs + used.value(key) + u" / "_qs + a->text();
            used.insert(key, a->text());
        }
    }
};

// Opens every window of the program in the language, as the program opens
// them, and hands each to look.
void forEachWindow(const QString &language, const std::function<void(QWidget *)> &look)
{
    AppConfig->Language = language;
    TForm1 form;
    TfrmData data;
    TfrmSites sites;
    auto config = std::make_unique<TfrmConfig>(&form);
    TAboutBox about;
    THelpWindow help(ShareDir() + u"help/"_qs);
    TfrmOverview overview;
    for (QWidget *window :
         std::initializer_list<QWidget *>{&form, &data, &sites, config.get(), &about, &help, &overview})
        look(window);
}

// Walks what every window shows in the language.
TShown windowsIn(const QString &language)
{
    TWalker walker;
    forEachWindow(language, [&walker](QWidget *window) {
        walker.walk(window, window->objectName());
        walker.checkMenuBarKeys(window);
    });
    return walker.shown;
}

// Texts that a language writes as English does: names, and words the
// language has taken over.
const QStringList kSameEverywhere = {
    u"quorvane submit"_qs, u"ok"_qs, u"freeware"_qs, u"nagware"_qs, u"adware"_qs, u"dos"_qs, u"linux"_qs,
    u"palmos"_qs, u"macintosh"_qs, u"windows"_qs, u"windows nt"_qs, u"windows 95/98/nt"_qs, u"version"_qs,
    u"index"_qs,
};
const QMap<QString, QStringList> kSameIn = {
    {u"Deutsch"_qs, {u"website"_qs, u"build"_qs, u"problem"_qs}},
    {u"Francais"_qs, {u"configuration"_qs, u"site"_qs, u"sites"_qs, u"contact"_qs, u"limitations"_qs}},
};

// A tool tip as Qt shows it: text that looks like markup is rendered.
QString shownToolTip(const QString &tip)
{
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}


// The texts of the window that are cut short: a label or button narrower
// than its text, a drop-down of the program's own items narrower than its
// widest item, a heading of the data selector wider than its column. Each
// page of a tab widget is looked at in turn.
QStringList cutTexts(QWidget *window)
{
    const QStringList paths = LanguagePaths(window->objectName());
    QStringList cut;
    const auto check = [&](QWidget *w) {
        if (!w->isVisible() || w->window() != window)
            return;
        const auto note = [&](const QString &text, int width, int needed) {
            if (width < needed)
                cut << QStringLiteral("%1/%2 \"%3\": %4 < %5")
                           .arg(window->objectName(), w->objectName(), text)
                           .arg(width)
                           .arg(needed);
        };
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap()
            && label->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored)
            note(label->text(), label->width(), label->sizeHint().width());
        auto *tool = qobject_cast<QToolButton *>(w);
        if (auto *button = qobject_cast<QAbstractButton *>(w);
            button && !(tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)) {
            int needed = button->sizeHint().width();
            // A push button's hint has a least width for short texts ("...").
            if (qobject_cast<QPushButton *>(w)) {
                const int frame = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                                  + button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
                needed = qMin(needed, button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width()
                                          + 2 * frame);
            }
            note(button->text(), button->width(), needed);
        }
        if (auto *combo = qobject_cast<QComboBox *>(w);
            combo && paths.contains(combo->objectName() + u".Items"_qs))
            note(combo->itemText(0), combo->width(), combo->sizeHint().width());
        if (auto *grid = qobject_cast<TDataGrid *>(w)) {
            for (int row = 0; row < grid->rowCount(); ++row)
                note(grid->heading(row), grid->columnWidth(TDataGrid::HeadingColumn),
                     grid->fontMetrics().horizontalAdvance(grid->heading(row)));
        }
    };
    const auto checkAll = [&] {
        QApplication::processEvents();
        for (QWidget *w : window->findChildren<QWidget *>())
            check(w);
    };
    checkAll();
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        for (int i = 1; i < tabs->count(); ++i) {
            if (tabs->isTabVisible(i)) {
                tabs->setCurrentIndex(i);
                checkAll();
            }
        }
    }
    cut.removeDuplicates();
    return cut;
}
} // namespace

class TstTranslatedWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyTextTranslated_data();
    void everyTextTranslated();
    void englishFileGivesTheProgramsOwnTexts();
    void accessKeysAndPlainLabels_data();
    void accessKeysAndPlainLabels();
    void markupInAFileIsShownAsTyped();
    void boxesShowTextAsTyped_data();
    void boxesShowTextAsTyped();
    void textsFitAtTheDefaultSize_data();
    void textsFitAtTheDefaultSize();
    void fileDialogFollowsTheLanguage();

private:
    std::unique_ptr<TDataFixture> m_data;
    std::unique_ptr<TDM1> m_dm;
};

void TstTranslatedWindows::init()
{
    m_data = std::make_unique<TDataFixture>();
    m_data->config.Load();
    for (const QString &name : {u"Deutsch.lng"_qs, u"Francais.lng"_qs, u"English.lng"_qs})
        QVERIFY(QFile::copy(ShippedFile(name), m_data->dir.file(name)));
    m_dm = std::make_unique<TDM1>();
}

void TstTranslatedWindows::cleanup()
{
    m_dm.reset();
    m_data.reset();
}

void TstTranslatedWindows::everyTextTranslated_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("German") << u"Deutsch"_qs;
    QTest::newRow("French") << u"Francais"_qs;
}

void TstTranslatedWindows::everyTextTranslated()
{
    QFETCH(QString, language);
    const TShown english = windowsIn(u"English"_qs);
    const TShown translated = windowsIn(language);
    QCOMPARE(translated.texts.keys(), english.texts.keys());
    QVERIFY(english.texts.size() > 100);

    QStringList same = kSameEverywhere + kSameIn.value(language);
    // PAD's own values (release status, category) are written as the PAD
    // format names them, in every language.
    for (const TField &f : Fields)
        if (f.items && f.pad[0] && PadListItems(f.pad[0]) == f.items())
            for (const QString &item : f.items())
                same << BareText(item);
    QStringList untranslated;
    for (auto it = english.texts.cbegin(); it != english.texts.cend(); ++it) {
        const QString text = BareText(translated.texts.value(it.key()));
        // Web addresses are the same in every language.
        if (text == BareText(it.value()) && !same.contains(text) && !text.contains(u"://"_qs))
            untranslated << it.key() + u": "_qs + it.value();
    }
    for (const QString &line : std::as_const(untranslated))
        qWarning().noquote() << line;
    QVERIFY2(untranslated.isEmpty(), "English texts left, listed above");
}

// English.lng, a starting point for a new language, brings back exactly
// the texts the program has without a language file.
void TstTranslatedWindows::englishFileGivesTheProgramsOwnTexts()
{
    QVERIFY(QFile::copy(ShippedFile(u"English.lng"_qs), m_data->dir.file(u"Englisch.lng"_qs)));
    const TShown english = windowsIn(u"English"_qs);
    const TShown fromFile = windowsIn(u"Englisch"_qs);
    QStringList differing;
    for (auto it = english.texts.cbegin(); it != english.texts.cend(); ++it) {
        if (fromFile.texts.value(it.key()) != it.value())
            differing << it.key() + u": "_qs + it.value() + u" / "_qs + fromFile.texts.value(it.key());
    }
    QVERIFY2(differing.isEmpty(), qPrintable(u"\n"_qs + differing.join(u'\n')));
}

void TstTranslatedWindows::accessKeysAndPlainLabels_data()
{
    QTest::addColumn<QString>("language");
    for (const char *name : {"English", "Deutsch", "Francais"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstTranslatedWindows::accessKeysAndPlainLabels()
{
    QFETCH(QString, language);
    const TShown shown = windowsIn(language);
    QVERIFY2(shown.sharedAccessKeys.isEmpty(), qPrintable(shown.sharedAccessKeys.join(u'\n')));
    QVERIFY2(shown.richLabels.isEmpty(), qPrintable(shown.richLabels.join(u'\n')));
    // The window system adds the product name to a title that does not end
    // with it: no title names it anywhere else.
    for (auto it = shown.texts.cbegin(); it != shown.texts.cend(); ++it) {
        if (it.key().endsWith(u":title"_qs) && it.value().contains(u"Quorvane Submit"_qs))
            QVERIFY2(it.value().endsWith(u"Quorvane Submit"_qs), qPrintable(it.key() + u": "_qs + it.value()));
    }
}

// A language file whose every text is marked up: each window shows the
// markup as typed, on labels and in tool tips.
void TstTranslatedWindows::markupInAFileIsShownAsTyped()
{
    QByteArray file = "[Translations]\n";
    for (const QString &window : LanguageWindows()) {
        for (const QString &path : LanguagePaths(window)) {
            if (!path.endsWith(u".Items"_qs))
                file += (path + u"=<b>"_qs + path + u"</b>\n"_qs).toUtf8();
        }
    }
    file += "[Messages]\n";
    for (int row = 0; row < DataRowCount; ++row) {
        if (row != DataSeparatorRow)
            file += (DataRowHeading(row) + u"=<i>"_qs + DataRowHeading(row) + u"</i>\n"_qs).toUtf8();
    }
    m_data->dir.write(u"Markup.lng"_qs, file);

    const TShown shown = windowsIn(u"Markup"_qs);
    QVERIFY(shown.richLabels.isEmpty());
    int marked = 0;
    for (auto it = shown.texts.cbegin(); it != shown.texts.cend(); ++it) {
        const QString text = it.key().endsWith(u"tip"_qs) || it.key().contains(u":headingtip"_qs)
                                 ? shownToolTip(it.value())
                                 : it.value();
        if (it.value().contains(u"b>"_qs) || it.value().contains(u"i>"_qs)) {
            ++marked;
            QVERIFY2(text.contains(u"<b>"_qs) || text.contains(u"<i>"_qs), qPrintable(it.key() + u": "_qs + text));
        }
    }
    QVERIFY(marked > 100);
    TfrmSites sites;
    QCOMPARE(shownToolTip(sites.ToolButton3->toolTip()), u"<b>frmSites.ToolButton3.Hint</b>"_qs);
}

void TstTranslatedWindows::boxesShowTextAsTyped_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"message", "question", "choose", "inputText"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// The real boxes, each answered by the key a user would press.
void TstTranslatedWindows::boxesShowTextAsTyped()
{
    QFETCH(QString, kind);
    const QString text = u"<b>Bold?</b> a < b"_qs;
    TQtDialogs dialogs;
    QList<Qt::TextFormat> formats; // of the labels that show the text
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !QApplication::focusWidget())
            return;
        answer.stop();
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == text)
                formats << label->textFormat();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    answer.start();
    if (kind == u"message"_qs)
        dialogs.message(u"Title"_qs, text, TDialogs::Icon::Warning);
    else if (kind == u"question"_qs)
        dialogs.question(u"Title"_qs, text);
    else if (kind == u"choose"_qs)
        dialogs.choose(u"Title"_qs, text, u"Go"_qs, u"Stay"_qs);
    else
        dialogs.inputText(u"Title"_qs, text, QString());
    QCOMPARE(formats, QList<Qt::TextFormat>{Qt::PlainText});
}

void TstTranslatedWindows::textsFitAtTheDefaultSize_data()
{
    accessKeysAndPlainLabels_data();
}

// Every window as the program first shows it, on the smallest screen it is
// made for (the test platform's 800x600).
void TstTranslatedWindows::textsFitAtTheDefaultSize()
{
    QFETCH(QString, language);
    QStringList cut;
    forEachWindow(language, [&cut](QWidget *window) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            cut << window->objectName() + u" was never shown"_qs;
        cut << cutTexts(window);
        window->hide();
    });
    QVERIFY2(cut.isEmpty(), qPrintable(u"\n"_qs + cut.join(u'\n')));
}

// Qt's own file dialog in French: a folder's type, a file's size and its
// date follow the language, not the system's formats or Qt's gaps.
void TstTranslatedWindows::fileDialogFollowsTheLanguage()
{
    const QString french = m_data->dir.file(u"Francais.lng"_qs);
    AppConfig->Language = u"Francais"_qs;
    UseQtLanguage(french);
    TLanguage messages(qApp);
    messages.LanguageFile = french;
    SetMessageLookup([&messages](const QString &t) { return messages.Msg(t); });
    QVERIFY(QDir(m_data->dir.path()).mkdir(u"sub"_qs));
    m_data->dir.write(u"file.txt"_qs, QByteArray(89, 'x'));
    const QDateTime modified = QFileInfo(m_data->dir.file(u"file.txt"_qs)).lastModified();
    const QString date = QLocale().toString(modified, QLocale::ShortFormat);

    QMap<QString, QStringList> rows; // name: size, type, date
    QString offered;
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *view = dialog ? dialog->findChild<QTreeView *>(u"treeView"_qs) : nullptr;
        if (!view || !QApplication::focusWidget() || view->model()->rowCount(view->rootIndex()) < 2)
            return; // the folder is still being read
        answer.stop();
        offered = dialog->findChild<QLineEdit *>(u"fileNameEdit"_qs)->text();
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            QStringList shown;
            for (int column = 0; column < 4; ++column)
                shown << view->model()->index(row, column, view->rootIndex()).data().toString();
            rows.insert(shown.takeFirst(), shown);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    answer.start();
    TQtDialogs dialogs;
    dialogs.saveFile(u"Title"_qs, m_data->dir.file(u"offered.txt"_qs), u"All Files|*"_qs);
    SetMessageLookup({});
    UseQtLanguage(QString());

    QCOMPARE(offered, u"offered.txt"_qs);
    QCOMPARE(rows.value(u"sub"_qs).value(1), u"Dossier"_qs);
    QCOMPARE(rows.value(u"file.txt"_qs).value(0), u"89 octets"_qs);
    QCOMPARE(rows.value(u"file.txt"_qs).value(2), date);
    QVERIFY(date != QLocale::system().toString(modified, QLocale::ShortFormat));
}

QTEST_MAIN(TstTranslatedWindows)
#include "translatemsg.h"
#include "tst_translatedwindows.moc"
