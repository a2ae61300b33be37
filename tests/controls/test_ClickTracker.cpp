// The click rule every control with an OnClick event shares: a left press
// on the control and a left release inside it. A press dragged off, a
// release no press began, and the right button make no click.
#include "KrFullPicture.h"
#include "KrPanel.h"
#include "KrSkinForm.h"
#include "KrTransPanel.h"
#include "krBevel.h"
#include "krShape.h"
#include "krURLLabel.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Control {
    const char *name;
    std::function<QWidget *()> make;
};

std::vector<Control> controls()
{
    return {
        {"TkrBevel", [] { return new TkrBevel; }},
        {"TkrShape", [] { return new TkrShape; }},
        {"TKrTransPanel", [] { return new TKrTransPanel; }},
        {"TKrFullPicture", [] { return new TKrFullPicture; }},
        {"TKrSkinForm", [] { return new TKrSkinForm; }},
        {"TkrURLLabel",
         [] {
             auto *label = new TkrURLLabel;
             label->setAutoSize(false);
             label->setURL(QStringLiteral("no")); // the click event without opening anything
             return label;
         }},
        {"TKrPanel",
         [] {
             auto *panel = new TKrPanel;
             panel->setKrEnabled(false);
             panel->setKrText({QString()});
             return panel;
         }},
    };
}

struct Gesture {
    const char *name;
    Qt::MouseButton button;
    bool press;
    bool releaseInside;
    int clicks;
};

TEST(ClickRule, EveryClickableControlFollowsIt)
{
    const Gesture gestures[] = {
        {"left press and release inside", Qt::LeftButton, true, true, 1},
        {"left press dragged off", Qt::LeftButton, true, false, 0},
        {"left release without a press", Qt::LeftButton, false, true, 0},
        {"right press and release inside", Qt::RightButton, true, true, 0},
    };
    for (const Control &c : controls()) {
        for (const Gesture &g : gestures) {
            SCOPED_TRACE(std::string(c.name) + ": " + g.name);
            std::unique_ptr<QWidget> w(c.make());
            w->resize(60, 40);
            w->show();
            QSignalSpy clicks(w.get(), SIGNAL(OnClick()));
            ASSERT_TRUE(clicks.isValid());
            const QPoint inside(w->width() - 4, w->height() - 4);
            if (g.press)
                QTest::mousePress(w.get(), g.button, {}, inside);
            QTest::mouseRelease(w.get(), g.button, {}, g.releaseInside ? inside : QPoint(500, 500));
            EXPECT_EQ(clicks.count(), g.clicks);
            // The tracker forgets the press: a later release is no click.
            QTest::mouseRelease(w.get(), g.button, {}, inside);
            EXPECT_EQ(clicks.count(), g.clicks);
        }
    }
}

} // namespace
