// The saver builds without their page: the payload a standard build writes,
// the test copy, failures that must leave nothing behind, file names made from
// titles, the icon slot patch, the XScreenSaver settings file and the
// command-line build of the example project.
#include "ProgramStarter.h"
#include "MakerTestEnv.h"

#include "IconSlot.h"
#include "builder/SaverBuild.h"
#include "builder/ScreenSaverSetup.h"

#include "FileSystem.h"
#include "IniFile.h"
#include "Payload.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>

using builder::BuildRequest;
using builder::BuildResult;
using builder::SaverBuild;

namespace {

QByteArray indexTail(const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + "\r\n";
    const qint32 length = qToLittleEndian<qint32>(static_cast<qint32>(text.size() + 4));
    return text + QByteArray(reinterpret_cast<const char *>(&length), 4);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString binDir() { return qEnvironmentVariable("GLIMMORA_BIN_DIR"); }

// A tiny picture in the given format: picture keys take only real pictures.
QByteArray pictureBytes(const char *format, QColor color = Qt::red)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A project in a private home: media and side files with known bytes, a
// stub of our own, and a build time that gives a known stamp.
class Build : public ::testing::Test
{
protected:
    TempHome home;
    const QString root = home.root() + QStringLiteral("/work/");
    const QString out = home.root() + QStringLiteral("/out/");
    const QString maskFolder = home.appFolder() + QStringLiteral("Stuff/Mask/");
    const QDateTime when{QDate(2007, 3, 3), QTime(14, 5, 9)};
    const QByteArray stub = QByteArray("\x7f" "ELF-not-really", 15) + QByteArray(40, '\0');

    void SetUp() override
    {
        QDir().mkpath(out);
        writeBytes(root + QStringLiteral("stub.bin"), stub);
    }

    QString file(const QString &relative, const QByteArray &bytes)
    {
        writeBytes(root + relative, bytes);
        return root + relative;
    }

    QString project(const QString &text)
    {
        QString crlf = text;
        crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        writeBytes(root + QStringLiteral("Rain.qvp"), crlf.toUtf8());
        return root + QStringLiteral("Rain.qvp");
    }

    BuildRequest request(const QString &title = QStringLiteral("Rain"))
    {
        BuildRequest r;
        r.projectPath = root + QStringLiteral("Rain.qvp");
        r.title = title;
        r.buildTime = when;
        r.outputPath = out + builder::FileTitle(title) + QStringLiteral(".scr");
        r.stubPath = root + QStringLiteral("stub.bin");
        return r;
    }

    // Media, music, the control file and every kind of side file.
    QString fullProject()
    {
        const QString a = file(QStringLiteral("a.swf"), "AAAA");
        const QString b = file(QStringLiteral("deep/b.swf"), "BBBBBB");
        const QString empty = file(QStringLiteral("empty.swf"), "");
        const QString music = file(QStringLiteral("m.mp3"), "MM");
        const QString text = file(QStringLiteral("t.txt"), "hello\r\n");
        const QString frame = file(QStringLiteral("frame.bmp"), pictureBytes("BMP"));
        const QString picture = file(QStringLiteral("pic.png"), pictureBytes("PNG"));
        writeBytes(maskFolder + QStringLiteral("m1.jpg"), pictureBytes("JPG", Qt::white));
        writeBytes(maskFolder + QStringLiteral("m2.jpg"), pictureBytes("JPG", Qt::black));
        writeBytes(home.appFolder() + QStringLiteral("ocx/Flash.ocx"), "OCX!");
        return project(QStringLiteral("[General]\nTitle=Rain\n"
                                      "[Media]\nNumber=3\nItem0=%1\nItem1=%2\nItem2=%3\nItem3=%1\n"
                                      "[Music]\nNumber=1\nItem0=%4\n"
                                      "[Options]\nI_ImgMask=m1;m2;tail\nF_CheckOcx=1\n"
                                      "[Pic1]\nPic_EdtPicture=%5\n"
                                      "[AniLbl1]\nAniLbl_EdtText=%6\n"
                                      "[Frame]\nFrmPic_EdtPic=%7\n"
                                      "[Pic2]\nPic_EdtPicture=\n")
                           .arg(a, b, empty, music, picture, text, frame));
    }
};

TEST_F(Build, StandardSaverIsStubThenFilesInOrderThenIndex)
{
    fullProject();
    const QByteArray projectBytes = readBytes(root + QStringLiteral("Rain.qvp"));

    const BuildResult result = SaverBuild(request()).buildStandard();
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    // Media in list order (an empty file included), music, the control file,
    // the side files in the order of their lines, config.dat last.
    const QByteArray m1 = readBytes(maskFolder + "m1.jpg"), m2 = readBytes(maskFolder + "m2.jpg");
    const QByteArray png = readBytes(root + "pic.png"), bmp = readBytes(root + "frame.bmp");
    const auto size = [](const QByteArray &b) { return QString::number(b.size()); };
    const QStringList index{"1", "20070303140509", "a.swf", "4", "b.swf", "6", "empty.swf", "0", "m.mp3", "2",
                            "Flash.ocx", "4", "m1.jpg", size(m1), "m2.jpg", size(m2), "pic.png", size(png),
                            "t.txt", "7", "frame.bmp", size(bmp), "config.dat", size(projectBytes)};
    const QByteArray expected = stub + "AAAA" + "BBBBBB" + "MM" + "OCX!" + m1 + m2 + png + "hello\r\n"
        + bmp + projectBytes + indexTail(index);
    EXPECT_EQ(readBytes(result.saverPath), expected);
    EXPECT_EQ(result.payloadIndex, index);
    // What the saver carries, file by file, for the author to see.
    ASSERT_EQ(result.embedded.size(), 11);
    for (qsizetype i = 0; i < result.embedded.size(); ++i) {
        EXPECT_EQ(result.embedded[i].name, index[2 + 2 * i]);
        EXPECT_EQ(QString::number(result.embedded[i].size), index[3 + 2 * i]);
    }
    EXPECT_EQ(result.embedded[0].source, root + "a.swf");
    EXPECT_EQ(result.embedded.last().source, root + "Rain.qvp");
    EXPECT_EQ(result.saverPath, out + QStringLiteral("Rain.scr"));
    EXPECT_TRUE(QFileInfo(result.saverPath).isExecutable());
    // Only the saver is left in its folder; the temporary config.dat is gone.
    EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("Rain.scr")});
    EXPECT_FALSE(exists(result.sideFiles.last()));
}

TEST_F(Build, MediaOnlyProjectCarriesMediaAndConfig)
{
    const QString a = file(QStringLiteral("one/intro.swf"), "first");
    const QString b = file(QStringLiteral("two/intro.swf"), "second!");
    project(QStringLiteral("[Media]\nNumber=2\nItem0=%1\nItem1=%2\n[Options]\nF_CheckOcx=0\n").arg(a, b));

    const BuildResult result = SaverBuild(request()).buildStandard();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const Payload::Walk walk = Payload::walkPayloadFile(result.saverPath);
    ASSERT_EQ(walk.status, Payload::WalkStatus::Entries);
    EXPECT_EQ(walk.buildStamp, QStringLiteral("20070303140509"));
    ASSERT_EQ(walk.entries.size(), 3u);
    // Walk order: the last entry first. Both entries of one name are kept.
    EXPECT_EQ(walk.entries[0].name, QStringLiteral("config.dat"));
    EXPECT_EQ(walk.entries[1].name, QStringLiteral("intro.swf"));
    EXPECT_EQ(walk.entries[1].size, 7);
    EXPECT_EQ(walk.entries[2].name, QStringLiteral("intro.swf"));
    EXPECT_EQ(walk.entries[2].offset, stub.size());
}

TEST_F(Build, ControlFileIsCarriedOnlyWhenThereIsOne)
{
    // The option is on by default; the player is built in, so a program
    // folder without the control file still builds, and carries none.
    const QString a = file(QStringLiteral("a.swf"), "AAAA");
    project(QStringLiteral("[Media]\nNumber=1\nItem0=%1\n").arg(a));
    const BuildResult without = SaverBuild(request()).buildStandard();
    ASSERT_TRUE(without.ok) << without.error.toStdString();
    EXPECT_EQ(without.payloadIndex.mid(2, 4),
              (QStringList{"a.swf", "4", "config.dat", QString::number(readBytes(root + "Rain.qvp").size())}));

    writeBytes(home.appFolder() + QStringLiteral("ocx/Flash.ocx"), "OCX!");
    const BuildResult with = SaverBuild(request()).buildStandard();
    ASSERT_TRUE(with.ok) << with.error.toStdString();
    EXPECT_EQ(with.payloadIndex.mid(2, 4), (QStringList{"a.swf", "4", "Flash.ocx", "4"}));
}

TEST_F(Build, MaskListTakesOnlyNamesFollowedBySemicolon)
{
    writeBytes(maskFolder + QStringLiteral("a.jpg"), "a");
    writeBytes(maskFolder + QStringLiteral("b.jpg"), "b");
    writeBytes(maskFolder + QStringLiteral("c.jpg"), "c");
    const struct {
        const char *value;
        QStringList masks;
    } cases[] = {
        {"a;b;c;", {"a.jpg", "b.jpg", "c.jpg"}},
        {"a;b;c", {"a.jpg", "b.jpg"}},
        {"", {}},
    };
    QDir().mkpath(root + QStringLiteral("tmp"));
    for (const auto &c : cases) {
        project(QStringLiteral("[Options]\nI_ImgMask=%1\n").arg(QLatin1String(c.value)));
        const auto collected = builder::CollectSideFiles(root + QStringLiteral("Rain.qvp"), QString(),
                                                         root + QStringLiteral("tmp/config.dat"), maskFolder);
        ASSERT_TRUE(collected.ok);
        QStringList expected;
        for (const QString &mask : c.masks)
            expected << maskFolder + mask;
        expected << root + QStringLiteral("tmp/config.dat");
        EXPECT_EQ(collected.sideFiles, expected) << c.value;
    }
}

TEST_F(Build, FailuresNameTheFileAndLeaveNoSaver)
{
    fullProject();
    struct Case {
        const char *what;
        QString missing;   // the file taken away
        bool stubMissing;
    };
    const Case cases[] = {
        {"media", root + QStringLiteral("deep/b.swf"), false},
        {"music", root + QStringLiteral("m.mp3"), false},
        {"animated text", root + QStringLiteral("t.txt"), false},
        {"mask", maskFolder + QStringLiteral("m2.jpg"), false},
        {"picture", root + QStringLiteral("pic.png"), false},
        {"stub", root + QStringLiteral("stub.bin"), true},
    };
    for (const Case &c : cases) {
        const QByteArray saved = readBytes(c.missing);
        ASSERT_TRUE(QFile::remove(c.missing)) << c.what;
        // A saver from an earlier build stays as it was.
        writeBytes(out + QStringLiteral("Rain.scr"), "earlier build");

        const BuildResult result = SaverBuild(request()).buildStandard();
        EXPECT_FALSE(result.ok) << c.what;
        if (c.stubMissing)
            EXPECT_TRUE(result.error.startsWith(QStringLiteral("Error file!"))) << result.error.toStdString();
        else
            EXPECT_TRUE(result.error.contains(c.missing)) << c.what << ": " << result.error.toStdString();
        EXPECT_EQ(readBytes(out + QStringLiteral("Rain.scr")), QByteArray("earlier build")) << c.what;
        EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("Rain.scr")}) << c.what;

        writeBytes(c.missing, saved);
    }
}

// A shared project can name any local file; only a picture travels under a
// picture key and only text under the animated label's key.
TEST_F(Build, FilesUnderPictureAndTextKeysMustBeWhatTheKeySays)
{
    fullProject();
    const QByteArray privateKey = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmU=\n"
                                  "-----END OPENSSH PRIVATE KEY-----\n";
    const QByteArray binary("\x30\x82\x04\xa4\x02\x01\x00\x02\x82\x01\x01\x00", 12);
    const struct {
        const char *key;
        QString path;
        QByteArray bytes;
    } cases[] = {
        {"Pic_EdtPicture", root + QStringLiteral("pic.png"), privateKey},
        {"FrmPic_EdtPic", root + QStringLiteral("frame.bmp"), binary},
        {"I_ImgMask", maskFolder + QStringLiteral("m2.jpg"), "J22"},
        {"AniLbl_EdtText", root + QStringLiteral("t.txt"), binary},
        {"AniLbl_EdtText (a zero byte)", root + QStringLiteral("t.txt"), QByteArray("line one\0line two", 17)},
    };
    for (const auto &c : cases) {
        const QByteArray good = readBytes(c.path);
        writeBytes(c.path, c.bytes);
        writeBytes(out + QStringLiteral("Rain.scr"), "earlier build");
        const BuildResult result = SaverBuild(request()).buildStandard();
        EXPECT_FALSE(result.ok) << c.key;
        EXPECT_TRUE(result.error.contains(c.path)) << c.key << ": " << result.error.toStdString();
        EXPECT_EQ(readBytes(out + QStringLiteral("Rain.scr")), QByteArray("earlier build")) << c.key;
        EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("Rain.scr")}) << c.key;
        writeBytes(c.path, good);
    }
    // Text in any of the usual shapes is text.
    for (const QByteArray &text : {QByteArray("caf\xc3\xa9\tmenu\r\n\f"), QByteArray("Windows-1252 \xe9\x1a"),
                                   QByteArray()}) {
        writeBytes(root + QStringLiteral("t.txt"), text);
        EXPECT_TRUE(builder::IsTextFile(root + QStringLiteral("t.txt"))) << text.toStdString();
    }
}

// The finished saver is flushed to the disk before it takes its name, and the
// folder after: a power cut leaves the old saver or the new one, whole.
TEST_F(Build, SaverReachesTheDiskBeforeItTakesItsName)
{
    fullProject();
    const QString saver = out + QStringLiteral("Rain.scr");
    struct Sync {
        QString path;
        qint64 size;
        bool saverThere;
    };
    std::vector<Sync> syncs;
    platform::setSyncObserver([&](const QString &path) {
        syncs.push_back({path, QFileInfo(path).size(), QFileInfo::exists(saver)});
    });
    const BuildResult result = SaverBuild(request()).buildStandard();
    platform::setSyncObserver({});
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    const auto file = std::find_if(syncs.begin(), syncs.end(), [&](const Sync &s) {
        return QFileInfo(s.path).absolutePath() + u'/' == out && s.size == QFileInfo(saver).size() && !s.saverThere;
    });
    ASSERT_NE(file, syncs.end()) << "the part file was not flushed before the rename";
    const auto folder = std::find_if(file + 1, syncs.end(), [&](const Sync &s) {
        return QDir(s.path) == QDir(out) && s.saverThere;
    });
    EXPECT_NE(folder, syncs.end()) << "the folder was not flushed after the rename";
}

// The page saves first; a save that fails stops the build, which would
// otherwise carry an older project than the author sees.
TEST_F(Build, ProjectThatCannotBeSavedBuildsNothing)
{
    fullProject();
    BuildRequest r = request();
    r.saveProject = [] { return false; };
    for (const bool standard : {true, false}) {
        SaverBuild build(r);
        const BuildResult result = standard ? build.buildStandard() : build.buildProjectable();
        EXPECT_FALSE(result.ok) << standard;
        EXPECT_TRUE(result.error.contains(QStringLiteral("could not be saved"))) << result.error.toStdString();
    }
    EXPECT_TRUE(filesIn(out).isEmpty());
    EXPECT_FALSE(exists(SaverBuild::projectableSaverPath(QStringLiteral("Rain"))));
}

TEST_F(Build, PayloadReachingTwoGiBIsRefusedBeforeWriting)
{
    // Sparse files: the size counts, the disk is not used.
    QStringList items;
    for (const char *name : {"big1.swf", "big2.swf"}) {
        QFile f(root + QLatin1String(name));
        QDir().mkpath(root);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1100) * 1024 * 1024));
        items << f.fileName();
    }
    project(QStringLiteral("[Media]\nNumber=2\nItem0=%1\nItem1=%2\n[Options]\nF_CheckOcx=0\n").arg(items[0], items[1]));

    const BuildResult result = SaverBuild(request()).buildStandard();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("2 GiB"))) << result.error.toStdString();
    EXPECT_TRUE(filesIn(out).isEmpty());
}

TEST_F(Build, ProjectableSaverHasEmptyPayloadAndDataFolder)
{
    fullProject();
    const QString folder = SaverBuild::dataFolder(QStringLiteral("Rain"));
    // Left from an earlier test run: the rebuild starts from scratch.
    writeBytes(folder + QStringLiteral("stale.txt"), "old");

    const BuildResult result = SaverBuild(request()).buildProjectable();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.saverPath, SaverBuild::projectableSaverPath(QStringLiteral("Rain")));
    EXPECT_EQ(readBytes(result.saverPath), stub + indexTail({"0"}));
    EXPECT_EQ(readBytes(result.saverPath).right(4), QByteArray("\x07\0\0\0", 4));
    // config.dat, the animated text and the masks; not the pictures.
    EXPECT_EQ(filesIn(folder), (QStringList{"config.dat", "m1.jpg", "m2.jpg", "t.txt"}));
    EXPECT_EQ(readBytes(folder + QStringLiteral("config.dat")), readBytes(root + QStringLiteral("Rain.qvp")));
}

TEST_F(Build, ProjectableDataFolderGetsConfigWithoutSideFiles)
{
    project(QStringLiteral("[Options]\nI_ImgMask=../../escape;\n"));
    writeBytes(maskFolder + QStringLiteral("../../escape.jpg"), "x");
    const BuildResult result = SaverBuild(request()).buildProjectable();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // A mask name from the project never leads out of the data folder.
    EXPECT_EQ(filesIn(SaverBuild::dataFolder(QStringLiteral("Rain"))), (QStringList{"config.dat", "escape.jpg"}));
}

// --- Titles ------------------------------------------------------------------------

TEST(BuildTitle, FileNamesKeepTheTitleInsideTheirFolder)
{
    const struct {
        QString title, fileTitle;
        bool usable;
    } cases[] = {
        {"Rain", "Rain", true},
        {" Rain", " Rain", true},          // a leading blank stays in the file name
        {"a/b", "a_b", true},
        {"../../etc/x", ".._.._etc_x", true},
        {"C:\\Saver", "C__Saver", true},
        {"tab\there", "tab_here", true},
        {QString("line\nbreak"), "line_break", true},
        {"", "", false},
        {"   ", "   ", false},
        {"..", "..", false},
        {".", ".", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(builder::FileTitle(c.title), c.fileTitle) << c.title.toStdString();
        EXPECT_EQ(builder::IsUsableTitle(c.title), c.usable) << c.title.toStdString();
    }
}

TEST_F(Build, TitleWithSlashesWritesInsideTheOutputFolder)
{
    project(QStringLiteral("[Options]\nF_CheckOcx=0\n"));
    BuildRequest r = request(QStringLiteral("../up/Rain"));
    r.outputPath.clear();
    const BuildResult result = SaverBuild(r).buildStandard();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const QString scr = home.projectFolder() + QStringLiteral("SCR/");
    EXPECT_EQ(result.saverPath, scr + QStringLiteral(".._up_Rain.scr"));
    EXPECT_EQ(filesIn(scr), QStringList{QStringLiteral(".._up_Rain.scr")});
}

TEST_F(Build, UnusableTitleNeitherBuildsNorDeletesTheSystemFolder)
{
    project(QStringLiteral("[Options]\nF_CheckOcx=0\n"));
    const QString keep = SaverBuild::dataFolder(QStringLiteral("Other")) + QStringLiteral("config.dat");
    writeBytes(keep, "another saver's data");
    for (const QString &title : {QStringLiteral(""), QStringLiteral(" "), QStringLiteral("..")}) {
        EXPECT_FALSE(SaverBuild(request(title)).buildProjectable().ok);
        EXPECT_FALSE(SaverBuild(request(title)).buildStandard().ok);
        EXPECT_TRUE(exists(keep)) << title.toStdString();
    }
}

// --- Icon slot --------------------------------------------------------------------

// A one-image icon file holding a PNG, as icon editors write large icons.
QByteArray icoFile(const QColor &colour, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray ico(22, '\0');
    auto *h = reinterpret_cast<uchar *>(ico.data());
    qToLittleEndian<quint16>(1, h + 2);
    qToLittleEndian<quint16>(1, h + 4);
    h[6] = uchar(side % 256);
    h[7] = uchar(side % 256);
    qToLittleEndian<quint16>(1, h + 10);
    qToLittleEndian<quint16>(32, h + 12);
    qToLittleEndian<quint32>(quint32(png.size()), h + 14);
    qToLittleEndian<quint32>(22, h + 18);
    return ico + png;
}

std::optional<QByteArray> slotIcon(const QByteArray &file)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(file.constData());
    const std::int64_t at = IconSlot::findSlot(bytes, file.size());
    if (at < 0)
        return std::nullopt;
    return IconSlot::readSlot(bytes + at);
}

class IconPatch : public ::testing::Test
{
protected:
    TempHome home;
    const QString saver = home.root() + QStringLiteral("/Rain.scr");
    QByteArray original;

    void SetUp() override
    {
        original = readBytes(binDir() + QStringLiteral("/vespra"));
        ASSERT_FALSE(original.isEmpty()) << "no vespra in GLIMMORA_BIN_DIR";
        writeBytes(saver, original);
    }
};

TEST_F(IconPatch, RuntimeHasOneEmptySlot)
{
    const auto icon = slotIcon(original);
    ASSERT_TRUE(icon.has_value());
    EXPECT_TRUE(icon->isEmpty());
}

TEST_F(IconPatch, IconReadsBackAndNothingElseChanges)
{
    const QByteArray big = icoFile(Qt::red, 48);
    const QByteArray small = icoFile(Qt::blue, 16);
    for (const QByteArray &ico : {big, small}) { // the second patch must not leave the first's tail
        writeBytes(home.root() + QStringLiteral("/chosen.ico"), ico);
        ASSERT_EQ(builder::PatchIcon(saver, home.root() + QStringLiteral("/chosen.ico")), QString());
        const QByteArray patched = readBytes(saver);
        ASSERT_EQ(patched.size(), original.size());
        EXPECT_EQ(slotIcon(patched), ico);
        const std::int64_t at = IconSlot::findSlot(reinterpret_cast<const uchar *>(patched.constData()), patched.size());
        const qsizetype slotEnd = qsizetype(at + IconSlot::kSlotSize);
        EXPECT_EQ(patched.left(qsizetype(at)), original.left(qsizetype(at)));
        EXPECT_EQ(patched.mid(slotEnd), original.mid(slotEnd));
        EXPECT_EQ(patched.mid(qsizetype(at + IconSlot::kHeaderSize) + ico.size(), int(IconSlot::kCapacity) - ico.size()),
                  QByteArray(int(IconSlot::kCapacity) - ico.size(), '\0'));
    }
    // The icon decodes as the window icon would.
    QImage decoded;
    EXPECT_TRUE(decoded.loadFromData(small, "ICO"));
    EXPECT_EQ(decoded.size(), QSize(16, 16));
}

TEST_F(IconPatch, RefusedIconsLeaveTheFileAlone)
{
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"too large", icoFile(Qt::red, 8) + QByteArray(int(IconSlot::kCapacity), 'x')},
        {"not an icon", QByteArray("GIF89a not an icon at all, really")},
    };
    for (const auto &c : cases) {
        writeBytes(home.root() + QStringLiteral("/bad.ico"), c.bytes);
        EXPECT_NE(builder::PatchIcon(saver, home.root() + QStringLiteral("/bad.ico")), QString()) << c.what;
        EXPECT_EQ(readBytes(saver), original) << c.what;
    }
    EXPECT_NE(builder::PatchIcon(saver, home.root() + QStringLiteral("/missing.ico")), QString());
    writeBytes(home.root() + QStringLiteral("/plain.bin"), QByteArray(100000, 'z'));
    writeBytes(home.root() + QStringLiteral("/ok.ico"), icoFile(Qt::red, 8));
    EXPECT_NE(builder::PatchIcon(home.root() + QStringLiteral("/plain.bin"), home.root() + QStringLiteral("/ok.ico")),
              QString());
}

TEST_F(IconPatch, StandardBuildPutsTheIconInBeforeThePayload)
{
    const QString project = home.root() + QStringLiteral("/p.qvp");
    writeBytes(project, "[Options]\r\nF_CheckOcx=0\r\n");
    const QByteArray ico = icoFile(Qt::green, 32);
    writeBytes(home.root() + QStringLiteral("/chosen.ico"), ico);
    BuildRequest r;
    r.projectPath = project;
    r.title = QStringLiteral("Rain");
    r.icon = home.root() + QStringLiteral("/chosen.ico");
    r.outputPath = home.root() + QStringLiteral("/out/Rain.scr");
    // The stub comes from Glimmora's own resource here.
    const BuildResult result = SaverBuild(r).buildStandard();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.warning.isEmpty()) << result.warning.toStdString();
    const QByteArray built = readBytes(result.saverPath);
    EXPECT_EQ(slotIcon(built.left(original.size())), ico);
    const Payload::Walk walk = Payload::walkPayloadFile(result.saverPath);
    ASSERT_EQ(walk.status, Payload::WalkStatus::Entries);
    ASSERT_EQ(walk.entries.size(), 1u);
    EXPECT_EQ(walk.entries[0].offset, original.size());
}

// Savers are sent around: the runtime they start with leaves its debug
// information in vespra.debug beside the build, tied to it by the debug link.
TEST(Resource, RuntimeCarriesNoDebugInformation)
{
    const QByteArray stub = readBytes(binDir() + QStringLiteral("/vespra"));
    ASSERT_FALSE(stub.isEmpty());
    EXPECT_FALSE(stub.contains(".debug_info"));
    EXPECT_FALSE(stub.contains(".debug_line"));
    EXPECT_TRUE(stub.contains(".gnu_debuglink"));
    EXPECT_TRUE(stub.contains("vespra.debug"));
    EXPECT_TRUE(readBytes(binDir() + QStringLiteral("/vespra.debug")).contains(".debug_info"));
}

TEST(Resource, RuntimeIsWrittenOutByteForByte)
{
    TempHome home;
    const QString target = home.root() + QStringLiteral("/stub");
    writeBytes(target, "something that was there");
    ASSERT_TRUE(builder::SaveResourceToFile(QStringLiteral("ExeFile"), QStringLiteral("Vespra"), target));
    EXPECT_EQ(readBytes(target), readBytes(binDir() + QStringLiteral("/vespra")));
    EXPECT_TRUE(QFileInfo(target).isExecutable());

    EXPECT_FALSE(builder::SaveResourceToFile(QStringLiteral("ExeFile"), QStringLiteral("Nothing"),
                                             home.root() + QStringLiteral("/none")));
    EXPECT_FALSE(exists(home.root() + QStringLiteral("/none")));
}

// --- XScreenSaver ----------------------------------------------------------------

// The entries of the programs list, read the simple way the daemon does.
QStringList programEntries(const QString &file)
{
    QString value;
    bool inList = false;
    for (const QString &line : file.split(u'\n')) {
        if (!inList && !line.startsWith(QStringLiteral("programs:")))
            continue;
        QString part = inList ? line : line.mid(9);
        inList = part.endsWith(u'\\');
        if (inList)
            part.chop(1);
        value += part;
        if (!inList)
            break;
    }
    QStringList entries;
    for (const QString &piece : value.split(QStringLiteral("\\n")))
        if (!piece.trimmed().isEmpty())
            entries << piece.trimmed();
    return entries;
}

QString keyLine(const QString &file, const QString &key)
{
    for (const QString &line : file.split(u'\n'))
        if (line.startsWith(key + u':'))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

TEST(XScreenSaverFile, SelectingTheSaverKeepsEverythingElse)
{
    const QString existing = QStringLiteral(
        "# XScreenSaver Preferences File\n"
        "timeout:\t0:10:00\n"
        "mode:\t\trandom\n"
        "selected:\t1\n"
        "programs:\t\t\t\t\t\t\t      \\\n"
        "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
        "- GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
        "  \"Long one\" \t\tflame -root -a 1\t\t      \\\n"
        "\t\t\t\t  -b 2\t\t\t\t    \\n\\\n"
        "\n"
        "pointerHysteresis: 10\n");
    const QString saver = QStringLiteral("/home/u/QVP Project/SCR/It's Rain.scr");
    const QString ours = QStringLiteral("\"It's Rain\" '/home/u/QVP Project/SCR/It'\\''s Rain.scr' -root");

    const QString once = builder::SelectSaverInXScreenSaver(existing, QStringLiteral("It's Rain"), saver);
    EXPECT_EQ(programEntries(once), (QStringList{"maze -root", "- GL: \t\t\t\tsuperquadrics -root",
                                                 "\"Long one\" \t\tflame -root -a 1\t\t      \t\t\t\t  -b 2", ours}));
    EXPECT_EQ(keyLine(once, QStringLiteral("mode")), QStringLiteral("one"));
    EXPECT_EQ(keyLine(once, QStringLiteral("selected")), QStringLiteral("3"));
    EXPECT_EQ(keyLine(once, QStringLiteral("timeout")), QStringLiteral("0:10:00"));
    EXPECT_EQ(keyLine(once, QStringLiteral("pointerHysteresis")), QStringLiteral("10"));
    EXPECT_TRUE(once.startsWith(QStringLiteral("# XScreenSaver Preferences File\n")));

    // Installing again reuses the entry, even one the user disabled meanwhile.
    QString disabled = once;
    disabled.replace(QStringLiteral("\t\t") + ours, QStringLiteral("-\t\t") + ours);
    const QString twice = builder::SelectSaverInXScreenSaver(disabled, QStringLiteral("It's Rain"), saver);
    EXPECT_EQ(programEntries(twice).size(), 4);
    EXPECT_EQ(programEntries(twice).last(), ours);
    EXPECT_EQ(keyLine(twice, QStringLiteral("selected")), QStringLiteral("3"));
}

TEST(XScreenSaverFile, NewFileSelectsTheOnlyEntry)
{
    const QString made = builder::SelectSaverInXScreenSaver(QString(), QStringLiteral("Rain"), QStringLiteral("/s/Rain.scr"));
    EXPECT_EQ(programEntries(made), QStringList{QStringLiteral("\"Rain\" '/s/Rain.scr' -root")});
    EXPECT_EQ(keyLine(made, QStringLiteral("mode")), QStringLiteral("one"));
    EXPECT_EQ(keyLine(made, QStringLiteral("selected")), QStringLiteral("0"));
}

TEST(XScreenSaverFile, InstallWritesTheDesktopStoreAndOpensSettings)
{
    TempHome home;
    QStringList started;
    const auto previous = platform::setProgramStartInterceptor([&](const QString &program, const QStringList &args) {
        started << program + u' ' + args.join(u' ');
        return true;
    });
    // A settings program on the PATH.
    const QString bin = home.root() + QStringLiteral("/bin");
    writeBytes(bin + QStringLiteral("/xscreensaver-settings"), "#!/bin/sh\n");
    QFile::setPermissions(bin + QStringLiteral("/xscreensaver-settings"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit());
    writeBytes(QDir::homePath() + QStringLiteral("/.xscreensaver"), "lock:\t\tTrue\n");

    EXPECT_TRUE(builder::InstallAsScreenSaver(QStringLiteral("/sys/Rain.scr")));
    qputenv("PATH", path);
    platform::setProgramStartInterceptor(previous);

    ini::IniFile desktop;
    ASSERT_TRUE(desktop.load(builder::DesktopSettingsPath()));
    EXPECT_EQ(desktop.value(builder::DesktopSection, QStringLiteral("SCRNSAVE.EXE")), QStringLiteral("/sys/Rain.scr"));
    EXPECT_EQ(desktop.value(builder::DesktopSection, QStringLiteral("ScreenSaveActive")), QStringLiteral("1"));
    const QString xs = QString::fromUtf8(readBytes(QDir::homePath() + QStringLiteral("/.xscreensaver")));
    EXPECT_EQ(keyLine(xs, QStringLiteral("lock")), QStringLiteral("True"));
    EXPECT_EQ(programEntries(xs), QStringList{QStringLiteral("\"Rain\" '/sys/Rain.scr' -root")});
    EXPECT_EQ(started, QStringList{bin + QStringLiteral("/xscreensaver-settings ")});
}

// --- The command-line build --------------------------------------------------------

TEST(HeadlessBuild, ExampleProjectBuildsASaverWhosePayloadWalks)
{
    TempHome home;
    const QString example = home.root() + QStringLiteral("/example");
    QProcess make;
    make.start(binDir() + QStringLiteral("/mkexample"), {example});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    const QString saver = home.root() + QStringLiteral("/out/Example.scr");
    QProcess glimmora;
    glimmora.start(binDir() + QStringLiteral("/glimmora"),
                   {QStringLiteral("--build-scr"), example + QStringLiteral("/Example.qvp"), QStringLiteral("--out"), saver});
    ASSERT_TRUE(glimmora.waitForFinished(120000));
    ASSERT_EQ(glimmora.exitCode(), 0) << glimmora.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(glimmora.readAllStandardOutput()).trimmed(), saver);
    // Every file the saver carries is listed with its size.
    const QString listing = QString::fromUtf8(glimmora.readAllStandardError());

    const QByteArray built = readBytes(saver);
    const QByteArray vespra = readBytes(binDir() + QStringLiteral("/vespra"));
    EXPECT_EQ(built.left(vespra.size()), vespra);
    QFile file(saver);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Payload::Walk walk = Payload::walkPayload(file);
    ASSERT_EQ(walk.status, Payload::WalkStatus::Entries);
    // The walk runs from the end: the project's copy first, then the movies backwards.
    ASSERT_EQ(walk.entries.size(), 5u);
    QStringList names;
    for (auto it = walk.entries.crbegin(); it != walk.entries.crend(); ++it)
        names << it->name;
    EXPECT_EQ(names, (QStringList{"StarryNight.swf", "DeepBlue.swf", "Sunrise.swf", "Fireworks.swf", "config.dat"}));
    const auto &first = walk.entries.back();
    EXPECT_EQ(first.offset, vespra.size());
    for (const auto &entry : walk.entries) {
        const QString source = entry.name == QLatin1String("config.dat") ? example + QStringLiteral("/Example.qvp")
                                                                          : example + u'/' + entry.name;
        EXPECT_EQ(built.mid(entry.offset, entry.size), readBytes(source)) << entry.name.toStdString();
    }
    EXPECT_TRUE(built.mid(first.offset, 3) == "CWS" || built.mid(first.offset, 3) == "FWS");
    EXPECT_TRUE(listing.contains(QStringLiteral("carries 5 files"))) << listing.toStdString();
    for (const auto &entry : walk.entries) {
        const QString line = QStringLiteral("  %1\t%2 bytes\t").arg(entry.name).arg(entry.size);
        EXPECT_TRUE(listing.contains(line)) << line.toStdString() << " in " << listing.toStdString();
    }

    // A project whose movie has gone: exit code 1, the file named, nothing written.
    QFile::remove(example + QStringLiteral("/DeepBlue.swf"));
    QFile::remove(saver);
    glimmora.start(binDir() + QStringLiteral("/glimmora"),
                   {QStringLiteral("--build-scr"), example + QStringLiteral("/Example.qvp"), QStringLiteral("--out"), saver});
    ASSERT_TRUE(glimmora.waitForFinished(120000));
    EXPECT_EQ(glimmora.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(glimmora.readAllStandardError()).contains(QStringLiteral("DeepBlue.swf")));
    EXPECT_TRUE(filesIn(home.root() + QStringLiteral("/out")).isEmpty());
}

} // namespace
