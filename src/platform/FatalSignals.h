// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT): what may happen
// inside the handler is almost nothing, so the handler only records the
// signal in a file and lets it end the process; the next start of the program
// finds the record and tells the user.
#pragma once

#include <QString>

#include <optional>

namespace platform {

// Installs the handler. On a fatal signal it writes the signal's number to
// recordPath (open and write only, never through a link), runs beforeDeath
// (null, or itself async-signal-safe), restores the default action and raises
// the signal again, so the process ends as the signal says.
void installFatalSignalRecorder(const QString &recordPath, void (*beforeDeath)() = nullptr);

// The signal an earlier run recorded at recordPath; the record is removed.
// Empty when there is none (or it cannot be read).
std::optional<int> takeFatalSignalRecord(const QString &recordPath);

// "SIGSEGV", "SIGABRT", ...; "signal" for any other number.
QString fatalSignalName(int sig);

// Async-signal-safe byte copy of `from` over `to`; `from` is removed when the
// copy succeeded. Both are plain C paths prepared before any signal.
bool restoreFileRaw(const char *from, const char *to);

} // namespace platform
