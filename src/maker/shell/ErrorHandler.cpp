/*
 * Sends unexpected failures of the maker to one handler. TApplication::notify wraps every event
 * delivery in GuardedDelivery, which passes any escaping exception to AppExceptionHandler. That
 * handler reports and logs the error, starts a crash reporter when one is found, restores the
 * project snapshot and calls _exit. SetErrorProjectPath must be called whenever the project
 * changes: it keeps the path the exception handler uses and also fixed byte buffers that the
 * fatal-signal callback reads. ReportEarlierFatalSignal reads the record a fatal signal left
 * behind and reports it at the next start.
 */
#include "ErrorHandler.h"

#include "FatalSignals.h"
#include "ProgramStarter.h"
#include "ProjectDocument.h"
#include "Share.h"
#include "ShareWidgets.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace maker {

namespace {

QString &projectPath()
{
    // The function-local static is built on first use rather than during static initialisation.
    static QString path;
    return path;
}

// Snapshot and project paths as plain bytes, so that a fatal signal can put
// the project back with nothing but system calls before the process ends.
char g_projectFile[4096];
char g_snapshotFile[4096];
std::atomic<bool> g_handling{false};

void storePath(char *buffer, const QString &path)
{
    const QByteArray bytes = path.toLocal8Bit();
    // The copy is cut at 4095 bytes so the terminating zero always fits. The path is stored in the
    // local 8-bit encoding.
    const size_t n = std::min<size_t>(size_t(bytes.size()), 4095);
    std::memcpy(buffer, bytes.constData(), n);
    buffer[n] = '\0';
}

// Given to the fatal-signal recorder as its callback; it reads only the two fixed buffers.
void rawRestoreSnapshot() { platform::restoreFileRaw(g_snapshotFile, g_projectFile); }

void startCrashReporter()
{
    const QString app = Share::GetAppPath();
    // "bug.exe" is tried before "bug". The first one that is an executable file is started
    // detached with CrashReporterArgument. If neither qualifies, nothing is started.
    for (const QString &name : {QStringLiteral("bug.exe"), QStringLiteral("bug")}) {
        const QFileInfo reporter(app + name);
        if (reporter.isFile() && reporter.isExecutable()) {
            platform::startDetached(reporter.filePath(), {CrashReporterArgument});
            return;
        }
    }
}

} // namespace

void SetErrorProjectPath(const QString &path)
{
    projectPath() = path;
    storePath(g_projectFile, path);
    // An empty path also stores an empty snapshot path, and snapshotPath is not called.
    storePath(g_snapshotFile, path.isEmpty() ? QString() : project::snapshotPath(path));
}

void AppExceptionHandler(const QString &message)
{
    // exchange returns the earlier value, so a second entry, such as an exception thrown while
    // this one is being handled, ends the process at once.
    if (g_handling.exchange(true))
        _exit(UnexpectedErrorExitCode);
    // The message goes to stderr and is flushed before the message box is shown.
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
    // AppExceptionHandler never returns, so neither catch block needs a return value.
    try {
        return deliver();
    } catch (const std::exception &e) {
        AppExceptionHandler(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        AppExceptionHandler(QStringLiteral("Unknown exception"));
    }
}

QString FatalSignalRecordPath() { return Share::GetAppPath() + QStringLiteral("log/fatal-signal"); }

void InstallFatalSignalHandlers()
{
    Share::MakeDir(Share::GetAppPath() + QStringLiteral("log"));
    platform::installFatalSignalRecorder(FatalSignalRecordPath(), rawRestoreSnapshot);
}

bool ReportEarlierFatalSignal()
{
    const std::optional<int> sig = platform::takeFatalSignalRecord(FatalSignalRecordPath());
    // A nullopt record means the last run did not end by a fatal signal.
    if (!sig)
        return false;
    const QString what = QStringLiteral("Fatal signal %1 (%2)").arg(*sig).arg(platform::fatalSignalName(*sig));
    std::fprintf(stderr, "Glimmora: the last run ended unexpectedly (%s)\n", qPrintable(what));
    Share::WriteLog(what);
    Share::ShowMsg(1, EarlierFatalSignalText);
    startCrashReporter();
    return true;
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
