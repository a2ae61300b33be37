/*
 * Reads an FLV file into an FlvFile: the header flags, each video tag as a packet, the latest
 * audio or video timestamp, and the first script tag that decodes as onMetaData. readFlv walks the
 * tags by their body sizes and stops quietly at a tag that would run past the data, keeping what
 * came before. readAmf0 decodes AMF0 recursively into QVariant, with amfString and amfProperties
 * as helpers. Each of them checks bounds before reading, advances the position it is passed, and
 * keeps to kMaxAmfDepth nesting and kMaxAmfItems entries.
 */
#include "FlvReader.h"

#include "VideoDecoder.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <cstring>

namespace flash {

namespace {

constexpr int kMaxAmfDepth = 32;
constexpr qsizetype kMaxAmfItems = 1 << 16;

// Reads n bytes big-endian, e.g. 01 02 gives 0x0102. The caller must make sure n bytes remain.
uint32_t be(const uint8_t *p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

bool amfString(const QByteArray &d, qsizetype &pos, bool longForm, QString &out)
{
    const int lenBytes = longForm ? 4 : 2;
    if (pos + lenBytes > d.size())
        return false;
    const auto *p = reinterpret_cast<const uint8_t *>(d.constData()) + pos;
    const qsizetype n = qsizetype(be(p, lenBytes));
    // On the next failure pos has already moved past the length prefix.
    pos += lenBytes;
    if (n < 0 || n > d.size() - pos)
        return false;
    out = QString::fromUtf8(d.constData() + pos, n);
    pos += n;
    return true;
}

// Name/value pairs up to the empty name and object-end marker (9).
bool amfProperties(const QByteArray &d, qsizetype &pos, QVariantMap &out, int depth)
{
    for (qsizetype i = 0; i < kMaxAmfItems; ++i) {
        QString name;
        if (!amfString(d, pos, false, name))
            return false;
        // An empty name followed by byte 9 ends the object; an empty name before any other byte is
        // an ordinary property.
        if (name.isEmpty() && pos < d.size() && uint8_t(d[pos]) == 9) {
            ++pos;
            return true;
        }
        QVariant v;
        if (!readAmf0(d, pos, v, depth + 1))
            return false;
        // When a name repeats, the later value replaces the earlier one.
        out.insert(name, v);
    }
    return false;
}

} // namespace

bool readAmf0(const QByteArray &d, qsizetype &pos, QVariant &out, int depth)
{
    if (depth > kMaxAmfDepth || pos >= d.size())
        return false;
    // Each value starts with a type byte; a type not handled below fails the whole read.
    const uint8_t type = uint8_t(d[pos++]);
    const auto p = [&] { return reinterpret_cast<const uint8_t *>(d.constData()) + pos; };
    switch (type) {
    case 0: { // number
        if (pos + 8 > d.size())
            return false;
        // Eight bytes big-endian form the bits of an IEEE double, which are copied into place.
        const uint64_t bits = uint64_t(be(p(), 4)) << 32 | be(p() + 4, 4);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        out = v;
        pos += 8;
        return true;
    }
    case 1: // boolean
        if (pos >= d.size())
            return false;
        // Any non-zero byte is true.
        out = d[pos++] != 0;
        return true;
    case 2:
    case 12: { // string, long string
        QString s;
        if (!amfString(d, pos, type == 12, s))
            return false;
        out = s;
        return true;
    }
    case 3: { // object
        QVariantMap m;
        if (!amfProperties(d, pos, m, depth))
            return false;
        out = m;
        return true;
    }
    case 5: // null
    case 6: // undefined
        out = QVariant();
        return true;
    case 8: { // ECMA array: a count (a hint only), then properties as an object's
        if (pos + 4 > d.size())
            return false;
        pos += 4;
        QVariantMap m;
        if (!amfProperties(d, pos, m, depth))
            return false;
        out = m;
        return true;
    }
    case 10: { // strict array
        if (pos + 4 > d.size())
            return false;
        const uint32_t n = be(p(), 4);
        pos += 4;
        // Each element needs at least its type byte, so a count larger than the bytes left fails
        // at once.
        if (n > uint32_t(kMaxAmfItems) || n > uint32_t(d.size() - pos))
            return false;
        QVariantList list;
        for (uint32_t i = 0; i < n; ++i) {
            QVariant v;
            if (!readAmf0(d, pos, v, depth + 1))
                return false;
            list.push_back(v);
        }
        out = list;
        return true;
    }
    case 11: { // date: ms since the epoch, then a time zone nobody uses
        if (pos + 10 > d.size())
            return false;
        const uint64_t bits = uint64_t(be(p(), 4)) << 32 | be(p() + 4, 4);
        double ms;
        std::memcpy(&ms, &bits, sizeof ms);
        pos += 10;
        // A NaN time (ms != ms) gives a null value; otherwise the time is cut to whole
        // milliseconds in UTC.
        out = ms == ms ? QVariant(QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC)) : QVariant();
        return true;
    }
    default:
        return false;
    }
}

bool readFlv(const QByteArray &bytes, FlvFile &out, QString *error)
{
    out = FlvFile();
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 9 || std::memcmp(data, "FLV", 3) != 0) {
        if (error)
            *error = QStringLiteral("not an FLV file");
        return false;
    }
    // Byte 4 holds the flags: 0x04 for audio, 0x01 for video.
    out.hasAudio = data[4] & 0x04;
    out.hasVideo = data[4] & 0x01;
    const uint32_t headerSize = be(data + 5, 4);
    if (headerSize < 9 || headerSize > uint32_t(size)) {
        if (error)
            *error = QStringLiteral("FLV header damaged");
        return false;
    }
    // Each tag: 11 bytes of header, the body, then the 4-byte size of the tag
    // before it (which we do not need). The first such size follows the header.
    qsizetype pos = qsizetype(headerSize) + 4;
    while (pos + 11 <= size) {
        const uint8_t type = data[pos] & 0x1f;
        const uint32_t bodySize = be(data + pos + 1, 3);
        // The 24-bit time gets byte 7 as its top 8 bits; bytes 00 00 10 then 01 give 0x01000010.
        const uint32_t time = be(data + pos + 4, 3) | uint32_t(data[pos + 7]) << 24;
        const qsizetype body = pos + 11;
        if (qsizetype(bodySize) > size - body)
            break; // cut short: what came before stands
        if (data[pos] & 0x20) {
            // An encrypted ("filtered") tag: nothing we can show.
        } else if (type == 9 && bodySize >= 1) {
            FlvVideoPacket v;
            v.timeMs = time;
            // The first body byte holds the frame type in its high nibble (1 is a key frame) and
            // the codec in its low one.
            v.keyFrame = (data[body] >> 4) == 1;
            v.codec = data[body] & 0x0f;
            qsizetype start = body + 1;
            const qsizetype end = body + qsizetype(bodySize);
            // VP6 packets carry one crop byte (right in the high nibble, bottom in the low),
            // skipped before the picture data.
            if (v.codec == uint8_t(VideoCodec::Vp6) || v.codec == uint8_t(VideoCodec::Vp6Alpha)) {
                if (start < end) {
                    v.cropRight = data[start] >> 4;
                    v.cropBottom = data[start] & 0x0f;
                    ++start;
                }
            }
            // Frame type 5 is a command frame (seek info), not a picture.
            if ((data[body] >> 4) != 5 && start < end) {
                v.data = QByteArray(bytes.constData() + start, end - start);
                out.video.push_back(std::move(v));
            }
            // The time counts even for command frames and empty packets.
            out.lastTimeMs = std::max(out.lastTimeMs, time);
        } else if (type == 8) {
            out.lastTimeMs = std::max(out.lastTimeMs, time);
        } else if (type == 18 && !out.metaData.isValid()) {
            const QByteArray script = bytes.mid(body, bodySize);
            qsizetype p = 0;
            QVariant name, value;
            if (readAmf0(script, p, name) && name.toString() == QLatin1String("onMetaData") &&
                readAmf0(script, p, value) && value.typeId() == QMetaType::QVariantMap)
                out.metaData = value;
        }
        // Skips the body and the 4-byte size of the previous tag that follows it.
        pos = body + qsizetype(bodySize) + 4;
    }
    return true;
}

} // namespace flash
