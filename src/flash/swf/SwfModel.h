// The movie model: what the parser makes of an SWF file and what the timeline
// and the renderer read. Plain data; coordinates are in twips (1/20 pixel)
// unless a field says otherwise.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <deque>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace flash {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba &) const = default;
};

struct Rect { // twips
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    int32_t width() const { return xMax - xMin; }
    int32_t height() const { return yMax - yMin; }
    bool operator==(const Rect &) const = default;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty  (tx, ty in twips)
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Matrix operator*(const Matrix &inner) const // this applied after inner
    {
        Matrix m;
        m.a = a * inner.a + c * inner.b;
        m.b = b * inner.a + d * inner.b;
        m.c = a * inner.c + c * inner.d;
        m.d = b * inner.c + d * inner.d;
        m.tx = a * inner.tx + c * inner.ty + tx;
        m.ty = b * inner.tx + d * inner.ty + ty;
        return m;
    }
    bool operator==(const Matrix &) const = default;
};

// result = clamp(channel * mul + add); mul 1.0 = unchanged, add in 0..255 units.
struct ColorTransform {
    double rMul = 1, gMul = 1, bMul = 1, aMul = 1;
    double rAdd = 0, gAdd = 0, bAdd = 0, aAdd = 0;
    ColorTransform operator*(const ColorTransform &inner) const // this applied after inner
    {
        ColorTransform t;
        t.rMul = rMul * inner.rMul; t.gMul = gMul * inner.gMul;
        t.bMul = bMul * inner.bMul; t.aMul = aMul * inner.aMul;
        t.rAdd = rAdd + rMul * inner.rAdd; t.gAdd = gAdd + gMul * inner.gAdd;
        t.bAdd = bAdd + bMul * inner.bAdd; t.aAdd = aAdd + aMul * inner.aAdd;
        return t;
    }
    bool isIdentity() const
    {
        return rMul == 1 && gMul == 1 && bMul == 1 && aMul == 1 && rAdd == 0 && gAdd == 0 &&
               bAdd == 0 && aAdd == 0;
    }
    bool operator==(const ColorTransform &) const = default;
};

// ---------------------------------------------------------------- styles
struct GradientRecord {
    uint8_t ratio = 0;
    Rgba color;
};

struct Gradient {
    enum Spread : uint8_t { Pad = 0, Reflect = 1, Repeat = 2 };
    enum Interpolation : uint8_t { NormalRgb = 0, LinearRgb = 1 };
    Spread spread = Pad;
    Interpolation interpolation = NormalRgb;
    std::vector<GradientRecord> records;
    double focalPoint = 0; // -1..1, focal radial gradients only
};

struct FillStyle {
    enum Type : uint8_t {
        Solid = 0x00,
        LinearGradient = 0x10,
        RadialGradient = 0x12,
        FocalRadialGradient = 0x13,
        RepeatingBitmap = 0x40,
        ClippedBitmap = 0x41,
        NonSmoothedRepeatingBitmap = 0x42,
        NonSmoothedClippedBitmap = 0x43,
    };
    Type type = Solid;
    Rgba color;            // Solid
    Matrix matrix;         // gradients: maps the -16384..16384 gradient square; bitmaps: twips per pixel (20 = 1:1)
    Gradient gradient;     // gradients
    uint16_t bitmapId = 0; // bitmaps; 0xFFFF means none
    // Bitmaps of a script's drawing (beginBitmapFill): shown instead of
    // bitmapId; the pixels are the BitmapData's own, so they may change.
    std::shared_ptr<const QImage> image;
};

struct LineStyle {
    enum Cap : uint8_t { RoundCap = 0, NoCap = 1, SquareCap = 2 };
    enum Join : uint8_t { RoundJoin = 0, BevelJoin = 1, MiterJoin = 2 };
    uint16_t width = 0; // twips
    Rgba color;
    Cap startCap = RoundCap, endCap = RoundCap;
    Join join = RoundJoin;
    double miterLimit = 3;
    bool noHScale = false, noVScale = false, pixelHinting = false, noClose = false;
    bool hasFill = false;
    FillStyle fill; // when hasFill (LineStyle2 with a fill)
};

// ---------------------------------------------------------------- shapes
// Shape records as stored: an edge soup with a fill style on each side of an edge.
// Style indices are 1-based into the current style arrays; 0 means none.
struct ShapeRecord {
    enum Kind : uint8_t { StyleChange, StraightEdge, CurvedEdge };
    Kind kind = StyleChange;
    // StyleChange
    bool hasMove = false;
    int32_t moveX = 0, moveY = 0; // absolute
    bool hasFill0 = false, hasFill1 = false, hasLine = false;
    uint32_t fill0 = 0, fill1 = 0, line = 0;
    bool hasNewStyles = false; // new style arrays replace the current ones from here on
    std::vector<FillStyle> newFills;
    std::vector<LineStyle> newLines;
    // StraightEdge: (dx, dy); CurvedEdge: control (cdx, cdy), anchor (adx, ady), all relative
    int32_t dx = 0, dy = 0;
    int32_t cdx = 0, cdy = 0, adx = 0, ady = 0;
};

struct ShapeDef {
    uint16_t id = 0;
    int version = 1; // DefineShape 1..4
    Rect bounds;
    Rect edgeBounds; // DefineShape4 only
    bool usesNonScalingStrokes = false, usesScalingStrokes = false;
    // DefineShape4 UsesFillWindingRule: fills use the non-zero rule instead of even-odd.
    bool nonZeroWinding = false;
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    std::vector<ShapeRecord> records;
};

struct MorphFillStyle {
    FillStyle start, end; // same type; gradients have the same number of records
};

struct MorphLineStyle {
    LineStyle start, end;
};

struct MorphShapeDef {
    uint16_t id = 0;
    int version = 1;
    Rect startBounds, endBounds;
    std::vector<MorphFillStyle> fills;
    std::vector<MorphLineStyle> lines;
    std::vector<ShapeRecord> startRecords, endRecords;
};

// The shape a morph shows at ratio 0..65535.
ShapeDef morphShapeAt(const MorphShapeDef &morph, uint16_t ratio);

// ---------------------------------------------------------------- filters, blends
struct Filter {
    enum Type : uint8_t {
        DropShadow = 0, Blur = 1, Glow = 2, Bevel = 3, GradientGlow = 4, Convolution = 5,
        ColorMatrix = 6, GradientBevel = 7
    };
    Type type = Blur;
    std::vector<Rgba> colors;     // shadow/glow/highlight; gradient colours
    std::vector<uint8_t> ratios;  // gradient filters
    double blurX = 0, blurY = 0;  // pixels
    double angle = 0;             // radians
    double distance = 0;          // pixels
    double strength = 1;
    bool inner = false, knockout = false, compositeSource = true, onTop = false;
    int passes = 1;
    std::vector<float> matrix;    // colour matrix (20) or convolution (matrixX*matrixY)
    int matrixX = 0, matrixY = 0;
    float divisor = 1, bias = 0;
    Rgba defaultColor;
    bool clamp = true, preserveAlpha = true;
};

enum class BlendMode : uint8_t {
    Normal = 1, Layer = 2, Multiply = 3, Screen = 4, Lighten = 5, Darken = 6, Difference = 7,
    Add = 8, Subtract = 9, Invert = 10, Alpha = 11, Erase = 12, Overlay = 13, HardLight = 14
};

// ---------------------------------------------------------------- actions
struct ActionBlock {
    QByteArray code;            // raw AVM1 bytecode
    uint16_t initSpriteId = 0;  // DoInitAction target; 0 for DoAction
};

// Clip event flags as PlaceObject stores them (little-endian, first byte lowest).
enum ClipEvent : uint32_t {
    ClipLoad = 0x01, ClipEnterFrame = 0x02, ClipUnload = 0x04, ClipMouseMove = 0x08,
    ClipMouseDown = 0x10, ClipMouseUp = 0x20, ClipKeyDown = 0x40, ClipKeyUp = 0x80,
    ClipData = 0x100, ClipInitialize = 0x200, ClipPress = 0x400, ClipRelease = 0x800,
    ClipReleaseOutside = 0x1000, ClipRollOver = 0x2000, ClipRollOut = 0x4000,
    ClipDragOver = 0x8000, ClipDragOut = 0x10000, ClipKeyPress = 0x20000, ClipConstruct = 0x40000,
};

struct ClipAction {
    uint32_t events = 0; // ClipEvent flags
    uint8_t keyCode = 0;
    QByteArray code;
};

// ---------------------------------------------------------------- timeline tags
struct PlaceObject {
    int version = 1; // PlaceObject 1..3
    uint16_t depth = 0;
    bool isMove = false;
    std::optional<uint16_t> characterId;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<uint16_t> ratio;
    std::optional<QString> name;
    std::optional<uint16_t> clipDepth;
    std::optional<std::vector<Filter>> filters;
    std::optional<BlendMode> blendMode;
    std::optional<bool> cacheAsBitmap;
    std::optional<bool> visible;
    std::optional<Rgba> backgroundColor;
    std::optional<QString> className; // PlaceObject3 with a class name (AS3)
    std::vector<ClipAction> clipActions;
};

struct RemoveObject {
    uint16_t depth = 0;
    std::optional<uint16_t> characterId; // RemoveObject (1)
};

struct SoundInfo {
    bool syncStop = false, syncNoMultiple = false;
    std::optional<uint32_t> inPoint, outPoint;
    uint16_t loopCount = 1;
    struct EnvelopePoint { uint32_t pos44; uint16_t left, right; };
    std::vector<EnvelopePoint> envelope;
};

struct StartSound {
    uint16_t soundId = 0;
    QString className; // StartSound2
    SoundInfo info;
};

// One control tag of a frame, in file order.
struct FrameCommand {
    enum Kind : uint8_t { Place, Remove, DoAction, StartSoundCmd, StopAllSounds };
    Kind kind = Place;
    PlaceObject place;
    RemoveObject remove;
    ActionBlock action;
    StartSound sound;
};

struct Frame {
    // A deque: a frame may hold millions of commands, and a vector's doubling
    // would take up to three times their size while it grows.
    std::deque<FrameCommand> commands;
    std::vector<QString> labels; // FrameLabel tags of this frame (named anchors included)
    QByteArray soundStreamBlock; // raw SoundStreamBlock data of this frame, if any
    // Closed by a ShowFrame. A trailing frame without one is still entered,
    // but its timeline never wraps round after it.
    bool complete = true;
};

struct Scene {
    uint32_t offset = 0; // 0-based frame index where the scene starts
    QString name;
};

struct SoundStreamHead {
    uint8_t format = 0, rate = 0; // rate code 0..3 = 5.5, 11, 22, 44 kHz
    bool is16Bit = true, stereo = false;
    uint16_t samplesPerBlock = 0;
    int16_t latencySeek = 0;
};

// ---------------------------------------------------------------- characters
struct CharacterDef;
using CharacterPtr = std::shared_ptr<const CharacterDef>;

struct SpriteDef {
    uint16_t frameCount = 0;
    std::vector<Frame> frames;
    std::optional<SoundStreamHead> streamHead;
    // The sprite's tags closed with an End tag. Without one (a cut-off or
    // hand-made sprite) its timeline stops at its last frame instead of looping.
    bool endTagSeen = true;
};

struct BitmapDef {
    QImage image; // decoded, Format_ARGB32_Premultiplied
};

struct GlyphEntry {
    uint32_t index = 0;
    int32_t advance = 0; // twips
};

struct TextRecord {
    std::optional<uint16_t> fontId;
    std::optional<Rgba> color;
    std::optional<int32_t> xOffset, yOffset;
    uint16_t height = 0; // twips
    std::vector<GlyphEntry> glyphs;
};

struct StaticTextDef {
    int version = 1; // DefineText 1 or 2 (2 has alpha)
    Rect bounds;
    Matrix matrix;
    std::vector<TextRecord> records;
};

struct FontDef {
    int version = 1;     // DefineFont 1..3
    QString name;
    bool bold = false, italic = false, smallText = false, hasLayout = false;
    // Glyph outlines: records with fill style 1 = the glyph, in EM units where
    // emSquare units are one em (1024 for DefineFont/DefineFont2, 20480 for DefineFont3).
    std::vector<std::vector<ShapeRecord>> glyphs;
    double emSquare = 1024;
    std::vector<uint16_t> codes; // code point of each glyph
    int16_t ascent = 0, descent = 0, leading = 0;
    std::vector<int16_t> advances;
    struct Kerning { uint16_t left, right; int16_t adjust; };
    std::vector<Kerning> kerning;
};

struct EditTextDef {
    Rect bounds;
    bool wordWrap = false, multiline = false, password = false, readOnly = false;
    bool autoSize = false, noSelect = false, border = false, html = false, useOutlines = false;
    std::optional<uint16_t> fontId;
    QString fontClass;
    uint16_t fontHeight = 240; // twips
    std::optional<Rgba> color;
    std::optional<uint16_t> maxLength;
    uint8_t align = 0; // 0 left, 1 right, 2 centre, 3 justify
    uint16_t leftMargin = 0, rightMargin = 0;
    int32_t indent = 0; // signed in the tag; scripts may set more than 16 bits hold
    int16_t leading = 0;
    QString variableName;
    std::optional<QString> initialText;
    // What scripts may change apart from `border` (TextField.background,
    // backgroundColor, borderColor). The tag has only the border flag, which
    // stands for a white background inside a black border, so a parsed field
    // has its background exactly when it has its border.
    bool background = false;
    Rgba backgroundColor{255, 255, 255, 255};
    Rgba borderColor{0, 0, 0, 255};
    // Set by scripts only: how an autosized field keeps its place (1 left,
    // 2 right, 3 centre; the tag's flag reads as left) and whether runs of
    // white space in HTML collapse.
    uint8_t autoSizeMode = 0;
    bool condenseWhite = false;
};

struct ButtonRecord {
    bool stateUp = false, stateOver = false, stateDown = false, stateHitTest = false;
    uint16_t characterId = 0;
    uint16_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    std::vector<Filter> filters;
    BlendMode blendMode = BlendMode::Normal;
};

struct ButtonCondAction {
    uint16_t conditions = 0; // as stored (DefineButton2); DefineButton 1 uses OverDownToOverUp
    QByteArray code;
};

struct ButtonDef {
    int version = 1;
    bool trackAsMenu = false;
    std::vector<ButtonRecord> records;
    std::vector<ButtonCondAction> actions;
    // DefineButtonSound: what plays on each state change (soundId 0 = none),
    // in the tag's order: over-up to idle, idle to over-up, over-up to
    // over-down, over-down to over-up.
    struct StateSound {
        uint16_t soundId = 0;
        SoundInfo info;
    };
    StateSound sounds[4];
};

struct SoundDef {
    uint8_t format = 0, rate = 0;
    bool is16Bit = true, stereo = false;
    uint32_t sampleCount = 0;
    QByteArray data;
};

struct VideoStreamDef {
    uint16_t numFrames = 0, width = 0, height = 0;
    uint8_t deblocking = 0, codec = 0;
    bool smoothing = false;
    std::map<uint16_t, QByteArray> frames; // VideoFrame tags by frame number
};

struct CharacterDef {
    enum Kind : uint8_t {
        Shape, MorphShape, Bitmap, Font, StaticText, EditText, Sprite, Button, Sound, Video,
        BinaryData
    };
    Kind kind = Shape;
    uint16_t id = 0;
    // 1-based root frame whose tags define it (0 for models built in code).
    // Players fill their dictionary frame by frame as the root reaches each
    // one, so a placement in an earlier frame finds nothing.
    uint32_t definedInFrame = 0;
    // Exactly the member that belongs to kind is filled.
    std::shared_ptr<ShapeDef> shape;
    std::shared_ptr<MorphShapeDef> morph;
    std::shared_ptr<BitmapDef> bitmap;
    std::shared_ptr<FontDef> font;
    std::shared_ptr<StaticTextDef> text;
    std::shared_ptr<EditTextDef> editText;
    std::shared_ptr<SpriteDef> sprite;
    std::shared_ptr<ButtonDef> button;
    std::shared_ptr<SoundDef> sound;
    std::shared_ptr<VideoStreamDef> video;
    QByteArray binary;
};

// ---------------------------------------------------------------- the movie
struct Movie {
    // Header
    char signature = 'F'; // 'F', 'C' or 'Z'
    uint8_t version = 0;
    uint32_t declaredLength = 0; // file length as the header states it
    Rect frameSize;
    double frameRate = 12;  // frames per second (8.8 fixed in the file)
    uint16_t frameCount = 0; // as declared in the header

    // FileAttributes
    bool as3 = false, useNetwork = false, hasMetadata = false, useGpu = false, useDirectBlit = false;

    std::optional<Rgba> backgroundColor;
    std::map<uint16_t, CharacterPtr> dictionary;
    std::vector<Frame> frames; // root timeline, one entry per ShowFrame (a trailing unfinished frame kept)
    std::vector<Scene> scenes;
    bool endTagSeen = true; // the root's tags closed with an End tag
    std::optional<SoundStreamHead> streamHead;
    std::map<QString, uint16_t> exports; // ExportAssets / SymbolClass names
    bool hasAs3Code = false;              // DoABC present

    // What went wrong while parsing; a damaged file still gives what could be read.
    std::vector<QString> warnings;
    // The memory the parsed movie takes, as the parser estimated it.
    int64_t parsedBytes = 0;

    const CharacterDef *character(uint16_t id) const
    {
        auto it = dictionary.find(id);
        return it == dictionary.end() ? nullptr : it->second.get();
    }
};

} // namespace flash
