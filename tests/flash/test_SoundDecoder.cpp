// The sound decoders: every format against known PCM (and the ADPCM decoder
// sample for sample against FFmpeg's), MP3 frames, the codecs decoded through
// libavcodec, the resampler, and damaged data.
#include "SoundFixtures.h"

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
