/*
 * Tests the program's small text helpers: taking a file's base name from Unix, Windows or mixed
 * paths, opening a web address with or without a question first, choosing between a whole-sentence
 * translation and one built from pieces, escaping markup in tool tips, and giving captions
 * distinct access keys. TScriptedDialogs and TUrlCatcher record the dialogs shown and the
 * addresses opened, and the tests check those records. The translation test installs a lookup with
 * SetMessageLookup and points AppConfig at a local TConfig, and clears both before comparing.
 */
#include "config.h"
#include "errors.h"
#include "include.h"
#include "scripteddialogs.h"
#include "urlcatcher.h"

#include <QDesktopServices>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

class TstTextHelpers : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so a default locale set during one test cannot carry over
    // into the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void fileNameNoExt_data();
    void fileNameNoExt();
    void launchUrl();
    void launchUrlFailure();
    void translateSentence_data();
    void translateSentence();
    void plainToolTip_data();
    void plainToolTip();
    void withAccessKeys_data();
    void withAccessKeys();
};

void TstTextHelpers::fileNameNoExt_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unix path") << "/opt/qs/Deutsch.lng" << "Deutsch";
    QTest::newRow("windows path") << "C:\\Program Files\\QS\\Francais.lng" << "Francais";
    QTest::newRow("mixed separators") << "C:/a\\b/My.Language.lng" << "My.Language";
    QTest::newRow("drive colon") << "C:Deutsch.lng" << "Deutsch";
    QTest::newRow("no point") << "/opt/qs/README" << "README";
    QTest::newRow("point in folder only") << "/opt/q.s/README" << "README";
    QTest::newRow("bare name") << "English.lng" << "English";
    QTest::newRow("empty") << "" << "";
}

void TstTextHelpers::fileNameNoExt()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(FileNameNoExt(path), expected);
}

void TstTextHelpers::launchUrl()
{
    TScriptedDialogs dialogs;
    TUrlCatcher catcher;

    // Without asking, the address is opened once and no dialog is shown.
    QVERIFY(LaunchUrl(u"http://example.com/kelsprint.html"_qs, false));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(u"http://example.com/kelsprint.html"_qs)});
    QVERIFY(dialogs.calls.isEmpty());

    // Asked first: No opens nothing, Yes opens.
    catcher.opened.clear();
    // The scripted answers are used in order: the first question gets No, so LaunchUrl returns
    // false and opens nothing; the second gets Yes and opens the address.
    dialogs.questionAnswers << false << true;
    QVERIFY(!LaunchUrl(u"http://example.com/"_qs, true));
    QVERIFY(catcher.opened.isEmpty());
    QVERIFY(LaunchUrl(u"http://example.com/"_qs, true));
    QCOMPARE(catcher.opened.size(), 1);
    // Each asking call shows one dialog, so two are recorded; the first is checked for its text
    // and its Question icon.
    QCOMPARE(dialogs.calls.size(), 2);
    QCOMPARE(dialogs.calls.at(0).text, u"Connect to the Internet now?"_qs);
    QCOMPARE(dialogs.calls.at(0).icon, TDialogs::Icon::Question);
}

void TstTextHelpers::launchUrlFailure()
{
    TScriptedDialogs dialogs;
    TUrlCatcher catcher;
    // An empty address cannot be opened by any browser.
    QVERIFY(!LaunchUrl(QString(), false));
    // The one failure dialog is recorded as its caption and text joined by |.
    QCOMPARE(dialogs.texts(), QStringList{u"Launch Error|Could not start your Internet browser"_qs});
    QVERIFY(catcher.opened.isEmpty());
}

// Rows: with the setting English nothing is looked up; a file with the whole sentence uses it as
// one; a file with only the pieces gets them joined around the number; an empty file gives the
// English sentence built from its pieces.
void TstTextHelpers::translateSentence_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("file"); // key, text, key, text ...
    QTest::addColumn<QString>("shown");
    const QStringList pieces{u"Kelsprint version"_qs, u"Kelsprint-Version"_qs, u"is now available."_qs,
                             u"ist jetzt verf\u00fcgbar."_qs};
    QTest::newRow("English") << u"English"_qs << pieces << u"Kelsprint version 1,5 is now available."_qs;
    QTest::newRow("whole sentence") << u"Deutsch"_qs
                                    << (pieces + QStringList{u"Kelsprint version %1 is now available."_qs,
                                                             u"Version %1 von Kelsprint ist da."_qs})
                                    << u"Version 1,5 von Kelsprint ist da."_qs;
    QTest::newRow("an older file's pieces") << u"Deutsch"_qs << pieces
                                            << u"Kelsprint-Version 1,5 ist jetzt verf\u00fcgbar."_qs;
    QTest::newRow("nothing translated") << u"Deutsch"_qs << QStringList()
                                        << u"Kelsprint version 1,5 is now available."_qs;
}

void TstTextHelpers::translateSentence()
{
    QFETCH(QString, language);
    QFETCH(QStringList, file);
    QFETCH(QString, shown);
    TConfig config;
    config.Language = language;
    AppConfig = &config;
    // Keys sit at even positions with their text right after. A text that only matches a
    // translation (an odd position) comes back unchanged, as does anything not listed.
    SetMessageLookup([&file](const QString &text) {
        const qsizetype at = file.indexOf(text);
        return at >= 0 && at % 2 == 0 ? file.at(at + 1) : text;
    });
    // The whole sentence's own translation wins. Otherwise the builder joins the translated pieces
    // around %1. Either way %1 survives, so arg fills in 1,5 afterwards.
    const QString text = TranslateSentence(u"Kelsprint version %1 is now available."_qs, [] {
                             return TranslateMsg(u"Kelsprint version"_qs) + u" %1 "_qs
                                    + TranslateMsg(u"is now available."_qs);
                         }).arg(u"1,5"_qs);
    // Both globals are reset before QCOMPARE, which returns on failure, so AppConfig never keeps
    // pointing at the local config.
    SetMessageLookup({});
    AppConfig = nullptr;
    QCOMPARE(text, shown);
}

// Text without markup comes back unchanged, even with a lone <. Text with tags has its < and >
// escaped and is wrapped in a pre-wrap paragraph, so the \n still breaks the line.
void TstTextHelpers::plainToolTip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::newRow("plain") << u"Visit site home page"_qs << u"Visit site home page"_qs;
    QTest::newRow("a < b") << u"a < b"_qs << u"a < b"_qs;
    QTest::newRow("markup") << u"<b>Home</b>\nnext"_qs
                            << u"<p style=\"white-space:pre-wrap\">&lt;b&gt;Home&lt;/b&gt;\nnext</p>"_qs;
}

void TstTextHelpers::plainToolTip()
{
    QFETCH(QString, text);
    QFETCH(QString, tip);
    QCOMPARE(PlainToolTip(text), tip);
}

// A caption's own & key is kept unless an earlier caption or the taken set has that letter. Keys
// are compared without case, so taken f blocks F. && is a literal & and gives no key. Word starts
// are tried first, then the other letters in order. Traced: with a taken, Set gets S, Sat skips S
// and a and gets t, State skips S, t, a, t and gets e.
void TstTextHelpers::withAccessKeys_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QStringList>("keyed");
    QTest::newRow("word starts first") << QStringList{u"Company:"_qs, u"Contact Email:"_qs} << QString()
                                       << QStringList{u"&Company:"_qs, u"Contact &Email:"_qs};
    QTest::newRow("own keys kept, doubles dropped")
        << QStringList{u"Da&tei"_qs, u"&Tabelle"_qs, u"R&&D"_qs} << QString()
        << QStringList{u"Da&tei"_qs, u"T&abelle"_qs, u"&R&&D"_qs};
    QTest::newRow("keys taken elsewhere") << QStringList{u"File"_qs, u"Fine"_qs} << u"f"_qs
                                          << QStringList{u"F&ile"_qs, u"Fi&ne"_qs};
    QTest::newRow("free letters first") << QStringList{u"Set"_qs, u"Sat"_qs, u"State"_qs} << u"a"_qs
                                        << QStringList{u"&Set"_qs, u"Sa&t"_qs, u"Stat&e"_qs};
    // "a" has only its "a": "ab" moves along to its "b".
    QTest::newRow("moved along for another") << QStringList{u"ab"_qs, u"a"_qs} << QString()
                                             << QStringList{u"a&b"_qs, u"&a"_qs};
    // Once every letter of a caption is taken, it stays without a key rather than share one: the
    // second ab finds a and b gone.
    QTest::newRow("nothing free") << QStringList{u"ab"_qs, u"ba"_qs, u"ab"_qs} << QString()
                                  << QStringList{u"&ab"_qs, u"&ba"_qs, u"ab"_qs};
}

void TstTextHelpers::withAccessKeys()
{
    QFETCH(QStringList, captions);
    QFETCH(QString, taken);
    QFETCH(QStringList, keyed);
    // used starts with the taken letters; WithAccessKeys adds each letter it gives out, a kept own
    // key included.
    QSet<QChar> used(taken.begin(), taken.end());
    QCOMPARE(WithAccessKeys(captions, used), keyed);
    // used must grow by one for each caption that ends up with a key, that is & followed by
    // anything but &. R&&D counts only because &R was added.
    QCOMPARE(used.size(), qsizetype(taken.size() + std::count_if(keyed.begin(), keyed.end(), [](const QString &c) {
                                        return c.contains(QRegularExpression(u"&[^&]"_qs));
                                    })));
}

QTEST_MAIN(TstTextHelpers)
#include "tst_texthelpers.moc"
