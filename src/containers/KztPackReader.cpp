// Reading side of KztZipUnit: index parsing, entry copy-out and inflation.
// UnpackFile (KztZipUnit.cpp) adds the folders; every failure goes back to
// the caller as a PackError, which the caller shows.
#include "KztZipUnit.h"

#include "IndexText.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

#include <limits>

namespace KztZipUnit {

QString packErrorMessage(PackError error)
{
    switch (error) {
    case PackError::None:
        return {};
    case PackError::PackMissing:
        return QStringLiteral("Can not open the file!");
    case PackError::EmptyIndex:
        return QStringLiteral("The procedure carried out the illegal operation, will soon close.");
    case PackError::Read:
    case PackError::Number:
    case PackError::Inflate:
    case PackError::Write:
        return QStringLiteral(
            "Execuse me, the procedure want for document, may read to put to have the mistake.");
    }
    return {};
}

// Kind 0 for no error, 2 only for a missing pack and 1 for every other failure; these numbers go
// to Share::ShowMsg as message kinds.
int packErrorKind(PackError error)
{
    switch (error) {
    case PackError::None: return 0;
    case PackError::PackMissing: return 2;
    default: return 1;
    }
}

PackError parsePackLine(QByteArrayView line, QString &storedName, qint64 &size)
{
    bool haveName = false;
    bool haveSize = false;
    QByteArrayView sizeText;
    storedName.clear();
    size = 0;
    qsizetype start = 0;
    // Each pass takes one "#"-separated item; "<=" also takes the empty item after a trailing "#".
    // "FileName=a.Tmp#FileSize=12" gives the items "FileName=a.Tmp" and "FileSize=12".
    while (start <= line.size()) {
        qsizetype end = line.indexOf('#', start);
        if (end < 0)
            end = line.size();
        const QByteArrayView item = line.sliced(start, end - start);
        const qsizetype eq = item.indexOf('=');
        // Items without "=" are ignored, and so are keys other than the two known ones.
        if (eq >= 0) {
            const QByteArrayView key = item.first(eq);
            const QByteArrayView value = item.sliced(eq + 1);
            // The have flags keep the first FileName and the first FileSize; later repeats of
            // either key are skipped.
            if (!haveName && key.compare("FileName", Qt::CaseInsensitive) == 0) {
                storedName = IndexText::decodeLine(value);
                haveName = true;
            } else if (!haveSize && key.compare("FileSize", Qt::CaseInsensitive) == 0) {
                sizeText = value;
                haveSize = true;
            }
        }
        start = end + 1;
    }
    // Sizes are 32-bit integers in this format; a sign (and so a negative
    // size that would point back into the index) is not a size.
    size = IndexText::parseDecimal(sizeText, std::numeric_limits<qint32>::max());
    // A line without FileSize leaves sizeText empty, which parseDecimal rejects, so such a line
    // also gives Number.
    return size < 0 ? PackError::Number : PackError::None;
}

QString unpackedName(const QString &storedName)
{
    const QString bare = IndexText::bareFileName(storedName);
    // Four characters or fewer leave nothing once the suffix is cut: "x" and ".Tmp" both give an
    // empty name.
    if (bare.size() <= 4)
        return {};
    // The second bareFileName catches names that only become "." or ".." after the cut: "...Tmp"
    // gives "..", and so an empty name.
    return IndexText::bareFileName(bare.chopped(4));
}

PackIndex readPackIndex(QIODevice &pack)
{
    PackIndex index;
    const qint64 fileLength = pack.size();
    QByteArray bytes;
    // The last four bytes hold the index length, which counts those four bytes themselves.
    if (fileLength < 4 || !IndexText::readAt(pack, fileLength - 4, 4, bytes)) {
        index.error = PackError::Read;
        return index;
    }
    const qint64 length = qFromLittleEndian<quint32>(bytes.constData());
    index.indexLength = length;
    if (length == 0) {
        index.error = PackError::EmptyIndex;
        return index;
    }
    // The text is length - 4 bytes starting at fileLength - length; lengths 1 to 3, lengths beyond
    // the file and texts over the cap all count as read errors.
    if (length < 4 || length > fileLength || length - 4 > IndexText::kMaxIndexText
        || !IndexText::readAt(pack, fileLength - length, length - 4, bytes)) {
        index.error = PackError::Read;
        return index;
    }

    const QList<QByteArray> lines = IndexText::splitLines(bytes);
    // Lines are walked from the last backwards, and distance is the byte count from an entry's
    // start to the end of the file, starting with the index and its length word. In a 1000-byte
    // file with length 40, a last entry of size 100 starts at 1000 - 140 = 860.
    qint64 distance = length;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        PackEntry entry;
        if (const PackError error = parsePackLine(*it, entry.storedName, entry.size);
            error != PackError::None) {
            index.error = error;
            return index;
        }
        distance += entry.size;
        // An entry reaching before byte 0 stops the walk; entries already pushed stay listed, with
        // the error set beside them.
        if (distance > fileLength) {
            index.error = PackError::Read;
            return index;
        }
        entry.offset = fileLength - distance;
        index.entries.push_back(entry);
    }
    return index;
}

namespace {

constexpr qint64 kInflateChunk = 64 * 1024;

// Owns a zlib inflate state: ready records whether inflateInit succeeded, and inflateEnd runs only
// in that case.
struct InflateStream {
    z_stream z{};
    bool ready = false;
    InflateStream() { ready = inflateInit(&z) == Z_OK; }
    ~InflateStream()
    {
        if (ready)
            inflateEnd(&z);
    }
};

PackError inflateExactly(QIODevice &in, quint32 wanted, QIODevice &out)
{
    // A zero announced size creates no stream and reads nothing, so the output file stays empty.
    if (wanted == 0)
        return PackError::None;
    InflateStream stream;
    if (!stream.ready)
        return PackError::Inflate;
    z_stream &z = stream.z;

    QByteArray inBuffer(kInflateChunk, Qt::Uninitialized);
    QByteArray outBuffer(kInflateChunk, Qt::Uninitialized);
    qint64 produced = 0;
    while (produced < wanted) {
        // Input is refilled only once zlib has consumed the whole previous chunk.
        if (z.avail_in == 0) {
            const qint64 got = in.read(inBuffer.data(), inBuffer.size());
            if (got < 0)
                return PackError::Read;
            if (got == 0)
                return PackError::Inflate; // the stream ends before N bytes
            z.next_in = reinterpret_cast<Bytef *>(inBuffer.data());
            z.avail_in = static_cast<uInt>(got);
        }
        // Output room is capped at the bytes still wanted, so no more than the announced size is
        // ever written, even when the stream holds more.
        const qint64 room = std::min<qint64>(kInflateChunk, wanted - produced);
        z.next_out = reinterpret_cast<Bytef *>(outBuffer.data());
        z.avail_out = static_cast<uInt>(room);
        const int ret = inflate(&z, Z_NO_FLUSH);
        const qint64 have = room - z.avail_out;
        if (have > 0 && out.write(outBuffer.constData(), have) != have)
            return PackError::Write;
        produced += have;
        if (ret == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with no input left only means zlib needs more input; the next pass reads
        // another chunk.
        if (ret != Z_OK && !(ret == Z_BUF_ERROR && z.avail_in == 0))
            return PackError::Inflate;
    }
    // A stream that ends early leaves produced below wanted, and that gives Inflate.
    return produced == wanted ? PackError::None : PackError::Inflate;
}

QString joinFolder(const QString &folder, const QString &name)
{
    // A "/" is added only when the folder has no trailing separator of either kind.
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + u'/' + name;
}

} // namespace

PackError InflateEntry(const QString &entryPath, const QString &destPath)
{
    QFile in(entryPath);
    if (!in.open(QIODevice::ReadOnly))
        return PackError::Read;
    QByteArray header;
    // After reading the eight-byte header the device stands at the first byte of the zlib stream,
    // which is where inflateExactly starts reading.
    if (!IndexText::readAt(in, 0, 8, header))
        return PackError::Read;
    // Only the low four bytes of the 8-byte size count.
    const quint32 wanted = qFromLittleEndian<quint32>(header.constData());

    // A failed inflation must not leave a truncated file where a good one
    // (or none) was.
    QSaveFile out(destPath);
    // Unbuffered, so that a short write shows in write()'s result.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return PackError::Write;
    const PackError error = inflateExactly(in, wanted, out);
    if (error != PackError::None) {
        // cancelWriting discards the temporary output, so destPath keeps whatever it held before.
        out.cancelWriting();
        return error;
    }
    return out.commit() ? PackError::None : PackError::Write;
}

UnpackResult unpackEntries(const QString &packPath, const QString &destFolder,
                           const QString &workFolder)
{
    UnpackResult result;
    QFile pack(packPath);
    // A pack that does not exist is told apart from one that exists but cannot be opened.
    if (!pack.exists()) {
        result.error = PackError::PackMissing;
        return result;
    }
    if (!pack.open(QIODevice::ReadOnly)) {
        result.error = PackError::Read;
        return result;
    }

    // Entries are unpacked even when the index walk ended in an error; that error is reported only
    // after them.
    const PackIndex index = readPackIndex(pack);
    for (const PackEntry &entry : index.entries) {
        // Stored names are reduced to bare names: the index is data, and must
        // not choose where we write.
        const QString workName = IndexText::bareFileName(entry.storedName);
        const QString outName = unpackedName(entry.storedName);
        if (workName.isEmpty() || outName.isEmpty()) {
            result.error = PackError::Write;
            return result;
        }
        const QString workPath = joinFolder(workFolder, workName);
        {
            QFile work(workPath);
            if (!work.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                result.error = PackError::Write;
                return result;
            }
            if (!IndexText::copyRange(pack, entry.offset, entry.size, work)) {
                // copyRange reports no side; a write error is recorded on the work file, so a
                // clean error state means the read failed.
                result.error = work.error() == QFileDevice::NoError ? PackError::Read
                                                                     : PackError::Write;
                return result;
            }
        }
        if (const PackError error = InflateEntry(workPath, joinFolder(destFolder, outName));
            error != PackError::None) {
            result.error = error;
            return result;
        }
        // The work copy is removed only after a successful inflation; on failure it stays in the
        // work folder.
        QFile::remove(workPath);
        ++result.unpacked;
        // Events are processed only when an application object exists, so the function also runs
        // without one.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    result.error = index.error;
    return result;
}

} // namespace KztZipUnit
