/*
 * Records a fatal signal in a file so that a later run can report it. installFatalSignalRecorder
 * copies the path into a fixed buffer and installs one handler for the five signals. The handler
 * resets them to their defaults, writes the number using only open, write and close, runs the
 * optional hook and raises the signal again. takeFatalSignalRecord reads and deletes the record on
 * the next start. restoreFileRaw copies with raw system calls only, so a hook can use it.
 */
#include "FatalSignals.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Filled before any handler runs; the handler reads them only.
char g_recordPath[4096];
// Null means the handler runs no hook.
void (*g_beforeDeath)() = nullptr;

// Decimal text of a small non-negative number, without the C library.
size_t formatNumber(int value, char *out)
{
    // 12 places hold any int's digits. For example, 11 is collected backwards as "11", written out
    // as "11\n", and 3 is returned.
    char digits[12];
    size_t n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < sizeof digits);
    for (size_t i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    out[n] = '\n';
    return n + 1;
}

void onFatalSignal(int sig)
{
    // Only system calls from here on: the heap or the event loop may be what broke.
    for (int s : kFatalSignals)
        ::signal(s, SIG_DFL);
    // With an empty path nothing is written, but the hook still runs and the signal is still
    // raised.
    if (g_recordPath[0]) {
        // O_TRUNC replaces any older record with this signal's number.
        const int fd = ::open(g_recordPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            char text[16];
            [[maybe_unused]] const ssize_t written = ::write(fd, text, formatNumber(sig, text));
            ::close(fd);
        }
    }
    if (g_beforeDeath)
        g_beforeDeath();
    ::raise(sig);
}

} // namespace

void installFatalSignalRecorder(const QString &recordPath, void (*beforeDeath)())
{
    const QByteArray path = QFile::encodeName(recordPath);
    // A path longer than 4095 bytes is cut short so the buffer always ends in a zero byte.
    const size_t n = std::min<size_t>(size_t(path.size()), sizeof g_recordPath - 1);
    std::memcpy(g_recordPath, path.constData(), n);
    g_recordPath[n] = '\0';
    g_beforeDeath = beforeDeath;

    struct sigaction action{};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // The raise at the end must take effect at once, with the default action.
    action.sa_flags = SA_NODEFER;
    for (int s : kFatalSignals)
        ::sigaction(s, &action, nullptr);
}

std::optional<int> takeFatalSignalRecord(const QString &recordPath)
{
    QFile record(recordPath);
    if (!record.exists())
        return std::nullopt;
    const bool readable = record.open(QIODevice::ReadOnly);
    // At most 16 bytes are read; a record that cannot be opened is still removed.
    const QByteArray text = readable ? record.read(16).trimmed() : QByteArray();
    record.close();
    QFile::remove(recordPath);
    bool ok = false;
    const int sig = text.toInt(&ok);
    // Text that is not a number, or is zero or negative, counts as no record.
    if (!ok || sig <= 0)
        return std::nullopt;
    return sig;
}

QString fatalSignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return QStringLiteral("SIGSEGV");
    case SIGBUS: return QStringLiteral("SIGBUS");
    case SIGFPE: return QStringLiteral("SIGFPE");
    case SIGILL: return QStringLiteral("SIGILL");
    case SIGABRT: return QStringLiteral("SIGABRT");
    default: return QStringLiteral("signal");
    }
}

bool restoreFileRaw(const char *from, const char *to)
{
    // An empty path on either side fails before anything is opened.
    if (!from[0] || !to[0])
        return false;
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // If `to` cannot be opened, ok is false, the loop is skipped, and `from` is left in place.
    const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    char buffer[8192];
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got <= 0) {
            // A read of 0 is end of file, which means success; a negative read is a failure.
            ok = got == 0;
            break;
        }
        ok = ::write(out, buffer, size_t(got)) == got;
    }
    ::close(in);
    if (out >= 0)
        ::close(out);
    // `from` is removed only after every byte has been written.
    if (ok)
        ::unlink(from);
    return ok;
}

} // namespace platform
