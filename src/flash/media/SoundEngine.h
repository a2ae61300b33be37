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

// How a clip's sounds (or, for the global one, all sounds) reach the speakers,
// in percent as scripts give it: volume, and how much of each input channel
// goes to each output channel (ll: left to left, lr: left to right...).
struct SoundTransform {
    int volume = 100;
    int ll = 100, lr = 0, rl = 0, rr = 100;
    bool operator==(const SoundTransform &) const = default;

    // setPan: the far side is turned down, the near one stays whole.
    void setPan(int pan);
    int pan() const;
};

class SoundEngine {
public:
    // The owner chain of a sound: the keys of the clip that started it and of
    // its parents up to the root, innermost first. Empty: only the global
    // transform reaches it.
    using Owners = std::vector<uint64_t>;
    // Key of the global transform (no clip has it).
    static constexpr uint64_t kGlobal = 0;
    // Keys event sounds from files (loadSound) stop by; above every character id.
    static constexpr uint32_t kFirstLoadedKey = 0x10000;

    SoundEngine();
    ~SoundEngine();
    SoundEngine(const SoundEngine &) = delete;
    SoundEngine &operator=(const SoundEngine &) = delete;

    // Forgets every sound and restarts the clock (a movie is loaded or unloaded).
    void reset(double frameRate);

    // With output off (no device, nothing recording) the sounds still start,
    // run their course and end on the frames they would with it on, so
    // scripts see the same positions and completions; only no samples are
    // made, and event sounds are decoded only when their data cannot vouch
    // for their length. Sounds started while it is off stay silent.
    void setOutput(bool on);
    bool output() const { return m_output; }
    // Lets what is due pass unheard: what mixPending does, without samples.
    void skipPending();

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
    // Returns the handle of the started sound (0: none started).
    uint64_t startSound(uint16_t soundId, const SoundDef &def, const SoundInfo &info,
                        Owners owners = {});
    // The same for sound already in the mixer format (a file a script
    // loaded); key is what stopSound stops it by.
    uint64_t startPcm(uint32_t key, std::shared_ptr<const std::vector<int16_t>> pcm,
                      const SoundInfo &info, Owners owners = {});
    void stopSound(uint32_t key);
    // Stops the event sounds of a clip and of the clips inside it.
    void stopOwnedBy(uint64_t owner);
    // stopAllSounds(): event sounds end and streams fall silent until their
    // timelines start them again.
    void stopAll();
    bool isPlaying(uint32_t key) const;
    // A started sound: whether it still plays, and how far into its current
    // loop it is, in output frames (-1 once it is over or stopped).
    bool instancePlaying(uint64_t handle) const { return instancePosition(handle) >= 0; }
    int64_t instancePosition(uint64_t handle) const;
    // Asks to hear when a started sound plays to its end (not when it is
    // stopped); takeCompleted then says so once.
    void watch(uint64_t handle);
    bool takeCompleted(uint64_t handle);

    // ---- volume and pan (the Sound objects of scripts)
    // A clip's transform applies to its sounds and those of the clips inside
    // it, the global one to every sound; they multiply.
    SoundTransform transform(uint64_t owner) const;
    void setTransform(uint64_t owner, const SoundTransform &t);
    int activeEventSounds() const { return int(m_voices.size()); }

    // ---- stream sound
    // A timeline entered a frame. frame is 1-based; block may be empty (the
    // frame has no sound). A frame that does not follow the last one entered
    // (a jump, or the wrap to frame 1) restarts the stream at its block.
    // owners as for startSound (the clip, then its parents).
    void streamFrame(uint64_t clipId, const SoundStreamHead &head, int frame, const QByteArray &block,
                     Owners owners = {});
    // Drops the stream sound waiting to be heard; the streams go on with
    // their next frames.
    void dropStreamSound();
    // A timeline went away: its stream ends at once.
    void endStream(uint64_t clipId);
    // Ends the streams of the timelines that are gone (and forgets their
    // clips' transforms).
    void retainStreams(const std::function<bool(uint64_t clipId)> &alive);
    bool hasStream(uint64_t clipId) const { return m_streams.count(clipId) != 0; }

    // Why sounds of this movie play silent, one line each (for logs and tools).
    const std::vector<QString> &notes() const { return m_notes; }
    // The memory decoded event sounds take.
    int64_t cachedBytes() const;

private:
    struct Voice;
    struct Stream;
    std::shared_ptr<const std::vector<int16_t>> decoded(uint16_t soundId, const SoundDef &def);
    // The length in output frames decoding would give the sound, from its
    // declared sample count when its data holds that many; -1 when only
    // decoding can tell.
    int64_t lengthWithoutDecoding(const SoundDef &def);
    uint64_t startVoice(uint32_t key, std::shared_ptr<const std::vector<int16_t>> pcm, int64_t frames,
                        const SoundInfo &info, Owners owners);
    // mix() without out: every sound moves on, nothing is added up.
    void run(int16_t *out, int frames);
    void note(const QString &line);
    // The matrix a sound with these owners is mixed through, in 1/32768ths:
    // {left to left, left to right, right to left, right to right}; false
    // when it leaves the sound as it is.
    bool mixMatrix(const Owners &owners, int32_t m[4]) const;

    double m_frameRate = 12;
    int64_t m_ticks = 0;
    int64_t m_dueFrames = 0;
    int64_t m_mixedFrames = 0;
    std::vector<std::unique_ptr<Voice>> m_voices;
    std::map<uint64_t, std::unique_ptr<Stream>> m_streams;
    std::map<const SoundDef *, std::shared_ptr<const std::vector<int16_t>>> m_cache;
    std::map<const SoundDef *, int64_t> m_lengths; // lengthWithoutDecoding's answers
    bool m_output = true;
    std::map<uint64_t, SoundTransform> m_transforms; // only those changed from the default
    uint64_t m_nextHandle = 1;
    std::vector<uint64_t> m_completed; // watched sounds that played to their end
    std::vector<int32_t> m_accumulator;
    std::vector<QString> m_notes;
};

} // namespace flash
