#include "tools/product_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace tessvane::tools {
namespace {

// The drawing is laid out on a 256-unit square and scaled to the requested size.
constexpr double UNITS = 256.0;

void draw_tile(QPainter& painter) {
    QLinearGradient shade(0, 8, 0, 248);
    shade.setColorAt(0, PRODUCT_BLUE.lighter(112));
    shade.setColorAt(1, PRODUCT_BLUE.darker(108));
    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, 240, 240), 52, 52);
    painter.fillPath(tile, shade);
}

// The long image: three pages stacked with gaps, on a soft shadow.
void draw_strip(QPainter& painter, bool detailed) {
    const QRectF strip(58, 30, 100, 196);
    QPainterPath shadow;
    shadow.addRoundedRect(strip.translated(6, 7), 10, 10);
    painter.fillPath(shadow, QColor(0x24, 0x34, 0x49, 90));

    QPainterPath body;
    body.addRoundedRect(strip, 10, 10);
    painter.fillPath(body, PRODUCT_LIGHT);

    // The gaps between pages show the tile through, as the product's gaps show the background.
    const double gap = detailed ? 8 : 14;
    const double page = (strip.height() - 2 * gap) / 3;
    for (int i = 1; i < 3; ++i) {
        const double top = strip.top() + i * page + (i - 1) * gap;
        painter.fillRect(QRectF(strip.left(), top, strip.width(), gap), PRODUCT_BLUE);
    }
    if (!detailed) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const double top = strip.top() + i * (page + gap);
        // A heading bar and three lines of text per page, the last line shorter.
        painter.fillRect(QRectF(strip.left() + 14, top + 12, 50, 9), PRODUCT_DARK);
        for (int line = 0; line < 3; ++line) {
            const double width = line == 2 ? 44 : 72;
            painter.fillRect(QRectF(strip.left() + 14, top + 29 + line * 10, width, 5),
                             QColor(0x24, 0x34, 0x49, 120));
        }
    }
}

// The vane: a pennant on a staff whose foot is an arrow head pointing down the strip.
void draw_vane(QPainter& painter, bool detailed) {
    const double x = 196;
    painter.setPen(Qt::NoPen);
    painter.setBrush(PRODUCT_LIGHT);
    painter.drawRoundedRect(QRectF(x - 7, 48, 14, 132), 7, 7);
    painter.drawPolygon(QPolygonF({QPointF(x - 30, 166), QPointF(x + 30, 166), QPointF(x, 214)}));
    painter.setBrush(PRODUCT_DARK);
    painter.drawPolygon(QPolygonF({QPointF(x + 7, 46), QPointF(x + 44, 64), QPointF(x + 7, 84)}));
    if (detailed) {
        painter.setBrush(PRODUCT_LIGHT);
        painter.drawEllipse(QPointF(x, 44), 11, 11);
    }
}

} // namespace

QImage draw_product_icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / UNITS, size / UNITS);
    const bool detailed = size >= 32;
    draw_tile(painter);
    draw_strip(painter, detailed);
    draw_vane(painter, detailed);
    painter.end();
    return image;
}

} // namespace tessvane::tools
