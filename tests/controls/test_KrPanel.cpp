/*
 * Tests TKrPanel, a panel whose text label scrolls by one step on each timer tick, and its default
 * text read from the program's config. Each test points GLIMMORA_HOME at a fresh temporary folder,
 * so no real config file can change the default text. The tests call ScrollOnce by hand instead of
 * waiting for the timer, then check the label's position. They also cover the setters' edge cases,
 * wrapping in all four styles, resizing, click forwarding from label to panel, and painting with
 * and without transparency.
 */
#include "KrPanel.h"
#include "TestFiles.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Default text expected whenever no config.ini value replaces it; several tests compare against
// it.
const QString kGreeting = QStringLiteral("Please input to bless the language!");

// Every panel of these tests reads its default text from an empty program
// folder of its own.
class KrPanelTest : public ::testing::Test {
protected:
    // Asserting here stops the test before any panel is built if the temporary folder could not be
    // created.
    void SetUp() override { ASSERT_TRUE(home.isValid()); }
    QTemporaryDir home;
    // home is declared first, so its path exists when this initialiser reads it; the value gets a
    // trailing slash, e.g. "/tmp/abc" becomes "/tmp/abc/".
    ScopedEnv programFolder{"GLIMMORA_HOME", home.path() + u'/'};
};

TEST_F(KrPanelTest, NewPanelDefaults)
{
    TKrPanel panel;
    EXPECT_EQ(panel.size(), QSize(180, 100));
    EXPECT_EQ(panel.KrStyle(), KrBToT);
    EXPECT_EQ(panel.KrInterval(), 200);
    EXPECT_TRUE(panel.KrEnabled());
    EXPECT_FALSE(panel.KrTransparent());
    EXPECT_EQ(panel.KrFont().color, ShareFontUnit::clBlack);
    EXPECT_EQ(panel.KrText(), QStringList{kGreeting});
    EXPECT_TRUE(panel.TimerActive());
    EXPECT_EQ(panel.TimerInterval(), 200);
    const QLabel *label = panel.TextLabel();
    EXPECT_EQ(label->text(), kGreeting);
    // The label starts at a 10-pixel margin, and its width is the panel width minus that margin:
    // 180 - 10 = 170.
    EXPECT_EQ(label->pos(), QPoint(10, 10));
    EXPECT_EQ(label->width(), 170);
    EXPECT_TRUE(label->wordWrap());
}

TEST_F(KrPanelTest, DefaultTextComesFromTheProgramConfig)
{
    // Writes config.ini into the test's program folder with CRLF line ends; the KrPanel key of the
    // [Control] section supplies the text.
    writeBytes(home.filePath(QStringLiteral("config.ini")), "[Control]\r\nKrPanel=Hello there\r\n");
    TKrPanel panel;
    EXPECT_EQ(panel.KrText(), QStringList{QStringLiteral("Hello there")});
}

TEST_F(KrPanelTest, DefaultTextRules)
{
    const QString path = home.filePath(QStringLiteral("other.ini"));
    EXPECT_EQ(TKrPanel::DefaultText(path), kGreeting) << "missing file";
    writeBytes(path, "[Control]\r\nOther=1\r\n");
    EXPECT_EQ(TKrPanel::DefaultText(path), kGreeting) << "missing key";
    writeBytes(path, "[Control]\r\nKrPanel=\r\n");
    // An empty value counts as present: it yields an empty string, not the greeting that a missing
    // file or key gives.
    EXPECT_EQ(TKrPanel::DefaultText(path), QString()) << "key present but empty";
}

TEST_F(KrPanelTest, IntervalIgnoresEqualAndNonPositiveValues)
{
    TKrPanel panel;
    // 200 is already the current value, so an equal value is skipped just like zero and negatives;
    // 50 below then reaches the timer.
    for (int ignored : {0, -1, -200, 200}) {
        panel.setKrInterval(ignored);
        EXPECT_EQ(panel.KrInterval(), 200) << ignored;
        EXPECT_EQ(panel.TimerInterval(), 200) << ignored;
    }
    panel.setKrInterval(50);
    EXPECT_EQ(panel.TimerInterval(), 50);
}

TEST_F(KrPanelTest, DisablingStopsTheTimerAndEnablingRestartsIt)
{
    TKrPanel panel;
    panel.setKrEnabled(false);
    EXPECT_FALSE(panel.TimerActive());
    // A manual scroll step on a disabled panel must leave the timer stopped.
    panel.ScrollOnce();
    EXPECT_FALSE(panel.TimerActive()) << "a step must not restart a disabled timer";
    panel.setKrEnabled(true);
    EXPECT_TRUE(panel.TimerActive());
}

TEST_F(KrPanelTest, StyleSwitchSendsTextHomeOnlyOnChange)
{
    TKrPanel panel;
    panel.ScrollOnce();
    panel.ScrollOnce();
    // Starting at y 10, two upward steps of the default KrBToT style reach y 0, so each step moves
    // 5 pixels.
    EXPECT_EQ(panel.TextLabel()->pos(), QPoint(10, 0));
    panel.setKrStyle(KrBToT);
    EXPECT_EQ(panel.TextLabel()->pos(), QPoint(10, 0)) << "same style must not move the text";
    // Only an actual style change puts the label back at (10, 10).
    panel.setKrStyle(KrTToB);
    EXPECT_EQ(panel.TextLabel()->pos(), QPoint(10, 10));
}

TEST_F(KrPanelTest, ChangedTextRestartsFromHome)
{
    TKrPanel panel;
    panel.ScrollOnce();
    panel.setKrText(panel.KrText());
    EXPECT_EQ(panel.TextLabel()->pos(), QPoint(10, 5)) << "same text keeps its place";
    // Different text restarts at home, and the list's entries are joined with newlines in the
    // label.
    panel.setKrText({QStringLiteral("one"), QStringLiteral("two")});
    EXPECT_EQ(panel.TextLabel()->pos(), QPoint(10, 10));
    EXPECT_EQ(panel.TextLabel()->text(), QStringLiteral("one\ntwo"));
}

struct WrapCase {
    TKrStyle style;
    const char *name;
};

class KrPanelWrap : public KrPanelTest, public ::testing::WithParamInterface<WrapCase> {};

// Scrolls until the text has left the panel and come back from the other side.
TEST_P(KrPanelWrap, TextLeavesOneEdgeAndReentersAtTheOther)
{
    const TKrStyle style = GetParam().style;
    TKrPanel panel;
    panel.setKrText({QStringLiteral("wrap")});
    panel.setKrStyle(style);
    const QLabel *label = panel.TextLabel();
    // Vertical styles move y and horizontal styles move x; sign is -1 where the coordinate shrinks
    // each step (KrBToT, KrRToL).
    const bool vertical = style == KrBToT || style == KrTToB;
    const int sign = (style == KrBToT || style == KrRToL) ? -1 : 1;

    int previous = vertical ? label->y() : label->x();
    bool wrapped = false;
    // The 200-step cap makes a panel that never wraps fail at the check below instead of looping
    // forever.
    for (int i = 0; i < 200 && !wrapped; ++i) {
        panel.ScrollOnce();
        const int now = vertical ? label->y() : label->x();
        // An ordinary step moves exactly sign * ScrollStep; any other change is taken as the wrap.
        if (now - previous == sign * TKrPanel::ScrollStep) {
            previous = now;
            continue;
        }
        wrapped = true;
        const int extent = vertical ? label->height() : label->width();
        const int panelExtent = vertical ? panel.height() : panel.width();
        // Before the jump the text was wholly outside the panel.
        if (sign < 0) {
            // Shrinking styles: one more step would have put the label past -extent, wholly
            // outside; it reappears at the far edge, at panelExtent.
            EXPECT_LT(previous - TKrPanel::ScrollStep, -extent);
            EXPECT_EQ(now, panelExtent);
        } else {
            EXPECT_GT(previous + TKrPanel::ScrollStep, panelExtent);
            // Growing styles reappear just before the near edge, at -extent, so the label's far
            // side touches 0.
            EXPECT_EQ(now, -extent);
        }
    }
    EXPECT_TRUE(wrapped);
    // Horizontal styles turn word wrap off and keep the label on row 10.
    if (!vertical) {
        EXPECT_FALSE(label->wordWrap());
        EXPECT_EQ(label->y(), 10) << "horizontal scrolling keeps the row";
    } else {
        EXPECT_EQ(label->x(), 10) << "vertical scrolling keeps the column";
    }
}

// The lambda names each instance after WrapCase::name, e.g.
// "AllStyles/KrPanelWrap.TextLeavesOneEdgeAndReentersAtTheOther/BToT".
INSTANTIATE_TEST_SUITE_P(AllStyles, KrPanelWrap,
                         ::testing::Values(WrapCase{KrBToT, "BToT"}, WrapCase{KrTToB, "TToB"},
                                           WrapCase{KrLToR, "LToR"}, WrapCase{KrRToL, "RToL"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(KrPanelTest, ResizeSendsTextHomeAtTheNewWidth)
{
    TKrPanel panel;
    panel.ScrollOnce();
    panel.resize(300, 120);
    // Showing the panel and processing events delivers the resize; the label then returns home and
    // is 300 - 10 = 290 wide.
    panel.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.TextLabel()->pos(), QPoint(10, 10));
    EXPECT_EQ(panel.TextLabel()->width(), 290);
}

TEST_F(KrPanelTest, ClickOnTheTextIsAClickOnThePanel)
{
    TKrPanel panel;
    // A disabled panel has no running timer, so the label stays put between the two clicks.
    panel.setKrEnabled(false);
    panel.show();
    QSignalSpy clicks(&panel, &TKrPanel::OnClick);
    // (3, 3) is in the label's own coordinates; a click on the label must raise the panel's
    // OnClick.
    QTest::mouseClick(panel.TextLabel(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(170, 95));
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(KrPanelTest, PaintsItsColourUnlessTransparent)
{
    QWidget parent;
    parent.resize(200, 120);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, Qt::red);
    parent.setPalette(pal);
    auto *panel = new TKrPanel(&parent);
    panel->setKrEnabled(false);
    // Empty text and a stopped timer leave only the panel's fill at the sampled pixel (100, 90),
    // inside the default 180 x 100 panel.
    panel->setKrText({QString()});
    panel->setColor(Qt::blue);
    parent.show();

    EXPECT_EQ(parent.grab().toImage().pixelColor(100, 90), QColor(Qt::blue));
    panel->setKrTransparent(true);
    // When transparent, the panel paints no fill, so the parent's red shows through.
    EXPECT_EQ(parent.grab().toImage().pixelColor(100, 90), QColor(Qt::red));
}

} // namespace
