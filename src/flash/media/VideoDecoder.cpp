#include "VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace flash {

namespace {

AVCodecID codecId(uint8_t codec)
{
    switch (VideoCodec(codec)) {
    case VideoCodec::H263: return AV_CODEC_ID_FLV1;
    case VideoCodec::ScreenVideo: return AV_CODEC_ID_FLASHSV;
    case VideoCodec::Vp6: return AV_CODEC_ID_VP6F;
    case VideoCodec::Vp6Alpha: return AV_CODEC_ID_VP6A;
    case VideoCodec::ScreenVideo2: return AV_CODEC_ID_FLASHSV2;
    }
    return AV_CODEC_ID_NONE;
}

// Bits of a frame header, most significant first; reads past the end give 0
// and mark the reader failed.
struct BitCursor {
    const uint8_t *p;
    size_t size, bit = 0;
    bool failed = false;
    uint32_t bits(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (bit / 8 >= size) {
                failed = true;
                return 0;
            }
            v = v << 1 | ((p[bit / 8] >> (7 - bit % 8)) & 1);
            ++bit;
        }
        return v;
    }
};

struct H263Header {
    bool ok = false;
    int pictureType = 0; // 0 intra, 1 inter, 2 disposable inter
    bool deblocking = false;
    int quantizer = 0;
};

// The picture header of Sorenson H.263: a 17-bit start code, the format
// version, a temporal reference, the picture size (maybe explicit), then the
// picture type, the deblocking flag and the quantizer.
H263Header readH263Header(const QByteArray &frame)
{
    H263Header h;
    BitCursor c{reinterpret_cast<const uint8_t *>(frame.constData()), size_t(frame.size())};
    if (c.bits(17) != 1)
        return h;
    if (c.bits(5) > 1)
        return h;
    c.bits(8);
    const uint32_t size = c.bits(3);
    if (size == 0)
        c.bits(16);
    else if (size == 1)
        c.bits(32);
    h.pictureType = int(c.bits(2));
    h.deblocking = c.bits(1) != 0;
    h.quantizer = int(c.bits(5));
    h.ok = !c.failed && h.pictureType <= 2;
    return h;
}

// Screen video (both versions): a 4-byte header with the block and picture
// sizes, then one record per block, each a 16-bit size and that many bytes;
// an empty block keeps the previous frame's pixels. Version 2 starts each
// record with a flags byte whose "diff" and "prime from previous" bits also
// draw on the previous frame.
bool screenVideoKeyFrame(const QByteArray &frame, bool version2)
{
    const auto *p = reinterpret_cast<const uint8_t *>(frame.constData());
    const size_t n = size_t(frame.size());
    if (n < 4)
        return false;
    const int blockW = ((p[0] >> 4) + 1) * 16, width = ((p[0] & 0xf) << 8) | p[1];
    const int blockH = ((p[2] >> 4) + 1) * 16, height = ((p[2] & 0xf) << 8) | p[3];
    if (width == 0 || height == 0)
        return false;
    size_t pos = 4;
    if (version2) {
        if (pos >= n)
            return false;
        const uint8_t flags = p[pos++];
        if (flags & 0x02) // a key frame image of its own: not something we read
            return false;
        if (flags & 0x01)
            return false; // palette data follows; such streams are not split up here
    }
    const long blocks = long((width + blockW - 1) / blockW) * ((height + blockH - 1) / blockH);
    for (long b = 0; b < blocks; ++b) {
        if (pos + 2 > n)
            return false;
        const size_t size = size_t(p[pos]) << 8 | p[pos + 1];
        pos += 2;
        if (size == 0 || pos + size > n)
            return false;
        if (version2 && (p[pos] & 0x05)) // diff block, or primed by the previous frame
            return false;
        pos += size;
    }
    return true;
}

// H.263 Annex J style deblocking across the 8x8 block edges of one plane:
// small steps across an edge are smoothed, real edges (large steps) are left.
void deblockPlane(uint8_t *plane, int stride, int width, int height, int quantizer)
{
    static const int kStrength[32] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 7,
                                      7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12};
    const int strength = kStrength[std::clamp(quantizer, 1, 31)];
    auto ramp = [strength](int x) {
        const int a = std::abs(x);
        const int v = std::max(0, a - std::max(0, 2 * (a - strength)));
        return x < 0 ? -v : v;
    };
    auto filter = [&](uint8_t *a, uint8_t *b, uint8_t *c, uint8_t *dd) {
        const int A = *a, B = *b, C = *c, D = *dd;
        const int d = (A - 4 * B + 4 * C - D) / 8;
        const int d1 = ramp(d);
        const int lim = std::abs(d1 / 2);
        const int d2 = std::clamp((A - D) / 4, -lim, lim);
        *b = uint8_t(std::clamp(B + d1, 0, 255));
        *c = uint8_t(std::clamp(C - d1, 0, 255));
        *a = uint8_t(std::clamp(A - d2, 0, 255));
        *dd = uint8_t(std::clamp(D + d2, 0, 255));
    };
    // Horizontal edges first, then vertical ones.
    for (int y = 8; y + 1 < height; y += 8)
        for (int x = 0; x < width; ++x) {
            uint8_t *col = plane + x;
            filter(col + (y - 2) * stride, col + (y - 1) * stride, col + y * stride,
                   col + (y + 1) * stride);
        }
    for (int y = 0; y < height; ++y) {
        uint8_t *row = plane + y * stride;
        for (int x = 8; x + 1 < width; x += 8)
            filter(row + x - 2, row + x - 1, row + x, row + x + 1);
    }
}

inline uint8_t clamp8(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// BT.601 with the limited ("studio") range these codecs code in: Y 16..235,
// chroma 16..240. Fixed point, 16 fractional bits. Chroma is upsampled by
// nearest neighbour: each chroma sample covers its 2x2 block of pixels.
void yuvToArgb(const AVFrame *f, const uint8_t *const planes[4], const int strides[4], bool alpha,
               QImage &out)
{
    const int w = out.width(), h = out.height();
    constexpr int kY = 76309;   // 1.164
    constexpr int kRV = 104597; // 1.596
    constexpr int kGU = 25675;  // 0.392
    constexpr int kGV = 53279;  // 0.813
    constexpr int kBU = 132201; // 2.017
    (void)f;
    for (int y = 0; y < h; ++y) {
        const uint8_t *yp = planes[0] + y * strides[0];
        const uint8_t *up = planes[1] + (y >> 1) * strides[1];
        const uint8_t *vp = planes[2] + (y >> 1) * strides[2];
        const uint8_t *ap = alpha ? planes[3] + y * strides[3] : nullptr;
        auto *dst = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int yy = (yp[x] - 16) * kY;
            const int u = up[x >> 1] - 128, v = vp[x >> 1] - 128;
            int r = clamp8((yy + kRV * v + 32768) >> 16);
            int g = clamp8((yy - kGU * u - kGV * v + 32768) >> 16);
            int b = clamp8((yy + kBU * u + 32768) >> 16);
            int a = 255;
            if (ap) {
                // VP6 with alpha codes its colour premultiplied already;
                // the clamp keeps coding noise from going past the alpha.
                a = ap[x];
                r = std::min(r, a);
                g = std::min(g, a);
                b = std::min(b, a);
            }
            dst[x] = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
}

} // namespace

bool isSupportedVideoCodec(uint8_t codec)
{
    return codecId(codec) != AV_CODEC_ID_NONE;
}

bool isVideoKeyFrame(uint8_t codec, const QByteArray &frame)
{
    const auto *p = reinterpret_cast<const uint8_t *>(frame.constData());
    switch (VideoCodec(codec)) {
    case VideoCodec::H263: {
        const H263Header h = readH263Header(frame);
        return h.ok && h.pictureType == 0;
    }
    case VideoCodec::Vp6:
        // The first bit of a VP6 frame is 0 for an intra frame.
        return !frame.isEmpty() && !(p[0] & 0x80);
    case VideoCodec::Vp6Alpha:
        // A 24-bit offset to the alpha data comes first.
        return frame.size() > 3 && !(p[3] & 0x80);
    case VideoCodec::ScreenVideo:
        return screenVideoKeyFrame(frame, false);
    case VideoCodec::ScreenVideo2:
        return screenVideoKeyFrame(frame, true);
    }
    return false;
}

struct VideoDecoder::Impl {
    const AVCodec *codec = nullptr;
    AVCodecContext *ctx = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *sws = nullptr;
    std::vector<uint8_t> buffer; // the packet with the zero padding FFmpeg reads ahead into
    std::vector<uint8_t> filtered[3]; // deblocked copies of the planes

    ~Impl()
    {
        sws_freeContext(sws);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
    }
};

VideoDecoder::VideoDecoder(uint8_t codec, uint8_t deblocking)
    : d(std::make_unique<Impl>()), m_codec(codec), m_deblocking(deblocking)
{
    // Damaged frames are part of life here (and are handled); FFmpeg's
    // complaints about them would only fill the log.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    const AVCodecID id = codecId(codec);
    if (id == AV_CODEC_ID_NONE)
        return;
    d->codec = avcodec_find_decoder(id);
    if (!d->codec)
        return;
    d->ctx = avcodec_alloc_context3(d->codec);
    if (!d->ctx)
        return;
    d->ctx->thread_count = 1;
    d->ctx->max_pixels = kMaxPixels;
    // VP6 filters its references by the stream's own choice unless the
    // movie turns deblocking off.
    if (deblocking == 1)
        d->ctx->skip_loop_filter = AVDISCARD_ALL;
    if (avcodec_open2(d->ctx, d->codec, nullptr) < 0) {
        avcodec_free_context(&d->ctx);
        return;
    }
    d->frame = av_frame_alloc();
    d->packet = av_packet_alloc();
    if (!d->frame || !d->packet)
        avcodec_free_context(&d->ctx);
}

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::isValid() const
{
    return d->ctx != nullptr;
}

void VideoDecoder::reset()
{
    if (d->ctx)
        avcodec_flush_buffers(d->ctx);
}

bool VideoDecoder::decode(const QByteArray &data, int cropRight, int cropBottom)
{
    if (!d->ctx || data.isEmpty() || data.size() > (64 << 20))
        return false;
    d->buffer.assign(size_t(data.size()) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(d->buffer.data(), data.constData(), size_t(data.size()));
    d->packet->data = d->buffer.data();
    d->packet->size = int(data.size());
    const int sent = avcodec_send_packet(d->ctx, d->packet);
    d->packet->data = nullptr;
    d->packet->size = 0;
    if (sent < 0)
        return false;
    bool got = false;
    // These codecs have no reordering: a packet gives at most one picture.
    while (avcodec_receive_frame(d->ctx, d->frame) == 0) {
        AVFrame *f = d->frame;
        const int w = f->width - std::max(0, cropRight), h = f->height - std::max(0, cropBottom);
        if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxPixels) {
            av_frame_unref(f);
            continue;
        }
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            av_frame_unref(f);
            continue;
        }
        const auto fmt = AVPixelFormat(f->format);
        if (fmt == AV_PIX_FMT_YUV420P || fmt == AV_PIX_FMT_YUVA420P) {
            const uint8_t *planes[4] = {f->data[0], f->data[1], f->data[2], f->data[3]};
            int strides[4] = {f->linesize[0], f->linesize[1], f->linesize[2], f->linesize[3]};
            const H263Header header = m_codec == uint8_t(VideoCodec::H263)
                                          ? readH263Header(data) : H263Header();
            const bool deblock = header.ok && (m_deblocking >= 2 ||
                                               (m_deblocking == 0 && header.deblocking));
            if (deblock) {
                // The decoder keeps its pictures as references: filter copies.
                for (int p = 0; p < 3; ++p) {
                    const int pw = p ? (f->width + 1) / 2 : f->width;
                    const int ph = p ? (f->height + 1) / 2 : f->height;
                    d->filtered[p].resize(size_t(pw) * ph);
                    for (int y = 0; y < ph; ++y)
                        std::memcpy(d->filtered[p].data() + size_t(y) * pw,
                                    f->data[p] + y * f->linesize[p], size_t(pw));
                    deblockPlane(d->filtered[p].data(), pw, pw, ph, header.quantizer);
                    planes[p] = d->filtered[p].data();
                    strides[p] = pw;
                }
            }
            yuvToArgb(f, planes, strides, fmt == AV_PIX_FMT_YUVA420P, image);
        } else if (fmt == AV_PIX_FMT_BGR24) {
            for (int y = 0; y < h; ++y) {
                const uint8_t *src = f->data[0] + y * f->linesize[0];
                auto *dst = reinterpret_cast<uint32_t *>(image.scanLine(y));
                for (int x = 0; x < w; ++x, src += 3)
                    dst[x] = 0xff000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
            }
        } else {
            // Anything else a decoder may hand out goes through swscale.
            d->sws = sws_getCachedContext(d->sws, f->width, f->height, fmt, f->width, f->height,
                                          AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
            if (!d->sws) {
                av_frame_unref(f);
                continue;
            }
            QImage full(f->width, f->height, QImage::Format_ARGB32);
            uint8_t *dst[4] = {full.bits(), nullptr, nullptr, nullptr};
            const int dstStride[4] = {int(full.bytesPerLine()), 0, 0, 0};
            sws_scale(d->sws, f->data, f->linesize, 0, f->height, dst, dstStride);
            image = full.copy(0, 0, w, h).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        m_picture = std::move(image);
        got = true;
        av_frame_unref(f);
    }
    return got;
}

} // namespace flash
