// The window a saver draws into when a host gives it one: "/p <id>" (the
// preview), "-window-id <id>" / "--window-id <id>" and "-root" with
// XSCREENSAVER_WINDOW (the XScreenSaver conventions). Also the clean end on
// SIGTERM, which is how XScreenSaver stops a saver.
#pragma once

#include <QObject>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace vespra {

// "0x..." (hexadecimal) or decimal; nothing for 0, negatives or other text.
std::optional<quint64> ParseWindowId(const QString &text);

// The host window named by the command line (arguments after the program
// name) and the XSCREENSAVER_WINDOW value. For "/p" the second argument; for
// the show "-window-id"/"--window-id" with the next argument, else
// XSCREENSAVER_WINDOW when the first argument is "-root" or absent. "/s"
// always means a window of our own.
std::optional<quint64> HostWindowId(const QStringList &arguments, const QString &xscreensaverWindow);

// Size of an X11 window, nothing when it does not exist (or no X display).
std::optional<QSize> HostWindowSize(quint64 id);

// Makes `form` a child of the foreign window `id` at (0, 0) with the host's
// size, follows the host's size every 250 ms and ends the application when
// the host goes away. False when the window does not exist or the platform
// cannot embed (not X11).
class HostFollower : public QObject {
    Q_OBJECT
public:
    HostFollower(QWidget *form, quint64 id, QObject *parent = nullptr);
    bool embed();

private:
    void poll();

    QWidget *m_form;
    quint64 m_id;
    QTimer m_timer;
    QSize m_size;
};

// SIGTERM, SIGINT and SIGHUP quit the application's event loop, so forms are
// destroyed in order instead of the process dying mid-paint.
void InstallTerminationHandler();

} // namespace vespra
