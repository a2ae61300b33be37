/*
 * Paints the designer's icons and placeholder pictures at run time with QPainter. Every 16 x 16
 * icon goes through drawn(), which prepares a transparent, antialiased pixmap with a one-pixel Ink
 * pen and passes the painter to one drawing. The list images come from a table built on first use
 * and picked by position in listImage(). The two larger placeholder pictures are painted straight
 * into opaque QImages of fixed size.
 */
#include "DesignerArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace maker::designer::art {

namespace {

using Drawing = std::function<void(QPainter &)>;

// Ink is the default pen of every icon and the border of both placeholder pictures; Sky fills the
// title strips of the window icon and the form picture.
const QColor Ink(40, 48, 80);
const QColor Sky(74, 122, 196);

// Each call paints a fresh pixmap, so nothing is cached between calls. The transparent fill
// matters because a new QPixmap's contents are uninitialised, and unpainted corners would
// otherwise show garbage.
QIcon drawn(const Drawing &draw)
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 1));
    draw(p);
    return QIcon(pix);
}

// One drawing per list image, in the order of the element kinds.
const QList<Drawing> &drawings()
{
    // Built once on the first call and shared afterwards. listImage() picks entries by position,
    // so reordering the lambdas changes which kind gets which picture.
    static const QList<Drawing> table = {
        [](QPainter &p) { // the window
            // Half-pixel coordinates put one-pixel strokes on pixel centres, so antialiased
            // outlines stay one pixel wide instead of smearing over two; most drawings below use
            // the same offset.
            p.fillRect(QRectF(1.5, 2.5, 13, 11), Qt::white);
            p.fillRect(QRectF(1.5, 2.5, 13, 3), Sky);
            p.drawRect(QRectF(1.5, 2.5, 13, 11));
        },
        [](QPainter &p) { // form picture: a shaped window
            p.setBrush(QColor(120, 170, 230));
            p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 5, 5);
            p.fillRect(QRectF(4, 4, 8, 2), Qt::white);
        },
        [](QPainter &p) { // picture: hills under a sun
            p.fillRect(QRectF(1.5, 2.5, 13, 11), QColor(200, 225, 250));
            p.setBrush(QColor(70, 150, 70));
            p.drawPolygon(QPolygonF({QPointF(1.5, 13.5), QPointF(6, 7), QPointF(10, 11), QPointF(14.5, 13.5)}));
            p.setBrush(QColor(250, 200, 40));
            p.drawEllipse(QPointF(11, 5.5), 1.8, 1.8);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(1.5, 2.5, 13, 11));
        },
        [](QPainter &p) { // static text: a raised "A"
            QFont f = p.font();
            f.setPixelSize(13);
            f.setBold(true);
            p.setFont(f);
            // The white copy sits one pixel up and left of the ink copy drawn next, which gives
            // the raised look.
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 0, 15, 15), Qt::AlignCenter, QStringLiteral("A"));
            p.setPen(Ink);
            p.drawText(QRectF(1, 1, 15, 15), Qt::AlignCenter, QStringLiteral("A"));
        },
        [](QPainter &p) { // moving text: lines with an arrow
            for (int y : {4, 8, 12})
                p.drawLine(QPointF(2, y + 0.5), QPointF(10, y + 0.5));
            p.drawLine(QPointF(13.5, 13), QPointF(13.5, 3));
            p.drawLine(QPointF(13.5, 3), QPointF(11.5, 5.5));
            p.drawLine(QPointF(13.5, 3), QPointF(15.5, 5.5));
        },
        [](QPainter &p) { // link: underlined blue text
            p.setPen(QPen(Qt::blue, 1.5));
            p.drawLine(QPointF(2, 13), QPointF(14, 13));
            p.drawArc(QRectF(2, 4, 6, 6), 0, 360 * 16);
            p.drawArc(QRectF(8, 4, 6, 6), 0, 360 * 16);
        },
        [](QPainter &p) { // bevel: a sunken box
            p.setPen(QColor(128, 128, 128));
            p.drawLine(QPointF(2.5, 13.5), QPointF(2.5, 2.5));
            p.drawLine(QPointF(2.5, 2.5), QPointF(13.5, 2.5));
            p.setPen(Qt::white);
            p.drawLine(QPointF(13.5, 2.5), QPointF(13.5, 13.5));
            p.drawLine(QPointF(13.5, 13.5), QPointF(2.5, 13.5));
        },
        [](QPainter &p) { // shape: a circle over a square
            p.setBrush(QColor(230, 120, 60));
            p.drawRect(QRectF(1.5, 5.5, 8, 8));
            p.setBrush(QColor(90, 160, 220));
            p.drawEllipse(QRectF(6.5, 1.5, 8, 8));
        },
        [](QPainter &p) { // button
            p.setBrush(QColor(225, 225, 225));
            p.drawRoundedRect(QRectF(1.5, 4.5, 13, 8), 2, 2);
            p.drawLine(QPointF(5, 8.5), QPointF(11, 8.5));
        },
    };
    return table;
}

} // namespace

QIcon listImage(int index)
{
    // An out-of-range index gives a null icon rather than reaching QList::at.
    if (index < 0 || index >= ListImageCount)
        return QIcon();
    return drawn(drawings().at(index));
}

QList<QIcon> listImages()
{
    QList<QIcon> icons;
    for (int i = 0; i < ListImageCount; ++i)
        icons << listImage(i);
    return icons;
}

QIcon selectTool()
{
    return drawn([](QPainter &p) {
        QPainterPath arrow;
        arrow.moveTo(4, 1.5);
        arrow.lineTo(4, 13);
        arrow.lineTo(7, 10);
        arrow.lineTo(9.5, 15);
        arrow.lineTo(11, 14.2);
        arrow.lineTo(8.6, 9.4);
        arrow.lineTo(12.5, 9.4);
        arrow.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(arrow);
    });
}

QImage builtInFormPicture()
{
    // Format_RGB32 has no alpha channel, so the full-rect gradient fill is what defines every
    // pixel.
    QImage image(128, 95, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient body(0, 0, 0, 95);
    body.setColorAt(0, QColor(236, 240, 250));
    body.setColorAt(1, QColor(176, 192, 226));
    p.fillRect(image.rect(), body);
    p.fillRect(QRect(0, 0, 128, 18), Sky);
    p.setPen(Qt::white);
    p.drawText(QRect(6, 0, 116, 18), Qt::AlignVCenter, QStringLiteral("Form image"));
    p.setPen(Ink);
    // With a one-pixel pen, QRect(0, 0, 128, 95) would put its right and bottom edges on column
    // 128 and row 95, just outside the image; adjusted by -1 they land on 127 and 94.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

QImage builtInPicture()
{
    QImage image(105, 105, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 70);
    sky.setColorAt(0, QColor(120, 170, 235));
    sky.setColorAt(1, QColor(215, 232, 250));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 205, 60));
    p.drawEllipse(QPointF(76, 26), 12, 12);
    p.setBrush(QColor(70, 140, 75));
    p.drawPolygon(QPolygonF({QPointF(0, 105), QPointF(0, 70), QPointF(35, 45), QPointF(70, 78), QPointF(105, 60),
                             QPointF(105, 105)}));
    p.setPen(Ink);
    p.setBrush(Qt::NoBrush);
    // The half-pixel rect centres the border's stroke on the outermost pixels under antialiasing.
    p.drawRect(QRectF(0.5, 0.5, 104, 104));
    return image;
}

} // namespace maker::designer::art
