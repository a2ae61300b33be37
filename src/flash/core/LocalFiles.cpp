/*
 * Resolves a name a movie gives to a file in the movie's own folder or below it, then reads that
 * file whole or decodes it as a picture within size limits; readBesideMovie relies on
 * fileBesideMovie for every path check.
 */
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
    // Canonical paths follow links and fold away "..", so the prefix test sees where the file
    // really is; the added slash keeps a sibling folder like /movies2 from passing for /movies.
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + QLatin1Char('/')) || !QFileInfo(path).isFile())
        return {};
    return path;
}

bool readBesideMovie(const QString &movieUrl, const QString &name, qint64 maxBytes, QByteArray &out)
{
    const QString path = fileBesideMovie(movieUrl, name);
    if (path.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxBytes)
        return false;
    out = f.readAll();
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
