// The about box: the start-up splash goes by itself on the program's third
// timer tick; a box opened later stays until clicked.
#include "ShowUnit.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using maker::TFrmShow;

TEST(AboutBox, SplashClosesOnTheThirdTickAndALaterBoxStaysUntilClicked)
{
    ASSERT_EQ(TFrmShow::TickCount(), 0) << "this test needs a fresh program run";
    TFrmShow splash;
    EXPECT_EQ(splash.size(), QSize(402, 251));
    EXPECT_EQ(splash.LblVersion->text(), QStringLiteral("v1.00"));
    splash.Timer1->stop(); // the test drives the ticks
    splash.show();
    splash.Timer1Timer();
    splash.Timer1Timer();
    EXPECT_TRUE(splash.isVisible());
    splash.Timer1Timer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isVisible(); }));
    EXPECT_EQ(splash.result(), int(QDialog::Accepted));

    TFrmShow about;
    about.Timer1->stop();
    about.show();
    for (int i = 0; i < 5; ++i)
        about.Timer1Timer();
    QTest::qWait(300);
    EXPECT_TRUE(about.isVisible());
    QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(about.isVisible());
}
