// Running processes: listing, terminating, waiting.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace platform {

struct ProcessEntry {
    qint64 pid = 0;
    QString exeName; // file name of the executable, without folder
};

// Snapshot of the running processes in ascending pid order (the order the
// kernel lists them). The name comes from the /proc/<pid>/exe link; when that
// cannot be read (another user's process) from the first command-line
// argument, then from /proc/<pid>/comm.
std::vector<ProcessEntry> listProcesses();

// Sends SIGKILL (the hard stop that Windows' TerminateProcess is). False when
// the signal could not be sent. Never signals process groups: pid <= 0 is
// refused.
bool terminateProcess(qint64 pid);

// Waits until the process no longer runs, at most `timeoutMs` milliseconds;
// true when it ended. A zombie counts as ended: its owner (maybe a QProcess)
// reaps it, not we.
bool waitForProcessEnd(qint64 pid, int timeoutMs);

// The processes (ascending pids) whose executable is the file at `path`: the
// same file, not merely the same name. Empty when the file does not exist.
std::vector<qint64> processesRunningFile(const QString &path);

// True while /proc shows the process and it is not a zombie.
bool processRunning(qint64 pid);

} // namespace platform
