#include "TaskbarHint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "X11Windows.h"

namespace vespra {

namespace {

bool isTopLevel(const QWidget *widget)
{
    if (!widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SubWindow:
        return false; // override-redirect or not a window of its own
    default:
        break;
    }
    // A form embedded into a host window (the preview, XScreenSaver) is a
    // child window there: the host decides about the taskbar.
    const QWindow *handle = widget->windowHandle();
    return handle && !handle->parent();
}

class SkipTaskbarFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Widgets get their show event before their native window is
        // mapped, which is when the state can still be written directly.
        if (event->type() == QEvent::Show && watched->isWidgetType())
            MarkSkipTaskbar(static_cast<QWidget *>(watched));
        return false;
    }
};

} // namespace

void MarkSkipTaskbar(QWidget *window)
{
    // Asking for the window id makes a native window: only where it is one.
    if (!window || !platform::onX11() || !isTopLevel(window))
        return;
    platform::x11SkipTaskbar(quint64(window->winId()));
}

void InstallSkipTaskbarHints()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // One filter per application object (it goes with the application).
    static QPointer<SkipTaskbarFilter> filter;
    if (filter && filter->parent() == app)
        return;
    filter = new SkipTaskbarFilter(app);
    app->installEventFilter(filter);
}

} // namespace vespra
