#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;

// The help pages beside the program: their titles (contents order, taken
// from the links of index.html) and their keywords (from each page's
// <meta name="keywords"> list, separated by ';').
//
// The pages of a language other than English lie in a subfolder named after
// its locale ("de_AT", else "de"); a page missing there is taken from the
// English ones in the folder itself.
class THelpIndex
{
public:
    struct Page
    {
        QString file;
        QString title;
        QStringList keywords;
    };

    explicit THelpIndex(const QString &folder, const QString &locale = QString());

    const QString &folder() const { return m_folder; }
    // The locale the index was made for, as it was given.
    const QString &locale() const { return m_locale; }
    // The file of a page: in the language's subfolder when it is there.
    QString pagePath(const QString &file) const;
    const QList<Page> &pages() const { return m_pages; }
    // Every keyword with the page it leads to, sorted without regard to case.
    QList<QPair<QString, QString>> keywords() const;
    // The page that a help context number opens; empty for an unknown one.
    static QString pageForContext(int context);

private:
    QString m_folder;
    QString m_locale;
    QString m_languageFolder; // empty: English only
    QList<Page> m_pages;
};

// The help window: contents and a searchable keyword index beside the page.
class THelpWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit THelpWindow(const QString &folder, QWidget *parent = nullptr);

    void showContents();
    void showKeywordSearch(const QString &keyword);
    void showContext(int context);
    void showPage(const QString &file);
    // Shows the window above the other windows, and above the selectors
    // where one is shown.
    void bringUp();
    // Shows the pages of the language with that locale name from now on,
    // the page on show included; empty for English.
    void setLanguage(const QString &locale);

    QTextBrowser *browser() const { return m_browser; }
    QListWidget *keywordList() const { return m_keywordList; }
    QLineEdit *keywordEdit() const { return m_keywordEdit; }

private:
    void filterKeywords(const QString &text);
    void fillLists();
    // A help page's address in the chosen language; other addresses as they are.
    QUrl pageInLanguage(const QUrl &url) const;

    THelpIndex m_index;
    QTabWidget *m_tabs;
    QListWidget *m_contents;
    QLineEdit *m_keywordEdit;
    QListWidget *m_keywordList;
    QTextBrowser *m_browser;
};

// The program's one help window, created on first use; its pages are in
// ShareDir + "help/", in the language Qt speaks (QtLanguageLocale).
THelpWindow *HelpWindow();
// Brings the help window, if there is one, to the language now chosen.
void UpdateHelpLanguage();
