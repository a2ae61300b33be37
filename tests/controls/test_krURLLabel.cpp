/*
 * Covers TkrURLLabel: its default link look, the hover colour shown on enter and leave, and which
 * addresses a click hands to the desktop. It also checks that TkrBevel and TkrShape report clicks.
 * The fixture routes each shell open into the opened list instead of the desktop, and TearDown
 * removes that hook so later tests are unaffected. IsSwitchedOff and OpensLink are also tested
 * directly, so the static rules can be checked against what a click really does.
 */
#include "krBevel.h"
#include "krShape.h"
#include "krURLLabel.h"

#include "Shell.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Records what the label hands to the desktop instead of opening it.
class LinkLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The interceptor is installed before any click, so every address the label tries to open
        // ends up in opened; the bool argument is ignored.
        platform::setShellInterceptor([this](const QUrl &url, bool) { opened << url; });
        label.show();
    }
    void TearDown() override { platform::setShellInterceptor({}); }
    // (2,2) lies inside the label, so press and release both land on it and count as a click.
    void click() { QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(2, 2)); }

    QList<QUrl> opened;
    TkrURLLabel label;
};

TEST_F(LinkLabelTest, NewLabelLooksLikeALink)
{
    EXPECT_EQ(label.text(), QStringLiteral("Welcome to Tessaly"));
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.FontColor(), QColor(Qt::blue));
    EXPECT_EQ(label.FontHoverColor(), QColor(Qt::red));
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(label.URL().isEmpty());
    EXPECT_TRUE(label.AutoSize());
}

// FontColor reports the colour currently drawn: the hover colour while the pointer is inside and
// the link colour otherwise. A new hover colour set while the pointer is outside changes nothing
// until the next enter, but a new link colour takes effect at once.
TEST_F(LinkLabelTest, HoverColoursAndWhenTheyShow)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.FontColor(), QColor(Qt::red));
    QCoreApplication::sendEvent(&label, &leave);
    EXPECT_EQ(label.FontColor(), QColor(Qt::blue));

    label.setFontHoverColor(Qt::green);
    EXPECT_EQ(label.FontColor(), QColor(Qt::blue)) << "hover colour waits for the next entry";
    label.setFontLinkColor(Qt::darkMagenta);
    EXPECT_EQ(label.FontColor(), QColor(Qt::darkMagenta)) << "link colour shows at once";
    QCoreApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.FontColor(), QColor(Qt::green));
}

TEST_F(LinkLabelTest, OpensOnlyOnClick)
{
    // Setting an address opens nothing by itself; only the click below sends it, exactly once,
    // along with one OnClick.
    label.setURL(QStringLiteral("https://example.org/a"));
    EXPECT_TRUE(opened.isEmpty());
    QSignalSpy clicks(&label, &TkrURLLabel::OnClick);
    click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0), QUrl(QStringLiteral("https://example.org/a")));
    EXPECT_EQ(clicks.count(), 1);
}

// An empty address, a blank one and "no" with or without spaces all count as switched off. The
// label stays clickable, so OnClick fires four times, but nothing is opened.
TEST_F(LinkLabelTest, SwitchedOffAddressesStillClick)
{
    QSignalSpy clicks(&label, &TkrURLLabel::OnClick);
    for (const char *url : {"", "   ", "no", "  no  "}) {
        label.setURL(QString::fromLatin1(url));
        click();
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(clicks.count(), 4);
}

TEST(LinkLabelRule, OnlyLowerCaseNoSwitchesOff)
{
    // The text is trimmed before comparing, but the comparison is case-sensitive and exact, so
    // "No", "NO" and "now" are not switched off.
    EXPECT_TRUE(TkrURLLabel::IsSwitchedOff(QStringLiteral(" no ")));
    EXPECT_FALSE(TkrURLLabel::IsSwitchedOff(QStringLiteral("No")));
    EXPECT_FALSE(TkrURLLabel::IsSwitchedOff(QStringLiteral("NO")));
    EXPECT_FALSE(TkrURLLabel::IsSwitchedOff(QStringLiteral("now")));
}

// The address comes from a project file: only web and mail addresses reach
// the desktop, never a program, a local file or a relative path.
TEST_F(LinkLabelTest, OnlyWebAndMailAddressesAreOpened)
{
    // The scheme check ignores case (HTTPS passes), and only http, https and mailto open. A bare
    // host without a scheme is rejected, and so are paths and other schemes. "No" stays unopened
    // here because it is not a web address, not because it switches the label off.
    const struct {
        const char *url;
        bool opens;
    } cases[] = {
        {"http://example.org/", true},
        {"https://example.org/a?b=c", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},
        {"/home/user/.ssh/id_rsa", false},
        {"../../bin/sh", false},
        {"Setup.exe", false},
        {"www.example.org", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"ftp://example.org/", false},
        {"No", false},
    };
    QSignalSpy clicks(&label, &TkrURLLabel::OnClick);
    for (const auto &c : cases) {
        opened.clear();
        label.setURL(QString::fromLatin1(c.url));
        click();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.url;
        // The static OpensLink must agree with what the click actually did, so the rule and the
        // click path cannot drift apart.
        EXPECT_EQ(TkrURLLabel::OpensLink(QString::fromLatin1(c.url)), c.opens) << c.url;
    }
    // OnClick is raised for every click, whether the address opened or not.
    EXPECT_EQ(clicks.count(), int(std::size(cases))) << "every click is still reported";
}

// Both widgets emit OnClick for a press and release at the same inside point. For the shape, a
// release at (500,500), far outside, adds no click.
TEST(BevelAndShape, ReportClicks)
{
    TkrBevel bevel;
    TkrShape shape;
    bevel.show();
    shape.show();
    QSignalSpy bevelClicks(&bevel, &TkrBevel::OnClick), shapeClicks(&shape, &TkrShape::OnClick);
    QTest::mouseClick(&bevel, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&shape, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(bevelClicks.count(), 1);
    EXPECT_EQ(shapeClicks.count(), 1);
    // Released elsewhere: no click.
    QTest::mousePress(&shape, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&shape, Qt::LeftButton, {}, QPoint(500, 500));
    EXPECT_EQ(shapeClicks.count(), 1);
}

} // namespace
