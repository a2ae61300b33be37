// Embedded video and NetStream playback: frames encoded here with FFmpeg's
// own encoders, wrapped in movies built here, decoded and drawn by the player.
#include "FlvReader.h"
#include "Player.h"
#include "SwfBuilder.h"
#include "SwfParser.h"
#include "Avm1Asm.h"
#include "VideoDecoder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

#include <cstdlib>
#include <functional>

using namespace flash;
using namespace flash::testing;
using namespace avm1test;

namespace {

// Stage size in pixels; stage() passes it to the builder multiplied by 20.
constexpr int kStageW = 200, kStageH = 100;

// One encoder of a codec FFmpeg can write; every frame is a solid colour or a
// picture given pixel by pixel.
class Encoder {
public:
    // quantizer: 2 (fine) to 31 (coarse), for the codecs that have one.
    Encoder(AVCodecID id, int w, int h, int quantizer = 2) : m_w(w), m_h(h), m_q(quantizer)
    {
        // A missing encoder, a failed allocation or a failed avcodec_open2 all leave m_ctx null,
        // which ok() reports. Tests assert ok() before encoding.
        const AVCodec *codec = avcodec_find_encoder(id);
        m_ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!m_ctx)
            return;
        m_ctx->width = w;
        m_ctx->height = h;
        m_ctx->time_base = {1, 25};
        m_ctx->gop_size = 600; // key frames only where a test asks for one
        // No B-frames, so packets come out in the same order frames are sent. encode() collects
        // each frame's packet right after sending it.
        m_ctx->max_b_frames = 0;
        // Screen video is coded from packed BGR24. The other codecs used here take planar YUV
        // 4:2:0.
        m_ctx->pix_fmt = id == AV_CODEC_ID_FLASHSV ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_YUV420P;
        // A fixed quantizer rather than a bitrate target. global_quality and each frame's quality
        // are both FF_QP2LAMBDA times the chosen value.
        m_ctx->flags |= AV_CODEC_FLAG_QSCALE;
        m_ctx->global_quality = FF_QP2LAMBDA * quantizer;
        // Frames of other colours are still to be coded as changes.
        AVDictionary *options = nullptr;
        av_dict_set(&options, "sc_threshold", "1000000000", 0);
        // On failure the context is freed and set to null, so ok() turns false.
        if (avcodec_open2(m_ctx, codec, &options) < 0)
            avcodec_free_context(&m_ctx);
        // Frees whatever options the codec did not consume.
        av_dict_free(&options);
    }
    ~Encoder() { avcodec_free_context(&m_ctx); }
    bool ok() const { return m_ctx != nullptr; }

    // Calls pixel once per picture position and converts it to the codec's layout. The key flag
    // forces an intra frame; otherwise the encoder codes changes. Returns every packet produced,
    // or an empty array if sending fails.
    QByteArray encode(const std::function<QRgb(int, int)> &pixel, bool key)
    {
        AVFrame *f = av_frame_alloc();
        f->format = m_ctx->pix_fmt;
        f->width = m_w;
        f->height = m_h;
        // Aligned planes are allocated, so each row's stride is linesize, not the width.
        av_frame_get_buffer(f, 0);
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                const QRgb c = pixel(x, y);
                const double r = qRed(c), g = qGreen(c), b = qBlue(c);
                // Packed order is blue, green, red.
                if (m_ctx->pix_fmt == AV_PIX_FMT_BGR24) {
                    uint8_t *p = f->data[0] + y * f->linesize[0] + 3 * x;
                    p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
                    continue;
                }
                // BT.601, limited range: what these codecs carry.
                f->data[0][y * f->linesize[0] + x] = uint8_t(16 + 0.257 * r + 0.504 * g + 0.098 * b + 0.5);
                // Each 2x2 block takes its chroma from its top-left pixel alone; no averaging.
                if (x % 2 == 0 && y % 2 == 0) {
                    f->data[1][y / 2 * f->linesize[1] + x / 2] = uint8_t(128 - 0.148 * r - 0.291 * g + 0.439 * b + 0.5);
                    f->data[2][y / 2 * f->linesize[2] + x / 2] = uint8_t(128 + 0.439 * r - 0.368 * g - 0.071 * b + 0.5);
                }
            }
        // AV_PICTURE_TYPE_NONE lets the encoder pick. With gop_size 600 and the raised
        // scene-change threshold, that comes out as a coded change.
        f->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        f->quality = FF_QP2LAMBDA * m_q;
        // Timestamps go up by one per frame in the 1/25 time base.
        f->pts = m_pts++;
        QByteArray out;
        if (avcodec_send_frame(m_ctx, f) == 0) {
            AVPacket *pkt = av_packet_alloc();
            while (avcodec_receive_packet(m_ctx, pkt) == 0) {
                out.append(reinterpret_cast<const char *>(pkt->data), pkt->size);
                av_packet_unref(pkt);
            }
            av_packet_free(&pkt);
        }
        av_frame_free(&f);
        return out;
    }
    QByteArray solid(QRgb c, bool key) { return encode([c](int, int) { return c; }, key); }

private:
    AVCodecContext *m_ctx = nullptr;
    int m_w, m_h, m_q;
    int64_t m_pts = 0;
};

// Body of tag 60 as written here: id, frame count, width, height, flag byte, codec byte. Tests
// pair codec 2 with the FLV1 encoder and codec 3 with screen video.
QByteArray defineVideoStream(uint16_t id, uint16_t frames, uint16_t w, uint16_t h, uint8_t codec,
                             uint8_t deblocking = 0, bool smoothing = false)
{
    BitWriter b;
    b.u16(id);
    b.u16(frames);
    b.u16(w);
    b.u16(h);
    // Deblocking goes above bit 0 and smoothing into bit 0. For example, deblocking 2 without
    // smoothing gives 0x04.
    b.u8(uint8_t(deblocking << 1 | (smoothing ? 1 : 0)));
    b.u8(codec);
    return b.data();
}

// Body of tag 61: stream id, frame number, then the encoded picture bytes.
QByteArray videoFrame(uint16_t id, uint16_t frame, const QByteArray &data)
{
    BitWriter b;
    b.u16(id);
    b.u16(frame);
    b.bytes(data);
    return b.data();
}

// ratio picks which stream frame a placement shows. Without it, frames follow the timeline of the
// clip that placed the video.
PlaceObject placeVideo(uint16_t id, uint16_t depth, bool move, std::optional<uint16_t> ratio,
                       Matrix m = {})
{
    PlaceObject p;
    p.version = 2;
    p.depth = depth;
    p.isMove = move;
    // A move leaves the character id empty, so the video already at that depth is updated rather
    // than replaced.
    if (!move)
        p.characterId = id;
    p.matrix = m;
    p.ratio = ratio;
    return p;
}

SwfBuilder stage(double fps = 10)
{
    // Stage bounds are in twentieths of a pixel. The white background lets pixels outside a video
    // be compared with kWhite at zero tolerance.
    SwfBuilder b(8, {0, kStageW * 20, 0, kStageH * 20}, fps);
    b.setBackgroundColor({255, 255, 255});
    return b;
}

std::shared_ptr<const Movie> parse(const SwfBuilder &b)
{
    ParseResult r = parseSwf(b.bytes());
    // A parse failure is recorded, but the test carries on with whatever movie the parser
    // returned.
    EXPECT_TRUE(r.ok);
    return r.movie;
}

QImage frameOf(Player &p)
{
    QImage img(kStageW, kStageH, QImage::Format_ARGB32_Premultiplied);
    // Quality is set on every call, before drawing into a stage-sized image.
    p.renderer().setQuality(Quality::Low);
    p.render(img);
    return img;
}

// Compares red, green and blue, each within tolerance; alpha is not compared.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

#define EXPECT_COLOR(actual, expected, tol)                                                         \
    EXPECT_TRUE(near(actual, expected, tol)) << std::hex << "got " << (actual) << " want " << (expected)

const QRgb kRed = qRgb(230, 30, 30), kGreen = qRgb(30, 200, 40), kBlue = qRgb(30, 40, 220),
           kGrey = qRgb(128, 128, 128), kYellow = qRgb(230, 220, 40), kWhite = qRgb(255, 255, 255);

} // namespace

// H.263 key frames come from the encoder's own intra output, and arbitrary bytes are not key
// frames. For screen video, a full picture counts as a key frame, while an empty buffer does not.
TEST(Video, KeyFramesAreToldApartPerCodec)
{
    Encoder h263(AV_CODEC_ID_FLV1, 32, 32), sv(AV_CODEC_ID_FLASHSV, 32, 32);
    ASSERT_TRUE(h263.ok() && sv.ok());
    const QByteArray intra = h263.solid(kRed, true), inter = h263.solid(kGreen, false);
    const QByteArray svFull = sv.solid(kRed, true);
    // Keeps the first four bytes of the full picture and adds two zero bytes for the one block.
    QByteArray svPartial = svFull.left(4) + QByteArray("\0\0", 2); // one block, left as it was
    struct Case { uint8_t codec; QByteArray data; bool key; };
    const Case cases[] = {
        {2, intra, true},
        {2, inter, false},
        {2, QByteArray("garbage!"), false},
        {4, QByteArray("\x46\x30", 2), true},          // VP6: first bit clear
        {4, QByteArray("\xc6\x30", 2), false},
        {5, QByteArray("\x00\x00\x10\x46", 4), true},  // VP6 alpha: after the alpha offset
        {5, QByteArray("\x00\x00\x10\xc6", 4), false},
        {3, svFull, true},
        {3, svPartial, false},
        {3, QByteArray(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isVideoKeyFrame(c.codec, c.data), c.key) << int(c.codec) << " " << c.data.toHex().left(16).constData();
}

TEST(Video, ScreenVideoIsScaledIntoItsDeclaredSizeWithMatrixAndColourTransform)
{
    // 32x16 picture, left half red, right half blue, declared 64x32: every
    // picture pixel covers 2x2 stage pixels.
    Encoder sv(AV_CODEC_ID_FLASHSV, 32, 16);
    ASSERT_TRUE(sv.ok());
    SwfBuilder b = stage();
    b.tag(60, defineVideoStream(1, 1, 64, 32, 3));
    // Columns 0 to 15 are red and 16 to 31 are blue, coded as a key frame.
    b.tag(61, videoFrame(1, 0, sv.encode([](int x, int) { return x < 16 ? kRed : kBlue; }, true)));
    // The translation of 20*20 by 10*20 places the video's corner at stage pixel (20, 10). At 2x,
    // the video then covers x 20..83 and y 10..41.
    PlaceObject p = placeVideo(1, 1, false, 0, SwfBuilder::translate(20 * 20, 10 * 20));
    ColorTransform ct;
    ct.bMul = 0.5; // blue halves, red stays
    p.colorTransform = ct;
    b.placeObject(p).showFrame();
    Player player;
    player.loadMovie(parse(b));
    // Ratio 0 shows stream frame 0.
    player.tick();
    const QImage img = frameOf(player);
    // Red becomes (230, 30, 15) because only blue is halved. Stage columns 20..51 come from red
    // picture columns, and 52..83 from blue.
    EXPECT_COLOR(img.pixel(21, 11), qRgb(230, 30, 15), 1);
    EXPECT_COLOR(img.pixel(51, 11), qRgb(230, 30, 15), 1);
    EXPECT_COLOR(img.pixel(53, 41), qRgb(30, 40, 110), 1);
    EXPECT_COLOR(img.pixel(83, 41), qRgb(30, 40, 110), 1);
    EXPECT_COLOR(img.pixel(85, 20), kWhite, 0); // right of 20 + 64
    EXPECT_COLOR(img.pixel(50, 43), kWhite, 0); // below 10 + 32
    EXPECT_COLOR(img.pixel(19, 20), kWhite, 0);
}

// Frame i is placed with ratio i. The first placement creates the video and the later ones are
// moves, so ticks 1 to 5 show stream frames 0 to 4.
TEST(Video, H263FramesFollowTheRatioAndSeekingBackRestartsAtTheKeyFrame)
{
    Encoder enc(AV_CODEC_ID_FLV1, 32, 32);
    ASSERT_TRUE(enc.ok());
    // Frames 0 and 3 are key frames and set the background; the others only
    // change the top-left macroblock, so their background comes from the
    // frames before them.
    const QRgb background[] = {kRed, kRed, kRed, kBlue, kBlue};
    // Pixel (4, 4) lies in the 16x16 patch and (26, 26) outside it. The tolerance of 16 allows for
    // lossy coding.
    const QRgb patch[] = {kRed, kGreen, kGrey, kBlue, kYellow};
    SwfBuilder b = stage();
    b.tag(60, defineVideoStream(1, 5, 32, 32, 2));
    for (int i = 0; i < 5; ++i) {
        const QByteArray data = enc.encode(
            [&](int x, int y) { return x < 16 && y < 16 ? patch[i] : background[i]; }, i == 0 || i == 3);
        // Checks that the codec's key-frame test agrees with what the encoder was asked for.
        ASSERT_EQ(isVideoKeyFrame(2, data), i == 0 || i == 3);
        b.tag(61, videoFrame(1, uint16_t(i), data));
        b.placeObject(placeVideo(1, 1, i > 0, uint16_t(i))).showFrame();
    }
    Player player;
    player.loadMovie(parse(b));
    // Looping is turned off after loading, so the fifth tick is not followed by a wrap.
    player.setLoop(false);
    auto expectFrame = [&](int i) {
        const QImage img = frameOf(player);
        EXPECT_COLOR(img.pixel(4, 4), patch[i], 16) << "frame " << i;
        EXPECT_COLOR(img.pixel(26, 26), background[i], 16) << "frame " << i;
    };
    for (int i = 0; i < 5; ++i) {
        player.tick();
        expectFrame(i);
    }
    // Back to ratio 1: decoding starts again at frame 0, the key frame before it.
    player.gotoFrame(2);
    // Root frame 2 carries ratio 1. Decoding restarts at key frame 0 and applies frame 1, giving a
    // green patch on red.
    expectFrame(1);
    // On to ratio 4: from the key frame at 3, frame 2 is not needed.
    player.gotoFrame(5);
    // Root frame 5 carries ratio 4. Decoding starts from key frame 3, giving a yellow patch on
    // blue.
    expectFrame(4);
}

TEST(Video, H263DeblockingSmoothsBlockEdgesWhenTheStreamAsksForIt)
{
    // A small step right on a block edge, coarsely coded: deblocking takes
    // most of it away, without deblocking it stays.
    Encoder enc(AV_CODEC_ID_FLV1, 32, 32, 31);
    ASSERT_TRUE(enc.ok());
    // A step of 16 grey levels at x = 16, coded at quantizer 31.
    const QByteArray frame = enc.encode([](int x, int) { return x < 16 ? qRgb(96, 96, 96) : qRgb(112, 112, 112); }, true);
    auto step = [&](uint8_t deblocking) {
        SwfBuilder b = stage();
        // The test uses stream flag value 1 for "off" and 2 for "on", as set at the call below.
        b.tag(60, defineVideoStream(1, 1, 32, 32, 2, deblocking));
        b.tag(61, videoFrame(1, 0, frame)).placeObject(placeVideo(1, 1, false, 0)).showFrame();
        Player player;
        player.loadMovie(parse(b));
        player.tick();
        const QImage img = frameOf(player);
        // Green difference across the block edge at row 8.
        return qGreen(img.pixel(16, 8)) - qGreen(img.pixel(15, 8));
    };
    // Without deblocking most of the 16-level step survives (at least 12). With deblocking it is
    // under half that, but not gone.
    const int off = step(1), on = step(2);
    EXPECT_GE(off, 12);
    EXPECT_LT(on, off / 2);
    EXPECT_GT(on, 0);
}

TEST(Video, FramesWithoutRatioFollowTheClipThatPlacedThem)
{
    // The video sits in a sprite whose own timeline carries the frames.
    Encoder enc(AV_CODEC_ID_FLV1, 32, 32);
    ASSERT_TRUE(enc.ok());
    SwfBuilder b = stage();
    b.tag(60, defineVideoStream(1, 3, 32, 32, 2));
    SwfBuilder sprite(8);
    // No ratio: the sprite's own frames decide which video frame shows.
    PlaceObject p = placeVideo(1, 1, false, std::nullopt);
    // Each of the sprite's three frames carries the next video frame. The sprite places the video
    // in its first frame.
    sprite.placeObject(p).tag(61, videoFrame(1, 0, enc.solid(kRed, true))).showFrame();
    sprite.tag(61, videoFrame(1, 1, enc.solid(kGreen, false))).showFrame();
    sprite.tag(61, videoFrame(1, 2, enc.solid(kBlue, false))).showFrame();
    // The root places sprite 2 once; each root tick advances it, giving red, then green, then
    // blue.
    b.defineSprite(2, sprite).place(2, 1).showFrame();
    Player player;
    player.loadMovie(parse(b));
    for (QRgb want : {kRed, kGreen, kBlue}) {
        player.tick();
        EXPECT_COLOR(frameOf(player).pixel(16, 16), want, 16);
    }
}

TEST(Video, AFrameThatDoesNotDecodeKeepsTheLastGoodPicture)
{
    Encoder enc(AV_CODEC_ID_FLV1, 32, 32);
    ASSERT_TRUE(enc.ok());
    const QByteArray good = enc.solid(kRed, true);
    // Bad inputs: text, a single zero byte, the first three bytes of a real frame, and 4000 bytes
    // of 0xff.
    for (const QByteArray &bad : {QByteArray("not a frame at all"), QByteArray(1, '\0'),
                                  good.left(3), QByteArray(4000, '\xff')}) {
        SwfBuilder b = stage();
        b.tag(60, defineVideoStream(1, 2, 32, 32, 2));
        b.tag(61, videoFrame(1, 0, good)).placeObject(placeVideo(1, 1, false, 0)).showFrame();
        // Frame 1 moves the video to ratio 1, where the bad data sits.
        b.tag(61, videoFrame(1, 1, bad)).placeObject(placeVideo(1, 1, true, 1)).showFrame();
        Player player;
        player.loadMovie(parse(b));
        player.tick();
        player.tick();
        // The size is printed to tell the cases apart.
        EXPECT_COLOR(frameOf(player).pixel(16, 16), kRed, 16) << bad.size();
    }
}

TEST(Video, FlvReaderGivesPacketsTimesAndMetadataAndStopsAtDamage)
{
    Encoder enc(AV_CODEC_ID_FLV1, 32, 32);
    ASSERT_TRUE(enc.ok());
    // One FLV tag: type, 3-byte big-endian body size, low 24 bits of the time, then its top byte,
    // three zero bytes, and the body. After it comes the 4-byte size of the whole tag, which is 11
    // plus the body size.
    auto tag = [](uint8_t type, uint32_t time, const QByteArray &body) {
        QByteArray t;
        t.append(char(type));
        for (int s : {16, 8, 0})
            t.append(char(body.size() >> s));
        for (int s : {16, 8, 0})
            t.append(char(time >> s));
        t.append(char(time >> 24)).append(3, '\0').append(body);
        const uint32_t size = uint32_t(t.size());
        for (int s : {24, 16, 8, 0})
            t.append(char(size >> s));
        return t;
    };
    // onMetaData { duration: 1.5 } as AMF0: the name, then an ECMA array.
    static const char kMeta[] = "\x02\x00\x0aonMetaData\x08\x00\x00\x00\x01\x00\x08"
                                "duration\x00\x3f\xf8\0\0\0\0\0\0\x00\x00\x09";
    const QByteArray meta(kMeta, sizeof kMeta - 1);
    QByteArray flv("FLV\x01\x01\x00\x00\x00\x09\x00\x00\x00\x00", 13);
    // Tags in order: script data (18), video at 0 ms and 40 ms (9), and audio at 80 ms (8).
    flv += tag(18, 0, meta);
    flv += tag(9, 0, QByteArray(1, '\x12') + enc.solid(kRed, true));
    flv += tag(9, 40, QByteArray(1, '\x22') + enc.solid(kGreen, false));
    flv += tag(8, 80, QByteArray(5, '\x2f'));
    FlvFile f;
    ASSERT_TRUE(readFlv(flv, f));
    ASSERT_EQ(f.video.size(), 2u);
    EXPECT_TRUE(f.video[0].keyFrame);
    EXPECT_FALSE(f.video[1].keyFrame);
    EXPECT_EQ(f.video[1].timeMs, 40u);
    EXPECT_EQ(f.video[1].codec, 2);
    // lastTimeMs comes from the audio tag, so audio timestamps count too.
    EXPECT_EQ(f.lastTimeMs, 80u);
    EXPECT_DOUBLE_EQ(f.metaData.toMap().value(QStringLiteral("duration")).toDouble(), 1.5);
    // Cut inside the second video tag: the first one stands.
    ASSERT_TRUE(readFlv(flv.left(flv.indexOf(QByteArray(1, '\x22')) + 10), f));
    // A truncated file still reads successfully and keeps the packets it could read whole.
    EXPECT_EQ(f.video.size(), 1u);
    // Data that is not FLV fails.
    EXPECT_FALSE(readFlv(QByteArray("FWS\x08"), f));
}

namespace {

// _root.v is a video character; the script plays `name` into it and traces
// every status code.
QByteArray netStreamMovie(const QString &name)
{
    // onStatus traces info.code, so each status event adds one trace line.
    Asm onStatus;
    onStatus.push({"info"}).act(op::GetVariable).push({"code"}).act(op::GetMember).trace();
    Asm a;
    // Arguments go on the stack before their count and the constructor or method name. Here the
    // count is 0, and "nc" waits underneath for SetVariable.
    a.push({"nc", 0, "NetConnection"}).act(op::NewObject).act(op::SetVariable);
    // nc.connect(null); its result is popped.
    a.push({null(), 1, "nc"}).act(op::GetVariable).push({"connect"}).act(op::CallMethod).act(op::Pop);
    // ns = new NetStream(nc).
    a.push({"ns", "nc"}).act(op::GetVariable).push({1, "NetStream"}).act(op::NewObject).act(op::SetVariable);
    a.push({"ns"}).act(op::GetVariable).push({"onStatus"}).defineFunction("", {"info"}, onStatus).act(op::SetMember);
    // ns.attachVideo(_root.v): the stream's pictures go to the video object named "v".
    a.push({"ns"}).act(op::GetVariable).push({1, "v"}).act(op::GetVariable).push({"attachVideo"}).act(op::CallMethod).act(op::Pop);
    a.push({name, 1, "ns"}).act(op::GetVariable).push({"play"}).act(op::CallMethod).act(op::Pop);
    SwfBuilder b = stage(10);
    // A 64x64 video stream with no frames of its own.
    b.tag(60, defineVideoStream(1, 0, 64, 64, 0));
    // Placed without a ratio and named "v" so the script can find it.
    PlaceObject p = placeVideo(1, 1, false, std::nullopt);
    p.name = QStringLiteral("v");
    b.placeObject(p).doAction(a.bytes()).showFrame();
    return b.bytes();
}

QByteArray twoFrameFlv()
{
    Encoder enc(AV_CODEC_ID_FLV1, 32, 32);
    // A 13-byte FLV header followed by tags.
    QByteArray flv("FLV\x01\x01\x00\x00\x00\x09\x00\x00\x00\x00", 13);
    // Writes an 11-byte video tag header with a 24-bit size and time, the body, and four zero
    // bytes after it.
    auto tag = [&](uint32_t time, const QByteArray &body) {
        QByteArray t(11, '\0');
        t[0] = 9;
        t[1] = char(body.size() >> 16), t[2] = char(body.size() >> 8), t[3] = char(body.size());
        t[4] = char(time >> 16), t[5] = char(time >> 8), t[6] = char(time);
        flv += t + body + QByteArray(4, '\0');
    };
    // A red key frame at 0 ms and a green inter frame at 500 ms.
    tag(0, QByteArray(1, '\x12') + enc.solid(kRed, true));
    tag(500, QByteArray(1, '\x22') + enc.solid(kGreen, false));
    return flv;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // Succeeds only if the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

TEST(Video, NetStreamPlaysAnFlvBesideTheMovieByThePlayersClock)
{
    // The movie and the FLV are written side by side, so play("clip.flv") is resolved relative to
    // the movie.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("clip.flv")), twoFrameFlv()));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("movie.swf")), netStreamMovie(QStringLiteral("clip.flv"))));
    Player player;
    ASSERT_TRUE(player.loadFile(dir.filePath(QStringLiteral("movie.swf"))));
    // 10 fps: the green frame at 500 ms is due five ticks after the one that played.
    player.tick();
    // Tick 1 runs the script, starts the stream and shows the 0 ms frame.
    EXPECT_COLOR(frameOf(player).pixel(30, 30), kRed, 16);
    for (int i = 0; i < 4; ++i)
        player.tick();
    // After ticks 2 to 5, 400 ms have passed at 10 fps, so the picture is still red.
    EXPECT_COLOR(frameOf(player).pixel(30, 30), kRed, 16);
    player.tick();
    // Tick 6 reaches 500 ms and shows green.
    EXPECT_COLOR(frameOf(player).pixel(30, 30), kGreen, 16);
    // The 32x32 picture fills the 64x64 video.
    EXPECT_COLOR(frameOf(player).pixel(62, 62), kGreen, 16);
    // Pixel (66, 30) lies outside the 64x64 video, so it shows the stage background.
    EXPECT_COLOR(frameOf(player).pixel(66, 30), kWhite, 0);
    player.tick();
    // One more tick past the last packet ends playback and reports the stop and empty-buffer
    // codes.
    EXPECT_EQ(player.traceLines(),
              QStringList({"NetStream.Play.Start", "NetStream.Buffer.Full", "NetStream.Buffer.Flush",
                           "NetStream.Play.Stop", "NetStream.Buffer.Empty"}));
    EXPECT_COLOR(frameOf(player).pixel(30, 30), kGreen, 16); // the last picture stays
}

// The movie sits in a "movie" subfolder; the FLV sits in its parent.
TEST(Video, NetStreamReadsOnlyFilesInsideTheMoviesFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("movie")));
    const QString outside = dir.filePath(QStringLiteral("outside.flv"));
    ASSERT_TRUE(writeFile(outside, twoFrameFlv()));
    // Each name is refused: a relative path up one level, an absolute path, a file: URL to that
    // same file, and a file that does not exist.
    for (const QString &name : {QStringLiteral("../outside.flv"), outside,
                                QStringLiteral("file://") + outside, QStringLiteral("missing.flv")}) {
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("movie/m.swf")), netStreamMovie(name)));
        Player player;
        ASSERT_TRUE(player.loadFile(dir.filePath(QStringLiteral("movie/m.swf"))));
        player.tick();
        player.tick();
        // The only status is StreamNotFound, with no start or buffer events.
        EXPECT_EQ(player.traceLines(), QStringList({"NetStream.Play.StreamNotFound"})) << name.toStdString();
        // Nothing is drawn into the video, so the stage stays white.
        EXPECT_COLOR(frameOf(player).pixel(30, 30), kWhite, 0);
    }
}
