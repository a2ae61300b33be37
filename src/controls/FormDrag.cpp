/*
 * Moves a window when one of its widgets is dragged with the left button, the way a title bar
 * does. An event filter on the handle catches each left press and first asks the window system to
 * move the window through startMove. Only when that fails does it record the mouse offset from the
 * window frame's top-left and move the window on every left-button move until the release. The
 * helper is a QObject child of the handle.
 */
#include "FormDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

FormDrag::FormDrag(QWidget *handle)
    : QObject(handle)
    , m_handle(handle)
{
    handle->installEventFilter(this);
}

FormDrag *FormDrag::attach(QWidget *handle)
{
    return new FormDrag(handle);
}

bool FormDrag::startMove(QWidget *handle)
{
    // The press grabbed the mouse for the pressed widget; the move belongs
    // to the window now.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QWidget *form = handle->window();
    QWindow *window = form->windowHandle();
    return window && window->startSystemMove();
}

bool FormDrag::eventFilter(QObject *watched, QEvent *event)
{
    // Only the handle's events drive the drag; anything else passes straight through.
    if (watched != m_handle)
        return QObject::eventFilter(watched, event);
    QWidget *form = m_handle->window();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            // The flag is worked out again on every left press, so a declined system move on one
            // press never carries over to the next.
            m_manual = !startMove(m_handle);
            if (m_manual)
                m_offset = me->globalPosition().toPoint() - form->frameGeometry().topLeft();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (m_manual && (me->buttons() & Qt::LeftButton))
            form->move(me->globalPosition().toPoint() - m_offset);
        break;
    }
    case QEvent::MouseButtonRelease:
        m_manual = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
