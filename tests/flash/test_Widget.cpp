// The Flash control widget, headless: loading, frames, geometry and colours.
#include "Avm1Asm.h"
#include "ShockwaveFlashObjects_TLB.h"
#include "SwfBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The smallest real SWF: a stage, a background colour and empty frames.
QByteArray tinySwf(int widthPx, int heightPx, int frames, uint8_t r, uint8_t g, uint8_t b)
{
    QByteArray rect;
    const int nbits = 16;
    const uint32_t values[4] = {0, uint32_t(widthPx * 20), 0, uint32_t(heightPx * 20)};
    uint64_t acc = 0;
    int used = 0;
    auto put = [&](uint32_t v, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            acc = (acc << 1) | ((v >> i) & 1);
            if (++used == 8) { rect.append(char(acc)); acc = 0; used = 0; }
        }
    };
    put(nbits, 5);
    for (uint32_t v : values) put(v, nbits);
    if (used) put(0, 8 - used);

    QByteArray body = rect;
    body.append(char(0)).append(char(24));                     // 24 fps
    body.append(char(frames & 0xFF)).append(char(frames >> 8));
    auto tag = [&](int code, const QByteArray &data) {
        const uint16_t h = uint16_t((code << 6) | data.size());
        body.append(char(h & 0xFF)).append(char(h >> 8)).append(data);
    };
    tag(9, QByteArray().append(char(r)).append(char(g)).append(char(b)));
    for (int i = 0; i < frames; ++i)
        tag(1, {});
    tag(0, {});
    QByteArray file("FWS");
    file.append(char(6));
    const uint32_t len = uint32_t(8 + body.size());
    for (int i = 0; i < 4; ++i)
        file.append(char((len >> (8 * i)) & 0xFF));
    return file + body;
}

struct WidgetFixture : ::testing::Test {
    QTemporaryDir dir;
    QString path;
    TShockwaveFlash flash;

    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("movie.swf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tinySwf(200, 100, 12, 0, 0, 255));
        f.close();
        flash.resize(400, 400);
    }
};

// A subclass as the forms make it: right presses never reach the control.
class SwallowingFlash : public TShockwaveFlash {
public:
    int swallowed = 0;
protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::RightButton) { ++swallowed; return; }
        TShockwaveFlash::mousePressEvent(e);
    }
};

// Records the areas it is asked to paint.
class PaintRecorder : public TShockwaveFlash {
public:
    QRegion painted;
protected:
    void paintEvent(QPaintEvent *e) override
    {
        painted += e->region();
        TShockwaveFlash::paintEvent(e);
    }
};

// A 200x300 stage under a gradient; a square at (10, 10) moves to (10, 100)
// in frame 2 and stays there in frame 3.
QByteArray movingSquare()
{
    using flash::testing::SwfBuilder;
    SwfBuilder b(8, {0, 200 * 20, 0, 300 * 20});
    flash::ShapeDef sky = SwfBuilder::rectangle(1, {0, 200 * 20, 0, 300 * 20}, {0, 0, 0, 255});
    sky.fills[0].type = flash::FillStyle::LinearGradient;
    sky.fills[0].gradient.records = {{0, {200, 40, 10, 255}}, {255, {10, 60, 220, 255}}};
    sky.fills[0].matrix = {0.2, 0.2, -0.2, 0.2, 2000, 3000};
    b.defineShape(sky).defineShape(SwfBuilder::rectangle(2, {0, 400, 0, 400}, {255, 255, 0, 255}));
    b.place(1, 1).place(2, 2, SwfBuilder::translate(200, 200)).showFrame();
    b.move(2, SwfBuilder::translate(200, 2000)).showFrame();
    b.showFrame();
    return b.bytes();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST_F(WidgetFixture, LoadingShowsTheFirstFrameAndUnloadingShowsNothing)
{
    EXPECT_EQ(flash.TotalFrames(), 0);
    flash.setMovie(path);
    EXPECT_EQ(flash.Movie(), path);
    EXPECT_EQ(flash.TotalFrames(), 12);
    EXPECT_EQ(flash.CurrentFrame(), 1);
    EXPECT_FALSE(flash.frameImage().isNull());

    flash.setMovie(QStringLiteral("c:\\sym.swf"));
    EXPECT_EQ(flash.Movie(), QStringLiteral("c:\\sym.swf"));
    EXPECT_EQ(flash.TotalFrames(), 0);
    EXPECT_EQ(flash.CurrentFrame(), 0);
    EXPECT_TRUE(flash.frameImage().isNull());
}

TEST_F(WidgetFixture, GotoFrameHoldsUntilPlay)
{
    flash.setMovie(path);
    flash.GotoFrame(5);
    EXPECT_EQ(flash.CurrentFrame(), 5);
    flash.advanceFrame();
    EXPECT_EQ(flash.CurrentFrame(), 5);
    flash.Play();
    flash.advanceFrame();
    EXPECT_EQ(flash.CurrentFrame(), 6);
    flash.GotoFrame(99);
    EXPECT_EQ(flash.CurrentFrame(), 12) << "clamped to the last frame";
}

TEST_F(WidgetFixture, LoopIsOnByDefaultAndOffStopsAtTheEnd)
{
    EXPECT_TRUE(flash.Loop());
    flash.setMovie(path);
    flash.GotoFrame(12);
    flash.Play();
    flash.advanceFrame();
    EXPECT_EQ(flash.CurrentFrame(), 1);

    flash.setLoop(false);
    flash.GotoFrame(12);
    flash.Play();
    flash.advanceFrame();
    flash.advanceFrame();
    EXPECT_EQ(flash.CurrentFrame(), 12) << "CurrentFrame stops changing when the movie stops";
}

TEST_F(WidgetFixture, ZoomHundredShowsTheWholeStageCentred)
{
    flash.setMovie(path);
    struct Case { int w, h; double scale, left, top; };
    for (const Case &c : {Case{400, 400, 2.0, 0, 100}, Case{100, 300, 0.5, 0, 125},
                          Case{800, 100, 1.0, 300, 0}}) {
        flash.resize(c.w, c.h);
        flash.Zoom(100);
        const flash::Matrix m = flash.stageToDevice();
        EXPECT_DOUBLE_EQ(m.a * 20, c.scale) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(m.d * 20, c.scale);
        EXPECT_DOUBLE_EQ(m.tx, c.left);
        EXPECT_DOUBLE_EQ(m.ty, c.top);
    }
}

TEST_F(WidgetFixture, BackgroundColourIsTheMoviesUnlessSet)
{
    flash.setMovie(path);
    EXPECT_EQ(flash.frameImage().pixel(200, 200), qRgb(0, 0, 255)) << "the movie's own colour";
    flash.setBackgroundColor(0x0000FF); // red in the low byte
    EXPECT_EQ(flash.frameImage().pixel(200, 200), qRgb(255, 0, 0));
    EXPECT_EQ(flash.frameImage().pixel(0, 0), qRgb(255, 0, 0)) << "the letterbox too";
    flash.setBackgroundColor(0);
    EXPECT_EQ(flash.frameImage().pixel(200, 200), qRgb(0, 0, 0));
}

TEST(Widget, RightPressesCanBeSwallowedBySubclasses)
{
    SwallowingFlash flash;
    flash.resize(50, 50);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&flash, &press);
    EXPECT_EQ(flash.swallowed, 1);
}

TEST(Widget, ClicksReachTheMoviesButtons)
{
    // A 200x200 stage; a button over its top-left quarter traces on release.
    using flash::testing::SwfBuilder;
    SwfBuilder b(8, {0, 4000, 0, 4000});
    b.defineShape(SwfBuilder::rectangle(1, {0, 2000, 0, 2000}, {255, 0, 0, 255}));
    flash::ButtonDef button;
    button.version = 2;
    flash::ButtonRecord r;
    r.characterId = 1;
    r.depth = 1;
    r.stateUp = r.stateOver = r.stateDown = r.stateHitTest = true;
    button.records = {r};
    avm1test::Asm trace;
    trace.traceValue({"clicked"});
    button.actions = {flash::ButtonCondAction{0x08, trace.bytes()}};
    b.defineButton2(2, button).place(2, 1).showFrame();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("button.swf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b.bytes());
    f.close();
    TShockwaveFlash flash;
    flash.resize(400, 400); // the stage shown twice as large
    flash.setMovie(path);
    auto click = [&](QPointF at) {
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, at, at, button, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(&flash, &e);
        }
    };
    click(QPointF(300, 300)); // outside the button
    EXPECT_TRUE(flash.player().traceLines().isEmpty());
    click(QPointF(150, 150));
    EXPECT_EQ(flash.player().traceLines(), QStringList{QStringLiteral("clicked")});
}

TEST(Swfrender, ExitStatusTellsWhetherTheMovieRan)
{
    const QString bin = qEnvironmentVariable("GLIMMORA_BIN_DIR") + QStringLiteral("/swfrender");
    if (!QFile::exists(bin))
        GTEST_SKIP() << "swfrender not built";
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("m.swf"));
    {
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tinySwf(30, 20, 3, 10, 200, 30));
    }
    const QString junk = dir.filePath(QStringLiteral("junk.swf"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a movie");
    }
    struct Case { QStringList args; bool ok; };
    const QString out = dir.filePath(QStringLiteral("o.png"));
    for (const Case &c : {Case{{movie, "--frames", "3", "--out", out}, true},
                          Case{{dir.filePath("missing.swf"), "--frames", "1"}, false},
                          Case{{junk, "--frames", "1"}, false},
                          Case{{movie}, false}}) {
        QProcess p;
        p.start(bin, c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode() == 0, c.ok) << c.args.join(' ').toStdString();
        if (!c.ok)
            EXPECT_EQ(p.readAllStandardError().trimmed().count('\n'), 0) << "one line";
    }
    const QImage image(out);
    EXPECT_EQ(image.size(), QSize(30, 20));
    EXPECT_EQ(image.pixel(5, 5), qRgb(10, 200, 30));
}

// A frame that changes nothing costs no drawing and no painting; a change
// draws and paints again only the bands of rows it touches.
TEST(WidgetDrawing, DrawsAndPaintsOnlyWhatChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("square.swf"));
    writeFile(path, movingSquare());
    PaintRecorder flash;
    flash.resize(200, 300);
    flash.show();
    flash.setMovie(path);
    flash.GotoFrame(1); // held there: the control's clock changes nothing by itself
    QCoreApplication::processEvents();
    ASSERT_EQ(flash.CurrentFrame(), 1);
    const flash::Renderer &renderer = flash.player().renderer();
    auto wholeRender = [&flash] {
        QImage whole(flash.size(), QImage::Format_ARGB32_Premultiplied);
        flash.player().render(whole, flash.stageToDevice());
        return whole;
    };

    flash.painted = QRegion();
    const uint64_t pixels = renderer.counters().pixels;
    flash.GotoFrame(2); // the square moves from band 0 (rows 0-63) to band 1
    QCoreApplication::processEvents();
    EXPECT_EQ(renderer.counters().pixels - pixels, 200u * 128u);
    EXPECT_EQ(flash.painted, QRegion(0, 0, 200, 128));
    EXPECT_TRUE(flash.frameImage() == wholeRender());

    flash.painted = QRegion();
    const flash::Renderer::Counters before = renderer.counters();
    flash.GotoFrame(3); // frame 3 changes nothing
    for (int i = 0; i < 3; ++i)
        flash.advanceFrame(); // neither do frames of a held movie
    QCoreApplication::processEvents();
    EXPECT_EQ(flash.CurrentFrame(), 3);
    EXPECT_EQ(renderer.counters().bands, before.bands);
    EXPECT_EQ(renderer.counters().fills, before.fills);
    EXPECT_TRUE(flash.painted.isEmpty());
    EXPECT_TRUE(flash.frameImage() == wholeRender());

    const uint64_t beforeZoom = renderer.counters().pixels;
    flash.Zoom(50); // a new view draws everything
    EXPECT_EQ(renderer.counters().pixels - beforeZoom, 200u * 300u);
}

// Records the areas Qt asks it to paint beneath its children.
class PaintedBeneath : public QWidget {
public:
    QRegion painted;
protected:
    void paintEvent(QPaintEvent *e) override { painted += e->region(); }
};

// A movie on an opaque background covers what lies beneath it, so a new frame
// does not make Qt paint the parent there first; without a movie the parent
// shows through again.
TEST(WidgetDrawing, AnOpaqueMovieSparesThePaintingBeneathIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("square.swf"));
    writeFile(path, movingSquare());
    PaintedBeneath parent;
    parent.resize(300, 300);
    TShockwaveFlash flash(&parent);
    flash.setGeometry(0, 0, 200, 300);
    parent.show();
    flash.setMovie(path);
    flash.GotoFrame(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(flash.player().backgroundColor().a, 255);

    parent.painted = QRegion();
    flash.GotoFrame(2); // changes rows 0-127 of the movie
    QCoreApplication::processEvents();
    EXPECT_TRUE(parent.painted.isEmpty());

    flash.setMovie(QStringLiteral("c:\\sym.swf")); // no movie: nothing drawn
    QCoreApplication::processEvents();
    EXPECT_TRUE((QRegion(0, 0, 200, 300) - parent.painted).isEmpty());
}

// The movie playing set again starts over without reading its file again:
// only what its first frame changes is drawn and painted. Another file at the
// same path is read afresh.
TEST(WidgetDrawing, SameMovieAgainStartsOverDrawingOnlyChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("square.swf"));
    auto write = [&path](const QByteArray &bytes) { writeFile(path, bytes); };
    write(movingSquare());
    PaintRecorder flash;
    flash.resize(200, 300);
    flash.show();
    flash.setMovie(path);
    flash.GotoFrame(2);
    QCoreApplication::processEvents();
    const flash::Renderer &renderer = flash.player().renderer();

    flash.painted = QRegion();
    uint64_t pixels = renderer.counters().pixels;
    flash.setMovie(path);
    flash.GotoFrame(1); // held, so the clock adds no frame of its own
    QCoreApplication::processEvents();
    EXPECT_EQ(flash.CurrentFrame(), 1);
    EXPECT_EQ(renderer.counters().pixels - pixels, 200u * 128u); // the square's bands only
    EXPECT_EQ(flash.painted, QRegion(0, 0, 200, 128));

    flash.painted = QRegion();
    pixels = renderer.counters().pixels;
    flash.setMovie(path);
    flash.GotoFrame(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(renderer.counters().pixels, pixels); // frame 1 on frame 1: nothing
    EXPECT_TRUE(flash.painted.isEmpty());

    write(tinySwf(200, 300, 1, 0, 255, 0)); // another size: another file
    flash.setMovie(path);
    EXPECT_EQ(flash.TotalFrames(), 1);
    EXPECT_EQ(flash.frameImage().pixel(100, 150), 0xff00ff00u);
}

// A movie that can never change stops the clock once its frame is shown;
// one with more frames keeps it running.
TEST_F(WidgetFixture, StillMovieStopsTheClock)
{
    flash.setMovie(path); // twelve frames
    EXPECT_TRUE(flash.clockRunning());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tinySwf(200, 100, 1, 0, 0, 255));
    f.close();
    flash.setMovie(path);
    EXPECT_FALSE(flash.clockRunning());
    EXPECT_EQ(flash.CurrentFrame(), 1);
    flash.Play();
    EXPECT_FALSE(flash.clockRunning());
}
