/*
 * Builds a setup-tool pack through one QSaveFile, so packPath changes only at the final commit and
 * any early return leaves the old file. Each input file becomes an entry: an eight-byte
 * uncompressed-size header, then one zlib stream at the best level. Each entry adds an index line
 * with its stored name and entry size. After the last entry come the index text and its length
 * word.
 */
#include "KztPackWriter.h"

#include "IndexText.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

#include <limits>

namespace KztPack {

QString writeErrorText(WriteError error)
{
    switch (error) {
    case WriteError::None: return QStringLiteral("no error");
    case WriteError::SourceUnreadable: return QStringLiteral("cannot read the file");
    case WriteError::BadName: return QStringLiteral("the file name cannot be stored in a pack");
    case WriteError::TooLarge: return QStringLiteral("the file is too large for a pack");
    case WriteError::Compress: return QStringLiteral("compression failed");
    case WriteError::OutputFailed: return QStringLiteral("cannot write the pack");
    }
    return {};
}

namespace {

constexpr qint64 kChunk = 256 * 1024;

// The index is "NAME=VALUE#NAME=VALUE" per line, and the reader drops the
// last four characters of a stored name: names that would break either are
// refused rather than written into a pack that cannot be read back.
bool storableName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'"'))
        return false;
    for (QChar c : name) {
        if (c == u' ' || c == u'#' || c == u'=' || c == u'\r' || c == u'\n' || c == QChar(0))
            return false;
    }
    return true;
}

// Owns a zlib deflate state; deflateEnd runs only when deflateInit succeeded.
struct DeflateStream {
    z_stream z{};
    bool ready = false;
    DeflateStream() { ready = deflateInit(&z, Z_BEST_COMPRESSION) == Z_OK; }
    ~DeflateStream()
    {
        if (ready)
            deflateEnd(&z);
    }
};

// Compresses `in` to `out`; returns the number of uncompressed bytes or an error.
WriteError deflateFile(QIODevice &in, QIODevice &out, quint64 &uncompressed)
{
    DeflateStream stream;
    if (!stream.ready)
        return WriteError::Compress;
    z_stream &z = stream.z;
    QByteArray inBuffer(kChunk, Qt::Uninitialized);
    QByteArray outBuffer(kChunk, Qt::Uninitialized);
    uncompressed = 0;
    int flush = Z_NO_FLUSH;
    do {
        const qint64 got = in.read(inBuffer.data(), inBuffer.size());
        if (got < 0)
            return WriteError::SourceUnreadable;
        uncompressed += static_cast<quint64>(got);
        // Only the low four bytes of the size header are read back, so input past the quint32
        // range is refused.
        if (uncompressed > std::numeric_limits<quint32>::max())
            return WriteError::TooLarge;
        // An empty read means end of input and switches to Z_FINISH, so even an empty file gets a
        // complete zlib stream.
        flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef *>(inBuffer.data());
        z.avail_in = static_cast<uInt>(got);
        // A completely filled output buffer may mean more output is pending, so deflate is called
        // again until it leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef *>(outBuffer.data());
            z.avail_out = static_cast<uInt>(outBuffer.size());
            const int ret = deflate(&z, flush);
            if (ret == Z_STREAM_ERROR)
                return WriteError::Compress;
            const qint64 have = outBuffer.size() - z.avail_out;
            if (out.write(outBuffer.constData(), have) != have)
                return WriteError::OutputFailed;
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    return WriteError::None;
}

} // namespace

WriteError writePack(const QString &packPath, const QStringList &files, QString *failedFile)
{
    auto fail = [&](WriteError error, const QString &file) {
        if (failedFile)
            *failedFile = file;
        return error;
    };

    QSaveFile out(packPath);
    if (!out.open(QIODevice::WriteOnly))
        return fail(WriteError::OutputFailed, packPath);

    QStringList lines;
    for (const QString &path : files) {
        const QString storedName = IndexText::bareFileName(path) + QStringLiteral(".Tmp");
        // The bare name is checked on its own because ".Tmp" alone would pass storableName.
        if (IndexText::bareFileName(path).isEmpty() || !storableName(storedName))
            return fail(WriteError::BadName, path);

        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return fail(WriteError::SourceUnreadable, path);

        // The size header is written after the stream, once the bytes really
        // read are known.
        const qint64 start = out.pos();
        // Eight zero bytes hold the header's place while the stream is written after it.
        if (out.write(QByteArray(8, '\0')) != 8)
            return fail(WriteError::OutputFailed, packPath);
        quint64 uncompressed = 0;
        if (const WriteError error = deflateFile(in, out, uncompressed); error != WriteError::None)
            return fail(error, error == WriteError::OutputFailed ? packPath : path);
        const qint64 end = out.pos();
        const qint64 entrySize = end - start;
        // The reader takes sizes as 32-bit signed integers.
        if (entrySize > std::numeric_limits<qint32>::max())
            return fail(WriteError::TooLarge, path);

        // uncompressed is at most the quint32 maximum here, so the upper four bytes of the
        // little-endian header are zero.
        const quint64 header = qToLittleEndian(uncompressed);
        // The seek back to end puts the next entry, or the index, directly after this stream.
        if (!out.seek(start)
            || out.write(reinterpret_cast<const char *>(&header), 8) != 8
            || !out.seek(end))
            return fail(WriteError::OutputFailed, packPath);

        lines << QStringLiteral("FileName=") + storedName + QStringLiteral("#FileSize=")
                     + QString::number(entrySize);
    }

    const QByteArray text = IndexText::joinLines(lines);
    // The length word counts itself: a 30-byte index text is followed by the value 34.
    const quint32 length = qToLittleEndian(static_cast<quint32>(text.size() + 4));
    if (out.write(text) != text.size()
        || out.write(reinterpret_cast<const char *>(&length), 4) != 4 || !out.commit())
        return fail(WriteError::OutputFailed, packPath);
    return WriteError::None;
}

} // namespace KztPack
