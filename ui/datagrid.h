#pragma once

#include <QPoint>
#include <QTableWidget>

// The data selector's grid: a fixed heading column as wide as its headings
// and a value column, one row per value. Only a value cell can become
// current, and only the user's gestures make one current:
// - a click on a value makes its row current (again, if it already was);
// - the arrow keys, Page Up/Down, Home and End move the current row, with
//   Shift widening the highlighted range from where it began;
// - a Shift-click, or pressing on a row outside the highlight and dragging
//   to other rows, widens the highlighted range up to the row under the
//   mouse; the current row stays;
// - pressing on a highlighted row and dragging carries that row's value out
//   as plain text, and makes nothing current.
// A click on a heading does nothing. Each time a cell becomes current (or is
// clicked again) cellSelected is emitted; setting values never emits it.
class TDataGrid final : public QTableWidget
{
    Q_OBJECT

public:
    static constexpr int HeadingColumn = 0;
    static constexpr int ValueColumn = 1;

    TDataGrid(int rows, QWidget *parent = nullptr);

    void setHeading(int row, const QString &heading);
    QString heading(int row) const;
    // The cell shows the first line of a value of several lines, with an
    // ellipsis; its tool tip and value() hold the whole value.
    void setValue(int row, const QString &value);
    QString value(int row) const;

signals:
    void cellSelected(int column, int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    bool viewportEvent(QEvent *event) override;

private:
    enum class Press { None, Clicking, Selecting };

    void moveCurrent(int row, bool extend);
    void highlight(int from, int to);
    int rowUnder(const QPoint &pos) const;
    void dragValue(int row);
    void fitColumns();

    // Where the highlighted range begins; it runs to the current row, or to
    // the row a Shift-click or a drag reached.
    int m_anchorRow = 0;
    Press m_press = Press::None;
    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_pressOnHighlight = false;
};
