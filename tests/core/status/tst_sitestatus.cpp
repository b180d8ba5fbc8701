/*
 * Drives TDM1 against fixture data files written with raw SQL, then checks what the module reads,
 * which site is current and what it writes back. Status and site-text edits are held in memory,
 * and in these tests they are written on a change of current site, a refresh or a program switch.
 * statusRows, SqlValue and SqlColumn read the files directly to show when that happens. Each test
 * builds a fresh TDataFixture and sets the program name in f.config before creating the TDM1 it
 * exercises.
 */
#include "datafixture.h"
#include "dm.h"
#include "errors.h"
#include "overview.h"
#include "sqlite.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A data module over a Sites table holding the given rows
// (SiteName, HomeUrl, SearchUrl, SubmitUrl, UpdateUrl, Dead as SQL values).
void addSites(const TDataFixture &f, const QStringList &rows)
{
    {
        // Building and dropping a TDM1 first leaves the Sites table in the fixture for the inserts
        // that follow.
        TDM1 dm;
    }
    // Each row string is spliced verbatim into VALUES, so callers write their own SQL quotes and
    // NULLs.
    for (const QString &row : rows)
        SqlExec(f.dir.file(QStringLiteral("Sites.DAT")),
                QStringLiteral("INSERT INTO Sites (SiteName, HomeUrl, SearchUrl, SubmitUrl, UpdateUrl, Dead) "
                               "VALUES (%1)")
                    .arg(row));
}

QString statusRows(const TDataFixture &f)
{
    // Each row reads as Program/Site: followed by Submitted, Published, OldVersion and FileID,
    // each shown as '-' when NULL; ORDER BY 1 sorts on that whole string.
    return SqlColumn(f.dir.file(QStringLiteral("ProgSite.DAT")),
                     QStringLiteral("SELECT ProgramName || '/' || SiteName || ':' || coalesce(Submitted, '-') || "
                                    "coalesce(Published, '-') || coalesce(OldVersion, '-') || "
                                    "coalesce(FileID, '-') FROM ProgSite ORDER BY 1"))
        .join(u' ');
}

} // namespace

class TstSiteStatus : public QObject
{
    Q_OBJECT

private slots:
    void liveSitesInKeyOrder();
    void currentSiteKeptOnRefresh_data();
    void currentSiteKeptOnRefresh();
    void navLinkFallBacks_data();
    void navLinkFallBacks();
    void statusRowCreatedOnceAndWrittenOnSiteChange();
    void switchingProgramSwitchesStatus();
    void flagsOfAnyRowLeaveTheCurrentSiteAlone();
    void fileIdCutBetweenCharacters_data();
    void fileIdCutBetweenCharacters();
    void siteEditsWrittenOnRefresh();
    void tickDatesFollowTheBoxes();
};

void TstSiteStatus::liveSitesInKeyOrder()
{
    TDataFixture f;
    // Gone is marked dead and must drop out; Alpha's NULL Dead still counts as live.
    addSites(f, {u"'Zeta', '', '', '', '', 0"_qs, u"'Alpha', '', '', '', '', NULL"_qs,
                 u"'Gone', '', '', '', '', 1"_qs, u"'Mid', '', '', '', '', 0"_qs});
    SqlExec(f.dir.file(QStringLiteral("Sites.DAT")),
            QStringLiteral("UPDATE Sites SET QuorvaneFriendly = 1 WHERE SiteName = 'Mid'; "
                           "UPDATE Sites SET Pad = 1, AntiFreeSpeech = 1 WHERE SiteName IN ('Zeta', 'Gone')"));
    TDM1 dm;
    // Live sites come back sorted by name, and the first becomes current.
    QCOMPARE(dm.SiteNames(), (QStringList{u"Alpha"_qs, u"Mid"_qs, u"Zeta"_qs}));
    QCOMPARE(dm.CurrentSite(), 0);
    QCOMPARE(dm.Site(2).SiteName, QStringLiteral("Zeta"));
    // The marks come with the names, row by row.
    QString marks;
    for (int i = 0; i < 3; ++i) {
        const TSiteMarks &m = dm.SiteMarks(i);
        marks += QStringLiteral("%1%2%3 ").arg(int(m.QuorvaneFriendly)).arg(int(m.Pad)).arg(int(m.AntiFreeSpeech));
    }
    // Indexes follow the sorted names: Alpha has no marks, Mid is friendly only, Zeta has PAD and
    // anti.
    QCOMPARE(marks, QStringLiteral("000 100 011 "));
    // Index 3 is one past the three live sites, and each accessor throws EListError for it.
    QVERIFY_THROWS_EXCEPTION(EListError, dm.SiteMarks(3));
    QVERIFY_THROWS_EXCEPTION(EListError, dm.Site(3));
    QVERIFY_THROWS_EXCEPTION(EListError, dm.SetCurrentSite(3));
}

void TstSiteStatus::currentSiteKeptOnRefresh_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("dies"); // a site marked dead before the refresh
    QTest::addColumn<QString>("expected");
    const QStringList plain{u"A"_qs, u"B"_qs, u"C"_qs};
    QTest::newRow("stays") << plain << "B" << "" << "B";
    QTest::newRow("gone: the next one") << plain << "B" << "B" << "C";
    QTest::newRow("gone, last: the one before") << plain << "C" << "C" << "B";
    // The table orders names by code point; U+1F600 comes after U+FFFD there,
    // though its first UTF-16 unit is below U+FFFD.
    const QStringList wide{u"A"_qs, QString(QChar(0xFFFD)), QString::fromUcs4(U"\U0001F600")};
    QTest::newRow("beyond U+FFFF stays") << wide << wide[2] << "" << wide[2];
    QTest::newRow("U+FFFD stays") << wide << wide[1] << "" << wide[1];
    QTest::newRow("U+FFFD gone") << wide << wide[1] << wide[1] << wide[2];
}

void TstSiteStatus::currentSiteKeptOnRefresh()
{
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    QFETCH(QString, dies);
    QFETCH(QString, expected);
    TDataFixture f;
    {
        TDM1 dm;
    }
    const QString sites = f.dir.file(QStringLiteral("Sites.DAT"));
    {
        TSqlDatabase db(sites);
        // Names are bound as parameters, so the non-ASCII names need no SQL quoting.
        TSqlStatement insert(db, QStringLiteral("INSERT INTO Sites (SiteName, Dead) VALUES (?1, 0)"));
        for (const QString &name : names) {
            insert.reset();
            insert.bind(1, name).run();
        }
    }
    TDM1 dm;
    // The given lists are already in the table's order, so the loaded names match them one for
    // one.
    QCOMPARE(dm.SiteNames(), names);
    dm.SetCurrentSite(int(names.indexOf(current)));
    if (!dies.isEmpty()) {
        TSqlDatabase db(sites);
        TSqlStatement kill(db, QStringLiteral("UPDATE Sites SET Dead = 1 WHERE SiteName = ?1"));
        kill.bind(1, dies).run();
    }
    // Traced: current B dies from A, B, C, so C moves into its place; current C dies, and with
    // nothing after it the one before, B, is taken.
    dm.RefreshData();
    QVERIFY(dm.CurrentSite() >= 0);
    QCOMPARE(dm.SiteNames().at(dm.CurrentSite()), expected);
}

void TstSiteStatus::navLinkFallBacks_data()
{
    QTest::addColumn<QString>("urls"); // HomeUrl, SearchUrl, SubmitUrl, UpdateUrl
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    const QString homeOnly = QStringLiteral("'h', '', '', ''");
    // addRow formats the row name, giving one row per link kind.
    for (const char *kind : {"home", "search", "submit", "update"})
        QTest::addRow("home only, %s", kind) << homeOnly << QString::fromLatin1(kind) << "h";
    const QString homeSubmit = QStringLiteral("'h', '', 's', ''");
    // Update falls back to submit before home.
    QTest::newRow("update falls back to submit") << homeSubmit << "update" << "s";
    QTest::newRow("search falls back to home") << homeSubmit << "search" << "h";
    const QString updateOnly = QStringLiteral("'h', '', '', 'u'");
    QTest::newRow("submit falls back to home") << updateOnly << "submit" << "h";
    QTest::newRow("update of its own") << updateOnly << "update" << "u";
    QTest::newRow("all four") << "'h', 'f', 's', 'u'" << "search" << "f";
    // Only an empty field falls back; a lone blank is returned as it is.
    QTest::newRow("blanks are an address") << "'h', ' ', '', ''" << "search" << " ";
    // Kind names are matched with exact case, and an unknown kind gives an empty link.
    QTest::newRow("capital letter") << homeOnly << "Home" << "";
    QTest::newRow("no address at all") << "'', '', '', ''" << "update" << "";
}

void TstSiteStatus::navLinkFallBacks()
{
    QFETCH(QString, urls);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    TDataFixture f;
    addSites(f, {QStringLiteral("'Site', %1, 0").arg(urls)});
    TDM1 dm;
    QString result;
    dm.GetNavLink(kind, result);
    QCOMPARE(result, expected);
}

void TstSiteStatus::statusRowCreatedOnceAndWrittenOnSiteChange()
{
    TDataFixture f;
    addSites(f, {u"'A', '', '', '', '', 0"_qs, u"'B', '', '', '', '', 0"_qs});
    SqlExec(f.dir.file(QStringLiteral("Programs.DAT")), QStringLiteral("INSERT INTO Programs (ProgramName) VALUES ('Tool')"));
    f.config.ProgramName = QStringLiteral("Tool");
    TDM1 dm;
    QCOMPARE(dm.CurrentSite(), 0);
    // No ProgSite row exists yet for Tool and A.
    QVERIFY(!dm.ProgSite().exists);

    dm.SetProgSiteFlag(QStringLiteral("Published"), true);
    // The File ID is cut to its first ten characters.
    dm.SetProgSiteFileID(QStringLiteral("0123456789-cut"));
    QCOMPARE(dm.ProgSite().Published, std::optional<bool>(true));
    QCOMPARE(dm.ProgSite().FileID, std::optional<QString>(u"0123456789"_qs));
    dm.SetProgSiteFileID(QStringLiteral("0123456789-cut"));
    QVERIFY(!dm.GetProgSiteFlag(QStringLiteral("Published"))); // not written yet
    // The edits stay in memory, so the file still has no row.
    QCOMPARE(statusRows(f), QString());

    dm.SetCurrentSite(1);
    // Moving to B writes A's row: Submitted NULL, Published 1, OldVersion NULL and the cut File
    // ID.
    QCOMPARE(statusRows(f), QStringLiteral("Tool/A:-1-0123456789"));
    QVERIFY(!dm.GetProgSiteFlag(QStringLiteral("Published")));
    // B has no stored row, so its status starts empty.
    QVERIFY(!dm.ProgSite().exists);
    // The grid reads the row it draws without making it current.
    QVERIFY(dm.GetProgSiteFlag(QStringLiteral("Published"), 0));
    QVERIFY(!dm.GetProgSiteFlag(QStringLiteral("Submitted"), 0));
    QCOMPARE(dm.CurrentSite(), 1);
    // Index 2 is beyond the two sites and throws.
    QVERIFY_THROWS_EXCEPTION(EListError, dm.GetProgSiteFlag(QStringLiteral("Published"), 2));

    dm.SetCurrentSite(0);
    QVERIFY(dm.GetProgSiteFlag(QStringLiteral("Published")));
    QVERIFY(!dm.GetProgSiteFlag(QStringLiteral("published"))); // letter case counts
    QVERIFY(!dm.GetProgSiteFlag(QStringLiteral("PUBLISHED")));
    QVERIFY(!dm.GetProgSiteFlag(QStringLiteral("Submitted")));
    // FileID is not a flag, so reading it as one gives false.
    QVERIFY(!dm.GetProgSiteFlag(QStringLiteral("FileID")));
    dm.SetProgSiteFlag(QStringLiteral("Submitted"), true);
    dm.SetCurrentSite(1);
    // The Submitted tick made after returning to A was written on leaving it again, next to the
    // earlier Published.
    QCOMPARE(statusRows(f), QStringLiteral("Tool/A:11-0123456789"));
    // Setting FileID as a flag is refused with a TException.
    QVERIFY_THROWS_EXCEPTION(TException, dm.SetProgSiteFlag(QStringLiteral("FileID"), true));

    // A status written by another program is seen once the data is re-read.
    SqlExec(f.dir.file(QStringLiteral("ProgSite.DAT")),
            QStringLiteral("INSERT INTO ProgSite (ProgramName, SiteName, Submitted, Published, OldVersion, FileID) "
                           "VALUES ('Tool', 'B', NULL, 1, NULL, NULL)"));
    dm.RefreshData();
    // B is still current after the refresh and now shows the row written outside the module.
    QVERIFY(dm.GetProgSiteFlag(QStringLiteral("Published")));
}

void TstSiteStatus::switchingProgramSwitchesStatus()
{
    TDataFixture f;
    addSites(f, {u"'A', '', '', '', '', 0"_qs});
    SqlExec(f.dir.file(QStringLiteral("ProgSite.DAT")),
            QStringLiteral("INSERT INTO ProgSite (ProgramName, SiteName, Submitted, Published, OldVersion, FileID) "
                           "VALUES ('First', 'A', 1, NULL, 0, 'F1')"));
    SqlExec(f.dir.file(QStringLiteral("Programs.DAT")),
            QStringLiteral("INSERT INTO Programs (ProgramName) VALUES ('First'), ('Second')"));
    f.config.ProgramName = QStringLiteral("First");
    TDM1 dm;
    // The spy is attached after construction, so it counts only the switches below.
    QSignalSpy changed(&dm, &TDM1::currentProgramChanged);
    TProgSite status = dm.ProgSite();
    QVERIFY(status.exists);
    QCOMPARE(status.Submitted, std::optional<bool>(true));
    // A NULL column stays nullopt, kept apart from false.
    QCOMPARE(status.Published, std::nullopt);
    QCOMPARE(status.FileID, std::optional<QString>(u"F1"_qs));

    // A tick for the second program is kept when the program changes.
    dm.LoadProgram(QStringLiteral("Second"));
    // Each program switch emits currentProgramChanged once.
    QCOMPARE(changed.size(), 1);
    QVERIFY(!dm.ProgSite().exists);
    QVERIFY(!dm.GetProgSiteFlag(QStringLiteral("Submitted")));
    // This OldVersion tick belongs to Second and is written when the program changes back.
    dm.SetProgSiteFlag(QStringLiteral("OldVersion"), true);
    dm.LoadProgram(QStringLiteral("First"));
    QCOMPARE(dm.ProgSite().Submitted, std::optional<bool>(true));
    // First's row is unchanged; Second gets a row holding only OldVersion.
    QCOMPARE(statusRows(f), QStringLiteral("First/A:1-0F1 Second/A:--1-"));
}

void TstSiteStatus::flagsOfAnyRowLeaveTheCurrentSiteAlone()
{
    TDataFixture f;
    addSites(f, {u"'A', '', '', '', '', 0"_qs, u"'B', '', '', '', '', 0"_qs, u"'C', '', '', '', '', 0"_qs});
    SqlExec(f.dir.file(QStringLiteral("ProgSite.DAT")),
            QStringLiteral("INSERT INTO ProgSite (ProgramName, SiteName, Submitted, Published, OldVersion, FileID) VALUES ('Tool', 'B', 1, 0, NULL, NULL), "
                           "('Tool', 'C', NULL, 1, NULL, NULL), ('Other', 'A', 1, 1, 1, NULL)"));
    SqlExec(f.dir.file(QStringLiteral("Programs.DAT")), QStringLiteral("INSERT INTO Programs (ProgramName) VALUES ('Tool')"));
    f.config.ProgramName = QStringLiteral("Tool");
    TDM1 dm;
    QSignalSpy moved(&dm, &TDM1::currentSiteChanged);
    dm.SetProgSiteFlag(QStringLiteral("Submitted"), true); // pending on A

    // As the grid paints its rows.
    QStringList painted;
    for (const QString &site : dm.SiteNames())
        painted << site + u':' + QString::number(dm.GetProgSiteFlag(u"Submitted"_qs, site))
                       + QString::number(dm.GetProgSiteFlag(u"Published"_qs, site));
    // Reads by site name show only stored rows of the current program: A's pending tick and
    // Other's row for A are not seen.
    QCOMPARE(painted, (QStringList{u"A:00"_qs, u"B:10"_qs, u"C:01"_qs}));
    // Flag names are case-sensitive here too, and an unknown site reads false.
    QVERIFY(!dm.GetProgSiteFlag(u"published"_qs, u"C"_qs));
    QVERIFY(!dm.GetProgSiteFlag(u"Submitted"_qs, u"No such site"_qs));

    QCOMPARE(dm.CurrentSite(), 0);
    // Reading other rows emits no currentSiteChanged.
    QCOMPARE(moved.size(), 0);
    QCOMPARE(dm.ProgSite().Submitted, std::optional<bool>(true));
    // The pending tick on A is still unwritten, so the file holds no Tool/A row.
    QCOMPARE(statusRows(f), QStringLiteral("Other/A:111- Tool/B:10-- Tool/C:-1--"));
}

void TstSiteStatus::fileIdCutBetweenCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const QString smile = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("ten fit") << "0123456789" << "0123456789";
    QTest::newRow("eleventh dropped") << "ABCDEFGHIJK" << "ABCDEFGHIJ";
    // Ten UTF-16 units, as the File ID box counts them; a character of two
    // units that would not fit whole is left out.
    QTest::newRow("tenth beyond the BMP left out whole") << u"012345678"_qs + smile + u"x"_qs << u"012345678"_qs;
    // Eleven two-unit characters are 22 units; five fit whole in ten, and the sixth would be
    // split.
    QTest::newRow("five beyond the BMP") << smile.repeated(11) << smile.repeated(5);
}

void TstSiteStatus::fileIdCutBetweenCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    TDataFixture f;
    addSites(f, {u"'A', '', '', '', '', 0"_qs});
    SqlExec(f.dir.file(QStringLiteral("Programs.DAT")), QStringLiteral("INSERT INTO Programs (ProgramName) VALUES ('Tool')"));
    f.config.ProgramName = QStringLiteral("Tool");
    TDM1 dm;
    dm.SetProgSiteFileID(typed);
    QCOMPARE(dm.ProgSite().FileID, std::optional<QString>(kept));
}

void TstSiteStatus::siteEditsWrittenOnRefresh()
{
    TDataFixture f;
    addSites(f, {u"'A', '', '', '', '', 0"_qs, u"'B', '', '', '', '', 0"_qs});
    const QString sites = f.dir.file(QStringLiteral("Sites.DAT"));
    TDM1 dm;
    dm.SetSiteText(QStringLiteral("Username"), QStringLiteral("me"));
    dm.SetSiteText(QStringLiteral("UserNotes"), QStringLiteral("line 1\nline 2"));
    QCOMPARE(dm.Site(0).Username, QStringLiteral("me"));
    // The edit touches only the current site, A.
    QCOMPARE(dm.Site(1).Username, QString());
    // Nothing is written to the file before the refresh.
    QCOMPARE(SqlValue(sites, QStringLiteral("SELECT Username FROM Sites WHERE SiteName = 'A'")), QString());
    // HomeUrl cannot be set through SetSiteText and throws a TException.
    QVERIFY_THROWS_EXCEPTION(TException, dm.SetSiteText(QStringLiteral("HomeUrl"), QStringLiteral("x")));

    // Sites changed by another program are seen too.
    SqlExec(sites, QStringLiteral("UPDATE Sites SET Dead = 1 WHERE SiteName = 'B'"));
    dm.RefreshData();
    QCOMPARE(SqlValue(sites, QStringLiteral("SELECT Username || '|' || UserNotes FROM Sites WHERE SiteName = 'A'")),
             QStringLiteral("me|line 1\r\nline 2"));
    // Read back after the refresh, the note has LF again.
    QCOMPARE(dm.Site(0).UserNotes, QStringLiteral("line 1\nline 2"));
    // B, made dead outside the module, is dropped by the refresh.
    QCOMPARE(dm.SiteNames(), QStringList{u"A"_qs});
}

QTEST_GUILESS_MAIN(TstSiteStatus)
#include "tst_sitestatus.moc"

// A tick is dated the day it is first made and keeps that date; clearing it
// drops the date; a tick from before the dates were kept stays undated. The
// overview's rows see an edit before it is written.
void TstSiteStatus::tickDatesFollowTheBoxes()
{
    TDataFixture f;
    addSites(f, {u"'A', '', '', '', '', 0"_qs, u"'B', '', '', '', '', 0"_qs, u"'C', '', '', '', '', 0"_qs});
    const QString file = f.dir.file(QStringLiteral("ProgSite.DAT"));
    SqlExec(file, QStringLiteral("INSERT INTO ProgSite (ProgramName, SiteName, Submitted, Published, SubmittedDate, "
                                 "PublishedDate) VALUES ('Tool', 'B', 1, 1, NULL, '2027-01-04')"));
    SqlExec(f.dir.file(QStringLiteral("Programs.DAT")), QStringLiteral("INSERT INTO Programs (ProgramName) VALUES ('Tool')"));
    f.config.ProgramName = QStringLiteral("Tool");
    // The date comes from the clock, so the test only bounds it between two readings.
    const QDate before = QDate::currentDate();
    TDM1 dm;
    QSignalSpy edited(&dm, &TDM1::statusChanged);
    const auto dates = [&] {
        return SqlColumn(file, QStringLiteral("SELECT SiteName || ':' || coalesce(SubmittedDate, '-') || '/' || "
                                              "coalesce(PublishedDate, '-') FROM ProgSite ORDER BY 1"))
            .join(u' ');
    };

    dm.SetProgSiteFlag(QStringLiteral("Submitted"), true);
    // Each status edit emits statusChanged once.
    QCOMPARE(edited.count(), 1);
    const QDate today = dm.ProgSite().SubmittedDate;
    QVERIFY(today >= before && today <= QDate::currentDate());
    // StatusRows includes the unwritten tick on A, dated today.
    const QList<TSiteStatusRow> pending = dm.StatusRows(u"Tool"_qs);
    QCOMPARE(pending.size(), 3);
    QVERIFY(pending[0].submitted);
    QCOMPARE(pending[0].submittedOn, today);
    const TStatusCounts all = dm.StatusCountsByProgram({u"Tool"_qs, u"None"_qs}).value(u"Tool"_qs);
    QCOMPARE(all.published, 1);
    // Published is B alone; waiting is A's pending Submitted tick.
    QCOMPARE(all.waiting, 1);
    // A program with no rows has every live site not submitted.
    QCOMPARE(dm.StatusCountsByProgram({u"None"_qs}).value(u"None"_qs).notSubmitted, 3);

    dm.SetCurrentSite(1);
    const QString day = today.toString(Qt::ISODate);
    // Leaving A writes its date; B keeps its NULL Submitted date and old Published date.
    QCOMPARE(dates(), u"A:%1/- B:-/2027-01-04"_qs.arg(day));
    // Ticked again and again: the dates stay; cleared and ticked before it
    // was written: the same.
    dm.SetProgSiteFlag(QStringLiteral("Submitted"), true);
    dm.SetProgSiteFlag(QStringLiteral("Published"), false);
    dm.SetProgSiteFlag(QStringLiteral("Published"), true);
    // B's stored tick was already set, so clearing and re-ticking before a write keeps the stored
    // date.
    QCOMPARE(dm.ProgSite().PublishedDate, QDate(2027, 1, 4));
    dm.SetCurrentSite(0);
    QCOMPARE(dates(), u"A:%1/- B:-/2027-01-04"_qs.arg(day));
    dm.SetProgSiteFlag(QStringLiteral("Submitted"), false);
    dm.SetCurrentSite(2);
    // Clearing A's tick and leaving A writes its date back to NULL.
    QCOMPARE(dates(), u"A:-/- B:-/2027-01-04"_qs);
    const TStatusCounts counts = CountStatus(dm.StatusRows(u"Tool"_qs));
    QCOMPARE(counts.published, 1);
    // B is the only published site; A, now cleared, and C, never ticked, are not submitted.
    QCOMPARE(counts.notSubmitted, 2);
}
