/*
 * Computes window rectangles against screen areas and keeps each window's last place in an INI
 * file. FitInto is the base step and always shrinks before it moves. OnScreens, FirstPlace and
 * Beside all finish by calling it, so every rectangle they return lies inside its area whenever
 * that area is not empty. TWindowPlaces wraps one TIniFile: place() reads four range-checked
 * numbers and the maximized flag, setPlace() only changes the text in memory, and nothing reaches
 * the disk until save() is called.
 */
#include "windowplaces.h"

#include "appdir.h"
#include "inifile.h"


namespace WindowPlaces {

QRect FitInto(QRect r, const QRect &area)
{
    // An empty area returns r untouched, so a missing screen never collapses a window to zero
    // size.
    if (area.isEmpty())
        return r;
    // Shrinking first guarantees the moves below can succeed. Example: area 0,0 100×100 and r at
    // 90,10 sized 30×20; the width stays 30, right 119 > 99, so r moves left to start at 70.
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

QRect OnScreens(const QRect &r, const QList<QRect> &areas, const QMargins &frame)
{
    if (areas.isEmpty())
        return r;
    // The frame is added before comparing and fitting, so the title bar lands on the screen too;
    // it is removed at the end to give back the inside.
    const QRect outside = r.marginsAdded(frame);
    const QRect *best = &areas.first();
    // bestShown starts at 0 and the comparison is strict, so a rectangle that no area overlaps
    // goes onto the first area, and on a tie the earlier area wins.
    qint64 bestShown = 0;
    for (const QRect &area : areas) {
        const QRect shown = outside.intersected(area);
        // qint64 keeps width × height from overflowing; an intersection that is empty counts as 0.
        const qint64 size = qint64(shown.width()) * shown.height();
        if (size > bestShown) {
            bestShown = size;
            best = &area;
        }
    }
    return FitInto(outside, *best).marginsRemoved(frame);
}

QRect FirstPlace(const QRect &area, const QSize &minimum, int besideRoom)
{
    // Example: area width 1920 and besideRoom 900 give width 1280 and roomy 1020, which is
    // narrower but at least 640, so the width becomes 1020; with besideRoom 1400, roomy 520 is
    // below ComfortWidth and the width stays 1280.
    int width = area.width() * 2 / 3;
    const int roomy = area.width() - besideRoom;
    if (roomy < width && roomy >= ComfortWidth)
        width = roomy;
    // expandedTo raises the size to minimum, and FitInto then trims it back to the area when
    // minimum is larger.
    QRect place(QPoint(), QSize(width, area.height() * 2 / 3).expandedTo(minimum));
    place.moveCenter(area.center());
    return FitInto(place, area);
}

namespace {

qint64 covered(const QRect &a, const QRect &b)
{
    const QRect both = a.intersected(b);
    return qint64(both.width()) * both.height();
}

} // namespace

QRect Beside(const QRect &own, const QRect &main, const QList<QRect> &taken, const QRect &area, bool leftFirst)
{
    const QRect fitted = FitInto(own, area);
    const QSize size = fitted.size();
    // leftOf puts the selector's right edge Gap pixels before main; rightOf starts Gap pixels
    // after main's inclusive right edge, hence the +1.
    const int leftOf = main.left() - Gap - size.width();
    const int rightOf = main.right() + 1 + Gap;
    // In the order preferred where they cover alike: beside the main window,
    // then against the screen's edges, then above or below it.
    const int leftEdge = area.left();
    const int rightEdge = area.right() + 1 - size.width();
    const QList<int> xs = leftFirst ? QList{leftOf, rightOf, leftEdge, rightEdge, main.left()}
                                    : QList{rightOf, leftOf, rightEdge, leftEdge, main.right() + 1 - size.width()};
    const QList<int> ys{main.top(), area.top(), area.bottom() + 1 - size.height(), main.bottom() + 1 + Gap,
                        main.top() - Gap - size.height()};
    // Five ys by five xs give 25 candidates, each fitted into area, with the fitted own place
    // appended last as a fallback.
    QList<QRect> candidates;
    for (int y : ys) {
        for (int x : xs)
            candidates << FitInto(QRect(QPoint(x, y), size), area);
    }
    candidates << fitted;
    // Places that differ by less than a gap's strip count alike (the order
    // decides between them), except that covering nothing beats any cover.
    const qint64 alike = qint64(Gap) * size.height();
    QRect best = fitted;
    qint64 least = -1;
    for (const QRect &candidate : candidates) {
        qint64 cover = covered(candidate, main);
        for (const QRect &t : taken)
            cover += covered(candidate, t);
        // A later candidate wins only when it covers at least alike less. Example: Gap 8 and
        // height 500 give alike 4000, so after a best of 10000, a cover of 6000 wins and 6500 does
        // not. A zero cover beats any positive one, and after that nothing replaces it.
        if (least < 0 || cover + alike <= least || (cover == 0 && least > 0)) {
            best = candidate;
            least = cover;
        }
    }
    return best;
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

// A missing key reads as an empty string, which fails toInt; that case and an out-of-range value
// both give nothing.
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
    // One unusable number drops the whole place; for Maximized, anything other than "1" reads as
    // false.
    if (!left || !top || !width || !height)
        return std::nullopt;
    return Place{QRect(*left, *top, *width, *height),
                 m_ini->readString(window, kMaximized, QString()) == QLatin1String("1")};
}

void TWindowPlaces::setPlace(const QString &window, const Place &place)
{
    const QRect &r = place.rect;
    // These writes only change memory; the file changes only when save() runs.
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
