/*
 * Checks the overview window against a scratch data set of two programs and five sites. The checks
 * cover its counts, weekly chart, site table, filters, program drop-down, all-programs page,
 * exports and help key. Before each test, init fills the tables, builds the main form, data
 * module, site selector and overview in that order, and waits until the overview is active;
 * cleanup deletes them in reverse. The site selector and the data module stay live beside the
 * overview, so tests change state through them and expect the overview to follow. Where that
 * happens only after events run, the checks use QTRY.
 */
#include "config.h"
#include "datafixture.h"
#include "dm.h"
#include "fmain.h"
#include "foverview.h"
#include "fsites.h"
#include "helpwindow.h"
#include "localeformat.h"
#include "sitegrid.h"
#include "statuschart.h"
#include "translatemsg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTextBrowser>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <memory>

namespace {

// Alpha: submitted and published; Beta: submitted; Gamma and Delta: nothing;
// Dead: not listed. "Other" is published on Gamma.
void fillTables(const TScratchDir &dir)
{
    {
        // A TDM1 is built and dropped while AppConfig points at a throwaway config. The inner
        // scope ends the TDM1 before the previous pointer is restored, so both its constructor and
        // its destructor see the throwaway config.
        TConfig config;
        TConfig *const previous = AppConfig;
        AppConfig = &config;
        {
            TDM1 dm;
        }
        AppConfig = previous;
    }
    // The rows go straight into the scratch directory's data files, and the names must match those
    // the ProgSite rows below refer to.
    SqlExec(dir.file(u"Programs.DAT"_qs), u"INSERT INTO Programs (ProgramName) VALUES ('Tool'), ('Other')"_qs);
    SqlExec(dir.file(u"Sites.DAT"_qs),
            u"INSERT INTO Sites (SiteName, HomeUrl, SubmitUrl, Pad, Dead, UserNotes) VALUES "
            "('Alpha', 'http://127.0.0.1:9/a', 'http://127.0.0.1:9/a/submit', 1, 0, 'first, \"best\"'), "
            "('Beta', 'http://127.0.0.1:9/b', '', 0, 0, ''), ('Dead', '', '', 1, 1, ''), "
            "('Delta', 'http://127.0.0.1:9/d', 'http://127.0.0.1:9/d/submit', 0, 0, ''), "
            "('Gamma', 'http://127.0.0.1:9/g', '', 1, 0, 'two' || char(13, 10) || 'lines')"_qs);
    // Dead has both ticks yet must drop out of every count. Beta's ticks carry no dates. Gamma is
    // only published, and only for Other.
    SqlExec(dir.file(u"ProgSite.DAT"_qs),
            u"INSERT INTO ProgSite (ProgramName, SiteName, Submitted, Published, SubmittedDate, PublishedDate, FileID) "
            "VALUES ('Tool', 'Alpha', 1, 1, '2026-01-05', '2026-01-20', 'A-1'), "
            "('Tool', 'Beta', 1, 0, NULL, NULL, NULL), ('Tool', 'Dead', 1, 1, NULL, NULL, NULL), "
            "('Other', 'Gamma', 0, 1, NULL, '2026-02-01', NULL)"_qs);
}

// The sites a table lists, in its order.
QStringList listed(const QAbstractItemModel *model)
{
    QStringList out;
    // Reads column 0 of each row, so the list follows the model's current sort and filter.
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data().toString();
    return out;
}

// Chooses an item of a drop-down as the user does with the keys.
void choose(QComboBox *box, int index)
{
    // Key presses go to the focused widget, so the box must hold focus first. The loop then steps
    // Down or Up one item at a time, and index must name an existing item for it to end.
    box->setFocus();
    QCOMPARE(QApplication::focusWidget(), box);
    while (box->currentIndex() != index)
        QTest::keyClick(QApplication::focusWidget(), box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
}

} // namespace

class TstFrmOverview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void countsChartAndTable();
    void tickInTheSiteSelectorShowsAtOnce();
    void filter_data();
    void filter();
    void programDropDownFollowsAndChanges();
    void allProgramsPage();
    void doubleClickOpensTheSubmitPage();
    void exports();
    void f1OpensItsHelpPage();

private:
    // Holds the scratch directory, config and scripted dialogs; cleanup releases it after every
    // window.
    std::unique_ptr<TDataFixture> m_f;
    // Created in init and deleted in cleanup, in reverse order of creation.
    TForm1 *m_form = nullptr;
    TDM1 *m_dm = nullptr;
    TfrmSites *m_sites = nullptr;
    TfrmOverview *m_window = nullptr;
};

void TstFrmOverview::init()
{
    m_f = std::make_unique<TDataFixture>();
    // Set on the fixture's config before any window or data module is built, so Tool is the
    // current program from the start.
    m_f->config.Language = u"English"_qs;
    m_f->config.ProgramName = u"Tool"_qs;
    // The rows go in before any window exists; countsChartAndTable checks the counts straight
    // after init without waiting.
    fillTables(m_f->dir);
    m_form = new TForm1;
    m_dm = new TDM1;
    m_sites = new TfrmSites;
    m_sites->show();
    m_window = new TfrmOverview;
    m_window->show();
    m_window->activateWindow();
    // Tests send keys and clicks to the focus widget, so the overview must be the active window
    // before they run.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TstFrmOverview::cleanup()
{
    delete m_window;
    delete m_sites;
    delete m_dm;
    delete m_form;
    m_f.reset();
}

void TstFrmOverview::countsChartAndTable()
{
    // With Dead left out there are 4 live sites and 2 PAD sites (Alpha, Gamma). 2 are submitted
    // (Alpha, Beta) and 1 is published, which leaves 1 waiting and 2 (Delta, Gamma) not submitted.
    // The share is published over submitted: 1 of 2 gives 50 %.
    QCOMPARE(m_window->countText("lblLive"), u"4"_qs);
    QCOMPARE(m_window->countText("lblPad"), u"2"_qs);
    QCOMPARE(m_window->countText("lblSubmitted"), u"2"_qs);
    QCOMPARE(m_window->countText("lblPublished"), u"1"_qs);
    QCOMPARE(m_window->countText("lblWaiting"), u"1"_qs);
    QCOMPARE(m_window->countText("lblNotSubmitted"), u"2"_qs);
    QCOMPARE(m_window->countText("lblShare"), u"50 %"_qs);
    // The chart runs from the week of the first tick to this week and ends at the counts.
    const QList<TWeekPoint> &weeks = m_window->Chart1->series();
    // Alpha's submitted date is Tool's earliest stored tick.
    QCOMPARE(weeks.first().week, QDate(2026, 1, 5));
    QCOMPARE(weeks.last().submitted, 2);
    QCOMPARE(weeks.last().published, 1);

    const QAbstractItemModel *table = m_window->grdSites->model();
    // Rows come in site-name order, with Dead absent.
    QCOMPARE(listed(table), (QStringList{u"Alpha"_qs, u"Beta"_qs, u"Delta"_qs, u"Gamma"_qs}));
    QCOMPARE(table->index(0, 1).data().toString(), u"Published"_qs);
    QCOMPARE(table->index(0, 2).data().toString(), FormatShortDate(QDate(2026, 1, 5)));
    QCOMPARE(table->index(0, 4).data().toString(), u"A-1"_qs);
    QCOMPARE(table->index(1, 1).data().toString(), u"Waiting"_qs);
    QCOMPARE(table->index(1, 2).data().toString(), QString()); // ticked before dates were kept
    // Row 3 is Gamma, whose CR LF note reads as a single line break in the tool tip.
    QCOMPARE(table->index(3, 5).data(Qt::ToolTipRole).toString(), u"two\nlines"_qs);

    // Sorted by a column with a click on its heading: dates as dates.
    QHeaderView *header = m_window->grdSites->horizontalHeader();
    // The click lands 5 pixels inside section 1, the status column, at mid height of the header.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    // The two not-submitted sites come first, then Beta waiting, then Alpha published.
    QCOMPARE(listed(table), (QStringList{u"Delta"_qs, u"Gamma"_qs, u"Beta"_qs, u"Alpha"_qs}));
}

void TstFrmOverview::tickInTheSiteSelectorShowsAtOnce()
{
    // Makes Delta the site the selector's panel edits; its index comes from the data module's own
    // name list.
    m_dm->SetCurrentSite(int(m_dm->SiteNames().indexOf(u"Delta"_qs)));
    // A click 8 pixels from the box's left edge, at mid height, toggles it as a user's click does.
    QTest::mouseClick(m_sites->dcbSubmitted, Qt::LeftButton, {}, QPoint(8, m_sites->dcbSubmitted->height() / 2));
    QVERIFY(m_sites->dcbSubmitted->isChecked());
    // Delta moves from not submitted to waiting, giving 3 submitted, 2 waiting and 1 not submitted
    // once the overview catches up.
    QTRY_COMPARE(m_window->countText("lblSubmitted"), u"3"_qs);
    QCOMPARE(m_window->countText("lblWaiting"), u"2"_qs);
    QCOMPARE(m_window->countText("lblNotSubmitted"), u"1"_qs);
    const QAbstractItemModel *table = m_window->grdSites->model();
    // Row 2 is Delta in name order, now dated today.
    QCOMPARE(table->index(2, 0).data().toString(), u"Delta"_qs);
    QCOMPARE(table->index(2, 1).data().toString(), u"Waiting"_qs);
    QCOMPARE(table->index(2, 2).data().toString(), FormatShortDate(QDate::currentDate()));
    QCOMPARE(m_sites->dcbSubmitted->toolTip(), u"Submitted on %1"_qs.arg(LongDate(QDate::currentDate())));

    // Cleared again: the date goes.
    QTest::mouseClick(m_sites->dcbSubmitted, Qt::LeftButton, {}, QPoint(8, m_sites->dcbSubmitted->height() / 2));
    // Clearing the tick returns the count to 2 and empties the date cell and the tool tip.
    QTRY_COMPARE(m_window->countText("lblSubmitted"), u"2"_qs);
    QCOMPARE(table->index(2, 2).data().toString(), QString());
    QCOMPARE(m_sites->dcbSubmitted->toolTip(), QString());
}

void TstFrmOverview::filter_data()
{
    // The filter value is the drop-down index in both windows: 0 all, 1 not submitted, 2 waiting,
    // 3 published.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("sites");
    QTest::newRow("all") << 0 << QStringList{u"Alpha"_qs, u"Beta"_qs, u"Delta"_qs, u"Gamma"_qs};
    QTest::newRow("not submitted") << 1 << QStringList{u"Delta"_qs, u"Gamma"_qs};
    QTest::newRow("waiting") << 2 << QStringList{u"Beta"_qs};
    QTest::newRow("published") << 3 << QStringList{u"Alpha"_qs};
}

void TstFrmOverview::filter()
{
    QFETCH(int, filter);
    QFETCH(QStringList, sites);
    // The same index is chosen in the overview and then in the site selector, and both must list
    // the same sites.
    choose(m_window->cboFilter, filter);
    QCOMPARE(listed(m_window->grdSites->model()), sites);

    // The selector has to be active so that its drop-down takes the key presses in choose.
    m_sites->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_sites));
    choose(m_sites->cboStatusFilter, filter);
    QCOMPARE(listed(m_sites->DBGrid1->model()), sites);
    // The selected site is one of those listed, and the panel shows it.
    const QModelIndex current = m_sites->DBGrid1->currentIndex();
    QVERIFY(current.isValid());
    QCOMPARE(m_dm->SiteNames().at(m_dm->CurrentSite()), current.data().toString());

    // Another program: the list follows its status.
    m_dm->LoadProgram(u"Other"_qs);
    // The expected lists for Other, by filter index, are: all sites, the three with nothing for
    // Other, none waiting, and Gamma published.
    const QList<QStringList> forOther = {sites, {u"Alpha"_qs, u"Beta"_qs, u"Delta"_qs}, {}, {u"Gamma"_qs}};
    QCOMPARE(listed(m_sites->DBGrid1->model()), forOther.at(filter));
}

void TstFrmOverview::programDropDownFollowsAndChanges()
{
    QComboBox *programs = m_window->cboProgram;
    QCOMPARE(programs->currentText(), u"Tool"_qs);
    // A program change made in the data module moves the drop-down. For Other, Gamma is the one
    // published site and the other 3 are not submitted.
    m_dm->LoadProgram(u"Other"_qs);
    QTRY_COMPARE(programs->currentText(), u"Other"_qs);
    QCOMPARE(m_window->countText("lblPublished"), u"1"_qs);
    QCOMPARE(m_window->countText("lblNotSubmitted"), u"3"_qs);

    // Picked by key presses, as a user would, so the drop-down's own change handling runs and sets
    // both the data module and the config.
    choose(programs, int(programs->findText(u"Tool"_qs)));
    QCOMPARE(m_dm->CurrentProgram(), u"Tool"_qs);
    QCOMPARE(AppConfig->ProgramName, u"Tool"_qs);
    QTRY_COMPARE(m_window->countText("lblWaiting"), u"1"_qs);
    QCOMPARE(m_window->countText("lblNotSubmitted"), u"2"_qs);
}

void TstFrmOverview::allProgramsPage()
{
    // QTRY gives the page time to fill its two rows after it is brought up.
    m_window->PageControl1->setCurrentIndex(1);
    QTableWidget *table = m_window->grdPrograms;
    QTRY_COMPARE(table->rowCount(), 2);
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        rows << cells.join(u' ');
    }
    // The dead site's status does not count.
    rows.sort();
    // The columns are program, live, PAD, submitted, published, waiting, not submitted and share.
    // For Other, Gamma is published without a submitted tick yet counts as submitted, which gives
    // 1, 1, 0, 3 and a share of 100 %.
    QCOMPARE(rows, (QStringList{u"Other 4 2 1 1 0 3 100 %"_qs, u"Tool 4 2 2 1 1 2 50 %"_qs}));
}

void TstFrmOverview::doubleClickOpensTheSubmitPage()
{
    // The site selector is set to list only published sites, a filter that leaves Delta out.
    m_sites->setStatusFilter(TStatusFilter::Published);
    QTableView *grid = m_window->grdSites;
    const QRect row = grid->visualRect(grid->model()->index(2, 0)); // Delta
    // As the system delivers it: a click, a press, the double click, a release.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, row.center());
    // The double click puts Delta's submit address in the main form's address box and makes Delta
    // the current site.
    QCOMPARE(m_form->cboUrl->currentText(), u"http://127.0.0.1:9/d/submit"_qs);
    QCOMPARE(m_dm->SiteNames().at(m_dm->CurrentSite()), u"Delta"_qs);
    // Selected in the site selector, whose filter let it through.
    QCOMPARE(m_sites->DBGrid1->currentIndex().data().toString(), u"Delta"_qs);
    // Index 0 is the all filter, now in place of published.
    QCOMPARE(m_sites->cboStatusFilter->currentIndex(), 0);
}

void TstFrmOverview::exports()
{
    const QString csv = m_f->dir.file(u"sites.csv"_qs);
    const QString html = m_f->dir.file(u"report.html"_qs);
    // Answers for the two save dialogs, used in order: the CSV path, then the HTML path.
    m_f->dialogs.fileAnswers << csv << html;
    m_window->ExportCsv1->trigger();
    m_window->ExportHtml1->trigger();
    QCOMPARE(m_f->dialogs.texts(u"saveFile"_qs).size(), 2);
    // The first save dialog is parented to the overview.
    QCOMPARE(m_f->dialogs.calls.at(0).parent.data(), static_cast<QObject *>(m_window));
    const QByteArray table = m_f->dir.read(u"sites.csv"_qs);
    // A header row, then Alpha. A note holding a comma and quotes is wrapped in quotes with each
    // inner quote doubled, and every line ends in CR LF.
    QVERIFY(table.startsWith("\xEF\xBB\xBFSite,Status,Submitted on,Published on,File ID,Notes\r\n"
                             "Alpha,Published,2026-01-05,2026-01-20,A-1,\"first, \"\"best\"\"\"\r\n"));
    // There are five CR LF: the header and four live sites. Gamma's note break is written as a
    // bare LF inside its quotes, so it adds none.
    QCOMPARE(table.count("\r\n"), 5);
    QVERIFY(table.contains("Gamma,Not submitted,,,,\"two\nlines\"\r\n"));
    const QByteArray page = m_f->dir.read(u"report.html"_qs);
    // The HTML report holds the chart as inline SVG and a cell for each site.
    QVERIFY(page.contains("<svg "));
    QVERIFY(page.contains("<td>Delta</td>"));

    // A failed write is told, and nothing else is left behind.
    m_f->dialogs.fileAnswers << m_f->dir.file(u"missing/x.csv"_qs);
    m_window->ExportCsv1->trigger();
    QCOMPARE(m_f->dialogs.texts().size(), 1);
    QVERIFY(m_f->dialogs.texts().first().contains(u"missing/x.csv"_qs));
}

void TstFrmOverview::f1OpensItsHelpPage()
{
    // Help pages are copied from the help folder under QS_APP_DIR into a help folder of the
    // scratch directory, where the help window looks for them.
    const QDir shipped(qEnvironmentVariable("QS_APP_DIR") + u"/help"_qs);
    QVERIFY(QDir().mkpath(m_f->dir.file(u"help"_qs)));
    for (const QString &page : shipped.entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped.filePath(page), m_f->dir.file(u"help/"_qs + page)));
    m_window->grdSites->setFocus();
    // F1 from the focused site table opens the overview's help page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QTRY_VERIFY(HelpWindow()->isVisible());
    QVERIFY(HelpWindow()->browser()->source().toString().endsWith(u"overview.html"_qs));
    HelpWindow()->close();
}

QTEST_MAIN(TstFrmOverview)
#include "tst_foverview.moc"
