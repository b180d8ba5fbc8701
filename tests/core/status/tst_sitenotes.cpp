/*
 * Checks how a site's notes text is built from its free note and three marks, that the marks pass
 * through the message lookup only for a non-English language and are looked up again on every
 * call, and how ratings turn into star strings. AppConfig and the message lookup are globals, so
 * cleanup() resets both after each test function.
 */
#include "config.h"
#include "dm.h"
#include "sitenotes.h"
#include "translatemsg.h"

#include <QTest>

class TstSiteNotes : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void notesBox_data();
    void notesBox();
    void marksTranslatedEachTime();
    void stars_data();
    void stars();
};

void TstSiteNotes::cleanup()
{
    SetMessageLookup({});
    // cleanup runs after every test function, and deleting a null pointer does nothing, so tests
    // that never set AppConfig pass through here too.
    delete AppConfig;
    AppConfig = nullptr;
}

void TstSiteNotes::notesBox_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("friendly");
    QTest::addColumn<bool>("pad");
    QTest::addColumn<bool>("anti");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << "" << false << false << false << "";
    QTest::newRow("PAD enabled alone") << "" << false << true << false << "PAD enabled";
    // The marks follow the note in a fixed order, friendly, PAD, then anti, joined by bare commas.
    QTest::newRow("note and all three marks")
        << "Slow to publish" << true << true << true
        << "Slow to publish,quorvane friendly,PAD enabled,blacklists authors for the views they express";
    QTest::newRow("first and last mark") << "" << true << false << true
                                         << "quorvane friendly,blacklists authors for the views they express";
    // The note is not trimmed: its line break and trailing comma and space stay.
    QTest::newRow("note alone, kept as it is") << "Line 1\nLine 2, " << false << false << false << "Line 1\nLine 2, ";
}

void TstSiteNotes::notesBox()
{
    QFETCH(QString, notes);
    QFETCH(bool, friendly);
    QFETCH(bool, pad);
    QFETCH(bool, anti);
    QFETCH(QString, expected);
    TSite site;
    site.Notes = notes;
    site.QuorvaneFriendly = friendly;
    site.Pad = pad;
    site.AntiFreeSpeech = anti;
    QCOMPARE(SiteNotesText(site), expected);
    // AddNote puts no comma before the first entry of an empty text.
    QCOMPARE(AddNote(QString(), u"x"_qs), u"x"_qs);
    QCOMPARE(AddNote(u"a"_qs, u"x"_qs), u"a,x"_qs);
}

void TstSiteNotes::marksTranslatedEachTime()
{
    AppConfig = new TConfig;
    AppConfig->Language = QStringLiteral("Deutsch");
    QString suffix;
    // The lookup reads suffix at call time, so a later change to it shows on the next call.
    SetMessageLookup([&](const QString &text) { return text.toUpper() + suffix; });
    TSite site;
    site.Notes = QStringLiteral("Fine");
    site.Pad = true;
    // Only the mark went through the lookup; the user's note "Fine" is left as typed.
    QCOMPARE(SiteNotesText(site), u"Fine,PAD ENABLED"_qs);
    suffix = QStringLiteral("!");
    // The new suffix shows, so the translated mark is not cached between calls.
    QCOMPARE(SiteNotesText(site), u"Fine,PAD ENABLED!"_qs);
    AppConfig->Language = QStringLiteral("English");
    // With English the lookup is skipped and the mark is the plain text.
    QCOMPARE(SiteNotesText(site), u"Fine,PAD enabled"_qs);
}

void TstSiteNotes::stars_data()
{
    QTest::addColumn<int>("rating");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << 0 << "na";
    QTest::newRow("1") << 1 << "*";
    QTest::newRow("3") << 3 << "***";
    // Any negative rating gives an empty string, down to the most negative int.
    QTest::newRow("-1") << -1 << "";
    QTest::newRow("most negative") << std::numeric_limits<int>::min() << "";
    // Ratings above the cap are drawn as MaxStars stars.
    QTest::newRow("damaged value") << std::numeric_limits<int>::max() << QString(MaxStars, u'*');
}

void TstSiteNotes::stars()
{
    QFETCH(int, rating);
    QFETCH(QString, expected);
    QCOMPARE(RatingStars(rating), expected);
}

// No application object is created, as these checks need none.
QTEST_APPLESS_MAIN(TstSiteNotes)
#include "tst_sitenotes.moc"
