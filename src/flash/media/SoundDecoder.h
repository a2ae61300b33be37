// Sound decoding: every format a movie may store sound in, turned into the
// mixer's one format (44.1 kHz, stereo, 16-bit, interleaved).
#pragma once

#include "SwfModel.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace flash::sound {

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

// The format codes of DefineSound and SoundStreamHead.
enum Format : uint8_t {
    PcmNative = 0, Adpcm = 1, Mp3 = 2, PcmLittle = 3, Nellymoser16k = 4, Nellymoser8k = 5,
    Nellymoser = 6, Speex = 11
};

// The sample rate a sound is stored at, in half-hertz (the lowest rate code
// is 5512.5 Hz, an eighth of 44.1 kHz). Nellymoser 16k/8k and Speex fix their
// own rate whatever the rate code says.
int storedRateHalfHz(uint8_t format, uint8_t rateCode);

// Linear interpolation to 44.1 kHz stereo. It keeps its phase and the last
// input frame between calls, so the blocks of a stream join without a click.
class Resampler {
public:
    Resampler(int rateHalfHz, int channels);
    // in holds frames * channels samples.
    void process(const int16_t *in, size_t frames, std::vector<int16_t> &out);
    // Holds the last input frame long enough to give the output the sound's
    // full length (the caller trims to the exact count).
    void flush(std::vector<int16_t> &out);
    int rateHalfHz() const { return m_rateHalfHz; }
    int channels() const { return m_channels; }

private:
    int m_rateHalfHz;
    int m_channels;
    uint64_t m_step;     // input frames per output frame, 32.32 fixed point
    uint64_t m_pos;      // next output position, 32.32, where 0 is m_prev
    int16_t m_prev[2] = {0, 0};
};

// One sound's decoder. The blocks of a stream go through the same decoder in
// order (an MP3 frame may take bits from the one before it). Output is always
// the mixer format.
class Decoder {
public:
    // nullptr for a format code no decoder exists for.
    static std::unique_ptr<Decoder> create(uint8_t format, uint8_t rateCode, bool is16Bit, bool stereo);
    virtual ~Decoder();

    // Decodes one stretch of sound data: a DefineSound body or a stream block,
    // without the MP3 fields in front (see splitMp3Header). Appends to out.
    // False when (part of) the data was damaged; what decoded is kept.
    bool decode(const QByteArray &data, std::vector<int16_t> &out);
    // The end of an event sound: the resampler's tail.
    void finish(std::vector<int16_t> &out);
    // Drops this many decoded frames (at the stored rate) before any output:
    // the MP3 encoder's start-up delay, or where a stream starts inside a frame.
    void skipStoredFrames(int frames) { m_skip = std::max(0, frames); }
    // A note on why a sound plays silent (no decoder in this build), else empty.
    QString note() const { return m_note; }
    // Output frames the resampler holds back until the next input arrives
    // (the stretch after the last frame in); 0 before the first output.
    int heldBackFrames() const;

protected:
    Decoder() = default;
    // Appends interleaved PCM at its own rate and channel count.
    virtual bool decodeRaw(const QByteArray &data, std::vector<int16_t> &pcm, int &rateHalfHz,
                           int &channels) = 0;
    QString m_note;

private:
    std::unique_ptr<Resampler> m_resampler;
    int m_skip = 0;
    std::vector<int16_t> m_scratch;
};

// The MP3 fields in front of the frames: a DefineSound body starts with the
// frames to skip (SeekSamples); a stream block with its sample count, then
// those. Returns the frames; false when the data is too short for the fields.
bool splitMp3Header(const QByteArray &data, bool streamBlock, int &seekSamples, QByteArray &frames);

// Cuts an MP3 byte string into whole frames (layer III, MPEG 1, 2 and 2.5).
// Bytes that are no frame header are skipped; a frame cut off at the end is dropped.
std::vector<QByteArray> splitMp3Frames(const QByteArray &data);

// A DefineSound decoded whole, trimmed to its declared length. An undecodable
// sound gives an empty buffer (silence); *note says why when known.
std::vector<int16_t> decodeEventSound(const SoundDef &def, QString *note = nullptr);

} // namespace flash::sound
