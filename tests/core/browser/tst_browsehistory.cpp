/*
 * Exercises the browser's navigation history and per-site zoom from outside. TBrowseHistory is
 * driven through the same pair of calls the window makes for every page, so the tests can check
 * back and forward positions, the list of typed addresses and the errors at either end. Each test
 * builds its own history, so no state passes between tests. TSiteZoom is checked on its own,
 * stepping a factor per host.
 */
#include "browsehistory.h"
#include "errors.h"

#include <QTest>

// Drives the history the way the main window does: FindAddress marks a
// navigation from the address box, BeforeNavigate files every navigation.
class TstBrowseHistory : public QObject
{
    Q_OBJECT

    static void open(TBrowseHistory &h, const QString &address)
    {
        // FindAddress must come first: it sets the flag that makes the following BeforeNavigate
        // also put the address in the address list.
        h.FindAddress();
        h.BeforeNavigate(address);
    }

private slots:
    void backThenNewAddressDropsForwardEntries();
    void knownAddressInOtherCaseOnlyMovesPosition();
    void firstPageDisablesBoth();
    void addressListHoldsTypedAddressesOnce();
    void unannouncedNavigationFilesTheNextOne();
    void noBackAddressThrows();
    void zoomKeptPerSiteInSteps();
};

void TstBrowseHistory::backThenNewAddressDropsForwardEntries()
{
    TBrowseHistory h;
    for (const char *a : {"http://a/", "http://b/", "http://c/"})
        open(h, QString::fromLatin1(a));
    QCOMPARE(h.BackAddress(), QStringLiteral("http://b/"));
    // Opening the back address again adds no entry. The address is already known, so the position
    // only moves from 2 to 1, and the third entry stays ahead.
    open(h, h.BackAddress());
    QCOMPARE(h.HistoryIndex(), 1);
    QVERIFY(h.CanGoForward());

    // A new address while entries lie ahead drops them: the third entry goes, the new one takes
    // index 2, the list stays three long and nothing is left forward.
    open(h, QStringLiteral("http://d/"));
    QCOMPARE(h.History(), (QStringList{u"http://a/"_qs, u"http://b/"_qs, u"http://d/"_qs}));
    QCOMPARE(h.HistoryIndex(), 2);
    QVERIFY(!h.CanGoForward());
    QCOMPARE(h.BackAddress(), QStringLiteral("http://b/"));

    // At the last entry a new address appends and deletes nothing.
    open(h, QStringLiteral("http://e/"));
    QCOMPARE(h.History().size(), 4);
}

void TstBrowseHistory::knownAddressInOtherCaseOnlyMovesPosition()
{
    TBrowseHistory h;
    for (const char *a : {"http://a/", "http://b/", "http://c/"})
        open(h, QString::fromLatin1(a));
    // Matching ignores case, so this finds the first entry and moves the position to 0 instead of
    // appending a fourth entry.
    h.BeforeNavigate(QStringLiteral("HTTP://A/")); // a link, not the address box
    QCOMPARE(h.History().size(), 3);
    QCOMPARE(h.HistoryIndex(), 0);
    QVERIFY(!h.CanGoBack());
    QCOMPARE(h.ForwardAddress(), QStringLiteral("http://b/"));
}

void TstBrowseHistory::firstPageDisablesBoth()
{
    TBrowseHistory h;
    QVERIFY(!h.CanGoBack());
    QVERIFY(!h.CanGoForward());
    open(h, QStringLiteral("http://a/"));
    QCOMPARE(h.HistoryIndex(), 0);
    QVERIFY(!h.CanGoBack());
    QVERIFY(!h.CanGoForward());
}

void TstBrowseHistory::addressListHoldsTypedAddressesOnce()
{
    TBrowseHistory h;
    open(h, QStringLiteral("http://a/"));
    h.BeforeNavigate(QStringLiteral("http://link/")); // reached through a link
    open(h, QStringLiteral("http://b/"));
    // Typed again in upper case, the first address stays listed once, under the spelling typed
    // last. The link in between is never listed, because no FindAddress came before it.
    open(h, QStringLiteral("HTTP://A/"));
    QCOMPARE(h.AddressList(), (QStringList{u"HTTP://A/"_qs, u"http://b/"_qs}));
    h.AppendAddress(QStringLiteral("http://b/"));
    h.AppendAddress(QStringLiteral("http://home/"));
    // A site's home page is appended, even when it is listed already.
    QCOMPARE(h.AddressList(),
             (QStringList{u"HTTP://A/"_qs, u"http://b/"_qs, u"http://b/"_qs, u"http://home/"_qs}));
}

void TstBrowseHistory::unannouncedNavigationFilesTheNextOne()
{
    TBrowseHistory h;
    h.FindAddress(); // the browser never announces this one
    QVERIFY(h.FromAddressBox());
    // The flag is used up by the first BeforeNavigate that follows, whatever address that call
    // carries.
    h.BeforeNavigate(QStringLiteral("http://link/"));
    QVERIFY(!h.FromAddressBox());
    QCOMPARE(h.AddressList(), QStringList{u"http://link/"_qs});
}

void TstBrowseHistory::noBackAddressThrows()
{
    TBrowseHistory h;
    // An empty history has no back entry and a single entry has no forward entry; both cases throw
    // EListError rather than returning an empty string.
    QVERIFY_THROWS_EXCEPTION(EListError, h.BackAddress());
    open(h, QStringLiteral("http://a/"));
    QVERIFY_THROWS_EXCEPTION(EListError, h.ForwardAddress());
}

void TstBrowseHistory::zoomKeptPerSiteInSteps()
{
    TSiteZoom zoom;
    QCOMPARE(zoom.factor(u"a.example"_qs), 1.0);
    // Factors move along fixed steps, not by a fixed amount: 1.0 goes to 1.1 and then to 1.25, and
    // one step out from 1.0 gives 0.9. The host is matched without case, so the capitalised host
    // continues from the same factor while the other host keeps its own.
    QCOMPARE(zoom.zoomIn(u"a.example"_qs), 1.1);
    QCOMPARE(zoom.zoomIn(u"A.example"_qs), 1.25);
    QCOMPARE(zoom.factor(u"b.example"_qs), 1.0);
    QCOMPARE(zoom.zoomOut(u"b.example"_qs), 0.9);
    QCOMPARE(zoom.factor(u"a.example"_qs), 1.25);
    QCOMPARE(zoom.reset(u"a.example"_qs), 1.0);
    // The ends hold.
    for (int i = 0; i < 30; ++i)
        zoom.zoomOut(u"b.example"_qs);
    // Thirty steps out go past the lowest step, and the factor stays at 0.25; thirty steps in stop
    // at 5.0.
    QCOMPARE(zoom.factor(u"b.example"_qs), 0.25);
    for (int i = 0; i < 30; ++i)
        zoom.zoomIn(u"b.example"_qs);
    QCOMPARE(zoom.factor(u"b.example"_qs), 5.0);
}

QTEST_APPLESS_MAIN(TstBrowseHistory)
#include "tst_browsehistory.moc"
