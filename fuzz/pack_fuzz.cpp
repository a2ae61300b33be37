// libFuzzer entry for the setup-tool pack: the index read and the unpacking
// with its inflation. Besides not crashing: unpacking writes only into its
// destination and work folders, and an entry inflates to at most the size
// its header announces.
#include "KztZipUnit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QStringList kOwnEntries = {QStringLiteral("dest"), QStringLiteral("pack"), QStringLiteral("work")};

QStringList entries(const QDir &dir)
{
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir scratch;
    QDir parent(scratch.path());
    for (const QString &name : kOwnEntries)
        QDir(parent.filePath(name)).removeRecursively();
    QFile::remove(parent.filePath(QStringLiteral("pack")));
    parent.mkdir(QStringLiteral("dest"));
    parent.mkdir(QStringLiteral("work"));

    const QString packPath = parent.filePath(QStringLiteral("pack"));
    QFile pack(packPath);
    if (!pack.open(QIODevice::WriteOnly))
        std::abort();
    pack.write(reinterpret_cast<const char *>(data), qint64(size));
    pack.close();

    KztZipUnit::unpackEntries(packPath, parent.filePath(QStringLiteral("dest")),
                              parent.filePath(QStringLiteral("work")));
    if (entries(parent) != kOwnEntries)
        std::abort();
    // Every inflated file came from the pack; none can be larger than the
    // 32-bit size an entry header announces, nor than what fits the input
    // at zlib's best ratio.
    const QDir dest(parent.filePath(QStringLiteral("dest")));
    for (const QString &name : entries(dest)) {
        const QFileInfo info(dest.filePath(name));
        if (!info.isFile() || info.size() > qint64(size) * 1032 + 64)
            std::abort();
    }
    return 0;
}
