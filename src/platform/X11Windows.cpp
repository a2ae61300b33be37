/*
 * Makes the X11 requests that Qt has no API for, through Xlib. Foreign window sizes are read over
 * a private connection whose error handler ignores errors. For the skip-taskbar state,
 * applicationDisplay prefers Qt's own Xlib connection and otherwise uses the private one.
 * x11SkipTaskbar writes _NET_WM_STATE itself while the window is unmapped, and sends the window
 * manager a client message once the window is mapped. It then flushes Qt's connection or syncs the
 * private one.
 */
#include "X11Windows.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace platform {

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

namespace {

// Our own Xlib connection for the queries: Qt talks xcb and keeps its
// connection to itself. Xlib's default error handler ends the process, and a
// window that vanished answers BadWindow, so errors are only recorded.
Display *ownDisplay()
{
    // The connection opens once, on first use. If XOpenDisplay fails, the pointer stays null for
    // the rest of the process and every caller then gives up.
    static Display *display = [] {
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        return XOpenDisplay(nullptr);
    }();
    return display;
}

// Qt's own Xlib connection when it has one, else ours (then synchronised).
Display *applicationDisplay(bool *shared)
{
    *shared = false;
    if (!onX11())
        return nullptr;
    // When Qt exposes no Xlib display, the private connection is used and *shared stays false, so
    // x11SkipTaskbar later syncs instead of only flushing.
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (Display *display = x11->display()) {
            *shared = true;
            return display;
        }
    }
    return ownDisplay();
}

void askWindowManager(Display *display, Window id, Window root, Atom state, const Atom (&wanted)[2])
{
    // This is an EWMH _NET_WM_STATE request: data.l[0] is the action, l[1] and l[2] are the two
    // states to change, and l[3] is the source indication. It goes to the root window with the
    // redirect and notify masks, as the spec asks.
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = id;
    message.xclient.message_type = state;
    message.xclient.format = 32;
    message.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
    message.xclient.data.l[1] = long(wanted[0]);
    message.xclient.data.l[2] = long(wanted[1]);
    message.xclient.data.l[3] = 1; // from a normal application
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

void addToProperty(Display *display, Window id, Atom state, const Atom (&wanted)[2])
{
    std::vector<Atom> atoms;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // Reads up to 1024 32-bit items of the current state. A missing property, or one of another
    // type or format, leaves the list empty, and then only the wanted atoms are written.
    if (XGetWindowProperty(display, id, state, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data)
            == Success
        && data) {
        if (type == XA_ATOM && format == 32) {
            const auto *existing = reinterpret_cast<const Atom *>(data);
            atoms.assign(existing, existing + count);
        }
        XFree(data);
    }
    // Atoms already present are not added again, so a second call writes back the same list.
    for (Atom atom : wanted) {
        if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    }
    XChangeProperty(display, id, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(atoms.data()), int(atoms.size()));
}

} // namespace

std::optional<QSize> x11WindowSize(quint64 windowId)
{
    Display *display = ownDisplay();
    if (!display)
        return std::nullopt;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, Window(windowId), &attributes))
        return std::nullopt;
    return QSize(attributes.width, attributes.height);
}

void x11SkipTaskbar(quint64 windowId)
{
    bool shared = false;
    Display *display = applicationDisplay(&shared);
    // A zero id names no window, so nothing is sent for it.
    if (!display || !windowId)
        return;
    const Window id = Window(windowId);
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom wanted[2] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                            XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
    XWindowAttributes attributes{};
    // A window that no longer exists makes this query fail, and the function returns without
    // sending anything.
    if (!XGetWindowAttributes(display, id, &attributes))
        return;
    // Mapped: the window manager owns the property now and must be asked.
    if (attributes.map_state != IsUnmapped)
        askWindowManager(display, id, attributes.root, state, wanted);
    else
        addToProperty(display, id, state, wanted);
    // On Qt's connection a flush is enough, because Qt's later requests travel behind it in order.
    // On the private connection, XSync waits until the server has handled the request.
    if (shared)
        XFlush(display);
    else
        XSync(display, False);
}

} // namespace platform
