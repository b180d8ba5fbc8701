/*
 * Shows the submission overview: for the current program, counts by status, a weekly chart and a
 * sortable, filterable list of sites, and on a second tab the same counts for every program.
 * TStatusTableModel holds the rows from the data module and works out each site's status once per
 * reset, and TStatusFilterProxy filters by status and sorts on the rows' own values. Data-module
 * signals and tab changes go through scheduleRefresh, which folds a burst of calls into one
 * refresh on the next event-loop turn; refresh rereads rows, program list, counts and chart, and
 * the programs tab only while it is shown. Exports write the held rows as CSV or an HTML report,
 * and ShowOverview creates the single window on demand.
 */
#include "foverview.h"

#include "config.h"
#include "dialogs.h"
#include "dm.h"
#include "safefile.h"
#include "fmain.h"
#include "fsites.h"
#include "helpwindow.h"
#include "language.h"
#include "localeformat.h"
#include "showerror.h"
#include "sitegrid.h"
#include "statuschart.h"
#include "translatemsg.h"
#include "windowlanguage.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that window.
TfrmOverview *frmOverview = nullptr;

namespace {

// ColumnCount comes last, so it equals the number of columns, 6.
enum Column { SiteColumn, StatusColumn, SubmittedColumn, PublishedColumn, FileIdColumn, NotesColumn, ColumnCount };

// The counts, in the order of the labels and of the programs page's columns.
struct TCountField
{
    const char *label; // the caption's object name
    const char *caption;
    const char *heading; // the message that heads the column
};

// refresh, htmlBytes and the programs page pair these entries by index with countTexts' results,
// so the order here and there must agree. Each caption label's value label is named after it plus
// "Value", as "lblLiveValue".
const TCountField CountFields[] = {
    {"lblLive", "Live sites:", "Live sites"},
    {"lblPad", "PAD-enabled sites:", "PAD-enabled sites"},
    {"lblSubmitted", "Submitted:", "Submitted"},
    {"lblPublished", "Published:", "Published"},
    {"lblWaiting", "Waiting (submitted, not published):", "Waiting"},
    {"lblNotSubmitted", "Not yet submitted:", "Not yet submitted"},
    {"lblShare", "Published of submitted:", "Published of submitted"},
};

// The share is a fraction; 0.437 becomes 43.7 and, with no decimals, "44 %" in an English locale.
QString shareText(double share)
{
    return QLocale().toString(share * 100, 'f', 0) + QStringLiteral(" %");
}

// The counts as the labels and the programs page show them.
QStringList countTexts(const TStatusCounts &c)
{
    const QLocale l;
    return {l.toString(c.live),      l.toString(c.pad),     l.toString(c.submitted), l.toString(c.published),
            l.toString(c.waiting),   l.toString(c.notSubmitted), shareText(c.publishedShare())};
}

QString statusText(TSiteStatus status)
{
    // NotSubmitted, and any value outside the three cases, fall through to the text "Not
    // submitted".
    switch (status) {
    case TSiteStatus::Published:
        return TranslateMsg(QStringLiteral("Published"));
    case TSiteStatus::Waiting:
        return TranslateMsg(QStringLiteral("Waiting"));
    case TSiteStatus::NotSubmitted:
        break;
    }
    return TranslateMsg(QStringLiteral("Not submitted"));
}

// A cell of the programs page that sorts by its number.
class TNumberItem final : public QTableWidgetItem
{
public:
    TNumberItem(const QString &text, double value)
        : QTableWidgetItem(text)
        , m_value(value)
    {
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Two number cells compare by their stored values, so 950 sorts before 1,200, which text order
    // would reverse; against any other item, such as the Program column's, the text decides.
    bool operator<(const QTableWidgetItem &other) const override
    {
        const auto *number = dynamic_cast<const TNumberItem *>(&other);
        return number ? m_value < number->m_value : QTableWidgetItem::operator<(other);
    }

private:
    double m_value;
};

// Notes are shown on one line in the cell; the tooltip keeps the line breaks.
QString oneLine(const QString &text)
{
    return QString(text).replace(u'\n', u' ');
}

} // namespace

// The live sites with the program's status, one row each, in the sites'
// order.
class TStatusTableModel final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The status of each row is worked out once here, so sorting and filtering read it without
    // recomputing. The status texts are indexed by the status's integer value, so their order must
    // follow TSiteStatus; they are taken again on every reset so a language change shows after the
    // next refresh.
    void setRows(const QList<TSiteStatusRow> &rows)
    {
        beginResetModel();
        m_rows = rows;
        m_status.clear();
        m_status.reserve(rows.size());
        for (const TSiteStatusRow &r : rows)
            m_status << SiteStatus(r);
        m_statusTexts = {statusText(TSiteStatus::NotSubmitted), statusText(TSiteStatus::Waiting),
                         statusText(TSiteStatus::Published)};
        endResetModel();
    }
    void setHeadings(const QStringList &headings) { m_headings = headings; }
    const TSiteStatusRow &row(int r) const { return m_rows[r]; }
    TSiteStatus status(int r) const { return m_status[r]; }

    // A flat table: no index has child rows.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const TSiteStatusRow &r = m_rows[index.row()];
        const TSiteStatus status = m_status[index.row()];
        switch (index.column()) {
        case SiteColumn:
            return role == Qt::DisplayRole ? QVariant(r.site) : QVariant();
        case StatusColumn:
            return role == Qt::DisplayRole ? QVariant(m_statusTexts.value(int(status))) : QVariant();
        case SubmittedColumn:
        case PublishedColumn: {
            const QDate d = index.column() == SubmittedColumn ? r.submittedOn : r.publishedOn;
            // A missing date leaves the cell empty rather than showing an invalid one.
            return role == Qt::DisplayRole && d.isValid() ? QVariant(FormatShortDate(d)) : QVariant();
        }
        case FileIdColumn:
            return role == Qt::DisplayRole ? QVariant(r.fileId) : QVariant();
        case NotesColumn:
            if (role == Qt::ToolTipRole)
                return r.notes;
            return role == Qt::DisplayRole ? QVariant(oneLine(r.notes)) : QVariant();
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Sections beyond the headings list fall back to the base class's headers.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headings.size())
            return m_headings[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QList<TSiteStatusRow> m_rows;
    QList<TSiteStatus> m_status;
    QStringList m_statusTexts;
    QStringList m_headings;
};

namespace {

class TStatusFilterProxy final : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setStatusFilter(TStatusFilter filter)
    {
        m_filter = filter;
        // The whole list chosen again at once: taking out thousands of
        // scattered rows one range at a time would take the view seconds.
        invalidate();
    }
    TStatusFilter statusFilter() const { return m_filter; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        // The source model is always the TStatusTableModel set in buildProgramPage, which makes
        // the static cast hold.
        const auto *model = static_cast<const TStatusTableModel *>(sourceModel());
        return StatusShown(m_filter, model->status(sourceRow));
    }

    // Compares the rows' own values: ten thousand sites sort without a
    // QVariant for every comparison. The sites come in the table's order.
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const auto *model = static_cast<const TStatusTableModel *>(sourceModel());
        const int l = left.row(), r = right.row();
        const TSiteStatusRow &a = model->row(l);
        const TSiteStatusRow &b = model->row(r);
        // Equal values fall back to the source row, so ties keep the table's order. The Site
        // column takes the default branch: sorting by it, as the view does at first, gives the
        // sites in the table's order. Status sorts by the enum's integer order.
        switch (left.column()) {
        case StatusColumn:
            return model->status(l) != model->status(r) ? model->status(l) < model->status(r) : l < r;
        case SubmittedColumn:
            return a.submittedOn != b.submittedOn ? a.submittedOn < b.submittedOn : l < r;
        case PublishedColumn:
            return a.publishedOn != b.publishedOn ? a.publishedOn < b.publishedOn : l < r;
        case FileIdColumn:
        case NotesColumn: {
            const int c = left.column() == FileIdColumn ? a.fileId.compare(b.fileId, Qt::CaseInsensitive)
                                                        : a.notes.compare(b.notes, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : l < r;
        }
        default:
            return l < r;
        }
    }

private:
    TStatusFilter m_filter = TStatusFilter::All;
};

} // namespace

// Captions are built in English and translated afterwards by ApplyChosenLanguage; the headings,
// legend and program columns are set after that because they come from TranslateMsg.
TfrmOverview::TfrmOverview(QWidget *parent)
    : QMainWindow(parent, Qt::Window)
    , m_dm(DM1)
{
    frmOverview = this;
    setObjectName(QStringLiteral("frmOverview"));
    setWindowTitle(QStringLiteral("Submission overview"));
    // Closing the main window ends the program, also while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(760, 540);

    buildMenu();
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildProgramPage(), QStringLiteral("This program"));
    PageControl1->addTab(buildProgramsPage(), QStringLiteral("All programs"));
    setCentralWidget(PageControl1);
    // Switching tabs refreshes, which is how the programs tab gets filled when it is first shown.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmOverview::scheduleRefresh);

    Language1 = WindowLanguage(this);
    ApplyChosenLanguage(Language1);
    m_model->setHeadings(headings());
    Chart1->setLegend(TranslateMsg(QStringLiteral("Submitted")), TranslateMsg(QStringLiteral("Published")));
    QStringList programHeadings{TranslateMsg(QStringLiteral("Program"))};
    for (const TCountField &f : CountFields)
        programHeadings << TranslateMsg(QString::fromLatin1(f.heading));
    grdPrograms->setHorizontalHeaderLabels(programHeadings);

    // All four data-module signals share the one pending refresh.
    if (m_dm) {
        connect(m_dm, &TDM1::currentProgramChanged, this, &TfrmOverview::scheduleRefresh);
        connect(m_dm, &TDM1::statusChanged, this, &TfrmOverview::scheduleRefresh);
        connect(m_dm, &TDM1::dataRefreshed, this, &TfrmOverview::scheduleRefresh);
        connect(m_dm, &TDM1::sitesChanged, this, &TfrmOverview::scheduleRefresh);
    }
}

TfrmOverview::~TfrmOverview()
{
    if (frmOverview == this)
        frmOverview = nullptr;
}

void TfrmOverview::buildMenu()
{
    // Keeps the menu bar inside the window on platforms that would move it to a global menu bar.
    menuBar()->setNativeMenuBar(false);
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    const auto item = [this](QMenu *menu, const char *name, const QString &caption) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        menu->addAction(action);
        return action;
    };
    ExportCsv1 = item(file, "ExportCsv1", QStringLiteral("Export as &CSV..."));
    connect(ExportCsv1, &QAction::triggered, this, &TfrmOverview::ExportCsv1Click);
    ExportHtml1 = item(file, "ExportHtml1", QStringLiteral("Export as &HTML report..."));
    connect(ExportHtml1, &QAction::triggered, this, &TfrmOverview::ExportHtml1Click);
    file->addSeparator();
    QAction *close = item(file, "Close1", QStringLiteral("Cl&ose"));
    // Escape closes the window through this item.
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close, &QAction::triggered, this, &QWidget::close);
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    QAction *topic = item(help, "HelpTopic1", QStringLiteral("&Submission overview"));
    topic->setShortcut(QKeySequence(Qt::Key_F1));
    connect(topic, &QAction::triggered, this, [] { HelpWindow()->showContext(50); });
}

QWidget *TfrmOverview::buildProgramPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabProgram"));
    auto *layout = new QVBoxLayout(page);

    const auto label = [page](const char *name, const QString &caption) {
        auto *l = new QLabel(caption, page);
        l->setObjectName(QString::fromLatin1(name));
        // Plain text, so program names with markup characters show as typed.
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    auto *programRow = new QHBoxLayout;
    QLabel *programLabel = label("lblProgram", QStringLiteral("&Program:"));
    cboProgram = new QComboBox(page);
    cboProgram->setObjectName(QStringLiteral("cboProgram"));
    cboProgram->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The box keeps room for 24 characters even when every name is short.
    cboProgram->setMinimumContentsLength(24);
    programLabel->setBuddy(cboProgram);
    // activated fires only on the user's choice, not when fillPrograms sets the current index, so
    // refilling the box does not load a program.
    connect(cboProgram, &QComboBox::activated, this, &TfrmOverview::programChosen);
    programRow->addWidget(programLabel);
    programRow->addWidget(cboProgram);
    programRow->addStretch(1);
    layout->addLayout(programRow);

    auto *top = new QHBoxLayout;
    auto *counts = new QGridLayout;
    counts->setVerticalSpacing(2);
    int row = 0;
    // Each count gets a caption in column 0 and an empty value label in column 1 that refresh
    // fills by name.
    for (const TCountField &f : CountFields) {
        counts->addWidget(label(f.label, QString::fromLatin1(f.caption)), row, 0);
        QLabel *value = label((QByteArray(f.label) + "Value").constData(), QString());
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        counts->addWidget(value, row, 1);
        ++row;
    }
    // The stretch row below the counts keeps them at the top when the chart is taller.
    counts->setRowStretch(row, 1);
    top->addLayout(counts);
    Chart1 = new TStatusChart(page);
    top->addWidget(Chart1, 1);
    layout->addLayout(top);

    auto *filterRow = new QHBoxLayout;
    QLabel *filterLabel = label("lblFilter", QStringLiteral("&Show:"));
    cboFilter = new QComboBox(page);
    cboFilter->setObjectName(QStringLiteral("cboFilter"));
    cboFilter->addItems({QStringLiteral("All sites"), QStringLiteral("Not submitted"), QStringLiteral("Waiting"),
                         QStringLiteral("Published")});
    filterLabel->setBuddy(cboFilter);
    // The item index is cast to TStatusFilter, so the items' order must follow that enum's order.
    connect(cboFilter, &QComboBox::activated, this, [this](int index) { setFilter(TStatusFilter(index)); });
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(cboFilter);
    filterRow->addStretch(1);
    layout->addLayout(filterRow);

    m_model = new TStatusTableModel(this);
    m_proxy = new TStatusFilterProxy(this);
    m_proxy->setSourceModel(m_model);
    grdSites = new QTableView(page);
    grdSites->setObjectName(QStringLiteral("grdSites"));
    grdSites->setModel(m_proxy);
    grdSites->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSites->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSites->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSites->setWordWrap(false);
    grdSites->setSortingEnabled(true);
    // Sorting by the Site column gives the table's own order, as lessThan shows.
    grdSites->sortByColumn(SiteColumn, Qt::AscendingOrder);
    grdSites->verticalHeader()->hide();
    // Every row takes the same height, a font line plus 4 pixels, instead of being measured for
    // its contents.
    grdSites->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdSites->verticalHeader()->setDefaultSectionSize(QFontMetrics(grdSites->font()).height() + 4);
    grdSites->horizontalHeader()->setStretchLastSection(true);
    grdSites->horizontalHeader()->setDefaultSectionSize(110);
    grdSites->setColumnWidth(SiteColumn, 180);
    connect(grdSites, &QAbstractItemView::doubleClicked, this, &TfrmOverview::openSubmitPage);
    layout->addWidget(grdSites, 2);
    return page;
}

QWidget *TfrmOverview::buildProgramsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabPrograms"));
    auto *layout = new QVBoxLayout(page);
    // One Program column followed by one column for each count field.
    grdPrograms = new QTableWidget(0, 1 + int(std::size(CountFields)), page);
    grdPrograms->setObjectName(QStringLiteral("grdPrograms"));
    grdPrograms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPrograms->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPrograms->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPrograms->verticalHeader()->hide();
    grdPrograms->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdPrograms->setSortingEnabled(true);
    // A double click shows that program on the first page, as the current one.
    connect(grdPrograms, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        const QTableWidgetItem *item = grdPrograms->item(row, 0);
        if (!item || !m_dm)
            return;
        const QString name = item->text();
        try {
            m_dm->LoadProgram(name);
        } catch (const std::exception &e) {
            // A failed load is shown, and the first page is still brought forward.
            ShowException(e, this);
        }
        PageControl1->setCurrentIndex(0);
    });
    layout->addWidget(grdPrograms);
    return page;
}

QStringList TfrmOverview::headings() const
{
    return {TranslateMsg(QStringLiteral("Site")),         TranslateMsg(QStringLiteral("Status")),
            TranslateMsg(QStringLiteral("Submitted on")), TranslateMsg(QStringLiteral("Published on")),
            TranslateMsg(QStringLiteral("File ID")),      TranslateMsg(QStringLiteral("Notes"))};
}

QString TfrmOverview::countText(const char *name) const
{
    // The text shown in a count's value label, or empty when no label of that name exists.
    const auto *value = findChild<QLabel *>(QString::fromLatin1(name) + QStringLiteral("Value"));
    return value ? value->text() : QString();
}

void TfrmOverview::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // scheduleRefresh skips work while the window is hidden, so showing it brings the counts up to
    // date.
    refresh();
}

void TfrmOverview::keyPressEvent(QKeyEvent *event)
{
    // Enter on a site does what a double click does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && grdSites->hasFocus()
        && grdSites->currentIndex().isValid()) {
        openSubmitPage(grdSites->currentIndex());
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfrmOverview::scheduleRefresh()
{
    // Calls made before the timer fires share the one refresh. refresh clears the flag itself, so
    // when showEvent has refreshed meanwhile the timer finds it false and does nothing.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshPending && isVisible())
            refresh();
        m_refreshPending = false;
    });
}

void TfrmOverview::fillPrograms()
{
    QStringList names;
    if (m_dm) {
        try {
            // A failed read leaves names empty, so the box is cleared.
            m_dm->LoadPrograms(names);
        } catch (const std::exception &) {
            // Without the program table the list stays empty; the counts
            // still show the current program.
        }
    }
    QStringList shown;
    for (int i = 0; i < cboProgram->count(); ++i)
        shown << cboProgram->itemText(i);
    // The box is rebuilt only when the list changed, so a refresh with the same programs leaves it
    // alone.
    if (shown != names) {
        cboProgram->clear();
        cboProgram->addItems(names);
    }
    // A current program that is not in the list gives index -1, which leaves no item selected.
    cboProgram->setCurrentIndex(int(names.indexOf(m_program)));
}

void TfrmOverview::programChosen(int index)
{
    // index is negative when the box has no item to choose.
    if (!m_dm || index < 0)
        return;
    try {
        m_dm->LoadProgram(cboProgram->itemText(index));
    } catch (const std::exception &e) {
        ShowException(e, this);
    }
}

void TfrmOverview::refresh()
{
    // Program and rows are cleared first, so with no data module or a failed read the page shows
    // zero counts and an empty list.
    m_refreshPending = false;
    m_program.clear();
    m_rows.clear();
    if (TDM1 *dm = m_dm) {
        m_program = dm->CurrentProgram();
        try {
            m_rows = dm->StatusRows(m_program);
        } catch (const std::exception &e) {
            ShowException(e, this);
        }
    }
    fillPrograms();
    m_model->setRows(m_rows);
    m_counts = CountStatus(m_rows);
    const QStringList texts = countTexts(m_counts);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (auto *value = findChild<QLabel *>(QString::fromLatin1(CountFields[i].label) + QStringLiteral("Value")))
            value->setText(texts[i]);
    }
    // The chart's weeks are counted up to today's date.
    Chart1->setSeries(WeeklySeries(m_rows, QDate::currentDate()));
    if (PageControl1->currentIndex() == 1)
        refreshPrograms();
}

void TfrmOverview::refreshPrograms()
{
    QStringList names;
    QHash<QString, TStatusCounts> byProgram;
    if (TDM1 *dm = m_dm) {
        try {
            dm->LoadPrograms(names);
            byProgram = dm->StatusCountsByProgram(names);
        } catch (const std::exception &e) {
            ShowException(e, this);
        }
    }
    // Sorting is off while the cells are set, so rows do not move between setItem calls; a program
    // missing from byProgram gets zero counts.
    grdPrograms->setSortingEnabled(false);
    grdPrograms->setRowCount(int(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        const TStatusCounts c = byProgram.value(names[row]);
        const QStringList texts = countTexts(c);
        // These values must stay in countTexts' order, as each one sorts the cell showing the text
        // at the same index.
        const QList<double> values = {double(c.live),    double(c.pad),          double(c.submitted), double(c.published),
                                      double(c.waiting), double(c.notSubmitted), c.publishedShare()};
        grdPrograms->setItem(row, 0, new QTableWidgetItem(names[row]));
        for (int column = 0; column < texts.size(); ++column)
            grdPrograms->setItem(row, column + 1, new TNumberItem(texts[column], values[column]));
    }
    grdPrograms->setSortingEnabled(true);
}

void TfrmOverview::setFilter(TStatusFilter filter)
{
    // Keeps the box in step when the filter is set from code rather than from the box.
    if (cboFilter->currentIndex() != int(filter))
        cboFilter->setCurrentIndex(int(filter));
    static_cast<TStatusFilterProxy *>(m_proxy)->setStatusFilter(filter);
}

void TfrmOverview::openSubmitPage(const QModelIndex &index)
{
    TDM1 *dm = m_dm;
    if (!dm || !index.isValid())
        return;
    // The view's index is mapped back to the source row, since sorting and filtering change the
    // view's row numbers; the site is then found by name among the data module's sites.
    const QString site = m_model->row(m_proxy->mapToSource(index).row()).site;
    const int siteIndex = int(dm->SiteNames().indexOf(site));
    if (siteIndex < 0)
        return;
    try {
        dm->SetCurrentSite(siteIndex);
    } catch (const std::exception &e) {
        ShowException(e, this);
        return;
    }
    // Without the sites window open only the current site changes.
    if (frmSites) {
        // The site must be listed there to be selected.
        if (frmSites->siteModel()->rowOf(siteIndex) < 0)
            frmSites->setStatusFilter(TStatusFilter::All);
        frmSites->Submit1Click();
    }
}

QList<QStringList> TfrmOverview::exportRows() const
{
    QList<QStringList> out;
    out.reserve(m_rows.size());
    // Exports follow the held rows in the table's order, regardless of the view's sort and filter.
    for (const TSiteStatusRow &r : m_rows)
        out.append({r.site, statusText(SiteStatus(r)), ExportDate(r.submittedOn), ExportDate(r.publishedOn),
                    r.fileId, r.notes});
    return out;
}

QByteArray TfrmOverview::csvBytes() const
{
    return CsvTable(headings(), exportRows());
}

QByteArray TfrmOverview::htmlBytes() const
{
    TStatusReport report;
    report.language = QLocale().bcp47Name();
    report.title = TranslateMsg(QStringLiteral("Submission overview of %1")).arg(m_program);
    const QStringList texts = countTexts(m_counts);
    for (qsizetype i = 0; i < texts.size(); ++i)
        report.counts.append({TranslateMsg(QString::fromLatin1(CountFields[i].heading)), texts[i]});
    report.weeks = Chart1->series();
    report.submittedLegend = TranslateMsg(QStringLiteral("Submitted"));
    report.publishedLegend = TranslateMsg(QStringLiteral("Published"));
    report.headings = headings();
    report.rows = exportRows();
    return ReportHtml(report);
}

void TfrmOverview::exportTo(const QString &title, const QString &extension, const QString &filter,
                            QByteArray (TfrmOverview::*bytes)() const)
{
    QString name = m_program.trimmed();
    // Characters not allowed in Windows file names, and control characters, become "_": "My/App:
    // v2" becomes "My_App_ v2". An empty name, or one starting with a dot, gets "Sites" in front,
    // so ".hidden" becomes "Sites.hidden".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(QStringLiteral("Sites"));
    const QString file = Dialogs().saveFile(title, QDir::home().filePath(name + extension), filter, this);
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    try {
        // bytes is the member chosen by the caller, csvBytes or htmlBytes; a failure to write is
        // shown in this window.
        WriteFileWhole(file, (this->*bytes)());
    } catch (const std::exception &e) {
        ShowException(e, this);
    }
}

void TfrmOverview::ExportCsv1Click()
{
    exportTo(TranslateMsg(QStringLiteral("Export as CSV")), QStringLiteral(".csv"),
             TranslateMsg(QStringLiteral("CSV Files|*.csv|All Files|*")), &TfrmOverview::csvBytes);
}

void TfrmOverview::ExportHtml1Click()
{
    exportTo(TranslateMsg(QStringLiteral("Export as HTML report")), QStringLiteral(".html"),
             TranslateMsg(QStringLiteral("Web Pages|*.html;*.htm")), &TfrmOverview::htmlBytes);
}

void ShowOverview(QWidget *parent)
{
    // The constructor stores itself in frmOverview, so the result of new is not kept here; later
    // calls reuse the same window and bring it to the front.
    if (!frmOverview)
        new TfrmOverview(parent);
    frmOverview->show();
    frmOverview->raise();
    frmOverview->activateWindow();
}
