// Internal to the parser: tag codes and the readers of single records, shared
// by the files that split the parser up.
#pragma once

#include "SwfParser.h"
#include "SwfReader.h"

namespace flash::swf {

namespace tag {
enum Code : uint16_t {
    End = 0, ShowFrame = 1, DefineShape = 2, PlaceObject = 4, RemoveObject = 5, DefineBits = 6,
    DefineButton = 7, JpegTables = 8, SetBackgroundColor = 9, DefineFont = 10, DefineText = 11,
    DoAction = 12, DefineFontInfo = 13, DefineSound = 14, StartSound = 15,
    DefineButtonSound = 17, SoundStreamHead = 18, SoundStreamBlock = 19,
    DefineBitsLossless = 20, DefineBitsJpeg2 = 21, DefineShape2 = 22, DefineButtonCxform = 23,
    Protect = 24, PlaceObject2 = 26, RemoveObject2 = 28, DefineShape3 = 32, DefineText2 = 33,
    DefineButton2 = 34, DefineBitsJpeg3 = 35, DefineBitsLossless2 = 36, DefineEditText = 37,
    DefineSprite = 39, FrameLabel = 43, SoundStreamHead2 = 45, DefineMorphShape = 46,
    DefineFont2 = 48, ExportAssets = 56, EnableDebugger = 58, DoInitAction = 59,
    DefineVideoStream = 60, VideoFrame = 61, DefineFontInfo2 = 62, EnableDebugger2 = 64,
    ScriptLimits = 65, FileAttributes = 69, PlaceObject3 = 70, DoAbcOld = 72,
    DefineFontAlignZones = 73, DefineFont3 = 75, SymbolClass = 76, Metadata = 77, DoAbc = 82,
    DefineShape4 = 83, DefineMorphShape2 = 84, DefineSceneAndFrameLabelData = 86,
    DefineBinaryData = 87, DefineFontName = 88, StartSound2 = 89, DefineBitsJpeg4 = 90,
};
} // namespace tag

// What the tag readers share while one file is parsed.
struct ParseState {
    Movie &movie;
    const ParseLimits &limits;
    QByteArray jpegTables;
    qint64 bitmapPixels = 0; // decoded so far, against limits.maxTotalBitmapPixels
    qint64 warningsDropped = 0;

    // What the parsed form takes, estimated as it grows; past the budget the
    // rest of the file is not read and the parse fails.
    void charge(qint64 bytes)
    {
        movie.parsedBytes += bytes;
        if (movie.parsedBytes > limits.memoryBudget)
            overrun = true;
    }
    bool overrun = false;
    bool interrupted = false;
    int tagsSincePoll = 0;

    void warn(const QString &text)
    {
        // A damaged file can repeat one fault for every tag.
        if (movie.warnings.size() >= kMaxWarnings) {
            ++warningsDropped;
            return;
        }
        charge(64 + 2 * text.size());
        movie.warnings.push_back(text);
    }
    static constexpr size_t kMaxWarnings = 200;
};

// Shapes and styles (SwfShapes.cpp). shapeVersion is 1..4 for DefineShape 1..4.
FillStyle readFillStyle(SwfReader &r, int shapeVersion);
LineStyle readLineStyle(SwfReader &r, int shapeVersion);
// A fill/line style array; counts of 0xFF extend to 16 bits from DefineShape2 on.
void readStyleArrays(SwfReader &r, int shapeVersion, std::vector<FillStyle> &fills,
                     std::vector<LineStyle> &lines);
// Records up to the end record. Glyphs and morph edges carry no new style arrays.
std::vector<ShapeRecord> readShapeRecords(SwfReader &r, int shapeVersion, bool stylesAllowed);
bool readDefineShape(SwfReader &r, int shapeVersion, ShapeDef &shape);
bool readDefineMorphShape(SwfReader &r, int morphVersion, MorphShapeDef &morph);

// Fonts, text, buttons (SwfCharacters.cpp).
bool readDefineFont1(SwfReader &r, FontDef &font);
bool readDefineFont23(SwfReader &r, int fontVersion, FontDef &font);
void readDefineFontInfo(SwfReader &r, int infoVersion, FontDef &font);
bool readDefineText(SwfReader &r, int textVersion, StaticTextDef &text);
bool readDefineEditText(SwfReader &r, EditTextDef &edit);
bool readDefineButton(SwfReader &r, int buttonVersion, ButtonDef &button);
std::vector<Filter> readFilterList(SwfReader &r);
bool readPlaceObject(SwfReader &r, int placeVersion, PlaceObject &place);
SoundInfo readSoundInfo(SwfReader &r);
SoundStreamHead readSoundStreamHead(SwfReader &r);

// Bitmaps (SwfBitmaps.cpp). tag is the tag code; r starts after the character id.
std::shared_ptr<BitmapDef> readBitmap(ParseState &state, uint16_t code, uint16_t id, SwfReader &r);
// JPEG data with the format's quirks removed (stray EOI/SOI pairs before the scan).
QByteArray cleanJpeg(const QByteArray &data);

// zlib-inflates at most maxOut bytes; false when the stream is damaged before
// maxOut bytes or its end were reached (out keeps what was inflated).
bool inflateZlib(const uint8_t *data, size_t size, qint64 maxOut, QByteArray &out);

} // namespace flash::swf
