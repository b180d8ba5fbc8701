#include "datagrid.h"

#include "include.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {

constexpr int RowHeight = 15;
constexpr int HeadingWidth = 64;
constexpr int ValueWidth = 164;
constexpr int ValueRole = Qt::UserRole;

// A tool tip that wraps a long value instead of running off the screen,
// with its line breaks kept.
QString toolTipFor(const QString &value)
{
    if (value.isEmpty())
        return {};
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(value.toHtmlEscaped());
}

} // namespace

TDataGrid::TDataGrid(int rows, QWidget *parent)
    : QTableWidget(rows, 2, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(RowHeight);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setColumnWidth(HeadingColumn, HeadingWidth);
    setColumnWidth(ValueColumn, ValueWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setShowGrid(true);

    // The heading column looks and acts like a fixed column: it is never
    // selected and never current, and the keys skip it.
    for (int row = 0; row < rows; ++row) {
        auto *heading = new QTableWidgetItem;
        heading->setFlags(Qt::NoItemFlags);
        heading->setBackground(palette().button());
        heading->setForeground(palette().buttonText());
        setItem(row, HeadingColumn, heading);
        auto *value = new QTableWidgetItem;
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, ValueColumn, value);
    }
    if (rows > 0) {
        selectionModel()->setCurrentIndex(model()->index(0, ValueColumn), QItemSelectionModel::NoUpdate);
        highlight(0, 0);
    }
}

void TDataGrid::setHeading(int row, const QString &heading)
{
    if (QTableWidgetItem *cell = item(row, HeadingColumn)) {
        cell->setText(heading);
        cell->setToolTip(PlainToolTip(heading));
    }
    fitColumns();
}

QString TDataGrid::heading(int row) const
{
    const QTableWidgetItem *cell = item(row, HeadingColumn);
    return cell ? cell->text() : QString();
}

void TDataGrid::setValue(int row, const QString &value)
{
    QTableWidgetItem *cell = item(row, ValueColumn);
    if (!cell)
        return;
    const qsizetype lineEnd = value.indexOf(u'\n');
    cell->setText(lineEnd < 0 ? value : value.left(lineEnd) + QChar(0x2026));
    cell->setToolTip(toolTipFor(value));
    cell->setData(ValueRole, value);
}

QString TDataGrid::value(int row) const
{
    const QTableWidgetItem *cell = item(row, ValueColumn);
    return cell ? cell->data(ValueRole).toString() : QString();
}

void TDataGrid::moveCurrent(int row, bool extend)
{
    if (!extend)
        m_anchorRow = row;
    const QModelIndex index = model()->index(row, ValueColumn);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    highlight(m_anchorRow, row);
    emit cellSelected(ValueColumn, row);
}

void TDataGrid::highlight(int from, int to)
{
    const QItemSelection rows(model()->index(qMin(from, to), HeadingColumn),
                              model()->index(qMax(from, to), ValueColumn));
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TDataGrid::rowUnder(const QPoint &pos) const
{
    // Above or below the grid, the highlight reaches the first or last row
    // in sight.
    const int y = qBound(0, pos.y(), viewport()->height() - 1);
    const int row = rowAt(y);
    return row >= 0 ? row : rowCount() - 1;
}

void TDataGrid::mousePressEvent(QMouseEvent *event)
{
    m_press = Press::None;
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index.column() != ValueColumn)
        return;
    if (event->modifiers() & Qt::ShiftModifier) {
        highlight(m_anchorRow, index.row());
        return;
    }
    m_press = Press::Clicking;
    m_pressRow = index.row();
    m_pressPos = pos;
    m_pressOnHighlight = selectionModel()->isSelected(index);
}

void TDataGrid::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    if (m_press == Press::Clicking) {
        if (m_pressOnHighlight) {
            if ((pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                m_press = Press::None;
                dragValue(m_pressRow);
            }
            return;
        }
        // A press that stays on its row is still a click.
        if (rowUnder(pos) == m_pressRow)
            return;
        m_press = Press::Selecting;
    }
    if (m_press == Press::Selecting)
        highlight(m_anchorRow, rowUnder(pos));
}

void TDataGrid::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool click = m_press == Press::Clicking && event->button() == Qt::LeftButton;
    m_press = Press::None;
    if (click)
        moveCurrent(m_pressRow, false);
}

void TDataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a quick pair of clicks counts as a click of its
    // own: clicking one row and at once another copies both.
    mousePressEvent(event);
}

void TDataGrid::dragValue(int row)
{
    auto *mime = new QMimeData;
    mime->setText(value(row));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

void TDataGrid::keyPressEvent(QKeyEvent *event)
{
    const int current = currentIndex().isValid() ? currentIndex().row() : 0;
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        if (currentIndex().isValid())
            emit cellSelected(ValueColumn, current);
        return;
    }
    const int page = qMax(1, viewport()->height() / RowHeight - 1);
    int row = -1;
    switch (event->key()) {
    case Qt::Key_Up:
        row = current - 1;
        break;
    case Qt::Key_Down:
        row = current + 1;
        break;
    case Qt::Key_PageUp:
        row = current - page;
        break;
    case Qt::Key_PageDown:
        row = current + page;
        break;
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = rowCount() - 1;
        break;
    default:
        // Other keys (Tab, the window's short cuts) are not the grid's.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    row = qBound(0, row, rowCount() - 1);
    if (row == current && currentIndex().isValid())
        return;
    moveCurrent(row, event->modifiers().testFlag(Qt::ShiftModifier));
    scrollTo(currentIndex());
}

void TDataGrid::keyboardSearch(const QString &)
{
    // Typing does not jump between rows: every move of the current row copies.
}

bool TDataGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize)
        fitColumns();
    return QTableWidget::viewportEvent(event);
}

// The heading column is as wide as its widest heading, but takes at most
// half the grid (a heading cut short shows whole in its tool tip); the
// value column has the rest.
void TDataGrid::fitColumns()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int headings = HeadingWidth;
    for (int row = 0; row < rowCount(); ++row)
        headings = qMax(headings, itemDelegate()->sizeHint(option, model()->index(row, HeadingColumn)).width()
                                      + (showGrid() ? 1 : 0));
    const int width = viewport()->width();
    setColumnWidth(HeadingColumn, qMin(headings, width / 2));
    setColumnWidth(ValueColumn, qMax(0, width - columnWidth(HeadingColumn)));
}
