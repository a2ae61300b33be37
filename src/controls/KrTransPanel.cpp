#include "KrTransPanel.h"

#include <QMouseEvent>
#include <QPainter>

TKrTransPanel::TKrTransPanel(QWidget *parent)
    : QWidget(parent)
    , m_color(palette().color(QPalette::Button))
{
    resize(180, 100);
}

void TKrTransPanel::setKrTransparent(bool on)
{
    m_transparent = on;
    update();
}

void TKrTransPanel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TKrTransPanel::paintEvent(QPaintEvent *)
{
    // Transparent: Qt has already painted the parent underneath; leaving the
    // area alone shows it without asking the parent to paint a second time.
    if (m_transparent)
        return;
    QPainter p(this);
    p.fillRect(rect(), m_color);
}

void TKrTransPanel::mousePressEvent(QMouseEvent *event)
{
    m_click.press(event);
    QWidget::mousePressEvent(event);
}

void TKrTransPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_click.release(event, rect()))
        Q_EMIT OnClick();
    QWidget::mouseReleaseEvent(event);
}
