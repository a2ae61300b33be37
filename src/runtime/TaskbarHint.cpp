#include "TaskbarHint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace vespra {

namespace {

// Qt's own Xlib connection when it has one: our requests then travel in
// order with Qt's, so the state is in place before Qt maps the window and
// reads the property back. Otherwise a connection of our own, synchronised.
Display *x11Display(bool *shared)
{
    *shared = false;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (Display *display = x11->display()) {
            *shared = true;
            return display;
        }
    }
    static Display *own = XOpenDisplay(nullptr);
    return own;
}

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
    if (!window || !isTopLevel(window))
        return;
    bool shared = false;
    Display *display = x11Display(&shared);
    if (!display)
        return;
    const Window id = Window(window->winId());
    if (!id)
        return;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom wanted[] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                           XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};

    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, id, &attributes))
        return;
    if (attributes.map_state != IsUnmapped) {
        // Mapped: the window manager owns the property now and must be asked.
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = id;
        message.xclient.message_type = state;
        message.xclient.format = 32;
        message.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
        message.xclient.data.l[1] = long(wanted[0]);
        message.xclient.data.l[2] = long(wanted[1]);
        message.xclient.data.l[3] = 1; // from a normal application
        XSendEvent(display, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    } else {
        // Not mapped yet: add the atoms to whatever the property holds.
        std::vector<Atom> atoms;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, id, state, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data)
                == Success
            && data) {
            if (type == XA_ATOM && format == 32) {
                const auto *existing = reinterpret_cast<const Atom *>(data);
                atoms.assign(existing, existing + count);
            }
            XFree(data);
        }
        for (Atom atom : wanted) {
            if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
                atoms.push_back(atom);
        }
        XChangeProperty(display, id, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(atoms.data()), int(atoms.size()));
    }
    if (shared)
        XFlush(display);
    else
        XSync(display, False);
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
