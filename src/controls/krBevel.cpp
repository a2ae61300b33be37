/*
 * Paints a bevel in one of seven shapes from the palette's Light and Dark colours, with the style
 * deciding which one takes the top-left. Presses and releases go through a ClickTracker, and
 * OnClick is emitted when its release check against the widget's rect succeeds.
 */
#include "krBevel.h"

#include <QMouseEvent>
#include <QPainter>

TkrBevel::TkrBevel(QWidget *parent)
    : QWidget(parent)
{
    resize(50, 50);
}

void TkrBevel::setShape(TBevelShape shape)
{
    m_shape = shape;
    update();
}

void TkrBevel::setStyle(TBevelStyle style)
{
    m_style = style;
    update();
}

void TkrBevel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // Lowered: shadow on the top-left, light on the bottom-right; raised the other way.
    const QColor topLeft = m_style == bsLowered ? dark : light;
    const QColor bottomRight = m_style == bsLowered ? light : dark;
    // r and b are the last pixel column and row, so lines drawn on them stay inside the widget.
    const int r = width() - 1, b = height() - 1;

    auto hline = [&](int y, const QColor &c) { p.setPen(c); p.drawLine(0, y, r, y); };
    auto vline = [&](int x, const QColor &c) { p.setPen(c); p.drawLine(x, 0, x, b); };
    switch (m_shape) {
    case bsBox:
        p.setPen(topLeft);
        p.drawLine(0, 0, r, 0);
        p.drawLine(0, 0, 0, b);
        p.setPen(bottomRight);
        p.drawLine(r, 0, r, b);
        p.drawLine(0, b, r, b);
        break;
    case bsFrame:
        p.setPen(topLeft);
        // Two rectangles one pixel apart: at width 50, r is 49, so the first covers columns 0 to
        // 48 and the second 1 to 49, giving a double groove.
        p.drawRect(0, 0, r - 1, b - 1);
        p.setPen(bottomRight);
        p.drawRect(1, 1, r - 1, b - 1);
        break;
    // Each line shape is a pair of adjacent one-pixel lines, drawn in the topLeft colour first and
    // then the bottomRight colour.
    case bsTopLine: hline(0, topLeft); hline(1, bottomRight); break;
    case bsBottomLine: hline(b - 1, topLeft); hline(b, bottomRight); break;
    case bsLeftLine: vline(0, topLeft); vline(1, bottomRight); break;
    case bsRightLine: vline(r - 1, topLeft); vline(r, bottomRight); break;
    case bsSpacer: break;
    }
}

void TkrBevel::mousePressEvent(QMouseEvent *event)
{
    m_click.press(event);
    // The base handler still runs after the tracker has seen the event.
    QWidget::mousePressEvent(event);
}

void TkrBevel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_click.release(event, rect()))
        Q_EMIT OnClick();
    QWidget::mouseReleaseEvent(event);
}
