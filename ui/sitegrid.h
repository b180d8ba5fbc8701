#pragma once

#include "overview.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>

class TDM1;

// The site selector's grid: one column, "SiteName", one row per live site of
// the data module, in the table's order; with a status filter, only the
// sites whose status for the current program it lets through, chosen when
// the filter, the program or the list of sites changes (a tick does not
// take a site out of the list under the author's hands). Everything comes from what the data
// module keeps in memory (names, marks, the current program's stored status),
// so drawing a page of rows reads no table.
class TSiteModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    // What a row is highlighted for, as flags in HighlightsRole.
    enum Highlight {
        Published = 1,
        QuorvaneFriendly = 2,
        Pad = 4,
        Submitted = 8,
    };
    static constexpr int HighlightsRole = Qt::UserRole + 1;

    explicit TSiteModel(TDM1 *dm, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    TStatusFilter filter() const { return m_filter; }
    void setFilter(TStatusFilter filter);
    // Chooses the rows again, for the status the data module has now.
    void reload();
    // The live site (index in the data module's list) a row shows, and the
    // row that shows a site; -1 for none.
    int siteIndex(int row) const;
    int rowOf(int siteIndex) const;

private:

    QPointer<TDM1> m_dm;
    // The column's heading, translated once when the window is made.
    QString m_heading;
    int m_rows = 0;
    TStatusFilter m_filter = TStatusFilter::All;
    QList<int> m_shown; // the sites shown, while a filter is on
};

// Draws each cell in the normal way with the row's highlights, while
// AppConfig's SiteEffects is on: red text when the current program is
// published on the site, bold when the site is quorvane friendly, italic
// when it takes PAD files, a silver background when the program was
// submitted to it. A selected row keeps the selection's colours.
class TSiteDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static const QColor PublishedText;
    static const QColor SubmittedBackground;

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
