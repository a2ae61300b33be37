// The settings-window designer end to end on the test X display
// (GLIMMORA_TEST_DISPLAY; the designer's own widgets draw there too,
// GLIMMORA_TEST_ON_DISPLAY, so both sides use the same fonts): elements
// placed on the canvas with the tools are saved into a project; opening that
// project again shows every element at its stored place; and the saver built
// from it shows, with "/c", the same content area as the canvas, pixel for
// pixel up to anti-aliasing.
#include "ControlUnit.h"
#include "KrFullPicture.h"
#include "MakerTestEnv.h"
#include "Messages.h"
#include "PictureTextUnit.h"
#include "ProjectDocument.h"
#include "SaverOnDisplay.h"
#include "TestPictures.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using description::ElementKind;
using maker::TFrmControl;
using maker::TFrmPictureText;
using maker::designer::Tool;
using runtime_testing::SaverOnDisplay;
using saver_display::pixelAt;

namespace {

const QColor kGreen(0, 160, 0), kYellow(255, 255, 0);

// Pixels whose colours differ by more than anti-aliasing does.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())})
                > 64)
                ++count;
        }
    return count;
}

// A designer: the inspector page and its canvas, as the main window pairs them.
struct Designer
{
    TFrmPictureText inspector;
    TFrmControl *canvas = new TFrmControl(inspector.ScrollBoxBlk);

    Designer()
    {
        canvas->setInspector(&inspector);
        inspector.setCanvas(canvas);
    }
    QWidget *place(Tool tool, QPoint content)
    {
        inspector.pressTool(tool);
        canvas->CanvasClick(content + TFrmControl::ClickOffset);
        return canvas->currentElement();
    }
};

class DesignerOnDisplay : public SaverOnDisplay
{
protected:
    TempHome home;
    platform::MessageRecorder messages;
};

TEST_F(DesignerOnDisplay, TheSaverShowsWhatTheCanvasShowsAndTheProjectOpensAsItWasSaved)
{
    // --- Designed with the tools, then saved ----------------------------------------------
    const QString projectPath = home.root() + QStringLiteral("/Window.qvp");
    QMap<QString, QRect> placed;
    QString aniName;
    {
        Designer d;
        d.canvas->setClientSize(QSize(520, 360));
        const QList<std::pair<Tool, QPoint>> tools = {
            {Tool::Picture, {10, 10}},   {Tool::StaticText, {130, 10}}, {Tool::UrlText, {130, 40}},
            {Tool::Bevel, {130, 70}},    {Tool::Shape, {200, 70}},      {Tool::Button, {300, 10}},
            {Tool::AniText, {10, 150}},
        };
        for (const auto &[tool, at] : tools) {
            QWidget *e = d.place(tool, at);
            ASSERT_NE(e, nullptr);
            placed.insert(e->objectName(), e->geometry());
        }
        for (const QString &name : placed.keys())
            if (name.startsWith(QStringLiteral("AniText_")))
                aniName = name;
        project::ProjectDocument doc(projectPath);
        d.inspector.WriteToProject(doc);
        doc.setValue(QStringLiteral("Media"), QStringLiteral("Number"), QStringLiteral("0"));
        // A still window at the screen's corner, on silver, with a picture of the
        // author's and a panel whose text stands still (so both sides agree).
        doc.setValue(QStringLiteral("PnlMain"), QStringLiteral("NoteMain_ComStart"), QStringLiteral("1"));
        doc.setValue(QStringLiteral("PnlMain"), QStringLiteral("NoteMain_ComRadcom"), QStringLiteral("1"));
        doc.setValue(QStringLiteral("PnlMain"), QStringLiteral("NoteMain_ColorBox"), QStringLiteral("clSilver"));
        doc.setValue(QStringLiteral("Picture_1"), QStringLiteral("Pic_EdtPicture"),
                     home.root() + QStringLiteral("/art/pic.bmp"));
        doc.setValue(aniName, QStringLiteral("AniLbl_ComEnabled"), QStringLiteral("1"));
        ASSERT_TRUE(doc.save());
    }
    writeBytes(home.root() + QStringLiteral("/art/pic.bmp"), runtime_testing::TwoColourPicture({60, 40}, kGreen, kYellow, "BMP"));
    ASSERT_EQ(placed.size(), 7);

    // --- Opened again: every element where it was put -------------------------------------
    Designer reopened;
    reopened.inspector.LoadDescription(projectPath);
    EXPECT_EQ(reopened.canvas->size(), QSize(520, 360));
    for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
        QWidget *e = reopened.canvas->elementByName(it.key());
        ASSERT_NE(e, nullptr) << it.key().toStdString();
        EXPECT_EQ(e->geometry(), it.value()) << it.key().toStdString();
    }
    const QImage canvasContent = reopened.canvas->PnlMain->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // --- The saver's settings window ------------------------------------------------------
    const QString aniText = home.appFolder() + QStringLiteral("Stuff/Res/") + aniName + QStringLiteral(".txt");
    ASSERT_TRUE(QFileInfo::exists(aniText));
    const QString saverPath = buildSaver(QStringLiteral("Designed"),
                                         {{QStringLiteral("pic.bmp"), readBytes(home.root() + QStringLiteral("/art/pic.bmp"))},
                                          {aniName + QStringLiteral(".txt"), readBytes(aniText)}},
                                         QString::fromUtf8(readBytes(projectPath)));
    screen.mouseTo(1270, 1010);
    start(saverPath, {QStringLiteral("/c")});
    const QList<quint64> windows = screen.waitForWindows(saver.processId(), 1);
    ASSERT_EQ(windows.size(), 1) << saver.readAllStandardError().toStdString();
    ASSERT_EQ(screen.windowGeometry(windows[0]), QRect(0, 0, 520, 360));

    const QRect content(TFrmControl::BorderWidth, TFrmControl::TitleHeight, canvasContent.width(),
                        canvasContent.height());
    ASSERT_EQ(content.size(), QSize(512, 328));
    QImage shot;
    // The picture's yellow half is up once the window is drawn.
    const QPoint yellow = content.topLeft() + placed.value(QStringLiteral("Picture_1")).center() + QPoint(20, 0);
    ASSERT_TRUE(screen.waitForScreen([&](const QImage &s) { return pixelAt(s, yellow) == kYellow; }, &shot));
    const QImage saverContent = shot.copy(content).convertToFormat(QImage::Format_RGB32);

    // The elements make a good part of the area, so a missing or misplaced
    // one shows far above the allowance.
    int drawn = 0;
    for (int y = 0; y < canvasContent.height(); ++y)
        for (int x = 0; x < canvasContent.width(); ++x)
            drawn += canvasContent.pixelColor(x, y) != QColor(192, 192, 192);
    EXPECT_GT(drawn, 10000);
    // Both sides draw with the same code and fonts; a few edge pixels may
    // still round differently, an element out of place by one pixel may not.
    const int allowance = content.width() * content.height() / 500;
    EXPECT_LE(differingPixels(canvasContent, saverContent), allowance);
}

} // namespace
