// What the sound tests share (test_SoundDecoder, test_SoundEngine,
// test_SoundOutput, test_Avm1Sound): known PCM (sines), the error measure,
// ADPCM and MP3 encoders for fixtures, and movies built in code whose sound is
// recorded through the player's mixer.
//
// Error measure for lossy or resampled sound: the RMS of (decoded - expected)
// over the compared span, divided by the expected sine's peak amplitude.
#pragma once

#include "AdpcmDecoder.h"
#include "Avm1Asm.h"
#include "Player.h"
#include "ShockwaveFlashObjects_TLB.h"
#include "SoundDecoder.h"
#include "SoundEngine.h"
#include "SwfBuilder.h"
#include "SwfParser.h"
#include "SwfTags.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace flash;
using flash::testing::BitWriter;
using flash::testing::SwfBuilder;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kAmp = 12000;

// A sine of `hz` at `rate` samples per second; stereo puts a sine of 1.5 * hz on the right.
inline std::vector<int16_t> sine(double hz, double rate, int frames, int channels = 1)
{
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(int16_t(std::lround(kAmp * std::sin(2 * kPi * hz * (c ? 1.5 : 1) * i / rate))));
    return s;
}

// The same sines as the mixer should give them: 44.1 kHz, stereo.
inline std::vector<int16_t> sine44(double hz, int frames, bool stereoSource)
{
    std::vector<int16_t> mono = sine(hz, 44100, frames, stereoSource ? 2 : 1), s;
    for (int i = 0; i < frames; ++i) {
        s.push_back(mono[i * (stereoSource ? 2 : 1)]);
        s.push_back(mono[i * (stereoSource ? 2 : 1) + (stereoSource ? 1 : 0)]);
    }
    return s;
}

inline double relativeRms(const std::vector<int16_t> &got, const std::vector<int16_t> &want, size_t from, size_t to)
{
    double sum = 0;
    to = std::min({to, got.size(), want.size()});
    if (to <= from)
        return 1e9;
    for (size_t i = from; i < to; ++i)
        sum += double(got[i] - want[i]) * (got[i] - want[i]);
    return std::sqrt(sum / double(to - from)) / kAmp;
}

inline QByteArray le16(const std::vector<int16_t> &s)
{
    QByteArray b;
    for (int16_t v : s)
        b.append(char(v & 0xFF)).append(char((uint16_t(v) >> 8) & 0xFF));
    return b;
}

// ---------------------------------------------------------------- ADPCM encoder

// Encodes as the decoder decodes: 4096-sample packets, each starting with the
// exact sample and the current step index, then `bits`-bit codes chosen by
// following the decoder's own reconstruction.
inline QByteArray encodeAdpcm(const std::vector<int16_t> &pcm, int channels, int bits)
{
    BitWriter w;
    w.ubits(uint32_t(bits - 2), 2);
    const int8_t *indexTable = sound::adpcmIndexTable(bits);
    const int signBit = 1 << (bits - 1);
    const size_t frames = pcm.size() / channels;
    int predicted[2] = {0, 0}, index[2] = {0, 0};
    for (size_t i = 0; i < frames; ++i) {
        if (i % 4096 == 0) {
            for (int c = 0; c < channels; ++c) {
                predicted[c] = pcm[i * channels + c];
                w.sbits(predicted[c], 16);
                w.ubits(uint32_t(index[c]), 6);
            }
            continue;
        }
        for (int c = 0; c < channels; ++c) {
            int diff = pcm[i * channels + c] - predicted[c];
            int code = 0;
            if (diff < 0) {
                code = signBit;
                diff = -diff;
            }
            int step = sound::kAdpcmStepTable[index[c]];
            int recon = 0;
            for (int mask = signBit >> 1; mask; mask >>= 1, step >>= 1)
                if (diff >= step) {
                    code |= mask;
                    diff -= step;
                    recon += step;
                }
            recon += step;
            predicted[c] = std::clamp(code & signBit ? predicted[c] - recon : predicted[c] + recon,
                                      -32768, 32767);
            index[c] = std::clamp(index[c] + indexTable[code & (signBit - 1)], 0, 88);
            w.ubits(uint32_t(code), bits);
        }
    }
    return w.data();
}

// FFmpeg's own decoder of the same format, as the reference.
inline std::vector<int16_t> ffmpegAdpcm(const QByteArray &data, int channels)
{
    std::vector<int16_t> out;
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_SWF);
    if (!codec)
        return out;
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = 22050;
    av_channel_layout_default(&ctx->ch_layout, channels);
    avcodec_open2(ctx, codec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    av_new_packet(pkt, int(data.size()));
    std::memcpy(pkt->data, data.constData(), size_t(data.size()));
    AVFrame *frame = av_frame_alloc();
    if (avcodec_send_packet(ctx, pkt) >= 0)
        while (avcodec_receive_frame(ctx, frame) >= 0) {
            for (int i = 0; i < frame->nb_samples; ++i)
                for (int c = 0; c < channels; ++c)
                    out.push_back(frame->format == AV_SAMPLE_FMT_S16P
                                      ? reinterpret_cast<int16_t *>(frame->extended_data[c])[i]
                                      : reinterpret_cast<int16_t *>(frame->data[0])[i * channels + c]);
            av_frame_unref(frame);
        }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return out;
}

// ---------------------------------------------------------------- MP3 encoder

struct Mp3 {
    std::vector<QByteArray> frames;
    int delay = 0; // samples the encoder put in front
};

// libmp3lame through libavcodec, mono or stereo at `rate`; empty when absent.
inline Mp3 encodeMp3(const std::vector<int16_t> &pcm, int rate, int channels)
{
    Mp3 mp3;
    const AVCodec *codec = avcodec_find_encoder_by_name("libmp3lame");
    if (!codec)
        return mp3;
    av_log_set_level(AV_LOG_QUIET);
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = rate;
    av_channel_layout_default(&ctx->ch_layout, channels);
    ctx->sample_fmt = AV_SAMPLE_FMT_S16P;
    ctx->bit_rate = 128000;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return mp3;
    }
    mp3.delay = ctx->initial_padding;
    AVFrame *frame = av_frame_alloc();
    AVPacket *pkt = av_packet_alloc();
    const int total = int(pcm.size()) / channels;
    auto drain = [&] {
        while (avcodec_receive_packet(ctx, pkt) >= 0) {
            mp3.frames.push_back(QByteArray(reinterpret_cast<char *>(pkt->data), pkt->size));
            av_packet_unref(pkt);
        }
    };
    for (int pos = 0; pos < total; pos += ctx->frame_size) {
        frame->nb_samples = std::min(ctx->frame_size, total - pos);
        frame->format = ctx->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
        frame->sample_rate = rate;
        av_frame_get_buffer(frame, 0);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frame->nb_samples; ++i)
                reinterpret_cast<int16_t *>(frame->extended_data[c])[i] = pcm[size_t(pos + i) * channels + c];
        avcodec_send_frame(ctx, frame);
        av_frame_unref(frame);
        drain();
    }
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return mp3;
}

inline QByteArray joined(const std::vector<QByteArray> &parts)
{
    QByteArray all;
    for (const QByteArray &p : parts)
        all += p;
    return all;
}

// ---------------------------------------------------------------- movies

// A movie built in code: frame commands are added per frame.
struct SoundMovie {
    std::shared_ptr<Movie> movie = std::make_shared<Movie>();
    explicit SoundMovie(int frames, double rate = 12)
    {
        movie->version = 8;
        movie->frameRate = rate;
        movie->frameSize = Rect{0, 2000, 0, 2000};
        movie->frames.resize(size_t(frames));
        movie->frameCount = uint16_t(frames);
    }
    void defineSound(uint16_t id, const SoundDef &def)
    {
        auto c = std::make_shared<CharacterDef>();
        c->kind = CharacterDef::Sound;
        c->id = id;
        c->sound = std::make_shared<SoundDef>(def);
        movie->dictionary[id] = c;
    }
    void start(int frame, uint16_t id, const SoundInfo &info = {})
    {
        FrameCommand c;
        c.kind = FrameCommand::StartSoundCmd;
        c.sound.soundId = id;
        c.sound.info = info;
        movie->frames[size_t(frame - 1)].commands.push_back(c);
    }
};

// Plays `frames` frames and returns the sound they made due.
inline std::vector<int16_t> record(Player &player, int frames)
{
    std::vector<int16_t> all, part;
    for (int i = 0; i < frames; ++i) {
        player.tick();
        player.sound().mixPending(part);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

inline std::vector<int16_t> playMovie(const std::shared_ptr<Movie> &movie, int frames)
{
    Player player;
    player.setSoundEnabled(true);
    player.loadMovie(movie);
    return record(player, frames);
}

inline SoundDef pcmSound(const std::vector<int16_t> &pcm, uint8_t rateCode, bool stereo)
{
    SoundDef d;
    d.format = sound::PcmLittle;
    d.rate = rateCode;
    d.is16Bit = true;
    d.stereo = stereo;
    d.sampleCount = uint32_t(pcm.size() / (stereo ? 2 : 1));
    d.data = le16(pcm);
    return d;
}

// The amplitude of the 440 Hz content in the middle half of the left channel.
inline double amplitude440(const std::vector<int16_t> &pcm)
{
    double c = 0, s = 0;
    const size_t from = pcm.size() / 4 / 2 * 2, to = pcm.size() * 3 / 4 / 2 * 2;
    for (size_t i = from; i < to; i += 2) {
        const double t = double(i / 2) / 44100;
        c += pcm[i] * std::cos(2 * kPi * 440 * t);
        s += pcm[i] * std::sin(2 * kPi * 440 * t);
    }
    return 2 * std::hypot(c, s) / double((to - from) / 2);
}

// The value a frame's span of output holds throughout, or -1 when it is not one value.
inline int spanValue(const std::vector<int16_t> &pcm)
{
    for (int16_t v : pcm)
        if (v != pcm.front())
            return -1;
    return pcm.empty() ? -1 : pcm.front();
}

} // namespace
