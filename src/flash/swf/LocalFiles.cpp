#include "LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <algorithm>

namespace flash {

QString fileBesideMovie(const QString &movieUrl, const QString &name)
{
    const QUrl movie(movieUrl);
    if (!movie.isLocalFile() || name.isEmpty())
        return {};
    QString relative = name;
    const int query = relative.indexOf(QLatin1Char('?'));
    if (query >= 0)
        relative.truncate(query);
    if (relative.isEmpty() || relative.contains(QLatin1Char(':')) || relative.contains(QLatin1Char('\\')) ||
        QDir::isAbsolutePath(relative))
        return {};
    const QDir folder = QFileInfo(movie.toLocalFile()).absoluteDir();
    const QString root = folder.canonicalPath();
    const QFileInfo target(folder.filePath(relative));
    const QString path = target.canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + QLatin1Char('/')) || !QFileInfo(path).isFile())
        return {};
    return path;
}

namespace {

// Where the open file really is: the kernel's name for the descriptor, which
// no later swap of the name can change. Empty when it is not a plain file or
// is gone.
QString openedFilePath(const QFile &file)
{
    const QFileInfo descriptor(QStringLiteral("/proc/self/fd/") + QString::number(file.handle()));
    return descriptor.isFile() ? descriptor.canonicalFilePath() : QString();
}

} // namespace

bool readBesideMovie(const QString &movieUrl, const QString &name, qint64 maxBytes, QByteArray &out)
{
    const QString path = fileBesideMovie(movieUrl, name);
    if (path.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The name may have become a link between the check and the open: what
    // counts is the file that was opened.
    const QString root = QFileInfo(QUrl(movieUrl).toLocalFile()).absoluteDir().canonicalPath();
    const QString opened = openedFilePath(f);
    if (root.isEmpty() || opened.isEmpty() || !opened.startsWith(root + QLatin1Char('/')))
        return false;
    // A file may grow after any size check; one byte over the cap is enough to refuse it.
    QByteArray bytes = f.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return false;
    out = std::move(bytes);
    return true;
}

QImage readPicture(QIODevice &device, qint64 maxPixels)
{
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > maxPixels)
        return {};
    // Formats that cannot tell their size in advance still stay under this.
    reader.setAllocationLimit(int(std::min<qint64>(maxPixels * 4 / (1024 * 1024) + 1, 1024)));
    return reader.read();
}

} // namespace flash
