// Shapes, their styles and morph shapes.
#include "SwfTags.h"

namespace flash::swf {

namespace {

// Only the listed types have a known layout. For any other byte the callers fail the reader,
// because the record's size cannot be worked out.
bool knownFillType(uint8_t t)
{
    switch (t) {
    case FillStyle::Solid:
    case FillStyle::LinearGradient:
    case FillStyle::RadialGradient:
    case FillStyle::FocalRadialGradient:
    case FillStyle::RepeatingBitmap:
    case FillStyle::ClippedBitmap:
    case FillStyle::NonSmoothedRepeatingBitmap:
    case FillStyle::NonSmoothedClippedBitmap:
        return true;
    default:
        return false;
    }
}

bool isGradient(uint8_t t)
{
    return t == FillStyle::LinearGradient || t == FillStyle::RadialGradient ||
           t == FillStyle::FocalRadialGradient;
}

bool isBitmap(uint8_t t)
{
    // Every value between the first and last bitmap type counts as a bitmap fill.
    return t >= FillStyle::RepeatingBitmap && t <= FillStyle::NonSmoothedClippedBitmap;
}

// Spread and interpolation share the count byte; files before DefineShape4 leave them 0.
void readGradientHeader(SwfReader &r, Gradient &g, int &count)
{
    uint8_t b = r.u8();
    // The top two bits give the spread, the next two the interpolation and the low four the record
    // count, so a count is at most 15. Values past the last enumerator are clamped: spread 3
    // becomes 2, and interpolation 2 or 3 becomes 1.
    g.spread = Gradient::Spread(std::min((b >> 6) & 3, 2));
    g.interpolation = Gradient::Interpolation(std::min((b >> 4) & 3, 1));
    count = b & 0x0f;
}

uint32_t readStyleCount(SwfReader &r, bool extended)
{
    uint32_t n = r.u8();
    // 0xFF escapes to a 16-bit count only when extended; otherwise it is a literal count of 255.
    if (n == 0xff && extended)
        n = r.u16();
    return n;
}

void readLineStyle2Flags(SwfReader &r, LineStyle &s, bool &hasFill, bool &hasMiter)
{
    // The layout is 2 bits of start cap, 2 of join, then the fill, no-h-scale, no-v-scale and
    // pixel-hinting flags, 5 reserved bits, no-close and 2 bits of end cap, 16 bits in all. Cap
    // and join values above 2 are clamped to 2.
    s.startCap = LineStyle::Cap(std::min<uint32_t>(r.ubits(2), 2));
    uint32_t join = r.ubits(2);
    s.join = LineStyle::Join(std::min<uint32_t>(join, 2));
    hasFill = r.bit();
    s.noHScale = r.bit();
    s.noVScale = r.bit();
    s.pixelHinting = r.bit();
    r.ubits(5);
    s.noClose = r.bit();
    s.endCap = LineStyle::Cap(std::min<uint32_t>(r.ubits(2), 2));
    r.align();
    // hasMiter is decided from the raw join value, which is 2 when a miter limit follows.
    hasMiter = join == 2;
}

// Each value comes as a start/end pair read back to back, and colours are always RGBA. The type
// and bitmap id are shared by both ends.
MorphFillStyle readMorphFillStyle(SwfReader &r)
{
    MorphFillStyle m;
    uint8_t type = r.u8();
    if (!knownFillType(type)) {
        r.fail();
        return m;
    }
    m.start.type = m.end.type = FillStyle::Type(type);
    if (type == FillStyle::Solid) {
        m.start.color = r.rgba();
        m.end.color = r.rgba();
    } else if (isGradient(type)) {
        m.start.matrix = r.matrix();
        m.end.matrix = r.matrix();
        int count = 0;
        readGradientHeader(r, m.start.gradient, count);
        // A single header byte governs both gradients, so its spread and interpolation are copied
        // to the end gradient. Each record carries the start ratio and colour, then the end ratio
        // and colour.
        m.end.gradient.spread = m.start.gradient.spread;
        m.end.gradient.interpolation = m.start.gradient.interpolation;
        // The loop stops once the reader fails, so a damaged count cannot keep adding zero
        // records.
        for (int i = 0; i < count && r.ok(); ++i) {
            GradientRecord a, b;
            a.ratio = r.u8();
            a.color = r.rgba();
            b.ratio = r.u8();
            b.color = r.rgba();
            m.start.gradient.records.push_back(a);
            m.end.gradient.records.push_back(b);
        }
        if (type == FillStyle::FocalRadialGradient) {
            m.start.gradient.focalPoint = r.fixed8();
            m.end.gradient.focalPoint = r.fixed8();
        }
    } else if (isBitmap(type)) {
        m.start.bitmapId = m.end.bitmapId = r.u16();
        m.start.matrix = r.matrix();
        m.end.matrix = r.matrix();
    }
    return m;
}

MorphLineStyle readMorphLineStyle(SwfReader &r, int morphVersion)
{
    MorphLineStyle m;
    m.start.width = r.u16();
    m.end.width = r.u16();
    // Version 1 morph line styles hold only two widths and two RGBA colours. Version 2 uses the
    // same flag layout as a version 4 line style, read once for both ends.
    if (morphVersion < 2) {
        m.start.color = r.rgba();
        m.end.color = r.rgba();
        return m;
    }
    bool hasFill = false, hasMiter = false;
    readLineStyle2Flags(r, m.start, hasFill, hasMiter);
    if (hasMiter)
        m.start.miterLimit = r.fixed8();
    if (hasFill) {
        MorphFillStyle f = readMorphFillStyle(r);
        m.start.hasFill = true;
        m.start.fill = f.start;
        m.end.fill = f.end;
        // color mirrors the fill only when the fill is solid; for other fills it keeps its
        // default.
        if (f.start.type == FillStyle::Solid) {
            m.start.color = f.start.color;
            m.end.color = f.end.color;
        }
    } else {
        m.start.color = r.rgba();
        m.end.color = r.rgba();
    }
    // Everything but width, colour and fill is shared by both ends.
    LineStyle end = m.start;
    end.width = m.end.width;
    end.color = m.end.color;
    end.fill = m.end.fill;
    m.end = end;
    return m;
}

} // namespace

FillStyle readFillStyle(SwfReader &r, int shapeVersion)
{
    FillStyle f;
    uint8_t type = r.u8();
    if (!knownFillType(type)) {
        r.fail(); // the rest of the shape cannot be found without knowing this record's size
        return f;
    }
    f.type = FillStyle::Type(type);
    if (type == FillStyle::Solid) {
        // Shape version 3 and above store RGBA colours, earlier versions RGB.
        f.color = shapeVersion >= 3 ? r.rgba() : r.rgb();
    } else if (isGradient(type)) {
        f.matrix = r.matrix();
        int count = 0;
        readGradientHeader(r, f.gradient, count);
        for (int i = 0; i < count && r.ok(); ++i) {
            GradientRecord g;
            g.ratio = r.u8();
            g.color = shapeVersion >= 3 ? r.rgba() : r.rgb();
            f.gradient.records.push_back(g);
        }
        if (type == FillStyle::FocalRadialGradient)
            f.gradient.focalPoint = r.fixed8();
    } else {
        // knownFillType() has already passed, so anything that is neither solid nor a gradient
        // here is a bitmap fill.
        f.bitmapId = r.u16();
        f.matrix = r.matrix();
    }
    return f;
}

LineStyle readLineStyle(SwfReader &r, int shapeVersion)
{
    LineStyle s;
    s.width = r.u16();
    // Versions 1 to 3 hold only a width and a colour.
    if (shapeVersion < 4) {
        s.color = shapeVersion >= 3 ? r.rgba() : r.rgb();
        return s;
    }
    bool hasFill = false, hasMiter = false;
    readLineStyle2Flags(r, s, hasFill, hasMiter);
    if (hasMiter)
        s.miterLimit = r.fixed8();
    if (hasFill) {
        s.hasFill = true;
        // The stroke fill is read with the same shape version (4 or above here), so its colours
        // are RGBA.
        s.fill = readFillStyle(r, shapeVersion);
        if (s.fill.type == FillStyle::Solid)
            s.color = s.fill.color;
    } else {
        s.color = r.rgba();
    }
    return s;
}

void readStyleArrays(SwfReader &r, int shapeVersion, std::vector<FillStyle> &fills,
                     std::vector<LineStyle> &lines)
{
    // Clearing first makes a new-styles record replace the earlier arrays rather than add to them.
    fills.clear();
    lines.clear();
    // Only the fill count depends on the version; a version 1 shape cannot escape past 255 fills.
    uint32_t nFills = readStyleCount(r, shapeVersion >= 2);
    for (uint32_t i = 0; i < nFills && r.ok(); ++i)
        fills.push_back(readFillStyle(r, shapeVersion));
    uint32_t nLines = readStyleCount(r, true);
    for (uint32_t i = 0; i < nLines && r.ok(); ++i)
        lines.push_back(readLineStyle(r, shapeVersion));
}

// The fill and line index widths come from the two 4-bit counts read first, and a new-styles
// record replaces them for every record after it. The loop ends at the end-of-shape record (five
// zero flag bits) or when the reader fails; a record whose read failed is dropped.
std::vector<ShapeRecord> readShapeRecords(SwfReader &r, int shapeVersion, bool stylesAllowed)
{
    std::vector<ShapeRecord> out;
    r.align();
    int fillBits = int(r.ubits(4));
    int lineBits = int(r.ubits(4));
    while (r.ok()) {
        ShapeRecord rec;
        if (!r.bit()) {
            uint32_t flags = r.ubits(5);
            if (flags == 0 || !r.ok())
                break; // end of shape
            rec.kind = ShapeRecord::StyleChange;
            if (flags & 0x01) {
                int n = int(r.ubits(5));
                rec.hasMove = true;
                rec.moveX = r.sbits(n);
                rec.moveY = r.sbits(n);
            }
            if (flags & 0x02) {
                rec.hasFill0 = true;
                rec.fill0 = r.ubits(fillBits);
            }
            if (flags & 0x04) {
                rec.hasFill1 = true;
                rec.fill1 = r.ubits(fillBits);
            }
            if (flags & 0x08) {
                rec.hasLine = true;
                rec.line = r.ubits(lineBits);
            }
            // Morph shapes pass stylesAllowed as false. Then the 0x10 flag is ignored and no style
            // arrays are read, so the shape version matters only when styles are allowed.
            if ((flags & 0x10) && stylesAllowed) {
                rec.hasNewStyles = true;
                readStyleArrays(r, shapeVersion, rec.newFills, rec.newLines);
                fillBits = int(r.ubits(4));
                lineBits = int(r.ubits(4));
            }
        } else if (r.bit()) {
            rec.kind = ShapeRecord::StraightEdge;
            // Edge deltas are 2 bits wider than stored, so a stored 0 means 2-bit fields and 15
            // means 17-bit fields.
            int n = int(r.ubits(4)) + 2;
            // If the general-line bit is set, both deltas follow; otherwise the next bit picks dy
            // alone (set) or dx alone (clear).
            if (r.bit()) {
                rec.dx = r.sbits(n);
                rec.dy = r.sbits(n);
            } else if (r.bit()) {
                rec.dy = r.sbits(n);
            } else {
                rec.dx = r.sbits(n);
            }
        } else {
            rec.kind = ShapeRecord::CurvedEdge;
            int n = int(r.ubits(4)) + 2;
            // The control-point delta comes first, then the anchor delta, each relative to the
            // point before it.
            rec.cdx = r.sbits(n);
            rec.cdy = r.sbits(n);
            rec.adx = r.sbits(n);
            rec.ady = r.sbits(n);
        }
        if (r.ok())
            out.push_back(std::move(rec));
    }
    // The record bits end mid-byte, so this makes the next byte-level read start at the following
    // byte.
    r.align();
    return out;
}

bool readDefineShape(SwfReader &r, int shapeVersion, ShapeDef &shape)
{
    shape.id = r.u16();
    shape.version = shapeVersion;
    shape.bounds = r.rect();
    // Version 4 adds edge bounds and a flags byte: bit 0 marks scaling strokes, bit 1 non-scaling
    // strokes and bit 2 non-zero winding.
    if (shapeVersion >= 4) {
        shape.edgeBounds = r.rect();
        uint8_t flags = r.u8();
        shape.usesNonScalingStrokes = flags & 0x02;
        shape.usesScalingStrokes = flags & 0x01;
        shape.nonZeroWinding = flags & 0x04;
    }
    readStyleArrays(r, shapeVersion, shape.fills, shape.lines);
    shape.records = readShapeRecords(r, shapeVersion, true);
    return r.ok();
}

bool readDefineMorphShape(SwfReader &r, int morphVersion, MorphShapeDef &morph)
{
    morph.id = r.u16();
    morph.version = morphVersion;
    morph.startBounds = r.rect();
    morph.endBounds = r.rect();
    if (morphVersion >= 2) {
        r.rect(); // edge bounds of both ends: not needed for drawing
        r.rect();
        r.u8(); // stroke-scaling hints
    }
    // The offset counts from just after this 32-bit field. If the field is read at position 30,
    // the position becomes 34, so an offset of 100 puts the end edges at 134.
    uint32_t endEdgesOffset = r.u32();
    size_t endEdgesAt = r.pos() + endEdgesOffset;
    uint32_t nFills = readStyleCount(r, true);
    for (uint32_t i = 0; i < nFills && r.ok(); ++i)
        morph.fills.push_back(readMorphFillStyle(r));
    uint32_t nLines = readStyleCount(r, true);
    for (uint32_t i = 0; i < nLines && r.ok(); ++i)
        morph.lines.push_back(readMorphLineStyle(r, morphVersion));
    morph.startRecords = readShapeRecords(r, morphVersion >= 2 ? 4 : 3, false);
    if (!r.ok())
        return false;
    // The offset is the authority on where the end edges start; when it points
    // nowhere sensible, the end edges follow the start edges directly.
    if (endEdgesOffset != 0 && endEdgesAt >= r.pos() && endEdgesAt < r.size())
        r.seek(endEdgesAt);
    // The end edges begin with their own fill and line bit counts, read afresh by
    // readShapeRecords().
    morph.endRecords = readShapeRecords(r, morphVersion >= 2 ? 4 : 3, false);
    return r.ok();
}

} // namespace flash::swf
