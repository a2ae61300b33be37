// mkexample OUTDIR
//
// Writes the example project into OUTDIR: four animated scenes (a starry
// night, an aquarium, a sunrise, fireworks) drawn by our own SWF writer, and
// "Example.qvp", which plays them in order with a caption each. Projects name
// their media by full paths, so the project is made where it will be used
// rather than kept in the source tree.
#include "ExampleScenes.h"
#include "IniFile.h"
#include "ProjectDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

void describe(ini::IniFile &qvp)
{
    const QString general = QStringLiteral("General");
    qvp.setValue(general, QStringLiteral("Icon"), QStringLiteral("Default"));
    qvp.setValue(general, QStringLiteral("Title"), QStringLiteral("Glimmora Example"));
    qvp.setValue(general, QStringLiteral("Author"), QStringLiteral("Glimmora"));
    qvp.setValue(general, QStringLiteral("Version"), QStringLiteral("v1.00"));
    qvp.setValue(general, QStringLiteral("LblDescription"),
                 QStringLiteral("A night sky, an aquarium, a sunrise and fireworks, one after the other."));
}

void chooseOptions(ini::IniFile &qvp)
{
    const QString options = QStringLiteral("Options");
    qvp.setInt(options, QStringLiteral("MediaOrder"), 0);
    qvp.setBool(options, QStringLiteral("G_CheckCaption"), true);
    qvp.setBool(options, QStringLiteral("G_CheckLine"), true);
    qvp.setValue(options, QStringLiteral("G_ColorCaption"), QStringLiteral("clBlack"));
    qvp.setInt(options, QStringLiteral("G_ComCaption"), 4); // bottom middle
    qvp.setValue(options, QStringLiteral("G_LblCaptionFont"),
                 QStringLiteral("Color=clWhite#Size=16#Name=DejaVu;Sans#Style=fsBold|"));
    // The player is built in; there is no control file to carry.
    qvp.setBool(options, QStringLiteral("F_CheckOcx"), false);
    qvp.setInt(QStringLiteral("Preview"), QStringLiteral("RadioCheck"), 1);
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
    const QString projectPath = dir.absoluteFilePath(QStringLiteral("Example.qvp"));
    if (!QDir().mkpath(dir.absolutePath()) || !project::createNewProject(projectPath)) {
        err << "mkexample: cannot write into " << dir.absolutePath() << "\n";
        return 1;
    }

    ini::IniFile qvp;
    qvp.load(projectPath);
    describe(qvp);
    const QList<example::Scene> scenes = example::scenes();
    const QString media = QStringLiteral("Media");
    qvp.setInt(media, QStringLiteral("Number"), int(scenes.size()));
    for (int i = 0; i < scenes.size(); ++i) {
        const QString path = dir.absoluteFilePath(scenes[i].file);
        if (!writeFile(path, scenes[i].movie)) {
            err << "mkexample: cannot write " << path << "\n";
            return 1;
        }
        qvp.setValue(media, QStringLiteral("Item%1").arg(i), path);
        qvp.setValue(media, QStringLiteral("ItemCaption%1").arg(i), scenes[i].caption);
    }
    chooseOptions(qvp);
    if (!qvp.save(projectPath)) {
        err << "mkexample: cannot write " << projectPath << "\n";
        return 1;
    }
    QTextStream(stdout) << projectPath << "\n";
    return 0;
}
