/*
 * Drives the site selector's caption strip with real double clicks and checks three things: the
 * window rolls up to its minimum height, it keeps the height it had in
 * AppConfig->SiteSelectorHeight, and it rolls back down to that height. Before each test, init
 * builds a fresh scratch folder, configuration and shown window, and cleanup removes them in
 * reverse order.
 */
#include "config.h"
#include "fsites.h"
#include "scratchdir.h"

#include <QApplication>
#include <QTest>

// The caption strip that both selector windows share, driven through the
// site selector as the user reaches it: by a double click on the strip.
class TstSelectorWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rollUpAndDown_data();
    void rollUpAndDown();
    void doubleClickOnTheBorderRollsNothing();

private:
    void doubleClickAt(const QPoint &pos);

    std::unique_ptr<TScratchDir> m_dir;
    TfrmSites *m_window = nullptr;
};

void TstSelectorWindow::init()
{
    m_dir = std::make_unique<TScratchDir>();
    AppConfig = new TConfig;
    // The window is shown and exposed before any test, so childAt and the strip's geometry
    // describe what is really on screen.
    m_window = new TfrmSites;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TstSelectorWindow::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete AppConfig;
    AppConfig = nullptr;
    m_dir.reset();
}

void TstSelectorWindow::doubleClickAt(const QPoint &pos)
{
    // childAt gives the innermost widget under the point, so the click lands on the strip itself.
    // Where no child covers the point, as on the window's edge, the window gets the click. mapFrom
    // turns the window point into the target's own coordinates.
    QWidget *target = m_window->childAt(pos);
    if (!target)
        target = m_window;
    QTest::mouseDClick(target, Qt::LeftButton, {}, target->mapFrom(m_window, pos));
}

void TstSelectorWindow::rollUpAndDown_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("saved");
    QTest::addColumn<bool>("rollsUp");
    QTest::addColumn<int>("restored");

    // A height of 34 or more counts as rolled down, so the first click rolls up and keeps the
    // height. At 33 the first click rolls down instead: to the kept height, or, with a kept 0, the
    // window stays at the strip.
    QTest::newRow("rolled down") << 400 << 0 << true << 400;
    QTest::newRow("34 pixels still counts as rolled down") << 34 << 0 << true << 34;
    QTest::newRow("33 pixels before any roll-up stays at the strip") << 33 << 0 << false << 0;
    QTest::newRow("33 pixels with a kept height opens to it") << 33 << 250 << false << 250;
}

void TstSelectorWindow::rollUpAndDown()
{
    QFETCH(int, height);
    QFETCH(int, saved);
    QFETCH(bool, rollsUp);
    QFETCH(int, restored);

    const int strip = m_window->minimumHeight();
    QVERIFY(strip < 34);
    AppConfig->SiteSelectorHeight = saved;
    m_window->resize(m_window->width(), height);
    // resize cannot go below minimumHeight, so a requested 33 shows as the strip height whenever
    // the strip is taller.
    QCOMPARE(m_window->height(), qMax(height, strip));
    const QPoint onStrip = m_window->CaptionStrip->geometry().center() - QPoint(20, 0);

    doubleClickAt(onStrip);
    if (rollsUp) {
        QCOMPARE(m_window->height(), strip);
        QCOMPARE(AppConfig->SiteSelectorHeight, height);
        doubleClickAt(onStrip);
    }
    // This is the second click, or the only one when the window did not roll up. qMax covers the
    // kept-0 row, where the window stays at the strip.
    QCOMPARE(m_window->height(), qMax(restored, strip));
    QCOMPARE(AppConfig->SiteSelectorHeight, rollsUp ? height : saved);
}

void TstSelectorWindow::doubleClickOnTheBorderRollsNothing()
{
    m_window->resize(m_window->width(), 300);
    doubleClickAt(QPoint(1, 150));
    QCOMPARE(m_window->height(), 300);
    // x=1 lies on the window's border rather than the strip, so the height stays and
    // SiteSelectorHeight is never written.
    QCOMPARE(AppConfig->SiteSelectorHeight, 0);
}

QTEST_MAIN(TstSelectorWindow)
#include "tst_selectorwindow.moc"
