// The few X11 window requests Qt has no API for: the size of a foreign
// window (the host a saver is drawn into) and the EWMH state that keeps a
// window off the taskbar and the pager. Nothing happens (and nothing is
// returned) when the application does not run on X11.
#pragma once

#include <QSize>

#include <optional>

namespace platform {

// True when the application's windows are X11 windows.
bool onX11();

// Size of an X11 window; nothing when it does not exist (or there is no X
// display). Uses a connection of its own whose errors are only recorded, so a
// vanished window is an answer, not the end of the process.
std::optional<QSize> x11WindowSize(quint64 windowId);

// Adds _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER to a top-level
// window of this application: written into its _NET_WM_STATE while it is not
// yet mapped (Qt keeps atoms it finds there when it maps the window), asked of
// the window manager once it is mapped. Uses Qt's own Xlib connection when
// there is one, so the request travels in order with Qt's.
void x11SkipTaskbar(quint64 windowId);

} // namespace platform
