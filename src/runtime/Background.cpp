#include "Background.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vespra {

bool GradientFromIndex(int index, GradientDirection &direction)
{
    if (index < 0 || index > 9)
        return false;
    direction = static_cast<GradientDirection>(index);
    return true;
}

namespace {

// Position along the gradient, 0 at the `from` colour and 1 at the `to` colour.
double gradientT(GradientDirection direction, QSize size, QPoint at)
{
    const double w = std::max(1, size.width() - 1);
    const double h = std::max(1, size.height() - 1);
    const double x = at.x() / w;          // 0..1 across
    const double y = at.y() / h;          // 0..1 down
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
    return 0;
}

QRgb mix(const QColor &a, const QColor &b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return qRgb(int(std::lround(a.red() + (b.red() - a.red()) * t)),
                int(std::lround(a.green() + (b.green() - a.green()) * t)),
                int(std::lround(a.blue() + (b.blue() - a.blue()) * t)));
}

} // namespace

QColor GradientColorAt(GradientDirection direction, const QColor &from, const QColor &to, QSize size, QPoint at)
{
    return QColor(mix(from, to, gradientT(direction, size, at)));
}

TRzBackground::TRzBackground(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TRzBackground::setGradient(const QColor &from, const QColor &to, GradientDirection direction)
{
    m_from = from;
    m_to = to;
    m_direction = direction;
    invalidate();
}

void TRzBackground::setShowGradient(bool on)
{
    m_showGradient = on;
    invalidate();
}

void TRzBackground::setImage(const QImage &image, ImageStyle style)
{
    m_image = image;
    m_style = style;
    invalidate();
}

void TRzBackground::setShowImage(bool on)
{
    m_showImage = on;
    invalidate();
}

void TRzBackground::invalidate()
{
    m_cache = QImage();
    update();
}

void TRzBackground::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    invalidate();
}

void TRzBackground::paintEvent(QPaintEvent *)
{
    if (size().isEmpty())
        return;
    // A gradient is computed once per size and colours: the show repaints it
    // behind every movie frame.
    if (m_cache.size() != size()) {
        m_cache = QImage(size(), QImage::Format_RGB32);
        m_cache.fill(palette().color(backgroundRole()));
        if (m_showGradient) {
            for (int y = 0; y < m_cache.height(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(m_cache.scanLine(y));
                for (int x = 0; x < m_cache.width(); ++x)
                    row[x] = mix(m_from, m_to, gradientT(m_direction, size(), QPoint(x, y)));
            }
        }
        if (m_showImage && !m_image.isNull()) {
            QPainter p(&m_cache);
            switch (m_style) {
            case ImageStyle::Stretch:
                p.drawImage(QRect(QPoint(0, 0), size()), m_image);
                break;
            case ImageStyle::Tile:
                p.drawTiledPixmap(rect(), QPixmap::fromImage(m_image));
                break;
            case ImageStyle::Center:
                p.drawImage((width() - m_image.width()) / 2, (height() - m_image.height()) / 2, m_image);
                break;
            }
        }
    }
    QPainter p(this);
    p.drawImage(0, 0, m_cache);
}

} // namespace vespra
