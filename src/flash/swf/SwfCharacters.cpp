// Fonts, text, buttons, filters, PlaceObject and sound records.
#include "SwfTags.h"

namespace flash::swf {

namespace {

BlendMode toBlendMode(uint8_t v)
{
    // 0 and 1 both mean normal; unknown values draw as normal too.
    if (v < uint8_t(BlendMode::Normal) || v > uint8_t(BlendMode::HardLight))
        return BlendMode::Normal;
    return BlendMode(v);
}

void readGlyphs(SwfReader &r, size_t tableStart, const std::vector<uint32_t> &offsets,
                size_t glyphsEnd, FontDef &font)
{
    // Offsets are relative to tableStart. Each glyph runs up to the next glyph's offset, and the
    // last one runs to glyphsEnd.
    for (size_t i = 0; i < offsets.size() && r.ok(); ++i) {
        size_t from = tableStart + offsets[i];
        size_t to = i + 1 < offsets.size() ? tableStart + offsets[i + 1] : glyphsEnd;
        std::vector<ShapeRecord> glyph;
        // Offsets that are out of order or past the tag give an empty range; they never read
        // outside the tag.
        if (from < to && to <= r.size()) {
            SwfReader g(r.data() + from, to - from, r.swfVersion());
            glyph = readShapeRecords(g, 1, false);
        }
        // A damaged glyph stays empty so that glyph indices keep their meaning.
        font.glyphs.push_back(std::move(glyph));
    }
}

Filter readFilter(SwfReader &r)
{
    Filter f;
    uint8_t type = r.u8();
    // An unknown filter type fails the reader, because its size is unknown and nothing after it
    // could be found.
    if (type > Filter::GradientBevel) {
        r.fail();
        return f;
    }
    f.type = Filter::Type(type);
    // The flag byte ends with a pass count: 5 bits wide, or 4 bits when an onTop bit comes before
    // it. The reader is then aligned back to a byte boundary.
    auto readFlags = [&](bool withOnTop) {
        f.inner = r.bit();
        f.knockout = r.bit();
        f.compositeSource = r.bit();
        if (withOnTop) {
            f.onTop = r.bit();
            f.passes = int(r.ubits(4));
        } else {
            f.passes = int(r.ubits(5));
        }
        r.align();
    };
    switch (f.type) {
    case Filter::DropShadow:
        f.colors = {r.rgba()};
        f.blurX = r.fixed16();
        f.blurY = r.fixed16();
        f.angle = r.fixed16();
        f.distance = r.fixed16();
        f.strength = r.fixed8();
        readFlags(false);
        break;
    case Filter::Blur:
        f.blurX = r.fixed16();
        f.blurY = r.fixed16();
        f.passes = int(r.ubits(5));
        r.align();
        break;
    case Filter::Glow:
        f.colors = {r.rgba()};
        f.blurX = r.fixed16();
        f.blurY = r.fixed16();
        f.strength = r.fixed8();
        readFlags(false);
        break;
    case Filter::Bevel: {
        Rgba shadow = r.rgba();
        Rgba highlight = r.rgba();
        f.colors = {shadow, highlight}; // in file order
        f.blurX = r.fixed16();
        f.blurY = r.fixed16();
        f.angle = r.fixed16();
        f.distance = r.fixed16();
        f.strength = r.fixed8();
        readFlags(true);
        break;
    }
    case Filter::GradientGlow:
    case Filter::GradientBevel: {
        int n = r.u8();
        // Colours and ratios are stored as two separate runs of n each, not in pairs.
        for (int i = 0; i < n && r.ok(); ++i)
            f.colors.push_back(r.rgba());
        for (int i = 0; i < n && r.ok(); ++i)
            f.ratios.push_back(r.u8());
        f.blurX = r.fixed16();
        f.blurY = r.fixed16();
        f.angle = r.fixed16();
        f.distance = r.fixed16();
        f.strength = r.fixed8();
        readFlags(true);
        break;
    }
    case Filter::Convolution: {
        f.matrixX = r.u8();
        f.matrixY = r.u8();
        f.divisor = r.f32();
        f.bias = r.f32();
        // The kernel holds matrixX * matrixY floats; the loop stops once the reader fails, so a
        // damaged size cannot run past the data.
        int n = f.matrixX * f.matrixY;
        for (int i = 0; i < n && r.ok(); ++i)
            f.matrix.push_back(r.f32());
        f.defaultColor = r.rgba();
        // Six bits are skipped before the clamp and preserveAlpha bits, then the reader is
        // aligned.
        r.ubits(6);
        f.clamp = r.bit();
        f.preserveAlpha = r.bit();
        r.align();
        break;
    }
    case Filter::ColorMatrix:
        // The colour matrix is always 20 floats.
        for (int i = 0; i < 20 && r.ok(); ++i)
            f.matrix.push_back(r.f32());
        break;
    }
    return f;
}

std::vector<ClipAction> readClipActions(SwfReader &r)
{
    std::vector<ClipAction> out;
    const bool narrow = r.swfVersion() <= 5; // event flags were 16 bits wide before version 6
    auto events = [&]() -> uint32_t { return narrow ? r.u16() : r.u32(); };
    // The reserved word and the union of all event flags come first; both are read only to step
    // past them.
    r.u16(); // reserved
    events(); // all events together
    while (r.ok()) {
        ClipAction a;
        a.events = events();
        // An event word of zero marks the end of the list.
        if (a.events == 0 || !r.ok())
            break;
        uint32_t size = r.u32();
        // The body is read through a sub-reader of the declared size, so the outer reader moves
        // past the whole action however much of the body is used.
        SwfReader body = r.sub(size);
        if (!narrow && (a.events & 0x00020000)) // key press: the key code leads the actions
            a.keyCode = body.u8();
        a.code = body.rest();
        if (r.ok())
            out.push_back(std::move(a));
    }
    return out;
}

} // namespace

bool readDefineFont1(SwfReader &r, FontDef &font)
{
    font.version = 1;
    font.emSquare = 1024;
    size_t tableStart = r.pos();
    uint16_t first = r.u16();
    // The offset table comes right before the first glyph, and each entry is 2 bytes, so the first
    // offset divided by 2 is the glyph count: a first offset of 20 means 10 glyphs.
    size_t count = first / 2;
    std::vector<uint32_t> offsets;
    if (count > 0) {
        offsets.push_back(first);
        for (size_t i = 1; i < count && r.ok(); ++i)
            offsets.push_back(r.u16());
    }
    if (!r.ok())
        return false;
    // There is no code table here, so the last glyph runs to the end of the tag.
    readGlyphs(r, tableStart, offsets, r.size(), font);
    return r.ok();
}

bool readDefineFont23(SwfReader &r, int fontVersion, FontDef &font)
{
    font.version = fontVersion;
    // DefineFont3 outlines use an em square 20 times finer than older fonts, at 20480 units
    // instead of 1024.
    font.emSquare = fontVersion >= 3 ? 20480 : 1024;
    uint8_t flags = r.u8();
    font.hasLayout = flags & 0x80;
    font.smallText = flags & 0x20;
    const bool wideOffsets = flags & 0x08;
    const bool wideCodes = flags & 0x04;
    font.italic = flags & 0x02;
    font.bold = flags & 0x01;
    r.u8(); // language code
    font.name = r.fixedString(r.u8());
    uint16_t count = r.u16();
    size_t tableStart = r.pos();
    std::vector<uint32_t> offsets;
    for (uint16_t i = 0; i < count && r.ok(); ++i)
        offsets.push_back(wideOffsets ? r.u32() : r.u16());
    const size_t offsetSize = wideOffsets ? 4 : 2;
    // Fonts without glyphs sometimes leave the code table offset out.
    uint32_t codeTableOffset = 0;
    // With no glyphs, the code table offset is read only if enough bytes remain for it and, with
    // layout, for the 8 bytes of ascent, descent, leading and kerning count.
    bool haveCodeOffset = count > 0 || r.remaining() >= offsetSize + (font.hasLayout ? 8 : 0);
    if (haveCodeOffset)
        codeTableOffset = wideOffsets ? r.u32() : r.u16();
    if (!r.ok())
        return false;
    // Glyph outlines end where the code table begins; an offset past the tag rejects the whole
    // font.
    size_t codesAt = haveCodeOffset ? tableStart + codeTableOffset : r.pos();
    if (codesAt > r.size())
        return false;
    readGlyphs(r, tableStart, offsets, codesAt, font);
    // The seek makes code reading independent of how far the glyph parsing advanced.
    r.seek(codesAt);
    for (uint16_t i = 0; i < count && r.ok(); ++i)
        font.codes.push_back(wideCodes ? r.u16() : r.u8());
    if (font.hasLayout) {
        font.ascent = r.s16();
        font.descent = r.s16();
        font.leading = r.s16();
        for (uint16_t i = 0; i < count && r.ok(); ++i)
            font.advances.push_back(r.s16());
        for (uint16_t i = 0; i < count && r.ok(); ++i)
            r.rect(); // glyph bounds: the outlines give them
        uint16_t kerningCount = r.u16();
        for (uint16_t i = 0; i < kerningCount && r.ok(); ++i) {
            FontDef::Kerning k;
            k.left = wideCodes ? r.u16() : r.u8();
            k.right = wideCodes ? r.u16() : r.u8();
            k.adjust = r.s16();
            if (r.ok())
                font.kerning.push_back(k);
        }
        // Layout tables are sometimes cut short; glyphs and codes are what matter.
        return true;
    }
    return r.ok();
}

void readDefineFontInfo(SwfReader &r, int infoVersion, FontDef &font)
{
    // The name is read first but stored only after the flags have read successfully, so a
    // truncated tag leaves the font unchanged.
    QString name = r.fixedString(r.u8());
    uint8_t flags = r.u8();
    if (infoVersion >= 2)
        r.u8(); // language code
    // Info version 2 always uses 16-bit codes; version 1 uses them only when its flag bit is set.
    const bool wideCodes = infoVersion >= 2 || (flags & 0x01);
    if (!r.ok())
        return;
    font.name = name;
    font.smallText = flags & 0x20;
    font.italic = flags & 0x04;
    font.bold = flags & 0x02;
    std::vector<uint16_t> codes;
    // One code is read per glyph already in the font, so the font's glyphs must have been read
    // before this call. The new list replaces any existing codes.
    for (size_t i = 0; i < font.glyphs.size() && r.ok(); ++i) {
        uint16_t c = wideCodes ? r.u16() : r.u8();
        if (r.ok())
            codes.push_back(c);
    }
    font.codes = std::move(codes);
}

bool readDefineText(SwfReader &r, int textVersion, StaticTextDef &text)
{
    text.version = textVersion;
    text.bounds = r.rect();
    text.matrix = r.matrix();
    int glyphBits = r.u8();
    int advanceBits = r.u8();
    // Glyph index and advance fields wider than 32 bits are rejected.
    if (glyphBits > 32 || advanceBits > 32)
        return false;
    uint16_t height = 0;
    while (r.ok()) {
        uint8_t flags = r.u8();
        // A zero flag byte ends the list of text records.
        if (flags == 0 || !r.ok())
            break;
        TextRecord rec;
        if (flags & 0x08)
            rec.fontId = r.u16();
        if (flags & 0x04)
            rec.color = textVersion >= 2 ? r.rgba() : r.rgb();
        if (flags & 0x01)
            rec.xOffset = r.s16();
        if (flags & 0x02)
            rec.yOffset = r.s16();
        if (flags & 0x08)
            height = r.u16();
        // The height travels with the font; records that keep the font keep it too.
        rec.height = height;
        uint8_t count = r.u8();
        for (int i = 0; i < count && r.ok(); ++i) {
            GlyphEntry g;
            g.index = r.ubits(glyphBits);
            g.advance = r.sbits(advanceBits);
            rec.glyphs.push_back(g);
        }
        // The glyph entries are packed as bits; each record starts on a byte boundary.
        r.align();
        if (r.ok())
            text.records.push_back(std::move(rec));
    }
    return r.ok();
}

bool readDefineEditText(SwfReader &r, EditTextDef &e)
{
    e.bounds = r.rect();
    uint8_t f1 = r.u8();
    uint8_t f2 = r.u8();
    const bool hasText = f1 & 0x80;
    e.wordWrap = f1 & 0x40;
    e.multiline = f1 & 0x20;
    e.password = f1 & 0x10;
    e.readOnly = f1 & 0x08;
    const bool hasColor = f1 & 0x04;
    const bool hasMaxLength = f1 & 0x02;
    const bool hasFont = f1 & 0x01;
    const bool hasFontClass = f2 & 0x80;
    e.autoSize = f2 & 0x40;
    const bool hasLayout = f2 & 0x20;
    e.noSelect = f2 & 0x10;
    e.border = f2 & 0x08;
    // The border flag also turns on the background.
    e.background = e.border;
    e.html = f2 & 0x02;
    e.useOutlines = f2 & 0x01;
    if (hasFont)
        e.fontId = r.u16();
    if (hasFontClass)
        e.fontClass = r.string();
    // The height is present when either a font id or a font class was given.
    if (hasFont || hasFontClass)
        e.fontHeight = r.u16();
    if (hasColor)
        e.color = r.rgba();
    if (hasMaxLength)
        e.maxLength = r.u16();
    if (hasLayout) {
        e.align = r.u8();
        e.leftMargin = r.u16();
        e.rightMargin = r.u16();
        e.indent = r.s16();
        e.leading = r.s16();
    }
    // The variable name is always present; initial text follows only when its flag is set.
    e.variableName = r.string();
    if (hasText)
        e.initialText = r.string();
    return r.ok();
}

std::vector<Filter> readFilterList(SwfReader &r)
{
    std::vector<Filter> out;
    int n = r.u8();
    for (int i = 0; i < n && r.ok(); ++i) {
        Filter f = readFilter(r);
        // A filter that fails to read is dropped, and the loop then ends.
        if (r.ok())
            out.push_back(std::move(f));
    }
    return out;
}

bool readDefineButton(SwfReader &r, int buttonVersion, ButtonDef &b)
{
    b.version = buttonVersion;
    size_t actionsAt = 0;
    if (buttonVersion >= 2) {
        b.trackAsMenu = r.u8() & 0x01;
        size_t offsetFieldAt = r.pos();
        uint16_t off = r.u16();
        // The action offset is measured from the position of the offset field itself; 0 means the
        // button has no conditional actions.
        actionsAt = off ? offsetFieldAt + off : 0;
    }
    while (r.ok()) {
        uint8_t flags = r.u8();
        // A zero flag byte ends the list of character records.
        if (flags == 0 || !r.ok())
            break;
        ButtonRecord rec;
        rec.stateHitTest = flags & 0x08;
        rec.stateDown = flags & 0x04;
        rec.stateOver = flags & 0x02;
        rec.stateUp = flags & 0x01;
        rec.characterId = r.u16();
        rec.depth = r.u16();
        rec.matrix = r.matrix();
        if (buttonVersion >= 2) {
            // Only DefineButton2 records carry a colour transform and, when their flags say so,
            // filters and a blend mode.
            rec.colorTransform = r.cxform(true);
            if (flags & 0x10)
                rec.filters = readFilterList(r);
            if (flags & 0x20)
                rec.blendMode = toBlendMode(r.u8());
        }
        if (r.ok())
            b.records.push_back(std::move(rec));
    }
    if (!r.ok())
        return false;
    if (buttonVersion < 2) {
        ButtonCondAction a;
        a.conditions = 0x0008; // released inside: the only event of a DefineButton
        // All bytes after the records form one action list.
        a.code = r.rest();
        if (!a.code.isEmpty())
            b.actions.push_back(std::move(a));
        return true;
    }
    if (actionsAt == 0)
        return true;
    // An offset outside the range from here to the end of the tag is ignored, and reading
    // continues from the end of the records.
    if (actionsAt >= r.pos() && actionsAt <= r.size())
        r.seek(actionsAt);
    while (r.ok() && !r.atEnd()) {
        uint16_t size = r.u16();
        ButtonCondAction a;
        a.conditions = r.u16();
        // The last record says size 0 and runs to the end of the tag.
        a.code = size == 0 ? r.rest() : r.bytes(size >= 4 ? size - 4 : 0);
        if (!r.ok())
            break;
        b.actions.push_back(std::move(a));
        if (size == 0)
            break;
    }
    return true; // damaged actions after intact records still leave a usable button
}

bool readPlaceObject(SwfReader &r, int version, PlaceObject &p)
{
    p.version = version;
    if (version == 1) {
        p.characterId = r.u16();
        p.depth = r.u16();
        p.matrix = r.matrix();
        // The colour transform is optional in PlaceObject; it is read only when bytes remain.
        if (!r.atEnd())
            p.colorTransform = r.cxform(false);
        return r.ok();
    }
    uint16_t flags = r.u8();
    if (version >= 3)
        flags |= uint16_t(r.u8()) << 8;
    p.isMove = flags & 0x0001;
    p.depth = r.u16();
    // The optional fields are read in file order, so the class name must come before the character
    // id.
    if (version >= 3 && (flags & 0x0800))
        p.className = r.string();
    if (flags & 0x0002)
        p.characterId = r.u16();
    if (flags & 0x0004)
        p.matrix = r.matrix();
    if (flags & 0x0008)
        p.colorTransform = r.cxform(true);
    if (flags & 0x0010)
        p.ratio = r.u16();
    if (flags & 0x0020)
        p.name = r.string();
    if (flags & 0x0040)
        p.clipDepth = r.u16();
    if (version >= 3) {
        if (flags & 0x0100)
            p.filters = readFilterList(r);
        if (flags & 0x0200)
            p.blendMode = toBlendMode(r.u8());
        if (flags & 0x0400)
            p.cacheAsBitmap = r.u8() != 0;
        if (flags & 0x2000)
            p.visible = r.u8() != 0;
        if (flags & 0x4000)
            p.backgroundColor = r.rgba();
    }
    // An error in any field before the clip actions rejects the whole placement.
    if (!r.ok())
        return false;
    if (flags & 0x0080) {
        // Clip actions come last: a damaged list still leaves a usable placement.
        p.clipActions = readClipActions(r);
    }
    return true;
}

SoundInfo readSoundInfo(SwfReader &r)
{
    SoundInfo info;
    // Each low flag bit marks whether an optional field is present, and the fields appear in bit
    // order.
    uint8_t flags = r.u8();
    info.syncStop = flags & 0x20;
    info.syncNoMultiple = flags & 0x10;
    if (flags & 0x01)
        info.inPoint = r.u32();
    if (flags & 0x02)
        info.outPoint = r.u32();
    if (flags & 0x04)
        info.loopCount = r.u16();
    if (flags & 0x08) {
        int n = r.u8();
        // The envelope has n points, each holding a 32-bit position and left and right levels.
        for (int i = 0; i < n && r.ok(); ++i) {
            SoundInfo::EnvelopePoint p;
            p.pos44 = r.u32();
            p.left = r.u16();
            p.right = r.u16();
            info.envelope.push_back(p);
        }
    }
    return info;
}

SoundStreamHead readSoundStreamHead(SwfReader &r)
{
    SoundStreamHead h;
    r.u8(); // the playback format the author asked for; the stream format below is the truth
    uint8_t b = r.u8();
    // The stream format byte packs, from the top, a 4-bit format, a 2-bit rate code, a sample-size
    // bit and a stereo bit.
    h.format = b >> 4;
    h.rate = (b >> 2) & 3;
    h.is16Bit = b & 0x02;
    h.stereo = b & 0x01;
    h.samplesPerBlock = r.u16();
    // Format 2 streams may carry a latency seek; it is read only if 2 bytes remain.
    if (h.format == 2 && r.remaining() >= 2)
        h.latencySeek = r.s16();
    return h;
}

} // namespace flash::swf
