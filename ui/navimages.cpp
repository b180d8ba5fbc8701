/*
 * Paints the program's small icons in code with QPainter on transparent pixmaps. Navigator buttons
 * come in a normal and a hot version. Site toolbar icons give way to the desktop theme's icon of
 * the same purpose when the theme has one. The program icon is drawn at several sizes. Both
 * index-based functions throw EListError for an index outside the drawn range.
 */
#include "navimages.h"

#include "errors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Each navigator image is 30 by 20 pixels with round caps and joins; hot changes only the ink
// colour.
QPixmap draw(int index, bool hot)
{
    QPixmap pm(30, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = hot ? QColor(0x1e, 0x6f, 0xd9) : QColor(0x45, 0x55, 0x6b);
    p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (index) {
    case 0: // Back
    case 1: { // Forward
        // Back and forward share one drawing mirrored around x = 15. For forward (dir 1), the
        // shaft runs from (8,10) to (22,10) and the head from the tip to (17,5) and (17,15); back
        // uses the same points reflected.
        const double dir = index == 0 ? -1 : 1;
        p.drawLine(QPointF(15 - 7 * dir, 10), QPointF(15 + 7 * dir, 10));
        p.drawLine(QPointF(15 + 7 * dir, 10), QPointF(15 + 2 * dir, 5));
        p.drawLine(QPointF(15 + 7 * dir, 10), QPointF(15 + 2 * dir, 15));
        break;
    }
    case 2: // Stop
    case 4: { // Stop while loading: red
        // The loading version draws the same cross as Stop but with a thicker red pen, which is
        // brighter when hot.
        if (index == 4)
            p.setPen(QPen(hot ? QColor(0xe0, 0x30, 0x30) : QColor(0xc0, 0x20, 0x20), 2.6,
                          Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 5), QPointF(20, 15));
        p.drawLine(QPointF(20, 5), QPointF(10, 15));
        break;
    }
    case 3: { // Refresh
        QPainterPath arc;
        // The arc lies on a circle of radius 6 around (15,10) and sweeps 280 degrees from 60
        // degrees, leaving a gap. Its start point is (15 + 6·cos60°, 10 − 6·sin60°) = (18, 4.8),
        // which is where the two arrowhead strokes begin.
        arc.arcMoveTo(QRectF(9, 4, 12, 12), 60);
        arc.arcTo(QRectF(9, 4, 12, 12), 60, 280);
        p.drawPath(arc);
        p.drawLine(QPointF(18, 4.8), QPointF(19.5, 8.5));
        p.drawLine(QPointF(18, 4.8), QPointF(14.5, 6));
        break;
    }
    default:
        // An unknown index throws instead of returning an empty pixmap.
        throw EListError(QStringLiteral("Navigator image index out of bounds (%1)").arg(index));
    }
    return pm;
}

// Each site tool image is 16 by 16 pixels, and the indices follow the order of the theme names in
// SiteToolImage.
QPixmap drawSiteTool(int index)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x2b, 0x4a, 0x78);
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (index) {
    case 0: { // Home: a house with a door
        p.setBrush(QColor(0xf3, 0xd9, 0x9b));
        p.drawPolygon(QPolygonF({QPointF(3.5, 8), QPointF(8, 3), QPointF(12.5, 8), QPointF(12.5, 14),
                                 QPointF(3.5, 14)}));
        p.setBrush(ink);
        p.drawRect(QRectF(7, 10, 2, 4));
        p.drawLine(QPointF(1.5, 9), QPointF(8, 2));
        p.drawLine(QPointF(8, 2), QPointF(14.5, 9));
        break;
    }
    case 1: { // Search: a magnifying glass
        p.setBrush(QColor(0xcf, 0xe6, 0xfa));
        p.drawEllipse(QPointF(6.5, 6.5), 4.2, 4.2);
        p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.7, 9.7), QPointF(14, 14));
        break;
    }
    case 2: { // Submit: an arrow rising out of a tray
        p.drawPolyline(QPolygonF({QPointF(2, 10), QPointF(2, 14), QPointF(14, 14), QPointF(14, 10)}));
        p.setPen(QPen(QColor(0x1f, 0x8a, 0x3c), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(8, 11), QPointF(8, 2.5));
        p.drawPolyline(QPolygonF({QPointF(4.5, 6), QPointF(8, 2.5), QPointF(11.5, 6)}));
        break;
    }
    case 3: { // Update: a pencil over a page
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 8, 11));
        p.setPen(QPen(QColor(0xd0, 0x7a, 0x12), 2.6, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(14, 4), QPointF(7.5, 10.5));
        p.setPen(QPen(ink, 1.2));
        p.drawLine(QPointF(7.5, 10.5), QPointF(6, 12));
        break;
    }
    case 4: { // Help: a question mark in a ring
        p.setBrush(QColor(0x2f, 0x6f, 0xc9));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(8, 8), 7, 7);
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        // The question mark is centred in the whole 16-pixel square, over the 7-pixel circle
        // around (8,8).
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    default:
        throw EListError(QStringLiteral("Site tool image index out of bounds (%1)").arg(index));
    }
    return pm;
}

} // namespace

// The hot drawing is added for QIcon::Active, the mode Qt uses while the user interacts with the
// icon, for example under the mouse.
QIcon NavigatorImage(int index)
{
    QIcon icon(draw(index, false));
    icon.addPixmap(draw(index, true), QIcon::Active);
    return icon;
}

QIcon SiteToolImage(int index)
{
    static const char *const themeNames[] = {"go-home", "edit-find", "document-send", "document-edit",
                                             "help-contents"};
    // Drawing first means an index out of range throws before themeNames is read.
    const QPixmap own = drawSiteTool(index);
    // The theme's icon of that name is used when the platform theme provides one; otherwise the
    // drawn pixmap is.
    return QIcon::fromTheme(QString::fromLatin1(themeNames[index]), QIcon(own));
}

QIcon ProgramIcon()
{
    QIcon icon;
    // Each size is drawn in a 128-unit space and scaled down. At 16 pixels the scale is 0.125, so
    // the 116-unit tile becomes 14.5 pixels.
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 128.0, size / 128.0);
        QLinearGradient tile(0, 6, 0, 122);
        tile.setColorAt(0, QColor(0x2f, 0x7f, 0xc1));
        tile.setColorAt(1, QColor(0x1d, 0x4f, 0x8a));
        p.setPen(Qt::NoPen);
        p.setBrush(tile);
        p.drawRoundedRect(QRectF(6, 6, 116, 116), 24, 24);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(64, 56), 34, 34);
        p.drawEllipse(QPointF(64, 56), 14, 34);
        p.drawLine(QPointF(30, 56), QPointF(98, 56));
        p.drawLine(QPointF(35, 39), QPointF(93, 39));
        p.drawLine(QPointF(35, 73), QPointF(93, 73));
        const QColor blue(0x1d, 0x4f, 0x8a);
        const QColor orange(0xf5, 0xa6, 0x23);
        // The wide blue stroke sits under the narrower orange one and starts 2 units higher, so it
        // frames the orange shaft with an outline.
        p.setPen(QPen(blue, 20, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(64, 106), QPointF(64, 84));
        p.setPen(QPen(orange, 10, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(64, 106), QPointF(64, 86));
        p.setPen(QPen(blue, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(orange);
        p.drawPolygon(QPolygonF{QPointF(46, 92), QPointF(64, 70), QPointF(82, 92)});
        // Painting is finished before the pixmap is added to the icon.
        p.end();
        icon.addPixmap(picture);
    }
    return icon;
}
