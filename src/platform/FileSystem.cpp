#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool makeDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDir dir;
    if (dir.exists(path))
        return QFileInfo(path).isDir();
    return dir.mkdir(path);
}

bool deleteTree(const QString &path)
{
    if (path.isEmpty())
        return false;
    // "dir/" of a link names the folder behind it; we look at the link itself.
    QString bare = path;
    while (bare.size() > 1 && bare.endsWith(u'/'))
        bare.chop(1);
    const QFileInfo info(bare);
    if (!info.isDir())
        return false;
    if (info.isSymLink()) {
        // Removing the link only: following it would empty a folder that
        // belongs somewhere else.
        const QString link = info.absoluteFilePath();
        QFile::remove(link);
        const QFileInfo after(link);
        return !after.isSymLink() && !after.exists();
    }
    const bool removed = QDir(bare).removeRecursively();
    return removed && !QFileInfo::exists(bare);
}

namespace {

QByteArray nativePath(QString path)
{
    // "dir/" would make lstat look through a link at dir.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return QFile::encodeName(path);
}

std::function<void(const QString &)> &syncObserver()
{
    static std::function<void(const QString &)> observer;
    return observer;
}

bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(nativePath(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    if (ok && syncObserver())
        syncObserver()(path);
    return ok;
}

} // namespace

bool makePrivateDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = nativePath(path);
    if (::mkdir(native.constData(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    // Opened without following a link, so what is checked is what is narrowed.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info{};
    bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    // An older folder made with the usual mode: ours, so it may be narrowed.
    if (ok && (info.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

bool renameReplacing(const QString &from, const QString &to)
{
    // rename(2) replaces the entry at `to` in one step, link or not; QFile::rename refuses.
    return std::rename(nativePath(from).constData(), nativePath(to).constData()) == 0;
}

bool syncFile(const QString &path) { return syncPath(path, O_RDONLY); }

bool syncFolder(const QString &path) { return syncPath(path, O_RDONLY | O_DIRECTORY); }

void setSyncObserver(std::function<void(const QString &path)> observer) { syncObserver() = std::move(observer); }

} // namespace platform
