// The handler that every unexpected error of the maker reaches: an exception
// that escapes an event handler, or a fatal signal. An exception tells the
// author, logs the error, starts the crash reporter when there is one, puts
// the project back to its last saved state and ends the process. A fatal
// signal leaves no room for any of that: the project is put back and the
// signal recorded, and the next start tells, logs and starts the reporter.
#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace maker {

// The text the author is shown.
inline const QString IllegalOperationText =
    QStringLiteral("The procedure carried out the illegal operation, will soon close.");
// The single argument the crash reporter is started with.
inline const QString CrashReporterArgument = QStringLiteral("Quorvex Glimmorav1.00");
// Exit code of a process ended by the handler.
inline constexpr int UnexpectedErrorExitCode = 1;

// The project whose snapshot the handler restores; the main window keeps it
// current (empty: no project).
void SetErrorProjectPath(const QString &projectPath);

// Shows the message, writes the daily log, starts the crash reporter
// (GetAppPath + "bug.exe" or "bug", when present), restores the snapshot and
// ends the process with UnexpectedErrorExitCode.
[[noreturn]] void AppExceptionHandler(const QString &message);

// Runs deliver; an exception escaping it goes to AppExceptionHandler.
bool GuardedDelivery(const std::function<bool()> &deliver);

// What the author is told at the start after a run that a fatal signal ended.
inline const QString EarlierFatalSignalText =
    QStringLiteral("Glimmora ended unexpectedly the last time; the project was put back to its last saved state.");

// Where a fatal signal is recorded: GetAppPath + "log/fatal-signal".
QString FatalSignalRecordPath();

// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) put the project's
// snapshot back and are recorded; the process then ends by the signal.
void InstallFatalSignalHandlers();

// At start: when the last run ended by a fatal signal, tells the author,
// writes the log and starts the crash reporter. True when there was one.
bool ReportEarlierFatalSignal();

// The application object of the maker: every event goes through GuardedDelivery.
class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace maker
