// The movie's sound: event sounds (StartSound), the stream sound of every
// timeline that has one, and the mixer that adds them up into 44.1 kHz stereo
// 16-bit PCM. Nothing here talks to a sound device: the player's ticks make
// sound due, and the host takes the mixed PCM (the widget to its audio sink,
// swfrender to a WAV file). The same ticks always give the same samples.
#pragma once

#include "SoundDecoder.h"
#include "SwfModel.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace flash {

class SoundEngine {
public:
    SoundEngine();
    ~SoundEngine();
    SoundEngine(const SoundEngine &) = delete;
    SoundEngine &operator=(const SoundEngine &) = delete;

    // Forgets every sound and restarts the clock (a movie is loaded or unloaded).
    void reset(double frameRate);

    // ---- the clock
    // One frame of the movie passed: its share of 44.1 kHz samples becomes due.
    void advanceFrame();
    // Output frames (one sample per channel) the frames so far have made due
    // and the host has not taken yet.
    int64_t pendingFrames() const { return m_dueFrames - m_mixedFrames; }
    // Output frames mixed so far: the audio clock.
    int64_t mixedFrames() const { return m_mixedFrames; }
    // Output frames one movie frame lasts (rounded down; frames alternate so
    // that n frames always make round(n * 44100 / rate)).
    int framesPerMovieFrame() const;
    // Writes the next `frames` output frames (interleaved left, right) and
    // advances every sound by as much.
    void mix(int16_t *out, int frames);
    // Mixes whatever is due into out (resized).
    void mixPending(std::vector<int16_t> &out);

    // ---- event sounds
    // StartSound: starts, or with syncStop stops, the sound; with
    // syncNoMultiple it does not start while it is already playing.
    void startSound(uint16_t soundId, const SoundDef &def, const SoundInfo &info);
    void stopSound(uint16_t soundId);
    // stopAllSounds(): event sounds end and streams fall silent until their
    // timelines start them again.
    void stopAll();
    bool isPlaying(uint16_t soundId) const;
    int activeEventSounds() const { return int(m_voices.size()); }

    // ---- stream sound
    // A timeline entered a frame. frame is 1-based; block may be empty (the
    // frame has no sound). A frame that does not follow the last one entered
    // (a jump, or the wrap to frame 1) restarts the stream at its block.
    void streamFrame(uint64_t clipId, const SoundStreamHead &head, int frame, const QByteArray &block);
    // Drops the stream sound waiting to be heard; the streams go on with
    // their next frames.
    void dropStreamSound();
    // A timeline went away: its stream ends at once.
    void endStream(uint64_t clipId);
    // Ends the streams of the timelines that are gone.
    void retainStreams(const std::function<bool(uint64_t clipId)> &alive);
    bool hasStream(uint64_t clipId) const { return m_streams.count(clipId) != 0; }

    // Why sounds of this movie play silent, one line each (for logs and tools).
    const std::vector<QString> &notes() const { return m_notes; }

private:
    struct Voice;
    struct Stream;
    std::shared_ptr<const std::vector<int16_t>> decoded(uint16_t soundId, const SoundDef &def);
    void note(const QString &line);

    double m_frameRate = 12;
    int64_t m_ticks = 0;
    int64_t m_dueFrames = 0;
    int64_t m_mixedFrames = 0;
    std::vector<std::unique_ptr<Voice>> m_voices;
    std::map<uint64_t, std::unique_ptr<Stream>> m_streams;
    std::map<const SoundDef *, std::shared_ptr<const std::vector<int16_t>>> m_cache;
    std::vector<int32_t> m_accumulator;
    std::vector<QString> m_notes;
};

} // namespace flash
