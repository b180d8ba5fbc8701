/*
 * Checks the WindowPlaces helpers as rectangle arithmetic, then the reading and writing of their
 * state file. fitInto keeps a rectangle inside one area, onScreens brings it onto a list of
 * screens, and beside places the two selector windows next to a centred main window; on too small
 * an area beside is expected to equal fitInto. Each _data slot feeds rows of input and expected
 * rectangles to the slot of the same name. The file tests write windows.ini through a TScratchDir
 * and check what comes back.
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
    void selectorsOpenBesideTheMainWindow_data();
    void selectorsOpenBesideTheMainWindow();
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
    // Both edges overflow the 800 by 600 area: x becomes 800 - 256 = 544 and y becomes 600 - 512 =
    // 88, so the size is kept and only the place moves.
    QTest::newRow("site selector") << QRect(706, 128, 256, 512) << small << QRect(544, 88, 256, 512);
    // Only a side longer than the area is shrunk: the height 900 becomes 600 and y goes to the
    // top, while x and the width stay.
    QTest::newRow("taller than the screen") << QRect(100, 50, 200, 900) << small << QRect(100, 0, 200, 600);
    // A place off the left and the top is pushed to the area's corner, its size unchanged.
    QTest::newRow("left of and above") << QRect(-500, -40, 300, 200) << small << QRect(0, 0, 300, 200);
    // The area need not start at the origin: the rectangle is moved to the area's top-left at 48,
    // 24.
    QTest::newRow("area beside a panel") << QRect(0, 0, 300, 200) << QRect(48, 24, 752, 576)
                                         << QRect(48, 24, 300, 200);
}

void TstWindowPlaces::fitIntoMovesAndShrinks()
{
    QFETCH(QRect, place);
    QFETCH(QRect, area);
    QFETCH(QRect, fitted);
    QCOMPARE(fitInto(place, area), fitted);
    // Every row must also end wholly inside the area, whatever the expected rectangle says.
    QVERIFY(area.contains(fitInto(place, area)));
}

void TstWindowPlaces::placeNoScreenShowsGoesOntoOne_data()
{
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QRect>("placed");
    // Two screens side by side; the second one is where the window was.
    QTest::newRow("on the second screen") << QRect(1400, 100, 400, 300) << QRect(1400, 100, 400, 300);
    // The window spans x 1200 to 1599: 80 pixels lie on the first screen and 320 on the second,
    // and it is expected on the second with its left edge moved to 1280.
    QTest::newRow("mostly on the second") << QRect(1200, 100, 400, 300) << QRect(1280, 100, 400, 300);
    // Away from both screens the window is expected in the first screen's bottom-right corner:
    // 1280 - 400 = 880 and 1024 - 300 = 724.
    QTest::newRow("off every screen") << QRect(4000, 3000, 400, 300) << QRect(880, 724, 400, 300);
    // x already lies on the first screen and stays; only y is brought back to the top.
    QTest::newRow("far above") << QRect(100, -5000, 400, 300) << QRect(100, 0, 400, 300);
}

void TstWindowPlaces::placeNoScreenShowsGoesOntoOne()
{
    QFETCH(QRect, place);
    QFETCH(QRect, placed);
    const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
    QCOMPARE(onScreens(place, screens), placed);
    // With no screens at all the place comes back unchanged.
    QCOMPARE(onScreens(place, {}), place);
}

void TstWindowPlaces::selectorsOpenBesideTheMainWindow_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("beside");
    QTest::newRow("1280 by 1024") << QRect(0, 0, 1280, 1024) << true;
    // There is no room beside on 800 by 600: the data selector, main window and site selector
    // together are 259 + 503 + 256 = 1018 pixels wide.
    QTest::newRow("800 by 600") << QRect(0, 0, 800, 600) << false;
}

void TstWindowPlaces::selectorsOpenBesideTheMainWindow()
{
    QFETCH(QRect, area);
    QFETCH(bool, beside);
    // The main window has a fixed size and sits in the middle of the area, so the free space on
    // each side depends only on the area.
    QRect main(QPoint(), QSize(503, 370));
    main.moveCenter(area.center());
    const QRect data = WindowPlaces::beside(QRect(413, 136, 259, 555), main, {}, area);
    // The data selector's result goes in as the third argument, and the beside case then expects
    // the two selectors not to overlap.
    const QRect sites = WindowPlaces::beside(QRect(706, 128, 256, 512), main, {data}, area);
    for (const QRect &selector : {data, sites})
        QVERIFY(area.contains(selector));
    if (beside) {
        // The data selector on the left, the site selector on the right, as
        // their own places have them; neither covers the main window.
        QVERIFY(!data.intersects(main) && !sites.intersects(main) && !data.intersects(sites));
        QVERIFY(data.right() < main.left() && sites.left() > main.right());
        QCOMPARE(data.top(), main.top());
        QCOMPARE(sites.size(), QSize(256, 512));
    } else {
        // Without room, each selector is expected exactly where fitInto would put its own place.
        QCOMPARE(data, fitInto(QRect(413, 136, 259, 555), area));
        QCOMPARE(sites, fitInto(QRect(706, 128, 256, 512), area));
    }
}

void TstWindowPlaces::stateFileKeepsPlaces()
{
    TScratchDir dir;
    // A comment and a section of another kind are already in the file; the last check expects them
    // still at its start after the save.
    dir.write(u"windows.ini"_qs, "; kept by hand\n[Other]\nKey=1\n");
    {
        // Constructed with no path, the object is expected to save to windows.ini in the scratch
        // folder; before any setPlace, Form1 has no place.
        TWindowPlaces places;
        QVERIFY(!places.place(u"Form1"_qs));
        // A negative x is stored as given: saving does not fit the place onto any screen.
        places.setPlace(u"Form1"_qs, {QRect(-20, 30, 640, 480), true});
        places.setPlace(u"frmData"_qs, {QRect(5, 6, 259, 555), false});
        places.save();
    }
    // The writer's block has ended, and a second object reads the same file by its path.
    const TWindowPlaces read(dir.file(u"windows.ini"_qs));
    QCOMPARE(read.place(u"Form1"_qs)->rect, QRect(-20, 30, 640, 480));
    QVERIFY(read.place(u"Form1"_qs)->maximized);
    // Window names are looked up regardless of case: frmData is found as FRMDATA.
    QCOMPARE(read.place(u"FRMDATA"_qs)->rect, QRect(5, 6, 259, 555));
    QVERIFY(!read.place(u"frmData"_qs)->maximized);
    QVERIFY(!read.place(u"frmSites"_qs));
    QVERIFY(dir.read(u"windows.ini"_qs).startsWith("; kept by hand\n[Other]\nKey=1\n"));
    // Saving window places must not create the program's main settings file.
    QVERIFY(!QFile::exists(dir.file(u"kelsprint.ini"_qs)));
}

void TstWindowPlaces::unusableNumbersAreNoPlace_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::newRow("missing height") << QByteArray("Left=1\nTop=2\nWidth=3\n");
    QTest::newRow("not a number") << QByteArray("Left=x\nTop=2\nWidth=3\nHeight=4\n");
    QTest::newRow("no width") << QByteArray("Left=1\nTop=2\nWidth=0\nHeight=4\n");
    // 2147483647 is the largest int, so the right edge Left + Width - 1 would pass the int range.
    QTest::newRow("huge") << QByteArray("Left=2147483647\nTop=2\nWidth=3\nHeight=4\n");
    // The right edge just reaches the int maximum, but the bottom edge 2 + 2147483647 - 1 goes
    // past it.
    QTest::newRow("huge size") << QByteArray("Left=1\nTop=2\nWidth=2147483647\nHeight=2147483647\n");
}

void TstWindowPlaces::unusableNumbersAreNoPlace()
{
    QFETCH(QByteArray, section);
    TScratchDir dir;
    dir.write(u"windows.ini"_qs, "[frmSites]\n" + section);
    // Each row is a section that exists but is unusable, and is expected to read as no place at
    // all.
    QVERIFY(!TWindowPlaces().place(u"frmSites"_qs));
}

QTEST_GUILESS_MAIN(TstWindowPlaces)
#include "tst_windowplaces.moc"
