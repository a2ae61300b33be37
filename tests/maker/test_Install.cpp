// `cmake --install` of this build tree into a temporary prefix: the programs,
// the program data, the help, the desktop entry, the icons and the ".qvp"
// type land in their freedesktop places, and the installed programs work
// from there: the example writer writes the example, Glimmora builds it and
// seeds a new user's folder from the installed data.
#include "FileTypes.h"
#include "MakerTestEnv.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Parent of GLIMMORA_BIN_DIR, cleaned: "/build/bin" gives "/build".
QString buildDir() { return QDir::cleanPath(qEnvironmentVariable("GLIMMORA_BIN_DIR") + QStringLiteral("/..")); }

// Relative paths of the regular files below folder.
QStringList filesBelow(const QString &folder)
{
    // Hidden files are included, so a leading-dot partial copy shows up; sorting makes two lists
    // comparable with ==.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// exitCode stays -1 when the process times out, fails to start or crashes, so callers can tell
// that from a real exit code.
struct Finished
{
    int exitCode = -1;
    QString output;
    QString errors;
};

// Waits up to 180000 ms; output and errors are read afterwards whatever happened, for the failure
// messages.
Finished run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Finished result;
    if (process.waitForFinished(180000) && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The key=value lines of a desktop entry.
QMap<QString, QString> desktopKeys(const QString &path)
{
    // Key is the text before the first '='; lines without '=' or starting with it (eq 0), such as
    // the group header, are skipped, and a repeated key keeps its last value.
    QMap<QString, QString> keys;
    for (const QString &line : QString::fromUtf8(readBytes(path)).split(u'\n'))
        if (const qsizetype eq = line.indexOf(u'='); eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    return keys;
}

// The screenshot test may write the help's pictures at any time (it runs in
// parallel, writing each beside and renaming it into place); everything else
// of share/ stays as the build wrote it.
bool isHelpPicture(const QString &relative)
{
    // Only PNG files below glimmora/Help/ are treated as help pictures.
    return relative.startsWith(QLatin1String("glimmora/Help/")) && relative.endsWith(QLatin1String(".png"));
}

// SetUp lists the build tree's share/ and then installs the whole build into a prefix inside the
// temp home.
class Install : public ::testing::Test
{
protected:
    TempHome home;
    QString prefix = home.root() + QStringLiteral("/prefix/");
    // What the build tree's share/ held before the install.
    QStringList built;

    void SetUp() override
    {
        // Listed before the install, so later comparisons use what the build had written at that
        // point.
        built = filesBelow(buildDir() + QStringLiteral("/share"));
        const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
        ASSERT_FALSE(cmake.isEmpty()) << "cmake is not on PATH";
        const Finished install = run(cmake, {QStringLiteral("--install"), buildDir(), QStringLiteral("--prefix"), prefix},
                                QProcessEnvironment::systemEnvironment());
        // ASSERT in SetUp stops the test body from running against a half-done install; cmake's
        // output goes into the message.
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString() << install.errors.toStdString();
    }
};

// A path below the prefix and the check run on it once it is known to be a file.
struct FileCase
{
    const char *path;
    std::function<void(const QString &)> check;
};

TEST_F(Install, EveryFileLandsInItsPlace)
{
    // Passes when the installed file has the executable bit.
    const auto executable = [](const QString &path) { EXPECT_TRUE(QFileInfo(path).isExecutable()) << path.toStdString(); };
    // Returns a checker for a square picture of the given side.
    const auto picture = [](int size) {
        return [size](const QString &path) { EXPECT_EQ(QImage(path).size(), QSize(size, size)) << path.toStdString(); };
    };
    const QList<FileCase> cases = {
        {"bin/glimmora", executable},
        {"bin/swfrender", executable},
        {"bin/glimmora-mkexample", executable},
        {"lib/glimmora/vespra", executable},
        {"share/glimmora/config.ini",
         [](const QString &path) {
             const QByteArray text = readBytes(path);
             // Each key must appear somewhere in the installed config.ini, e.g. "Number=10".
             for (const char *key : {"Number=10", "StyleName1=", "StyleName3=", "KrPanel="})
                 EXPECT_TRUE(text.contains(key)) << key;
         }},
        {"share/glimmora/Help.html",
         [](const QString &path) { EXPECT_TRUE(readBytes(path).contains("<h1")) << "a real page"; }},
        {"share/icons/hicolor/48x48/apps/glimmora.png", picture(48)},
        {"share/icons/hicolor/256x256/apps/glimmora.png", picture(256)},
        {"share/icons/hicolor/32x32/mimetypes/application-x-qvpproject.png", picture(32)},
        {"share/applications/glimmora.desktop",
         [](const QString &path) {
             const QMap<QString, QString> keys = desktopKeys(path);
             EXPECT_EQ(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
             EXPECT_EQ(keys.value(QStringLiteral("Exec")), QStringLiteral("glimmora %f"));
             EXPECT_EQ(keys.value(QStringLiteral("Icon")), QStringLiteral("glimmora"));
             // The MimeType value is the QVPProject type followed by ';', the list terminator of
             // desktop entries.
             EXPECT_EQ(keys.value(QStringLiteral("MimeType")),
                       platform::mimeTypeForClass(QStringLiteral("QVPProject")) + u';');
         }},
        {"share/mime/packages/glimmora-qvpproject.xml",
         [](const QString &path) {
             // Walks every start element; if several mime-type or glob elements exist, the last
             // one read wins.
             QXmlStreamReader xml(readBytes(path));
             QString type, glob;
             while (!xml.atEnd()) {
                 if (xml.readNext() != QXmlStreamReader::StartElement)
                     continue;
                 if (xml.name() == QLatin1String("mime-type"))
                     type = xml.attributes().value(QStringLiteral("type")).toString();
                 if (xml.name() == QLatin1String("glob"))
                     glob = xml.attributes().value(QStringLiteral("pattern")).toString();
             }
             EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
             EXPECT_EQ(type, platform::mimeTypeForClass(QStringLiteral("QVPProject")));
             EXPECT_EQ(glob, QStringLiteral("*.qvp"));
         }},
    };
    // The ASSERT on isFile ends the test at the first missing file, before its check would read
    // it.
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = prefix + QLatin1String(c.path);
        ASSERT_TRUE(QFileInfo(path).isFile());
        c.check(path);
    }
    // Everything the build wrote into share/ is installed as it is, the
    // help's screenshots included.
    EXPECT_GT(built.size(), 30);
    // Listed once and searched for each built file below.
    const QStringList installed = filesBelow(prefix + QStringLiteral("share"));
    for (const QString &file : built) {
        SCOPED_TRACE(file.toStdString());
        const QString copy = prefix + QStringLiteral("share/") + file;
        // Help pictures are skipped by the exact comparison because the screenshot test may
        // rewrite them while this runs.
        if (isHelpPicture(file)) {
            // A picture is replaced, never removed; only its partial copy may be gone.
            const bool partial = QFileInfo(file).fileName().startsWith(u'.');
            EXPECT_TRUE(partial || !QImage(copy).isNull());
            continue;
        }
        // Every other built file must be installed, with the same bytes.
        ASSERT_TRUE(installed.contains(file));
        EXPECT_EQ(readBytes(copy), readBytes(buildDir() + QStringLiteral("/share/") + file));
    }
    // The Stuff subfolders must exist as folders in the installed data.
    for (const char *folder : {"Icons", "FormPic", "Image", "Mask", "Res"})
        EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("share/glimmora/Stuff/") + QLatin1String(folder)).isDir())
            << folder;
}

// Runs the installed programs as a new user would, with no GLIMMORA_HOME and the temp home's
// XDG_DATA_HOME.
TEST_F(Install, TheInstalledProgramsBuildTheExampleAndSeedANewUsersFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // systemEnvironment reads the current process environment, so it carries TempHome's settings;
    // only GLIMMORA_HOME is dropped.
    env.remove(QStringLiteral("GLIMMORA_HOME"));
    const QString example = home.root() + QStringLiteral("/example");
    // The example writer fills the given folder with the example project.
    const Finished make = run(prefix + QStringLiteral("bin/glimmora-mkexample"), {example}, env);
    ASSERT_EQ(make.exitCode, 0) << make.errors.toStdString();

    const QString saver = home.root() + QStringLiteral("/Example.scr");
    // Builds the screensaver from the command line; it must exit 0 and leave an executable file.
    const Finished build = run(prefix + QStringLiteral("bin/glimmora"),
                          {QStringLiteral("--build-scr"), example + QStringLiteral("/Example.qvp"),
                           QStringLiteral("--out"), saver},
                          env);
    ASSERT_EQ(build.exitCode, 0) << build.errors.toStdString();
    EXPECT_TRUE(QFileInfo(saver).isExecutable());

    // The per-user folder the build run seeded from the installed data.
    const QString userData = env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/glimmora/");
    // Seeding copies config.ini unchanged and the same set of Stuff files.
    EXPECT_EQ(readBytes(userData + QStringLiteral("config.ini")),
              readBytes(prefix + QStringLiteral("share/glimmora/config.ini")));
    EXPECT_EQ(filesBelow(userData + QStringLiteral("Stuff")), filesBelow(prefix + QStringLiteral("share/glimmora/Stuff")));
}

} // namespace
