#include "ErrorHandler.h"

#include "ProjectDocument.h"
#include "Share.h"

#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace maker {

namespace {

QString &projectPath()
{
    static QString path;
    return path;
}

// Snapshot and project paths as plain bytes, so that a fatal signal can put
// the project back with nothing but system calls before anything else runs.
char g_projectFile[4096];
char g_snapshotFile[4096];
std::atomic<bool> g_handling{false};

void storePath(char *buffer, const QString &path)
{
    const QByteArray bytes = path.toLocal8Bit();
    const size_t n = std::min<size_t>(size_t(bytes.size()), 4095);
    std::memcpy(buffer, bytes.constData(), n);
    buffer[n] = '\0';
}

// Async-signal-safe byte copy of the snapshot over the project, then the
// snapshot removed.
void rawRestoreSnapshot()
{
    if (!g_projectFile[0] || !g_snapshotFile[0])
        return;
    const int in = ::open(g_snapshotFile, O_RDONLY);
    if (in < 0)
        return;
    const int out = ::open(g_projectFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = out >= 0;
    char buffer[8192];
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = ::write(out, buffer, size_t(got)) == got;
    }
    ::close(in);
    if (out >= 0)
        ::close(out);
    if (ok)
        ::unlink(g_snapshotFile);
}

void startCrashReporter()
{
    const QString app = Share::GetAppPath();
    for (const QString &name : {QStringLiteral("bug.exe"), QStringLiteral("bug")}) {
        const QFileInfo reporter(app + name);
        if (reporter.isFile() && reporter.isExecutable()) {
            QProcess::startDetached(reporter.filePath(), {CrashReporterArgument});
            return;
        }
    }
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void onFatalSignal(int sig)
{
    // A second fault while handling ends the process the ordinary way.
    for (int s : FatalSignals)
        std::signal(s, SIG_DFL);
    if (g_handling.exchange(true))
        _exit(UnexpectedErrorExitCode);
    // The state of the program is unknown: the project goes back first, and a
    // watchdog ends the process should the message box never return.
    rawRestoreSnapshot();
    alarm(60);
    g_handling = false;
    AppExceptionHandler(QStringLiteral("Fatal signal %1 (%2)").arg(sig).arg(QLatin1String(signalName(sig))));
}

} // namespace

void SetErrorProjectPath(const QString &path)
{
    projectPath() = path;
    storePath(g_projectFile, path);
    storePath(g_snapshotFile, path.isEmpty() ? QString() : project::snapshotPath(path));
}

void AppExceptionHandler(const QString &message)
{
    if (g_handling.exchange(true))
        _exit(UnexpectedErrorExitCode);
    std::fprintf(stderr, "Glimmora: %s (%s)\n", qPrintable(IllegalOperationText), qPrintable(message));
    std::fflush(stderr);
    Share::ShowMsg(1, IllegalOperationText);
    Share::WriteLog(message);
    startCrashReporter();
    if (!projectPath().isEmpty())
        project::restoreSnapshot(projectPath());
    _exit(UnexpectedErrorExitCode);
}

bool GuardedDelivery(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const std::exception &e) {
        AppExceptionHandler(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        AppExceptionHandler(QStringLiteral("Unknown exception"));
    }
}

void InstallFatalSignalHandlers()
{
    for (int s : FatalSignals)
        std::signal(s, onFatalSignal);
}

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    return GuardedDelivery([&] { return QApplication::notify(receiver, event); });
}

} // namespace maker
