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

} // namespace

struct SoundEngine::Voice {
    uint16_t soundId = 0;
    std::shared_ptr<const std::vector<int16_t>> pcm;
    int64_t in = 0;     // first frame of each loop
    int64_t length = 0; // frames per loop
    int64_t total = 0;  // frames over all loops
    int64_t played = 0; // frames played so far: the envelope's clock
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

    // Adds up to n frames into acc; false once the sound is over.
    bool mixInto(int32_t *acc, int n)
    {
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
        std::vector<int16_t> drop(size_t(std::min<int64_t>(excess, kMixRate)) * kMixChannels);
        for (int64_t left = excess; left > 0;) {
            const int n = int(std::min<int64_t>(left, kMixRate));
            mix(drop.data(), n);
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
    if (frames <= 0)
        return;
    m_accumulator.assign(size_t(frames) * kMixChannels, 0);
    int32_t *acc = m_accumulator.data();

    for (auto it = m_voices.begin(); it != m_voices.end();) {
        if ((*it)->mixInto(acc, frames))
            ++it;
        else
            it = m_voices.erase(it);
    }
    for (auto &[id, s] : m_streams) {
        const int64_t n = std::min<int64_t>(frames, s->queuedFrames());
        const int16_t *src = s->queue.data() + s->read;
        for (int64_t i = 0; i < n * kMixChannels; ++i)
            acc[i] += src[i];
        s->read += size_t(n) * kMixChannels;
        if (s->read == s->queue.size())
            s->clear();
    }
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

void SoundEngine::note(const QString &line)
{
    if (std::find(m_notes.begin(), m_notes.end(), line) == m_notes.end())
        m_notes.push_back(line);
}

void SoundEngine::startSound(uint16_t soundId, const SoundDef &def, const SoundInfo &info)
{
    if (info.syncStop) {
        stopSound(soundId);
        return;
    }
    if (info.syncNoMultiple && isPlaying(soundId))
        return;
    auto pcm = decoded(soundId, def);
    const int64_t frames = int64_t(pcm->size()) / kMixChannels;
    // In and out points count 44.1 kHz samples, whatever rate the sound has.
    const int64_t in = std::min<int64_t>(info.inPoint.value_or(0), frames);
    int64_t out = info.outPoint ? std::min<int64_t>(*info.outPoint, frames) : frames;
    if (out <= in)
        return;
    auto v = std::make_unique<Voice>();
    v->soundId = soundId;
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
    m_voices.push_back(std::move(v));
}

void SoundEngine::stopSound(uint16_t soundId)
{
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [soundId](const auto &v) { return v->soundId == soundId; }),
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

bool SoundEngine::isPlaying(uint16_t soundId) const
{
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [soundId](const auto &v) { return v->soundId == soundId; });
}

void SoundEngine::streamFrame(uint64_t clipId, const SoundStreamHead &head, int frame,
                              const QByteArray &block)
{
    std::unique_ptr<Stream> &s = m_streams[clipId];
    if (!s)
        s = std::make_unique<Stream>();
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
}

} // namespace flash
