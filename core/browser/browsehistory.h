#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The main window's browsing history and address list, kept apart from the
// browser so their rules can be driven without one.
//
// History holds distinct addresses (letter case ignored) in the order they
// were first visited; visiting one that is already there only moves the
// position to it. The address list offers the addresses the user opened from
// the address box, most recent first.
class TBrowseHistory
{
public:
    const QStringList &History() const { return m_history; }
    int HistoryIndex() const { return m_index; }
    bool FromAddressBox() const { return m_fromAddressBox; }
    const QStringList &AddressList() const { return m_addresses; }

    // The address box is about to open its text: the next navigation the
    // browser announces is filed at the top of the address list.
    void FindAddress() { m_fromAddressBox = true; }

    // Every navigation the browser announces, whoever started it.
    void BeforeNavigate(const QString &address);

    bool CanGoBack() const;
    bool CanGoForward() const;
    // The addresses Back and Forward open; EListError when there is none.
    QString BackAddress() const;
    QString ForwardAddress() const;

    // Adds an address to the end of the address list, even when the list
    // holds it already (a site's home page, opened by the site selector).
    void AppendAddress(const QString &address);

private:
    QString entry(int index) const;

    QStringList m_history;
    int m_index = -1;
    bool m_fromAddressBox = false;
    QStringList m_addresses;
};

// The browser's zoom, kept per site (host, letter case ignored) for the run.
// The steps are those of the common browsers, from a quarter to five times.
class TSiteZoom
{
public:
    // The factor of a site: 1 until it is zoomed.
    double factor(const QString &host) const;
    // One step further in or out from the site's factor (at the ends it
    // stays), or back to 1. Each gives the site's new factor.
    double zoomIn(const QString &host);
    double zoomOut(const QString &host);
    double reset(const QString &host);

private:
    double set(const QString &host, double factor);

    QHash<QString, double> m_factors;
};
