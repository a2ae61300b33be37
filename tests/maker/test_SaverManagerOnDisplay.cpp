// The savers' manager on the test X display (GLIMMORA_TEST_DISPLAY; this
// test's own widgets run there too: GLIMMORA_TEST_ON_DISPLAY). Two built
// savers are listed; the preview of one is drawn inside the panel, the other
// replaces it, the previewed one is deleted with its working folder, and
// closing the manager leaves no saver running.
#include "MakerTestEnv.h"
#include "Processes.h"
#include "Share.h"
#include "UnitSystemSaver.h"
#include "runtime/support/RuntimeFixtures.h"
#include "runtime/support/SaverDisplay.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using maker::TFrmSystemSaver;
using saver_display::SaverDisplay;
using saver_display::allOf;
using saver_display::nearColor;
using saver_display::pixelAt;

namespace {

const QColor kBlue(0, 0, 255), kGreen(0, 255, 0);

class SaverManagerOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !screen.usable()
            || !QFileInfo(screen.bin() + QStringLiteral("/vespra")).isExecutable())
            GTEST_SKIP() << "needs GLIMMORA_TEST_DISPLAY, the X utilities and the built vespra";
    }

    QString buildSaver(const QString &title, const QColor &color)
    {
        const QString source = home.root() + QStringLiteral("/src/") + title + QLatin1Char('/');
        runtime_testing::WriteFile(source + QStringLiteral("movie.swf"),
                                   runtime_testing::SolidMovie({400, 300}, color, 24));
        runtime_testing::WriteFile(source + QStringLiteral("config.dat"),
                                   runtime_testing::Project({{"Media", {"Number=1", "Item0=D:\\x\\movie.swf"}}})
                                       .toUtf8());
        const QString vespra = screen.bin() + QStringLiteral("/vespra");
        const QString saver = Share::GetSystemPath() + title + QStringLiteral(".scr");
        EXPECT_TRUE(runtime_testing::BuildSaver(saver, runtime_testing::ReadFile(vespra),
                                                {source + QStringLiteral("movie.swf"),
                                                 source + QStringLiteral("config.dat")},
                                                QDateTime::currentDateTime()));
        QFile::setPermissions(saver, QFile::permissions(vespra));
        return saver;
    }

    // The panel on the screen, a few pixels in from its edges.
    QRect panelInside(const TFrmSystemSaver &form) const
    {
        const QRect panel(form.PnlScreen->mapToGlobal(QPoint(0, 0)), form.PnlScreen->size());
        return panel.adjusted(20, 20, -20, -20);
    }

    bool panelShows(const TFrmSystemSaver &form, const QColor &color) const
    {
        const QRect inside = panelInside(form);
        return screen.waitForScreen([&](const QImage &shot) { return allOf(shot, inside, color); });
    }

    static bool saverRunning(const QString &file)
    {
        for (const platform::ProcessEntry &p : platform::listProcesses())
            if (p.exeName == QFileInfo(file).fileName() && platform::processRunning(p.pid))
                return true;
        return false;
    }

    TempHome home;
    SaverDisplay screen{home.root() + QStringLiteral("/shots")};
};

TEST_F(SaverManagerOnDisplay, PreviewsSwitchesDeletesAndClosesCleanly)
{
    const QString rain = buildSaver(QStringLiteral("Rain"), kBlue);
    const QString snow = buildSaver(QStringLiteral("Snow"), kGreen);

    TFrmSystemSaver form;
    form.move(100, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.FileListBox1->count(), 2);
    EXPECT_EQ(form.FileListBox1->item(0)->text(), "Rain.scr");
    EXPECT_EQ(form.FileListBox1->item(1)->text(), "Snow.scr");

    // The first saver's movie fills the panel, and only the panel.
    form.FileListBox1->setCurrentRow(0);
    form.BtnPreview->click();
    const qint64 first = form.PreviewProcessId();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(panelShows(form, kBlue));
    const QImage shot = screen.grab();
    const QRect panel(form.PnlScreen->mapToGlobal(QPoint(0, 0)), form.PnlScreen->size());
    for (const QPoint outside : {panel.topLeft() - QPoint(12, 0), panel.bottomRight() + QPoint(0, 12),
                                 form.BtnClose->mapToGlobal(form.BtnClose->rect().center())})
        EXPECT_FALSE(nearColor(pixelAt(shot, outside), kBlue)) << outside.x() << "," << outside.y();

    // The other saver replaces it: the first process is gone.
    form.FileListBox1->setCurrentRow(1);
    form.BtnPreview->click();
    ASSERT_TRUE(panelShows(form, kGreen));
    EXPECT_FALSE(platform::processRunning(first));
    EXPECT_TRUE(QFileInfo(Share::GetSystemPath() + "Snow/movie.swf").exists()); // its working folder

    // Deleting the previewed saver ends it and removes the file and its folder.
    const qint64 second = form.PreviewProcessId();
    form.BtnDelete->click();
    EXPECT_FALSE(platform::processRunning(second));
    EXPECT_FALSE(QFileInfo::exists(snow));
    EXPECT_FALSE(QFileInfo::exists(Share::GetSystemPath() + "Snow"));
    ASSERT_EQ(form.FileListBox1->count(), 1);
    EXPECT_EQ(form.FileListBox1->item(0)->text(), "Rain.scr");

    // A new preview, then the close button: no saver process is left.
    form.FileListBox1->setCurrentRow(0);
    form.BtnPreview->click();
    ASSERT_TRUE(panelShows(form, kBlue));
    form.BtnClose->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(saverRunning(rain));
    EXPECT_FALSE(saverRunning(snow));
    EXPECT_TRUE(QFileInfo::exists(rain));
}

} // namespace
