/*
 * Paints a square icon in layers on a 32-unit grid: tile, clipped stripes, letter, then outline,
 * so the outline covers the stripe ends.
 */
#include "shell/program_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

QPixmap DrawProgramIcon(int size) {
    QPixmap icon(size, size);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 32.0;
    // Coordinates below are in 32nds of the icon; at size 64 one unit is two pixels.
    painter.scale(unit, unit);

    QPainterPath tile;
    tile.addRoundedRect(QRectF(1, 1, 30, 30), 4, 4);
    painter.fillPath(tile, QColor(24, 24, 24));
    painter.setClipPath(tile);

    // Red, yellow, green and cyan, rising from the bottom edge to the right edge.
    const std::array<QColor, 4> stripes = {QColor(220, 0, 0), QColor(240, 220, 0),
                                           QColor(0, 200, 0), QColor(0, 200, 220)};
    for (size_t i = 0; i < stripes.size(); ++i) {
        // The last stripe starts at x = 23.5 and slants to 47.5, past the tile, where the clip
        // path cuts it off.
        const qreal x = 10 + 4.5 * qreal(i);
        QPolygonF band;
        band << QPointF(x, 32) << QPointF(x + 4.5, 32) << QPointF(x + 4.5 + 24, 8)
             << QPointF(x + 24, 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(stripes[i]);
        painter.drawPolygon(band);
    }
    // With the clip left on, the outer half of the outline's pen would be lost.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(235, 235, 235), 2.2));
    painter.setBrush(Qt::NoBrush);
    // A "Z" in the free top-left corner.
    painter.drawPolyline(QPolygonF()
                         << QPointF(5, 6) << QPointF(14, 6) << QPointF(5, 16) << QPointF(14, 16));
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    painter.drawPath(tile);
    return icon;
}
