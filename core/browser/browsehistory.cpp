/*
 * Tracks visited addresses with a current position and the address box's recent list, both matched
 * without regard to letter case, and keeps a zoom factor per lower-cased host for the run.
 * FindAddress, called before a navigation, marks that navigation for the address list.
 */
#include "browsehistory.h"

#include "errors.h"

#include <iterator>

namespace {

qsizetype indexOfNoCase(const QStringList &list, const QString &text)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// An address already in the history only moves the position, even back past later entries, which
// stay; a new one after going back first drops everything ahead of the position.
void TBrowseHistory::BeforeNavigate(const QString &address)
{
    const qsizetype known = indexOfNoCase(m_history, address);
    if (known >= 0) {
        m_index = int(known);
    } else {
        // A new address after going back drops the entries ahead.
        if (m_index >= 0 && m_index < m_history.size() - 1)
            m_history.erase(m_history.begin() + m_index + 1, m_history.end());
        m_history.append(address);
        m_index = int(m_history.size() - 1);
    }
    // The flag is spent on the first navigation after FindAddress; a listed address is removed and
    // the new text put first, so it appears once, in its latest spelling.
    if (m_fromAddressBox) {
        m_fromAddressBox = false;
        const qsizetype listed = indexOfNoCase(m_addresses, address);
        if (listed >= 0)
            m_addresses.removeAt(listed);
        m_addresses.prepend(address);
    }
}

bool TBrowseHistory::CanGoBack() const
{
    return !m_history.isEmpty() && m_index > 0;
}

bool TBrowseHistory::CanGoForward() const
{
    return !m_history.isEmpty() && m_index < m_history.size() - 1;
}

QString TBrowseHistory::entry(int index) const
{
    if (index < 0 || index >= m_history.size())
        throw EListError(QStringLiteral("History index out of bounds (%1)").arg(index));
    return m_history[index];
}

QString TBrowseHistory::BackAddress() const
{
    return entry(m_index - 1);
}

QString TBrowseHistory::ForwardAddress() const
{
    return entry(m_index + 1);
}

void TBrowseHistory::AppendAddress(const QString &address)
{
    m_addresses.append(address);
}

namespace {

// Walked in ascending order to zoom in and in descending order to zoom out.
constexpr double kZoomSteps[] = {0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0};

} // namespace

double TSiteZoom::factor(const QString &host) const
{
    return m_factors.value(host.toLower(), 1.0);
}

// The 0.001 margin absorbs rounding: at 1.0 the first step above 1.001 is 1.1; at 5.0 no step is
// higher, and the factor comes back without being stored.
double TSiteZoom::zoomIn(const QString &host)
{
    const double now = factor(host);
    for (double step : kZoomSteps) {
        if (step > now + 0.001)
            return set(host, step);
    }
    return now;
}

double TSiteZoom::zoomOut(const QString &host)
{
    const double now = factor(host);
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
        if (*it < now - 0.001)
            return set(host, *it);
    }
    return now;
}

double TSiteZoom::reset(const QString &host)
{
    return set(host, 1.0);
}

double TSiteZoom::set(const QString &host, double factor)
{
    m_factors.insert(host.toLower(), factor);
    return factor;
}
