#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace platform
