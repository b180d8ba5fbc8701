/*
 * Checks how a .lng file yields a display name and a locale name, how UseQtLanguage then sets the
 * default QLocale, and how FormattingLocale turns a locale name into a QLocale. Each row of
 * whatTheFileSays writes its file into a TScratchDir first.
 */
#include "qtlanguage.h"
#include "scratchdir.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>

class TstQtLanguage : public QObject
{
    Q_OBJECT

private slots:
    // Putting the default back to C after every row keeps one row's UseQtLanguage from changing
    // the locale the next row starts with.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void whatTheFileSays_data();
    void whatTheFileSays();
    void formattingLocale_data();
    void formattingLocale();
};

void TstQtLanguage::whatTheFileSays_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("locale");
    // Deutsch, Francais and English are known by file name: without a [Language] section the name
    // is the file's base name and the locale comes from it.
    QTest::newRow("shipped names") << "Deutsch.lng" << QByteArray("[Translations]\r\n") << "Deutsch" << "de";
    QTest::newRow("French") << "Francais.lng" << QByteArray() << "Francais" << "fr";
    QTest::newRow("English") << "English.lng" << QByteArray() << "English" << "en";
    QTest::newRow("Name= and Locale=")
        << "Francais.lng" << QByteArray("[Language]\r\nName=Français\r\nLocale=fr_CA\r\n") << "Français" << "fr_CA";
    // Section and key names match regardless of case and spaces around = are allowed; Locale= is
    // taken even when the file name points to another language.
    QTest::newRow("Locale= wins over the name")
        << "Deutsch.lng" << QByteArray("[language]\r\nlocale = fr\r\n") << "Deutsch" << "fr";
    // A byte that is not UTF-8 is read as Windows-1252.
    QTest::newRow("Windows-1252 name") << "Francais.lng" << QByteArray("[Language]\r\nName=Fran\xe7" "ais\r\n")
                                       << "Français" << "fr";
    // A Locale= that is no locale name is ignored, and a blank Name= falls back to the file name.
    QTest::newRow("unknown locale: the name decides")
        << "Deutsch.lng" << QByteArray("[Language]\r\nLocale=../../etc\r\nName= \r\n") << "Deutsch" << "de";
    QTest::newRow("a language of the user's own") << "Klingon.lng" << QByteArray("[Language]\r\nName=tlhIngan Hol\r\n")
                                                  << "tlhIngan Hol" << "";
    // No file is written; the name still comes from the base name of Gone.lng, with no locale.
    QTest::newRow("missing file") << "" << QByteArray() << "Gone" << "";
}

void TstQtLanguage::whatTheFileSays()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, name);
    QFETCH(QString, locale);
    TScratchDir dir;
    QString path = dir.file(file.isEmpty() ? u"Gone.lng"_qs : file);
    if (!file.isEmpty())
        dir.write(file, text);
    QCOMPARE(LanguageDisplayName(path), name);
    QCOMPARE(LanguageLocaleName(path), locale);

    UseQtLanguage(path);
    QCOMPARE(QtLanguageLocale(), locale);
    // The default QLocale is expected to take the language of FormattingLocale, which for an empty
    // name is the user's.
    QCOMPARE(QLocale().language(), FormattingLocale(locale).language());
    UseQtLanguage(QString());
}

void TstQtLanguage::formattingLocale_data()
{
    // The tests run with the user's settings "C", of no language and no territory.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<QLocale::Territory>("territory");
    // A language alone gets its main territory: Germany for de.
    QTest::newRow("language only") << "de" << QLocale::German << QLocale::Germany;
    QTest::newRow("territory named") << "de_CH" << QLocale::German << QLocale::Switzerland;
    QTest::newRow("written with a hyphen") << "fr-CA" << QLocale::French << QLocale::Canada;
    QTest::newRow("none: the user's") << "" << QLocale::system().language() << QLocale::system().territory();
    // An unknown name falls back to the system locale, just as an empty one does.
    QTest::newRow("unknown: the user's") << "xx" << QLocale::system().language() << QLocale::system().territory();
}

void TstQtLanguage::formattingLocale()
{
    QFETCH(QString, name);
    QFETCH(QLocale::Language, language);
    QFETCH(QLocale::Territory, territory);
    const QLocale l = FormattingLocale(name);
    QCOMPARE(l.language(), language);
    QCOMPARE(l.territory(), territory);
}

QTEST_GUILESS_MAIN(TstQtLanguage)
#include "tst_qtlanguage.moc"
