/*
 * Paints a background layer from a cached image. Every setter and each resize store their value
 * and then drop the cache through invalidate. The next paint rebuilds the cache at the widget's
 * size, from the palette colour, the optional gradient and the optional picture, and then copies
 * it to the screen.
 */
#include "Background.h"

#include <QPainter>

namespace vespra {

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
    // A null image never equals a non-empty size, so the next paintEvent rebuilds the cache.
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
    // A zero-sized widget has nothing to draw and would only make an empty cache.
    if (size().isEmpty())
        return;
    // A gradient is computed once per size and colours: the show repaints it
    // behind every movie frame.
    if (m_cache.size() != size()) {
        m_cache = QImage(size(), QImage::Format_RGB32);
        // The cache is filled first, so areas that the gradient or a smaller centred picture leave
        // free show the palette background.
        m_cache.fill(palette().color(backgroundRole()));
        if (m_showGradient)
            PaintGradient(m_cache, m_direction, m_from, m_to);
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
                // When the picture is larger than the widget, the offsets go negative and crop it
                // evenly on both sides: a 300-wide picture in 200 pixels starts at x -50.
                p.drawImage((width() - m_image.width()) / 2, (height() - m_image.height()) / 2, m_image);
                break;
            }
        }
    }
    QPainter p(this);
    p.drawImage(0, 0, m_cache);
}

} // namespace vespra
