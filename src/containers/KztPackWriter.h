// Writer of the setup-tool pack format (see KztZipUnit.h). Neither program
// writes packs; the build makes the pack it embeds with the kztpack tool.
#pragma once

#include <QString>
#include <QStringList>

namespace KztPack {

enum class WriteError {
    None,
    SourceUnreadable,
    BadName,    // a stored name would hold a blank, "#", "=", a line break, or start with '"'
    TooLarge,   // a file of 4 GiB or more, or an entry of 2 GiB or more
    Compress,   // zlib failed
    OutputFailed,
};
QString writeErrorText(WriteError error);

// Writes `files` as a pack to `packPath` (replaced only when the whole pack
// was written). Each file is stored under its bare name + ".Tmp", compressed
// at zlib's best level and streamed, never held whole in memory. On failure
// `failedFile` (when given) names the file that caused it.
WriteError writePack(const QString &packPath, const QStringList &files,
                     QString *failedFile = nullptr);

} // namespace KztPack
