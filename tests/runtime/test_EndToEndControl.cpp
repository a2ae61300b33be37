// Built savers on the test X display (GLIMMORA_TEST_DISPLAY) for their
// windows: the settings window "/c" as described (or the default one when the
// project describes none), checked by the pixels of screenshots and closed by
// its "DoClose" button; and no window of a saver (show, splash, settings,
// message box) ever asks for a taskbar button or a pager entry.
#include "SaverOnDisplay.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace runtime_testing;
using saver_display::SaverDisplay;
using saver_display::allOf;
using saver_display::findArea;
using saver_display::pixelAt;

namespace {

const QColor kNavy(0, 0, 128), kRed(255, 0, 0), kGreen(0, 255, 0), kYellow(255, 255, 0), kBlue(0, 0, 255);

bool hasSkipHints(const QStringList &state)
{
    return state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))
        && state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"));
}

std::string text(const QStringList &list) { return list.join(QLatin1Char(' ')).toStdString(); }

class SaverWindows : public SaverOnDisplay
{
protected:
    void SetUp() override
    {
        SaverOnDisplay::SetUp();
        // Out of the way of every window the tests look at.
        screen.mouseTo(1270, 1010);
    }
};

TEST_F(SaverWindows, DefaultSettingsWindowWithoutADescription)
{
    // No "PnlMain" and no elements: 320 x 240 with the frame, a white content
    // area of 312 x 208 below the 28-pixel title bar, wandering over the screen.
    const QString path = buildSaver(QStringLiteral("Plain"), {},
                                    Project({{"Media", {"Number=0"}}, {"Options", {"G_CheckBoxSplash=0"}}}));
    start(path, {QStringLiteral("/c")});
    const QList<quint64> windows = screen.waitForWindows(saver.processId(), 1);
    ASSERT_EQ(windows.size(), 1) << saver.readAllStandardError().toStdString();
    EXPECT_EQ(screen.windowGeometry(windows[0]).size(), QSize(320, 240));
    EXPECT_TRUE(hasSkipHints(screen.windowState(windows[0]))) << text(screen.windowState(windows[0]));
    EXPECT_TRUE(screen.windowState(windows[0]).contains(QStringLiteral("_NET_WM_STATE_ABOVE")))
        << "the window stays on top; marking it must not lose that";

    QImage shot;
    QRect content;
    ASSERT_TRUE(screen.waitForScreen([&](const QImage &s) {
        content = findArea(s, Qt::white, 300);
        return content.size() == QSize(312, 208);
    }, &shot)) << content.width() << "x" << content.height();
    // Framed: the title bar above the content, a border at each side and below.
    ASSERT_GE(content.top(), 28);
    ASSERT_GE(content.left(), 4);
    for (const QPoint p : {content.topLeft() - QPoint(0, 1), content.topLeft() - QPoint(1, 0),
                           content.bottomRight() + QPoint(1, 0), content.bottomRight() + QPoint(0, 1)})
        EXPECT_NE(pixelAt(shot, p), QColor(Qt::white)) << p.x() << "," << p.y();

    // It wanders: two pixels a tenth of a second.
    QImage later;
    ASSERT_TRUE(screen.waitForScreen([&](const QImage &s) {
        const QRect now = findArea(s, Qt::white, 300);
        return now.size() == content.size() && now.topLeft() != content.topLeft();
    }, &later));

    ::kill(saver.processId(), SIGTERM);
    EXPECT_TRUE(endsWithin(5000));
}

TEST_F(SaverWindows, DescribedSettingsWindowShowsItsElementsAndClosesByItsButton)
{
    // 400 x 300 navy window at the top left corner, standing still: its
    // content area is 392 x 268 at (4, 28) on the screen.
    const QString project = Project({
        {"Media", {"Number=0"}},
        {"PictureText", {"Number=4", "ItemClass0=TShape", "ItemName0=Shape_1", "ItemClass1=TPicture",
                         "ItemName1=Picture_1", "ItemClass2=TButton", "ItemName2=Button_1", "ItemClass3=TButton",
                         "ItemName3=Button_2"}},
        {"PnlMain", {"NoteMain_EdtWidth=400", "NoteMain_EdtHeight=300", "NoteMain_ColorBox=clNavy",
                     "NoteMain_ComStyle=0", "NoteMain_ComStart=1", "NoteMain_ComRadcom=1", "NoteMain_EdtName=Rain"}},
        {"Shape_1", {"Shape_EdtTop=20", "Shape_EdtLeft=30", "Shape_EdtWidth=60", "Shape_EdtHeight=40",
                     "Shape_EdtColor=clRed", "Shape_ComBrushStyle=0", "Shape_ComShapeStyle=0"}},
        // The author's path; the saver finds the picture in its working folder.
        {"Picture_1", {"Pic_EdtTop=100", "Pic_EdtLeft=200", "Pic_EdtWidth=80", "Pic_EdtHeight=40",
                       "Pic_EdtPicture=C:\\Author\\Art\\pic.bmp", "Pic_ComAutosize=1", "Pic_ComStretch=1",
                       "Pic_ComTrans=1"}},
        {"Button_1", {"Button_EdtTop=220", "Button_EdtLeft=150", "Button_EdtWidth=100", "Button_EdtHeight=30",
                      "Button_EdtCaption=Close", "Button_ComClickEvent=0"}},
        {"Button_2", {"Button_EdtTop=220", "Button_EdtLeft=20", "Button_EdtWidth=100", "Button_EdtHeight=30",
                      "Button_EdtCaption=About", "Button_ComClickEvent=1", "Button_EdtClickMsg=Made with care",
                      "Button_EdtClickMsgTitle=About"}},
    });
    const QString path = buildSaver(QStringLiteral("Described"), {{QStringLiteral("pic.bmp"), TwoColourPicture({80, 40}, kGreen, kYellow, "BMP")}},
                                    project);
    start(path, {QStringLiteral("/c")});
    const QList<quint64> windows = screen.waitForWindows(saver.processId(), 1);
    ASSERT_EQ(windows.size(), 1) << saver.readAllStandardError().toStdString();
    const quint64 settings = windows[0];
    EXPECT_EQ(screen.windowGeometry(settings), QRect(0, 0, 400, 300));
    EXPECT_TRUE(hasSkipHints(screen.windowState(settings))) << text(screen.windowState(settings));

    QImage shot;
    ASSERT_TRUE(screen.waitForScreen([](const QImage &s) { return pixelAt(s, {10, 290}) == kNavy; }, &shot));
    // The content colour fills the content area up to the frame.
    EXPECT_TRUE(allOf(shot, QRect(4, 75, 20, 100), kNavy));
    EXPECT_TRUE(allOf(shot, QRect(300, 28, 92, 60), kNavy));
    EXPECT_EQ(pixelAt(shot, {395, 295}), kNavy);
    EXPECT_NE(pixelAt(shot, {395, 297}), kNavy) << "the bottom border";
    EXPECT_NE(pixelAt(shot, {397, 200}), kNavy) << "the right border";
    EXPECT_NE(pixelAt(shot, {200, 20}), kNavy) << "the title bar";
    // The shape: a red rectangle at (34, 48), 60 x 40, inside its outline.
    EXPECT_TRUE(allOf(shot, QRect(36, 50, 56, 36), kRed));
    EXPECT_EQ(pixelAt(shot, {32, 60}), kNavy);
    EXPECT_EQ(pixelAt(shot, {96, 60}), kNavy);
    // The picture at (204, 128), 80 x 40, unscaled: green left, yellow right.
    EXPECT_TRUE(allOf(shot, QRect(204, 128, 40, 40), kGreen, 2));
    EXPECT_TRUE(allOf(shot, QRect(244, 128, 40, 40), kYellow, 2));
    EXPECT_EQ(pixelAt(shot, {203, 150}), kNavy);
    EXPECT_EQ(pixelAt(shot, {284, 150}), kNavy);
    EXPECT_EQ(pixelAt(shot, {250, 168}), kNavy);
    // The buttons are drawn over the content colour.
    EXPECT_FALSE(allOf(shot, QRect(154, 248, 100, 30), kNavy));

    // "ShowMessage": a message box, again without a taskbar button; Enter closes it.
    screen.click(24 + 50, 248 + 15);
    const QList<quint64> withBox = screen.waitForWindows(saver.processId(), 2);
    ASSERT_EQ(withBox.size(), 2);
    const quint64 box = withBox[0] == settings ? withBox[1] : withBox[0];
    EXPECT_TRUE(hasSkipHints(screen.windowState(box))) << text(screen.windowState(box));
    screen.key(box, QStringLiteral("Return"));
    ASSERT_EQ(screen.waitForWindows(saver.processId(), 1), QList<quint64>{settings});
    EXPECT_EQ(saver.state(), QProcess::Running);

    // "DoClose" ends the program.
    screen.click(154 + 50, 248 + 15);
    EXPECT_TRUE(endsWithin(5000));
    EXPECT_EQ(saver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(saver.exitCode(), 0);
}

TEST_F(SaverWindows, ShowAndSplashSkipTheTaskbarAndKeepTheirOwnStates)
{
    const QString splash = folders.root() + QStringLiteral("art/splash.bmp");
    WriteFile(splash, TwoColourPicture({200, 100}, kGreen, kYellow, "BMP"));
    const QString path = buildSaver(QStringLiteral("Splashy"), {{QStringLiteral("movie.swf"), SolidMovie({500, 400}, kBlue, 48)}},
                                    Project({{"Media", {"Number=1", "Item0=C:\\Movies\\movie.swf"}},
                                             {"Options", {"G_CheckBoxSplash=1", "G_EdtSplash=" + splash,
                                                          "G_EdtLoad=Loading", "B_RadioIndex=1", "B_ColorSoild=clRed"}}}));
    start(path, {QStringLiteral("/s")});
    // The splash lasts two seconds: both windows are up meanwhile.
    const QList<quint64> windows = screen.waitForWindows(saver.processId(), 2);
    ASSERT_EQ(windows.size(), 2) << saver.readAllStandardError().toStdString();
    for (quint64 id : windows) {
        const QStringList state = screen.windowState(id);
        EXPECT_TRUE(hasSkipHints(state)) << text(state);
        if (screen.windowGeometry(id).size() == QSize(1280, 1024))
            EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN"))) << text(state);
        else
            EXPECT_EQ(screen.windowGeometry(id), QRect(540, 462, 200, 100));
    }
    ::kill(saver.processId(), SIGTERM);
    EXPECT_TRUE(endsWithin(5000));
    EXPECT_EQ(saver.exitCode(), 0);
}

} // namespace
