/*
 * Paints one of six shapes with the current pen and brush, fitted inside the control. OnClick is
 * emitted when ClickTracker accepts a press and release pair, and each setter repaints.
 */
#include "krShape.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TkrShape::TkrShape(QWidget *parent)
    : QWidget(parent)
{
    resize(65, 65);
}

void TkrShape::setShape(TShapeType shape)
{
    m_shape = shape;
    update();
}

void TkrShape::setBrush(const QBrush &brush)
{
    m_brush = brush;
    update();
}

void TkrShape::setPen(const QPen &pen)
{
    m_pen = pen;
    update();
}

void TkrShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Only the shapes from stRoundRect onward in the enum, the rounded and elliptic ones, are
    // antialiased.
    p.setRenderHint(QPainter::Antialiasing, m_shape >= stRoundRect);
    p.setPen(m_pen);
    p.setBrush(m_brush);
    // The outline stays inside the control.
    const qreal half = m_pen.style() == Qt::NoPen ? 0.0 : m_pen.widthF() / 2.0;
    // With a 1-pixel pen on the default 65 by 65 control, half is 0.5 and r becomes (0.5, 0.5, 63,
    // 63); with no pen r is the whole rect.
    QRectF r = QRectF(rect()).adjusted(half, half, -half - (half > 0 ? 1 : 0), -half - (half > 0 ? 1 : 0));
    if (m_shape == stSquare || m_shape == stRoundSquare || m_shape == stCircle) {
        const qreal side = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    switch (m_shape) {
    case stRectangle:
    case stSquare: p.drawRect(r); break;
    case stRoundRect:
    case stRoundSquare: {
        // The corner radius is a quarter of the shorter side, for example 15.75 for a 63-wide
        // square.
        const qreal radius = std::min(r.width(), r.height()) / 4.0;
        p.drawRoundedRect(r, radius, radius);
        break;
    }
    case stEllipse:
    case stCircle: p.drawEllipse(r); break;
    }
}

void TkrShape::mousePressEvent(QMouseEvent *event)
{
    m_click.press(event);
    QWidget::mousePressEvent(event);
}

void TkrShape::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_click.release(event, rect()))
        Q_EMIT OnClick();
    QWidget::mouseReleaseEvent(event);
}
