// Programs this process starts and keeps an eye on: one run to its end with
// its output (the installer compiler), and a child that runs beside us until
// it is stopped (a saver's preview).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

namespace platform {

struct ProgramRun {
    bool started = false;
    bool timedOut = false;
    bool crashed = false; // ended by a signal
    int exitCode = -1;    // when it ended on its own
    QByteArray output; // standard output
    QByteArray errors; // standard error
};

// Runs program with arguments (standard input empty, in workingDir when one
// is given) until it ends, calling waiting every 100 ms meanwhile; after
// timeoutMs it is killed and the run counts as timed out.
ProgramRun runProgram(const QString &program, const QStringList &arguments, int timeoutMs,
                      const std::function<void()> &waiting = {}, const QString &workingDir = {});

// A child program that runs beside this process.
class ChildProgram : public QObject
{
    Q_OBJECT
public:
    explicit ChildProgram(QObject *parent = nullptr);
    ~ChildProgram() override;

    // Starts the program; a program that cannot start simply does not run.
    void start(const QString &program, const QStringList &arguments);
    // Its process id while it runs, else 0.
    qint64 runningPid() const;
    // Kills the child and waits at most waitMs for its end; a child that has
    // not ended by then is still reaped when it does (and at the latest when
    // this object goes).
    void stop(int waitMs);

private:
    QProcess *m_process = nullptr;
};

} // namespace platform
