/*
 * Writes SWF files byte by byte for tests. BitWriter packs little-endian integers, fixed-point
 * numbers and most-significant-first bit fields into one buffer, aligning to a byte before any
 * byte-sized value. ShapePen turns absolute pen moves into ShapeRecords that hold relative deltas.
 * SwfBuilder serializes each tag body in its own BitWriter, adds a tag header, appends it to
 * m_tags and counts ShowFrame tags as frames. bytes() then places frame size, rate, count, the
 * tags and an End tag behind an FWS, CWS or ZWS header, compressing with zlib or LZMA; scriptMovie
 * builds a Movie directly without bytes.
 */
#include "SwfBuilder.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace flash::testing {

// ------------------------------------------------------------------ BitWriter

void BitWriter::align()
{
    // Pending bits sit at the low end of m_bits and are shifted up so the unused low bits are
    // zero. For example, three pending bits 101 flush as 0xA0.
    if (m_bitCount > 0) {
        m_out.append(char(m_bits << (8 - m_bitCount)));
        m_bits = 0;
        m_bitCount = 0;
    }
}

void BitWriter::u8(uint8_t v)
{
    // Every byte-sized value first flushes partial bits, so byte fields always start on a byte
    // boundary.
    align();
    m_out.append(char(v));
}

void BitWriter::u16(uint16_t v)
{
    // Low byte first: 0x1234 is written as 34 12.
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
}

void BitWriter::u32(uint32_t v)
{
    u16(uint16_t(v));
    u16(uint16_t(v >> 16));
}

void BitWriter::fixed8(double v)
{
    // 8.8 fixed point, rounded: 1.5 becomes 384, written 80 01.
    s16(int16_t(std::lround(v * 256)));
}

void BitWriter::fixed16(double v)
{
    // 16.16 fixed point through a signed 32-bit value, so negatives keep their two's complement.
    // 2.0 becomes 131072.
    u32(uint32_t(int32_t(std::lround(v * 65536))));
}

void BitWriter::f32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

void BitWriter::encodedU32(uint32_t v)
{
    // Seven bits per byte, least significant group first, with the high bit set on every byte but
    // the last. 300 becomes AC 02, and 0 becomes a single 00.
    do {
        uint8_t b = v & 0x7f;
        v >>= 7;
        u8(v ? b | 0x80 : b);
    } while (v);
}

void BitWriter::ubits(uint32_t v, int n)
{
    // Writes the low n bits of v, most significant first, flushing each full byte. It never
    // aligns, so consecutive calls run together into one bit stream.
    for (int i = n - 1; i >= 0; --i) {
        m_bits = uint8_t((m_bits << 1) | ((v >> i) & 1));
        if (++m_bitCount == 8) {
            m_out.append(char(m_bits));
            m_bits = 0;
            m_bitCount = 0;
        }
    }
}

void BitWriter::sbits(int32_t v, int n)
{
    // Signed values reuse the unsigned path, so the field holds the low n bits of the
    // two's-complement form.
    ubits(uint32_t(v), n);
}

void BitWriter::bytes(const QByteArray &b)
{
    align();
    m_out.append(b);
}

void BitWriter::string(const QString &s)
{
    bytes(s.toUtf8());
    // UTF-8 followed by a zero terminator.
    u8(0);
}

int BitWriter::signedBits(int32_t v)
{
    // Zero needs no bits, so an all-zero rect or translation gets a zero-width field.
    if (v == 0)
        return 0;
    int n = 1;
    // Grows n until v fits the signed range [-2^(n-1), 2^(n-1)-1]. 5 needs 4 bits and -4 needs 3;
    // the result is capped at 32.
    while (n < 32 && (v < -(int64_t(1) << (n - 1)) || v >= (int64_t(1) << (n - 1))))
        ++n;
    return n;
}

int BitWriter::unsignedBits(uint32_t v)
{
    int n = 0;
    // Counts significant bits: 5 gives 3 and 0 gives 0.
    while (n < 32 && (uint64_t(v) >> n) != 0)
        ++n;
    return n;
}

void BitWriter::rect(const Rect &r)
{
    align();
    // All four coordinates share the widest width, stored in 5 bits. An empty rect is 5 zero bits
    // padded to a single 00 byte.
    int n = std::max({signedBits(r.xMin), signedBits(r.xMax), signedBits(r.yMin),
                      signedBits(r.yMax)});
    ubits(uint32_t(n), 5);
    sbits(r.xMin, n);
    sbits(r.xMax, n);
    sbits(r.yMin, n);
    sbits(r.yMax, n);
    align();
}

void BitWriter::matrix(const Matrix &m)
{
    align();
    auto fx = [](double v) { return int32_t(std::lround(v * 65536)); };
    // The scale pair is written only when either value differs from 1, as 16.16 values behind a
    // flag bit and a 5-bit width.
    if (m.a != 1 || m.d != 1) {
        int32_t a = fx(m.a), d = fx(m.d);
        int n = std::max(signedBits(a), signedBits(d));
        ubits(1, 1);
        ubits(uint32_t(n), 5);
        sbits(a, n);
        sbits(d, n);
    } else {
        ubits(0, 1);
    }
    // The rotate/skew pair follows the same pattern and is written only when either value is
    // nonzero.
    if (m.b != 0 || m.c != 0) {
        int32_t b = fx(m.b), c = fx(m.c);
        int n = std::max(signedBits(b), signedBits(c));
        ubits(1, 1);
        ubits(uint32_t(n), 5);
        sbits(b, n);
        sbits(c, n);
    } else {
        ubits(0, 1);
    }
    // Translation is always present, rounded to whole units. An identity matrix with no
    // translation packs into 7 zero bits, one 00 byte.
    int32_t tx = int32_t(std::lround(m.tx)), ty = int32_t(std::lround(m.ty));
    int n = std::max(signedBits(tx), signedBits(ty));
    ubits(uint32_t(n), 5);
    sbits(tx, n);
    sbits(ty, n);
    align();
}

void BitWriter::cxform(const ColorTransform &t, bool withAlpha)
{
    align();
    // Multipliers are 8.8 fixed point, so 1.0 is 256 and means no change; additive terms are plain
    // rounded integers.
    auto m = [](double v) { return int32_t(std::lround(v * 256)); };
    auto a = [](double v) { return int32_t(std::lround(v)); };
    int32_t mul[4] = {m(t.rMul), m(t.gMul), m(t.bMul), m(t.aMul)};
    int32_t add[4] = {a(t.rAdd), a(t.gAdd), a(t.bAdd), a(t.aAdd)};
    // The alpha terms are written only in the alpha form.
    const int k = withAlpha ? 4 : 3;
    bool hasMul = false, hasAdd = false;
    // The width starts at 1, covers only the groups actually written, and is stored in 4 bits. An
    // identity transform writes flags 0 0 and width 1, padded to 0x04.
    int n = 1;
    for (int i = 0; i < k; ++i) {
        hasMul |= mul[i] != 256;
        hasAdd |= add[i] != 0;
    }
    for (int i = 0; i < k; ++i) {
        if (hasMul)
            n = std::max(n, signedBits(mul[i]));
        if (hasAdd)
            n = std::max(n, signedBits(add[i]));
    }
    // The add flag comes before the multiply flag, yet the multipliers are written before the
    // additive terms.
    ubits(hasAdd, 1);
    ubits(hasMul, 1);
    ubits(uint32_t(n), 4);
    if (hasMul)
        for (int i = 0; i < k; ++i)
            sbits(mul[i], n);
    if (hasAdd)
        for (int i = 0; i < k; ++i)
            sbits(add[i], n);
    align();
}

void BitWriter::rgb(const Rgba &c)
{
    u8(c.r);
    u8(c.g);
    u8(c.b);
}

void BitWriter::rgba(const Rgba &c)
{
    rgb(c);
    u8(c.a);
}

QByteArray BitWriter::data()
{
    // Flushes pending bits, so anything written afterwards starts on a fresh byte.
    align();
    return m_out;
}

// ------------------------------------------------------------------ ShapePen

ShapeRecord &ShapePen::styleChange()
{
    // Consecutive style-change calls share one record, so moveTo(...).fill1(1) yields a single
    // record with both flags set.
    if (records.empty() || records.back().kind != ShapeRecord::StyleChange) {
        records.emplace_back();
        records.back().kind = ShapeRecord::StyleChange;
    }
    return records.back();
}

ShapePen &ShapePen::moveTo(int32_t x, int32_t y)
{
    ShapeRecord &r = styleChange();
    r.hasMove = true;
    // Moves are absolute and also set the pen position that later edges are measured from.
    r.moveX = m_x = x;
    r.moveY = m_y = y;
    return *this;
}

ShapePen &ShapePen::fill0(uint32_t style)
{
    ShapeRecord &r = styleChange();
    r.hasFill0 = true;
    r.fill0 = style;
    return *this;
}

ShapePen &ShapePen::fill1(uint32_t style)
{
    ShapeRecord &r = styleChange();
    r.hasFill1 = true;
    r.fill1 = style;
    return *this;
}

ShapePen &ShapePen::line(uint32_t style)
{
    ShapeRecord &r = styleChange();
    r.hasLine = true;
    r.line = style;
    return *this;
}

ShapePen &ShapePen::newStyles(std::vector<FillStyle> fills, std::vector<LineStyle> lines)
{
    // New styles come before the style indices in a record, so they open a record of their own.
    records.emplace_back();
    ShapeRecord &r = records.back();
    r.kind = ShapeRecord::StyleChange;
    r.hasNewStyles = true;
    r.newFills = std::move(fills);
    r.newLines = std::move(lines);
    return *this;
}

ShapePen &ShapePen::lineTo(int32_t x, int32_t y)
{
    ShapeRecord r;
    r.kind = ShapeRecord::StraightEdge;
    // Edges store deltas from the pen. From (0,0), lineTo(10,0) then lineTo(10,10) store (10,0)
    // and (0,10).
    r.dx = x - m_x;
    r.dy = y - m_y;
    m_x = x;
    m_y = y;
    records.push_back(r);
    return *this;
}

ShapePen &ShapePen::curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y)
{
    ShapeRecord r;
    r.kind = ShapeRecord::CurvedEdge;
    // The control point is relative to the pen and the anchor relative to the control point. From
    // (0,0), curveTo(10,0,10,10) stores (10,0) and then (0,10).
    r.cdx = cx - m_x;
    r.cdy = cy - m_y;
    r.adx = x - cx;
    r.ady = y - cy;
    m_x = x;
    m_y = y;
    records.push_back(r);
    return *this;
}

ShapePen &ShapePen::rect(const Rect &r)
{
    // Starts and ends at (xMin,yMin) and visits the other three corners in turn: one move and four
    // straight edges.
    moveTo(r.xMin, r.yMin);
    lineTo(r.xMax, r.yMin);
    lineTo(r.xMax, r.yMax);
    lineTo(r.xMin, r.yMax);
    lineTo(r.xMin, r.yMin);
    return *this;
}

// ------------------------------------------------------------------ SwfBuilder

SwfBuilder::SwfBuilder(int version, Rect frameSize, double frameRate)
    : m_version(version), m_frameSize(frameSize), m_frameRate(frameRate)
{
}

SwfBuilder &SwfBuilder::setFrameCount(uint16_t count)
{
    // An explicit count replaces the number of showFrame calls in the header.
    m_frameCount = count;
    return *this;
}

SwfBuilder &SwfBuilder::tag(uint16_t code, const QByteArray &body, bool forceLongLength)
{
    BitWriter w;
    // A body under 63 bytes fits the 6-bit length in the code word. The value 63 marks a following
    // 32-bit length, which is also used when forceLongLength is set. An empty showFrame tag gives
    // 40 00.
    if (body.size() < 0x3f && !forceLongLength) {
        w.u16(uint16_t(code << 6 | body.size()));
    } else {
        w.u16(uint16_t(code << 6 | 0x3f));
        w.u32(uint32_t(body.size()));
    }
    w.bytes(body);
    m_tags.append(w.data());
    return *this;
}

QByteArray SwfBuilder::zlibCompress(const QByteArray &data)
{
    // compressBound gives the worst-case size, and the buffer is trimmed to the length compress2
    // reports, at compression level 9.
    uLongf outLen = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(outLen), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &outLen,
              reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), 9);
    out.resize(qsizetype(outLen));
    return out;
}

namespace {

QByteArray lzmaAlone(const QByteArray &data)
{
    lzma_options_lzma opt;
    // Uses the .lzma (alone) container at preset 6. If the encoder cannot be set up, the result is
    // empty.
    lzma_lzma_preset(&opt, 6);
    lzma_stream s = LZMA_STREAM_INIT;
    QByteArray out;
    if (lzma_alone_encoder(&s, &opt) != LZMA_OK)
        return out;
    out.resize(data.size() + data.size() / 2 + 1024);
    s.next_in = reinterpret_cast<const uint8_t *>(data.constData());
    s.avail_in = size_t(data.size());
    s.next_out = reinterpret_cast<uint8_t *>(out.data());
    s.avail_out = size_t(out.size());
    // LZMA_FINISH is repeated until lzma_code stops returning LZMA_OK, which normally happens at
    // stream end; total_out then trims the buffer.
    while (lzma_code(&s, LZMA_FINISH) == LZMA_OK) {
    }
    out.resize(qsizetype(s.total_out));
    lzma_end(&s);
    return out;
}

} // namespace

QByteArray SwfBuilder::bytes(Compression compression) const
{
    BitWriter body;
    // Frame size, rate and count open the body. This body is what gets compressed, while the
    // 8-byte header stays plain.
    body.rect(m_frameSize);
    // The frame rate is 8.8 fixed point: 24 fps is 6144, written 00 18.
    body.u16(uint16_t(std::lround(m_frameRate * 256)));
    // Falls back to the showFrame count when setFrameCount was not called.
    body.u16(m_frameCount.value_or(uint16_t(m_frames)));
    body.bytes(m_tags);
    body.u16(0); // End
    QByteArray b = body.data();

    BitWriter head;
    head.bytes(compression == None ? "FWS" : compression == Zlib ? "CWS" : "ZWS");
    head.u8(uint8_t(m_version));
    // The length is that of the uncompressed file: the body plus the signature, the version byte
    // and the length field itself.
    head.u32(uint32_t(b.size() + 8));
    switch (compression) {
    case None:
        head.bytes(b);
        break;
    case Zlib:
        head.bytes(zlibCompress(b));
        break;
    case Lzma: {
        // .lzma = 5 property bytes, 8 size bytes, data; a ZWS file keeps the
        // properties and the data and states the data's length before them.
        QByteArray alone = lzmaAlone(b);
        // The compressed data length is the .lzma size minus its 5 property bytes and 8 size
        // bytes.
        head.u32(uint32_t(alone.size() - 13));
        head.bytes(alone.left(5));
        head.bytes(alone.mid(13));
        break;
    }
    }
    return head.data();
}

SwfBuilder &SwfBuilder::showFrame()
{
    // Each ShowFrame tag closes a frame, and the counter feeds both the header and defineSprite.
    ++m_frames;
    return tag(1, {});
}

SwfBuilder &SwfBuilder::setBackgroundColor(const Rgba &color)
{
    BitWriter w;
    // Only RGB is written; the color's alpha is ignored.
    w.rgb(color);
    return tag(9, w.data());
}

SwfBuilder &SwfBuilder::fileAttributes(bool as3, bool useNetwork)
{
    BitWriter w;
    // One flag byte followed by three zero bytes, four bytes in all.
    w.u8(uint8_t((as3 ? 0x08 : 0) | (useNetwork ? 0x01 : 0)));
    w.u8(0);
    w.u8(0);
    w.u8(0);
    return tag(69, w.data());
}

void SwfBuilder::writeFilters(BitWriter &w, const std::vector<Filter> &filters) const
{
    // One count byte, then each filter as its type byte followed by that type's fields.
    w.u8(uint8_t(filters.size()));
    for (const Filter &f : filters) {
        w.u8(f.type);
        // A missing color defaults to a value-initialized Rgba.
        auto color = [&](size_t i) { return i < f.colors.size() ? f.colors[i] : Rgba{}; };
        // Shared trailing bits: inner, knockout and composite source, then either an on-top bit
        // with 4-bit passes or 5-bit passes alone, padded to a byte.
        auto flags = [&](bool withOnTop) {
            w.ubits(f.inner, 1);
            w.ubits(f.knockout, 1);
            w.ubits(f.compositeSource, 1);
            if (withOnTop) {
                w.ubits(f.onTop, 1);
                w.ubits(uint32_t(f.passes), 4);
            } else {
                w.ubits(uint32_t(f.passes), 5);
            }
            w.align();
        };
        switch (f.type) {
        case Filter::DropShadow:
            w.rgba(color(0));
            w.fixed16(f.blurX);
            w.fixed16(f.blurY);
            w.fixed16(f.angle);
            w.fixed16(f.distance);
            w.fixed8(f.strength);
            flags(false);
            break;
        case Filter::Blur:
            w.fixed16(f.blurX);
            w.fixed16(f.blurY);
            w.ubits(uint32_t(f.passes), 5);
            w.align();
            break;
        case Filter::Glow:
            w.rgba(color(0));
            w.fixed16(f.blurX);
            w.fixed16(f.blurY);
            w.fixed8(f.strength);
            flags(false);
            break;
        case Filter::Bevel:
            w.rgba(color(0));
            w.rgba(color(1));
            w.fixed16(f.blurX);
            w.fixed16(f.blurY);
            w.fixed16(f.angle);
            w.fixed16(f.distance);
            w.fixed8(f.strength);
            flags(true);
            break;
        case Filter::GradientGlow:
        case Filter::GradientBevel:
            // Gradient filters write every color first and then one ratio per color; a missing
            // ratio is written as 0.
            w.u8(uint8_t(f.colors.size()));
            for (const Rgba &c : f.colors)
                w.rgba(c);
            for (size_t i = 0; i < f.colors.size(); ++i)
                w.u8(i < f.ratios.size() ? f.ratios[i] : 0);
            w.fixed16(f.blurX);
            w.fixed16(f.blurY);
            w.fixed16(f.angle);
            w.fixed16(f.distance);
            w.fixed8(f.strength);
            flags(true);
            break;
        case Filter::Convolution:
            w.u8(uint8_t(f.matrixX));
            w.u8(uint8_t(f.matrixY));
            w.f32(f.divisor);
            w.f32(f.bias);
            // Writes matrixX*matrixY floats, with missing entries as 0.
            for (int i = 0; i < f.matrixX * f.matrixY; ++i)
                w.f32(size_t(i) < f.matrix.size() ? f.matrix[size_t(i)] : 0.f);
            w.rgba(f.defaultColor);
            // The 6 reserved bits plus the clamp and preserve-alpha bits fill exactly one byte.
            w.ubits(0, 6);
            w.ubits(f.clamp, 1);
            w.ubits(f.preserveAlpha, 1);
            break;
        case Filter::ColorMatrix:
            // Always 20 floats, padded with 0.
            for (int i = 0; i < 20; ++i)
                w.f32(size_t(i) < f.matrix.size() ? f.matrix[size_t(i)] : 0.f);
            break;
        }
    }
}

SwfBuilder &SwfBuilder::placeObject(const PlaceObject &p)
{
    BitWriter w;
    // The first version has no flags: character id, depth, a matrix (identity if none), and an
    // optional color transform without alpha.
    if (p.version == 1) {
        w.u16(p.characterId.value_or(0));
        w.u16(p.depth);
        w.matrix(p.matrix.value_or(Matrix()));
        if (p.colorTransform)
            w.cxform(*p.colorTransform, false);
        return tag(4, w.data());
    }
    // Later versions announce each optional field with a flag bit and write only the fields
    // present. Version 3 adds a second flag byte and fields that version 2 skips even when they
    // are set.
    const bool v3 = p.version >= 3;
    uint16_t flags = 0;
    if (p.isMove) flags |= 0x0001;
    if (p.characterId) flags |= 0x0002;
    if (p.matrix) flags |= 0x0004;
    if (p.colorTransform) flags |= 0x0008;
    if (p.ratio) flags |= 0x0010;
    if (p.name) flags |= 0x0020;
    if (p.clipDepth) flags |= 0x0040;
    if (!p.clipActions.empty()) flags |= 0x0080;
    if (v3) {
        if (p.filters) flags |= 0x0100;
        if (p.blendMode) flags |= 0x0200;
        if (p.cacheAsBitmap) flags |= 0x0400;
        if (p.className) flags |= 0x0800;
        if (p.visible) flags |= 0x2000;
        if (p.backgroundColor) flags |= 0x4000;
    }
    w.u8(uint8_t(flags));
    if (v3)
        w.u8(uint8_t(flags >> 8));
    w.u16(p.depth);
    if (v3 && p.className)
        w.string(*p.className);
    if (p.characterId)
        w.u16(*p.characterId);
    if (p.matrix)
        w.matrix(*p.matrix);
    // Unlike version 1, the transform here includes alpha terms.
    if (p.colorTransform)
        w.cxform(*p.colorTransform, true);
    if (p.ratio)
        w.u16(*p.ratio);
    if (p.name)
        w.string(*p.name);
    if (p.clipDepth)
        w.u16(*p.clipDepth);
    if (v3) {
        if (p.filters)
            writeFilters(w, *p.filters);
        if (p.blendMode)
            w.u8(uint8_t(*p.blendMode));
        if (p.cacheAsBitmap)
            w.u8(*p.cacheAsBitmap ? 1 : 0);
        if (p.visible)
            w.u8(*p.visible ? 1 : 0);
        if (p.backgroundColor)
            w.rgba(*p.backgroundColor);
    }
    if (!p.clipActions.empty()) {
        // Movies of version 5 or lower use 16-bit event masks; later ones use 32-bit masks.
        const bool narrow = m_version <= 5;
        auto events = [&](uint32_t e) { narrow ? w.u16(uint16_t(e)) : w.u32(e); };
        uint32_t all = 0;
        for (const ClipAction &a : p.clipActions)
            all |= a.events;
        // A reserved zero word comes first, then the union of all event masks, then each action; a
        // zero mask ends the list.
        w.u16(0);
        events(all);
        for (const ClipAction &a : p.clipActions) {
            events(a.events);
            // With 32-bit masks and bit 0x00020000 set, a key-code byte precedes the code and is
            // counted in the size.
            const bool key = !narrow && (a.events & 0x00020000);
            w.u32(uint32_t(a.code.size() + (key ? 1 : 0)));
            if (key)
                w.u8(a.keyCode);
            w.bytes(a.code);
        }
        events(0);
    }
    return tag(v3 ? 70 : 26, w.data());
}

SwfBuilder &SwfBuilder::place(uint16_t characterId, uint16_t depth, std::optional<Matrix> matrix)
{
    PlaceObject p;
    // A version 2 placement of a new character at the given depth, with an optional matrix.
    p.version = 2;
    p.characterId = characterId;
    p.depth = depth;
    p.matrix = matrix;
    return placeObject(p);
}

SwfBuilder &SwfBuilder::move(uint16_t depth, const Matrix &matrix)
{
    PlaceObject p;
    p.version = 2;
    // A move with no character id changes whatever already sits at that depth.
    p.isMove = true;
    p.depth = depth;
    p.matrix = matrix;
    return placeObject(p);
}

SwfBuilder &SwfBuilder::removeObject(uint16_t depth, std::optional<uint16_t> characterId)
{
    BitWriter w;
    // Passing a character id picks the tag that carries both id and depth; otherwise only the
    // depth is written.
    if (characterId) {
        w.u16(*characterId);
        w.u16(depth);
        return tag(5, w.data());
    }
    w.u16(depth);
    return tag(28, w.data());
}

SwfBuilder &SwfBuilder::frameLabel(const QString &label, bool namedAnchor)
{
    BitWriter w;
    w.string(label);
    // A trailing 1 byte marks the label as a named anchor.
    if (namedAnchor)
        w.u8(1);
    return tag(43, w.data());
}

SwfBuilder &SwfBuilder::doAction(const QByteArray &code)
{
    // The code bytes are stored verbatim as the tag body.
    return tag(12, code);
}

SwfBuilder &SwfBuilder::doInitAction(uint16_t spriteId, const QByteArray &code)
{
    BitWriter w;
    w.u16(spriteId);
    w.bytes(code);
    return tag(59, w.data());
}

SwfBuilder &SwfBuilder::exportAssets(const std::map<QString, uint16_t> &names)
{
    BitWriter w;
    w.u16(uint16_t(names.size()));
    // std::map yields the names in key order, so exports are written sorted, not in insertion
    // order.
    for (const auto &[name, id] : names) {
        w.u16(id);
        w.string(name);
    }
    return tag(56, w.data());
}

// ------------------------------------------------------------------ shapes

void SwfBuilder::writeFillStyle(BitWriter &w, const FillStyle &f, int v) const
{
    w.u8(f.type);
    // Style versions 3 and up carry RGBA colors; earlier ones carry RGB.
    auto color = [&](const Rgba &c) { v >= 3 ? w.rgba(c) : w.rgb(c); };
    switch (f.type) {
    case FillStyle::Solid:
        color(f.color);
        break;
    case FillStyle::LinearGradient:
    case FillStyle::RadialGradient:
    case FillStyle::FocalRadialGradient:
        w.matrix(f.matrix);
        // Spread goes in bits 7-6, interpolation in bits 5-4, and the record count in the low 4
        // bits.
        w.u8(uint8_t(f.gradient.spread << 6 | f.gradient.interpolation << 4 |
                     (f.gradient.records.size() & 0x0f)));
        for (const GradientRecord &g : f.gradient.records) {
            w.u8(g.ratio);
            color(g.color);
        }
        if (f.type == FillStyle::FocalRadialGradient)
            w.fixed8(f.gradient.focalPoint);
        break;
    // Any other type is written as a bitmap fill: a bitmap id and a matrix.
    default:
        w.u16(f.bitmapId);
        w.matrix(f.matrix);
        break;
    }
}

void SwfBuilder::writeLineStyle(BitWriter &w, const LineStyle &l, int v) const
{
    w.u16(l.width);
    // Before version 4 a line style is only a width and a color.
    if (v < 4) {
        v >= 3 ? w.rgba(l.color) : w.rgb(l.color);
        return;
    }
    // Sixteen flag bits in order: start cap, join, has-fill, no-h-scale, no-v-scale, pixel
    // hinting, 5 reserved bits, no-close, end cap.
    w.ubits(l.startCap, 2);
    w.ubits(l.join, 2);
    w.ubits(l.hasFill, 1);
    w.ubits(l.noHScale, 1);
    w.ubits(l.noVScale, 1);
    w.ubits(l.pixelHinting, 1);
    w.ubits(0, 5);
    w.ubits(l.noClose, 1);
    w.ubits(l.endCap, 2);
    // The miter limit appears only for a miter join, and a fill style then replaces the color when
    // hasFill is set.
    if (l.join == LineStyle::MiterJoin)
        w.fixed8(l.miterLimit);
    if (l.hasFill)
        writeFillStyle(w, l.fill, v);
    else
        w.rgba(l.color);
}

void SwfBuilder::writeStyles(BitWriter &w, const std::vector<FillStyle> &fills,
                             const std::vector<LineStyle> &lines, int v) const
{
    auto count = [&](size_t n) {
        // Counts of 255 or more use 0xFF followed by a 16-bit count, so 300 fills gives FF 2C 01.
        if (n >= 0xff) {
            w.u8(0xff);
            w.u16(uint16_t(n));
        } else {
            w.u8(uint8_t(n));
        }
    };
    count(fills.size());
    for (const FillStyle &f : fills)
        writeFillStyle(w, f, v);
    count(lines.size());
    for (const LineStyle &l : lines)
        writeLineStyle(w, l, v);
}

void SwfBuilder::writeRecords(BitWriter &w, const std::vector<ShapeRecord> &records,
                              size_t nFills, size_t nLines, int v) const
{
    // Style indices run from 1 up to the count, so the bit width is that of the count. 1 fill
    // needs 1 bit, 3 fills need 2, and none needs 0.
    int fillBits = BitWriter::unsignedBits(uint32_t(nFills));
    int lineBits = BitWriter::unsignedBits(uint32_t(nLines));
    w.align();
    w.ubits(uint32_t(fillBits), 4);
    w.ubits(uint32_t(lineBits), 4);
    for (const ShapeRecord &r : records) {
        switch (r.kind) {
        case ShapeRecord::StyleChange: {
            // An edge-type bit of 0, then the flags from new-styles down to move, in that order.
            w.ubits(0, 1);
            w.ubits(r.hasNewStyles, 1);
            w.ubits(r.hasLine, 1);
            w.ubits(r.hasFill1, 1);
            w.ubits(r.hasFill0, 1);
            w.ubits(r.hasMove, 1);
            if (r.hasMove) {
                // Move coordinates are absolute and share one width.
                int n = std::max(BitWriter::signedBits(r.moveX), BitWriter::signedBits(r.moveY));
                w.ubits(uint32_t(n), 5);
                w.sbits(r.moveX, n);
                w.sbits(r.moveY, n);
            }
            if (r.hasFill0)
                w.ubits(r.fill0, fillBits);
            if (r.hasFill1)
                w.ubits(r.fill1, fillBits);
            if (r.hasLine)
                w.ubits(r.line, lineBits);
            // New style arrays start byte-aligned because writeStyles writes bytes. They then
            // reset the index widths for every later record.
            if (r.hasNewStyles) {
                writeStyles(w, r.newFills, r.newLines, v);
                fillBits = BitWriter::unsignedBits(uint32_t(r.newFills.size()));
                lineBits = BitWriter::unsignedBits(uint32_t(r.newLines.size()));
                w.ubits(uint32_t(fillBits), 4);
                w.ubits(uint32_t(lineBits), 4);
            }
            break;
        }
        case ShapeRecord::StraightEdge: {
            // The width is at least 2 because the stored field is n-2. A delta of (100,0) needs 8
            // bits and stores 6.
            int n = std::max({BitWriter::signedBits(r.dx), BitWriter::signedBits(r.dy), 2});
            w.ubits(1, 1);
            w.ubits(1, 1);
            w.ubits(uint32_t(n - 2), 4);
            // A diagonal edge stores both deltas. A horizontal or vertical edge stores a flag
            // saying which, then a single delta. A zero-length edge is written as vertical with
            // delta 0.
            if (r.dx != 0 && r.dy != 0) {
                w.ubits(1, 1);
                w.sbits(r.dx, n);
                w.sbits(r.dy, n);
            } else {
                w.ubits(0, 1);
                w.ubits(r.dx == 0, 1);
                w.sbits(r.dx == 0 ? r.dy : r.dx, n);
            }
            break;
        }
        case ShapeRecord::CurvedEdge: {
            // All four curve deltas share the widest width.
            int n = std::max({BitWriter::signedBits(r.cdx), BitWriter::signedBits(r.cdy),
                              BitWriter::signedBits(r.adx), BitWriter::signedBits(r.ady), 2});
            w.ubits(1, 1);
            w.ubits(0, 1);
            w.ubits(uint32_t(n - 2), 4);
            w.sbits(r.cdx, n);
            w.sbits(r.cdy, n);
            w.sbits(r.adx, n);
            w.sbits(r.ady, n);
            break;
        }
        }
    }
    // Six zero bits: an edge-type bit of 0 with no flags set.
    w.ubits(0, 6); // end record
    w.align();
}

SwfBuilder &SwfBuilder::defineShape(const ShapeDef &s)
{
    // Indexed by the clamped version 1 to 4; index 0 is never used.
    static const uint16_t codes[] = {2, 2, 22, 32, 83};
    const int v = std::clamp(s.version, 1, 4);
    BitWriter w;
    w.u16(s.id);
    w.rect(s.bounds);
    // Version 4 adds edge bounds and a flags byte: 4 for nonzero winding, 2 for non-scaling
    // strokes, 1 for scaling strokes.
    if (v >= 4) {
        w.rect(s.edgeBounds);
        w.u8(uint8_t((s.nonZeroWinding ? 4 : 0) | (s.usesNonScalingStrokes ? 2 : 0) | (s.usesScalingStrokes ? 1 : 0)));
    }
    writeStyles(w, s.fills, s.lines, v);
    writeRecords(w, s.records, s.fills.size(), s.lines.size(), v);
    return tag(codes[v], w.data());
}

SwfBuilder &SwfBuilder::defineMorphShape(const MorphShapeDef &m)
{
    const bool v2 = m.version >= 2;
    BitWriter w;
    w.u16(m.id);
    w.rect(m.startBounds);
    w.rect(m.endBounds);
    // The second version repeats the start and end bounds as edge bounds and adds a zero flags
    // byte.
    if (v2) {
        w.rect(m.startBounds);
        w.rect(m.endBounds);
        w.u8(0);
    }
    // Each morph fill writes start and end values side by side. Colors are always RGBA, and the
    // layout follows the start style's type.
    auto morphFill = [&](BitWriter &o, const FillStyle &a, const FillStyle &b) {
        o.u8(a.type);
        switch (a.type) {
        case FillStyle::Solid:
            o.rgba(a.color);
            o.rgba(b.color);
            break;
        case FillStyle::LinearGradient:
        case FillStyle::RadialGradient:
        case FillStyle::FocalRadialGradient: {
            o.matrix(a.matrix);
            o.matrix(b.matrix);
            // A gradient keeps only as many record pairs as the shorter of the two gradients has.
            size_t n = std::min(a.gradient.records.size(), b.gradient.records.size());
            o.u8(uint8_t(a.gradient.spread << 6 | a.gradient.interpolation << 4 | (n & 0x0f)));
            for (size_t i = 0; i < n; ++i) {
                o.u8(a.gradient.records[i].ratio);
                o.rgba(a.gradient.records[i].color);
                o.u8(b.gradient.records[i].ratio);
                o.rgba(b.gradient.records[i].color);
            }
            if (a.type == FillStyle::FocalRadialGradient) {
                o.fixed8(a.gradient.focalPoint);
                o.fixed8(b.gradient.focalPoint);
            }
            break;
        }
        default:
            o.u16(a.bitmapId);
            o.matrix(a.matrix);
            o.matrix(b.matrix);
            break;
        }
    };
    // Styles and start edges go into their own writer so that their length can be written ahead of
    // them.
    BitWriter rest;
    rest.u8(uint8_t(m.fills.size()));
    for (const MorphFillStyle &f : m.fills)
        morphFill(rest, f.start, f.end);
    rest.u8(uint8_t(m.lines.size()));
    for (const MorphLineStyle &l : m.lines) {
        rest.u16(l.start.width);
        rest.u16(l.end.width);
        // The second version writes the start style's flag bits. A filled line then writes a morph
        // fill in place of the two colors.
        if (v2) {
            rest.ubits(l.start.startCap, 2);
            rest.ubits(l.start.join, 2);
            rest.ubits(l.start.hasFill, 1);
            rest.ubits(l.start.noHScale, 1);
            rest.ubits(l.start.noVScale, 1);
            rest.ubits(l.start.pixelHinting, 1);
            rest.ubits(0, 5);
            rest.ubits(l.start.noClose, 1);
            rest.ubits(l.start.endCap, 2);
            if (l.start.join == LineStyle::MiterJoin)
                rest.fixed8(l.start.miterLimit);
            if (l.start.hasFill) {
                morphFill(rest, l.start.fill, l.end.fill);
                continue;
            }
        }
        rest.rgba(l.start.color);
        rest.rgba(l.end.color);
    }
    // Start edges are measured against the morph style counts.
    writeRecords(rest, m.startRecords, m.fills.size(), m.lines.size(), v2 ? 4 : 3);
    QByteArray head = rest.data();
    // The offset covers the styles plus the start edges, letting a reader jump to the end edges.
    w.u32(uint32_t(head.size()));
    w.bytes(head);
    // End edges are written with zero style counts, so they carry no style indices.
    writeRecords(w, m.endRecords, 0, 0, v2 ? 4 : 3);
    return tag(v2 ? 84 : 46, w.data());
}

SwfBuilder &SwfBuilder::defineSprite(uint16_t id, const SwfBuilder &sprite)
{
    BitWriter w;
    w.u16(id);
    // The sprite's frame count is the nested builder's showFrame count; that builder's header
    // fields are not used.
    w.u16(uint16_t(sprite.showFrameCount()));
    w.bytes(sprite.tags());
    // The nested tag list ends with its own End tag.
    w.u16(0);
    return tag(39, w.data());
}

// ------------------------------------------------------------------ bitmaps

SwfBuilder &SwfBuilder::defineBitsLosslessRaw(uint16_t id, int version, LosslessFormat format,
                                              uint16_t width, uint16_t height,
                                              const QByteArray &uncompressed, int paletteSize)
{
    BitWriter w;
    w.u16(id);
    w.u8(uint8_t(format));
    w.u16(width);
    w.u16(height);
    if (format == Colormap8)
        w.u8(uint8_t(std::max(paletteSize, 1) - 1));
    w.bytes(zlibCompress(uncompressed));
    // The long header is always used, and version 2 selects the alpha-capable tag.
    return tag(version >= 2 ? 36 : 20, w.data(), true);
}

SwfBuilder &SwfBuilder::defineBitsLossless(uint16_t id, const QImage &image, int version,
                                           LosslessFormat format)
{
    const bool v2 = version >= 2;
    // Version 2 stores premultiplied ARGB with alpha; version 1 goes through RGB32, which drops
    // alpha.
    const QImage img = image.convertToFormat(v2 ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    QByteArray data;
    int paletteSize = 0;
    switch (format) {
    case Colormap8: {
        std::vector<QRgb> palette;
        std::map<QRgb, int> index;
        QByteArray pixels;
        // Each row of indices is padded with zero bytes to a multiple of 4, so width 5 gives
        // stride 8.
        const int stride = (w + 3) & ~3;
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < stride; ++x) {
                if (x >= w) {
                    pixels.append('\0');
                    continue;
                }
                // Palette entries are numbered in the order their colors are first seen.
                auto [it, added] = index.emplace(line[x], int(palette.size()));
                if (added)
                    palette.push_back(line[x]);
                pixels.append(char(it->second));
            }
        }
        // The palette comes before the pixel indices, with an alpha byte per entry only in version
        // 2.
        for (QRgb c : palette) {
            data.append(char(qRed(c)));
            data.append(char(qGreen(c)));
            data.append(char(qBlue(c)));
            if (v2)
                data.append(char(qAlpha(c)));
        }
        data.append(pixels);
        paletteSize = int(palette.size());
        break;
    }
    case Rgb15: {
        // Two bytes per pixel, with rows padded to 4 bytes: width 3 gives 6 bytes, padded to 8.
        const int stride = (w * 2 + 3) & ~3;
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            QByteArray row;
            for (int x = 0; x < w; ++x) {
                // Takes 5 bits per channel from the top of each 8-bit value. Pure red gives
                // 0x7C00, written high byte first as 7C 00.
                uint16_t v = uint16_t((qRed(line[x]) >> 3) << 10 | (qGreen(line[x]) >> 3) << 5 |
                                      (qBlue(line[x]) >> 3));
                row.append(char(v >> 8));
                row.append(char(v & 0xff));
            }
            row.append(QByteArray(stride - row.size(), '\0'));
            data.append(row);
        }
        break;
    }
    case Rgb24:
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                // Four bytes per pixel, so rows need no padding. Version 1 writes 0xFF where alpha
                // would go.
                data.append(char(v2 ? qAlpha(line[x]) : 0xff));
                data.append(char(qRed(line[x])));
                data.append(char(qGreen(line[x])));
                data.append(char(qBlue(line[x])));
            }
        }
        break;
    }
    return defineBitsLosslessRaw(id, version, format, uint16_t(w), uint16_t(h), data, paletteSize);
}

SwfBuilder &SwfBuilder::jpegTables(const QByteArray &tables)
{
    // The tables are written verbatim with a long header.
    return tag(8, tables, true);
}

SwfBuilder &SwfBuilder::defineBits(uint16_t id, const QByteArray &jpeg)
{
    BitWriter w;
    w.u16(id);
    w.bytes(jpeg);
    return tag(6, w.data(), true);
}

SwfBuilder &SwfBuilder::defineBitsJpeg2(uint16_t id, const QByteArray &image)
{
    BitWriter w;
    w.u16(id);
    w.bytes(image);
    return tag(21, w.data(), true);
}

SwfBuilder &SwfBuilder::defineBitsJpeg3(uint16_t id, const QByteArray &jpeg, const QByteArray &alpha)
{
    BitWriter w;
    w.u16(id);
    // The JPEG length tells a reader where the zlib-compressed alpha plane starts.
    w.u32(uint32_t(jpeg.size()));
    w.bytes(jpeg);
    w.bytes(zlibCompress(alpha));
    return tag(35, w.data(), true);
}

// ------------------------------------------------------------------ text and buttons

SwfBuilder &SwfBuilder::defineFont(uint16_t id, const FontDef &font)
{
    const bool v3 = font.version >= 3;
    std::vector<QByteArray> glyphs;
    for (const auto &g : font.glyphs) {
        BitWriter gw;
        // Each glyph is encoded as a shape with one fill and no line styles, so its fill index
        // takes 1 bit and its line index none.
        writeRecords(gw, g, 1, 0, 1);
        glyphs.push_back(gw.data());
    }
    const size_t n = glyphs.size();
    if (font.version <= 1) {
        BitWriter w;
        w.u16(id);
        // Offsets count from the start of the offset table, so glyphs of 5 and 7 bytes get offsets
        // 4 and 9.
        size_t offset = n * 2;
        for (const QByteArray &g : glyphs) {
            w.u16(uint16_t(offset));
            offset += size_t(g.size());
        }
        for (const QByteArray &g : glyphs)
            w.bytes(g);
        // The first version emits two tags: the glyph tag, then an info tag with the name, flags
        // and codes.
        tag(10, w.data(), true);
        BitWriter info;
        info.u16(id);
        QByteArray name = font.name.toUtf8();
        info.u8(uint8_t(name.size()));
        info.bytes(name);
        info.u8(uint8_t((font.smallText ? 0x20 : 0) | (font.italic ? 0x04 : 0) |
                        (font.bold ? 0x02 : 0) | 0x01)); // wide codes
        for (size_t i = 0; i < n; ++i)
            info.u16(i < font.codes.size() ? font.codes[i] : 0);
        return tag(13, info.data(), true);
    }
    size_t total = 0;
    for (const QByteArray &g : glyphs)
        total += size_t(g.size());
    // 32-bit offsets are used once the table (with its extra entry) plus the glyphs exceeds 0xffff
    // bytes.
    const bool wideOffsets = (n + 1) * 2 + total > 0xffff;
    const size_t offSize = wideOffsets ? 4 : 2;

    BitWriter w;
    w.u16(id);
    uint8_t flags = 0x04; // wide codes
    if (font.hasLayout) flags |= 0x80;
    if (font.smallText) flags |= 0x20;
    if (wideOffsets) flags |= 0x08;
    if (font.italic) flags |= 0x02;
    if (font.bold) flags |= 0x01;
    w.u8(flags);
    w.u8(0); // language
    QByteArray name = font.name.toUtf8();
    w.u8(uint8_t(name.size()));
    w.bytes(name);
    w.u16(uint16_t(n));
    // The extra offset points at the code table that follows the glyphs. Glyphs of 5 and 7 bytes
    // with 16-bit offsets give 6, 11 and 18.
    size_t offset = (n + 1) * offSize;
    auto off = [&](size_t v) { wideOffsets ? w.u32(uint32_t(v)) : w.u16(uint16_t(v)); };
    for (const QByteArray &g : glyphs) {
        off(offset);
        offset += size_t(g.size());
    }
    off(offset); // code table
    for (const QByteArray &g : glyphs)
        w.bytes(g);
    for (size_t i = 0; i < n; ++i)
        w.u16(i < font.codes.size() ? font.codes[i] : 0);
    if (font.hasLayout) {
        w.s16(font.ascent);
        w.s16(font.descent);
        w.s16(font.leading);
        for (size_t i = 0; i < n; ++i)
            w.s16(i < font.advances.size() ? font.advances[i] : 0);
        // Every glyph's bounds are written as an empty rect, a single 00 byte each.
        for (size_t i = 0; i < n; ++i)
            w.rect({});
        w.u16(uint16_t(font.kerning.size()));
        for (const FontDef::Kerning &k : font.kerning) {
            w.u16(k.left);
            w.u16(k.right);
            w.s16(k.adjust);
        }
    }
    return tag(v3 ? 75 : 48, w.data(), true);
}

SwfBuilder &SwfBuilder::defineText(uint16_t id, const StaticTextDef &text)
{
    const bool v2 = text.version >= 2;
    // The widths are the largest any glyph needs, with a minimum of 1.
    int glyphBits = 1, advanceBits = 1;
    for (const TextRecord &r : text.records)
        for (const GlyphEntry &g : r.glyphs) {
            glyphBits = std::max(glyphBits, BitWriter::unsignedBits(g.index));
            advanceBits = std::max(advanceBits, BitWriter::signedBits(g.advance));
        }
    BitWriter w;
    w.u16(id);
    w.rect(text.bounds);
    w.matrix(text.matrix);
    w.u8(uint8_t(glyphBits));
    w.u8(uint8_t(advanceBits));
    for (const TextRecord &r : text.records) {
        // Bit 0x80 marks a style record; the other bits say which of font, color, y offset and x
        // offset follow.
        w.u8(uint8_t(0x80 | (r.fontId ? 0x08 : 0) | (r.color ? 0x04 : 0) | (r.yOffset ? 0x02 : 0) |
                     (r.xOffset ? 0x01 : 0)));
        if (r.fontId)
            w.u16(*r.fontId);
        if (r.color)
            v2 ? w.rgba(*r.color) : w.rgb(*r.color);
        if (r.xOffset)
            w.s16(int16_t(*r.xOffset));
        if (r.yOffset)
            w.s16(int16_t(*r.yOffset));
        // The height is written only together with a font id.
        if (r.fontId)
            w.u16(r.height);
        w.u8(uint8_t(r.glyphs.size()));
        for (const GlyphEntry &g : r.glyphs) {
            w.ubits(g.index, glyphBits);
            w.sbits(g.advance, advanceBits);
        }
        // Each record's glyph bits are padded to a byte before the next record begins.
        w.align();
    }
    // A zero byte ends the records.
    w.u8(0);
    return tag(v2 ? 33 : 11, w.data());
}

SwfBuilder &SwfBuilder::defineEditText(uint16_t id, const EditTextDef &e)
{
    // The layout block is written when any layout field is nonzero, and omitted when all are zero.
    const bool hasLayout = e.align || e.leftMargin || e.rightMargin || e.indent || e.leading;
    const bool hasFont = e.fontId.has_value();
    const bool hasFontClass = !e.fontClass.isEmpty();
    BitWriter w;
    w.u16(id);
    w.rect(e.bounds);
    w.u8(uint8_t((e.initialText ? 0x80 : 0) | (e.wordWrap ? 0x40 : 0) | (e.multiline ? 0x20 : 0) |
                 (e.password ? 0x10 : 0) | (e.readOnly ? 0x08 : 0) | (e.color ? 0x04 : 0) |
                 (e.maxLength ? 0x02 : 0) | (hasFont ? 0x01 : 0)));
    w.u8(uint8_t((hasFontClass ? 0x80 : 0) | (e.autoSize ? 0x40 : 0) | (hasLayout ? 0x20 : 0) |
                 (e.noSelect ? 0x10 : 0) | (e.border ? 0x08 : 0) | (e.html ? 0x02 : 0) |
                 (e.useOutlines ? 0x01 : 0)));
    if (hasFont)
        w.u16(*e.fontId);
    if (hasFontClass)
        w.string(e.fontClass);
    // The height goes with either a font id or a font class.
    if (hasFont || hasFontClass)
        w.u16(e.fontHeight);
    if (e.color)
        w.rgba(*e.color);
    if (e.maxLength)
        w.u16(*e.maxLength);
    if (hasLayout) {
        w.u8(e.align);
        w.u16(e.leftMargin);
        w.u16(e.rightMargin);
        w.u16(uint16_t(int16_t(e.indent)));
        w.s16(e.leading);
    }
    // The variable name is always written as a terminated string, even when empty.
    w.string(e.variableName);
    if (e.initialText)
        w.string(*e.initialText);
    return tag(37, w.data());
}

SwfBuilder &SwfBuilder::defineButton2(uint16_t id, const ButtonDef &b)
{
    BitWriter records;
    for (const ButtonRecord &r : b.records) {
        // The blend mode byte is written only when the mode is not Normal.
        const bool hasBlend = r.blendMode != BlendMode::Normal;
        records.u8(uint8_t((hasBlend ? 0x20 : 0) | (!r.filters.empty() ? 0x10 : 0) |
                           (r.stateHitTest ? 0x08 : 0) | (r.stateDown ? 0x04 : 0) |
                           (r.stateOver ? 0x02 : 0) | (r.stateUp ? 0x01 : 0)));
        records.u16(r.characterId);
        records.u16(r.depth);
        records.matrix(r.matrix);
        // Every record carries a color transform with alpha.
        records.cxform(r.colorTransform, true);
        if (!r.filters.empty())
            writeFilters(records, r.filters);
        if (hasBlend)
            records.u8(uint8_t(r.blendMode));
    }
    // A zero byte ends the records.
    records.u8(0);
    QByteArray recordBytes = records.data();

    BitWriter w;
    w.u16(id);
    w.u8(b.trackAsMenu ? 1 : 0);
    // The offset counts from its own field to the first action record.
    w.u16(b.actions.empty() ? 0 : uint16_t(2 + recordBytes.size()));
    w.bytes(recordBytes);
    for (size_t i = 0; i < b.actions.size(); ++i) {
        const ButtonCondAction &a = b.actions[i];
        const bool last = i + 1 == b.actions.size();
        // Each action's offset reaches the next action: its 4 header bytes plus its code. The last
        // action has 0.
        w.u16(last ? 0 : uint16_t(4 + a.code.size()));
        w.u16(a.conditions);
        w.bytes(a.code);
    }
    return tag(34, w.data(), true);
}

// ------------------------------------------------------------------ helpers

FillStyle SwfBuilder::solidFill(const Rgba &color)
{
    FillStyle f;
    f.type = FillStyle::Solid;
    f.color = color;
    return f;
}

LineStyle SwfBuilder::solidLine(uint16_t width, const Rgba &color)
{
    LineStyle l;
    l.width = width;
    l.color = color;
    return l;
}

ShapeDef SwfBuilder::rectangle(uint16_t id, const Rect &r, const Rgba &color)
{
    // Version 3, so the fill color keeps its alpha. The path uses fill style 1 on its fill1 side.
    ShapeDef s;
    s.id = id;
    s.version = 3;
    s.bounds = r;
    s.fills = {solidFill(color)};
    s.records = ShapePen().fill1(1).rect(r).records;
    return s;
}

std::shared_ptr<Movie> scriptMovie(const QByteArray &code, uint8_t version, Rect frameSize)
{
    // Builds the parsed Movie directly, one frame holding one DoAction command, without
    // serializing any bytes.
    auto movie = std::make_shared<Movie>();
    movie->version = version;
    movie->frameSize = frameSize;
    Frame f;
    FrameCommand cmd;
    cmd.kind = FrameCommand::DoAction;
    cmd.action.code = code;
    f.commands.push_back(cmd);
    movie->frames.push_back(f);
    movie->frameCount = 1;
    return movie;
}

} // namespace flash::testing
