// Sound tags as the parser hands them to the movie model, and the sound that
// leaves the player: swfrender's WAV and the widget without an audio device.
#include "SoundFixtures.h"

// ---------------------------------------------------------------- parsing, output

TEST(SoundParse, TagsReachTheModel)
{
    // Version 8, a 2000 by 2000 frame and 12 frames a second; every tag below lands in the one
    // frame that the final showFrame closes, so the checks find a single frame holding both the
    // stream block and the one command.
    SwfBuilder b(8, {0, 2000, 0, 2000}, 12);
    // SoundStreamHead2: 22 kHz 16-bit mono ADPCM, 1837 samples a block.
    BitWriter head;
    head.u8(0x0A);
    // The format code sits in the top four bits, the rate index in bits 2 and 3, and bit 1 marks
    // 16-bit samples; bit 0 is clear here, so the stream is mono, while the DefineSound below sets
    // it for stereo.
    head.u8(uint8_t((1 << 4) | (2 << 2) | 0x02));
    head.u16(1837);
    b.tag(swf::tag::SoundStreamHead2, head.data());
    // DefineSound 1: 11 kHz 8-bit stereo PCM.
    BitWriter def;
    def.u16(1);
    def.u8(uint8_t((3 << 4) | (1 << 2) | 0x01));
    // A sample count of 2 with 4 data bytes, since 8-bit stereo takes two bytes per sample frame;
    // the model keeps the data at its byte length of 4.
    def.u32(2);
    def.bytes(QByteArray("\x80\x80\x90\x70", 4));
    b.tag(swf::tag::DefineSound, def.data());
    // StartSound with every SoundInfo field.
    BitWriter start;
    start.u16(1);
    start.u8(0x1F); // no-multiple, envelope, loops, out, in
    // In point 10 and out point 20, then a loop count of 3 and two envelope points; each point is
    // a 32-bit position and then left and right levels, so the second reads back as position 44100
    // with right level 16384.
    start.u32(10);
    start.u32(20);
    start.u16(3);
    start.u8(2);
    start.u32(0); start.u16(32768); start.u16(0);
    start.u32(44100); start.u16(0); start.u16(16384);
    b.tag(swf::tag::StartSound, start.data());
    // The stream block's bytes must reach the frame exactly as given, not decoded.
    b.tag(swf::tag::SoundStreamBlock, QByteArray("\x40\x12\x34\x56", 4));
    // A button whose press (over-up to over-down) plays sound 1 twice.
    b.defineButton2(2, ButtonDef{});
    BitWriter buttonSound;
    // Button 2, then one sound id per state change; a zero id is followed by nothing, while id 1
    // carries its own SoundInfo (flag 0x04 with a loop count of 2), so the model reports ids 0, 0,
    // 1, 0 and a loop count only at index 2.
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
    // With GLIMMORA_BIN_DIR unset the path is just "/swfrender", which normally does not exist, so
    // the test skips instead of failing.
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
    // The same bit layout as the parse test: format 3 (little-endian PCM), rate index 3, 16-bit,
    // mono.
    def.u8(uint8_t((3 << 4) | (3 << 2) | 0x02));
    def.u32(uint32_t(src.size()));
    def.bytes(le16(src));
    b.tag(swf::tag::DefineSound, def.data());
    // The definition sits alone in frame 1, so the StartSound after it belongs to frame 2 and the
    // sound begins 2205 samples into the output.
    b.showFrame();
    BitWriter start;
    start.u16(1);
    // A zero flag byte: no in or out point, loops or envelope.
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
    // Four frames at 20 fps give 8820 output frames; the 60 second wait only bounds a renderer
    // that hangs.
    p.start(bin, {movie, QStringLiteral("--frames"), QStringLiteral("4"), QStringLiteral("--wav"), wav});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile w(wav);
    ASSERT_TRUE(w.open(QIODevice::ReadOnly));
    const QByteArray bytes = w.readAll();
    // A 44-byte header, then 4 frames of 2205 stereo 16-bit samples at 4 bytes each: 44 + 35280 =
    // 35324 bytes.
    ASSERT_EQ(bytes.size(), 44 + 4 * 2205 * 4);
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    auto u32 = [&](int at) { return uint32_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 |
                                              uint8_t(bytes[at + 2]) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24); };
    // In the 44-byte header the sample rate sits at offset 24 and the data chunk length at offset
    // 40, both little-endian as the lambda reads them.
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(40), uint32_t(4 * 2205 * 4));
    std::vector<int16_t> pcm(size_t(4 * 2205 * 2));
    std::memcpy(pcm.data(), bytes.constData() + 44, pcm.size() * 2);
    for (int t = 0; t < 4 * 2205; ++t) {
        // Frame 1 is silent, the 4410-sample mono sine fills frames 2 and 3 on both channels, and
        // from t = 6615 it is silent again; the match is exact, so nothing may resample or scale a
        // 44.1 kHz source.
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
    // Loading another path replaces the sound movie; afterwards both the output and the player's
    // sound must be off.
    flash.setMovie(QStringLiteral("c:\\sym.swf"));
    EXPECT_FALSE(flash.soundOutputOpen());
    EXPECT_FALSE(flash.player().soundEnabled());
}
