/*
 * Finds the foreign window a saver should draw into, from the command line or the
 * XSCREENSAVER_WINDOW value, and keeps the form inside it on X11. HostWindowId chooses the source
 * by argument, and ParseWindowId turns the text into a nonzero id. HostFollower::embed reparents
 * the form's native window into the host, then polls the host's size every 250 ms to resize the
 * form or end the application once the host disappears. InstallTerminationHandler makes
 * termination signals end the event loop.
 */
#include "HostWindow.h"

#include <QCoreApplication>
#include <QWindow>

#include "TerminationSignals.h"
#include "X11Windows.h"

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
    // Text that does not convert, and an id of 0, both give nothing.
    if (!ok || id == 0)
        return std::nullopt;
    return id;
}

std::optional<quint64> HostWindowId(const QStringList &arguments, const QString &xscreensaverWindow)
{
    const QString first = arguments.value(0).toLower();
    // The first argument is lower-cased, so "/P" counts too, and the id is always the second
    // argument.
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

std::optional<QSize> HostWindowSize(quint64 id) { return platform::x11WindowSize(id); }

HostFollower::HostFollower(QWidget *form, quint64 id, QObject *parent)
    : QObject(parent), m_form(form), m_id(id)
{
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, &HostFollower::poll);
}

bool HostFollower::embed()
{
    if (!platform::onX11())
        return false;
    const std::optional<QSize> size = HostWindowSize(m_id);
    if (!size)
        return false;
    QWindow *host = QWindow::fromWinId(WId(m_id));
    if (!host)
        return false;
    host->setParent(nullptr);
    m_form->setAttribute(Qt::WA_NativeWindow);
    // Creating the native window here is what gives the next line a window handle to reparent.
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
    // Geometry is only set again when the host's size really changed, not on every poll.
    if (*size != m_size) {
        m_size = *size;
        m_form->setGeometry(0, 0, m_size.width(), m_size.height());
    }
}

void InstallTerminationHandler()
{
    // exit, not quit: quit asks every top-level window first, and a form
    // living inside a foreign host window is not asked.
    platform::onTerminationSignal([] { QCoreApplication::exit(0); });
}

} // namespace vespra
