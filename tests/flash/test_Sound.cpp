// Movie sound: decoders against known PCM, event sound options, stream sound
// in step with the frames, damaged data, and the WAV output of swfrender.
//
// Error measure for lossy or resampled sound: the RMS of (decoded - expected)
// over the compared span, divided by the expected sine's peak amplitude.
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
std::vector<int16_t> sine(double hz, double rate, int frames, int channels = 1)
{
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(int16_t(std::lround(kAmp * std::sin(2 * kPi * hz * (c ? 1.5 : 1) * i / rate))));
    return s;
}

// The same sines as the mixer should give them: 44.1 kHz, stereo.
std::vector<int16_t> sine44(double hz, int frames, bool stereoSource)
{
    std::vector<int16_t> mono = sine(hz, 44100, frames, stereoSource ? 2 : 1), s;
    for (int i = 0; i < frames; ++i) {
        s.push_back(mono[i * (stereoSource ? 2 : 1)]);
        s.push_back(mono[i * (stereoSource ? 2 : 1) + (stereoSource ? 1 : 0)]);
    }
    return s;
}

double relativeRms(const std::vector<int16_t> &got, const std::vector<int16_t> &want, size_t from, size_t to)
{
    double sum = 0;
    to = std::min({to, got.size(), want.size()});
    if (to <= from)
        return 1e9;
    for (size_t i = from; i < to; ++i)
        sum += double(got[i] - want[i]) * (got[i] - want[i]);
    return std::sqrt(sum / double(to - from)) / kAmp;
}

QByteArray le16(const std::vector<int16_t> &s)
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
QByteArray encodeAdpcm(const std::vector<int16_t> &pcm, int channels, int bits)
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
std::vector<int16_t> ffmpegAdpcm(const QByteArray &data, int channels)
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
Mp3 encodeMp3(const std::vector<int16_t> &pcm, int rate, int channels)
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

QByteArray joined(const std::vector<QByteArray> &parts)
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
std::vector<int16_t> record(Player &player, int frames)
{
    std::vector<int16_t> all, part;
    for (int i = 0; i < frames; ++i) {
        player.tick();
        player.sound().mixPending(part);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<int16_t> playMovie(const std::shared_ptr<Movie> &movie, int frames)
{
    Player player;
    player.setSoundEnabled(true);
    player.loadMovie(movie);
    return record(player, frames);
}

SoundDef pcmSound(const std::vector<int16_t> &pcm, uint8_t rateCode, bool stereo)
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

} // namespace

// ---------------------------------------------------------------- decoders

struct DecodeCase {
    const char *name;
    uint8_t format, rateCode;
    bool is16Bit, stereo;
    int adpcmBits; // ADPCM only
    double maxError;
};

class SoundDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SoundDecode, KnownSineComesBackAt44kStereo)
{
    const DecodeCase &c = GetParam();
    static const double kRates[4] = {5512.5, 11025, 22050, 44100};
    const double rate = kRates[c.rateCode];
    const int channels = c.stereo ? 2 : 1;
    const int frames = int(rate * 0.5); // half a second: ADPCM spans several packets
    const std::vector<int16_t> src = sine(440, rate, frames, channels);

    SoundDef def;
    def.format = c.format;
    def.rate = c.rateCode;
    def.is16Bit = c.is16Bit;
    def.stereo = c.stereo;
    def.sampleCount = uint32_t(frames);
    if (c.format == sound::Adpcm) {
        def.data = encodeAdpcm(src, channels, c.adpcmBits);
    } else if (c.is16Bit) {
        def.data = le16(src);
    } else {
        for (int16_t v : src)
            def.data.append(char(uint8_t((v >> 8) + 128)));
    }
    const std::vector<int16_t> got = sound::decodeEventSound(def);
    const int outFrames = int(std::llround(frames * 44100 / rate));
    ASSERT_EQ(got.size(), size_t(outFrames) * 2);
    const std::vector<int16_t> want = sine44(440, outFrames, c.stereo);
    EXPECT_LT(relativeRms(got, want, 0, want.size()), c.maxError) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SoundDecode,
    ::testing::Values(
        // Resampling by linear interpolation costs at most about 1 % at 5.5 kHz.
        DecodeCase{"pcm16_44k_mono", sound::PcmLittle, 3, true, false, 0, 0.001},
        DecodeCase{"pcm16_native_22k_stereo", sound::PcmNative, 2, true, true, 0, 0.01},
        DecodeCase{"pcm8_11k_mono", sound::PcmNative, 1, false, false, 0, 0.02},
        DecodeCase{"pcm16_5k_mono", sound::PcmLittle, 0, true, false, 0, 0.03},
        DecodeCase{"adpcm2_44k_mono", sound::Adpcm, 3, true, false, 2, 0.25},
        DecodeCase{"adpcm3_22k_mono", sound::Adpcm, 2, true, false, 3, 0.08},
        DecodeCase{"adpcm4_22k_stereo", sound::Adpcm, 2, true, true, 4, 0.04},
        DecodeCase{"adpcm5_11k_mono", sound::Adpcm, 1, true, false, 5, 0.03}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SoundAdpcm, MatchesFfmpegDecoderSampleForSample)
{
    for (int channels : {1, 2})
        for (int bits = 2; bits <= 5; ++bits) {
            // 9000 frames: two whole packets and a short third one.
            const std::vector<int16_t> src = sine(700, 22050, 9000, channels);
            const QByteArray data = encodeAdpcm(src, channels, bits);
            std::vector<int16_t> ours;
            ASSERT_TRUE(sound::decodeAdpcm(data, channels, ours));
            // The zero bits that pad the last byte may pass for codes; ours
            // drops them, and with them at most three real zero codes.
            ASSERT_LE(ours.size(), src.size()) << bits << " bits, " << channels << " channels";
            ASSERT_GE(ours.size() + 3 * channels, src.size()) << bits << " bits, " << channels << " channels";
            const std::vector<int16_t> reference = ffmpegAdpcm(data, channels);
            if (reference.empty())
                continue; // no reference decoder in this build
            ASSERT_GE(reference.size(), ours.size());
            EXPECT_TRUE(std::equal(ours.begin(), ours.end(), reference.begin()))
                << bits << " bits, " << channels << " channels";
        }
}

TEST(SoundMp3, EventSoundDecodesToTheSineWithItsSeekSamplesSkipped)
{
    for (int channels : {1, 2}) {
        const int frames = 22050;
        const std::vector<int16_t> src = sine(440, 44100, frames, channels);
        const Mp3 mp3 = encodeMp3(src, 44100, channels);
        if (mp3.frames.empty())
            GTEST_SKIP() << "libavcodec has no libmp3lame encoder in this build";
        SoundDef def;
        def.format = sound::Mp3;
        def.rate = 3;
        def.stereo = channels == 2;
        def.sampleCount = uint32_t(frames);
        BitWriter w;
        w.s16(int16_t(mp3.delay));
        def.data = w.data() + joined(mp3.frames);
        const std::vector<int16_t> got = sound::decodeEventSound(def);
        ASSERT_EQ(got.size(), size_t(frames) * 2);
        const std::vector<int16_t> want = sine44(440, frames, channels == 2);
        // The first frames carry the encoder's fade-in; compare from 50 ms on,
        // at the best of a few sample offsets.
        double best = 1e9;
        int lag = 0;
        for (int d = -20; d <= 20; ++d) {
            std::vector<int16_t> shifted(want.size());
            for (size_t i = 0; i < want.size(); ++i) {
                const int64_t j = int64_t(i) + 2 * d;
                shifted[i] = j >= 0 && j < int64_t(want.size()) ? want[size_t(j)] : 0;
            }
            const double e = relativeRms(got, shifted, 2 * 2205, want.size() - 2 * 2205);
            if (e < best) { best = e; lag = d; }
        }
        // In step to the sample, and as close as the codec gets at 128 kbit/s.
        EXPECT_EQ(lag, 0) << channels << " channels";
        EXPECT_LT(best, 0.045) << channels << " channels";
    }
}

TEST(SoundMp3, FrameSplitterSkipsJunkAndCutFrames)
{
    const Mp3 mp3 = encodeMp3(sine(440, 22050, 4000), 22050, 1);
    if (mp3.frames.empty())
        GTEST_SKIP() << "libavcodec has no libmp3lame encoder in this build";
    const QByteArray all = joined(mp3.frames);
    EXPECT_EQ(sound::splitMp3Frames(all).size(), mp3.frames.size());
    // Junk in front is skipped; a frame cut off at the end is dropped.
    const QByteArray damaged = QByteArray("\xFF\x01junk", 6) + all.left(all.size() - 5);
    const std::vector<QByteArray> frames = sound::splitMp3Frames(damaged);
    ASSERT_EQ(frames.size(), mp3.frames.size() - 1);
    EXPECT_EQ(frames.front(), mp3.frames.front());
}

namespace {
// Encodes mono 16 kHz sound with an FFmpeg encoder; the packets joined.
QByteArray encodeWith(const AVCodec *encoder, AVSampleFormat format, const std::vector<int16_t> &src,
                      const char *option = nullptr, const char *value = nullptr)
{
    av_log_set_level(AV_LOG_QUIET);
    QByteArray data;
    AVCodecContext *ctx = avcodec_alloc_context3(encoder);
    ctx->sample_rate = 16000;
    av_channel_layout_default(&ctx->ch_layout, 1);
    ctx->sample_fmt = format;
    AVDictionary *options = nullptr;
    if (option)
        av_dict_set(&options, option, value, 0);
    const int opened = avcodec_open2(ctx, encoder, &options);
    av_dict_free(&options);
    if (opened < 0) {
        avcodec_free_context(&ctx);
        return data;
    }
    AVFrame *frame = av_frame_alloc();
    AVPacket *pkt = av_packet_alloc();
    const int frames = int(src.size());
    for (int pos = 0; pos + ctx->frame_size <= frames; pos += ctx->frame_size) {
        frame->nb_samples = ctx->frame_size;
        frame->format = ctx->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
        av_frame_get_buffer(frame, 0);
        for (int i = 0; i < frame->nb_samples; ++i) {
            if (format == AV_SAMPLE_FMT_FLT)
                reinterpret_cast<float *>(frame->data[0])[i] = src[size_t(pos + i)] / 32768.0f;
            else
                reinterpret_cast<int16_t *>(frame->data[0])[i] = src[size_t(pos + i)];
        }
        avcodec_send_frame(ctx, frame);
        av_frame_unref(frame);
        while (avcodec_receive_packet(ctx, pkt) >= 0) {
            data.append(reinterpret_cast<char *>(pkt->data), pkt->size);
            av_packet_unref(pkt);
        }
    }
    avcodec_send_frame(ctx, nullptr);
    while (avcodec_receive_packet(ctx, pkt) >= 0) {
        data.append(reinterpret_cast<char *>(pkt->data), pkt->size);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return data;
}

// The amplitude of the 440 Hz content in the middle half of the left channel.
double amplitude440(const std::vector<int16_t> &pcm)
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
} // namespace

TEST(SoundCodecs, NellymoserAndSpeexDecodeThroughLibavcodec)
{
    struct Case {
        const char *encoder;
        AVCodecID id;
        AVSampleFormat format;
        uint8_t swfFormat;
        int frames;
        const char *option, *value;
    };
    const Case cases[] = {
        {nullptr, AV_CODEC_ID_NELLYMOSER, AV_SAMPLE_FMT_FLT, sound::Nellymoser16k, 16000, nullptr, nullptr},
        // Speex frames follow each other in one bit stream (eight 20 ms frames).
        {"libspeex", AV_CODEC_ID_SPEEX, AV_SAMPLE_FMT_S16, sound::Speex, 2560, "frames_per_packet", "8"},
    };
    int tested = 0;
    for (const Case &c : cases) {
        const AVCodec *encoder = c.encoder ? avcodec_find_encoder_by_name(c.encoder) : avcodec_find_encoder(c.id);
        if (!encoder)
            continue;
        const std::vector<int16_t> src = sine(440, 16000, c.frames);
        SoundDef def;
        def.format = c.swfFormat;
        def.data = encodeWith(encoder, c.format, src, c.option, c.value);
        ASSERT_FALSE(def.data.isEmpty()) << int(c.swfFormat);
        const std::vector<int16_t> got = sound::decodeEventSound(def);
        // All of the sound comes back (a codec's delay aside)...
        EXPECT_GT(got.size(), size_t(c.frames) * 44100 / 16000 * 2 * 9 / 10) << int(c.swfFormat);
        // ...and lossy codecs with their own delays are checked by the 440 Hz
        // content, not sample by sample.
        EXPECT_NEAR(amplitude440(got) / kAmp, 1.0, 0.25) << int(c.swfFormat);
        ++tested;
    }
    if (tested == 0)
        GTEST_SKIP() << "no Nellymoser or Speex encoder in this build";
}

TEST(SoundDecode, ResamplerJoinsBlocksWithoutAStep)
{
    // The same sine fed whole and in odd-sized blocks gives the same output.
    const std::vector<int16_t> src = sine(300, 11025, 4000);
    sound::Resampler whole(22050, 1), parts(22050, 1);
    std::vector<int16_t> a, b;
    whole.process(src.data(), src.size(), a);
    for (size_t pos = 0; pos < src.size(); pos += 333)
        parts.process(src.data() + pos, std::min<size_t>(333, src.size() - pos), b);
    EXPECT_EQ(a, b);
    // Input frame k lands on output frame 4k; the last one ends the output.
    EXPECT_EQ(a.size(), ((src.size() - 1) * 4 + 1) * 2);
}

// ---------------------------------------------------------------- event sounds

namespace {
// A 44.1 kHz mono sound whose every sample tells its position.
std::vector<int16_t> positionRamp(int frames)
{
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i)
        s.push_back(int16_t(1 + (i % 3000) * 10));
    return s;
}
} // namespace

struct EventCase {
    const char *name;
    SoundInfo info;
    // Expected left/right sample at output frame t (0 = silence).
    std::function<std::pair<int, int>(int64_t t, const std::vector<int16_t> &ramp)> expect;
};

class SoundEvent : public ::testing::TestWithParam<EventCase> {};

TEST_P(SoundEvent, PlaysAsItsSoundInfoSays)
{
    const EventCase &c = GetParam();
    const std::vector<int16_t> ramp = positionRamp(5000);
    SoundMovie m(20);
    m.defineSound(1, pcmSound(ramp, 3, false));
    m.start(1, 1, c.info);
    const std::vector<int16_t> got = playMovie(m.movie, 8); // 8 * 3675 frames, longer than any case
    ASSERT_EQ(got.size(), size_t(8 * 3675 * 2));
    for (int64_t t = 0; t < 8 * 3675; ++t) {
        const auto [l, r] = c.expect(t, ramp);
        ASSERT_NEAR(got[2 * t], l, 2) << c.name << " at " << t;
        ASSERT_NEAR(got[2 * t + 1], r, 2) << c.name << " at " << t;
    }
}

namespace {
SoundInfo loops(uint16_t n, std::optional<uint32_t> in = {}, std::optional<uint32_t> out = {})
{
    SoundInfo i;
    i.loopCount = n;
    i.inPoint = in;
    i.outPoint = out;
    return i;
}
SoundInfo envelope(std::vector<SoundInfo::EnvelopePoint> points, uint16_t loopCount = 1)
{
    SoundInfo i;
    i.loopCount = loopCount;
    i.envelope = std::move(points);
    return i;
}
std::pair<int, int> same(int v) { return {v, v}; }
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Options, SoundEvent,
    ::testing::Values(
        EventCase{"once", {}, [](int64_t t, const auto &r) { return same(t < 5000 ? r[t] : 0); }},
        EventCase{"loop_count_0_plays_once", loops(0),
                  [](int64_t t, const auto &r) { return same(t < 5000 ? r[t] : 0); }},
        EventCase{"three_loops", loops(3),
                  [](int64_t t, const auto &r) { return same(t < 15000 ? r[t % 5000] : 0); }},
        EventCase{"in_out_two_loops", loops(2, 1000, 1500),
                  [](int64_t t, const auto &r) { return same(t < 1000 ? r[1000 + t % 500] : 0); }},
        EventCase{"out_past_end_clamps", loops(1, 4000, 90000),
                  [](int64_t t, const auto &r) { return same(t < 1000 ? r[4000 + t] : 0); }},
        EventCase{"in_past_out_is_silent", loops(1, 3000, 2000),
                  [](int64_t, const auto &) { return same(0); }},
        // Left fades out while right fades in; levels hold outside the points.
        EventCase{"envelope_crossfade", envelope({{1000, 32768, 0}, {3000, 0, 32768}}),
                  [](int64_t t, const auto &r) {
                      if (t >= 5000) return same(0);
                      const double k = std::clamp((t - 1000) / 2000.0, 0.0, 1.0);
                      return std::pair<int, int>(int(r[t] * (1 - k)), int(r[t] * k));
                  }},
        // The envelope runs on through the loops.
        EventCase{"envelope_over_loops", envelope({{0, 32768, 32768}, {6000, 0, 0}}, 2),
                  [](int64_t t, const auto &r) {
                      if (t >= 10000) return same(0);
                      const double k = std::clamp(1 - t / 6000.0, 0.0, 1.0);
                      return same(int(r[t % 5000] * k));
                  }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SoundEvent, StartsWithItsFrameAndMixesWithOthers)
{
    const std::vector<int16_t> ramp = positionRamp(5000);
    SoundMovie m(10);
    m.defineSound(1, pcmSound(ramp, 3, false));
    m.start(2, 1);
    m.start(3, 1); // a second instance of the same sound adds up
    const std::vector<int16_t> got = playMovie(m.movie, 4);
    for (int64_t t = 0; t < 4 * 3675; ++t) {
        int want = 0;
        if (t >= 3675 && t - 3675 < 5000)
            want += ramp[t - 3675];
        if (t >= 7350 && t - 7350 < 5000)
            want += ramp[t - 7350];
        ASSERT_EQ(got[2 * t], std::min(want, 32767)) << t;
    }
}

TEST(SoundEvent, AVeryLowFrameRateLetsHoursPassWithoutMixingThem)
{
    // At 1/256 frame a second every tick makes over four minutes of sound
    // due. A host that takes none of it (a saver without an audio device
    // renders only) must not have the player add all of it up: 1000 ticks,
    // some three days, pass at once and leave at most two seconds pending.
    SoundMovie m(2, 1.0 / 256);
    m.defineSound(1, pcmSound(positionRamp(5000), 3, false));
    SoundInfo loop;
    loop.loopCount = 65535;
    m.start(1, 1, loop);
    Player player;
    player.setSoundEnabled(true);
    player.loadMovie(m.movie);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 1000; ++i)
        player.tick();
    EXPECT_LT(clock.elapsed(), 10000) << "the sound nobody took was mixed";
    EXPECT_LE(player.soundFramesPending(), 2 * 44100);
}

TEST(SoundEvent, NoMultipleSyncStopAndStopAllSounds)
{
    const std::vector<int16_t> ramp = positionRamp(40000);
    SoundInfo noMultiple;
    noMultiple.syncNoMultiple = true;
    SoundInfo syncStop;
    syncStop.syncStop = true;

    SoundMovie m(10);
    m.defineSound(1, pcmSound(ramp, 3, false));
    m.defineSound(2, pcmSound(ramp, 3, false));
    m.start(1, 1);
    m.start(2, 1, noMultiple); // already playing: not started again
    m.start(3, 2);
    m.start(4, 1, syncStop);   // stops sound 1 only
    FrameCommand stopAll;      // stopAllSounds() from a script
    stopAll.kind = FrameCommand::DoAction;
    stopAll.action.code = QByteArray("\x09\x00", 2);
    m.movie->frames[5].commands.push_back(stopAll);

    const std::vector<int16_t> got = playMovie(m.movie, 7);
    auto at = [&](int64_t t) { return got[2 * t]; };
    EXPECT_EQ(at(3675 + 10), ramp[3675 + 10]);              // frame 2: one instance of sound 1
    EXPECT_EQ(at(2 * 3675 + 10), ramp[2 * 3675 + 10] + ramp[10]); // frame 3: sounds 1 and 2
    EXPECT_EQ(at(3 * 3675 + 10), ramp[3675 + 10]);          // frame 4: sound 2 alone
    EXPECT_EQ(at(5 * 3675 + 10), 0);                        // frame 6: all stopped
}

// ---------------------------------------------------------------- stream sound

namespace {
// A movie whose root has a 44.1 kHz 16-bit mono PCM stream: block k holds
// exactly frame k's samples, each of value 100 * (k + 1).
std::shared_ptr<Movie> pcmStreamMovie(int frames)
{
    SoundMovie m(frames);
    SoundStreamHead head;
    head.format = sound::PcmLittle;
    head.rate = 3;
    head.samplesPerBlock = 3675;
    m.movie->streamHead = head;
    for (int k = 0; k < frames; ++k)
        m.movie->frames[size_t(k)].soundStreamBlock = le16(std::vector<int16_t>(3675, int16_t(100 * (k + 1))));
    return m.movie;
}

// The value a frame's span of output holds throughout, or -1 when it is not one value.
int spanValue(const std::vector<int16_t> &pcm)
{
    for (int16_t v : pcm)
        if (v != pcm.front())
            return -1;
    return pcm.empty() ? -1 : pcm.front();
}
} // namespace

TEST(SoundStream, EachFrameSoundsItsOwnBlockThroughJumpsAndLoops)
{
    Player player;
    player.setSoundEnabled(true);
    player.loadMovie(pcmStreamMovie(6));
    std::vector<int16_t> span;
    std::vector<int> heard;
    auto step = [&] {
        player.tick();
        player.sound().mixPending(span);
        ASSERT_EQ(span.size(), size_t(3675 * 2));
        heard.push_back(spanValue(span));
    };
    for (int i = 0; i < 8; ++i) // 1..6, then the loop back to 1, 2
        step();
    EXPECT_EQ(heard, (std::vector<int>{100, 200, 300, 400, 500, 600, 100, 200}));

    // A jump restarts the stream at the target frame. (The host's jump takes
    // no time: the frame jumped to is not heard, the frames after it are.)
    player.gotoFrame(3);
    player.play();
    heard.clear();
    player.sound().mixPending(span); // nothing is due between ticks
    EXPECT_TRUE(span.empty());
    step();
    step();
    EXPECT_EQ(heard, (std::vector<int>{400, 500}));

    // A stopped timeline's stream falls silent once its last block is heard.
    player.stop();
    heard.clear();
    step();
    step();
    EXPECT_EQ(heard, (std::vector<int>{0, 0}));
}

TEST(SoundStream, ASpriteStreamPlaysWhileTheSpriteIsOnStage)
{
    // Sprite 20 streams 44.1 kHz PCM, frame k holding the value 1000 * k;
    // the root shows it in frames 1 and 2 and removes it in frame 3.
    SoundMovie m(4);
    auto sprite = std::make_shared<SpriteDef>();
    SoundStreamHead head;
    head.format = sound::PcmLittle;
    head.rate = 3;
    sprite->streamHead = head;
    sprite->frameCount = 4;
    sprite->frames.resize(4);
    for (int k = 0; k < 4; ++k)
        sprite->frames[size_t(k)].soundStreamBlock = le16(std::vector<int16_t>(3675, int16_t(1000 * (k + 1))));
    auto c = std::make_shared<CharacterDef>();
    c->kind = CharacterDef::Sprite;
    c->id = 20;
    c->sprite = sprite;
    m.movie->dictionary[20] = c;
    FrameCommand place;
    place.kind = FrameCommand::Place;
    place.place.depth = 1;
    place.place.characterId = 20;
    m.movie->frames[0].commands.push_back(place);
    FrameCommand remove;
    remove.kind = FrameCommand::Remove;
    remove.remove.depth = 1;
    m.movie->frames[2].commands.push_back(remove);

    const std::vector<int16_t> got = playMovie(m.movie, 4);
    std::vector<int> heard;
    for (int k = 0; k < 4; ++k)
        heard.push_back(spanValue(std::vector<int16_t>(got.begin() + k * 7350, got.begin() + (k + 1) * 7350)));
    EXPECT_EQ(heard, (std::vector<int>{1000, 2000, 0, 0}));
}

TEST(SoundStream, AdpcmStreamJoinsItsBlocksIntoOneSine)
{
    // 22.05 kHz ADPCM at 10 frames a second: 2205 samples a block, each
    // block coded on its own, as an authoring tool writes them.
    const int frames = 12;
    const std::vector<int16_t> src = sine(440, 22050, 2205 * frames);
    SoundMovie m(frames, 10);
    SoundStreamHead head;
    head.format = sound::Adpcm;
    head.rate = 2;
    head.samplesPerBlock = 2205;
    m.movie->streamHead = head;
    std::vector<int16_t> blocksDecoded;
    for (int k = 0; k < frames; ++k) {
        std::vector<int16_t> part(src.begin() + k * 2205, src.begin() + (k + 1) * 2205);
        const QByteArray block = encodeAdpcm(part, 1, 4);
        m.movie->frames[size_t(k)].soundStreamBlock = block;
        ASSERT_TRUE(sound::decodeAdpcm(block, 1, blocksDecoded));
    }
    const std::vector<int16_t> got = playMovie(m.movie, frames);
    ASSERT_EQ(got.size(), size_t(4410 * frames * 2));
    // Exactly the blocks one after the other, resampled as one piece, one
    // output frame late (upsampling by two holds one back until the next
    // block comes, so the stream starts that much later to never run dry)...
    std::vector<int16_t> joinedBlocks = {0, 0};
    sound::Resampler(44100, 1).process(blocksDecoded.data(), blocksDecoded.size(), joinedBlocks);
    joinedBlocks.resize(got.size());
    EXPECT_EQ(got, joinedBlocks);
    // ...which is the sine (every block restarts the coder's step, hence
    // more error than one long ADPCM sound has).
    const std::vector<int16_t> want = sine44(440, 4410 * frames, false);
    EXPECT_LT(relativeRms(got, want, 0, want.size()), 0.06);
}

TEST(SoundStream, Mp3StreamStaysWithItsFrames)
{
    // 44.1 kHz at 12 fps: 3675 samples a frame; MP3 frames of 1152 samples
    // fall across frame boundaries, so each block holds the MP3 frames that
    // start within its frame and tells how far into them its frame begins.
    const int frames = 16, spf = 3675;
    const std::vector<int16_t> src = sine(440, 44100, spf * frames);
    const Mp3 mp3 = encodeMp3(src, 44100, 1);
    if (mp3.frames.empty())
        GTEST_SKIP() << "libavcodec has no libmp3lame encoder in this build";
    SoundMovie m(frames);
    SoundStreamHead head;
    head.format = sound::Mp3;
    head.rate = 3;
    head.samplesPerBlock = spf;
    head.latencySeek = int16_t(mp3.delay);
    m.movie->streamHead = head;
    size_t next = 0;
    for (int k = 0; k < frames; ++k) {
        // Stream position 0 is encoded sample `delay`.
        const int64_t frameStart = int64_t(k) * spf + mp3.delay;
        const int64_t firstStart = int64_t(next) * 1152;
        BitWriter w;
        w.u16(uint16_t(spf));
        w.s16(int16_t(std::max<int64_t>(0, frameStart - firstStart)));
        QByteArray block = w.data();
        while (next < mp3.frames.size() && int64_t(next) * 1152 < frameStart + spf)
            block += mp3.frames[next++];
        m.movie->frames[size_t(k)].soundStreamBlock = block;
    }
    const std::vector<int16_t> got = playMovie(m.movie, frames);
    const std::vector<int16_t> want = sine44(440, spf * frames, false);
    // After the first frame (the encoder's fade-in) the sine runs on in step.
    EXPECT_LT(relativeRms(got, want, 2 * spf, want.size() - 2 * spf), 0.05);
}

// ---------------------------------------------------------------- damage

TEST(SoundDamage, DamagedDataIsSilenceNeverACrash)
{
    struct Case {
        const char *name;
        uint8_t format;
        QByteArray data;
    };
    const std::vector<Case> cases = {
        {"adpcm_one_byte", sound::Adpcm, QByteArray(1, '\xC0')},
        {"adpcm_header_cut", sound::Adpcm, QByteArray("\x40\x00", 2)},
        {"mp3_too_short_for_seek", sound::Mp3, QByteArray(1, '\x01')},
        {"mp3_garbage", sound::Mp3, QByteArray(400, '\x5A')},
        {"mp3_header_then_nothing", sound::Mp3, QByteArray("\x00\x00\xFF\xFB\x90\x64", 6)},
        {"pcm_odd_byte", sound::PcmLittle, QByteArray(1, '\x7F')},
        {"nellymoser_short", sound::Nellymoser, QByteArray(10, '\x11')},
        {"speex_garbage", sound::Speex, QByteArray(7, '\x33')},
        {"unknown_format", 9, QByteArray(100, '\x01')},
        {"empty", sound::Mp3, QByteArray()},
    };
    for (const Case &c : cases) {
        SoundMovie m(4);
        SoundDef def;
        def.format = c.format;
        def.rate = 2;
        def.is16Bit = true;
        def.sampleCount = 100000;
        def.data = c.data;
        m.defineSound(1, def);
        m.start(1, 1);
        SoundStreamHead head;
        head.format = c.format;
        head.rate = 2;
        m.movie->streamHead = head;
        for (Frame &f : m.movie->frames)
            f.soundStreamBlock = c.data;
        const std::vector<int16_t> got = playMovie(m.movie, 4);
        ASSERT_EQ(got.size(), size_t(4 * 3675 * 2)) << c.name;
        int64_t loud = 0;
        for (int16_t v : got)
            loud += std::abs(v) > 64;
        // Hand-made junk may decode to a little noise, never to a full signal.
        EXPECT_LT(loud, int64_t(got.size() / 4)) << c.name;
    }
}

TEST(SoundDamage, AdpcmCutInsideAPacketKeepsWhatCameBefore)
{
    const std::vector<int16_t> src = sine(440, 22050, 5000);
    const QByteArray data = encodeAdpcm(src, 1, 4);
    std::vector<int16_t> whole, cut;
    ASSERT_TRUE(sound::decodeAdpcm(data, 1, whole));
    ASSERT_TRUE(sound::decodeAdpcm(data.left(1000), 1, cut));
    ASSERT_GT(cut.size(), 1000u);
    ASSERT_LT(cut.size(), whole.size());
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()));
}

// ---------------------------------------------------------------- parsing, output

TEST(SoundParse, TagsReachTheModel)
{
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12);
    // SoundStreamHead2: 22 kHz 16-bit mono ADPCM, 1837 samples a block.
    BitWriter head;
    head.u8(0x0A);
    head.u8(uint8_t((1 << 4) | (2 << 2) | 0x02));
    head.u16(1837);
    b.tag(swf::tag::SoundStreamHead2, head.data());
    // DefineSound 1: 11 kHz 8-bit stereo PCM.
    BitWriter def;
    def.u16(1);
    def.u8(uint8_t((3 << 4) | (1 << 2) | 0x01));
    def.u32(2);
    def.bytes(QByteArray("\x80\x80\x90\x70", 4));
    b.tag(swf::tag::DefineSound, def.data());
    // StartSound with every SoundInfo field.
    BitWriter start;
    start.u16(1);
    start.u8(0x1F); // no-multiple, envelope, loops, out, in
    start.u32(10);
    start.u32(20);
    start.u16(3);
    start.u8(2);
    start.u32(0); start.u16(32768); start.u16(0);
    start.u32(44100); start.u16(0); start.u16(16384);
    b.tag(swf::tag::StartSound, start.data());
    b.tag(swf::tag::SoundStreamBlock, QByteArray("\x40\x12\x34\x56", 4));
    // A button whose press (over-up to over-down) plays sound 1 twice.
    b.defineButton2(2, ButtonDef{});
    BitWriter buttonSound;
    buttonSound.u16(2);
    buttonSound.u16(0);
    buttonSound.u16(0);
    buttonSound.u16(1);
    buttonSound.u8(0x04);
    buttonSound.u16(2);
    buttonSound.u16(0);
    b.tag(swf::tag::DefineButtonSound, buttonSound.data());
    b.showFrame();

    const ParseResult r = parseSwf(b.bytes());
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.movie->streamHead);
    EXPECT_EQ(r.movie->streamHead->format, sound::Adpcm);
    EXPECT_EQ(r.movie->streamHead->rate, 2);
    EXPECT_EQ(r.movie->streamHead->samplesPerBlock, 1837);
    const CharacterDef *c = r.movie->character(1);
    ASSERT_TRUE(c && c->sound);
    EXPECT_EQ(c->sound->format, sound::PcmLittle);
    EXPECT_TRUE(c->sound->stereo);
    EXPECT_FALSE(c->sound->is16Bit);
    EXPECT_EQ(c->sound->data.size(), 4);
    ASSERT_EQ(r.movie->frames.size(), 1u);
    const Frame &f = r.movie->frames[0];
    EXPECT_EQ(f.soundStreamBlock, QByteArray("\x40\x12\x34\x56", 4));
    ASSERT_EQ(f.commands.size(), 1u);
    const SoundInfo &info = f.commands[0].sound.info;
    EXPECT_TRUE(info.syncNoMultiple);
    EXPECT_FALSE(info.syncStop);
    EXPECT_EQ(info.inPoint, 10u);
    EXPECT_EQ(info.outPoint, 20u);
    EXPECT_EQ(info.loopCount, 3);
    ASSERT_EQ(info.envelope.size(), 2u);
    EXPECT_EQ(info.envelope[1].pos44, 44100u);
    EXPECT_EQ(info.envelope[1].right, 16384);
    const CharacterDef *button = r.movie->character(2);
    ASSERT_TRUE(button && button->button);
    EXPECT_EQ(button->button->sounds[0].soundId, 0);
    EXPECT_EQ(button->button->sounds[2].soundId, 1);
    EXPECT_EQ(button->button->sounds[2].info.loopCount, 2);
    EXPECT_EQ(button->button->sounds[3].soundId, 0);
}

TEST(SoundOutput, SwfrenderWritesTheMixAsWav)
{
    const QString bin = qEnvironmentVariable("GLIMMORA_BIN_DIR") + QStringLiteral("/swfrender");
    if (!QFile::exists(bin))
        GTEST_SKIP() << "swfrender not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 20 fps (2205 samples a frame): a 44.1 kHz 16-bit mono sine started in frame 2.
    const std::vector<int16_t> src = sine(440, 44100, 4410);
    SwfBuilder b(8, {0, 2000, 0, 2000}, 20);
    BitWriter def;
    def.u16(1);
    def.u8(uint8_t((3 << 4) | (3 << 2) | 0x02));
    def.u32(uint32_t(src.size()));
    def.bytes(le16(src));
    b.tag(swf::tag::DefineSound, def.data());
    b.showFrame();
    BitWriter start;
    start.u16(1);
    start.u8(0);
    b.tag(swf::tag::StartSound, start.data());
    b.showFrame();
    b.showFrame();
    b.showFrame();
    const QString movie = dir.filePath(QStringLiteral("tone.swf"));
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    QFile f(movie);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b.bytes());
    f.close();

    QProcess p;
    p.start(bin, {movie, QStringLiteral("--frames"), QStringLiteral("4"), QStringLiteral("--wav"), wav});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile w(wav);
    ASSERT_TRUE(w.open(QIODevice::ReadOnly));
    const QByteArray bytes = w.readAll();
    ASSERT_EQ(bytes.size(), 44 + 4 * 2205 * 4);
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    auto u32 = [&](int at) { return uint32_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 |
                                              uint8_t(bytes[at + 2]) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24); };
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(40), uint32_t(4 * 2205 * 4));
    std::vector<int16_t> pcm(size_t(4 * 2205 * 2));
    std::memcpy(pcm.data(), bytes.constData() + 44, pcm.size() * 2);
    for (int t = 0; t < 4 * 2205; ++t) {
        const int want = t < 2205 || t >= 2205 + 4410 ? 0 : src[size_t(t - 2205)];
        ASSERT_EQ(pcm[size_t(2 * t)], want) << t;
        ASSERT_EQ(pcm[size_t(2 * t + 1)], want) << t;
    }
}

TEST(SoundOutput, WidgetPlaysASoundMovieWithoutADeviceAndStopsOnUnload)
{
    QTemporaryDir dir;
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12);
    BitWriter def;
    def.u16(1);
    def.u8(uint8_t((3 << 4) | (3 << 2) | 0x02));
    def.u32(1000);
    def.bytes(le16(sine(440, 44100, 1000)));
    b.tag(swf::tag::DefineSound, def.data());
    BitWriter start;
    start.u16(1);
    start.u8(0);
    b.tag(swf::tag::StartSound, start.data());
    b.showFrame();
    b.showFrame();
    const QString movie = dir.filePath(QStringLiteral("s.swf"));
    QFile f(movie);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b.bytes());
    f.close();

    TShockwaveFlash flash;
    flash.resize(100, 100);
    flash.setMovie(movie);
    EXPECT_EQ(flash.CurrentFrame(), 1);
    EXPECT_TRUE(flash.player().hasSound());
    // Sound is mixed only when it goes somewhere.
    EXPECT_EQ(flash.soundOutputOpen(), flash.player().soundEnabled());
    flash.advanceFrame();
    EXPECT_EQ(flash.CurrentFrame(), 2);
    flash.setMovie(QStringLiteral("c:\\sym.swf"));
    EXPECT_FALSE(flash.soundOutputOpen());
    EXPECT_FALSE(flash.player().soundEnabled());
}

// ---------------------------------------------------------------- Sound objects

namespace {
using avm1test::Asm;
using avm1test::PushItem;
namespace aop = avm1test::op;

// A few statements of ActionScript, spelled in bytecode.
struct Script {
    Asm a;
    // var = new Sound(target), target a variable's name or nothing.
    Script &newSound(const char *var, const char *target = nullptr)
    {
        a.push({var});
        if (target)
            a.push({target}).act(aop::GetVariable).push({1});
        else
            a.push({0});
        a.push({"Sound"}).act(aop::NewObject).act(aop::SetVariable);
        return *this;
    }
    // var.method(args); the result is traced or dropped.
    Script &call(const char *var, const char *method, std::vector<PushItem> args = {}, bool traced = false)
    {
        for (auto it = args.rbegin(); it != args.rend(); ++it)
            a.push({*it});
        a.push({int(args.size())}).push({var}).act(aop::GetVariable).push({method}).act(aop::CallMethod);
        traced ? a.trace() : a.act(aop::Pop);
        return *this;
    }
    Script &traceMember(const char *var, const char *member)
    {
        a.push({var}).act(aop::GetVariable).push({member}).act(aop::GetMember).trace();
        return *this;
    }
    // var.member = function () { trace(text + this.member2); }
    Script &handler(const char *var, const char *event, const char *text, const char *thisMember)
    {
        Asm body;
        body.push({text, "this"}).act(aop::GetVariable).push({thisMember}).act(aop::GetMember)
            .act(aop::Add2).trace();
        a.push({var}).act(aop::GetVariable).push({event}).defineFunction(QString(), {}, body)
            .act(aop::SetMember);
        return *this;
    }
    Script &set(const char *var, PushItem value)
    {
        a.push({var, value}).act(aop::SetVariable);
        return *this;
    }
    QByteArray code() const { return a.bytes(); }
};

// Left: a rising ramp; right: a constant. 5000 frames at 44.1 kHz, so one
// 12 fps movie frame (3675 output frames) does not hold all of it.
std::vector<int16_t> scriptTone()
{
    std::vector<int16_t> s;
    for (int i = 0; i < 5000; ++i) {
        s.push_back(int16_t(1 + i * 3));
        s.push_back(-2000);
    }
    return s;
}

// A movie exporting scriptTone() as "tone"; frames run the given scripts.
std::shared_ptr<Movie> toneMovie(const std::vector<QByteArray> &frameScripts, int frames = 4)
{
    SoundMovie m(frames);
    m.defineSound(1, pcmSound(scriptTone(), 3, true));
    m.movie->exports[QStringLiteral("tone")] = 1;
    for (size_t i = 0; i < frameScripts.size(); ++i) {
        FrameCommand c;
        c.kind = FrameCommand::DoAction;
        c.action.code = frameScripts[i];
        m.movie->frames[i].commands.push_back(c);
    }
    return m.movie;
}

// Frame 1 of every case: s (global) and c (bound to the clip mc) hold "tone".
Script toneSetup()
{
    Script s;
    s.a.push({1, "mc", 2, "_root"}).act(aop::GetVariable).push({"createEmptyMovieClip"})
        .act(aop::CallMethod).act(aop::Pop);
    s.newSound("s").call("s", "attachSound", {"tone"});
    s.newSound("c", "mc").call("c", "attachSound", {"tone"});
    return s;
}

using Expect = std::function<std::pair<double, double>(int64_t t, double l, double r)>;

struct ScriptedCase {
    const char *name;
    std::function<void(Script &)> frame1, frame2;
    Expect expect; // output at frame t given the tone's frame at t (0 past its end)
};

void PrintTo(const ScriptedCase &c, std::ostream *os) { *os << c.name; }
} // namespace

class SoundObjectMix : public ::testing::TestWithParam<ScriptedCase> {};

TEST_P(SoundObjectMix, ScriptsStartStopAndShapeTheSound)
{
    const ScriptedCase &c = GetParam();
    Script one = toneSetup(), two;
    c.frame1(one);
    if (c.frame2)
        c.frame2(two);
    const std::vector<int16_t> got = playMovie(toneMovie({one.code(), two.code()}), 3);
    const std::vector<int16_t> tone = scriptTone();
    ASSERT_EQ(got.size(), size_t(3 * 3675 * 2));
    for (int64_t t = 0; t < 3 * 3675; ++t) {
        const double l = t < 5000 ? tone[2 * t] : 0, r = t < 5000 ? tone[2 * t + 1] : 0;
        const auto [wl, wr] = c.expect(t, l, r);
        ASSERT_NEAR(got[2 * t], wl, 2) << c.name << " left at " << t;
        ASSERT_NEAR(got[2 * t + 1], wr, 2) << c.name << " right at " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SoundObjectMix,
    ::testing::Values(
        ScriptedCase{"start_plays_once", [](Script &s) { s.call("s", "start"); }, {},
                     [](int64_t, double l, double r) { return std::pair(l, r); }},
        // 0.05 s in (2205 frames), two loops of the 2795 frames after it.
        ScriptedCase{"offset_and_loops", [](Script &s) { s.call("s", "start", {0.05, 2}); }, {},
                     [](int64_t t, double, double) {
                         const std::vector<int16_t> tone = scriptTone();
                         if (t >= 2 * 2795)
                             return std::pair(0.0, 0.0);
                         const int64_t k = 2205 + t % 2795;
                         return std::pair(double(tone[2 * k]), double(tone[2 * k + 1]));
                     }},
        ScriptedCase{"volume_halves", [](Script &s) { s.call("s", "setVolume", {50}).call("s", "start"); }, {},
                     [](int64_t, double l, double r) { return std::pair(l / 2, r / 2); }},
        // Pan 60 turns the left side down to 40 %.
        ScriptedCase{"pan_right", [](Script &s) { s.call("s", "setPan", {60}).call("s", "start"); }, {},
                     [](int64_t, double l, double r) { return std::pair(l * 0.4, r); }},
        ScriptedCase{"transform_swaps_sides",
                     [](Script &s) {
                         s.a.push({"ll", 0, "lr", 100, "rl", 100, "rr", 0, 4}).act(aop::InitObject);
                         s.a.push({1, "s"}).act(aop::GetVariable).push({"setTransform"})
                             .act(aop::CallMethod).act(aop::Pop);
                         s.call("s", "start");
                     },
                     {}, [](int64_t, double l, double r) { return std::pair(r, l); }},
        // The clip's volume and the global one multiply; the global Sound's
        // own sound hears only the global one.
        ScriptedCase{"clip_and_global_volume_multiply",
                     [](Script &s) {
                         s.call("c", "setVolume", {50}).newSound("g").call("g", "setVolume", {50});
                         s.call("c", "start").call("s", "start");
                     },
                     {}, [](int64_t, double l, double r) { return std::pair(l * 0.75, r * 0.75); }},
        ScriptedCase{"volume_change_reaches_a_playing_sound", [](Script &s) { s.call("c", "start"); },
                     [](Script &s) { s.newSound("d", "mc").call("d", "setVolume", {0}); },
                     [](int64_t t, double l, double r) {
                         return t < 3675 ? std::pair(l, r) : std::pair(0.0, 0.0);
                     }},
        ScriptedCase{"clip_stop_leaves_other_sounds",
                     [](Script &s) { s.call("c", "start").call("s", "start"); },
                     [](Script &s) { s.call("c", "stop"); },
                     [](int64_t t, double l, double r) {
                         return t < 3675 ? std::pair(2 * l, 2 * r) : std::pair(l, r);
                     }},
        ScriptedCase{"stop_by_name_stops_every_instance",
                     [](Script &s) { s.call("c", "start").call("s", "start"); },
                     [](Script &s) { s.newSound("x").call("x", "stop", {"tone"}); },
                     [](int64_t t, double l, double r) {
                         return t < 3675 ? std::pair(2 * l, 2 * r) : std::pair(0.0, 0.0);
                     }},
        ScriptedCase{"global_stop_stops_all",
                     [](Script &s) { s.call("c", "start").call("s", "start"); },
                     [](Script &s) { s.call("s", "stop"); },
                     [](int64_t t, double l, double r) {
                         return t < 3675 ? std::pair(2 * l, 2 * r) : std::pair(0.0, 0.0);
                     }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SoundObject, TellsScriptsItsSettingsPositionAndEnd)
{
    Script one = toneSetup();
    one.traceMember("s", "duration");
    one.newSound("e").traceMember("e", "duration"); // nothing attached
    one.call("s", "setVolume", {12.7}).newSound("h").call("h", "getVolume", {}, true); // shared
    one.call("c", "setPan", {-30}).call("c", "getPan", {}, true).call("s", "getPan", {}, true);
    one.a.push({"c"}).act(aop::GetVariable).push({"transform", 0, "c"}).act(aop::GetVariable)
        .push({"getTransform"}).act(aop::CallMethod).act(aop::SetMember);
    one.a.push({"c"}).act(aop::GetVariable).push({"transform"}).act(aop::GetMember).push({"rr"})
        .act(aop::GetMember).trace();
    one.handler("s", "onSoundComplete", "complete at ", "position");
    one.call("s", "start");
    Script two;
    two.traceMember("s", "position");
    // No variable holds it any more: it still plays and still reports its end.
    two.set("s", avm1test::undef());

    Player player;
    player.setSoundEnabled(true);
    player.loadMovie(toneMovie({one.code(), two.code()}));
    record(player, 4);
    EXPECT_EQ(player.traceLines(),
              QStringList({"113", "undefined", "12", "-30", "0", "70", "83", "complete at 113"}));
}

TEST(SoundObject, LoadsAnMp3BesideTheMovieOnly)
{
    const std::vector<int16_t> src = sine(440, 44100, 44100);
    const Mp3 mp3 = encodeMp3(src, 44100, 1);
    if (mp3.frames.empty())
        GTEST_SKIP() << "libavcodec has no libmp3lame encoder in this build";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("movie")));
    for (const QString &name : {QStringLiteral("/movie/music.mp3"), QStringLiteral("/outside.mp3")}) {
        QFile f(dir.path() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An ID3 tag in front, as most files have.
        f.write(QByteArray("ID3\x03\x00\x00\x00\x00\x00\x04", 10) + QByteArray(4, '\xff'));
        f.write(joined(mp3.frames));
    }
    Script one;
    for (const char *var : {"m", "o"}) {
        one.newSound(var);
        one.handler(var, "onLoad", "loaded ", "duration");
    }
    one.call("m", "loadSound", {"music.mp3", true});
    one.call("o", "loadSound", {"../outside.mp3", true});
    one.call("m", "getBytesTotal", {}, true);

    SwfBuilder b(8, {0, 2000, 0, 2000}, 12);
    b.doAction(one.code()).showFrame();
    for (int i = 0; i < 11; ++i)
        b.showFrame();
    const QString path = dir.path() + QStringLiteral("/movie/test.swf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b.bytes());
    f.close();

    Player player;
    player.setSoundEnabled(true);
    ASSERT_TRUE(player.loadFile(path));
    const std::vector<int16_t> got = record(player, 12);
    const qint64 size = QFileInfo(dir.path() + QStringLiteral("/movie/music.mp3")).size();
    ASSERT_EQ(player.traceLines().size(), 3);
    EXPECT_EQ(player.traceLines()[0], QString::number(size));
    // A second of sound, give or take the encoder's padding frames.
    const double ms = player.traceLines()[1].mid(7).toDouble();
    EXPECT_TRUE(player.traceLines()[1].startsWith(QStringLiteral("loaded "))) << player.traceLines()[1].toStdString();
    EXPECT_NEAR(ms, 1000, 60);
    EXPECT_EQ(player.traceLines()[2], QStringLiteral("loaded undefined")); // refused: nothing loaded
    // The streaming sound started by itself with the second frame.
    const std::vector<int16_t> heard(got.begin() + 2 * 3675, got.end());
    EXPECT_NEAR(amplitude440(heard), kAmp, kAmp * 0.1);
}

TEST(SoundObject, AClipsVolumeReachesItsTimelineSoundsOnly)
{
    // Sprite 20, placed as "sp", streams 1000s and starts a sound of 4000s
    // (3000 frames); the root starts a sound of 400s. Sound(sp) at 25 %
    // turns down the sprite's two and leaves the root's alone.
    SoundMovie m(2);
    m.defineSound(1, pcmSound(std::vector<int16_t>(3000, 4000), 3, false));
    m.defineSound(2, pcmSound(std::vector<int16_t>(7350, 400), 3, false));
    auto sprite = std::make_shared<SpriteDef>();
    SoundStreamHead head;
    head.format = sound::PcmLittle;
    head.rate = 3;
    sprite->streamHead = head;
    sprite->frameCount = 2;
    sprite->frames.resize(2);
    for (Frame &f : sprite->frames)
        f.soundStreamBlock = le16(std::vector<int16_t>(3675, 1000));
    FrameCommand start;
    start.kind = FrameCommand::StartSoundCmd;
    start.sound.soundId = 1;
    sprite->frames[0].commands.push_back(start);
    auto c = std::make_shared<CharacterDef>();
    c->kind = CharacterDef::Sprite;
    c->id = 20;
    c->sprite = sprite;
    m.movie->dictionary[20] = c;
    FrameCommand place;
    place.kind = FrameCommand::Place;
    place.place.depth = 1;
    place.place.characterId = 20;
    place.place.name = QStringLiteral("sp");
    m.movie->frames[0].commands.push_back(place);
    m.start(1, 2);
    Script script;
    script.newSound("v", "sp").call("v", "setVolume", {25});
    FrameCommand code;
    code.kind = FrameCommand::DoAction;
    code.action.code = script.code();
    m.movie->frames[0].commands.push_back(code);

    const std::vector<int16_t> got = playMovie(m.movie, 2);
    auto span = [&](int from, int to) {
        return spanValue(std::vector<int16_t>(got.begin() + 2 * from, got.begin() + 2 * to));
    };
    EXPECT_EQ(span(0, 3000), (4000 + 1000) / 4 + 400);
    EXPECT_EQ(span(3000, 7350), 1000 / 4 + 400);
}

// ---------------------------------------------------------------- without output

namespace {

SoundDef adpcmSound(int bits, bool stereo, int frames)
{
    SoundDef d;
    d.format = sound::Adpcm;
    d.rate = 2;
    d.stereo = stereo;
    d.is16Bit = true;
    d.sampleCount = uint32_t(frames);
    d.data = encodeAdpcm(sine(700, 22050, frames, stereo ? 2 : 1), stereo ? 2 : 1, bits);
    return d;
}

// An MP3 event sound of `frames` 44.1 kHz frames, declared as sampleCount;
// no data when the build has no MP3 encoder.
SoundDef mp3Sound(int channels, int frames, uint32_t sampleCount)
{
    SoundDef d;
    d.format = sound::Mp3;
    d.rate = 3;
    d.stereo = channels == 2;
    d.is16Bit = true;
    d.sampleCount = sampleCount;
    const Mp3 mp3 = encodeMp3(sine(440, 44100, frames, channels), 44100, channels);
    if (!mp3.frames.empty()) {
        BitWriter w;
        w.s16(int16_t(mp3.delay));
        d.data = w.data() + joined(mp3.frames);
    }
    return d;
}

struct LengthCase {
    const char *name;
    std::function<SoundDef()> make;
};

void PrintTo(const LengthCase &c, std::ostream *os) { *os << c.name; }

// Plays a sound one output frame per tick (a movie at 44100 fps) until it
// ends; returns how many ticks it lasted.
int64_t playedLength(const SoundDef &def, bool output)
{
    SoundEngine e;
    e.reset(sound::kMixRate);
    e.setOutput(output);
    const uint64_t h = e.startSound(1, def, SoundInfo());
    std::vector<int16_t> pcm;
    int64_t n = 0;
    while (e.instancePlaying(h) && n < 10 * sound::kMixRate) {
        e.advanceFrame();
        output ? e.mixPending(pcm) : e.skipPending();
        ++n;
    }
    return n;
}

} // namespace

class SoundSilentLength : public ::testing::TestWithParam<LengthCase> {};

// Without output a sound must last exactly what its decoded samples last,
// whether its length comes from its declared count or from decoding.
TEST_P(SoundSilentLength, EqualsTheDecodedLength)
{
    const SoundDef def = GetParam().make();
    if (def.format == sound::Mp3 && def.data.isEmpty())
        GTEST_SKIP() << "libavcodec has no libmp3lame encoder in this build";
    const int64_t decoded = int64_t(sound::decodeEventSound(def).size()) / sound::kMixChannels;
    EXPECT_EQ(playedLength(def, true), decoded);
    EXPECT_EQ(playedLength(def, false), decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, SoundSilentLength,
    ::testing::Values(
        LengthCase{"pcm16_stereo_44k", [] { return pcmSound(scriptTone(), 3, true); }},
        LengthCase{"pcm8_mono_11k",
                   [] {
                       SoundDef d;
                       d.format = sound::PcmNative;
                       d.rate = 1;
                       d.sampleCount = 1001;
                       d.data = QByteArray(1001, '\x90');
                       return d;
                   }},
        // The data holds fewer samples than declared: only decoding knows.
        LengthCase{"pcm_shorter_than_declared",
                   [] {
                       SoundDef d = pcmSound(std::vector<int16_t>(3000, 500), 2, false);
                       d.sampleCount = 4000;
                       return d;
                   }},
        LengthCase{"pcm_without_declared_count",
                   [] {
                       SoundDef d = pcmSound(std::vector<int16_t>(3000, 500), 2, false);
                       d.sampleCount = 0;
                       return d;
                   }},
        LengthCase{"adpcm2_mono", [] { return adpcmSound(2, false, 9000); }},
        LengthCase{"adpcm5_stereo", [] { return adpcmSound(5, true, 9000); }},
        LengthCase{"adpcm_cut_short",
                   [] {
                       SoundDef d = adpcmSound(4, false, 9000);
                       d.data.chop(d.data.size() / 3);
                       return d;
                   }},
        LengthCase{"mp3_mono", [] { return mp3Sound(1, 22050, 22050); }},
        LengthCase{"mp3_stereo", [] { return mp3Sound(2, 30000, 30000); }},
        LengthCase{"mp3_declared_too_long", [] { return mp3Sound(1, 11025, 40000); }},
        LengthCase{"unknown_format",
                   [] {
                       SoundDef d = pcmSound(std::vector<int16_t>(3000, 500), 2, false);
                       d.format = 9;
                       return d;
                   }}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct SilentCase {
    const char *name;
    std::function<SoundDef()> sound;
    std::function<void(Script &)> frame1, frame2;
    bool completes; // onSoundComplete is heard at least once
};

void PrintTo(const SilentCase &c, std::ostream *os) { *os << c.name; }

// A movie of `frames` frames exporting `def` as "tone": frame 1 makes s, a
// Sound holding it, whose onSoundComplete traces its position; every frame
// then traces the frame number and s.position.
QStringList silentTrace(const SilentCase &c, bool output, int frames)
{
    SoundMovie m(frames);
    m.defineSound(1, c.sound());
    m.movie->exports[QStringLiteral("tone")] = 1;
    for (int f = 1; f <= frames; ++f) {
        Script s;
        if (f == 1) {
            s.newSound("s").call("s", "attachSound", {"tone"});
            s.handler("s", "onSoundComplete", "complete ", "position");
            c.frame1(s);
        } else if (f == 2 && c.frame2) {
            c.frame2(s);
        }
        const QByteArray label = "f" + QByteArray::number(f) + " ";
        s.a.push({label.constData(), "s"}).act(aop::GetVariable).push({"position"}).act(aop::GetMember)
            .act(aop::Add2).trace();
        FrameCommand code;
        code.kind = FrameCommand::DoAction;
        code.action.code = s.code();
        m.movie->frames[size_t(f - 1)].commands.push_back(code);
    }
    Player player;
    player.setSoundEnabled(output);
    player.loadMovie(m.movie);
    if (output) {
        record(player, frames);
    } else {
        for (int i = 0; i < frames; ++i)
            player.tick();
        EXPECT_EQ(player.soundFramesPending(), 0);
    }
    return player.traceLines();
}

} // namespace

class SoundWithoutOutput : public ::testing::TestWithParam<SilentCase> {};

// A host without a sound device gives scripts the same positions and the
// same onSoundComplete frames as one that plays the sound.
TEST_P(SoundWithoutOutput, ScriptsSeeWhatTheyWouldHear)
{
    const SilentCase &c = GetParam();
    const SoundDef def = c.sound();
    if (def.format == sound::Mp3 && def.data.isEmpty())
        GTEST_SKIP() << "libavcodec has no libmp3lame encoder in this build";
    const QStringList heard = silentTrace(c, true, 8);
    const QStringList silent = silentTrace(c, false, 8);
    EXPECT_EQ(silent, heard);
    EXPECT_EQ(heard.filter(QStringLiteral("complete")).isEmpty(), !c.completes) << heard.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SoundWithoutOutput,
    ::testing::Values(
        SilentCase{"plays_to_its_end", [] { return pcmSound(scriptTone(), 3, true); },
                   [](Script &s) { s.call("s", "start"); }, {}, true},
        SilentCase{"loops_three_times", [] { return pcmSound(scriptTone(), 3, true); },
                   [](Script &s) { s.call("s", "start", {0, 3}); }, {}, true},
        SilentCase{"starts_at_an_offset", [] { return pcmSound(scriptTone(), 3, true); },
                   [](Script &s) { s.call("s", "start", {0.05}); }, {}, true},
        SilentCase{"stopped_before_its_end", [] { return pcmSound(scriptTone(), 3, true); },
                   [](Script &s) { s.call("s", "start"); }, [](Script &s) { s.call("s", "stop"); }, false},
        // The next track starts from the handler: the loop goes on for good.
        SilentCase{"handler_starts_it_again", [] { return pcmSound(scriptTone(), 3, true); },
                   [](Script &s) {
                       s.call("s", "start");
                       Asm body;
                       body.push({"complete ", "this"}).act(aop::GetVariable).push({"position"})
                           .act(aop::GetMember).act(aop::Add2).trace();
                       body.push({0, "this"}).act(aop::GetVariable).push({"start"}).act(aop::CallMethod)
                           .act(aop::Pop);
                       s.a.push({"s"}).act(aop::GetVariable).push({"onSoundComplete"})
                           .defineFunction(QString(), {}, body).act(aop::SetMember);
                   },
                   {}, true},
        SilentCase{"data_shorter_than_declared",
                   [] {
                       SoundDef d = pcmSound(std::vector<int16_t>(6000, 500), 3, false);
                       d.sampleCount = 9000;
                       return d;
                   },
                   [](Script &s) { s.call("s", "start", {0, 2}); }, {}, true},
        SilentCase{"adpcm", [] { return adpcmSound(4, true, 9000); },
                   [](Script &s) { s.call("s", "start"); }, {}, true},
        SilentCase{"mp3", [] { return mp3Sound(2, 8000, 8000); },
                   [](Script &s) { s.call("s", "start", {0, 2}); }, {}, true}),
    [](const auto &info) { return std::string(info.param.name); });
