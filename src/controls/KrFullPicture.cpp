#include "KrFullPicture.h"

#include <QMouseEvent>
#include <QPainter>

TKrFullPicture::TKrFullPicture(QWidget *parent)
    : QWidget(parent)
    , m_color(palette().color(QPalette::Button))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TKrFullPicture::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TKrFullPicture::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TKrFullPicture::setKrLoadPicture(const QPixmap &picture)
{
    m_picture = picture;
    FillWithColor();
    update();
}

void TKrFullPicture::FillWithColor()
{
    if (!isVisible())
        return;
    // Shows the colour straight away, so a picture change never leaves the
    // old tiles on screen while the new ones are drawn.
    m_colorOnly = true;
    repaint();
    m_colorOnly = false;
}

void TKrFullPicture::paintTiles(QPainter &p) const
{
    const int w = m_picture.width(), h = m_picture.height();
    // A picture without area would never finish tiling; it counts as none.
    if (m_colorOnly || m_picture.isNull() || w <= 0 || h <= 0) {
        p.fillRect(rect(), m_color);
        return;
    }
    for (int x = 0; x < w + width(); x += w)
        for (int y = 0; y < h + height(); y += h)
            p.drawPixmap(x, y, m_picture);
}

QImage TKrFullPicture::RenderTiles() const
{
    QImage img(size(), QImage::Format_RGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintTiles(p);
    return img;
}

void TKrFullPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintTiles(p);
}

void TKrFullPicture::mousePressEvent(QMouseEvent *event)
{
    m_click.press(event);
    Q_EMIT OnMouseDown(event->button(), event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void TKrFullPicture::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_click.release(event, rect()))
        Q_EMIT OnClick();
    QWidget::mouseReleaseEvent(event);
}
