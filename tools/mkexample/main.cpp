// mkexample OUTDIR
//
// Writes a small example project into OUTDIR: two Flash movies drawn by our
// own SWF writer and "Example.qvp", which plays them in order. Projects name
// their media by full paths, so the project is made where it will be used
// rather than kept in the source tree.
#include "IniFile.h"
#include "ProjectDocument.h"
#include "SwfBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cmath>

using flash::testing::SwfBuilder;

namespace {

// A bar that slides across a sky-blue stage and back, 48 frames.
QByteArray slidingBar()
{
    SwfBuilder movie(8, {0, 11000, 0, 8000}, 24);
    movie.setBackgroundColor({135, 206, 235, 255})
        .defineShape(SwfBuilder::rectangle(1, {0, 2000, 0, 1200}, {255, 140, 0, 255}));
    for (int frame = 0; frame < 48; ++frame) {
        const double t = frame < 24 ? frame / 23.0 : (47 - frame) / 23.0;
        const double x = 500 + t * 8000;
        if (frame == 0)
            movie.place(1, 1, SwfBuilder::translate(x, 3400));
        else
            movie.move(1, SwfBuilder::translate(x, 3400));
        movie.showFrame();
    }
    return movie.bytes(SwfBuilder::Zlib);
}

// Three squares bobbing on a dark stage, 60 frames.
QByteArray bobbingSquares()
{
    SwfBuilder movie(8, {0, 11000, 0, 8000}, 20);
    movie.setBackgroundColor({20, 24, 48, 255})
        .defineShape(SwfBuilder::rectangle(1, {0, 1400, 0, 1400}, {240, 60, 90, 255}))
        .defineShape(SwfBuilder::rectangle(2, {0, 1400, 0, 1400}, {60, 200, 120, 255}))
        .defineShape(SwfBuilder::rectangle(3, {0, 1400, 0, 1400}, {250, 220, 70, 255}));
    for (int frame = 0; frame < 60; ++frame) {
        for (int i = 0; i < 3; ++i) {
            const double y = 3300 + 1800 * std::sin((frame / 60.0) * 2 * M_PI + i * 2.1);
            const auto m = SwfBuilder::translate(1500 + i * 3000, y);
            if (frame == 0)
                movie.place(uint16_t(i + 1), uint16_t(i + 1), m);
            else
                movie.move(uint16_t(i + 1), m);
        }
        movie.showFrame();
    }
    return movie.bytes(SwfBuilder::None);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 2) {
        err << "usage: mkexample OUTDIR\n";
        return 2;
    }
    const QDir dir(app.arguments().at(1));
    if (!QDir().mkpath(dir.absolutePath())) {
        err << "mkexample: cannot make " << dir.absolutePath() << "\n";
        return 1;
    }
    const QString bar = dir.absoluteFilePath(QStringLiteral("SlidingBar.swf"));
    const QString squares = dir.absoluteFilePath(QStringLiteral("BobbingSquares.swf"));
    const QString projectPath = dir.absoluteFilePath(QStringLiteral("Example.qvp"));
    if (!writeFile(bar, slidingBar()) || !writeFile(squares, bobbingSquares())
        || !project::createNewProject(projectPath)) {
        err << "mkexample: cannot write into " << dir.absolutePath() << "\n";
        return 1;
    }

    ini::IniFile qvp;
    qvp.load(projectPath);
    qvp.setValue(QStringLiteral("General"), QStringLiteral("Icon"), QStringLiteral("Default"));
    qvp.setValue(QStringLiteral("General"), QStringLiteral("Title"), QStringLiteral("Glimmora Example"));
    qvp.setValue(QStringLiteral("General"), QStringLiteral("Author"), QStringLiteral("Glimmora"));
    qvp.setValue(QStringLiteral("General"), QStringLiteral("Version"), QStringLiteral("v1.00"));
    qvp.setInt(QStringLiteral("Media"), QStringLiteral("Number"), 2);
    qvp.setValue(QStringLiteral("Media"), QStringLiteral("Item0"), bar);
    qvp.setValue(QStringLiteral("Media"), QStringLiteral("ItemCaption0"), QStringLiteral("Sliding bar"));
    qvp.setValue(QStringLiteral("Media"), QStringLiteral("Item1"), squares);
    qvp.setValue(QStringLiteral("Media"), QStringLiteral("ItemCaption1"), QStringLiteral("Bobbing squares"));
    qvp.setInt(QStringLiteral("Options"), QStringLiteral("MediaOrder"), 0);
    qvp.setBool(QStringLiteral("Options"), QStringLiteral("G_CheckCaption"), true);
    // The player is built in; there is no control file to carry.
    qvp.setBool(QStringLiteral("Options"), QStringLiteral("F_CheckOcx"), false);
    if (!qvp.save(projectPath)) {
        err << "mkexample: cannot write " << projectPath << "\n";
        return 1;
    }
    QTextStream(stdout) << projectPath << "\n";
    return 0;
}
