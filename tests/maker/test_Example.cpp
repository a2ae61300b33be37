// The example project: several animated scenes, each with its own caption,
// that play once and then rest on their last frame (where the show moves on
// to the next one).
#include "IniFile.h"
#include "MakerTestEnv.h"

#include <QImage>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// swfrender and mkexample are both looked up in this folder.
QString binDir() { return qEnvironmentVariable("GLIMMORA_BIN_DIR"); }

// The stage after `frames` frames, as swfrender draws it.
QImage frameOf(const QString &movie, int frames, const QString &png)
{
    QProcess render;
    render.start(binDir() + QStringLiteral("/swfrender"),
                 {movie, QStringLiteral("--frames"), QString::number(frames), QStringLiteral("--out"), png});
    // A render that times out after 120000 ms or exits nonzero gives a null image. Only early is
    // checked for that, and the size comparison catches a null middle.
    if (!render.waitForFinished(120000) || render.exitCode() != 0)
        return {};
    // Every call overwrites the same png path, but the image is read in full before the next
    // render starts.
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// Share of pixels that differ clearly between two pictures of one size.
double changed(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // A pixel counts as changed when its three channel differences add up to more than 30.
            // For example, 11 in each channel gives 33 and counts, while 10 in each gives 30 and
            // does not.
            n += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 30;
        }
    // The share is taken over a's area, so b must have the same size.
    return double(n) / (a.width() * a.height());
}

TEST(Example, ScenesAreAnimatedCaptionedAndRestAtTheirEnd)
{
    TempHome home;
    const QString folder = home.root() + QStringLiteral("/example");
    QProcess make;
    make.start(binDir() + QStringLiteral("/mkexample"), {folder});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    ini::IniFile project;
    ASSERT_TRUE(project.load(folder + QStringLiteral("/Example.qvp")));
    const QString media = QStringLiteral("Media");
    // If Number is missing the count defaults to 0, which fails the check below.
    const int count = project.intValue(media, QStringLiteral("Number"), 0);
    EXPECT_GE(count, 4);
    EXPECT_TRUE(project.boolValue(QStringLiteral("Options"), QStringLiteral("G_CheckCaption"), false));
    QSet<QString> captions;
    for (int i = 0; i < count; ++i) {
        const QString movie = project.value(media, QStringLiteral("Item%1").arg(i));
        const QString caption = project.value(media, QStringLiteral("ItemCaption%1").arg(i));
        SCOPED_TRACE(movie.toStdString());
        EXPECT_FALSE(caption.isEmpty());
        captions.insert(caption);

        const QString png = home.root() + QStringLiteral("/frame.png");
        const QImage early = frameOf(movie, 20, png), middle = frameOf(movie, 110, png);
        const QImage end = frameOf(movie, 210, png), later = frameOf(movie, 260, png);
        ASSERT_FALSE(early.isNull());
        ASSERT_EQ(middle.size(), early.size());
        // The share must exceed 0.005. On a 400 x 300 stage of 120000 pixels, that means more than
        // 600 changed pixels between frames 20 and 110.
        EXPECT_GT(changed(early, middle), 0.005) << "the scene moves";
        // The exact equality of frames 210 and 260 means the scene has stopped moving by frame
        // 210.
        EXPECT_EQ(end, later) << "the scene rests on its last frame";
    }
    // The set holds only distinct captions, so two scenes that share a caption leave it smaller
    // than count.
    EXPECT_EQ(captions.size(), count) << "a caption of its own for every scene";
}

} // namespace
