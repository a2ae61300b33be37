// A screen saver is not an application the user switches to: none of its
// windows (the show, the splash, the settings window, a message box) may get
// a taskbar button or a pager entry. On X11 that is the EWMH window state
// _NET_WM_STATE_SKIP_TASKBAR / _NET_WM_STATE_SKIP_PAGER, which the window
// manager reads when a window is mapped. Qt has no flag for it short of
// Qt::Tool, which also changes the window type, stacking and focus, so the
// state is written directly.
#pragma once

class QWidget;

namespace vespra {

// Marks one top-level window: written into its _NET_WM_STATE while it is
// not yet mapped (Qt keeps atoms it finds there when it maps the window),
// asked of the window manager once it is mapped. Nothing for child widgets,
// windows living inside a foreign host window, or platforms other than X11.
void MarkSkipTaskbar(QWidget *window);

// From now on every top-level window the application shows is marked just
// before it is mapped.
void InstallSkipTaskbarHints();

} // namespace vespra
