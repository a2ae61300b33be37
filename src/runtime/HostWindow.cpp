#include "HostWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>

#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vespra {

std::optional<quint64> ParseWindowId(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    quint64 id = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        id = t.mid(2).toULongLong(&ok, 16);
    else
        id = t.toULongLong(&ok, 10);
    if (!ok || id == 0)
        return std::nullopt;
    return id;
}

std::optional<quint64> HostWindowId(const QStringList &arguments, const QString &xscreensaverWindow)
{
    const QString first = arguments.value(0).toLower();
    if (first.contains(QLatin1String("/p")))
        return ParseWindowId(arguments.value(1));
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-window-id") || arguments[i] == QLatin1String("--window-id"))
            return ParseWindowId(arguments[i + 1]);
    }
    if (arguments.isEmpty() || first == QLatin1String("-root") || first == QLatin1String("--root"))
        return ParseWindowId(xscreensaverWindow);
    return std::nullopt;
}

namespace {

// Our own Xlib connection for the host queries: Qt talks xcb and keeps its
// connection to itself. Xlib's default error handler ends the process, and a
// host that vanished answers BadWindow, so errors are only recorded.
Display *hostDisplay()
{
    static Display *display = [] {
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        return XOpenDisplay(nullptr);
    }();
    return display;
}

} // namespace

std::optional<QSize> HostWindowSize(quint64 id)
{
    Display *display = hostDisplay();
    if (!display)
        return std::nullopt;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, Window(id), &attributes))
        return std::nullopt;
    return QSize(attributes.width, attributes.height);
}

HostFollower::HostFollower(QWidget *form, quint64 id, QObject *parent)
    : QObject(parent), m_form(form), m_id(id)
{
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, &HostFollower::poll);
}

bool HostFollower::embed()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    const std::optional<QSize> size = HostWindowSize(m_id);
    if (!size)
        return false;
    QWindow *host = QWindow::fromWinId(WId(m_id));
    if (!host)
        return false;
    host->setParent(nullptr);
    m_form->setAttribute(Qt::WA_NativeWindow);
    m_form->winId();
    m_form->windowHandle()->setParent(host);
    m_size = *size;
    m_form->setGeometry(0, 0, m_size.width(), m_size.height());
    m_timer.start();
    return true;
}

void HostFollower::poll()
{
    const std::optional<QSize> size = HostWindowSize(m_id);
    if (!size) {
        // The host window is gone (the settings dialog closed): so is our reason to run.
        m_timer.stop();
        QCoreApplication::exit(0);
        return;
    }
    if (*size != m_size) {
        m_size = *size;
        m_form->setGeometry(0, 0, m_size.width(), m_size.height());
    }
}

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

void InstallTerminationHandler()
{
    if (g_signalPipe[0] >= 0)
        return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        // exit, not quit: quit asks every top-level window first, and a
        // form living inside a foreign host window is not asked.
        QCoreApplication::exit(0);
    });
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

} // namespace vespra
