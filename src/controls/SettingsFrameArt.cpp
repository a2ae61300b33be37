#include "SettingsFrameArt.h"

#include <QImage>
#include <QPainter>

namespace SettingsFrameArt {

QPixmap titleTile(int height)
{
    QImage tile(1, std::max(2, height), QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y) {
        const int t = y * 255 / (tile.height() - 1);
        tile.setPixel(0, y, qRgb(74 - t * 40 / 255, 122 - t * 60 / 255, 196 - t * 80 / 255));
    }
    return QPixmap::fromImage(tile);
}

QPixmap borderTile(int side)
{
    QPixmap tile(side, side);
    tile.fill(QColor(38, 64, 120));
    return tile;
}

QPixmap closeGlyph(const QColor &face, const QColor &cross)
{
    QPixmap pix(16, 16);
    pix.fill(face);
    QPainter p(&pix);
    p.setPen(QColor(20, 30, 60));
    p.drawRect(0, 0, 15, 15);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(cross, 2));
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    return pix;
}

} // namespace SettingsFrameArt
