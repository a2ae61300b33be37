/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call from the event loop through a self-pipe. The signal
 * handler only writes one byte to a non-blocking pipe. A QSocketNotifier on the read end wakes the
 * main thread, which drains the pipe and runs the stored handler.
 */
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Both ends stay -1 until the pipe exists; a read end of 0 or more marks the handling as
// installed.
int g_signalPipe[2] = {-1, -1};

std::function<void()> &handler()
{
    static std::function<void()> current;
    return current;
}

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

void drainAndCall()
{
    char buffer[16];
    // The loop reads until the non-blocking pipe is empty, so several signals that arrive together
    // lead to one handler call.
    while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    if (handler())
        handler()();
}

} // namespace

void onTerminationSignal(std::function<void()> next)
{
    handler() = std::move(next);
    // Without an application object there is no event loop for the notifier, so only the handler
    // is stored and a later call can install the handling.
    if (g_signalPipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &drainAndCall);
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

} // namespace platform
