/*
 * Tests the WindowPlaces helpers that decide where windows open and the TWindowPlaces store that
 * keeps their places in windows.ini. FitInto moves a rectangle into an area and shrinks it only
 * where it is larger. OnScreens puts a place onto the screen holding most of it, allowing for a
 * frame. FirstPlace sizes and centres the main window, and Beside sets a selector next to it. The
 * rows give worked numbers for each helper.
 */
#include "scratchdir.h"
#include "windowplaces.h"

#include <QTest>

using namespace WindowPlaces;

// Where the windows open, as rectangles: screens are their available areas.
class TstWindowPlaces : public QObject
{
    Q_OBJECT

private slots:
    void fitIntoMovesAndShrinks_data();
    void fitIntoMovesAndShrinks();
    void placeNoScreenShowsGoesOntoOne_data();
    void placeNoScreenShowsGoesOntoOne();
    void titleBarStaysOnTheScreen();
    void firstPlaceIsAComfortableShare_data();
    void firstPlaceIsAComfortableShare();
    void selectorsCoverTheLeastOfTheMainWindow_data();
    void selectorsCoverTheLeastOfTheMainWindow();
    void stateFileKeepsPlaces();
    void unusableNumbersAreNoPlace_data();
    void unusableNumbersAreNoPlace();
};

void TstWindowPlaces::fitIntoMovesAndShrinks_data()
{
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("fitted");
    const QRect small(0, 0, 800, 600);
    QTest::newRow("inside stays") << QRect(10, 20, 300, 200) << small << QRect(10, 20, 300, 200);
    // The selectors' own places on a small screen.
    QTest::newRow("data selector") << QRect(413, 136, 259, 555) << small << QRect(413, 45, 259, 555);
    // Both the right and the bottom overflow: x becomes 800 − 256 = 544 and y becomes 600 − 512 =
    // 88.
    QTest::newRow("site selector") << QRect(706, 128, 256, 512) << small << QRect(544, 88, 256, 512);
    // The height is cut to 600 and the top goes to 0; the width stays.
    QTest::newRow("taller than the screen") << QRect(100, 50, 200, 900) << small << QRect(100, 0, 200, 600);
    QTest::newRow("left of and above") << QRect(-500, -40, 300, 200) << small << QRect(0, 0, 300, 200);
    // The area's own origin counts, so the window is pushed to 48, 24.
    QTest::newRow("area beside a panel") << QRect(0, 0, 300, 200) << QRect(48, 24, 752, 576)
                                         << QRect(48, 24, 300, 200);
}

void TstWindowPlaces::fitIntoMovesAndShrinks()
{
    QFETCH(QRect, place);
    QFETCH(QRect, area);
    QFETCH(QRect, fitted);
    QCOMPARE(FitInto(place, area), fitted);
    // Whatever the input, the result lies wholly inside the area.
    QVERIFY(area.contains(FitInto(place, area)));
}

void TstWindowPlaces::placeNoScreenShowsGoesOntoOne_data()
{
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QRect>("placed");
    // Two screens side by side; the second one is where the window was.
    QTest::newRow("on the second screen") << QRect(1400, 100, 400, 300) << QRect(1400, 100, 400, 300);
    // 80 pixels lie on the first screen and 320 on the second, so the window goes onto the second
    // with x moved to 1280.
    QTest::newRow("mostly on the second") << QRect(1200, 100, 400, 300) << QRect(1280, 100, 400, 300);
    // Touching no screen, the window goes to the first one in the list, pushed to its corner at
    // 1280 − 400 = 880 and 1024 − 300 = 724.
    QTest::newRow("off every screen") << QRect(4000, 3000, 400, 300) << QRect(880, 724, 400, 300);
    // x from 100 to 500 lies over the first screen, so only the top is brought down to 0.
    QTest::newRow("far above") << QRect(100, -5000, 400, 300) << QRect(100, 0, 400, 300);
}

void TstWindowPlaces::placeNoScreenShowsGoesOntoOne()
{
    QFETCH(QRect, place);
    QFETCH(QRect, placed);
    const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
    QCOMPARE(OnScreens(place, screens), placed);
    // With no screens known, the place is returned unchanged.
    QCOMPARE(OnScreens(place, {}), place);
}

void TstWindowPlaces::titleBarStaysOnTheScreen()
{
    // A place kept on a large screen, reopened on 800 by 600: the frame the
    // window manager adds, title bar first, is on the screen too.
    const QMargins frame(4, 30, 4, 4);
    const QRect placed = OnScreens(QRect(100, 0, 1200, 900), {QRect(0, 0, 800, 600)}, frame);
    // The frame fits as well: left 4, top 30, width 800 − 4 − 4 = 792 and height 600 − 30 − 4 =
    // 566.
    QCOMPARE(placed, QRect(4, 30, 792, 566));
    // A place whose frame is already on the screen is left as it is.
    QCOMPARE(OnScreens(QRect(10, 40, 300, 200), {QRect(0, 0, 800, 600)}, frame), QRect(10, 40, 300, 200));
}

void TstWindowPlaces::firstPlaceIsAComfortableShare_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("place");
    // Two thirds of each side, centred: 533 by 400 at (800 − 533) / 2 = 133 and (600 − 400) / 2 =
    // 100.
    QTest::newRow("800 by 600") << QRect(0, 0, 800, 600) << QRect(133, 100, 533, 400);
    // 1024 × 2/3 rounds down to 682 and 768 × 2/3 is 512, centred at 171, 128.
    QTest::newRow("1024 by 768") << QRect(0, 0, 1024, 768) << QRect(171, 128, 682, 512);
    // Narrowed to leave the selectors their room beside it.
    QTest::newRow("1280 by 1024") << QRect(0, 0, 1280, 1024) << QRect(265, 171, 749, 682);
    // Centred in the area, not the screen: 64 + (1856 − 1237) / 2 = 373.
    QTest::newRow("1920 by 1080 beside a panel") << QRect(64, 0, 1856, 1080) << QRect(373, 180, 1237, 720);
    // Two thirds would be 426 by 320, below the least size, so 503 by 370 is used, centred at 68,
    // 55.
    QTest::newRow("smaller than the least size") << QRect(0, 0, 640, 480) << QRect(68, 55, 503, 370);
}

void TstWindowPlaces::firstPlaceIsAComfortableShare()
{
    QFETCH(QRect, area);
    QFETCH(QRect, place);
    // The third argument is the width the two selectors need beside the main window: their widths
    // plus two gaps.
    QCOMPARE(FirstPlace(area, QSize(503, 370), 259 + 256 + 2 * Gap), place);
}

void TstWindowPlaces::selectorsCoverTheLeastOfTheMainWindow_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("roomBeside");
    QTest::newRow("800 by 600") << QRect(0, 0, 800, 600) << false;
    QTest::newRow("1024 by 768") << QRect(0, 0, 1024, 768) << false;
    QTest::newRow("1280 by 1024") << QRect(0, 0, 1280, 1024) << true;
    QTest::newRow("1920 by 1080") << QRect(0, 0, 1920, 1080) << true;
}

void TstWindowPlaces::selectorsCoverTheLeastOfTheMainWindow()
{
    QFETCH(QRect, area);
    QFETCH(bool, roomBeside);
    const QRect main = FirstPlace(area, QSize(503, 370), 259 + 256 + 2 * Gap);
    // The last argument is true for the data selector, which the checks below expect on the left.
    // The site selector is given the data selector as a place to avoid.
    const QRect data = WindowPlaces::Beside(QRect(413, 136, 259, 555), main, {}, area, true);
    const QRect sites = WindowPlaces::Beside(QRect(706, 128, 256, 512), main, {data}, area, false);
    for (const QRect &selector : {data, sites})
        QVERIFY(area.contains(selector));
    QVERIFY(!data.intersects(sites));
    // The site selector keeps its own size; only its height is cut to the area.
    QCOMPARE(sites.size(), QSize(256, qMin(512, area.height())));
    if (roomBeside) {
        // The data selector on the left, the site selector on the right, as
        // their own places have them, level with the main window's top.
        QVERIFY(data.right() < main.left() && sites.left() > main.right());
        QCOMPARE(data.top(), main.top());
        QCOMPARE(sites.top(), main.top());
    } else {
        // Against the screen's sides, where they cover only a strip of the
        // main window's sides, never its middle (tool bar, address box).
        QCOMPARE(data.left(), area.left());
        QCOMPARE(sites.right(), area.right());
        // Each selector must stay over 100 pixels from the main window's centre.
        QVERIFY(data.right() < main.center().x() - 100 && sites.left() > main.center().x() + 100);
    }
    // A main window that takes the whole screen leaves no place free: the
    // selectors still open on the screen.
    QVERIFY(area.contains(WindowPlaces::Beside(QRect(413, 136, 259, 555), area, {}, area, true)));
}

void TstWindowPlaces::stateFileKeepsPlaces()
{
    TScratchDir dir;
    dir.write(u"windows.ini"_qs, "; kept by hand\n[Other]\nKey=1\n");
    {
        TWindowPlaces places;
        // A window has no place until one is set.
        QVERIFY(!places.place(u"Form1"_qs));
        // A negative left is kept as given, not fitted to a screen.
        places.setPlace(u"Form1"_qs, {QRect(-20, 30, 640, 480), true});
        places.setPlace(u"frmData"_qs, {QRect(5, 6, 259, 555), false});
        places.save();
    }
    // Reads the saved file as a second, fresh store given the path.
    const TWindowPlaces read(dir.file(u"windows.ini"_qs));
    QCOMPARE(read.place(u"Form1"_qs)->rect, QRect(-20, 30, 640, 480));
    QVERIFY(read.place(u"Form1"_qs)->maximized);
    // Names match without regard to case.
    QCOMPARE(read.place(u"FRMDATA"_qs)->rect, QRect(5, 6, 259, 555));
    QVERIFY(!read.place(u"frmData"_qs)->maximized);
    QVERIFY(!read.place(u"frmSites"_qs));
    // Lines already in the file stay at its head.
    QVERIFY(dir.read(u"windows.ini"_qs).startsWith("; kept by hand\n[Other]\nKey=1\n"));
    // Places go to windows.ini only; kelsprint.ini is not created.
    QVERIFY(!QFile::exists(dir.file(u"kelsprint.ini"_qs)));
}

void TstWindowPlaces::unusableNumbersAreNoPlace_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::newRow("missing height") << QByteArray("Left=1\nTop=2\nWidth=3\n");
    QTest::newRow("not a number") << QByteArray("Left=x\nTop=2\nWidth=3\nHeight=4\n");
    QTest::newRow("no width") << QByteArray("Left=1\nTop=2\nWidth=0\nHeight=4\n");
    // A left at the largest int leaves no room for the right edge.
    QTest::newRow("huge") << QByteArray("Left=2147483647\nTop=2\nWidth=3\nHeight=4\n");
    QTest::newRow("huge size") << QByteArray("Left=1\nTop=2\nWidth=2147483647\nHeight=2147483647\n");
}

void TstWindowPlaces::unusableNumbersAreNoPlace()
{
    QFETCH(QByteArray, section);
    TScratchDir dir;
    dir.write(u"windows.ini"_qs, "[frmSites]\n" + section);
    // Every row must give no place for the section.
    QVERIFY(!TWindowPlaces().place(u"frmSites"_qs));
}

QTEST_GUILESS_MAIN(TstWindowPlaces)
#include "tst_windowplaces.moc"
