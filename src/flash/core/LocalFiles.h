// Files a movie may read by name (pictures, video streams, sounds): only
// those beside the movie itself, never other folders or the network.
#pragma once

#include <QByteArray>
#include <QString>

namespace flash {

// The file `name` names for the movie at `movieUrl` (a file URL): a plain
// relative name, a query after "?" ignored, that resolves - links followed -
// to an existing file inside the movie's folder or below. Empty for anything
// else: absolute paths, schemes and drive letters, backslashes, ".." that
// leaves the folder, missing files, a movie that is not a local file.
QString fileBesideMovie(const QString &movieUrl, const QString &name);

// Reads that file whole; false when there is none or it is over maxBytes.
bool readBesideMovie(const QString &movieUrl, const QString &name, qint64 maxBytes, QByteArray &out);

} // namespace flash
