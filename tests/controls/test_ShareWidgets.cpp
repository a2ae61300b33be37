// The widget helpers of Share: message boxes, fitting a picture, list rows.
#include "ShareWidgets.h"

#include "Messages.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

TEST(ShowMsg, KindsOneToThreeShowCaptionIconAndOk)
{
    platform::MessageRecorder recorder;
    for (int kind : {0, 4, -1, 100})
        Share::ShowMsg(kind, QStringLiteral("nothing"));
    EXPECT_TRUE(recorder.messages().empty());

    const struct {
        int kind;
        const char *caption;
        platform::MessageIcon icon;
    } cases[] = {
        {1, "Error", platform::MessageIcon::Error},
        {2, "Warning", platform::MessageIcon::Warning},
        {3, "Information", platform::MessageIcon::Information},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        recorder.clear();
        Share::ShowMsg(c.kind, QStringLiteral("text %1").arg(c.kind));
        ASSERT_EQ(recorder.messages().size(), 1u);
        const platform::MessageRequest &m = recorder.messages().front();
        EXPECT_EQ(m.caption, QLatin1String(c.caption));
        EXPECT_EQ(m.text, QStringLiteral("text %1").arg(c.kind));
        EXPECT_EQ(m.icon, c.icon);
        EXPECT_EQ(m.buttons, int(QMessageBox::Ok));
    }
}

class ShowPictureFitTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QWidget box;
    QLabel *image = new QLabel(&box);

    void SetUp() override { box.resize(200, 100); }

    QString picture(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString path = tmp.path() + QStringLiteral("/p%1x%2.png").arg(w).arg(h);
        img.save(path);
        return path;
    }
};

TEST_F(ShowPictureFitTest, FitsAndCentresInTheBox)
{
    const struct {
        int w, h;
        QRect expected;
    } cases[] = {
        {50, 30, QRect(75, 35, 50, 30)},    // smaller: own size, centred
        {51, 31, QRect(74, 34, 51, 31)},    // odd remainders truncate
        {200, 100, QRect(0, 0, 200, 100)},  // exactly the box
        {400, 100, QRect(0, 25, 200, 50)},  // twice as wide, as high
        {100, 400, QRect(87, 0, 25, 100)},  // tall
        {300, 7, QRect(0, 48, 200, 4)},     // 7*200/300 = 4.67 truncated
        {250, 99, QRect(0, 10, 200, 79)},   // wider only
        {150, 101, QRect(26, 0, 148, 100)}, // higher only: 150*100/101 = 148.5
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Share::ShowPictureFit(picture(c.w, c.h), image, &box);
        EXPECT_EQ(image->geometry(), c.expected);
        EXPECT_EQ(image->pixmap().size(), c.expected.size());
    }
}

TEST_F(ShowPictureFitTest, UnreadableFileClearsTheImageAndThrows)
{
    Share::ShowPictureFit(picture(10, 10), image, &box);
    ASSERT_FALSE(image->pixmap().isNull());
    writeBytes(tmp.path() + "/broken.png", "not a picture");
    EXPECT_THROW(Share::ShowPictureFit(tmp.path() + "/broken.png", image, &box), Share::FileError);
    EXPECT_TRUE(image->pixmap().isNull());
    EXPECT_THROW(Share::ShowPictureFit(tmp.path() + "/missing.bmp", image, &box), Share::FileError);
}

TEST(SwapListItems, SwapsTextsAndSetsImageIndices)
{
    QTreeWidget list;
    list.setColumnCount(3);
    QImage red(4, 4, QImage::Format_RGB32), blue(4, 4, QImage::Format_RGB32), green(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    green.fill(Qt::green);
    const QList<QIcon> icons = {QIcon(QPixmap::fromImage(red)), QIcon(QPixmap::fromImage(blue)),
                                QIcon(QPixmap::fromImage(green))};
    list.setProperty(Share::ListImagesProperty, QVariant::fromValue(icons));
    for (const char *row : {"a", "b", "c"}) {
        auto *item = new QTreeWidgetItem(&list);
        for (int c = 0; c < 3; ++c)
            item->setText(c, QStringLiteral("%1%2").arg(QLatin1String(row)).arg(c));
    }

    Share::SwapListItems(&list, 0, 2, /*imageForB=*/1, /*imageForA=*/2);

    const QStringList expected[] = {{"c0", "c1", "c2"}, {"b0", "b1", "b2"}, {"a0", "a1", "a2"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(list.topLevelItem(r)->text(c), expected[r][c]) << r << "," << c;
    EXPECT_EQ(list.topLevelItem(0)->data(0, Qt::UserRole).toInt(), 2);
    EXPECT_EQ(list.topLevelItem(2)->data(0, Qt::UserRole).toInt(), 1);
    EXPECT_EQ(list.topLevelItem(0)->icon(0).pixmap(4, 4).toImage().pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(list.topLevelItem(2)->icon(0).pixmap(4, 4).toImage().pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_FALSE(list.topLevelItem(1)->data(0, Qt::UserRole).isValid());

    // Rows that do not exist change nothing.
    Share::SwapListItems(&list, 0, 7, 0, 0);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("c0"));
}
