/*
 * Draws all of the maker's artwork in code with QPainter, mostly into cleared, premultiplied ARGB
 * images: program and project icons, stock icons, the television picture, the about picture, page
 * headings, tool and title-bar buttons, and the title-bar and left-column backgrounds. A few
 * private helpers do the shared work. sparkle builds the four-pointed star that drawSparkle fills
 * over a soft glow. drawTelevision draws a cabinet measured in hundredths of its rectangle's width
 * and returns the screen area, which callers then paint into, usually clipped. drawNightSky paints
 * a gradient with stars from a seeded generator. The public functions combine these at sizes
 * proportional to the requested size, and seedStockIcons writes the stock icons to disk.
 */
#include "Artwork.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

namespace maker::artwork {

namespace {

using namespace palette;

// A four-pointed sparkle centred on c with arm length r.
QPainterPath sparkle(QPointF c, qreal r)
{
    // w is 28% of r, and the control points sit 0.3·w from the centre. For r = 10 that gives w =
    // 2.8 and control points 0.84 off centre, which pulls each side in so the arms are thin and
    // concave. The path runs top, right, bottom, left and back to the top.
    const qreal w = r * 0.28;
    QPainterPath p;
    p.moveTo(c.x(), c.y() - r);
    p.quadTo(c.x() + w * 0.3, c.y() - w * 0.3, c.x() + r, c.y());
    p.quadTo(c.x() + w * 0.3, c.y() + w * 0.3, c.x(), c.y() + r);
    p.quadTo(c.x() - w * 0.3, c.y() + w * 0.3, c.x() - r, c.y());
    p.quadTo(c.x() - w * 0.3, c.y() - w * 0.3, c.x(), c.y() - r);
    p.closeSubpath();
    return p;
}

void drawSparkle(QPainter &p, QPointF c, qreal r, const QColor &color)
{
    // The glow reaches 1.3·r and fades from alpha 110 at the centre to 0 at its edge, so the star
    // sits on a soft halo of its own colour.
    QRadialGradient glow(c, r * 1.3);
    QColor halo = color;
    halo.setAlpha(110);
    glow.setColorAt(0, halo);
    halo.setAlpha(0);
    glow.setColorAt(1, halo);
    // Neither the glow nor the star gets an outline. The pen stays NoPen and the brush stays the
    // star colour after the call, so a caller that draws lines afterwards must set its pen again.
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, r * 1.3, r * 1.3);
    p.setBrush(color);
    p.drawPath(sparkle(c, r));
}

// A television in rect: cabinet, screen with a night sky, antenna and feet.
// Returns the screen rectangle.
QRectF drawTelevision(QPainter &p, const QRectF &rect, bool antenna = true)
{
    // Every measure is a multiple of u, so the drawing scales with the rectangle's width; the
    // height only sets the body's height. For 188 x 161, u = 1.88, and with the antenna the body
    // starts 33.84 down and is 112.12 tall.
    const qreal u = rect.width() / 100.0;
    // The antenna case reserves 18u on top; without it the top margin is only 4u. Both cases leave
    // 8u under the body, and the feet use 6u of that.
    const QRectF body(rect.left() + 2 * u, rect.top() + (antenna ? 18 : 4) * u, rect.width() - 4 * u,
                      rect.height() - (antenna ? 26 : 12) * u);
    // Two rods run from the middle of the cabinet top, with an amber ball on the right tip. A base
    // ellipse is drawn last so it covers where the rods meet.
    if (antenna) {
        p.setPen(QPen(QColor(0x55, 0x5a, 0x70), 2.2 * u, Qt::SolidLine, Qt::RoundCap));
        const QPointF base(rect.center().x(), body.top());
        p.drawLine(base, QPointF(base.x() - 18 * u, rect.top() + 2 * u));
        p.drawLine(base, QPointF(base.x() + 16 * u, rect.top() + 4 * u));
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawEllipse(QPointF(base.x() + 16 * u, rect.top() + 4 * u), 2.6 * u, 2.6 * u);
        p.setBrush(QColor(0x55, 0x5a, 0x70));
        p.drawEllipse(QPointF(base.x(), body.top() + 1 * u), 7 * u, 4 * u);
    }
    // Feet.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2a, 0x2d, 0x3c));
    // The feet are drawn before the cabinet, so the cabinet covers their upper 2u and only 6u of
    // each foot shows below it.
    p.drawRoundedRect(QRectF(body.left() + 14 * u, body.bottom() - 2 * u, 10 * u, 8 * u), 2 * u, 2 * u);
    p.drawRoundedRect(QRectF(body.right() - 24 * u, body.bottom() - 2 * u, 10 * u, 8 * u), 2 * u, 2 * u);
    // Cabinet.
    QLinearGradient cabinet(body.topLeft(), body.bottomLeft());
    cabinet.setColorAt(0, QColor(0x5c, 0x4b, 0xb0));
    cabinet.setColorAt(1, QColor(0x2c, 0x23, 0x6a));
    p.setBrush(cabinet);
    p.setPen(QPen(QColor(0x1a, 0x16, 0x40), 1.2 * u));
    p.drawRoundedRect(body, 9 * u, 9 * u);
    // Screen, with room for knobs on the right.
    const QRectF screen(body.left() + 7 * u, body.top() + 7 * u, body.width() - 30 * u, body.height() - 14 * u);
    // The screen is inset 7u at the top, left and bottom but 23u at the right (30u − 7u), leaving
    // a strip for the knobs and grille centred at body.right − 12u.
    QLinearGradient sky(screen.topLeft(), screen.bottomLeft());
    sky.setColorAt(0, Night);
    sky.setColorAt(1, QColor(0x2f, 0x6f, 0x9a));
    p.setBrush(sky);
    p.setPen(QPen(QColor(0x12, 0x10, 0x30), 1.5 * u));
    p.drawRoundedRect(screen, 5 * u, 5 * u);
    // Knobs and speaker grille.
    const qreal kx = body.right() - 12 * u;
    p.setPen(Qt::NoPen);
    // Two knobs sit 16u and 30u below the body top. Each gradient centre is shifted one u up and
    // left of the knob centre, and its 5u radius is slightly wider than the 4.2u knob, so the
    // knobs look lit from the upper left.
    for (int i = 0; i < 2; ++i) {
        QRadialGradient knob(QPointF(kx - u, body.top() + (16 + i * 14) * u - u), 5 * u);
        knob.setColorAt(0, QColor(0xff, 0xe0, 0xa0));
        knob.setColorAt(1, QColor(0xc0, 0x7a, 0x20));
        p.setBrush(knob);
        p.drawEllipse(QPointF(kx, body.top() + (16 + i * 14) * u), 4.2 * u, 4.2 * u);
    }
    p.setBrush(QColor(0x22, 0x1c, 0x55));
    // There are four grille bars, 10u wide and centred on kx, at 40u, 45u, 50u and 55u below the
    // body top.
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(kx - 5 * u, body.top() + (40 + i * 5) * u, 10 * u, 2.2 * u), u, u);
    // The screen comes back in the painter's coordinates. Callers clip to it, inset by a pixel or
    // two, so a sparkle painted inside does not cover the screen rim.
    return screen;
}

// Fills r with a three-stop gradient, then scatters stars. Star centres fall only in the top 80%
// of r. Alpha ranges from 90 to 249 and the radius from 0.6 to just under 1.8.
void drawNightSky(QPainter &p, const QRectF &r, quint32 seed, int stars)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(0x10, 0x12, 0x33));
    sky.setColorAt(0.6, Indigo);
    sky.setColorAt(1, QColor(0x7a, 0x4f, 0xb8));
    p.fillRect(r, sky);
    // The generator is seeded by the caller, so the same seed gives the same star layout on every
    // call and the pictures come out the same each time.
    QRandomGenerator rng(seed);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < stars; ++i) {
        const QPointF c(r.left() + rng.bounded(r.width()), r.top() + rng.bounded(r.height() * 0.8));
        const int a = 90 + rng.bounded(160);
        p.setBrush(QColor(255, 255, 240, a));
        const qreal s = 0.6 + rng.bounded(1.2);
        p.drawEllipse(c, s, s);
    }
}

QImage canvas(int w, int h)
{
    // QImage leaves its pixels uninitialised, so the fill is what makes untouched areas
    // transparent.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage appIcon(int size)
{
    // The background is a rounded square with a diagonal violet-to-night gradient and corners of
    // 22% of the size.
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient bg(0, 0, s, s);
    bg.setColorAt(0, Violet);
    bg.setColorAt(1, Night);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.22, s * 0.22);
    // The television fills 76% x 70% of the icon. Sizes below 32 get no antenna, which also gives
    // the cabinet more height because its top margin drops from 18u to 4u. For size 16, u =
    // 0.1216.
    const QRectF screen = drawTelevision(p, QRectF(s * 0.12, s * 0.14, s * 0.76, s * 0.7), size >= 32);
    drawSparkle(p, screen.center(), screen.height() * 0.42, Amber);
    return image;
}

QImage projectIcon(int size)
{
    // Draws a sheet 72% x 92% of the size. Its top-right corner is cut by a fold 24% of the size,
    // and the flap triangle is filled with the Page colour over the sheet.
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A sheet with a folded corner, the program's television on it.
    const qreal fold = s * 0.24;
    const QRectF sheet(s * 0.14, s * 0.04, s * 0.72, s * 0.92);
    QPainterPath page;
    page.moveTo(sheet.topLeft());
    page.lineTo(sheet.right() - fold, sheet.top());
    page.lineTo(sheet.right(), sheet.top() + fold);
    page.lineTo(sheet.bottomRight());
    page.lineTo(sheet.bottomLeft());
    page.closeSubpath();
    // The outline is s/64 wide but never thinner than 1: 1 at sizes 32 and 64, 2 at 128.
    p.setPen(QPen(Night, std::max(1.0, s / 64)));
    p.setBrush(QColor(0xf4, 0xf2, 0xfb));
    p.drawPath(page);
    p.setBrush(Page);
    p.drawPolygon(QPolygonF({QPointF(sheet.right() - fold, sheet.top()), QPointF(sheet.right() - fold, sheet.top() + fold),
                             QPointF(sheet.right(), sheet.top() + fold)}));
    p.setPen(Qt::NoPen);
    // The television has no antenna. It starts 30% of the size below the sheet top and takes 60%
    // of the sheet height, with 6% margins at the sides.
    const QRectF screen = drawTelevision(p, QRectF(sheet.left() + s * 0.06, sheet.top() + s * 0.3, sheet.width() - s * 0.12,
                                                   sheet.height() * 0.6),
                                         false);
    drawSparkle(p, screen.center(), screen.height() * 0.4, Amber);
    return image;
}

QIcon appWindowIcon()
{
    QIcon icon;
    // Each size is drawn separately rather than scaled, so QIcon can pick the closest one. The 16
    // and 24 pixel pictures have no antenna.
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(appIcon(size)));
    return icon;
}

QStringList stockIconNames()
{
    // These names must match the branches of stockIcon and the file names seedStockIcons writes.
    // Any other name given to stockIcon falls into its Sunflower branch.
    return {QStringLiteral("Glimmer"), QStringLiteral("Moonrise"), QStringLiteral("Aquarium"),
            QStringLiteral("Film"), QStringLiteral("Sunflower")};
}

QImage stockIcon(const QString &name, int size)
{
    // Glimmer is the program icon itself. Every other name is drawn on a transparent canvas below.
    if (name == QLatin1String("Glimmer"))
        return appIcon(size);
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF box(0.5, 0.5, s - 1, s - 1);
    p.setPen(Qt::NoPen);
    if (name == QLatin1String("Moonrise")) {
        QLinearGradient bg(0, 0, 0, s);
        bg.setColorAt(0, Night);
        bg.setColorAt(1, Violet);
        p.setBrush(bg);
        p.drawEllipse(box);
        p.setBrush(QColor(0xff, 0xee, 0xb0));
        p.drawEllipse(QPointF(s * 0.58, s * 0.42), s * 0.24, s * 0.24);
        // Covering the pale disc with a second, offset disc in the same gradient leaves a
        // crescent. The gradient is in image coordinates, so the cover matches the background
        // colour at every point.
        p.setBrush(bg);
        p.drawEllipse(QPointF(s * 0.68, s * 0.34), s * 0.2, s * 0.2);
        drawSparkle(p, QPointF(s * 0.28, s * 0.3), s * 0.08, Qt::white);
        drawSparkle(p, QPointF(s * 0.36, s * 0.7), s * 0.06, Amber);
    } else if (name == QLatin1String("Aquarium")) {
        QLinearGradient bg(0, 0, 0, s);
        bg.setColorAt(0, QColor(0x6c, 0xd6, 0xe0));
        bg.setColorAt(1, QColor(0x0f, 0x4c, 0x7a));
        p.setBrush(bg);
        p.drawRoundedRect(box, s * 0.2, s * 0.2);
        // The body is two quadratic arcs between x 0.22 and 0.7. The tail is a separate triangle
        // subpath starting at 0.68, so it overlaps the body slightly.
        QPainterPath fish;
        fish.moveTo(s * 0.22, s * 0.55);
        fish.quadTo(s * 0.45, s * 0.3, s * 0.7, s * 0.55);
        fish.quadTo(s * 0.45, s * 0.8, s * 0.22, s * 0.55);
        fish.moveTo(s * 0.68, s * 0.55);
        fish.lineTo(s * 0.86, s * 0.4);
        fish.lineTo(s * 0.86, s * 0.7);
        fish.closeSubpath();
        p.setBrush(Amber);
        p.drawPath(fish);
        p.setBrush(Night);
        p.drawEllipse(QPointF(s * 0.34, s * 0.52), s * 0.035, s * 0.035);
        p.setBrush(QColor(255, 255, 255, 170));
        p.drawEllipse(QPointF(s * 0.3, s * 0.25), s * 0.05, s * 0.05);
        p.drawEllipse(QPointF(s * 0.22, s * 0.16), s * 0.035, s * 0.035);
    } else if (name == QLatin1String("Film")) {
        p.setBrush(QColor(0x26, 0x28, 0x36));
        p.drawRoundedRect(QRectF(s * 0.08, s * 0.18, s * 0.84, s * 0.64), s * 0.08, s * 0.08);
        p.setBrush(QColor(0xee, 0xee, 0xf4));
        // Five sprocket holes along each edge step by 0.155·s: the last starts at 0.76·s and ends
        // at 0.84·s, inside the strip that ends at 0.92·s.
        for (int i = 0; i < 5; ++i) {
            p.drawRect(QRectF(s * (0.14 + i * 0.155), s * 0.22, s * 0.08, s * 0.06));
            p.drawRect(QRectF(s * (0.14 + i * 0.155), s * 0.72, s * 0.08, s * 0.06));
        }
        QLinearGradient frame(0, s * 0.32, 0, s * 0.68);
        frame.setColorAt(0, Teal);
        frame.setColorAt(1, Indigo);
        p.setBrush(frame);
        p.drawRect(QRectF(s * 0.14, s * 0.32, s * 0.72, s * 0.36));
        drawSparkle(p, QPointF(s * 0.5, s * 0.5), s * 0.14, Amber);
    } else { // Sunflower
        p.setBrush(QColor(0x7c, 0xc5, 0x6a));
        p.drawEllipse(box);
        p.setBrush(QColor(0xff, 0xc8, 0x2e));
        // There are twelve petals at 30-degree steps. save and restore around each translate and
        // rotate keep the rotations from adding up, so each petal turns about the centre by
        // exactly i·30 degrees.
        for (int i = 0; i < 12; ++i) {
            p.save();
            p.translate(s / 2, s / 2);
            p.rotate(i * 30);
            p.drawEllipse(QPointF(0, -s * 0.26), s * 0.07, s * 0.14);
            p.restore();
        }
        p.setBrush(QColor(0x6b, 0x3e, 0x1a));
        p.drawEllipse(QPointF(s / 2, s / 2), s * 0.16, s * 0.16);
    }
    return image;
}

// Repeats drawTelevision's antenna-case arithmetic without painting, so the two must change
// together. With u = 1.88 the body is (3.76, 33.84, 180.48, 112.12) and the screen is (16.92, 47,
// 124.08, 85.8). toAlignedRect then widens that to the smallest whole-pixel rectangle around it.
QRect televisionScreen()
{
    // Must match what drawTelevision makes of QRectF(0, 0, 188, 161).
    const qreal u = 188 / 100.0;
    const QRectF body(2 * u, 18 * u, 188 - 4 * u, 161 - 26 * u);
    return QRectF(body.left() + 7 * u, body.top() + 7 * u, body.width() - 30 * u, body.height() - 14 * u)
        .toAlignedRect();
}

QPixmap television()
{
    QImage image = canvas(188, 161);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF screen = drawTelevision(p, QRectF(0, 0, 188, 161));
    // The clip stays on for the rest of this painter's life. That is harmless here because the
    // sparkle is the last thing drawn.
    p.setClipRect(screen.adjusted(2, 2, -2, -2));
    drawSparkle(p, screen.center(), 14, QColor(255, 255, 255, 200));
    return QPixmap::fromImage(image);
}

QPixmap aboutPicture()
{
    // The image is not cleared first, because drawNightSky fills the whole 402 x 251 area.
    QImage image(402, 251, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawNightSky(p, QRectF(0, 0, 402, 251), 7, 90);
    // Hills.
    QPainterPath hills;
    // The hill silhouette runs across the picture from y 215 on the left to 192 on the right, then
    // closes along the bottom edge.
    hills.moveTo(0, 215);
    hills.cubicTo(90, 180, 170, 235, 260, 205);
    hills.cubicTo(320, 186, 370, 200, 402, 192);
    hills.lineTo(402, 251);
    hills.lineTo(0, 251);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x17, 0x14, 0x3a));
    p.drawPath(hills);
    // For this 130-wide television, u = 1.3. save and restore limit the screen clip to the inner
    // sparkle, so the two sparkles after it can be drawn in the open sky.
    const QRectF screen = drawTelevision(p, QRectF(250, 58, 130, 112));
    p.save();
    p.setClipRect(screen.adjusted(2, 2, -2, -2));
    drawSparkle(p, screen.center(), 20, Amber);
    p.restore();
    drawSparkle(p, QPointF(372, 40), 9, Qt::white);
    drawSparkle(p, QPointF(226, 34), 5, Amber);

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    // The program name is drawn twice: first in translucent black offset by (2, 2) as a shadow,
    // then in white on top.
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(QPointF(26, 96), QStringLiteral("Glimmora"));
    p.setPen(Qt::white);
    p.drawText(QPointF(24, 94), QStringLiteral("Glimmora"));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(Amber);
    p.drawText(QPointF(26, 58), QStringLiteral("Quorvex"));
    p.setPen(QColor(0xe8, 0xe4, 0xff));
    p.drawText(QPointF(26, 122), QStringLiteral("Your Flash movies,"));
    p.drawText(QPointF(26, 140), QStringLiteral("shining as screen savers."));
    p.setPen(QColor(255, 255, 255, 60));
    // The pen from the last text is 1 pixel wide. The half-pixel offset puts that antialiased line
    // on whole pixels along the image edge.
    p.drawRect(QRectF(0.5, 0.5, 401, 250));
    return QPixmap::fromImage(image);
}

QPixmap pageHeading(int page)
{
    QImage image = canvas(48, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 48, 48);
    bg.setColorAt(0, Violet);
    bg.setColorAt(1, Night);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 10, 10);
    // Line art uses a white round pen. drawSparkle switches the pen off, so in case 2 the
    // rectangle is drawn before the sparkle.
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (page) {
    case 1: // information
        p.drawEllipse(QPointF(24, 24), 13, 13);
        p.drawLine(QPointF(24, 22), QPointF(24, 31));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(24, 16.5), 1, 1);
        break;
    case 2: { // load Flash: film frame with a sparkle
        p.drawRoundedRect(QRectF(10, 13, 28, 22), 3, 3);
        drawSparkle(p, QPointF(24, 24), 7, Amber);
        break;
    }
    case 3: // options: sliders
        for (int i = 0; i < 3; ++i) {
            // The pen is set again on every pass because the knob drawn at the end of the previous
            // pass switched it off. Knobs land at x = 16, 25 and 34, since (i·9) mod 20 gives 0, 9
            // and 18.
            p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(12, 14 + i * 10), QPointF(36, 14 + i * 10));
            p.setPen(Qt::NoPen);
            p.setBrush(Amber);
            p.drawEllipse(QPointF(16 + ((i * 9) % 20), 14 + i * 10), 4, 4);
        }
        break;
    case 4: { // preview window: little television
        // This is a small television without an antenna at u = 0.34. Its screen is not used.
        const QRectF screen = drawTelevision(p, QRectF(7, 7, 34, 32), false);
        Q_UNUSED(screen);
        break;
    }
    case 5: // settings window: a dialog
        p.drawRoundedRect(QRectF(10, 11, 28, 26), 3, 3);
        p.drawLine(QPointF(10, 18), QPointF(38, 18));
        p.setPen(QPen(Amber, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 25), QPointF(27, 25));
        p.drawLine(QPointF(15, 31), QPointF(32, 31));
        break;
    case 6: // installer: a box
        p.drawPolygon(QPolygonF({QPointF(10, 18), QPointF(24, 11), QPointF(38, 18), QPointF(24, 25)}));
        p.drawLine(QPointF(10, 18), QPointF(10, 31));
        p.drawLine(QPointF(38, 18), QPointF(38, 31));
        p.drawLine(QPointF(24, 25), QPointF(24, 38));
        p.drawLine(QPointF(10, 31), QPointF(24, 38));
        p.drawLine(QPointF(38, 31), QPointF(24, 38));
        break;
    // The default draws page 7 and also any number outside 1 to 6.
    default: // build output: a sparkle leaving a box
        p.drawRoundedRect(QRectF(11, 22, 26, 16), 3, 3);
        drawSparkle(p, QPointF(24, 15), 9, Amber);
        break;
    }
    return QPixmap::fromImage(image);
}

QIcon toolIcon(const QString &name)
{
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen ink(Night, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(ink);
    // Any name not matched by the branches below draws the install box.
    if (name == QLatin1String("new")) {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(5, 2.5), QPointF(14, 2.5), QPointF(19, 7.5), QPointF(19, 21.5),
                                 QPointF(5, 21.5)}));
        drawSparkle(p, QPointF(16, 17), 6, Amber);
    } else if (name == QLatin1String("save")) {
        p.setBrush(Violet);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2.5, 2.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 6));
        p.setBrush(QColor(0xe8, 0xe6, 0xf6));
        p.drawRect(QRectF(6, 13, 12, 8));
    } else if (name == QLatin1String("open")) {
        p.setBrush(QColor(0xff, 0xd2, 0x7a));
        p.drawPolygon(QPolygonF({QPointF(2.5, 6), QPointF(9, 6), QPointF(11, 8), QPointF(19, 8), QPointF(19, 19.5),
                                 QPointF(2.5, 19.5)}));
        p.setBrush(Amber);
        p.drawPolygon(QPolygonF({QPointF(5, 11), QPointF(22, 11), QPointF(19, 19.5), QPointF(2.5, 19.5)}));
    } else if (name == QLatin1String("preview")) {
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(2.5, 3.5, 19, 16), 2, 2);
        p.setBrush(Violet);
        p.drawRect(QRectF(2.5, 3.5, 19, 4));
        p.setPen(QPen(Teal, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        p.setPen(QPen(Amber, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 16), QPointF(14, 16));
    } else if (name == QLatin1String("fullscreen")) {
        p.setBrush(Night);
        p.drawRoundedRect(QRectF(2.5, 4.5, 19, 14), 2, 2);
        drawSparkle(p, QPointF(12, 11.5), 5, Amber);
        // drawSparkle left the pen switched off, so the ink pen is set again before the stand
        // line.
        p.setPen(ink);
        p.drawLine(QPointF(8, 21.5), QPointF(16, 21.5));
    } else if (name == QLatin1String("build")) {
        p.setBrush(Teal);
        p.drawRoundedRect(QRectF(3, 11, 18, 10), 2, 2);
        drawSparkle(p, QPointF(12, 7), 6.5, Amber);
    } else { // install
        p.setBrush(QColor(0xd8, 0xb0, 0x7a));
        p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(12, 3.5), QPointF(21, 8), QPointF(21, 18), QPointF(12, 22.5),
                                 QPointF(3, 18)}));
        p.drawLine(QPointF(3, 8), QPointF(12, 12.5));
        p.drawLine(QPointF(21, 8), QPointF(12, 12.5));
        p.drawLine(QPointF(12, 12.5), QPointF(12, 22.5));
        p.setPen(QPen(Violet, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7.5, 10.5), QPointF(16.5, 6));
    }
    // Ends the painter so the drawing is complete before the image is turned into a pixmap and
    // copied.
    p.end();
    QIcon icon(QPixmap::fromImage(image));
    // A faded copy for disabled buttons keeps the drawing recognisable.
    QImage faded = image;
    QPainter f(&faded);
    // DestinationIn keeps each pixel scaled by the fill's alpha of 90/255, so an opaque pixel
    // keeps about 35% of its coverage. Because the format is premultiplied, its colour components
    // are scaled along with it.
    f.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    f.fillRect(faded.rect(), QColor(0, 0, 0, 90));
    f.end();
    icon.addPixmap(QPixmap::fromImage(faded), QIcon::Disabled);
    return icon;
}

QIcon titleButtonIcon(const QString &name)
{
    QIcon icon;
    // The first pass draws the Normal picture and the second the Active, hovered one, which is
    // lighter by 130%. "exit" is red and every other name is violet.
    for (int hovered = 0; hovered < 2; ++hovered) {
        QImage image = canvas(22, 18);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QColor face = name == QLatin1String("exit") ? QColor(0xd9, 0x4a, 0x5a) : Violet;
        if (hovered)
            face = face.lighter(130);
        QLinearGradient g(0, 0, 0, 18);
        g.setColorAt(0, face.lighter(135));
        g.setColorAt(1, face.darker(120));
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, 21, 17), 4, 4);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        if (name == QLatin1String("exit")) {
            p.drawLine(QPointF(7.5, 5.5), QPointF(14.5, 12.5));
            p.drawLine(QPointF(14.5, 5.5), QPointF(7.5, 12.5));
        } else if (name == QLatin1String("min")) {
            p.drawLine(QPointF(7, 12.5), QPointF(15, 12.5));
        } else if (name == QLatin1String("help")) {
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(12);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(0, 0, 22, 18), Qt::AlignCenter, QStringLiteral("?"));
        } else { // about: the program's sparkle
            p.setPen(Qt::NoPen);
            drawSparkle(p, QPointF(11, 9), 6, Amber);
        }
        p.end();
        icon.addPixmap(QPixmap::fromImage(image), hovered ? QIcon::Active : QIcon::Normal);
    }
    return icon;
}

QPixmap titleBar(QSize size)
{
    // The image is not cleared, because the first fillRect covers it entirely. The gloss is then
    // laid over it from top to bottom.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, Night);
    g.setColorAt(0.55, Indigo);
    g.setColorAt(1, Violet);
    p.fillRect(image.rect(), g);
    QLinearGradient gloss(0, 0, 0, size.height());
    gloss.setColorAt(0, QColor(255, 255, 255, 60));
    gloss.setColorAt(0.5, QColor(255, 255, 255, 10));
    gloss.setColorAt(1, QColor(0, 0, 0, 40));
    p.fillRect(image.rect(), gloss);
    // The fixed seed keeps the sparkles in the same places each time. There is one per 40 pixels
    // of width (20 at 800 wide). They sit between 35% and 95% of the width and between 3 pixels
    // from the top and 3 from the bottom, with radius 1 to 3.
    QRandomGenerator rng(3);
    for (int i = 0; i < size.width() / 40; ++i)
        drawSparkle(p, QPointF(size.width() * 0.35 + rng.bounded(size.width() * 0.6), 3 + rng.bounded(size.height() - 6)),
                    1 + rng.bounded(2.0), QColor(255, 255, 255, 120));
    return QPixmap::fromImage(image);
}

QPixmap leftColumn(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A night-sky banner on top with the program's television.
    const QRectF banner(0, 0, size.width(), 84);
    // The banner is 84 pixels tall with 30 stars from seed 11. The white wave below then cuts a
    // curved lower edge into it between y 70 and 90.
    drawNightSky(p, banner, 11, 30);
    QPainterPath wave;
    wave.moveTo(0, 70);
    wave.cubicTo(50, 92, 110, 60, size.width(), 80);
    wave.lineTo(size.width(), 90);
    wave.lineTo(0, 90);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(wave);
    // The television sits at the banner's left with its sparkle clipped 1 pixel inside the screen.
    // The name is drawn at x = 80, to its right.
    const QRectF screen = drawTelevision(p, QRectF(12, 6, 62, 56));
    p.save();
    p.setClipRect(screen.adjusted(1, 1, -1, -1));
    drawSparkle(p, screen.center(), 8, Amber);
    p.restore();
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QPointF(80, 38), QStringLiteral("Glimmora"));
    // The track the arrow runs along.
    p.setPen(QPen(QColor(0xe2, 0xe0, 0xf0), 2));
    // The track runs from y = 100 to 96 + 6·40 + 26 = 362.
    p.drawLine(QPointF(14, 100), QPointF(14, 96 + 6 * 40 + 26));
    // A soft edge towards the page area.
    QLinearGradient edge(size.width() - 8, 0, size.width(), 0);
    edge.setColorAt(0, QColor(0, 0, 0, 0));
    edge.setColorAt(1, QColor(0, 0, 0, 40));
    // The shadow covers the rightmost 8 pixels, going from clear to alpha 40 at the edge.
    p.fillRect(QRectF(size.width() - 8, 0, 8, size.height()), edge);
    // A last sparkle at the foot.
    drawSparkle(p, QPointF(size.width() / 2.0, size.height() - 26), 7, QColor(0xe2, 0xe0, 0xf0));
    return QPixmap::fromImage(image);
}

QPixmap pageArrow()
{
    // A right-pointing triangle on a 14 x 22 canvas, shaded from light amber on the left to orange
    // on the right.
    QImage image = canvas(14, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 14, 0);
    g.setColorAt(0, Amber.lighter(120));
    g.setColorAt(1, QColor(0xf0, 0x7a, 0x1a));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPolygon(QPolygonF({QPointF(1, 2), QPointF(13, 11), QPointF(1, 20)}));
    return QPixmap::fromImage(image);
}

QPixmap dockPicture()
{
    // The full television picture is drawn at 35% opacity on a transparent canvas of the same 188
    // x 161 size.
    QImage image = canvas(188, 161);
    QPainter p(&image);
    p.setOpacity(0.35);
    p.drawPixmap(0, 0, television());
    return QPixmap::fromImage(image);
}

int seedStockIcons(const QString &folder)
{
    // mkpath creates the folder and any missing parents.
    QDir().mkpath(folder);
    int written = 0;
    for (const QString &name : stockIconNames()) {
        const QString path = QDir(folder).filePath(name + QStringLiteral(".ico"));
        // Files that already exist are left as they are and are not counted.
        if (QFileInfo::exists(path))
            continue;
        // Each icon is drawn at 32 pixels and converted to non-premultiplied ARGB32 before saving
        // as ICO. A save that fails, for example when no ICO writer is available, is not counted.
        if (stockIcon(name, 32).convertToFormat(QImage::Format_ARGB32).save(path, "ICO"))
            ++written;
    }
    return written;
}

} // namespace maker::artwork
