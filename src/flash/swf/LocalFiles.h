// Files a movie may read by name (pictures, video streams, sounds): only
// those beside the movie itself, never other folders or the network.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

namespace flash {

// The file `name` names for the movie at `movieUrl` (a file URL): a plain
// relative name, a query after "?" ignored, that resolves - links followed -
// to an existing file inside the movie's folder or below. Empty for anything
// else: absolute paths, schemes and drive letters, backslashes, ".." that
// leaves the folder, missing files, a movie that is not a local file.
QString fileBesideMovie(const QString &movieUrl, const QString &name);

// Reads that file whole; false when there is none or it is over maxBytes.
bool readBesideMovie(const QString &movieUrl, const QString &name, qint64 maxBytes, QByteArray &out);

// A picture file such a name gives (PNG, JPEG, GIF, ...), told by its content.
// A null image when it is unreadable or declares more than maxPixels: the
// size is checked before any pixel memory is taken.
QImage readPicture(QIODevice &device, qint64 maxPixels);

} // namespace flash
