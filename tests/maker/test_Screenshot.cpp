// End to end on a real X display: the glimmora program starts, shows its
// splash, makes Project1.qvp and shows the main window; the page buttons are
// clicked one after the other and every page is checked by its pixels. A
// second run opens a project with three media entries and checks the media
// list and the preview television.
// Runs only where the test script provides a display (GLIMMORA_TEST_DISPLAY).
// The pages' screenshots are the pictures of the user guide: they are kept in
// the build tree's share/glimmora/Help, from where they are installed with the
// guide, so they always show the program as it is (GLIMMORA_SCREENSHOT_DIR
// puts them elsewhere).
#include "Artwork.h"
#include "MakerTestEnv.h"
#include "PageArt.h"
#include "ProjectDocument.h"
#include "Share.h"
#include "ShareFontUnit.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr int WindowWidth = 800;
constexpr int WindowHeight = 560;
// Window-relative places from the main window's layout: the left column
// starts under the title bar, menu bar and tool bar.
constexpr int BodyTop = 88;
constexpr int ColumnWidth = 173;
constexpr int BottomBarTop = WindowHeight - 42;
const QColor PageColour(0xd9, 0xdc, 0xe4);
const QColor CheckedButton(0xe4, 0xde, 0xfa);
const QColor HeadingInk(0x3a, 0x2f, 0x8f);
const QColor TvScreen(0x3b, 0x6e, 0xa5); // 00A56E3B

bool near(QRgb pixel, QColor expected, int tolerance = 24)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// One screenshot of the whole screen, read in window coordinates.
struct Shot
{
    QImage screen;
    QPoint origin;
    QRgb at(int x, int y) const { return screen.pixel(origin + QPoint(x, y)); }
    QRgb at(QPoint p) const { return at(p.x(), p.y()); }

    // Where needle lies inside area (window coordinates): every opaque
    // needle pixel within tolerance, at most 2 % of them off.
    std::optional<QPoint> find(const QImage &needleIn, QRect area) const
    {
        const QImage needle = needleIn.convertToFormat(QImage::Format_ARGB32);
        QList<QPoint> opaque;
        for (int y = 0; y < needle.height(); ++y)
            for (int x = 0; x < needle.width(); ++x)
                if (qAlpha(needle.pixel(x, y)) == 255)
                    opaque.append(QPoint(x, y));
        if (opaque.size() < 32)
            return std::nullopt;
        const qsizetype allowed = opaque.size() / 50;
        for (int y = area.top(); y + needle.height() <= area.bottom() + 1; ++y)
            for (int x = area.left(); x + needle.width() <= area.right() + 1; ++x) {
                qsizetype misses = 0;
                for (const QPoint &p : opaque)
                    if (!near(at(x + p.x(), y + p.y()), QColor(needle.pixel(p)), 40) && ++misses > allowed)
                        break;
                if (misses <= allowed)
                    return QPoint(x, y);
            }
        return std::nullopt;
    }
    int count(QRect area, const std::function<bool(QRgb)> &test) const
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += test(at(x, y));
        return n;
    }
};

// The glimmora program on the test display, with the test's private home.
class Program
{
public:
    Program(const QString &display, const QStringList &arguments)
        : m_display(display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(qEnvironmentVariable("GLIMMORA_BIN_DIR") + QStringLiteral("/glimmora"), arguments);
        m_process.waitForStarted();
    }
    ~Program()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
        if (m_process.state() != QProcess::NotRunning)
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool running() const { return m_process.state() == QProcess::Running; }

    // The whole screen; the window is centred on it.
    Shot grab(const QString &file) const
    {
        Shot shot;
        if (run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file}))
            shot.screen = QImage(file).convertToFormat(QImage::Format_RGB32);
        if (!shot.screen.isNull())
            shot.origin = QPoint((shot.screen.width() - WindowWidth) / 2, (shot.screen.height() - WindowHeight) / 2);
        return shot;
    }
    // A left click at a window position; the pointer then leaves the window
    // so that no hover colour stays behind.
    void click(const Shot &shot, QPoint at) const
    {
        const QPoint p = shot.origin + at;
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                                        QString::number(p.y()), QStringLiteral("click"), QStringLiteral("1"),
                                        QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    }
    // Visible windows whose title is one of the message-box captions.
    QStringList messageBoxes() const
    {
        QProcess search;
        search.setProcessEnvironment(env());
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"),
                                                 QStringLiteral("^(Error|Warning|Information)$")});
        search.waitForFinished(10000);
        return QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QProcessEnvironment env() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DISPLAY"), m_display);
        return e;
    }
    bool run(const QString &program, const QStringList &arguments) const
    {
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(program, arguments);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString m_display;
    QProcess m_process;
};

QString screenshotFolder()
{
    const QString chosen = qEnvironmentVariable("GLIMMORA_SCREENSHOT_DIR");
    return chosen.isEmpty() ? qEnvironmentVariable("GLIMMORA_BIN_DIR") + QStringLiteral("/../share/glimmora/Help")
                            : chosen;
}

// Saves the window's part of the shot as a picture of the guide. Written
// beside and renamed into place, so an install running meanwhile copies a
// whole picture.
void keep(const Shot &shot, const QString &name)
{
    if (shot.screen.isNull())
        return;
    const QString folder = screenshotFolder();
    QDir().mkpath(folder);
    const QString part = folder + QStringLiteral("/.") + name;
    const QString picture = folder + u'/' + name;
    if (!shot.screen.copy(QRect(shot.origin, QSize(WindowWidth, WindowHeight))).save(part, "PNG") ||
        std::rename(QFile::encodeName(part).constData(), QFile::encodeName(picture).constData()) != 0)
        QFile::remove(part);
}

// Top of the amber arrow in the left column, or -1.
int arrowTop(const Shot &shot)
{
    for (int y = BodyTop; y < BottomBarTop; ++y)
        if (const QRgb p = shot.at(10, y); qRed(p) > 200 && qBlue(p) < 140 && qGreen(p) > 90)
            return y - BodyTop;
    return -1;
}

// Page button n (1 to 7) in the left column, window coordinates.
QRect pageButton(int page) { return QRect(24, BodyTop + 96 + (page - 1) * 40, 140, 30); }

// Bright violet buttons along the middle of the bottom bar: Next and Close
// when both are enabled, Close alone on the last page.
int enabledBottomButtons(const Shot &shot)
{
    int runs = 0, length = 0;
    for (int x = ColumnWidth; x < WindowWidth; ++x) {
        const QRgb p = shot.at(x, BottomBarTop + 10); // above the captions
        if (qBlue(p) > 150 && qRed(p) > 80 && qGreen(p) < 120) {
            ++length;
        } else {
            runs += length > 40;
            length = 0;
        }
    }
    return runs + (length > 40);
}

// The television of a page: found by the part right of its screen (the
// screen itself shows the preview).
std::optional<QRect> televisionScreenOn(const Shot &shot)
{
    const QImage tv = maker::artwork::television().toImage();
    const QRect screen = maker::artwork::televisionScreen();
    const QRect side(screen.right() + 6, screen.top(), 24, screen.height());
    const auto found = shot.find(tv.copy(side), QRect(ColumnWidth, BodyTop + 58, WindowWidth - ColumnWidth,
                                                      BottomBarTop - BodyTop - 58));
    if (!found)
        return std::nullopt;
    return screen.translated(*found - side.topLeft());
}

bool skipWithoutDisplay(QString &display)
{
    display = qEnvironmentVariable("GLIMMORA_TEST_DISPLAY");
    return display.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

// Waits until the window shows page n: the arrow beside its button and its
// heading picture at the top of the page area.
bool waitForPage(const Program &program, const QString &file, int page, Shot &shot)
{
    const QImage heading = maker::artwork::pageHeading(page).toImage();
    const int expectedArrow = page * 40 + 60;
    return QTest::qWaitFor(
        [&] {
            shot = program.grab(file);
            // The arrow's point starts a few rows under its picture's top.
            const int offset = arrowTop(shot) - expectedArrow;
            if (shot.screen.isNull() || offset < 0 || offset > 8)
                return false;
            return shot.find(heading, QRect(ColumnWidth, BodyTop, 120, 58)).has_value();
        },
        20000);
}

TEST(Screenshot, ProgramStartsWithANewProjectOnTheInformationPage)
{
    QString display;
    if (skipWithoutDisplay(display))
        GTEST_SKIP() << "no X display, import or xdotool for the screenshot test";
    const QString program = qEnvironmentVariable("GLIMMORA_BIN_DIR") + QStringLiteral("/glimmora");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();

    TempHome home;
    Program glimmora(display, {});
    ASSERT_TRUE(glimmora.running());

    const QString file = home.root() + QStringLiteral("/screen.png");
    const QString project1 = home.projectFolder() + QStringLiteral("Project1.qvp");
    Shot shot;
    const bool ready = QTest::qWaitFor(
        [&] {
            if (!QFileInfo::exists(project1))
                return false;
            shot = glimmora.grab(file);
            // The splash sits over the window's middle until it goes.
            return !shot.screen.isNull() && near(shot.at(795, 500), PageColour);
        },
        30000);
    ASSERT_TRUE(ready) << "the Information page never showed; last screen in " << file.toStdString();
    shot.screen.save(QDir::tempPath() + QStringLiteral("/glimmora-maker-screenshot.png"));

    const QRgb title = shot.at(400, 14);
    EXPECT_GT(qBlue(title), qRed(title)) << "indigo title bar";
    EXPECT_LT(qGreen(title), 120);
    EXPECT_TRUE(near(shot.at(100, 480), Qt::white)) << "white left column";
    const QRgb bottom = shot.at(120, 540);
    EXPECT_LT(qRed(bottom) + qGreen(bottom) + qBlue(bottom), 3 * 90) << "dark bottom bar";
    // The arrow points at page 1: the amber arrow lies beside the first button.
    EXPECT_GE(arrowTop(shot), 1 * 40 + 60);
    EXPECT_LE(arrowTop(shot), 1 * 40 + 60 + 8);
    // A new user meets no message box.
    EXPECT_TRUE(glimmora.messageBoxes().isEmpty());
}

struct PageCase
{
    int page;
    const char *name;
    // Page-specific look, given the shot with the page shown.
    std::function<void(const Shot &)> check;
};

TEST(Screenshot, EveryPageOfANewProjectShowsItsHeadingButtonAndContent)
{
    QString display;
    if (skipWithoutDisplay(display))
        GTEST_SKIP() << "no X display, import or xdotool for the screenshot test";
    TempHome home;
    Program glimmora(display, {});
    ASSERT_TRUE(glimmora.running());
    const QString file = home.root() + QStringLiteral("/screen.png");

    const auto tvShowsNothing = [](const Shot &shot) {
        const std::optional<QRect> tv = televisionScreenOn(shot);
        ASSERT_TRUE(tv.has_value()) << "the television is on the page";
        EXPECT_TRUE(near(shot.at(tv->center()), TvScreen)) << "an empty preview shows the panel colour";
    };
    const QList<PageCase> pages = {
        {1, "Information",
         [](const Shot &shot) {
             // The default icon stands in the icon group.
             const auto icon = shot.find(maker::artwork::appIcon(32), QRect(ColumnWidth, BodyTop + 58, 300, 100));
             EXPECT_TRUE(icon.has_value()) << "default icon";
         }},
        {2, "Load Flash", tvShowsNothing},
        {3, "Set Options",
         [](const Shot &shot) {
             // The sample caption sits on its blue panel (00C08000).
             const int blue = shot.count(QRect(ColumnWidth, BodyTop + 58, 400, 300),
                                         [](QRgb p) { return near(p, QColor(0x00, 0x80, 0xc0), 10); });
             EXPECT_GT(blue, 1500) << "caption sample panel";
         }},
        {4, "Preview Window", tvShowsNothing},
        {5, "Settings Window",
         [](const Shot &shot) {
             // The canvas lies on the grey area's top-left corner, right of
             // the element list and under the tool palette: a blue title bar
             // over the content grey.
             const QPoint corner(ColumnWidth + 259, BodyTop + 99);
             const QRgb titleBar = shot.at(corner + QPoint(200, 12));
             EXPECT_GT(qBlue(titleBar), qRed(titleBar) + 60) << "canvas title bar";
             // The content area in the system's window-border colour, as the saver shows it.
             EXPECT_TRUE(near(shot.at(corner + QPoint(150, 150)), ShareFontUnit::ToQColor(ShareFontUnit::clActiveBorder), 8))
                 << "canvas content";
         }},
        {6, "Installer Settings",
         [](const Shot &shot) {
             // The white icon panel and the three white edits of the icon
             // and the pictures; the licence path stays grey until ticked.
             const int white = shot.count(QRect(ColumnWidth, BodyTop + 58, WindowWidth - ColumnWidth, 250),
                                          [](QRgb p) { return near(p, QColor(255, 255, 255), 2); });
             EXPECT_GT(white, 20000) << "icon panel and edits";
             const int whiteLicence = shot.count(QRect(ColumnWidth, BodyTop + 58 + 280, WindowWidth - ColumnWidth, 60),
                                                 [](QRgb p) { return near(p, QColor(255, 255, 255), 2); });
             EXPECT_LT(whiteLicence, 2000) << "licence path greyed";
         }},
        {7, "Build Output",
         [](const Shot &shot) {
             // Three Build buttons, light faces at the right of the page,
             // one under the other.
             int buttons = 0;
             bool inButton = false;
             for (int y = BodyTop + 58; y < BottomBarTop; ++y) {
                 const bool light = shot.count(QRect(600, y, WindowWidth - 600, 1), [](QRgb p) {
                     return qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235;
                 }) >= 30;
                 buttons += light && !inButton;
                 inButton = light;
             }
             EXPECT_EQ(buttons, 3) << "Build buttons";
         }},
    };

    Shot shot;
    ASSERT_TRUE(waitForPage(glimmora, file, 1, shot)) << "the first page never showed";
    for (const PageCase &c : pages) {
        SCOPED_TRACE(c.name);
        glimmora.click(shot, pageButton(c.page).center());
        ASSERT_TRUE(waitForPage(glimmora, file, c.page, shot)) << "page " << c.page << " never showed";
        keep(shot, QStringLiteral("page%1.png").arg(c.page));

        // Only the page's button shows pressed.
        for (int other = 1; other <= 7; ++other) {
            const QRgb face = shot.at(pageButton(other).left() + 5, pageButton(other).center().y());
            EXPECT_EQ(near(face, CheckedButton, 10), other == c.page) << "button " << other;
        }
        // The heading text is drawn in its ink beside the picture.
        EXPECT_GT(shot.count(QRect(ColumnWidth + 60, BodyTop, 300, 58), [](QRgb p) { return near(p, HeadingInk, 30); }),
                  150);
        // The bottom bar stays uncovered; Next is enabled below the last page.
        for (int x : {ColumnWidth + 20, 400}) {
            const QRgb bar = shot.at(x, BottomBarTop + 21);
            EXPECT_LT(qRed(bar) + qGreen(bar) + qBlue(bar), 3 * 90) << "bottom bar at x " << x;
        }
        EXPECT_EQ(enabledBottomButtons(shot), c.page < 7 ? 2 : 1);
        c.check(shot);
    }
    EXPECT_TRUE(glimmora.messageBoxes().isEmpty());
}

TEST(Screenshot, ThreeMediaEntriesShowInTheListAndThePreviewTelevision)
{
    QString display;
    if (skipWithoutDisplay(display))
        GTEST_SKIP() << "no X display, import or xdotool for the screenshot test";
    TempHome home;
    // A landscape red picture, a movie and a portrait green picture.
    const QString media = home.root() + QStringLiteral("/media/");
    QDir().mkpath(media);
    QImage red(640, 480, QImage::Format_RGB32);
    red.fill(QColor(0xe0, 0x20, 0x20));
    red.save(media + QStringLiteral("sunset.png"));
    writeBytes(media + QStringLiteral("stars.swf"), plainMovie(1, 0xffd000));
    QImage green(300, 600, QImage::Format_RGB32);
    green.fill(QColor(0x20, 0xc0, 0x40));
    green.save(media + QStringLiteral("forest.png"));
    const QString project = home.root() + QStringLiteral("/Three.qvp");
    project::createNewProject(project);
    const QString section = QStringLiteral("Media");
    Share::WriteIniString(section, QStringLiteral("Number"), QStringLiteral("3"), project);
    const QStringList names = {QStringLiteral("sunset.png"), QStringLiteral("stars.swf"), QStringLiteral("forest.png")};
    const QStringList captions = {QStringLiteral("Sunset"), QStringLiteral("Stars"), QStringLiteral("Forest")};
    for (int i = 0; i < 3; ++i) {
        Share::WriteIniString(section, QStringLiteral("Item%1").arg(i), media + names[i], project);
        Share::WriteIniString(section, QStringLiteral("ItemCaption%1").arg(i), captions[i], project);
    }

    Program glimmora(display, {project});
    ASSERT_TRUE(glimmora.running());
    const QString file = home.root() + QStringLiteral("/screen.png");
    Shot shot;
    ASSERT_TRUE(waitForPage(glimmora, file, 1, shot)) << "the project never opened";

    glimmora.click(shot, pageButton(2).center());
    ASSERT_TRUE(waitForPage(glimmora, file, 2, shot));
    keep(shot, QStringLiteral("media-page2.png"));
    // The movie's list image marks row 1; the thumbnails of rows 0 and 2 lie
    // 52 pixels above and below it.
    const std::optional<QPoint> movieImage =
        shot.find(maker::pageart::flashEntryImage().toImage(),
                  QRect(ColumnWidth, BodyTop + 58, 320, BottomBarTop - BodyTop - 58));
    ASSERT_TRUE(movieImage.has_value()) << "the Flash entry's image is in the list";
    const QPoint row0 = *movieImage - QPoint(0, 52), row2 = *movieImage + QPoint(0, 52);
    EXPECT_TRUE(near(shot.at(row0 + QPoint(32, 24)), QColor(0xe0, 0x20, 0x20))) << "landscape thumbnail";
    EXPECT_FALSE(near(shot.at(row0 + QPoint(32, 1)), QColor(0xe0, 0x20, 0x20))) << "framed above";
    EXPECT_TRUE(near(shot.at(row2 + QPoint(32, 24)), QColor(0x20, 0xc0, 0x40))) << "portrait thumbnail";
    EXPECT_FALSE(near(shot.at(row2 + QPoint(8, 24)), QColor(0x20, 0xc0, 0x40))) << "framed beside";
    // Each row's caption is written right of its image, inside the list.
    for (const QPoint &row : {row0, *movieImage, row2}) {
        const int ink = shot.count(QRect(row.x() + 66, row.y() + 10, 150, 28),
                                   [](QRgb p) { return qRed(p) + qGreen(p) + qBlue(p) < 3 * 110; });
        EXPECT_GT(ink, 40) << "caption text in row at y " << row.y();
    }
    // Nothing is selected after opening, so the television shows nothing.
    const std::optional<QRect> tv = televisionScreenOn(shot);
    ASSERT_TRUE(tv.has_value());
    EXPECT_TRUE(near(shot.at(tv->center()), TvScreen));

    // The preview window page plays the list from its first entry.
    glimmora.click(shot, pageButton(4).center());
    ASSERT_TRUE(waitForPage(glimmora, file, 4, shot));
    const std::optional<QRect> previewTv = televisionScreenOn(shot);
    ASSERT_TRUE(previewTv.has_value());
    const bool playing = QTest::qWaitFor(
        [&] {
            shot = glimmora.grab(file);
            return near(shot.at(previewTv->center()), QColor(0xe0, 0x20, 0x20)) &&
                   near(shot.at(previewTv->topLeft() + QPoint(4, 4)), QColor(0xe0, 0x20, 0x20));
        },
        20000);
    keep(shot, QStringLiteral("media-page4.png"));
    EXPECT_TRUE(playing) << "the first entry fills the preview television";
    EXPECT_TRUE(glimmora.messageBoxes().isEmpty());
}

TEST(Screenshot, TheInstallerPageAndTheThirdBuildButtonMakeAnInstaller)
{
    QString display;
    if (skipWithoutDisplay(display))
        GTEST_SKIP() << "no X display, import or xdotool for the screenshot test";
    if (QStandardPaths::findExecutable(QStringLiteral("makeself")).isEmpty())
        GTEST_SKIP() << "the installer build needs makeself";
    TempHome home;
    const QString licence = home.root() + QStringLiteral("/licence.txt");
    writeBytes(licence, "Rain may be shared freely.\n");
    writeBytes(home.root() + QStringLiteral("/media/rain.swf"), plainMovie(2, 0x2040c0));
    const QString project = home.root() + QStringLiteral("/Rain.qvp");
    project::createNewProject(project);
    Share::WriteIniString(QStringLiteral("General"), QStringLiteral("Title"), QStringLiteral("Rain"), project);
    Share::WriteIniString(QStringLiteral("Media"), QStringLiteral("Number"), QStringLiteral("1"), project);
    Share::WriteIniString(QStringLiteral("Media"), QStringLiteral("Item0"), home.root() + QStringLiteral("/media/rain.swf"),
                          project);
    // The licence file is chosen but not yet wanted.
    Share::WriteIniString(QStringLiteral("Install"), QStringLiteral("EdtTextFile"), licence, project);

    Program glimmora(display, {project});
    ASSERT_TRUE(glimmora.running());
    const QString file = home.root() + QStringLiteral("/screen.png");
    Shot shot;
    ASSERT_TRUE(waitForPage(glimmora, file, 1, shot)) << "the project never opened";

    // Page 6: ticking the licence box turns its path white.
    glimmora.click(shot, pageButton(6).center());
    ASSERT_TRUE(waitForPage(glimmora, file, 6, shot));
    const QRect licenceRow(ColumnWidth, BodyTop + 58 + 280, WindowWidth - ColumnWidth, 60);
    const auto white = [](QRgb p) { return near(p, QColor(255, 255, 255), 2); };
    EXPECT_LT(shot.count(licenceRow, white), 2000);
    glimmora.click(shot, QPoint(197, 404));
    const bool ticked = QTest::qWaitFor(
        [&] {
            shot = glimmora.grab(file);
            return shot.count(licenceRow, white) > 4000;
        },
        10000);
    keep(shot, QStringLiteral("installer-page6.png"));
    EXPECT_TRUE(ticked) << "the licence path shows white once the box is ticked";

    // Page 7, third Build button: the installer lands in the EXE folder.
    glimmora.click(shot, pageButton(7).center());
    ASSERT_TRUE(waitForPage(glimmora, file, 7, shot));
    glimmora.click(shot, QPoint(728, 386));
    const QString installer = home.projectFolder() + QStringLiteral("EXE/Rain_Setup.run");
    const bool built = QTest::qWaitFor([&] { return QFileInfo(installer).size() > 0; }, 120000);
    ASSERT_TRUE(built) << "no installer at " << installer.toStdString();
    // The tail cleans up after itself and says nothing went wrong.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QFileInfo::exists(Share::GetSystemPath() + "ScreenSetup"); }, 20000));
    EXPECT_FALSE(QFileInfo::exists(Share::GetSystemPath() + QStringLiteral("ScreenSetup.tmp")));
    EXPECT_TRUE(glimmora.messageBoxes().isEmpty());
    // The installer carries the saver and the licence the page asked for.
    QProcess list;
    list.start(installer, {QStringLiteral("--list")});
    ASSERT_TRUE(list.waitForFinished(30000));
    const QString contents = QString::fromLocal8Bit(list.readAllStandardOutput());
    EXPECT_TRUE(contents.contains(QStringLiteral(" ./saver.scr"))) << contents.toStdString();
    EXPECT_TRUE(contents.contains(QStringLiteral(" 27 "))
                && contents.contains(QStringLiteral(" ./license.txt"))) << contents.toStdString();
}

} // namespace
