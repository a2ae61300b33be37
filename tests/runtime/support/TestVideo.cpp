/*
 * Encodes a row of one-colour scenes as a raw MPEG-1 video stream with libavcodec. The encoder is
 * set to 25 frames a second, a group of 12 pictures and 4:2:0 pixels. Each frame of each scene is
 * filled with the constant Y, U and V of its colour and sent in, and any ready packets are
 * appended after every frame. A null frame then flushes the encoder, and a sequence end code
 * closes the stream. If the encoder is missing or will not open, the result is empty.
 */
#include "TestVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace runtime_testing {

QByteArray MpegVideo(QSize size, const QList<VideoScene> &scenes)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    // A context is allocated only when an MPEG-1 encoder exists.
    AVCodecContext *ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!ctx)
        return {};
    ctx->width = size.width();
    ctx->height = size.height();
    ctx->time_base = {1, 25};
    ctx->framerate = {25, 1};
    ctx->gop_size = 12;
    // Without B frames, packets come out in the order the frames went in.
    ctx->max_b_frames = 0;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->bit_rate = 400000;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        // Frees the context so a failed open leaks nothing.
        avcodec_free_context(&ctx);
        return {};
    }
    QByteArray out;
    AVPacket *pkt = av_packet_alloc();
    // Takes packets until the encoder has none ready, or after the flush until it reports the end.
    const auto drain = [&] {
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            out.append(reinterpret_cast<const char *>(pkt->data), pkt->size);
            av_packet_unref(pkt);
        }
    };
    // Timestamps run on across scenes, one per frame in the 1/25 time base.
    int64_t pts = 0;
    for (const VideoScene &scene : scenes) {
        const double r = scene.color.red(), g = scene.color.green(), b = scene.color.blue();
        for (int i = 0; i < scene.frames; ++i) {
            AVFrame *f = av_frame_alloc();
            f->format = ctx->pix_fmt;
            f->width = ctx->width;
            f->height = ctx->height;
            av_frame_get_buffer(f, 0);
            // BT.601, limited range.
            const uint8_t y = uint8_t(16 + 0.257 * r + 0.504 * g + 0.098 * b + 0.5);
            const uint8_t u = uint8_t(128 - 0.148 * r - 0.291 * g + 0.439 * b + 0.5);
            const uint8_t v = uint8_t(128 + 0.439 * r - 0.368 * g - 0.071 * b + 0.5);
            for (int row = 0; row < ctx->height; ++row)
                memset(f->data[0] + row * f->linesize[0], y, size_t(ctx->width));
            // Chroma planes are half the height and half the width of the picture.
            for (int row = 0; row < ctx->height / 2; ++row) {
                memset(f->data[1] + row * f->linesize[1], u, size_t(ctx->width / 2));
                memset(f->data[2] + row * f->linesize[2], v, size_t(ctx->width / 2));
            }
            f->pts = pts++;
            if (avcodec_send_frame(ctx, f) == 0)
                drain();
            // The frame is freed whether or not the encoder took it.
            av_frame_free(&f);
        }
    }
    // A null frame makes the encoder give out the packets it still holds.
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    out.append(QByteArray::fromHex("000001b7")); // sequence end
    return out;
}

} // namespace runtime_testing
