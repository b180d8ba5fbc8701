/*
 * Drives the data selector window with simulated mouse and keyboard input. It checks the grid of
 * headings and values, the window's layout and roll-up, what clicks, keys and drags copy or
 * highlight, and how the program drop-down loads programs. Before each test function, init builds
 * a fresh fixture: a scratch folder and configuration, a data module with two saved programs and
 * the first one loaded, and a clipboard holding a marker text. The window is created only by open,
 * inside each test, and cleanup destroys it before the data module and the fixture.
 */
#include "config.h"
#include "datafixture.h"
#include "datagrid.h"
#include "datarows.h"
#include "dm.h"
#include "fdatasel.h"
#include "fmain.h"
#include "language.h"
#include "translatemsg.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDrag>
#include <QFrame>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>
#include <memory>

namespace {

// Headings by row.
using THeadings = QMap<int, QString>;

// Any gesture that copies nothing leaves exactly this text on the clipboard, which lets the tests
// tell "no copy" apart from a copy.
const QString Unchanged = QStringLiteral("<clipboard before the gesture>");

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// The plain text a tool tip shows.
QString shownText(const QString &toolTip)
{
    // Parsing the tool tip as HTML lets the comparison ignore any markup in it.
    QTextDocument doc;
    doc.setHtml(toolTip);
    return doc.toPlainText();
}

// The rows of a program, each with a value of its own.
void fillProgram(TConfig &c, const QString &name, const QString &version)
{
    c.ProgramName = name;
    c.Version = version;
    // The address is built from the name, so the two programs' rows differ.
    c.ProgUrl = u"http://kestrel.example/"_qs + name;
    // Two lines, so the grid has to shorten the cell while the tool tip and the copy keep both
    // lines.
    c.SysReq = u"64 MB RAM\n10 MB disk"_qs;
    c.Desc800 = name + u" keeps your files."_qs;
    c.FileDate = QDate(2001, 12, 31);
    c.ExpireDate = QDate(2002, 3, 4);
}

} // namespace

// QTest runs each private slot as a test, calling init before it and cleanup after it.
class TstDataSel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void headings_data();
    void headings();
    void layout();
    void resizeKeepsTheHeadingColumn();
    void rollUpAndDown_data();
    void rollUpAndDown();
    void valuesOfSeveralLinesAndDates();
    void gestures_data();
    void gestures();
    void dragCarriesTheValue_data();
    void dragCarriesTheValue();
    void typingLoadsOnlyWhatNamesAProgram();
    void pickingFromTheListLoadsTheProgram();
    void showingAgainReloadsFromTheSettings();
    void refreshDataFromTheMainWindow();

private:
    // Creates and shows the window, activated, as View > Data selector does.
    void open();
    // Hides the window and shows it again.
    void reopen();
    // Gives a point in viewport coordinates, because mouse events are sent to the viewport.
    QPoint cellCenter(int row, int column = TDataGrid::ValueColumn) const;
    void click(int row, Qt::KeyboardModifiers modifiers = {}, int column = TDataGrid::ValueColumn);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // The highlighted rows, first and last.
    QPair<int, int> highlighted() const;

    std::unique_ptr<TDataFixture> m_data;
    std::unique_ptr<TDM1> m_dm;
    std::unique_ptr<TfrmData> m_window;
    // Borrowed from m_window and cleared together with it.
    TDataGrid *m_grid = nullptr;
};

void TstDataSel::init()
{
    // A German locale, so the date checks expect the day.month.year order.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    m_data = std::make_unique<TDataFixture>();
    TConfig &c = m_data->config;
    c.Language = u"English"_qs;
    c.Company = u"Kestrel Software"_qs;
    c.Postal = u"LS1 4AB"_qs;
    m_dm = std::make_unique<TDM1>();
    fillProgram(c, u"Kestrel Backup"_qs, u"2.1"_qs);
    m_dm->SaveProgram(c.ProgramName);
    fillProgram(c, u"Kestrel Clock"_qs, u"1.0"_qs);
    // The second program is saved without system requirements, so loading it leaves row 34 empty.
    c.SysReq.clear();
    m_dm->SaveProgram(c.ProgramName);
    // Every test starts with the first program current.
    m_dm->LoadProgram(u"Kestrel Backup"_qs);
    // Each test starts with the marker on the clipboard.
    QGuiApplication::clipboard()->setText(Unchanged);
}

void TstDataSel::cleanup()
{
    // Teardown runs in reverse order of creation: the window, then the module, then the fixture
    // that owns the configuration.
    m_window.reset();
    m_grid = nullptr;
    m_dm.reset();
    m_data.reset();
    // Drops the translation lookup that headings installs, so later tests see untranslated text.
    SetMessageLookup({});
    QLocale::setDefault(QLocale::c());
}

void TstDataSel::open()
{
    m_window = std::make_unique<TfrmData>();
    m_grid = m_window->StringGrid1;
    m_window->show();
    m_window->activateWindow();
    // Tests that click or type rely on the window having focus.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TstDataSel::reopen()
{
    // Hiding the window, activating another one and then showing it again runs the window's show
    // handling, as a user returning to it would.
    m_window->hide();
    // Meanwhile the author works in another window.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

QPoint TstDataSel::cellCenter(int row, int column) const
{
    return m_grid->visualRect(m_grid->model()->index(row, column)).center();
}

void TstDataSel::click(int row, Qt::KeyboardModifiers modifiers, int column)
{
    // Scrolls first, so that the click lands on a visible cell.
    m_grid->scrollTo(m_grid->model()->index(row, column));
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, modifiers, cellCenter(row, column));
}

void TstDataSel::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *focus = QApplication::focusWidget();
    // Fails the test when no widget has focus, instead of sending the key nowhere.
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

QPair<int, int> TstDataSel::highlighted() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_grid->selectionModel()->selectedRows(TDataGrid::ValueColumn))
        rows << index.row();
    // The rows are sorted, so a single range can be checked from its ends.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        return {-1, -1};
    // One unbroken range.
    if (rows.last() - rows.first() + 1 != rows.size())
        return {-2, -2};
    return {rows.first(), rows.last()};
}

void TstDataSel::headings_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<THeadings>("translated");

    // An empty map means every heading keeps its English default.
    QTest::newRow("English") << "English" << "Data selector" << THeadings{};
    // The file translates only some headings: the others stay English.
    QTest::newRow("German") << "Deutsch" << "Datenauswahl"
                            << THeadings{{0, u"Firma"_qs}, {16, u"Kauf-URL"_qs}, {41, u"Beschr. 800"_qs}};
}

void TstDataSel::headings()
{
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(THeadings, translated);

    // Both rows install the same lookup; only the configured language decides whether the window
    // uses it.
    m_data->dir.write(u"Deutsch.lng"_qs, QByteArray("[Translations]\n"
                                                    "frmData.Caption=Datenauswahl\n"
                                                    "[Messages]\n"
                                                    "Company=Firma\n"
                                                    "Buy Url=Kauf-URL\n"
                                                    "Desc800=Beschr. 800\n"
                                                    "Copied:=Kopiert:\n"));
    QObject owner;
    // Parented to a local object, so it is freed when this function returns.
    auto *messages = new TLanguage(&owner);
    messages->LanguageFile = m_data->dir.file(u"Deutsch.lng"_qs);
    SetMessageLookup([messages](const QString &text) { return messages->Msg(text); });
    m_data->config.Language = language;
    open();

    QCOMPARE(m_window->windowTitle(), caption);
    // 50 rows, each with a heading column and a value column.
    QCOMPARE(m_grid->rowCount(), 50);
    QCOMPARE(m_grid->columnCount(), 2);
    for (int row = 0; row < DataRowCount; ++row)
        QCOMPARE(m_grid->heading(row), translated.value(row, DataRowHeading(row)));

    // Clicking row 0 copies its value, and the strip shows a notice naming its heading, which is
    // translated as well.
    click(0);
    QCOMPARE(m_window->CaptionStrip->notice(),
             (language == u"English"_qs ? u"Copied: "_qs : u"Kopiert: "_qs) + translated.value(0, u"Company"_qs));
    // The notice gives way to the title again.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->CaptionStrip->notice().isEmpty(), 5000);
}

void TstDataSel::layout()
{
    open();
    // The window opens at a fixed position and size.
    QCOMPARE(m_window->geometry(), QRect(413, 136, 259, 555));
    QVERIFY(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(m_window->Bevel1->height() >= 25);
    // The grid starts directly at the bevel's bottom edge.
    QCOMPARE(m_grid->y(), m_window->Bevel1->geometry().bottom());
    QVERIFY(m_window->cboProgramName->height() >= 24);
    QVERIFY(m_window->cboProgramName->isEditable());
    // With no completer, typing never fills in a stored name on its own.
    QVERIFY(!m_window->cboProgramName->completer());
    QCOMPARE(QApplication::focusWidget(), m_grid);
    QCOMPARE(m_grid->rowHeight(5), 15);
    // The heading column is as wide as its widest heading, 64 at least.
    const int headings = m_grid->columnWidth(TDataGrid::HeadingColumn);
    QVERIFY(headings >= 64);
    int widest = 0;
    for (int row = 0; row < DataRowCount; ++row)
        widest = qMax(widest, m_grid->fontMetrics().horizontalAdvance(m_grid->heading(row)));
    // The width lies within 20 pixels above the widest heading text, which leaves room for
    // margins.
    QVERIFY(widest < headings && headings < widest + 20);
    // The heading column can be neither selected nor edited.
    for (int row = 0; row < DataRowCount; ++row)
        QCOMPARE(m_grid->item(row, TDataGrid::HeadingColumn)->flags(), Qt::NoItemFlags);
    // The separator row has neither a heading nor a value.
    QVERIFY(m_grid->heading(DataSeparatorRow).isEmpty() && m_grid->value(DataSeparatorRow).isEmpty());
}

void TstDataSel::resizeKeepsTheHeadingColumn()
{
    open();
    const int headings = m_grid->columnWidth(TDataGrid::HeadingColumn);
    const int valueWidth = m_grid->columnWidth(TDataGrid::ValueColumn);
    // The two columns fill the viewport exactly.
    QCOMPARE(headings + valueWidth, m_grid->viewport()->width());
    // The window is widened by 120, then narrowed by 60; only the value column changes, and by the
    // same amount.
    for (int change : {120, -60}) {
        const int before = m_grid->columnWidth(TDataGrid::ValueColumn);
        m_window->resize(m_window->width() + change, m_window->height());
        QCOMPARE(m_grid->columnWidth(TDataGrid::HeadingColumn), headings);
        QCOMPARE(m_grid->columnWidth(TDataGrid::ValueColumn), before + change);
        // The drop-down's right edge stays 2 pixels inside the bevel.
        QCOMPARE(m_window->cboProgramName->geometry().right(), m_window->Bevel1->width() - 2);
    }
    // A narrow window keeps half the grid for the values.
    m_window->resize(headings + 20, m_window->height());
    QCOMPARE(m_grid->columnWidth(TDataGrid::HeadingColumn), m_grid->viewport()->width() / 2);
    QCOMPARE(m_grid->columnWidth(TDataGrid::ValueColumn),
             m_grid->viewport()->width() - m_grid->columnWidth(TDataGrid::HeadingColumn));
}

void TstDataSel::rollUpAndDown_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("saved");
    QTest::addColumn<bool>("rollsUp");

    // At 34 pixels a double click rolls the window up; at 33 it counts as rolled up already and
    // opens instead, to the saved height or, with none saved, to the strip height.
    QTest::newRow("34 pixels rolls up") << 34 << 0 << true;
    QTest::newRow("33 pixels before any roll-up stays at the strip") << 33 << 0 << false;
    QTest::newRow("33 pixels after a roll-up opens to the kept height") << 33 << 300 << false;
}

void TstDataSel::rollUpAndDown()
{
    QFETCH(int, height);
    QFETCH(int, saved);
    QFETCH(bool, rollsUp);

    open();
    m_data->config.DataSelectorHeight = saved;
    m_window->resize(m_window->width(), height);
    // The minimum height is the height of the rolled-up strip.
    const int strip = m_window->minimumHeight();
    const QPoint onStrip = m_window->CaptionStrip->rect().center() - QPoint(20, 0);
    QTest::mouseDClick(m_window->CaptionStrip, Qt::LeftButton, {}, onStrip);
    QCOMPARE(m_window->height(), rollsUp ? strip : qMax(saved, strip));
    // Rolling up stores the open height; opening leaves the stored value as it was.
    QCOMPARE(m_data->config.DataSelectorHeight, rollsUp ? height : saved);
    if (rollsUp) {
        QTest::mouseDClick(m_window->CaptionStrip, Qt::LeftButton, {}, onStrip);
        // The second double click opens to the height that the first one stored.
        QCOMPARE(m_window->height(), height);
    }
}

void TstDataSel::valuesOfSeveralLinesAndDates()
{
    open();
    // Row 0 is the company, row 11 the postal code and row 13 the current program.
    QCOMPARE(m_grid->value(0), u"Kestrel Software"_qs);
    QCOMPARE(m_grid->value(11), u"LS1 4AB"_qs);
    QCOMPARE(m_grid->value(13), u"Kestrel Backup"_qs);
    // The test runs in a German locale.
    QCOMPARE(m_grid->item(20, 1)->text(), u"31.12.2001"_qs);
    QCOMPARE(m_grid->item(26, 1)->text(), u"04.03.2002"_qs);

    const int sysReq = 34;
    // Only the first line shows, followed by an ellipsis.
    QCOMPARE(m_grid->item(sysReq, 1)->text(), u"64 MB RAM\u2026"_qs);
    QCOMPARE(shownText(m_grid->item(sysReq, 1)->toolTip()), u"64 MB RAM\n10 MB disk"_qs);
    click(sysReq);
    QCOMPARE(clipboardText(), u"64 MB RAM\n10 MB disk"_qs);
    QCOMPARE(m_window->CaptionStrip->notice(), u"Copied: Sys req"_qs);
    // A value that is long but of one line shows whole in its tool tip.
    QCOMPARE(shownText(m_grid->item(41, 1)->toolTip()), u"Kestrel Backup keeps your files."_qs);
}

void TstDataSel::gestures_data()
{
    QTest::addColumn<int>("start");         // the row clicked first, -1 for none
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("row");           // the row the gesture aims at
    QTest::addColumn<int>("copied");        // the row whose value is copied, -1 for none
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("first");         // the highlighted range
    QTest::addColumn<int>("last");

    QTest::newRow("click a value") << -1 << "click" << 13 << 13 << 13 << 13 << 13;
    QTest::newRow("click the current value again") << 13 << "click" << 13 << 13 << 13 << 13 << 13;
    // The double-click event stands for a second click and acts like a single click on row 7.
    QTest::newRow("second click of a quick pair") << 5 << "double" << 7 << 7 << 7 << 7 << 7;
    QTest::newRow("Down") << 5 << "Down" << -1 << 6 << 6 << 6 << 6;
    QTest::newRow("Up") << 5 << "Up" << -1 << 4 << 4 << 4 << 4;
    // Shift+Down still copies the new current row, but keeps row 5 highlighted too.
    QTest::newRow("Shift+Down") << 5 << "Shift+Down" << -1 << 6 << 6 << 5 << 6;
    QTest::newRow("Down onto the empty row") << 11 << "Down" << -1 << 12 << 12 << 12 << 12;
    // Down on row 49, the last row, moves nowhere and copies nothing.
    QTest::newRow("Down on the last row") << 49 << "Down" << -1 << -1 << 49 << 49 << 49;
    QTest::newRow("Ctrl+C copies the current value again") << 5 << "Ctrl+C" << -1 << 5 << 5 << 5 << 5;
    // Shift-click extends the highlight from row 5 to row 9 without copying and without moving the
    // current row.
    QTest::newRow("Shift-click") << 5 << "Shift-click" << 9 << -1 << 5 << 5 << 9;
    // A drag from row 8 to row 10 highlights rows 5 to 10 and copies nothing.
    QTest::newRow("drag over rows") << 5 << "drag" << 8 << -1 << 5 << 5 << 10;
    // A small move within row 8 still counts as a click on that row.
    QTest::newRow("press and release on another row") << 5 << "wobble" << 8 << 8 << 8 << 8 << 8;
    // Clicks on headings change nothing.
    QTest::newRow("click a heading") << 5 << "heading" << 8 << -1 << 5 << 5 << 5;
    // Row 12 has an empty value, yet it still becomes current, and its empty text is copied.
    QTest::newRow("click the empty row") << -1 << "click" << 12 << 12 << 12 << 12 << 12;
}

void TstDataSel::gestures()
{
    QFETCH(int, start);
    QFETCH(QString, gesture);
    QFETCH(int, row);
    QFETCH(int, copied);
    QFETCH(int, current);
    QFETCH(int, first);
    QFETCH(int, last);

    open();
    // The starting click has to copy its own value and leave focus on the grid; the marker then
    // goes back, so only the gesture's own copy can show.
    if (start >= 0) {
        click(start);
        QCOMPARE(clipboardText(), m_grid->value(start));
        QCOMPARE(QApplication::focusWidget(), m_grid);
        QGuiApplication::clipboard()->setText(Unchanged);
    }

    QWidget *viewport = m_grid->viewport();
    if (gesture == u"click"_qs) {
        click(row);
    } else if (gesture == u"double"_qs) {
        // What the window system sends for a second click soon after the first.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, cellCenter(row));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, cellCenter(row));
    } else if (gesture == u"Down"_qs) {
        key(Qt::Key_Down);
    } else if (gesture == u"Up"_qs) {
        key(Qt::Key_Up);
    } else if (gesture == u"Shift+Down"_qs) {
        key(Qt::Key_Down, Qt::ShiftModifier);
    } else if (gesture == u"Ctrl+C"_qs) {
        key(Qt::Key_C, Qt::ControlModifier);
    } else if (gesture == u"Shift-click"_qs) {
        click(row, Qt::ShiftModifier);
    } else if (gesture == u"drag"_qs) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, cellCenter(row));
        QTest::mouseMove(viewport, cellCenter(row + 1));
        QTest::mouseMove(viewport, cellCenter(row + 2));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, cellCenter(row + 2));
    } else if (gesture == u"wobble"_qs) {
        // The mouse moves a little within the row it was pressed on.
        QTest::mousePress(viewport, Qt::LeftButton, {}, cellCenter(row));
        QTest::mouseMove(viewport, cellCenter(row) + QPoint(30, 2));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, cellCenter(row) + QPoint(30, 2));
    } else if (gesture == u"heading"_qs) {
        click(row, {}, TDataGrid::HeadingColumn);
    } else {
        // A misspelt gesture in the data table fails the row instead of passing silently.
        QFAIL("unknown gesture");
    }

    // A copied value of -1 expects the marker, meaning that nothing was copied.
    QCOMPARE(clipboardText(), copied < 0 ? Unchanged : m_grid->value(copied));
    QCOMPARE(m_grid->currentIndex(), m_grid->model()->index(current, TDataGrid::ValueColumn));
    QCOMPARE(highlighted(), qMakePair(first, last));
}

void TstDataSel::dragCarriesTheValue_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("current");
    // In the second row, row 14 is clicked and row 18 is Shift-clicked, so rows 14 to 18 are
    // highlighted and the drag starts on row 17 inside that range.
    QTest::newRow("the current row") << 15 << 15;
    QTest::newRow("another highlighted row") << 17 << 14;
}

void TstDataSel::dragCarriesTheValue()
{
    QFETCH(int, row);
    QFETCH(int, current);

    open();
    click(current);
    if (row != current)
        click(row + 1, Qt::ShiftModifier);
    QGuiApplication::clipboard()->setText(Unchanged);

    QWidget *viewport = m_grid->viewport();
    const QPoint from = cellCenter(row);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(4, 0));
    // A 4-pixel move stays below the drag distance, so no drag exists yet.
    QVERIFY(!m_grid->findChild<QDrag *>());
    QTest::mouseMove(viewport, from + QPoint(QApplication::startDragDistance() + 5, 20));
    // The drag is found among the grid's children.
    const QDrag *drag = m_grid->findChild<QDrag *>();
    QVERIFY(drag);
    QVERIFY(drag->mimeData()->hasFormat(u"text/plain"_qs));
    QCOMPARE(drag->mimeData()->text(), m_grid->value(row));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(40, 20));

    // The press that became a drag copied nothing and moved nothing; a
    // click afterwards copies as ever.
    QCOMPARE(clipboardText(), Unchanged);
    // The current row stays where it was before the drag: 14 in the second row.
    QCOMPARE(m_grid->currentIndex().row(), current);
    click(row);
    QCOMPARE(clipboardText(), m_grid->value(row));
}

void TstDataSel::typingLoadsOnlyWhatNamesAProgram()
{
    open();
    QComboBox *combo = m_window->cboProgramName;
    QCOMPARE(combo->currentText(), u"Kestrel Backup"_qs);
    QStringList loaded;
    // Records each program the module makes current, in order.
    connect(m_dm.get(), &TDM1::currentProgramChanged, this, [&] { loaded << m_dm->CurrentProgram(); });

    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), combo);
    key(Qt::Key_A, Qt::ControlModifier);
    // "kestrel c" matches no stored name in full.
    QTest::keyClicks(QApplication::focusWidget(), u"kestrel c"_qs);
    // Nothing is loaded, completed, added or blanked while the text names no
    // program.
    QCOMPARE(loaded, QStringList());
    QCOMPARE(combo->currentText(), u"kestrel c"_qs);
    QCOMPARE(m_grid->value(13), u"Kestrel Backup"_qs);
    // Two stored programs; typing adds no items to the list.
    QCOMPARE(combo->count(), 2);

    // A stored name in any letter case loads that program; the text stays as
    // typed.
    QTest::keyClicks(QApplication::focusWidget(), u"lock"_qs);
    // The letter case is ignored when the text is matched against the stored names.
    QCOMPARE(loaded, QStringList{u"Kestrel Clock"_qs});
    QCOMPARE(combo->currentText(), u"kestrel clock"_qs);
    QCOMPARE(m_grid->value(13), u"Kestrel Clock"_qs);
    QCOMPARE(m_grid->value(14), u"1.0"_qs);

    // Appending to a loaded name keeps the text and the program.
    QTest::keyClicks(QApplication::focusWidget(), u" 3"_qs);
    QCOMPARE(combo->currentText(), u"kestrel clock 3"_qs);
    QCOMPARE(m_grid->value(14), u"1.0"_qs);
    QCOMPARE(loaded.size(), 1);

    // Enter makes the typed name current: a program without a row yet.
    key(Qt::Key_Return);
    // The typed name becomes current in its typed letter case, even though no row exists for it.
    QCOMPARE(loaded.last(), u"kestrel clock 3"_qs);
    QVERIFY(!m_dm->ProgramStored());
    QCOMPARE(combo->currentText(), u"kestrel clock 3"_qs);
    QCOMPARE(m_grid->value(13), u"kestrel clock 3"_qs);
    QVERIFY(m_grid->value(14).isEmpty());
    // Settings that do not belong to a program stay.
    QCOMPARE(m_grid->value(0), u"Kestrel Software"_qs);
    QCOMPARE(combo->count(), 2);
}

void TstDataSel::pickingFromTheListLoadsTheProgram()
{
    open();
    QComboBox *combo = m_window->cboProgramName;
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    // The list starts on the loaded program, item 0.
    QCOMPARE(combo->currentIndex(), 0);
    // Down on the closed drop-down moves to the next item and loads that program at once.
    key(Qt::Key_Down);
    QCOMPARE(combo->currentText(), u"Kestrel Clock"_qs);
    QCOMPARE(m_data->config.ProgramName, u"Kestrel Clock"_qs);
    QCOMPARE(m_dm->CurrentProgram(), u"Kestrel Clock"_qs);
    QCOMPARE(m_grid->value(14), u"1.0"_qs);
    // Row 34 is empty, since the second program was saved without system requirements.
    QVERIFY(m_grid->value(34).isEmpty());

    // Another window makes another program current: the drop-down and the
    // rows follow at once, and the list opens on it.
    m_dm->LoadProgram(u"Kestrel Backup"_qs);
    QCOMPARE(combo->currentText(), u"Kestrel Backup"_qs);
    QCOMPARE(m_grid->value(13), u"Kestrel Backup"_qs);
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    // Alt+Down opens the list.
    key(Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(combo->view()->isVisible());
    // The list opens on item 0, the program that was loaded elsewhere.
    QCOMPARE(combo->view()->currentIndex().row(), 0);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QCOMPARE(m_data->config.ProgramName, u"Kestrel Clock"_qs);
    QCOMPARE(m_grid->value(13), u"Kestrel Clock"_qs);
}

void TstDataSel::showingAgainReloadsFromTheSettings()
{
    open();
    TConfig &c = m_data->config;
    const QString programs = m_data->dir.file(u"Programs.DAT"_qs);
    // As the configuration window changes the settings: the window shows the
    // old values until it is refreshed.
    c.Company = u"Kestrel Labs"_qs;
    c.Version = u"2.2"_qs;
    QCOMPARE(m_grid->value(0), u"Kestrel Software"_qs);
    QCOMPARE(m_grid->value(14), u"2.1"_qs);
    // The table changes too, but showing the window does not read the
    // program from it again.
    SqlExec(programs, u"UPDATE Programs SET Version = '9.9' WHERE ProgramName = 'Kestrel Backup'"_qs);
    SqlExec(programs, u"INSERT INTO Programs (ProgramName) VALUES ('Kestrel Dial')"_qs);

    reopen();
    QCOMPARE(m_grid->value(0), u"Kestrel Labs"_qs);
    QCOMPARE(m_grid->value(14), u"2.2"_qs);
    QCOMPARE(c.Version, u"2.2"_qs);
    // The program list is read again, so the inserted name becomes the third item.
    QCOMPARE(m_window->cboProgramName->count(), 3);
    QCOMPARE(m_window->cboProgramName->itemText(2), u"Kestrel Dial"_qs);
    QCOMPARE(m_window->cboProgramName->currentText(), u"Kestrel Backup"_qs);

    // The text typed into the drop-down stays as it was.
    QTest::mouseClick(m_window->cboProgramName->lineEdit(), Qt::LeftButton);
    key(Qt::Key_A, Qt::ControlModifier);
    // Half a name, which matches no program.
    QTest::keyClicks(QApplication::focusWidget(), u"Kestrel B"_qs);
    reopen();
    QCOMPARE(m_window->cboProgramName->currentText(), u"Kestrel B"_qs);
    // The rows keep the program that was loaded before the typing.
    QCOMPARE(m_grid->value(13), u"Kestrel Backup"_qs);
    QCOMPARE(m_grid->value(0), u"Kestrel Labs"_qs);
}

void TstDataSel::refreshDataFromTheMainWindow()
{
    open();
    // The main window's Refresh data action updates the data selector just as showing the window
    // again does.
    TForm1 form;
    m_data->config.Company = u"Kestrel Labs"_qs;
    m_data->config.Version = u"2.2"_qs;
    m_dm->AddProgram(u"Kestrel Dial"_qs);
    form.findChild<QAction *>(u"Refreshdata1"_qs)->trigger();
    QCOMPARE(m_grid->value(0), u"Kestrel Labs"_qs);
    QCOMPARE(m_grid->value(14), u"2.2"_qs);
    // The refresh also reads the program list again, which now holds a third name.
    QCOMPARE(m_window->cboProgramName->count(), 3);
}

QTEST_MAIN(TstDataSel)
#include "tst_datasel.moc"
