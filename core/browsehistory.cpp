/*
 * Tracks visited addresses with a current position, plus the address box's recent list;
 * BeforeNavigate updates both, and Back and Forward read the entries next to the position.
 */
#include "browsehistory.h"

#include "errors.h"

namespace {

// First index matching text regardless of letter case, or -1 when none does.
qsizetype indexOfNoCase(const QStringList &list, const QString &text)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// Example: history a, b, c with the position on a after going back twice; visiting d gives a, d at
// position 1, while visiting B only moves the position.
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
    // An index out of range throws EListError, as BackAddress does at the first entry.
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
