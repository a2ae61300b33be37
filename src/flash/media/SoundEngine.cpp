#include "SoundEngine.h"

#include <algorithm>
#include <cmath>

namespace flash {

using sound::kMixChannels;
using sound::kMixRate;

namespace {

// Players of the time mixed a fixed number of channels; a movie that starts
// sounds faster than they end loses its oldest ones rather than growing.
constexpr size_t kMaxVoices = 32;
// A host that stops taking sound (no device, or a stalled one) must not make
// memory grow: older sound is dropped beyond this much.
constexpr int64_t kMaxPendingFrames = int64_t(kMixRate) * 2;
// A stream's decoded sound waiting to be heard; more than this means the
// data runs ahead of its frames, and the oldest is dropped to keep them in step.
constexpr int64_t kMaxStreamLead = kMixRate / 2;
constexpr int kFullLevel = 32768; // envelope level of the unchanged sound

// Applies a mix matrix (see SoundEngine::mixMatrix) to one frame.
inline void applyMatrix(const int32_t m[4], int &l, int &r)
{
    const int64_t nl = (int64_t(l) * m[0] + int64_t(r) * m[2]) >> 15;
    const int64_t nr = (int64_t(l) * m[1] + int64_t(r) * m[3]) >> 15;
    // A loud transform saturates here as the final mix would.
    l = int(std::clamp<int64_t>(nl, -(1 << 20), 1 << 20));
    r = int(std::clamp<int64_t>(nr, -(1 << 20), 1 << 20));
}

} // namespace

// The arithmetic wraps around as 32-bit integers do, so far out of range
// values read back as the reference player gives them.
namespace {
int wrapAdd(int a, int b) { return int(uint32_t(a) + uint32_t(b)); }
int wrapAbs(int a) { return a < 0 ? int(0u - uint32_t(a)) : a; }
} // namespace

void SoundTransform::setPan(int pan)
{
    if (pan >= 0) {
        ll = wrapAdd(100, int(0u - uint32_t(pan)));
        rr = 100;
    } else {
        ll = 100;
        rr = wrapAdd(100, pan);
    }
    lr = rl = 0;
}

// Read back from the louder side's partner: 100 minus the left level's size
// when the left is turned, else the right level's size minus 100.
int SoundTransform::pan() const
{
    return ll != 100 ? wrapAdd(100, int(0u - uint32_t(wrapAbs(ll)))) : wrapAdd(wrapAbs(rr), -100);
}

struct SoundEngine::Voice {
    uint32_t key = 0;     // the character id, or a loaded sound's key
    uint64_t handle = 0;
    Owners owners;
    std::shared_ptr<const std::vector<int16_t>> pcm;
    int64_t in = 0;     // first frame of each loop
    int64_t length = 0; // frames per loop
    int64_t total = 0;  // frames over all loops
    int64_t played = 0; // frames played so far: the envelope's clock
    bool watched = false;
    std::vector<SoundInfo::EnvelopePoint> envelope;
    size_t nextPoint = 0; // first envelope point after `played`

    // Envelope levels (0..32768) at the current position.
    void levels(int &left, int &right)
    {
        while (nextPoint < envelope.size() && envelope[nextPoint].pos44 <= played)
            ++nextPoint;
        if (nextPoint == 0) {
            left = envelope.front().left;
            right = envelope.front().right;
        } else if (nextPoint == envelope.size()) {
            left = envelope.back().left;
            right = envelope.back().right;
        } else {
            const auto &a = envelope[nextPoint - 1], &b = envelope[nextPoint];
            const int64_t span = int64_t(b.pos44) - a.pos44, t = played - a.pos44;
            left = int(a.left + (int64_t(b.left) - a.left) * t / span);
            right = int(a.right + (int64_t(b.right) - a.right) * t / span);
        }
        left = std::min(left, kFullLevel);
        right = std::min(right, kFullLevel);
    }

    // Adds up to n frames into acc, through the matrix m unless it is null;
    // false once the sound is over. Without acc, or without samples (started
    // while output was off), the sound only moves on.
    bool mixInto(int32_t *acc, int n, const int32_t *m)
    {
        if (!acc || !pcm) {
            played = std::min(total, played + n);
            return played < total;
        }
        const int16_t *data = pcm->data();
        int64_t pos = in + played % length;
        for (int i = 0; i < n; ++i) {
            if (played >= total)
                return false;
            int l = data[2 * pos], r = data[2 * pos + 1];
            if (!envelope.empty()) {
                int el, er;
                levels(el, er);
                l = int((int64_t(l) * el) >> 15);
                r = int((int64_t(r) * er) >> 15);
            }
            if (m)
                applyMatrix(m, l, r);
            acc[2 * i] += l;
            acc[2 * i + 1] += r;
            ++played;
            if (++pos == in + length)
                pos = in;
        }
        return played < total;
    }
};

struct SoundEngine::Stream {
    SoundStreamHead head;
    Owners owners;
    std::unique_ptr<sound::Decoder> decoder;
    std::vector<int16_t> queue; // mixer format
    size_t read = 0;            // samples of queue already played
    int lastFrame = -1;         // the last frame its timeline entered
    bool blockSeen = false;     // a block came since the (re)start
    bool started = false;       // and gave sound

    int64_t queuedFrames() const { return int64_t(queue.size() - read) / kMixChannels; }
    void clear()
    {
        queue.clear();
        read = 0;
    }
};

SoundEngine::SoundEngine() = default;
SoundEngine::~SoundEngine() = default;

void SoundEngine::reset(double frameRate)
{
    m_frameRate = frameRate > 0 ? frameRate : 12;
    m_ticks = 0;
    m_dueFrames = 0;
    m_mixedFrames = 0;
    m_voices.clear();
    m_streams.clear();
    m_cache.clear();
    m_notes.clear();
    m_transforms.clear();
    m_completed.clear();
    m_lengths.clear();
}

void SoundEngine::setOutput(bool on)
{
    if (m_output == on)
        return;
    m_output = on;
    // Stream sound decoded for output is of no use without it; with output
    // back, each stream starts again at its timeline's next block.
    for (auto &[id, s] : m_streams) {
        s->clear();
        s->decoder.reset();
    }
}

void SoundEngine::skipPending()
{
    const int64_t n = pendingFrames();
    if (n > 0)
        run(nullptr, int(std::min<int64_t>(n, INT32_MAX)));
}

int SoundEngine::framesPerMovieFrame() const
{
    return int(kMixRate / m_frameRate);
}

void SoundEngine::advanceFrame()
{
    ++m_ticks;
    m_dueFrames = std::llround(double(m_ticks) * kMixRate / m_frameRate);
    const int64_t excess = pendingFrames() - kMaxPendingFrames;
    if (excess > 0) {
        // What nobody took is let pass without adding it up: a movie of a
        // very low frame rate makes hours of sound due in one tick.
        for (int64_t left = excess; left > 0;) {
            const int n = int(std::min<int64_t>(left, int64_t(kMixRate) * 3600));
            run(nullptr, n);
            left -= n;
        }
    }
}

void SoundEngine::mixPending(std::vector<int16_t> &out)
{
    const int64_t n = std::max<int64_t>(0, pendingFrames());
    out.assign(size_t(n) * kMixChannels, 0);
    if (n > 0)
        mix(out.data(), int(n));
}

void SoundEngine::mix(int16_t *out, int frames)
{
    if (out)
        run(out, frames);
}

void SoundEngine::run(int16_t *out, int frames)
{
    if (frames <= 0)
        return;
    int32_t *acc = nullptr;
    if (out) {
        m_accumulator.assign(size_t(frames) * kMixChannels, 0);
        acc = m_accumulator.data();
    }

    int32_t m[4];
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        if ((*it)->mixInto(acc, frames, mixMatrix((*it)->owners, m) ? m : nullptr)) {
            ++it;
        } else {
            if ((*it)->watched)
                m_completed.push_back((*it)->handle);
            it = m_voices.erase(it);
        }
    }
    for (auto &[id, s] : m_streams) {
        const int64_t n = std::min<int64_t>(frames, s->queuedFrames());
        const int16_t *src = s->queue.data() + s->read;
        if (!acc) {
            // Nothing is added up.
        } else if (mixMatrix(s->owners, m)) {
            for (int64_t i = 0; i < n; ++i) {
                int l = src[2 * i], r = src[2 * i + 1];
                applyMatrix(m, l, r);
                acc[2 * i] += l;
                acc[2 * i + 1] += r;
            }
        } else {
            for (int64_t i = 0; i < n * kMixChannels; ++i)
                acc[i] += src[i];
        }
        s->read += size_t(n) * kMixChannels;
        if (s->read == s->queue.size())
            s->clear();
    }
    if (acc)
        for (size_t i = 0; i < m_accumulator.size(); ++i)
            out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
    m_mixedFrames += frames;
}

std::shared_ptr<const std::vector<int16_t>> SoundEngine::decoded(uint16_t soundId, const SoundDef &def)
{
    auto it = m_cache.find(&def);
    if (it != m_cache.end())
        return it->second;
    QString why;
    auto pcm = std::make_shared<const std::vector<int16_t>>(sound::decodeEventSound(def, &why));
    if (!why.isEmpty())
        note(QStringLiteral("sound %1: %2").arg(soundId).arg(why));
    m_cache.emplace(&def, pcm);
    return pcm;
}

int64_t SoundEngine::cachedBytes() const
{
    int64_t bytes = 0;
    for (const auto &[def, pcm] : m_cache)
        bytes += pcm ? int64_t(pcm->size() * sizeof(int16_t)) : 0;
    return bytes;
}

void SoundEngine::note(const QString &line)
{
    if (std::find(m_notes.begin(), m_notes.end(), line) == m_notes.end())
        m_notes.push_back(line);
}

uint64_t SoundEngine::startSound(uint16_t soundId, const SoundDef &def, const SoundInfo &info,
                                 Owners owners)
{
    if (info.syncStop) {
        stopSound(soundId);
        return 0;
    }
    if (info.syncNoMultiple && isPlaying(soundId))
        return 0;
    if (!m_output && !m_cache.count(&def)) {
        const int64_t frames = lengthWithoutDecoding(def);
        if (frames >= 0)
            return startVoice(soundId, nullptr, frames, info, std::move(owners));
    }
    std::shared_ptr<const std::vector<int16_t>> pcm = decoded(soundId, def);
    const int64_t frames = int64_t(pcm->size()) / kMixChannels;
    // Without output the length was all that was wanted: the samples are not kept.
    if (!m_output) {
        m_cache.erase(&def);
        m_lengths[&def] = frames;
        pcm.reset();
    }
    return startVoice(soundId, std::move(pcm), frames, info, std::move(owners));
}

int64_t SoundEngine::lengthWithoutDecoding(const SoundDef &def)
{
    if (auto it = m_lengths.find(&def); it != m_lengths.end())
        return it->second;
    int64_t &known = m_lengths[&def];
    known = -1;
    // Decoding trims a sound to its declared length; without one, only the
    // decoded sound has a length. Sounds too long to keep are cut by decoding.
    const int rate = std::max(1, sound::storedRateHalfHz(def.format, def.rate));
    const int64_t declared = int64_t(def.sampleCount) * (2 * kMixRate) / rate;
    if (def.sampleCount == 0 || declared > int64_t(kMixRate) * 60 * 10)
        return known;
    const int channels = def.stereo ? 2 : 1;
    // Frames at the stored rate the data decodes to (at least), and that rate.
    int64_t stored = 0;
    int storedRate = rate;
    switch (def.format) {
    case sound::PcmNative:
    case sound::PcmLittle:
        stored = def.data.size() / (channels * (def.is16Bit ? 2 : 1));
        break;
    case sound::Adpcm: {
        // The block layout: a 2-bit code size, then packets of a 16-bit sample
        // and 6-bit index per channel followed by up to 4095 codes per channel.
        int64_t left = int64_t(def.data.size()) * 8 - 2;
        if (left < 0)
            return known;
        const int bits = (uint8_t(def.data[0]) >> 6) + 2;
        const int64_t header = 22 * channels, group = int64_t(bits) * channels;
        while (left >= header) {
            left -= header;
            const int64_t n = std::min<int64_t>(4095, left / group);
            left -= n * group;
            stored += 1 + n;
        }
        // Zero codes inside the last byte may be taken for its padding.
        stored -= 7 / group + 1;
        break;
    }
    case sound::Mp3: {
        int seek = 0;
        QByteArray body;
        if (!sound::splitMp3Header(def.data, false, seek, body))
            return known;
        const std::vector<QByteArray> frames = sound::splitMp3Frames(body);
        if (frames.empty())
            return known;
        // Every frame must have the first one's version, rate and channels:
        // the decoder drops what changes format half-way.
        const auto *first = reinterpret_cast<const uint8_t *>(frames.front().constData());
        const int version = (first[1] >> 3) & 3, rateIndex = (first[2] >> 2) & 3;
        const bool mono = (first[3] >> 6) == 3;
        for (const QByteArray &f : frames) {
            const auto *h = reinterpret_cast<const uint8_t *>(f.constData());
            if (((h[1] >> 3) & 3) != version || ((h[2] >> 2) & 3) != rateIndex || ((h[3] >> 6) == 3) != mono)
                return known;
        }
        static const int kRates[3] = {44100, 48000, 32000};
        storedRate = 2 * kRates[rateIndex] / (version == 3 ? 1 : version == 2 ? 2 : 4);
        stored = int64_t(frames.size()) * (version == 3 ? 1152 : 576) - std::max(0, seek);
        // The decoder must be there to make those samples.
        std::unique_ptr<sound::Decoder> decoder = sound::Decoder::create(def.format, def.rate, def.is16Bit, def.stereo);
        if (!decoder || !decoder->note().isEmpty())
            return known;
        break;
    }
    default:
        return known; // only decoding knows what the other codecs make of their data
    }
    // The resampler makes at least stored * 88200 / storedRate frames of it
    // (its tail included); decoding then cuts that to the declared length.
    if (stored > 0 && stored * (2 * kMixRate) >= declared * storedRate)
        known = declared;
    return known;
}

uint64_t SoundEngine::startPcm(uint32_t key, std::shared_ptr<const std::vector<int16_t>> pcm,
                               const SoundInfo &info, Owners owners)
{
    if (!pcm)
        return 0;
    if (info.syncStop) {
        stopSound(key);
        return 0;
    }
    if (info.syncNoMultiple && isPlaying(key))
        return 0;
    const int64_t frames = int64_t(pcm->size()) / kMixChannels;
    return startVoice(key, std::move(pcm), frames, info, std::move(owners));
}

uint64_t SoundEngine::startVoice(uint32_t key, std::shared_ptr<const std::vector<int16_t>> pcm, int64_t frames,
                                 const SoundInfo &info, Owners owners)
{
    // In and out points count 44.1 kHz samples, whatever rate the sound has.
    const int64_t in = std::min<int64_t>(info.inPoint.value_or(0), frames);
    int64_t out = info.outPoint ? std::min<int64_t>(*info.outPoint, frames) : frames;
    if (out <= in)
        return 0;
    auto v = std::make_unique<Voice>();
    v->key = key;
    v->handle = m_nextHandle++;
    v->owners = std::move(owners);
    v->pcm = std::move(pcm);
    v->in = in;
    v->length = out - in;
    v->total = v->length * std::max<int>(1, info.loopCount);
    v->envelope = info.envelope;
    // The envelope runs over the sound as it plays: from the in point on,
    // through every loop.
    std::stable_sort(v->envelope.begin(), v->envelope.end(),
                     [](const auto &a, const auto &b) { return a.pos44 < b.pos44; });
    if (m_voices.size() >= kMaxVoices)
        m_voices.erase(m_voices.begin());
    const uint64_t handle = v->handle;
    m_voices.push_back(std::move(v));
    return handle;
}

void SoundEngine::stopSound(uint32_t key)
{
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [key](const auto &v) { return v->key == key; }),
                   m_voices.end());
}

void SoundEngine::stopOwnedBy(uint64_t owner)
{
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [owner](const auto &v) {
                                      return std::find(v->owners.begin(), v->owners.end(), owner) !=
                                             v->owners.end();
                                  }),
                   m_voices.end());
}

void SoundEngine::stopAll()
{
    m_voices.clear();
    for (auto &[id, s] : m_streams) {
        s->clear();
        s->lastFrame = -1; // the next frame with a block starts the stream afresh
    }
}

bool SoundEngine::isPlaying(uint32_t key) const
{
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [key](const auto &v) { return v->key == key; });
}

int64_t SoundEngine::instancePosition(uint64_t handle) const
{
    if (handle == 0)
        return -1;
    for (const auto &v : m_voices)
        if (v->handle == handle)
            return v->played < v->total ? v->played % v->length : -1;
    return -1;
}

void SoundEngine::watch(uint64_t handle)
{
    for (auto &v : m_voices)
        if (v->handle == handle)
            v->watched = true;
}

bool SoundEngine::takeCompleted(uint64_t handle)
{
    auto it = std::find(m_completed.begin(), m_completed.end(), handle);
    if (it == m_completed.end())
        return false;
    m_completed.erase(it);
    return true;
}

SoundTransform SoundEngine::transform(uint64_t owner) const
{
    auto it = m_transforms.find(owner);
    return it == m_transforms.end() ? SoundTransform() : it->second;
}

void SoundEngine::setTransform(uint64_t owner, const SoundTransform &t)
{
    if (t == SoundTransform())
        m_transforms.erase(owner);
    else
        m_transforms[owner] = t;
}

bool SoundEngine::mixMatrix(const Owners &owners, int32_t m[4]) const
{
    if (m_transforms.empty())
        return false;
    // The clip's own transform acts first, then its parents', the global one
    // last: out = G * P * ... * C * in, each scaled by its volume.
    double a[4] = {1, 0, 0, 1}; // ll, lr, rl, rr of the product so far
    bool changed = false;
    auto apply = [&](uint64_t key) {
        auto it = m_transforms.find(key);
        if (it == m_transforms.end())
            return;
        changed = true;
        const SoundTransform &t = it->second;
        const double v = t.volume / 100.0;
        const double ll = t.ll / 100.0 * v, lr = t.lr / 100.0 * v, rl = t.rl / 100.0 * v,
                     rr = t.rr / 100.0 * v;
        // Left out of the combined = ll' * (left in) + rl' * (right in), where
        // the outer transform takes the inner one's outputs as its inputs.
        const double nll = ll * a[0] + rl * a[1], nlr = lr * a[0] + rr * a[1];
        const double nrl = ll * a[2] + rl * a[3], nrr = lr * a[2] + rr * a[3];
        a[0] = nll;
        a[1] = nlr;
        a[2] = nrl;
        a[3] = nrr;
    };
    for (uint64_t key : owners)
        apply(key);
    apply(kGlobal);
    if (!changed)
        return false;
    for (int i = 0; i < 4; ++i)
        m[i] = int32_t(std::clamp(std::lround(a[i] * 32768), -(1L << 24), 1L << 24));
    return true;
}

void SoundEngine::streamFrame(uint64_t clipId, const SoundStreamHead &head, int frame,
                              const QByteArray &block, Owners owners)
{
    std::unique_ptr<Stream> &s = m_streams[clipId];
    if (!s)
        s = std::make_unique<Stream>();
    s->owners = std::move(owners);
    if (!m_output) {
        // Nothing will hear it: the stream only keeps up with its timeline.
        s->lastFrame = frame;
        return;
    }
    const bool continuous = s->decoder && frame == s->lastFrame + 1;
    s->lastFrame = frame;
    if (!continuous) {
        s->head = head;
        s->clear();
        s->blockSeen = false;
        s->started = false;
        s->decoder = sound::Decoder::create(head.format, head.rate, head.is16Bit, head.stereo);
        if (!s->decoder) {
            note(QStringLiteral("stream sound format %1 is unknown; it plays silent").arg(head.format));
            return;
        }
        if (!s->decoder->note().isEmpty())
            note(QStringLiteral("stream sound: %1").arg(s->decoder->note()));
    }
    if (block.isEmpty() || !s->decoder)
        return;
    QByteArray data = block;
    if (head.format == sound::Mp3) {
        int seek = 0;
        if (!sound::splitMp3Header(block, true, seek, data))
            return; // a damaged block is a silent frame
        // Where the sound of the frame starts inside the first MP3 frame:
        // only a stream that starts here skips to it; later blocks follow on.
        if (!s->blockSeen)
            s->decoder->skipStoredFrames(seek);
    }
    s->blockSeen = true;
    // The queue is compacted before it grows, so a long stream stays small.
    if (s->read > 0) {
        s->queue.erase(s->queue.begin(), s->queue.begin() + ptrdiff_t(s->read));
        s->read = 0;
    }
    s->decoder->decode(data, s->queue);
    if (!s->started && !s->queue.empty()) {
        // Upsampling holds back the stretch after each block's last sample
        // until the next block comes; a stream that starts that much late
        // never runs dry between its frames.
        s->queue.insert(s->queue.begin(), size_t(s->decoder->heldBackFrames()) * kMixChannels, 0);
    }
    if (!s->queue.empty())
        s->started = true;
    const int64_t lead = s->queuedFrames() - (kMaxStreamLead + framesPerMovieFrame());
    if (lead > 0)
        s->read += size_t(lead) * kMixChannels;
}

void SoundEngine::dropStreamSound()
{
    for (auto &[id, s] : m_streams)
        s->clear();
}

void SoundEngine::endStream(uint64_t clipId)
{
    m_streams.erase(clipId);
}

void SoundEngine::retainStreams(const std::function<bool(uint64_t)> &alive)
{
    for (auto it = m_streams.begin(); it != m_streams.end();) {
        if (alive(it->first))
            ++it;
        else
            it = m_streams.erase(it);
    }
    for (auto it = m_transforms.begin(); it != m_transforms.end();) {
        if (it->first == kGlobal || alive(it->first))
            ++it;
        else
            it = m_transforms.erase(it);
    }
}

} // namespace flash
