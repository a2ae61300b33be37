// The file layer (signature, compression, header) and the tag loop that turns
// tags into characters and frames.
#include "SwfParser.h"

#include "SwfTags.h"

#include <QFile>
#include <QSet>

#include <lzma.h>
#include <zlib.h>

#include <cstring>
#include <map>

namespace flash {

using namespace swf;

namespace {

// The signature, the version byte and the little-endian declared length come before any body; an
// uncompressed body starts right after these bytes.
constexpr size_t kFileHeaderSize = 8;
// Worked: 8 + 4 + 5 = 17, so the property bytes sit at offset 12 and the compressed stream starts
// at offset 17.
constexpr size_t kLzmaHeaderSize = 17; // file header, compressed length, 5 property bytes
// Enough inflated bytes for the largest frame rectangle, frame rate and count.
constexpr qint64 kHeaderBodyBytes = 32;
// Memory ceiling handed to liblzma's decoder (256 MiB). A stream that needs more makes lzma_code
// fail, and inflateLzma then ends as damaged.
constexpr uint64_t kLzmaMemLimit = 256ULL * 1024 * 1024;

// Little-endian 32-bit read with no bounds check, so the caller must pass four readable bytes.
// Worked: the bytes 10 27 00 00 give 10000.
uint32_t le32(const char *p)
{
    const auto *u = reinterpret_cast<const uint8_t *>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

// Decodes an LZMA body as stored by "ZWS" files: they carry the five property
// bytes but not the 8-byte size of an .lzma header, so the header is rebuilt
// around them for liblzma's .lzma ("alone") decoder.
bool inflateLzma(const uint8_t *props, const uint8_t *data, size_t size, uint64_t knownSize,
                 qint64 maxOut, QByteArray &out)
{
    // out starts empty so that its size counts only decoded bytes; a caller sees an empty result
    // when nothing decoded.
    out.clear();
    uint8_t header[13];
    std::memcpy(header, props, 5);
    // The eight size bytes go in little-endian. UINT64_MAX fills them with 0xFF, which the .lzma
    // format reads as "size unknown, stop at the end marker".
    for (int i = 0; i < 8; ++i)
        header[5 + i] = uint8_t(knownSize >> (8 * i));
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&s, kLzmaMemLimit) != LZMA_OK)
        return false;
    struct Piece { const uint8_t *p; size_t n; };
    // The rebuilt header is fed to the decoder first, then the file's compressed bytes, as if they
    // were one stream.
    Piece pieces[2] = {{header, sizeof header}, {data, size}};
    int piece = 0;
    bool good = false;
    constexpr qint64 chunk = 256 * 1024;
    // Each pass adds at most 256 KiB of room to out, decodes into it, then trims out to what was
    // really written. Worked: with maxOut 32, the first pass asks for 32 bytes; the next pass
    // finds have at 32 and stops with success, so a header read inflates no more than it needs.
    for (;;) {
        qint64 have = out.size();
        // Reaching the cap counts as success, since the caller asked for at most maxOut bytes.
        if (have >= maxOut) {
            good = true;
            break;
        }
        qint64 grow = std::min(chunk, maxOut - have);
        out.resize(have + grow);
        s.next_out = reinterpret_cast<uint8_t *>(out.data() + have);
        s.avail_out = size_t(grow);
        // Moves to the next piece only when the current one is used up; it is a loop so that an
        // empty piece is skipped.
        while (s.avail_in == 0 && piece < 2) {
            s.next_in = pieces[piece].p;
            s.avail_in = pieces[piece].n;
            ++piece;
        }
        // Once every input byte has been handed over, LZMA_FINISH tells the decoder that no more
        // input will come.
        lzma_action action = (s.avail_in == 0 && piece == 2) ? LZMA_FINISH : LZMA_RUN;
        lzma_ret rc = lzma_code(&s, action);
        // Shrinks out back to the bytes actually decoded in this pass, dropping the unused room.
        out.resize(have + (grow - qint64(s.avail_out)));
        // The decoder reached the stated size or the end marker.
        if (rc == LZMA_STREAM_END) {
            good = true;
            break;
        }
        // Any other return code, such as corrupt data or the memory limit, ends decoding. good
        // stays false, but out keeps what came out before the failure.
        if (rc != LZMA_OK)
            break;
        // Stops the loop when all input has been given and a pass produced nothing, since further
        // passes could not progress.
        if (s.avail_in == 0 && piece == 2 && out.size() == have)
            break; // no progress and no input left
    }
    // Frees the decoder's memory on every path once initialisation has succeeded.
    lzma_end(&s);
    return good;
}

// Where parsing reads from. For an uncompressed file, data points into the caller's QByteArray, so
// that array must outlive the Body; for a compressed file it points into inflated.
struct Body {
    QByteArray inflated;          // compressed files
    const uint8_t *data = nullptr; // the body to parse (inflated, or the file itself)
    size_t size = 0;
};

// Produces the body after the 8-byte file header. maxOut caps what decompression
// may produce; a damaged stream yields what came out before the damage.
bool readBody(const QByteArray &file, qint64 maxOut, Body &body, QString &error,
              QString *warning)
{
    // Reads the signature byte and the declared length without checks; callers run checkSignature
    // first, which guarantees the eight header bytes.
    const char sig = file[0];
    const uint32_t declared = le32(file.constData() + 4);
    // An 'F' body is the rest of the file as it stands; neither maxOut nor the declared length
    // plays any part.
    if (sig == 'F') {
        body.data = reinterpret_cast<const uint8_t *>(file.constData()) + kFileHeaderSize;
        body.size = size_t(file.size()) - kFileHeaderSize;
        return true;
    }
    // The declared length counts the whole file, header included. Worked: declared 1,000,008 gives
    // a body of 1,000,000; a value of 8 or below gives 0, as if no length were stated.
    const qint64 declaredBody = declared > kFileHeaderSize ? qint64(declared) - 8 : 0;
    // The limit warning is written only when a warning target is given. It takes precedence over
    // the damage warning, which is skipped once warning is no longer empty.
    if (warning && declaredBody > maxOut)
        *warning = QStringLiteral("declared length %1 exceeds the limit; reading %2 bytes")
                       .arg(declared)
                       .arg(maxOut);
    bool complete = false;
    // A 'C' body is zlib data; the result of inflateZlib is taken as whether the stream came out
    // whole.
    if (sig == 'C') {
        const auto *in = reinterpret_cast<const uint8_t *>(file.constData()) + kFileHeaderSize;
        complete = inflateZlib(in, size_t(file.size()) - kFileHeaderSize, maxOut, body.inflated);
    } else {
        // Any signature other than 'C' reaches here, and checkSignature leaves only 'Z'.
        if (size_t(file.size()) < kLzmaHeaderSize) {
            error = QStringLiteral("LZMA header truncated");
            return false;
        }
        const auto *base = reinterpret_cast<const uint8_t *>(file.constData());
        // The stored compressed length is not needed: the data runs to the end of the file.
        uint64_t known = declaredBody > 0 && declaredBody <= maxOut ? uint64_t(declaredBody)
                                                                    : UINT64_MAX;
        complete = inflateLzma(base + 12, base + kLzmaHeaderSize,
                               size_t(file.size()) - kLzmaHeaderSize, known, maxOut,
                               body.inflated);
    }
    // A body that decoded to nothing at all is an error; a partial body is kept, with a warning
    // instead.
    if (body.inflated.isEmpty()) {
        error = QStringLiteral("compressed body does not inflate");
        return false;
    }
    if (!complete && warning && warning->isEmpty())
        *warning = QStringLiteral("compressed body damaged after %1 bytes").arg(body.inflated.size());
    body.data = reinterpret_cast<const uint8_t *>(body.inflated.constData());
    body.size = size_t(body.inflated.size());
    return true;
}

// Requires eight bytes, because readBody reads the signature and the length at offset 4 unchecked.
// Only the three known signatures pass, and these fix the byte that readBody switches on.
bool checkSignature(const QByteArray &file, QString &error)
{
    if (file.size() < qsizetype(kFileHeaderSize)) {
        error = QStringLiteral("file too short");
        return false;
    }
    if (!(file.startsWith("FWS") || file.startsWith("CWS") || file.startsWith("ZWS"))) {
        error = QStringLiteral("not a Flash movie");
        return false;
    }
    return true;
}

// The frame rate is 8.8 fixed point. Worked: 0x1800 (6144) gives 24.0 fps and 0x0C80 (3200) gives
// 12.5. Returns false when the reader ran out.
bool readMovieHeader(SwfReader &r, SwfHeader &h)
{
    h.frameSize = r.rect();
    h.frameRate = r.u16() / 256.0;
    h.frameCount = r.u16();
    return r.ok();
}

// ------------------------------------------------------------------ tag loop

struct Timeline {
    // A timeline being read. frames, streamHead and endTagSeen refer to the Movie's or a
    // SpriteDef's own fields, and current collects commands until a ShowFrame. isRoot decides
    // whether definition tags are taken.
    std::vector<Frame> &frames;
    std::optional<SoundStreamHead> &streamHead;
    bool isRoot;
    bool &endTagSeen;
    ParseState *state;
    Frame current;

    // Charges for the frame, moves current into frames, and resets current so that the next frame
    // starts empty with complete set true again.
    void close()
    {
        // The frame list is a vector: room for as many again while it grows.
        state->charge(2 * qint64(sizeof(Frame)));
        frames.push_back(std::move(current));
        current = Frame();
    }
    // Called once after run. A trailing frame is kept only when it carries a command, a label or a
    // stream block, and it is then marked incomplete; an empty tail after the last ShowFrame adds
    // nothing.
    void finish()
    {
        if (!current.commands.empty() || !current.labels.empty() ||
            !current.soundStreamBlock.isEmpty()) {
            current.complete = false;
            close();
        }
    }
};

QString tagName(uint16_t code)
{
    return QStringLiteral("tag %1").arg(code);
}

// Turns a tag stream into frames and into characters of s.movie. One instance serves the root and
// every sprite in it: run re-enters itself through definitionTag for DefineSprite, and
// pendingLabels collects labels across all of them.
class TagParser {
public:
    TagParser(ParseState &state) : s(state) {}

    // Reads tags until an End tag, the end of the data, a memory overrun or an interrupt; the
    // frames go into tl.
    void run(SwfReader &r, Timeline &tl);

    // DefineSceneAndFrameLabelData names frames that are read later.
    std::vector<std::pair<uint32_t, QString>> pendingLabels;

private:
    // Each returns false when its record was damaged (the tag is then dropped).
    bool controlTag(uint16_t code, SwfReader &r, Timeline &tl, bool &handled);
    bool definitionTag(uint16_t code, SwfReader &r, bool &handled);
    void addCharacter(std::shared_ptr<CharacterDef> c);
    // Returns a mutable pointer into the dictionary only when id exists and has the given kind.
    CharacterDef *find(uint16_t id, CharacterDef::Kind kind);

    // Shared with the caller, which reads the overrun and interrupt flags and the dropped-warning
    // count after run.
    ParseState &s;
};

// What a tag's parsed form takes beyond what its handler charged itself:
// definitions grow by a few times their stored size when decoded.
constexpr qint64 kTagOverhead = 64;
// A frame command as stored: one allocation of its own in the frame's deque.
constexpr qint64 kCommandBytes = qint64(sizeof(FrameCommand)) + 16;
// Root definitions charge eight bytes per stored byte. Worked: together with kTagOverhead, a
// 1000-byte DefineShape costs 64 + 8000.
constexpr qint64 kDefinitionGrowth = 8;

void TagParser::run(SwfReader &r, Timeline &tl)
{
    // Checked before each tag, so an overrun or an interruption stops the loop as soon as the
    // current tag has been handled.
    while (!r.atEnd() && !s.overrun && !s.interrupted) {
        // The interrupt callback is polled once every 4096 tags. The counter lives in the state,
        // so it carries across the root and its sprites.
        if (++s.tagsSincePoll >= 4096) {
            s.tagsSincePoll = 0;
            s.interrupted = s.limits.interrupt && s.limits.interrupt();
        }
        if (r.remaining() < 2) {
            s.warn(QStringLiteral("stray byte at the end of the tags"));
            break;
        }
        // The upper 10 bits hold the code and the lower 6 the length. Worked: 0x0043 gives code 1
        // and length 3, while 0x007F gives code 1 with the length in the next four bytes.
        uint16_t codeAndLength = r.u16();
        uint16_t code = codeAndLength >> 6;
        size_t length = codeAndLength & 0x3f;
        if (length == 0x3f) {
            if (r.remaining() < 4) {
                s.warn(QStringLiteral("%1: length truncated").arg(tagName(code)));
                break;
            }
            length = r.u32();
        }
        if (length > r.remaining()) {
            // The file ends inside this tag: read what there is, and that is the end.
            s.warn(QStringLiteral("%1: length %2 runs past the end of the data")
                       .arg(tagName(code))
                       .arg(length));
            length = r.remaining();
        }
        // End stops only this timeline. For a sprite, control returns to DefineSprite with
        // endTagSeen left true.
        if (code == tag::End) {
            tl.endTagSeen = true;
            return;
        }
        // body reads just this tag's bytes, and the handlers check body, so a short record is
        // reported against its own tag.
        SwfReader body = r.sub(length);
        bool handled = false;
        // Control tags go to the current timeline first, for the root and sprites alike; handled
        // reports whether the code was one of them.
        bool good = controlTag(code, body, tl, handled);
        // Every tag costs kTagOverhead, whether it is a control tag or not.
        s.charge(kTagOverhead);
        // Definition tags take effect only on the root. Inside a sprite, only VideoFrame is passed
        // on; a nested DefineSprite is skipped with a warning, and other definitions are skipped
        // silently.
        if (!handled && tl.isRoot) {
            good = definitionTag(code, body, handled);
            s.charge(qint64(length) * kDefinitionGrowth);
        }
        else if (!handled && code == tag::VideoFrame)
            good = definitionTag(code, body, handled); // video embedded in a clip symbol
        else if (!handled && code == tag::DefineSprite)
            s.warn(QStringLiteral("%1: sprite inside a sprite ignored").arg(tagName(code)));
        // good is false when the handler met a damaged record. A handled tag whose reader ran out
        // read past its end.
        if (!good)
            s.warn(QStringLiteral("%1: damaged record skipped").arg(tagName(code)));
        else if (handled && !body.ok())
            s.warn(QStringLiteral("%1: record shorter than it claims").arg(tagName(code)));
    }
    // The main timeline closes with an End tag; without one the data was cut
    // short. (Some tools leave it out of sprites, so theirs are not reported.)
    tl.endTagSeen = false;
    // A sprite that ends without an End tag gets endTagSeen false, but no warning.
    if (tl.isRoot)
        s.warn(QStringLiteral("the tags end without an End tag"));
}

bool TagParser::controlTag(uint16_t code, SwfReader &r, Timeline &tl, bool &handled)
{
    // Set up front, and only the default case clears it, so every control tag counts as handled
    // even when its record is damaged.
    handled = true;
    switch (code) {
    case tag::ShowFrame:
        tl.close();
        return true;
    case tag::PlaceObject:
    case tag::PlaceObject2:
    case tag::PlaceObject3: {
        FrameCommand c;
        c.kind = FrameCommand::Place;
        // Charged before reading, from the tag's stored size, so a damaged PlaceObject is charged
        // too. Four times the stored bytes are charged, for the decoded fields.
        s.charge(kCommandBytes + qint64(r.remaining()) * 4);
        int version = code == tag::PlaceObject ? 1 : code == tag::PlaceObject2 ? 2 : 3;
        if (!readPlaceObject(r, version, c.place))
            return false;
        tl.current.commands.push_back(std::move(c));
        return true;
    }
    case tag::RemoveObject:
    case tag::RemoveObject2: {
        FrameCommand c;
        c.kind = FrameCommand::Remove;
        s.charge(kCommandBytes);
        // RemoveObject (1) has the character id before the depth; RemoveObject2 has only the
        // depth.
        if (code == tag::RemoveObject)
            c.remove.characterId = r.u16();
        c.remove.depth = r.u16();
        // A damaged remove adds no command to the frame.
        if (!r.ok())
            return false;
        tl.current.commands.push_back(std::move(c));
        return true;
    }
    case tag::FrameLabel: {
        QString label = r.string();
        // A trailing byte of 1 marks a named anchor; it labels the frame all the same.
        if (!r.ok())
            return false;
        // Charges two bytes per UTF-16 unit of the label, plus 64.
        s.charge(64 + 2 * label.size());
        tl.current.labels.push_back(label);
        return true;
    }
    case tag::DoAction:
    case tag::DoInitAction: {
        // DoInitAction inside a sprite is dropped, with no command and no warning.
        if (code == tag::DoInitAction && !tl.isRoot)
            return true; // only the main timeline initialises sprites
        FrameCommand c;
        c.kind = FrameCommand::DoAction;
        s.charge(kCommandBytes + qint64(r.remaining()));
        // The target sprite id comes first; the rest of the tag is the bytecode.
        if (code == tag::DoInitAction)
            c.action.initSpriteId = r.u16();
        c.action.code = r.rest();
        if (!r.ok())
            return false;
        tl.current.commands.push_back(std::move(c));
        return true;
    }
    case tag::StartSound:
    case tag::StartSound2: {
        FrameCommand c;
        c.kind = FrameCommand::StartSoundCmd;
        s.charge(kCommandBytes + qint64(r.remaining()) * 4);
        // StartSound names the sound by id and StartSound2 by class name; both are followed by the
        // same SoundInfo.
        if (code == tag::StartSound)
            c.sound.soundId = r.u16();
        else
            c.sound.className = r.string();
        c.sound.info = readSoundInfo(r);
        if (!r.ok())
            return false;
        tl.current.commands.push_back(std::move(c));
        return true;
    }
    case tag::SoundStreamHead:
    case tag::SoundStreamHead2: {
        SoundStreamHead h = readSoundStreamHead(r);
        if (!r.ok())
            return false;
        // A later head replaces an earlier one in the same timeline; each sprite keeps its own.
        tl.streamHead = h;
        return true;
    }
    case tag::SoundStreamBlock:
        s.charge(qint64(r.remaining()));
        // Only one block is kept per frame: a second block in the same frame replaces the first.
        tl.current.soundStreamBlock = r.rest();
        return true;
    default:
        // Not a control tag; run decides whether definitionTag sees it.
        handled = false;
        return true;
    }
}

void TagParser::addCharacter(std::shared_ptr<CharacterDef> c)
{
    // Definitions only stand on the root timeline: the frame being read is
    // the one after those already closed.
    c->definedInFrame = uint32_t(s.movie.frames.size() + 1);
    // emplace leaves an existing entry untouched; the rejected definition has still been parsed
    // and charged.
    auto [it, inserted] = s.movie.dictionary.emplace(c->id, c);
    if (!inserted) // the first definition of an id stays, as players have always done
        s.warn(QStringLiteral("character %1 defined twice; the later one ignored").arg(c->id));
}

// Used by tags that amend an earlier definition. A missing id, or one of another kind, gives
// nullptr, and the amending tag is then read and discarded.
CharacterDef *TagParser::find(uint16_t id, CharacterDef::Kind kind)
{
    auto it = s.movie.dictionary.find(id);
    if (it == s.movie.dictionary.end() || it->second->kind != kind)
        return nullptr;
    // The dictionary holds pointers to const; the const is cast away only while parsing, before
    // the movie is returned.
    return const_cast<CharacterDef *>(it->second.get());
}

bool TagParser::definitionTag(uint16_t code, SwfReader &r, bool &handled)
{
    handled = true;
    Movie &m = s.movie;
    // Creates a CharacterDef with its kind and id; each case then fills the member that matches
    // the kind.
    auto make = [](CharacterDef::Kind kind, uint16_t id) {
        auto c = std::make_shared<CharacterDef>();
        c->kind = kind;
        c->id = id;
        return c;
    };
    switch (code) {
    case tag::SetBackgroundColor:
        // With several SetBackgroundColor tags, the last one read wins.
        m.backgroundColor = r.rgb();
        return r.ok();
    case tag::FileAttributes: {
        // Worked: flags 0x48 set useDirectBlit and as3, and nothing else.
        uint8_t f = r.u8();
        m.useDirectBlit = f & 0x40;
        m.useGpu = f & 0x20;
        m.hasMetadata = f & 0x10;
        m.as3 = f & 0x08;
        m.useNetwork = f & 0x01;
        return r.ok();
    }
    case tag::DoAbc:
    case tag::DoAbcOld:
        // The ABC code is not parsed; only its presence is recorded.
        m.hasAs3Code = true;
        return true;
    case tag::ExportAssets:
    case tag::SymbolClass: {
        // Each entry read in full is stored, and a later entry with the same name replaces the id
        // of the earlier one.
        uint16_t n = r.u16();
        for (uint16_t i = 0; i < n && r.ok(); ++i) {
            uint16_t id = r.u16();
            QString name = r.string();
            if (r.ok())
                m.exports[name] = id;
        }
        return r.ok();
    }
    case tag::DefineSceneAndFrameLabelData: {
        uint32_t n = r.encodedU32();
        for (uint32_t i = 0; i < n && r.ok(); ++i) {
            Scene sc;
            sc.offset = r.encodedU32();
            sc.name = r.string();
            if (r.ok())
                m.scenes.push_back(sc);
        }
        // Labels wait in pendingLabels because the frames they name may not have been read yet;
        // parseSwf merges them at the end.
        uint32_t labels = r.encodedU32();
        for (uint32_t i = 0; i < labels && r.ok(); ++i) {
            uint32_t frame = r.encodedU32();
            QString name = r.string();
            if (r.ok())
                pendingLabels.emplace_back(frame, name);
            s.charge(64 + 2 * name.size());
        }
        return r.ok();
    }
    case tag::JpegTables:
        // A later JpegTables tag replaces an earlier one; readBitmap can reach it through the
        // state.
        s.jpegTables = r.rest();
        return true;
    case tag::DefineShape:
    case tag::DefineShape2:
    case tag::DefineShape3:
    case tag::DefineShape4: {
        // The shape's id is read by readDefineShape, unlike most other definitions here, which
        // read the id in this function.
        int version = code == tag::DefineShape ? 1 : code == tag::DefineShape2 ? 2 : code == tag::DefineShape3 ? 3 : 4;
        auto shape = std::make_shared<ShapeDef>();
        if (!readDefineShape(r, version, *shape))
            return false;
        auto c = make(CharacterDef::Shape, shape->id);
        c->shape = shape;
        addCharacter(c);
        return true;
    }
    case tag::DefineMorphShape:
    case tag::DefineMorphShape2: {
        auto morph = std::make_shared<MorphShapeDef>();
        if (!readDefineMorphShape(r, code == tag::DefineMorphShape ? 1 : 2, *morph))
            return false;
        auto c = make(CharacterDef::MorphShape, morph->id);
        c->morph = morph;
        addCharacter(c);
        return true;
    }
    case tag::DefineBits:
    case tag::DefineBitsJpeg2:
    case tag::DefineBitsJpeg3:
    case tag::DefineBitsJpeg4:
    case tag::DefineBitsLossless:
    case tag::DefineBitsLossless2: {
        uint16_t id = r.u16();
        if (!r.ok())
            return false;
        auto bitmap = readBitmap(s, code, id, r);
        // A null bitmap still counts as a good record, so no second warning is added.
        if (!bitmap)
            return true; // readBitmap said why
        auto c = make(CharacterDef::Bitmap, id);
        c->bitmap = bitmap;
        addCharacter(c);
        return true;
    }
    case tag::DefineFont:
    case tag::DefineFont2:
    case tag::DefineFont3: {
        uint16_t id = r.u16();
        auto font = std::make_shared<FontDef>();
        // The font id has already been read; the reader for the matching version fills the rest.
        bool good = code == tag::DefineFont ? readDefineFont1(r, *font)
                                       : readDefineFont23(r, code == tag::DefineFont2 ? 2 : 3, *font);
        if (!good)
            return false;
        auto c = make(CharacterDef::Font, id);
        c->font = font;
        addCharacter(c);
        return true;
    }
    case tag::DefineFontInfo:
    case tag::DefineFontInfo2: {
        // When the font is missing, nothing past the id is read, and only the read of the id
        // decides success.
        CharacterDef *c = find(r.u16(), CharacterDef::Font);
        if (c)
            readDefineFontInfo(r, code == tag::DefineFontInfo ? 1 : 2, *c->font);
        return r.ok();
    }
    case tag::DefineFontName: {
        CharacterDef *c = find(r.u16(), CharacterDef::Font);
        QString name = r.string();
        // Fills only an empty name, so a name already set by an earlier tag or reader stays.
        if (c && r.ok() && c->font->name.isEmpty())
            c->font->name = name;
        return r.ok(); // the copyright text that follows is of no use to us
    }
    case tag::DefineFontAlignZones:
        return true; // hinting for small sizes; outlines are drawn without it
    case tag::DefineText:
    case tag::DefineText2: {
        uint16_t id = r.u16();
        auto text = std::make_shared<StaticTextDef>();
        if (!readDefineText(r, code == tag::DefineText ? 1 : 2, *text))
            return false;
        auto c = make(CharacterDef::StaticText, id);
        c->text = text;
        addCharacter(c);
        return true;
    }
    case tag::DefineEditText: {
        uint16_t id = r.u16();
        auto edit = std::make_shared<EditTextDef>();
        if (!readDefineEditText(r, *edit))
            return false;
        auto c = make(CharacterDef::EditText, id);
        c->editText = edit;
        addCharacter(c);
        return true;
    }
    case tag::DefineButton:
    case tag::DefineButton2: {
        uint16_t id = r.u16();
        auto button = std::make_shared<ButtonDef>();
        if (!readDefineButton(r, code == tag::DefineButton ? 1 : 2, *button))
            return false;
        auto c = make(CharacterDef::Button, id);
        c->button = button;
        addCharacter(c);
        return true;
    }
    case tag::DefineButtonCxform: {
        CharacterDef *c = find(r.u16(), CharacterDef::Button);
        // This one transform replaces the colour transform of every record of the button.
        ColorTransform t = r.cxform(false);
        if (!r.ok())
            return false;
        if (c)
            for (ButtonRecord &rec : c->button->records)
                rec.colorTransform = t;
        return true;
    }
    case tag::DefineButtonSound: {
        CharacterDef *c = find(r.u16(), CharacterDef::Button);
        // Read into a local array, so a damaged tag leaves the button's sounds as they were.
        // Inside the loop, s names each StateSound, not the parse state.
        ButtonDef::StateSound sounds[4];
        for (ButtonDef::StateSound &s : sounds) {
            s.soundId = r.u16();
            // A zero sound id has no SoundInfo after it.
            if (s.soundId != 0)
                s.info = readSoundInfo(r);
        }
        if (!r.ok())
            return false;
        if (c)
            std::copy(std::begin(sounds), std::end(sounds), std::begin(c->button->sounds));
        return true;
    }
    case tag::DefineSprite: {
        uint16_t id = r.u16();
        auto sprite = std::make_shared<SpriteDef>();
        // frameCount is kept as declared; frames holds what the inner tags actually produce, and
        // the two may differ.
        sprite->frameCount = r.u16();
        if (!r.ok())
            return false;
        // The sprite's timeline points at the sprite's own fields and shares the parse state, so
        // its memory and warnings count toward the same limits.
        Timeline tl{sprite->frames, sprite->streamHead, false, sprite->endTagSeen, &s, {}};
        SwfReader tags = r.sub(r.remaining());
        // The same parser reads the inner tags. Since isRoot is false, a sprite inside never
        // reaches this case again, so nesting stops at one level.
        run(tags, tl);
        tl.finish();
        auto c = make(CharacterDef::Sprite, id);
        c->sprite = sprite;
        // The sprite is added even when its tags ended early or the memory budget ran out.
        addCharacter(c);
        return true;
    }
    case tag::DefineSound: {
        uint16_t id = r.u16();
        auto sound = std::make_shared<SoundDef>();
        uint8_t f = r.u8();
        // Worked: flags 0x2E give format 2, rate code 3, 16-bit samples and mono.
        sound->format = f >> 4;
        sound->rate = (f >> 2) & 3;
        sound->is16Bit = f & 0x02;
        sound->stereo = f & 0x01;
        sound->sampleCount = r.u32();
        sound->data = r.rest();
        if (!r.ok())
            return false;
        auto c = make(CharacterDef::Sound, id);
        c->sound = sound;
        addCharacter(c);
        return true;
    }
    case tag::DefineVideoStream: {
        uint16_t id = r.u16();
        auto video = std::make_shared<VideoStreamDef>();
        video->numFrames = r.u16();
        video->width = r.u16();
        video->height = r.u16();
        uint8_t f = r.u8();
        // Bits 1..3 hold the deblocking value and bit 0 the smoothing flag. Worked: 0x05 gives
        // deblocking 2 with smoothing on.
        video->deblocking = (f >> 1) & 7;
        video->smoothing = f & 1;
        video->codec = r.u8();
        if (!r.ok())
            return false;
        auto c = make(CharacterDef::Video, id);
        c->video = video;
        addCharacter(c);
        return true;
    }
    case tag::VideoFrame: {
        CharacterDef *c = find(r.u16(), CharacterDef::Video);
        uint16_t frame = r.u16();
        if (!r.ok())
            return false;
        // A frame number seen twice keeps the later data; frames for an unknown or non-video id
        // are dropped.
        if (c)
            c->video->frames[frame] = r.rest();
        return true;
    }
    case tag::DefineBinaryData: {
        uint16_t id = r.u16();
        r.u32(); // reserved
        if (!r.ok())
            return false;
        auto c = make(CharacterDef::BinaryData, id);
        c->binary = r.rest();
        addCharacter(c);
        return true;
    }
    default:
        // Protect, EnableDebugger, Metadata, ScriptLimits and tags we do not know:
        // nothing to draw or run.
        return true;
    }
}

} // namespace

// Reads only the header fields, from a prefix of the file: decompression stops after 32 inflated
// bytes, and damage warnings are not collected because no warning target is given. header is
// written only on success.
bool readSwfHeader(const QByteArray &fileStart, SwfHeader &header, QString *error)
{
    QString err;
    if (!checkSignature(fileStart, err)) {
        if (error)
            *error = err;
        return false;
    }
    Body body;
    if (!readBody(fileStart, kHeaderBodyBytes, body, err, nullptr)) {
        if (error)
            *error = err;
        return false;
    }
    SwfHeader h;
    // Signature, version and declared length come from the raw bytes, which compression leaves as
    // they are.
    h.signature = fileStart[0];
    h.version = uint8_t(fileStart[3]);
    h.declaredLength = le32(fileStart.constData() + 4);
    SwfReader r(body.data, body.size, h.version);
    if (!readMovieHeader(r, h)) {
        if (error)
            *error = QStringLiteral("header truncated");
        return false;
    }
    header = h;
    return true;
}

// Runs in this order: signature, body, header, tags, then the deferred labels. A failure before
// the tags gives no movie; after the tags, an overrun or an interruption also gives none, while
// damaged records only add warnings.
ParseResult parseSwf(const QByteArray &bytes, const ParseLimits &limits)
{
    ParseResult result;
    if (!checkSignature(bytes, result.error))
        return result;
    Body body;
    QString bodyWarning;
    if (!readBody(bytes, limits.maxUncompressedSize, body, result.error, &bodyWarning))
        return result;

    auto movie = std::make_shared<Movie>();
    movie->signature = bytes[0];
    movie->version = uint8_t(bytes[3]);
    movie->declaredLength = le32(bytes.constData() + 4);
    if (!bodyWarning.isEmpty())
        movie->warnings.push_back(bodyWarning);

    SwfReader r(body.data, body.size, movie->version);
    SwfHeader h;
    if (!readMovieHeader(r, h)) {
        result.error = QStringLiteral("header truncated");
        return result;
    }
    movie->frameSize = h.frameSize;
    movie->frameRate = h.frameRate;
    movie->frameCount = h.frameCount;

    ParseState state{*movie, limits, {}, 0};
    TagParser parser(state);
    Timeline root{movie->frames, movie->streamHead, true, movie->endTagSeen, &state, {}};
    SwfReader tags = r.sub(r.remaining());
    parser.run(tags, root);
    root.finish();
    // Even with frames and characters already read, an overrun or an interruption returns an error
    // and no movie.
    if (state.overrun || state.interrupted) {
        result.error = state.overrun ? QStringLiteral("movie needs more memory than allowed")
                                     : QStringLiteral("loading was interrupted");
        return result;
    }
    // For warnings the state did not keep, only their count is added.
    if (state.warningsDropped > 0)
        movie->warnings.push_back(QStringLiteral("%1 more warnings").arg(state.warningsDropped));
    // A set per frame: a file may name one frame a million times.
    std::map<uint32_t, QSet<QString>> known;
    // Worked: frame 2 is already labelled "intro" by a FrameLabel; the pending entries
    // (2,"intro"), (2,"end") and (2,"end") leave it with "intro" and "end". Labels that name a
    // frame past the last one read are dropped.
    for (const auto &[frame, label] : parser.pendingLabels) {
        if (frame >= movie->frames.size())
            continue;
        auto &labels = movie->frames[frame].labels;
        QSet<QString> &seen = known[frame];
        // The set is seeded from the frame's existing labels the first time that frame is named.
        if (seen.isEmpty())
            seen = QSet<QString>(labels.begin(), labels.end());
        if (!seen.contains(label)) {
            seen.insert(label);
            labels.push_back(label);
        }
    }
    result.ok = true;
    result.movie = std::move(movie);
    return result;
}

ParseResult parseSwfFile(const QString &path, const ParseLimits &limits)
{
    ParseResult result;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        result.error = f.errorString();
        return result;
    }
    // A compressed body may not grow past the limit, and the file itself is read
    // whole, so a file larger than the limit is refused before it is read.
    if (f.size() > limits.maxUncompressedSize) {
        result.error = QStringLiteral("file larger than the limit");
        return result;
    }
    // readAll returns the whole file; parseSwf then applies maxUncompressedSize to what a
    // compressed body produces.
    result = parseSwf(f.readAll(), limits);
    return result;
}

} // namespace flash
