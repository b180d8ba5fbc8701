/*
 * Maps the grid's rows to the data module's site indices and supplies each row's name and
 * highlight flags. Under the All filter, a row is the site index itself. Under any other filter,
 * reload collects in ascending order the indices whose Submitted and Published flags pass
 * StatusShown, and each row indexes into that list. data packs the marks and flags into
 * HighlightsRole, which TSiteDelegate turns into colours and font styles only while AppConfig's
 * SiteEffects is on.
 */
#include "sitegrid.h"

#include "config.h"
#include "dm.h"
#include "translatemsg.h"

const QColor TSiteDelegate::PublishedText = QColor(255, 0, 0);
const QColor TSiteDelegate::SubmittedBackground = QColor(192, 192, 192);

TSiteModel::TSiteModel(TDM1 *dm, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dm(dm)
    , m_heading(TranslateMsg(QStringLiteral("SiteName")))
{
    // The rows are chosen again whenever the data module reports a changed site list.
    if (dm)
        connect(dm, &TDM1::sitesChanged, this, &TSiteModel::reload);
    // The filter starts at All, so the row count is just the number of sites, and m_shown is not
    // needed.
    m_rows = dm ? int(dm->SiteNames().size()) : 0;
}

void TSiteModel::reload()
{
    // The data module has its new list already; until the reset ends the
    // view is told the old number of rows, and rows past the new end read
    // as empty.
    beginResetModel();
    // m_dm is a QPointer, so a destroyed data module reads as null and the model then has no rows.
    TDM1 *dm = m_dm;
    m_shown.clear();
    const int sites = dm ? int(dm->SiteNames().size()) : 0;
    if (dm && m_filter != TStatusFilter::All) {
        for (int i = 0; i < sites; ++i) {
            TSiteStatusRow status;
            status.submitted = dm->GetProgSiteFlag(QStringLiteral("Submitted"), i);
            status.published = dm->GetProgSiteFlag(QStringLiteral("Published"), i);
            if (StatusShown(m_filter, SiteStatus(status)))
                m_shown << i;
        }
    }
    // Under All, m_shown stays empty and rows map one to one onto sites.
    m_rows = m_filter == TStatusFilter::All ? sites : int(m_shown.size());
    endResetModel();
}

void TSiteModel::setFilter(TStatusFilter filter)
{
    m_filter = filter;
    reload();
}

int TSiteModel::siteIndex(int row) const
{
    if (row < 0 || row >= m_rows)
        return -1;
    // With shown sites 2, 5 and 9, row 1 is site 5, and row 3 is past m_rows and gives -1.
    return m_filter == TStatusFilter::All ? row : m_shown[row];
}

int TSiteModel::rowOf(int siteIndex) const
{
    if (m_filter == TStatusFilter::All)
        return siteIndex < m_rows ? siteIndex : -1;
    // m_shown is filled in increasing site order, so it is sorted and a binary search finds the
    // row: site 5 among 2, 5 and 9 is row 1, and site 6 gives -1.
    const auto at = std::lower_bound(m_shown.cbegin(), m_shown.cend(), siteIndex);
    return at != m_shown.cend() && *at == siteIndex ? int(at - m_shown.cbegin()) : -1;
}

int TSiteModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TSiteModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TSiteModel::data(const QModelIndex &index, int role) const
{
    TDM1 *dm = m_dm;
    const int row = siteIndex(index.row());
    if (!dm || !index.isValid() || row < 0 || row >= dm->SiteNames().size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return dm->SiteNames().at(row);
    case HighlightsRole: {
        const TSiteMarks &marks = dm->SiteMarks(row);
        // The flags combine: a published site that takes PAD files gives 1 | 4 = 5.
        int flags = 0;
        if (dm->GetProgSiteFlag(QStringLiteral("Published"), row))
            flags |= Published;
        if (marks.QuorvaneFriendly)
            flags |= QuorvaneFriendly;
        if (marks.Pad)
            flags |= Pad;
        if (dm->GetProgSiteFlag(QStringLiteral("Submitted"), row))
            flags |= Submitted;
        return flags;
    }
    default:
        return {};
    }
}

QVariant TSiteModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return m_heading;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TSiteDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Without AppConfig, or with SiteEffects off, the cell keeps the plain style.
    if (!AppConfig || !AppConfig->SiteEffects)
        return;
    const int flags = index.data(TSiteModel::HighlightsRole).toInt();
    if (flags & TSiteModel::Published)
        option->palette.setColor(QPalette::Text, PublishedText);
    if (flags & TSiteModel::QuorvaneFriendly)
        option->font.setBold(true);
    if (flags & TSiteModel::Pad)
        option->font.setItalic(true);
    // The font metrics are rebuilt after a font change, so sizing and eliding measure the bold or
    // italic text.
    if (flags & (TSiteModel::QuorvaneFriendly | TSiteModel::Pad))
        option->fontMetrics = QFontMetrics(option->font);
    if (flags & TSiteModel::Submitted)
        option->backgroundBrush = SubmittedBackground;
}
