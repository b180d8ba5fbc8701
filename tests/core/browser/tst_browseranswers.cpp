/*
 * Checks two browser policies and their wording. TCertificateAnswers turns a remembered answer per
 * host, together with whether the certificate error may be overridden, into a step.
 * DownloadingText and DownloadEndText give the text shown while a download runs and when it ends.
 * Both tests are data-driven, and each row runs on fresh objects.
 */
#include "browseranswers.h"

#include <QTest>

class TstBrowserAnswers : public QObject
{
    Q_OBJECT

private slots:
    void certificateSteps_data();
    void certificateSteps();
    void downloadTexts_data();
    void downloadTexts();
};

// answer: what the user said for a.example earlier ("" when not asked,
// "again" when the user went back and then asked to be asked again).
void TstBrowserAnswers::certificateSteps_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("host"); // asked about
    QTest::addColumn<bool>("overridable");
    QTest::addColumn<TCertificateAnswers::Step>("step");
    using S = TCertificateAnswers::Step;
    // Across these rows: with nothing remembered, the user is asked if the error can be overridden
    // and refused otherwise. A remembered yes accepts only while the error is overridable. A
    // remembered no gives Refused whatever the flag says.
    QTest::newRow("first time") << "" << "a.example" << true << S::Ask;
    QTest::newRow("first time, not overridable") << "" << "a.example" << false << S::Refuse;
    QTest::newRow("continued before") << "yes" << "a.example" << true << S::Accept;
    QTest::newRow("continued before, case aside") << "yes" << "A.Example" << true << S::Accept;
    QTest::newRow("continued before, now not overridable") << "yes" << "a.example" << false << S::Refuse;
    QTest::newRow("went back before") << "no" << "a.example" << true << S::Refused;
    QTest::newRow("went back before, now not overridable") << "no" << "a.example" << false << S::Refused;
    QTest::newRow("went back, then asked to be asked again") << "again" << "A.example" << true << S::Ask;
    QTest::newRow("another site is asked") << "yes" << "b.example" << true << S::Ask;
}

void TstBrowserAnswers::certificateSteps()
{
    QFETCH(QString, answer);
    QFETCH(QString, host);
    QFETCH(bool, overridable);
    QFETCH(TCertificateAnswers::Step, step);
    TCertificateAnswers answers;
    // Any non-empty answer is remembered for the first host. "again" is stored as a refusal,
    // because only "yes" counts as accepted, and is then forgotten below.
    if (!answer.isEmpty())
        answers.remember(u"a.example"_qs, answer == u"yes"_qs);
    // Forget is given the host in different case and must still clear the answer, so host matching
    // ignores case.
    if (answer == u"again"_qs)
        answers.forget(u"A.Example"_qs);
    QCOMPARE(answers.step(host, overridable), step);
}

void TstBrowserAnswers::downloadTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // With a known total the percentage is whole: 512 of 2048 is 25%. A total of -1 means unknown,
    // and the byte count is shown instead.
    QTest::newRow("size known") << DownloadingText(u"file.zip"_qs, 512, 2048) << "Downloading file.zip: 25%";
    QTest::newRow("size unknown") << DownloadingText(u"file.zip"_qs, 512, -1) << "Downloading file.zip: 512 bytes";
    // A completed download names the saved path and ignores the reason text. An interrupted one
    // shows the reason. A cancelled one gives an empty string.
    QTest::newRow("complete") << DownloadEndText(TDownloadEnd::Completed, u"/home/me/file.zip"_qs, u"none"_qs)
                              << "Download complete: /home/me/file.zip";
    QTest::newRow("failed") << DownloadEndText(TDownloadEnd::Interrupted, u"/home/me/file.zip"_qs, u"Network error"_qs)
                            << "Download failed: Network error";
    QTest::newRow("cancelled") << DownloadEndText(TDownloadEnd::Cancelled, u"/home/me/file.zip"_qs, u"x"_qs) << "";
}

void TstBrowserAnswers::downloadTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TstBrowserAnswers)
#include "tst_browseranswers.moc"
