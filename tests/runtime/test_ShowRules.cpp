// The show's rules without windows: movie area, caption place, play order,
// exit test, the movie size from a file header, picture placing, the
// transition choice, masked frames and skipping items that cannot be played.
#include "RuntimeFixtures.h"
#include "PicShowList.h"
#include "ShowRules.h"

#include <gtest/gtest.h>

#include <QImage>

#include <deque>
#include <set>

using namespace vespra;
using runtime_testing::SolidMovie;

struct AreaCase {
    int mode;
    QSize screen;
    QSize movie;
    QRect expected;
};

TEST(MovieArea, SevenSizesAndOthers)
{
    const QSize screen(1024, 768);
    const AreaCase cases[] = {
        {0, screen, {}, {0, 0, 1024, 768}},
        {1, screen, {}, {51, 38, 921, 691}},
        {2, screen, {}, {102, 77, 819, 614}},
        {3, screen, {}, {154, 115, 716, 537}},
        {4, screen, {}, {205, 154, 614, 460}},
        {5, screen, {}, {256, 192, 512, 384}},
        {6, screen, {550, 400}, {237, 184, 550, 400}},
        // A movie larger than the screen is centred with negative coordinates.
        {6, screen, {1101, 901}, {-38, -66, 1101, 901}},
        {7, screen, {550, 400}, {512, 384, 0, 0}},
        {-1, screen, {}, {512, 384, 0, 0}},
        {1, QSize(1280, 1024), {}, {64, 51, 1152, 921}},
    };
    for (const AreaCase &c : cases) {
        const QRect area = MovieArea(c.mode, c.screen, c.movie);
        EXPECT_EQ(area.topLeft(), c.expected.topLeft()) << "mode " << c.mode;
        EXPECT_EQ(area.size(), c.expected.size()) << "mode " << c.mode;
    }
}

TEST(CaptionPlace, SixPlacesAndUnchanged)
{
    const QSize control(800, 600);
    const QSize text(100, 20);
    const QPoint current(46, -100);
    const struct {
        int place;
        QPoint expected;
    } cases[] = {
        {0, {10, 10}},   {1, {350, 10}},  {2, {690, 10}},
        {3, {10, 570}},  {4, {350, 570}}, {5, {690, 570}},
        {6, current},    {-1, current},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CaptionPlace(c.place, control, text, current), c.expected) << "place " << c.place;
}

TEST(CaptionPlace, WiderThanTheMovieGoesNegativeAndTruncatesTowardZero)
{
    EXPECT_EQ(CaptionPlace(1, QSize(100, 100), QSize(131, 20), {}), QPoint(-15, 10));
    EXPECT_EQ(CaptionPlace(4, QSize(101, 100), QSize(20, 20), {}), QPoint(40, 70));
}

// A random source that answers from a script (and records what was asked).
struct ScriptedRandom {
    std::deque<int> answers;
    std::vector<int> asked;
    RandomFn fn()
    {
        return [this](int n) {
            asked.push_back(n);
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
    }
};

std::vector<int> Sequence(int order, int count, int steps, ScriptedRandom &random)
{
    std::vector<int> seq{FirstIndex(order, count, random.fn())};
    for (int i = 1; i < steps; ++i)
        seq.push_back(NextIndex(order, seq.back(), count, random.fn()));
    return seq;
}

TEST(PlayOrder, SequencesForEveryOrder)
{
    {
        ScriptedRandom r;
        EXPECT_EQ(Sequence(0, 3, 7, r), (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
        EXPECT_TRUE(r.asked.empty());
    }
    {
        ScriptedRandom r{{2, 2, 0, 1}, {}};
        EXPECT_EQ(Sequence(1, 3, 4, r), (std::vector<int>{2, 2, 0, 1}));
        EXPECT_EQ(r.asked, (std::vector<int>{3, 3, 3, 3}));
    }
    {
        // Random start, then in list order: C, A, B, C, A.
        ScriptedRandom r{{2}, {}};
        EXPECT_EQ(Sequence(2, 3, 5, r), (std::vector<int>{2, 0, 1, 2, 0}));
    }
    for (int other : {3, 7, -1}) {
        // Any other order starts at random and then repeats that item.
        ScriptedRandom r{{1}, {}};
        EXPECT_EQ(Sequence(other, 3, 4, r), (std::vector<int>{1, 1, 1, 1})) << other;
    }
    {
        // One item in random order replays it.
        ScriptedRandom r{{0, 0, 0}, {}};
        EXPECT_EQ(Sequence(1, 1, 3, r), (std::vector<int>{0, 0, 0}));
    }
}

TEST(ExitTest, RulesTable)
{
    const QPoint start(100, 100);
    using M = InputMessage;
    const M none{};
    const M left{M::ButtonDown, Qt::LeftButton, 0, {}};
    const M right{M::ButtonDown, Qt::RightButton, 0, {}};
    const M middle{M::ButtonDown, Qt::MiddleButton, 0, {}};
    const M esc{M::KeyDown, Qt::NoButton, Qt::Key_Escape, {}};
    const M letter{M::KeyDown, Qt::NoButton, Qt::Key_A, {}};
    const M altLetter{M::KeyDown, Qt::NoButton, Qt::Key_A, Qt::AltModifier};
    const M alt{M::KeyDown, Qt::NoButton, Qt::Key_Alt, Qt::AltModifier};
    const M f10{M::KeyDown, Qt::NoButton, Qt::Key_F10, {}};
    const M ctrlLetter{M::KeyDown, Qt::NoButton, Qt::Key_C, Qt::ControlModifier};
    const ExitRules all{true, true, true};
    const ExitRules noneOn{false, false, false};
    const ExitRules moveOnly{true, false, false};
    const ExitRules clickOnly{false, true, false};
    const ExitRules keyOnly{false, false, true};
    const struct {
        const char *name;
        ExitRules rules;
        M message;
        QPoint cursor;
        bool exits;
    } cases[] = {
        {"still, no input", all, none, start, false},
        {"one pixel right", moveOnly, none, {101, 100}, true},
        {"one pixel up", moveOnly, none, {100, 99}, true},
        {"moved but move off", clickOnly, none, {300, 300}, false},
        {"left button", clickOnly, left, start, true},
        {"right button", clickOnly, right, start, true},
        {"middle button", clickOnly, middle, start, false},
        {"left button, click off", keyOnly, left, start, false},
        {"escape", keyOnly, esc, start, true},
        {"letter", keyOnly, letter, start, true},
        {"ctrl+c", keyOnly, ctrlLetter, start, true},
        {"alt+letter", keyOnly, altLetter, start, false},
        {"alt alone", keyOnly, alt, start, false},
        {"f10", keyOnly, f10, start, false},
        {"escape, key off", moveOnly, esc, start, false},
        {"all off, everything happens", noneOn, left, {0, 0}, false},
        {"all off, key", noneOn, esc, start, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExitTest(c.rules, c.message, c.cursor, start), c.exits) << c.name;
}

TEST(MovieSize, UncompressedAndCompressedAgree)
{
    for (bool compressed : {false, true}) {
        QSize size;
        ASSERT_TRUE(MovieSizeFromBytes(SolidMovie({550, 400}, Qt::red, 2, true, compressed), size));
        EXPECT_EQ(size, QSize(550, 400)) << compressed;
    }
}

// Header bytes with the rectangle fields n bits wide.
QByteArray HeaderWithRect(int n, quint32 xmax, quint32 ymax)
{
    QByteArray rect;
    quint64 bitsBuf = 0;
    int used = 0;
    auto put = [&](quint32 v, int count) {
        for (int i = count - 1; i >= 0; --i) {
            bitsBuf = (bitsBuf << 1) | ((v >> i) & 1u);
            if (++used == 8) {
                rect.append(char(bitsBuf & 0xFF));
                bitsBuf = 0;
                used = 0;
            }
        }
    };
    put(quint32(n), 5);
    put(0, n);
    put(xmax, n);
    put(0, n);
    put(ymax, n);
    if (used)
        rect.append(char((bitsBuf << (8 - used)) & 0xFF));
    return QByteArray("FWS\x06\x00\x00\x00\x00", 8) + rect + QByteArray(4, '\0');
}

TEST(MovieSize, FieldWidths)
{
    const struct {
        int n;
        quint32 xmax, ymax;
        QSize expected;
    } cases[] = {
        {15, 11000, 8000, {550, 400}},
        {16, 32000, 24000, {1600, 1200}},
        {17, 65535, 20, {3276, 1}},
        {15, 11019, 8019, {550, 400}}, // twips truncate
    };
    for (const auto &c : cases) {
        QSize size;
        ASSERT_TRUE(MovieSizeFromBytes(HeaderWithRect(c.n, c.xmax, c.ymax), size)) << c.n;
        EXPECT_EQ(size, c.expected) << c.n;
    }
}

TEST(MovieSize, OtherFilesAndDamage)
{
    QSize size;
    EXPECT_TRUE(MovieSizeFromBytes(QByteArray("\xFF\xD8\xFF\xE0 not a movie"), size));
    EXPECT_EQ(size, QSize(480, 320));
    EXPECT_TRUE(MovieSizeFromBytes(QByteArray(), size));
    EXPECT_EQ(size, QSize(480, 320));

    // A header cut inside the rectangle, and a compressed body that is no zlib stream.
    QByteArray cut = HeaderWithRect(15, 11000, 8000).left(10);
    EXPECT_FALSE(MovieSizeFromBytes(cut, size));
    EXPECT_EQ(size, QSize(480, 320));
    EXPECT_FALSE(MovieSizeFromBytes(QByteArray("CWS\x06\x00\x00\x00\x00garbage-garbage", 23), size));
    EXPECT_EQ(size, QSize(480, 320));
    EXPECT_FALSE(MovieSize(QStringLiteral("/nonexistent/movie.swf"), size));
}

// --- Pictures and items that cannot be played ---------------------------------------

TEST(PictureArea, OwnSizeStretchedOrFitted)
{
    const QSize screen(1000, 500);
    EXPECT_EQ(PictureArea(0, screen, {200, 100}), QRect(400, 200, 200, 100));
    EXPECT_EQ(PictureArea(0, screen, {2000, 100}), QRect(-500, 200, 2000, 100)); // centred, cut off
    EXPECT_EQ(PictureArea(1, screen, {200, 100}), QRect(0, 0, 1000, 500));
    EXPECT_EQ(PictureArea(2, screen, {200, 200}), QRect(250, 0, 500, 500));   // enlarged to fit
    EXPECT_EQ(PictureArea(2, screen, {4000, 1000}), QRect(0, 125, 1000, 250)); // shrunk to fit
    EXPECT_EQ(PictureArea(7, screen, {200, 100}), QRect(400, 200, 200, 100));
}

// The transition comes from the chosen list positions through the one map
// from a position to its style; nothing chosen shows the picture at once.
TEST(TransitionChoice, ChosenPositionsThroughTheStyleMap)
{
    std::set<int> drawn;
    int next = 0;
    const RandomFn cycle = [&](int n) { return next++ % n; };
    for (int i = 0; i < 20; ++i)
        drawn.insert(ChooseTransitionStyle({3, 7, 100000, -1}, cycle));
    EXPECT_EQ(drawn, (std::set<int>{picshow::styleAtPosition(3), picshow::styleAtPosition(7)}));
    EXPECT_EQ(ChooseTransitionStyle({}, cycle), picshow::CustomStyle);
    EXPECT_EQ(ChooseTransitionStyle({picshow::ListLength}, cycle), picshow::CustomStyle);
    // Every position of the list draws a built-in style of its own.
    std::set<int> styles;
    for (int p = 0; p < picshow::ListLength; ++p)
        styles.insert(ChooseTransitionStyle({p}, [](int) { return 0; }));
    EXPECT_EQ(int(styles.size()), picshow::ListLength);
    EXPECT_EQ(styles.count(picshow::CustomStyle), 0u);
}

TEST(MaskedFrame, DarkPartsOfTheMaskComeFirst)
{
    QImage from(40, 20, QImage::Format_RGB32), to(40, 20, QImage::Format_RGB32);
    from.fill(Qt::red);
    to.fill(Qt::blue);
    QImage mask(4, 2, QImage::Format_Grayscale8);
    mask.fill(255);
    memset(mask.scanLine(0), 0, 4); // top row black
    EXPECT_EQ(MaskedFrame(from, to, mask, 0), from);
    EXPECT_EQ(MaskedFrame(from, to, mask, 100), to);
    const QImage half = MaskedFrame(from, to, mask, 50);
    EXPECT_EQ(half.size(), to.size());
    EXPECT_EQ(QColor(half.pixel(20, 2)), QColor(Qt::blue));
    EXPECT_EQ(QColor(half.pixel(20, 17)), QColor(Qt::red));
}

// An item that fails is skipped; only when every item of the list has failed
// since the last one that played does the show give up.
TEST(SkipRecord, GivesUpOnlyWhenEveryItemFailed)
{
    SkipRecord skips;
    EXPECT_TRUE(skips.Failed(0, 3));
    EXPECT_TRUE(skips.Failed(0, 3)); // the same item again (random order)
    EXPECT_TRUE(skips.Failed(2, 3));
    skips.Played();
    EXPECT_EQ(skips.FailedCount(), 0);
    EXPECT_TRUE(skips.Failed(0, 3));
    EXPECT_TRUE(skips.Failed(1, 3));
    EXPECT_FALSE(skips.Failed(2, 3));
    SkipRecord alone;
    EXPECT_FALSE(alone.Failed(0, 1));
    EXPECT_GT(SkipRecord::SkipDelayMs, 0);
    EXPECT_LE(SkipRecord::SkipDelayMs, 2000);
}
