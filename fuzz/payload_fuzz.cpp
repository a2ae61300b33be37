// libFuzzer entry: the payload walk and the pack index read a file's tail,
// which is outside input for the runtime and the maker alike. Besides not
// crashing, every entry they hand out must lie inside the file, in front of
// the index.
#include "KztZipUnit.h"
#include "Payload.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

    const KztZipUnit::PackIndex index = KztZipUnit::readPackIndex(buffer);
    for (const KztZipUnit::PackEntry &e : index.entries) {
        if (e.offset < 0 || e.size < 0 || e.offset + e.size > end - index.indexLength)
            std::abort();
        (void)KztZipUnit::unpackedName(e.storedName);
    }
    return 0;
}
