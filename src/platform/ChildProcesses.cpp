/*
 * Starts child programs in two ways. runProgram blocks until the child ends, waking every 100 ms
 * to run a callback and check the timeout, then collects the exit state and all output.
 * ChildProgram keeps at most one QProcess at a time: start kills any previous child first, and
 * stop kills the child and frees it at once or when it ends.
 */
#include "ChildProcesses.h"

#include <QElapsedTimer>
#include <QProcess>

namespace platform {

ProgramRun runProgram(const QString &program, const QStringList &arguments, int timeoutMs,
                      const std::function<void()> &waiting, const QString &workingDir)
{
    ProgramRun run;
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // Waits up to 10 s; if the program does not start, the result has started false and every
    // other field at its default.
    run.started = process.waitForStarted(10000);
    if (!run.started)
        return run;
    QElapsedTimer clock;
    clock.start();
    // The timeout is checked only after each 100 ms wait and the callback, so a run can go over
    // timeoutMs by about that much.
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (waiting)
            waiting();
        if (clock.elapsed() > timeoutMs) {
            run.timedOut = true;
            process.kill();
            process.waitForFinished(5000);
            break;
        }
    }
    // Not counted as a crash after a timeout, because the kill itself ends the process abnormally.
    run.crashed = !run.timedOut && process.exitStatus() == QProcess::CrashExit;
    if (!run.timedOut && !run.crashed)
        run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

ChildProgram::ChildProgram(QObject *parent)
    : QObject(parent)
{
}

ChildProgram::~ChildProgram() = default;

void ChildProgram::start(const QString &program, const QStringList &arguments)
{
    // An earlier child is killed without any wait.
    if (m_process)
        stop(0);
    m_process = new QProcess(this);
    m_process->start(program, arguments);
}

qint64 ChildProgram::runningPid() const
{
    return m_process && m_process->state() != QProcess::NotRunning ? m_process->processId() : 0;
}

void ChildProgram::stop(int waitMs)
{
    if (!m_process)
        return;
    QProcess *process = m_process;
    // Cleared first, so runningPid reports 0 and start makes a new process even while the old one
    // is still ending.
    m_process = nullptr;
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(waitMs);
    }
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    // Not ended yet: the process object stays until it reaps the child.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

} // namespace platform
