/*
 * Builds the byte layouts the container tests feed to the readers without going through the
 * writers: little-endian integer fields, pseudo-random filler, zlib-packed entries, and whole
 * packs or payloads. A pack is the entries' bytes in order, then their index lines each ending in
 * CR LF, then a 32-bit length that counts the index text plus its own four bytes. packPart makes
 * one entry and its matching index line, and packBytes joins parts into a pack.
 */
#include "ContainerFixtures.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace fixtures {

QByteArray le32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The multiply-and-add keeps seed 0 from starting the xorshift at zero, where it would stay;
    // seed 0 starts at 1.
    quint32 x = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        // About half the bytes, those whose bit 7 is set, come from the seven letters a to g, and
        // the rest from bits 8 to 15 of the state.
        x ^= x << 5;
        // Keep some redundancy so zlib has work to do but cannot erase it.
        bytes[i] = static_cast<char>((x & 0x80) ? 'a' + (x % 7) : (x >> 8));
    }
    return bytes;
}

QByteArray payloadBytes(const QByteArray &stub, const QByteArray &data, const QList<QByteArray> &lines)
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    // For example, one line of 20 bytes plus CR LF is 22 bytes of text, so the length field holds
    // 26.
    return stub + data + text + le32(static_cast<qint32>(text.size() + 4));
}

QByteArray packEntry(const QByteArray &content)
{
    return packEntry(content, static_cast<quint64>(content.size()));
}

QByteArray packEntry(const QByteArray &content, quint64 announcedSize)
{
    // compressBound sizes the buffer for the worst case; compress2 then overwrites bound with the
    // real stream length, which the resize keeps.
    uLongf bound = compressBound(static_cast<uLong>(content.size()));
    QByteArray stream(static_cast<qsizetype>(bound), '\0');
    compress2(reinterpret_cast<Bytef *>(stream.data()), &bound,
              reinterpret_cast<const Bytef *>(content.constData()),
              static_cast<uLong>(content.size()), Z_BEST_COMPRESSION);
    stream.resize(static_cast<qsizetype>(bound));
    // The 8-byte prefix is announcedSize, not necessarily the content size, so tests can build
    // entries that announce more or fewer bytes than the stream holds.
    return le64(announcedSize) + stream;
}

QByteArray packBytes(const QList<PackPart> &parts)
{
    QByteArray data;
    QByteArray text;
    for (const PackPart &part : parts) {
        data += part.bytes;
        text += part.line + "\r\n";
    }
    return data + text + le32(static_cast<qint32>(text.size() + 4));
}

PackPart packPart(const QString &name, const QByteArray &content)
{
    PackPart part;
    part.bytes = packEntry(content);
    // FileSize counts the whole entry, size prefix and stream, not the uncompressed content.
    part.line = "FileName=" + name.toUtf8() + ".Tmp#FileSize=" + QByteArray::number(part.bytes.size());
    return part;
}

QString ScratchTest::makeFolder(const QString &name) const
{
    // mkpath also creates any missing parent folders; the path is returned either way.
    QDir(m_dir.path()).mkpath(name);
    return m_dir.filePath(name);
}

} // namespace fixtures
