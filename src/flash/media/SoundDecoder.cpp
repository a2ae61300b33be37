/*
 * Turns sound stored in any of a movie's formats into 44.1 kHz interleaved stereo 16-bit PCM. Each
 * format's Decoder subclass yields PCM at its stored rate through decodeRaw; the base
 * Decoder::decode then drops any frames to skip and feeds the rest to a Resampler that it keeps
 * between calls. Because the Resampler carries its phase and last input frame across calls, a
 * stream's blocks must pass through one decoder in order, and finish is called once at the end to
 * emit the tail. MP3 bytes are first cut into whole layer III frames. decodeEventSound combines
 * these for a DefineSound, bounding how much data is decoded and trimming the result to the
 * declared length.
 */
#include "SoundDecoder.h"

#include "AdpcmDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace flash::sound {

namespace {

// An event sound longer than this is cut: a few bytes of 5.5 kHz sound that
// claim hours would otherwise take gigabytes once resampled.
constexpr int64_t kMaxEventFrames = int64_t(kMixRate) * 60 * 20;

int16_t clip16(int v)
{
    return int16_t(std::clamp(v, -32768, 32767));
}

// ------------------------------------------------------------------ PCM

class PcmDecoder : public Decoder {
public:
    PcmDecoder(int rateHalfHz, bool is16Bit, bool stereo)
        : m_rate(rateHalfHz), m_16(is16Bit), m_channels(stereo ? 2 : 1) {}

protected:
    bool decodeRaw(const QByteArray &data, std::vector<int16_t> &pcm, int &rateHalfHz,
                   int &channels) override
    {
        rateHalfHz = m_rate;
        channels = m_channels;
        const auto *p = reinterpret_cast<const uint8_t *>(data.constData());
        // A trailing partial frame is ignored: 7 bytes of 16-bit stereo is one 4-byte frame, and
        // the other 3 bytes are dropped.
        const size_t bytesPerFrame = size_t(m_channels) * (m_16 ? 2 : 1);
        const size_t frames = size_t(data.size()) / bytesPerFrame;
        pcm.reserve(pcm.size() + frames * m_channels);
        if (m_16) {
            // The "native" format was written on little-endian machines.
            for (size_t i = 0; i < frames * m_channels; ++i)
                pcm.push_back(int16_t(p[2 * i] | (p[2 * i + 1] << 8)));
        } else {
            // 128 maps to 0, 255 to 32512 and 0 to -32768.
            for (size_t i = 0; i < frames * m_channels; ++i)
                pcm.push_back(int16_t((int(p[i]) - 128) << 8)); // 8-bit is unsigned
        }
        // PCM counts as undamaged even when bytes are left over.
        return true;
    }

private:
    int m_rate;
    bool m_16;
    int m_channels;
};

// ------------------------------------------------------------------ ADPCM

class AdpcmBlockDecoder : public Decoder {
public:
    AdpcmBlockDecoder(int rateHalfHz, bool stereo) : m_rate(rateHalfHz), m_channels(stereo ? 2 : 1) {}

protected:
    bool decodeRaw(const QByteArray &data, std::vector<int16_t> &pcm, int &rateHalfHz,
                   int &channels) override
    {
        rateHalfHz = m_rate;
        channels = m_channels;
        return decodeAdpcm(data, m_channels, pcm);
    }

private:
    int m_rate;
    int m_channels;
};

// ------------------------------------------------------------------ FFmpeg

void quietFfmpeg()
{
    // Damaged sound data is expected input; its decoders' complaints on
    // stderr help no one.
    static std::once_flag once;
    // std::call_once lowers FFmpeg's global log level only once, even when decoders are built on
    // several threads.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

class AvDecoder : public Decoder {
public:
    // On any failure m_ctx stays null, so decodeRaw returns false and gives no samples. m_note is
    // set only when no codec is found or it fails to open.
    AvDecoder(uint8_t format, int rateHalfHz, bool stereo) : m_format(format)
    {
        quietFfmpeg();
        const AVCodec *codec = nullptr;
        AVCodecID id = AV_CODEC_ID_NONE;
        switch (format) {
        case Mp3: id = AV_CODEC_ID_MP3; break;
        case Speex:
            id = AV_CODEC_ID_SPEEX;
            // The libspeex wrapper decodes every frame of a packet; prefer it.
            codec = avcodec_find_decoder_by_name("libspeex");
            break;
        // Decoder::create sends only the three Nellymoser codes here.
        default: id = AV_CODEC_ID_NELLYMOSER; break;
        }
        if (!codec)
            codec = avcodec_find_decoder(id);
        if (!codec) {
            m_note = QStringLiteral("no decoder for sound format %1 in this build; it plays silent")
                         .arg(format);
            return;
        }
        m_ctx = avcodec_alloc_context3(codec);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        if (!m_ctx || !m_packet || !m_frame) {
            release();
            return;
        }
        // Converts half-hertz to hertz: 32000 becomes 16000 Hz. The max keeps the rate at least 1.
        m_ctx->sample_rate = std::max(1, rateHalfHz / 2);
        // Only MP3 may be opened as stereo; Speex and Nellymoser are opened mono.
        av_channel_layout_default(&m_ctx->ch_layout, format == Mp3 && stereo ? 2 : 1);
        if (avcodec_open2(m_ctx, codec, nullptr) < 0) {
            m_note = QStringLiteral("the decoder for sound format %1 did not start; it plays silent")
                         .arg(format);
            release();
        }
    }
    ~AvDecoder() override { release(); }

protected:
    bool decodeRaw(const QByteArray &data, std::vector<int16_t> &pcm, int &rateHalfHz,
                   int &channels) override
    {
        if (!m_ctx)
            return false;
        bool good = true;
        if (m_format == Mp3) {
            const std::vector<QByteArray> frames = splitMp3Frames(data);
            // MP3 data with no complete frame counts as damaged unless it was empty.
            if (frames.empty() && !data.isEmpty())
                good = false;
            for (const QByteArray &f : frames)
                good &= decodePacket(f, pcm, rateHalfHz, channels);
        } else if (m_format == Speex) {
            // The frames of a block are not byte-aligned and carry no sizes:
            // the block goes in whole and is drained, which makes the decoder
            // read frame after frame until the bits run out.
            good = decodePacket(data, pcm, rateHalfHz, channels, true);
        } else {
            // Nellymoser codes 256 samples in each 64-byte block.
            const qsizetype whole = data.size() / 64 * 64;
            // Example: 130 bytes make two whole blocks (128 bytes) that still decode, but the
            // result is reported as damaged.
            if (whole != data.size())
                good = false;
            if (whole > 0)
                good &= decodePacket(data.left(whole), pcm, rateHalfHz, channels);
        }
        return good;
    }

private:
    // Copies bytes into a freshly allocated packet and collects every frame the decoder returns.
    // Empty input counts as success and sends nothing.
    bool decodePacket(const QByteArray &bytes, std::vector<int16_t> &pcm, int &rateHalfHz,
                      int &channels, bool drain = false)
    {
        if (bytes.isEmpty())
            return true;
        if (av_new_packet(m_packet, int(bytes.size())) < 0)
            return false;
        std::memcpy(m_packet->data, bytes.constData(), size_t(bytes.size()));
        const int sent = avcodec_send_packet(m_ctx, m_packet);
        // The decoder keeps its own reference or copy after send, so the packet can be cleared and
        // reused for the next call.
        av_packet_unref(m_packet);
        if (sent < 0)
            return false;
        bool good = receive(pcm, rateHalfHz, channels);
        if (drain) {
            // A null packet puts the decoder into draining mode, so it gives out everything it has
            // buffered and then reports EOF.
            avcodec_send_packet(m_ctx, nullptr);
            good &= receive(pcm, rateHalfHz, channels);
            // Without the flush, a drained decoder would refuse all later packets.
            avcodec_flush_buffers(m_ctx); // ready for the next block
        }
        return good;
    }

    // Returns true when the decoder wants more input or is drained, and false on a decode error or
    // when the cap is reached.
    bool receive(std::vector<int16_t> &pcm, int &rateHalfHz, int &channels)
    {
        // A damaged packet can make a decoder report frames without end;
        // no block holds more than this many.
        for (int n = 0; n < 100000; ++n) {
            const int r = avcodec_receive_frame(m_ctx, m_frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            appendFrame(pcm, rateHalfHz, channels);
            av_frame_unref(m_frame);
        }
        return false;
    }

    void appendFrame(std::vector<int16_t> &pcm, int &rateHalfHz, int &channels)
    {
        // A frame with more than two channels contributes only its first two.
        const int ch = std::clamp(m_frame->ch_layout.nb_channels, 1, 2);
        const int n = m_frame->nb_samples;
        if (n <= 0 || m_frame->sample_rate <= 0)
            return;
        // pcm is the scratch buffer that decode clears on each call, so this check only covers
        // frames within one call. A format change between calls is handled by decode replacing its
        // resampler.
        if (!pcm.empty() && (rateHalfHz != m_frame->sample_rate * 2 || channels != ch))
            return; // a stream that changes format half-way: the rest is dropped
        rateHalfHz = m_frame->sample_rate * 2;
        channels = ch;
        const auto fmt = AVSampleFormat(m_frame->format);
        const bool planar = av_sample_fmt_is_planar(fmt);
        const int srcChannels = m_frame->ch_layout.nb_channels;
        auto sample = [&](int c, int i) -> int16_t {
            const uint8_t *plane = planar ? m_frame->extended_data[c] : m_frame->extended_data[0];
            // Packed data is indexed with the source channel count, so the stride stays correct
            // even when ch was clamped to 2.
            const int idx = planar ? i : i * srcChannels + c;
            // Mapping to the packed variant lets one switch handle both the planar and the packed
            // layout of each sample type.
            switch (av_get_packed_sample_fmt(fmt)) {
            case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t *>(plane)[idx];
            // Keeps the top 16 bits. A float of 1.0 becomes 32767, and anything beyond ±1.0 is
            // clipped.
            case AV_SAMPLE_FMT_S32: return int16_t(reinterpret_cast<const int32_t *>(plane)[idx] >> 16);
            case AV_SAMPLE_FMT_FLT:
                return clip16(int(std::lrint(reinterpret_cast<const float *>(plane)[idx] * 32767.0f)));
            case AV_SAMPLE_FMT_DBL:
                return clip16(int(std::lrint(reinterpret_cast<const double *>(plane)[idx] * 32767.0)));
            case AV_SAMPLE_FMT_U8: return int16_t((int(plane[idx]) - 128) << 8);
            // Any other sample format decodes as silence.
            default: return 0;
            }
        };
        pcm.reserve(pcm.size() + size_t(n) * ch);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < ch; ++c)
                pcm.push_back(sample(c, i));
    }

    // The FFmpeg free functions set the pointers back to null, so the destructor's call after a
    // failed constructor does nothing.
    void release()
    {
        if (m_ctx)
            avcodec_free_context(&m_ctx);
        if (m_packet)
            av_packet_free(&m_packet);
        if (m_frame)
            av_frame_free(&m_frame);
    }

    uint8_t m_format;
    AVCodecContext *m_ctx = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
};

// ------------------------------------------------------------------ MP3 frames

struct Mp3Header {
    int length = 0; // bytes, header included
};

// Layer III headers only: that is the one layer movies carry.
bool readMp3Header(const uint8_t *p, Mp3Header &h)
{
    // Frame sync requires the first 11 bits to be all ones.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    const int version = (p[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3;   // 1: layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    // Rejects the reserved version, layers other than III, the free bitrate (0), bad bitrate 15
    // and the reserved rate 3.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    static const int kBitrate1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kBitrate2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int kRate[3] = {44100, 48000, 32000};
    const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
    const int rate = kRate[rateIndex] / divisor;
    const int kbps = version == 3 ? kBitrate1[bitrateIndex] : kBitrate2[bitrateIndex];
    // Example: MPEG 1 at 128 kbps and 44100 Hz gives 144*128000/44100 = 417 bytes, plus 1 if
    // padded. MPEG 2 at 64 kbps and 22050 Hz gives 208.
    h.length = (version == 3 ? 144 : 72) * kbps * 1000 / rate + padding;
    return h.length > 4;
}

} // namespace

// ------------------------------------------------------------------ public

int storedRateHalfHz(uint8_t format, uint8_t rateCode)
{
    switch (format) {
    case Nellymoser16k: return 32000;
    case Nellymoser8k: return 16000;
    case Speex: return 32000;
    default: break;
    }
    // Rate codes 0 to 3 mean 5512.5, 11025, 22050 and 44100 Hz. The mask keeps the index within
    // the table.
    static const int kRates[4] = {11025, 22050, 44100, 88200};
    return kRates[rateCode & 3];
}

Resampler::Resampler(int rateHalfHz, int channels)
    : m_rateHalfHz(std::max(1, rateHalfHz)), m_channels(std::clamp(channels, 1, 2))
{
    // The step is the stored rate over 88200 half-hertz in 32.32 fixed point. At 22050 Hz it is
    // 0.5, so each input frame yields two output frames.
    m_step = (uint64_t(m_rateHalfHz) << 32) / uint64_t(2 * kMixRate);
    if (m_step == 0)
        m_step = 1;
    // The first output frame is the first input frame itself.
    m_pos = uint64_t(1) << 32;
}

void Resampler::process(const int16_t *in, size_t frames, std::vector<int16_t> &out)
{
    if (frames == 0)
        return;
    // Input frame k of this call sits at position k + 1; position 0 is the
    // last frame of the previous call.
    auto at = [&](size_t k, int c) -> int {
        if (k == 0)
            return m_prev[c];
        const int16_t *f = in + (k - 1) * m_channels;
        // Mono input is copied to both output channels.
        return f[m_channels == 2 ? c : 0];
    };
    // end is the position of this call's last input frame.
    const uint64_t end = uint64_t(frames) << 32;
    out.reserve(out.size() + size_t((end / m_step) + 2) * 2);
    // A position on the last frame needs nothing after it, so an output
    // frame that falls there is made now rather than with the next call.
    while (m_pos <= end) {
        const size_t k = size_t(m_pos >> 32);
        const int64_t frac = int64_t(m_pos & 0xFFFFFFFFu);
        for (int c = 0; c < 2; ++c) {
            const int a = at(k, c);
            // Example: a=100, b=200 and a fraction of 0.5 give 150. When frac is 0, at(k + 1) is
            // never read; this matters at m_pos == end, where k + 1 would be past the input.
            out.push_back(frac == 0 ? int16_t(a) : int16_t(a + (((at(k + 1, c) - a) * frac) >> 32)));
        }
        m_pos += m_step;
    }
    // Rebases the position so the last frame, saved as m_prev, becomes position 0. Example: with
    // step 0.5 and 3 frames, outputs fall at 1, 1.5, 2, 2.5 and 3, and the next call starts at
    // 0.5.
    m_pos -= end;
    const int16_t *last = in + (frames - 1) * m_channels;
    m_prev[0] = last[0];
    m_prev[1] = last[m_channels == 2 ? 1 : 0];
}

void Resampler::flush(std::vector<int16_t> &out)
{
    const int16_t hold[2] = {m_prev[0], m_prev[1]};
    // Feeds the last frame once more, so the span between it and its repeat is emitted as a held
    // value instead of staying held back.
    process(hold, 1, out);
}

Decoder::~Decoder() = default;

std::unique_ptr<Decoder> Decoder::create(uint8_t format, uint8_t rateCode, bool is16Bit, bool stereo)
{
    const int rate = storedRateHalfHz(format, rateCode);
    switch (format) {
    case PcmNative:
    case PcmLittle:
        // is16Bit matters only to PCM; the other decoders ignore it.
        return std::unique_ptr<Decoder>(new PcmDecoder(rate, is16Bit, stereo));
    case Adpcm:
        return std::unique_ptr<Decoder>(new AdpcmBlockDecoder(rate, stereo));
    case Mp3:
    case Nellymoser16k:
    case Nellymoser8k:
    case Nellymoser:
    case Speex:
        return std::unique_ptr<Decoder>(new AvDecoder(format, rate, stereo));
    default:
        return nullptr;
    }
}

bool Decoder::decode(const QByteArray &data, std::vector<int16_t> &out)
{
    // Clearing the scratch buffer makes the rate and channel counts that decodeRaw reports
    // describe this call's data alone.
    m_scratch.clear();
    int rate = 0, channels = 0;
    const bool good = decodeRaw(data, m_scratch, rate, channels);
    // With nothing decoded, only the damage flag is passed on and the resampler is left untouched.
    if (m_scratch.empty() || rate <= 0 || channels <= 0)
        return good;
    size_t frames = m_scratch.size() / size_t(channels);
    size_t first = 0;
    if (m_skip > 0) {
        // The skip carries over calls. Example: with 1500 to skip and 1152 frames decoded,
        // everything here is dropped and 348 remain for the next call.
        first = std::min<size_t>(frames, size_t(m_skip));
        m_skip -= int(first);
    }
    if (first == frames)
        return good;
    // The resampler is kept while rate and channels stay the same, so its phase carries over. A
    // change starts a new one, which loses the held-back tail.
    if (!m_resampler || m_resampler->rateHalfHz() != rate || m_resampler->channels() != channels)
        m_resampler = std::make_unique<Resampler>(rate, channels);
    m_resampler->process(m_scratch.data() + first * channels, frames - first, out);
    return good;
}

int Decoder::heldBackFrames() const
{
    if (!m_resampler)
        return 0;
    const int r = m_resampler->rateHalfHz();
    // ceil(88200 / r) - 1. Example: 22050 Hz (r=44100) gives 1, 5512.5 Hz gives 7, and 44.1 kHz
    // gives 0.
    return std::max(0, (2 * kMixRate + r - 1) / r - 1);
}

void Decoder::finish(std::vector<int16_t> &out)
{
    if (m_resampler)
        m_resampler->flush(out);
}

bool splitMp3Header(const QByteArray &data, bool streamBlock, int &seekSamples, QByteArray &frames)
{
    const int fields = streamBlock ? 4 : 2;
    if (data.size() < fields)
        return false;
    const auto *p = reinterpret_cast<const uint8_t *>(data.constData()) + (streamBlock ? 2 : 0);
    // Little-endian signed 16-bit, so values above 32767 read as negative. skipStoredFrames treats
    // a negative value as zero.
    seekSamples = int16_t(p[0] | (p[1] << 8));
    frames = data.mid(fields);
    return true;
}

std::vector<QByteArray> splitMp3Frames(const QByteArray &data)
{
    std::vector<QByteArray> frames;
    const auto *p = reinterpret_cast<const uint8_t *>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i + 4 <= n) {
        Mp3Header h;
        if (!readMp3Header(p + i, h)) {
            // Advancing one byte at a time lets a header be found even after junk at any offset.
            ++i; // resynchronise on the next header
            continue;
        }
        // A frame that runs past the end ends the scan, and its partial bytes are dropped.
        if (i + h.length > n)
            break;
        frames.push_back(data.mid(i, h.length));
        i += h.length;
    }
    return frames;
}

std::vector<int16_t> decodeEventSound(const SoundDef &def, QString *note)
{
    std::vector<int16_t> out;
    std::unique_ptr<Decoder> decoder = Decoder::create(def.format, def.rate, def.is16Bit, def.stereo);
    if (!decoder) {
        if (note)
            *note = QStringLiteral("unknown sound format %1; it plays silent").arg(def.format);
        return out;
    }
    // Only what can be played is decoded: the declared length, at most
    // kMaxEventFrames. A small sound declared short may hold far more data.
    const int rate = storedRateHalfHz(def.format, def.rate);
    // The declared length in output frames. Example: 11025 samples at 22050 Hz (44100 half-hertz)
    // give 22050 frames.
    const int64_t declared = int64_t(def.sampleCount) * (2 * kMixRate) / std::max(1, rate);
    const int64_t wanted = def.sampleCount > 0 ? std::min(declared, kMaxEventFrames) : kMaxEventFrames;
    // Converts back to stored frames, with 4096 extra to cover what the decoder and resampler hold
    // back.
    const int64_t storedWanted = wanted * std::max(1, rate) / (2 * kMixRate) + 4096;
    const int channels = def.stereo ? 2 : 1;
    if (def.format == Mp3) {
        int seek = 0;
        QByteArray frames;
        if (!splitMp3Header(def.data, false, seek, frames))
            return out;
        decoder->skipStoredFrames(seek);
        // Frame by frame, so that decoding stops at the length.
        for (const QByteArray &frame : splitMp3Frames(frames)) {
            // Checked before each frame, so output overshoots the target by at most one frame plus
            // the resampler's tail; the trim below removes that.
            if (int64_t(out.size()) / kMixChannels > wanted)
                break;
            decoder->decode(frame, out);
        }
    } else {
        // Stored bytes per frame at most (ADPCM and Nellymoser take less).
        const int64_t perFrame = def.format == PcmNative || def.format == PcmLittle
                                     ? int64_t(channels) * (def.is16Bit ? 2 : 1)
                                 : def.format == Speex ? 8
                                                       : channels;
        // Example: 16-bit stereo PCM with storedWanted 10000 keeps at most 40000 + 1024 bytes.
        const int64_t keep = std::min<int64_t>(def.data.size(), storedWanted * perFrame + 1024);
        decoder->decode(def.data.left(qsizetype(keep)), out);
    }
    // Flushes the resampler so the sound's last stored frame reaches the output.
    decoder->finish(out);
    if (note)
        *note = decoder->note();
    // The declared length: MP3 decodes to whole frames, and the resampler's
    // tail overshoots; both would put a gap into a looping sound.
    int64_t frames = int64_t(out.size()) / kMixChannels;
    if (def.sampleCount > 0 && declared < frames)
        frames = declared;
    // The cap also applies when no length was declared.
    frames = std::min(frames, kMaxEventFrames);
    out.resize(size_t(frames) * kMixChannels);
    out.shrink_to_fit();
    return out;
}

} // namespace flash::sound
