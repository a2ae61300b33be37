/*
 * Maps a point of an area to a position from 0 to 1 along one of ten gradient directions, then
 * blends two colours by it; PaintGradient does this for every pixel of an image and
 * GradientColorAt for one point, so both give the same colour at the same place.
 */
#include "BackgroundGradient.h"

#include <algorithm>
#include <cmath>

bool GradientFromIndex(int index, GradientDirection &direction)
{
    if (index < 0 || index > 9)
        return false;
    direction = static_cast<GradientDirection>(index);
    return true;
}

double GradientPosition(GradientDirection direction, QSize size, QPoint at)
{
    // Dividing by the size minus one puts the last pixel at exactly 1, and the floor of 1 keeps a
    // one-pixel or empty area from dividing by zero; a width of 101 gives w 100, so x 25 maps to
    // 0.25.
    const double w = std::max(1, size.width() - 1);
    const double h = std::max(1, size.height() - 1);
    const double x = at.x() / w;             // 0..1 across
    const double y = at.y() / h;             // 0..1 down
    const double dx = std::abs(x - 0.5) * 2; // 0 at the centre, 1 at the edges
    const double dy = std::abs(y - 0.5) * 2;
    switch (direction) {
    case GradientDirection::HorizontalEnd: return x;
    case GradientDirection::VerticalEnd: return y;
    // The centre variants run from the edges to the middle line.
    case GradientDirection::HorizontalCenter: return 1 - dx;
    case GradientDirection::VerticalCenter: return 1 - dy;
    // The box variants run from the middle line out to both edges.
    case GradientDirection::HorizontalBox: return dy;
    case GradientDirection::VerticalBox: return dx;
    case GradientDirection::DiagonalDown: return (x + y) / 2;
    case GradientDirection::DiagonalUp: return (x + (1 - y)) / 2;
    case GradientDirection::BigSquareBox: return 1 - std::max(dx, dy);
    case GradientDirection::SquareBox: {
        // True squares: distances in pixels, scaled by the shorter side.
        const double half = std::max(1.0, std::min(w, h) / 2);
        const double px = std::abs(at.x() - w / 2) / half;
        const double py = std::abs(at.y() - h / 2) / half;
        return 1 - std::min(1.0, std::max(px, py));
    }
    }
    // Reached only for a value outside the enum, which gets the `from` colour.
    return 0;
}

namespace {

QRgb mix(const QColor &a, const QColor &b, double t)
{
    // Clamping keeps points outside the area from giving channel values outside 0..255; the colour
    // is always opaque.
    t = std::clamp(t, 0.0, 1.0);
    return qRgb(int(std::lround(a.red() + (b.red() - a.red()) * t)),
                int(std::lround(a.green() + (b.green() - a.green()) * t)),
                int(std::lround(a.blue() + (b.blue() - a.blue()) * t)));
}

} // namespace

QColor GradientColorAt(GradientDirection direction, const QColor &from, const QColor &to, QSize size, QPoint at)
{
    return QColor(mix(from, to, GradientPosition(direction, size, at)));
}

void PaintGradient(QImage &image, GradientDirection direction, const QColor &from, const QColor &to)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = mix(from, to, GradientPosition(direction, image.size(), QPoint(x, y)));
    }
}
