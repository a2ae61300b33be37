/*
 * Adapts TShockwaveFlash for the forms. A right press becomes RightButtonDown and never reaches
 * the base control. A left press is announced, then handled as usual. A failed movie with failure
 * text paints as centred light text on dark grey.
 */
#include "MyFlash.h"

#include <QMouseEvent>
#include <QPainter>

void TMyFlash::setFailureText(const QString &text)
{
    m_failureText = text;
    update();
}

void TMyFlash::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Accepted and returned before the base handler, so neither the player nor the parent
        // widget gets the press.
        event->accept();
        Q_EMIT RightButtonDown(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton)
        Q_EMIT LeftButtonDown(event->globalPosition().toPoint());
    TShockwaveFlash::mousePressEvent(event);
}

void TMyFlash::paintEvent(QPaintEvent *event)
{
    if (!Failed() || m_failureText.isEmpty()) {
        TShockwaveFlash::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), QColor(32, 32, 32));
    p.setPen(QColor(224, 224, 224));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_failureText);
}
