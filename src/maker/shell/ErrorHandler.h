// The handler that every unexpected error of the maker reaches: an exception
// that escapes an event handler, or a fatal signal. It tells the author, logs
// the error, starts the crash reporter when there is one, puts the project
// back to its last saved state and ends the process.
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

// Routes fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) to the handler.
void InstallFatalSignalHandlers();

// The application object of the maker: every event goes through GuardedDelivery.
class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace maker
