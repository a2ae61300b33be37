/*
 * Turns Escape on one window into the HotKey signal. An application-wide Escape shortcut fires it.
 * While the window is shown, the keyboard is grabbed and Escape key presses reaching the window
 * are caught by the event filter, so a dialog never rejects on them. The grab is released on hide
 * or on destruction.
 */
#include "EscapeHotKey.h"

#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace maker {

TEscapeHotKey::TEscapeHotKey(const QString &name, QWidget *window)
    : QObject(window)
    , m_name(name)
    , m_window(window)
    , m_shortcut(new QShortcut(QKeySequence(Qt::Key_Escape), window))
{
    setObjectName(name);
    m_shortcut->setContext(Qt::ApplicationShortcut);
    connect(m_shortcut, &QShortcut::activated, this, &TEscapeHotKey::HotKey);
    // Show and Hide events on the window drive Register and Unregister through this filter.
    window->installEventFilter(this);
}

// Releases the grab so a destroyed hot key never leaves the keyboard held.
TEscapeHotKey::~TEscapeHotKey() { Unregister(); }

void TEscapeHotKey::Register()
{
    // Repeated Show events take the grab only once, which keeps grab and release paired.
    if (m_registered)
        return;
    m_window->grabKeyboard();
    m_registered = true;
}

void TEscapeHotKey::Unregister()
{
    if (!m_registered)
        return;
    m_window->releaseKeyboard();
    m_registered = false;
}

bool TEscapeHotKey::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show: Register(); break;
        case QEvent::Hide: Unregister(); break;
        case QEvent::KeyPress:
            // With the keyboard grabbed the key comes to the window itself;
            // a dialog would otherwise turn Escape into its own reject.
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                Q_EMIT HotKey();
                // Returning true consumes the key, so the window's own handlers never see it.
                return true;
            }
            break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace maker
