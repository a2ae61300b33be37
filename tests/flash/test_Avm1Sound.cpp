// The script Sound class: starting, stopping and shaping the sound a script
// plays, what scripts are told of it, loading MP3 files, clips' volumes, and
// what scripts see when there is no output.
#include "SoundFixtures.h"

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

// Levels far out of range read back as the 32-bit integers they became:
// volume and pan arguments that do not fit become the smallest integer,
// transform fields wrap, and the pan is read back from the levels' sizes.
TEST(SoundObject, ReadsBackOutOfRangeLevelsAsIntegers)
{
    const struct { const char *method; PushItem value; const char *getter; const char *expected; } cases[] = {
        {"setVolume", -999.7, "getVolume", "-999"},
        {"setVolume", avm1test::undef(), "getVolume", "0"},
        {"setVolume", std::nan(""), "getVolume", "-2147483648"},
        {"setVolume", 2147483648.0, "getVolume", "-2147483648"},
        {"setVolume", 2147483647.0, "getVolume", "2147483647"},
        {"setPan", -50, "getPan", "-50"},
        {"setPan", 200.2, "getPan", "0"},
        {"setPan", -200.2, "getPan", "0"},
        {"setPan", 3e9, "getPan", "2147483448"},
    };
    Script s;
    QStringList expected;
    for (const auto &c : cases) {
        s.newSound("s").call("s", c.method, {c.value}).call("s", c.getter, {}, true);
        expected << QString::fromLatin1(c.expected);
    }
    // s.setTransform({ll: 3e9, rr: NaN}); trace(s.getPan()); trace(s.getTransform().ll)
    s.a.push({0, "s"}).act(aop::GetVariable).push({"setTransform"}).act(aop::CallMethod).act(aop::Pop);
    s.a.push({"ll", 3e9, "rr", std::nan(""), 2}).act(aop::InitObject).push({1, "s"}).act(aop::GetVariable)
        .push({"setTransform"}).act(aop::CallMethod).act(aop::Pop);
    s.call("s", "getPan", {}, true);
    s.a.push({0, "s"}).act(aop::GetVariable).push({"getTransform"}).act(aop::CallMethod).push({"ll"})
        .act(aop::GetMember).trace();
    // Inherited fields are not read: s.setTransform({__proto__: {ll: 22}}) changes nothing.
    s.a.push({"__proto__", "ll", 22, 1}).act(aop::InitObject).push({1}).act(aop::InitObject).push({1, "s"})
        .act(aop::GetVariable).push({"setTransform"}).act(aop::CallMethod).act(aop::Pop);
    s.a.push({0, "s"}).act(aop::GetVariable).push({"getTransform"}).act(aop::CallMethod).push({"ll"})
        .act(aop::GetMember).trace();
    expected << "-1294967196" << "-1294967296" << "-1294967296";

    Player player;
    player.loadMovie(toneMovie({s.code()}, 1));
    player.tick();
    EXPECT_EQ(player.traceLines(), expected);
}
