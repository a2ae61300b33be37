// KztZipUnit: the setup-tool pack, a container of zlib-compressed files that
// Glimmora carries as a resource and unpacks before building an installer.
//
// Layout:
//   entry 1 ... entry n | index text | uint32 LE (index text length + 4)
// Entry: uint64 LE uncompressed size (low 4 bytes used) + one zlib stream.
// Index line per entry, in entry order:
//   "FileName=" stored name "#FileSize=" entry size (header + stream), CR LF
// The stored name is the file's own name followed by ".Tmp".
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <vector>

class QIODevice;

namespace KztZipUnit {

enum class PackError {
    None,
    PackMissing, // the pack file does not exist
    EmptyIndex,  // index length 0
    Read,        // a read beyond the file, an unreadable pack or entry
    Number,      // a "FileSize" that is not a number
    Inflate,     // damaged compressed data or fewer bytes than announced
    Write,       // a file that cannot be written (or a name that reduces to nothing)
};

// The message (and message kind of Share::ShowMsg) that callers of UnpackFile
// show for an error.
QString packErrorMessage(PackError error);
int packErrorKind(PackError error);

struct PackEntry {
    QString storedName; // as listed, e.g. "ISCC.exe.Tmp"
    qint64 offset = 0;  // absolute position of the 8-byte header
    qint64 size = 0;    // header + compressed stream
};

struct PackIndex {
    // In the order they are taken: the last index line first.
    std::vector<PackEntry> entries;
    // The failure met after `entries` were taken (None when the index is sound).
    // Entries taken before a failure are still listed, because unpacking
    // writes them before it stops.
    PackError error = PackError::None;
    qint64 indexLength = 0;
};

// Reads the last four bytes and the index text only.
PackIndex readPackIndex(QIODevice &pack);

// One index line: NAME=VALUE items separated by "#" (names without regard to
// case, the first item of a name wins). Returns Number when "FileSize" is not
// a decimal number.
PackError parsePackLine(QByteArrayView line, QString &storedName, qint64 &size);

// The name an entry unpacks to: its bare stored name without the last four
// characters (".Tmp" in a well-formed pack). Empty when nothing usable is
// left, e.g. for "../.Tmp" or "x".
QString unpackedName(const QString &storedName);

struct UnpackResult {
    PackError error = PackError::None;
    int unpacked = 0;
};

// The work of UnpackFile without its messages and folder set-up: both folders
// must exist. Entries are copied one by one to workFolder + bare stored name,
// inflated to destFolder + unpackedName, and the work file is deleted; pending
// events are processed between entries.
UnpackResult unpackEntries(const QString &packPath, const QString &destFolder,
                           const QString &workFolder);

// Unpacks every entry of the pack into destFolder (created one level when
// missing) through a private work folder of its own, and returns the failure
// met (None when all went well). Entries taken before a failure stay.
PackError UnpackFile(const QString &packPath, const QString &destFolder);

// Inflates an entry that was copied to a file of its own into destPath,
// replacing it. Memory stays bounded whatever the announced size.
PackError InflateEntry(const QString &entryPath, const QString &destPath);

} // namespace KztZipUnit
