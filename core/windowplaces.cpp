/*
 * Places windows with pure rectangle rules and keeps their places in an ini file. fitInto shrinks
 * a rectangle to the area and then moves it inside. onScreens picks the area that shows the most
 * of it and fits it there. beside tries the two sides of the main window before falling back to
 * fitting. TWindowPlaces reads sections through TIniFile, where place accepts only in-range
 * numbers; setPlace changes only the loaded contents, so save must follow for the change to reach
 * the file.
 */
#include "windowplaces.h"

#include "appdir.h"
#include "inifile.h"

#include <array>

namespace WindowPlaces {

QRect fitInto(QRect r, const QRect &area)
{
    // An empty area leaves r unchanged.
    if (area.isEmpty())
        return r;
    // The rectangle is shrunk first, so the moves below always end inside. For example, r at x 900
    // and width 300 in an area with right edge 1023 moves to left 724.
    r.setWidth(qMin(r.width(), area.width()));
    r.setHeight(qMin(r.height(), area.height()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

QRect onScreens(const QRect &r, const QList<QRect> &areas)
{
    if (areas.isEmpty())
        return r;
    const QRect *best = &areas.first();
    // Because of the zero start and the strict comparison, an r that no area shows stays with the
    // first area, and ties go to the earlier area.
    qint64 bestShown = 0;
    for (const QRect &area : areas) {
        const QRect shown = r.intersected(area);
        // The product is computed in 64 bits because 100000 by 100000 overflows an int.
        const qint64 size = qint64(shown.width()) * shown.height();
        if (size > bestShown) {
            bestShown = size;
            best = &area;
        }
    }
    return fitInto(r, *best);
}

QRect beside(const QRect &own, const QRect &main, const QList<QRect> &taken, const QRect &area)
{
    const QRect fitted = fitInto(own, area);
    const QSize size = fitted.size();
    // Top is clamped between area.top and area.bottom+1-height. For an area from 0 to 767, a
    // height of 300 and main.top 600, it becomes 468. The fitted height never exceeds the area's,
    // so the lower bound never passes the upper one.
    const int top = qBound(area.top(), main.top(), area.bottom() + 1 - size.height());
    const QRect right(QPoint(main.right() + 1 + Gap, top), size);
    const QRect left(QPoint(main.left() - Gap - size.width(), top), size);
    // Equal centres count as leaning right, so the right side is tried first.
    const bool leansLeft = own.center().x() < main.center().x();
    const std::array<QRect, 2> candidates = leansLeft ? std::array{left, right} : std::array{right, left};
    for (const QRect &candidate : candidates) {
        // The first candidate that lies wholly in the area and meets none of the taken places
        // wins.
        if (!area.contains(candidate))
            continue;
        bool free = true;
        for (const QRect &t : taken)
            free = free && !t.intersects(candidate);
        if (free)
            return candidate;
    }
    return fitted;
}

} // namespace WindowPlaces

namespace {

const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kMaximized = QStringLiteral("Maximized");

// Places far outside any desktop come from a damaged file; keeping the numbers
// in these bounds also keeps every sum of the rectangle rules in range.
constexpr int MaxOffset = 1000000;
constexpr int MaxSize = 100000;

// Text that is empty, not an integer or out of range all read as no value.
std::optional<int> readNumber(const TIniFile &ini, const QString &section, const QString &key, int low, int high)
{
    bool ok = false;
    const int value = ini.readString(section, key, QString()).toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

QString TWindowPlaces::fileName()
{
    return AppDir() + QStringLiteral("windows.ini");
}

TWindowPlaces::TWindowPlaces(const QString &path)
    : m_ini(std::make_unique<TIniFile>(path))
{
}

TWindowPlaces::~TWindowPlaces() = default;

std::optional<TWindowPlaces::Place> TWindowPlaces::place(const QString &window) const
{
    const auto left = readNumber(*m_ini, window, kLeft, -MaxOffset, MaxOffset);
    const auto top = readNumber(*m_ini, window, kTop, -MaxOffset, MaxOffset);
    const auto width = readNumber(*m_ini, window, kWidth, 1, MaxSize);
    const auto height = readNumber(*m_ini, window, kHeight, 1, MaxSize);
    // A single unusable number discards the whole place.
    if (!left || !top || !width || !height)
        return std::nullopt;
    // Only the exact text "1" means maximised; any other text means false.
    return Place{QRect(*left, *top, *width, *height),
                 m_ini->readString(window, kMaximized, QString()) == QLatin1String("1")};
}

void TWindowPlaces::setPlace(const QString &window, const Place &place)
{
    const QRect &r = place.rect;
    m_ini->writeString(window, kLeft, QString::number(r.left()));
    m_ini->writeString(window, kTop, QString::number(r.top()));
    m_ini->writeString(window, kWidth, QString::number(r.width()));
    m_ini->writeString(window, kHeight, QString::number(r.height()));
    m_ini->writeString(window, kMaximized, place.maximized ? QStringLiteral("1") : QStringLiteral("0"));
}

void TWindowPlaces::save() const
{
    m_ini->save();
}
