// libFuzzer entry: the payload walk and extraction, and the pack index read,
// take a file's tail, which is outside input for the runtime and the maker
// alike. Besides not crashing: every entry they hand out lies inside the file
// in front of the index, and extraction writes only into its own folder.
#include "KztZipUnit.h"
#include "Payload.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Extracts into dest inside a folder of its own; anything that appears
// beside dest was written outside it.
void checkExtraction(QBuffer &buffer, const Payload::Walk &walk)
{
    static QTemporaryDir scratch;
    QDir parent(scratch.path());
    QDir dest(parent.filePath(QStringLiteral("dest")));
    dest.removeRecursively();
    parent.mkdir(QStringLiteral("dest"));
    Payload::extractEntries(buffer, walk, dest.path());
    const QStringList beside = parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (beside != QStringList{QStringLiteral("dest")})
        std::abort();
    // Joined by hand: QDir::filePath takes a name that starts with ":" for a
    // resource path and would look for it among the program's resources.
    for (const QString &name : dest.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!QFileInfo(dest.path() + u'/' + name).isFile())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const qint64 end = bytes.size();

    const Payload::Walk walk = Payload::walkPayload(buffer);
    for (const Payload::Entry &e : walk.entries) {
        if (e.offset < 0 || e.size < 0 || e.offset + e.size > end - walk.indexLength)
            std::abort();
        (void)Payload::entryName(e.name);
    }
    if (!Payload::isFailure(walk.status))
        checkExtraction(buffer, walk);

    const KztZipUnit::PackIndex index = KztZipUnit::readPackIndex(buffer);
    for (const KztZipUnit::PackEntry &e : index.entries) {
        if (e.offset < 0 || e.size < 0 || e.offset + e.size > end - index.indexLength)
            std::abort();
        (void)KztZipUnit::unpackedName(e.storedName);
    }
    return 0;
}
