#include "Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <limits>
#include <thread>
#include <chrono>

namespace platform {

namespace {

QString procPath(qint64 pid, const char *entry)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

QString fileNameOf(QString path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash >= 0 ? path.mid(slash + 1) : path;
}

QString exeName(qint64 pid)
{
    QString target = QFile::symLinkTarget(procPath(pid, "exe"));
    if (!target.isEmpty()) {
        // The kernel marks a replaced or removed executable this way.
        static const QString deleted = QStringLiteral(" (deleted)");
        if (target.endsWith(deleted))
            target.chop(deleted.size());
        return fileNameOf(target);
    }
    // Another user's process: the first argument keeps the whole file name,
    // where comm is cut at 15 characters.
    QFile cmdline(procPath(pid, "cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = cmdline.read(4096);
        const QByteArray first = bytes.left(bytes.indexOf('\0') >= 0 ? bytes.indexOf('\0') : bytes.size());
        if (!first.isEmpty())
            return fileNameOf(QString::fromLocal8Bit(first));
    }
    QFile comm(procPath(pid, "comm"));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    return QString();
}

// State letter from /proc/<pid>/stat; 0 when the process is gone.
char processState(qint64 pid)
{
    QFile stat(procPath(pid, "stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The command name is in parentheses and may itself contain ") ".
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size())
        return 0;
    return text.at(close + 2);
}

} // namespace

std::vector<ProcessEntry> listProcesses()
{
    std::vector<ProcessEntry> result;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        ProcessEntry entry;
        entry.pid = pid;
        entry.exeName = exeName(pid);
        // A process that ended while we looked has no name left to match.
        if (entry.exeName.isEmpty() && !QFileInfo::exists(procPath(pid, "stat")))
            continue;
        result.push_back(std::move(entry));
    }
    std::sort(result.begin(), result.end(), [](const ProcessEntry &a, const ProcessEntry &b) { return a.pid < b.pid; });
    return result;
}

bool terminateProcess(qint64 pid)
{
    // kill(0) and kill(-n) address whole process groups, never one process.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

bool processRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    const char state = processState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

bool waitForProcessEnd(qint64 pid, int timeoutMs)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(std::max(0, timeoutMs));
    while (processRunning(pid)) {
        if (steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::vector<qint64> processesRunningFile(const QString &path)
{
    std::vector<qint64> result;
    struct stat file {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &file) != 0)
        return result;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        struct stat exe {};
        // stat() through the exe link reaches the very file the process runs.
        if (!ok || pid <= 0 || ::stat(QFile::encodeName(procPath(pid, "exe")).constData(), &exe) != 0)
            continue;
        if (exe.st_dev == file.st_dev && exe.st_ino == file.st_ino && processRunning(pid))
            result.push_back(pid);
    }
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace platform
