// A small SWF writer for test fixtures and example movies. It writes the movie
// model's own types (ShapeDef, PlaceObject, FontDef...), so a fixture reads the
// way the parser's result is checked.
//
//   SwfBuilder b(8);
//   b.setBackgroundColor({255, 255, 255})
//    .defineShape(SwfBuilder::rectangle(1, {0, 2000, 0, 1000}, {255, 0, 0}))
//    .place(1, 1)
//    .showFrame();
//   QByteArray swf = b.bytes(SwfBuilder::Zlib);
#pragma once

#include "SwfModel.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace flash::testing {

// Little-endian bytes and most-significant-first bit fields, as SWF stores them.
class BitWriter {
public:
    void u8(uint8_t v);
    void u16(uint16_t v);
    void u32(uint32_t v);
    void s16(int16_t v) { u16(uint16_t(v)); }
    void fixed8(double v);  // 8.8
    void fixed16(double v); // 16.16
    void f32(float v);
    void encodedU32(uint32_t v);
    void ubits(uint32_t v, int n);
    void sbits(int32_t v, int n);
    void align(); // pads the current byte with zero bits
    void bytes(const QByteArray &b);
    void string(const QString &s); // UTF-8, NUL-terminated

    void rect(const Rect &r);
    void matrix(const Matrix &m);
    void cxform(const ColorTransform &t, bool withAlpha);
    void rgb(const Rgba &c);
    void rgba(const Rgba &c);

    QByteArray data(); // aligns first
    qsizetype size() const { return m_out.size(); }

    static int signedBits(int32_t v);   // bits a signed field needs for v
    static int unsignedBits(uint32_t v); // bits an unsigned field needs for v

private:
    QByteArray m_out;
    uint8_t m_bits = 0;
    int m_bitCount = 0;
};

// Builds shape records with an absolute pen: moveTo/lineTo/curveTo take
// positions in twips and store the relative deltas SWF wants.
class ShapePen {
public:
    ShapePen &moveTo(int32_t x, int32_t y);
    ShapePen &fill0(uint32_t style);
    ShapePen &fill1(uint32_t style);
    ShapePen &line(uint32_t style);
    ShapePen &newStyles(std::vector<FillStyle> fills, std::vector<LineStyle> lines);
    ShapePen &lineTo(int32_t x, int32_t y);
    ShapePen &curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y);
    // A closed rectangle path starting at its top-left corner.
    ShapePen &rect(const Rect &r);

    std::vector<ShapeRecord> records;

private:
    ShapeRecord &styleChange();
    int32_t m_x = 0, m_y = 0;
};

class SwfBuilder {
public:
    enum Compression { None, Zlib, Lzma };
    enum LosslessFormat { Colormap8 = 3, Rgb15 = 4, Rgb24 = 5 };

    explicit SwfBuilder(int version = 10, Rect frameSize = {0, 11000, 0, 8000},
                        double frameRate = 24);

    // ---- the file
    // The header's frame count; by default the number of showFrame() calls.
    SwfBuilder &setFrameCount(uint16_t count);
    // The whole file, with an End tag appended.
    QByteArray bytes(Compression compression = None) const;
    // The tag stream so far (no header, no End): what a sprite holds.
    const QByteArray &tags() const { return m_tags; }
    int version() const { return m_version; }
    int showFrameCount() const { return m_frames; }

    // ---- any tag, as given (for tags without a method, and for damaged fixtures)
    SwfBuilder &tag(uint16_t code, const QByteArray &body, bool forceLongLength = false);

    // ---- control tags
    SwfBuilder &showFrame();
    SwfBuilder &setBackgroundColor(const Rgba &color);
    SwfBuilder &fileAttributes(bool as3, bool useNetwork = false);
    // place.version picks PlaceObject 1, 2 or 3; optionals that are set are written.
    SwfBuilder &placeObject(const PlaceObject &place);
    // PlaceObject2 of a character at a depth, optionally with a matrix.
    SwfBuilder &place(uint16_t characterId, uint16_t depth,
                      std::optional<Matrix> matrix = std::nullopt);
    // PlaceObject2 that moves what is at depth.
    SwfBuilder &move(uint16_t depth, const Matrix &matrix);
    // RemoveObject2, or RemoveObject (1) when characterId is given.
    SwfBuilder &removeObject(uint16_t depth, std::optional<uint16_t> characterId = std::nullopt);
    SwfBuilder &frameLabel(const QString &label, bool namedAnchor = false);
    SwfBuilder &doAction(const QByteArray &code);
    SwfBuilder &doInitAction(uint16_t spriteId, const QByteArray &code);
    SwfBuilder &exportAssets(const std::map<QString, uint16_t> &names);

    // ---- characters
    // shape.version (1..4) picks the tag; id, bounds, styles and records are written.
    SwfBuilder &defineShape(const ShapeDef &shape);
    // morph.version 1 or 2.
    SwfBuilder &defineMorphShape(const MorphShapeDef &morph);
    // The inner builder's tags become the sprite's; frame count = its showFrame() calls.
    SwfBuilder &defineSprite(uint16_t id, const SwfBuilder &sprite);
    // version 1 or 2. Lossless2 stores premultiplied colours, which is what a
    // Format_ARGB32_Premultiplied image holds; Colormap8 needs at most 256 colours.
    SwfBuilder &defineBitsLossless(uint16_t id, const QImage &image, int version = 2,
                                   LosslessFormat format = Rgb24);
    // Pixel data as stored (before compression), for hostile or hand-made bitmaps.
    SwfBuilder &defineBitsLosslessRaw(uint16_t id, int version, LosslessFormat format,
                                      uint16_t width, uint16_t height,
                                      const QByteArray &uncompressed, int paletteSize = 0);
    SwfBuilder &jpegTables(const QByteArray &tables);
    SwfBuilder &defineBits(uint16_t id, const QByteArray &jpegWithoutTables);
    // JPEG, PNG or GIF bytes.
    SwfBuilder &defineBitsJpeg2(uint16_t id, const QByteArray &image);
    // alpha: width*height bytes, compressed here.
    SwfBuilder &defineBitsJpeg3(uint16_t id, const QByteArray &jpeg, const QByteArray &alpha);
    // font.version 2 or 3 picks DefineFont2/DefineFont3; 1 writes DefineFont
    // (glyph outlines only) followed by DefineFontInfo (name, style, codes).
    SwfBuilder &defineFont(uint16_t id, const FontDef &font);
    // text.version 1 or 2 picks DefineText/DefineText2.
    SwfBuilder &defineText(uint16_t id, const StaticTextDef &text);
    SwfBuilder &defineEditText(uint16_t id, const EditTextDef &edit);
    SwfBuilder &defineButton2(uint16_t id, const ButtonDef &button);

    // ---- helpers for fixtures
    static QByteArray zlibCompress(const QByteArray &data);
    static FillStyle solidFill(const Rgba &color);
    static LineStyle solidLine(uint16_t width, const Rgba &color);
    // A DefineShape3 rectangle filled with one colour.
    static ShapeDef rectangle(uint16_t id, const Rect &r, const Rgba &color);
    static Matrix translate(double x, double y) { return {1, 0, 0, 1, x, y}; }

private:
    void writeFillStyle(BitWriter &w, const FillStyle &f, int shapeVersion) const;
    void writeLineStyle(BitWriter &w, const LineStyle &l, int shapeVersion) const;
    void writeStyles(BitWriter &w, const std::vector<FillStyle> &fills,
                     const std::vector<LineStyle> &lines, int shapeVersion) const;
    void writeRecords(BitWriter &w, const std::vector<ShapeRecord> &records, size_t nFills,
                      size_t nLines, int shapeVersion) const;
    void writeFilters(BitWriter &w, const std::vector<Filter> &filters) const;

    int m_version;
    Rect m_frameSize;
    double m_frameRate;
    std::optional<uint16_t> m_frameCount;
    int m_frames = 0;
    QByteArray m_tags;
};

// A movie model of one frame whose only command runs `code` (no file in between).
std::shared_ptr<Movie> scriptMovie(const QByteArray &code, uint8_t version, Rect frameSize);

} // namespace flash::testing
