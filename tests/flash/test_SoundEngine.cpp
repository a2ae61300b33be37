// The mixer as movies drive it: event sounds as their sound info says, and
// stream sound in step with the frames through jumps and loops.
#include "SoundFixtures.h"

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
