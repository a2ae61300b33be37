/*
 * Swaps among three pictures as the mouse enters, leaves, presses and releases, and passes each
 * event on as a TWMMouse signal. m_hovered and m_pressed together pick the picture: the down
 * picture while pressed and hovered, the up picture while hovered, and the idle picture once the
 * mouse leaves. With m_supported off, the picture changes and mouse signals stop, but a left press
 * and release inside still emits OnClick.
 */
#include "krImgBtn.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
TWMMouse messageOf(const QMouseEvent *e)
{
    // Packs a Qt mouse event into the message the signals carry, with the position rounded to
    // whole pixels.
    return {e->position().toPoint(), e->button(), e->buttons(), e->modifiers()};
}
} // namespace

TkrImgBtn::TkrImgBtn(QWidget *parent)
    : QWidget(parent)
{
}

void TkrImgBtn::setPicIdle(const QPixmap &pic)
{
    m_picIdle = pic;
    setPicture(pic);
}

void TkrImgBtn::setPicDown(const QPixmap &pic) { m_picDown = pic; }
void TkrImgBtn::setPicUp(const QPixmap &pic) { m_picUp = pic; }

void TkrImgBtn::setPicture(const QPixmap &pic)
{
    m_shown = pic;
    update();
}

void TkrImgBtn::paintEvent(QPaintEvent *)
{
    if (m_shown.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_shown);
}

void TkrImgBtn::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (!m_supported)
        return;
    m_hovered = true;
    // Re-entering with the button still held shows the down picture again.
    setPicture(m_pressed ? m_picDown : m_picUp);
    Q_EMIT OnMouseEnter({event->position().toPoint(), Qt::NoButton, event->buttons(), event->modifiers()});
}

void TkrImgBtn::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!m_supported)
        return;
    m_hovered = false;
    setPicture(m_picIdle);
    // A plain QEvent carries no position, so the cursor is mapped into the button.
    Q_EMIT OnMouseLeave({mapFromGlobal(QCursor::pos()), Qt::NoButton, Qt::NoButton, Qt::NoModifier});
}

void TkrImgBtn::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_clickArmed = true;
    QWidget::mousePressEvent(event);
    if (!m_supported || event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    if (m_hovered)
        setPicture(m_picDown);
    Q_EMIT OnMouseDown(messageOf(event));
}

void TkrImgBtn::mouseReleaseEvent(QMouseEvent *event)
{
    // The image control's own handling first: a press and release on it is a click.
    if (event->button() == Qt::LeftButton && m_clickArmed) {
        m_clickArmed = false;
        if (rect().contains(event->position().toPoint()))
            Q_EMIT OnClick();
    }
    QWidget::mouseReleaseEvent(event);
    if (!m_supported || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (m_hovered)
        setPicture(m_picUp);
    Q_EMIT OnMouseUp(messageOf(event));
}
