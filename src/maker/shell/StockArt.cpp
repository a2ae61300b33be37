/*
 * Draws the stock window skins and pictures with QPainter instead of loading them from files. Two
 * tables pair each display name with a drawing function. names() lists the names in table order,
 * and draw() runs the function whose name matches exactly. Skins go through skinFromShape, which
 * paints a face clipped to an outline, strokes that outline and flattens the result to an opaque
 * bitmap: pixels outside become the cut-away colour, and no pixel inside ever has that colour.
 * Every random placement uses a fixed seed, so each call gives the same image.
 */
#include "StockArt.h"

#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

#include <algorithm>
#include <functional>

namespace maker::stockart {

namespace {

using namespace artwork::palette;

// A four-pointed star with a soft halo.
void star(QPainter &p, QPointF c, qreal r, QColor color)
{
    // The halo reaches 1.6 times the star's radius, with alpha 90 at the centre fading to 0 at its
    // rim; r = 10 gives a halo of radius 16.
    QRadialGradient halo(c, r * 1.6);
    QColor glow = color;
    glow.setAlpha(90);
    halo.setColorAt(0, glow);
    glow.setAlpha(0);
    halo.setColorAt(1, glow);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(c, r * 1.6, r * 1.6);
    QPainterPath path;
    // w is how far each curve's control point sits from the centre, which pinches the sides into
    // thin points; r = 10 gives w = 1.2.
    const qreal w = r * 0.12;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c.x() + w, c.y() - w, c.x() + r, c.y());
    path.quadTo(c.x() + w, c.y() + w, c.x(), c.y() + r);
    path.quadTo(c.x() - w, c.y() + w, c.x() - r, c.y());
    path.quadTo(c.x() - w, c.y() - w, c.x(), c.y() - r);
    p.setBrush(color);
    p.drawPath(path);
}

// Small stars scattered over rect by a fixed seed, so every build draws the same.
void starField(QPainter &p, const QRectF &rect, int count, quint32 seed)
{
    // A seeded generator repeats the same sequence, so the same seed always gives the same stars.
    QRandomGenerator random(seed);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF c(rect.left() + random.bounded(rect.width()), rect.top() + random.bounded(rect.height()));
        // Grey-blue levels run from 170 to 254 with blue at full, and alpha runs from 120 to 254.
        const int light = 170 + random.bounded(85);
        p.setBrush(QColor(light, light, 255, 120 + random.bounded(135)));
        const qreal r = 0.6 + random.bounded(1.4);
        p.drawEllipse(c, r, r);
    }
}

// The skin's outline with its face painted by `face`; anti-aliased inside,
// hard at the edge: outside pixels become pure white, inside ones never are.
QImage skinFromShape(const QPainterPath &outline, const std::function<void(QPainter &)> &face)
{
    // Starts fully transparent, so anything the face and border leave unpainted ends up cut away.
    QImage art(SkinWidth, SkinHeight, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    {
        QPainter p(&art);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(outline);
        face(p);
        // The border is drawn without the clip so that the outer half of the 3 px stroke is kept
        // as well.
        p.setClipping(false);
        p.setPen(QPen(QColor(0x14, 0x12, 0x36), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
    }
    QImage skin(SkinWidth, SkinHeight, QImage::Format_RGB32);
    for (int y = 0; y < SkinHeight; ++y)
        for (int x = 0; x < SkinWidth; ++x) {
            const QRgb pixel = art.pixel(x, y);
            QRgb out = SkinCutAway.rgb();
            // Hard edge: a pixel at least half opaque is kept, and anything fainter becomes the
            // cut-away colour.
            if (qAlpha(pixel) >= 128) {
                const QColor c = QColor::fromRgba(pixel);
                // Capping blue at 0xfe turns a painted white (255,255,255) into (255,255,254), so
                // no pixel inside the outline matches the cut-away white.
                out = qRgb(c.red(), c.green(), std::min(c.blue(), 0xfe)); // never the cut-away white
            }
            skin.setPixel(x, y, out);
        }
    return skin;
}

// The area every skin keeps free for the settings: a pale card.
void card(QPainter &p, const QRectF &r, qreal radius)
{
    p.setPen(QPen(QColor(0x2c, 0x23, 0x6a, 120), 1.5));
    p.setBrush(QColor(0xf2, 0xf0, 0xfa));
    p.drawRoundedRect(r, radius, radius);
}

QImage skinNightPanel()
{
    QPainterPath outline;
    // Inset 4 px so the border stroke stays inside the bitmap.
    outline.addRoundedRect(QRectF(4, 4, SkinWidth - 8, SkinHeight - 8), 26, 26);
    return skinFromShape(outline, [](QPainter &p) {
        QLinearGradient sky(0, 0, 0, SkinHeight);
        sky.setColorAt(0, Night);
        sky.setColorAt(1, Indigo);
        p.fillRect(QRect(0, 0, SkinWidth, SkinHeight), sky);
        // A 40 px band of stars across the top, drawn with seed 7.
        starField(p, QRectF(10, 8, SkinWidth - 20, 40), 40, 7);
        star(p, QPointF(SkinWidth - 40, 26), 10, Amber);
        // Leaves 22 px on each side: a card 276×164 starting at y 54.
        card(p, QRectF(22, 54, SkinWidth - 44, SkinHeight - 76), 12);
    });
}

QImage skinLagoonOval()
{
    QPainterPath outline;
    outline.addEllipse(QRectF(4, 4, SkinWidth - 8, SkinHeight - 8));
    return skinFromShape(outline, [](QPainter &p) {
        // Brightest at 30% of the height, with a radius of 0.7 × 320 = 224.
        QRadialGradient water(QPointF(SkinWidth / 2.0, SkinHeight * 0.3), SkinWidth * 0.7);
        water.setColorAt(0, QColor(0x7f, 0xe0, 0xe6));
        water.setColorAt(0.6, Teal);
        water.setColorAt(1, QColor(0x0c, 0x3c, 0x5c));
        p.fillRect(QRect(0, 0, SkinWidth, SkinHeight), water);
        p.setPen(QPen(QColor(255, 255, 255, 80), 3));
        for (int i = 0; i < 4; ++i) {
            QPainterPath wave;
            // Four wave lines, the first at 78% of the height (187.2) and the others 12 px apart.
            const qreal y = SkinHeight * 0.78 + i * 12;
            wave.moveTo(0, y);
            // Each 40 px step adds a crest 6 px up and a trough 6 px down. The last step starts at
            // x = 320 and runs to 360, and the clip cuts off what lies outside.
            for (int x = 0; x <= SkinWidth; x += 40)
                wave.quadTo(x + 10, y - 6, x + 20, y), wave.quadTo(x + 30, y + 6, x + 40, y);
            p.drawPath(wave);
        }
        // A 200×130 card at (60,50), small enough to sit inside the oval.
        card(p, QRectF(60, 50, SkinWidth - 120, SkinHeight - 110), 16);
    });
}

QImage skinTelevision()
{
    QPainterPath outline;
    // The cabinet runs from y 20 to 226, and the feet from 220 to 236.
    outline.addRoundedRect(QRectF(6, 20, SkinWidth - 12, SkinHeight - 34), 30, 30);
    outline.addRect(QRectF(60, SkinHeight - 20, 40, 16));
    outline.addRect(QRectF(SkinWidth - 100, SkinHeight - 20, 40, 16));
    // The path fills odd-even, so the overlapping strip where the feet meet the body would be a
    // hole; simplified merges the pieces into one outline.
    outline = outline.simplified();
    return skinFromShape(outline, [](QPainter &p) {
        QLinearGradient cabinet(0, 0, 0, SkinHeight);
        cabinet.setColorAt(0, QColor(0x5c, 0x4b, 0xb0));
        cabinet.setColorAt(1, QColor(0x2c, 0x23, 0x6a));
        p.fillRect(QRect(0, 0, SkinWidth, SkinHeight), cabinet);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 2; ++i) {
            // Two knobs 36 px from the right edge, at y 80 and 130.
            QRadialGradient knob(QPointF(SkinWidth - 36, 80 + i * 50), 14);
            knob.setColorAt(0, Amber);
            knob.setColorAt(1, QColor(0x8a, 0x4a, 0x10));
            p.setBrush(knob);
            p.drawEllipse(QPointF(SkinWidth - 36, 80 + i * 50), 12, 12);
        }
        // The card is SkinWidth − 90 = 230 wide, which leaves the right-hand strip to the knobs.
        card(p, QRectF(24, 38, SkinWidth - 90, SkinHeight - 76), 18);
    });
}

QImage pictureNightSky()
{
    QImage image(PictureWidth, PictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, PictureHeight);
    sky.setColorAt(0, QColor(0x07, 0x08, 0x24));
    sky.setColorAt(0.7, Indigo);
    sky.setColorAt(1, Violet);
    p.fillRect(image.rect(), sky);
    // Stars fill only the top 70%, above the hills.
    starField(p, QRectF(0, 0, PictureWidth, PictureHeight * 0.7), 260, 11);
    p.setBrush(QColor(0xff, 0xf1, 0xc0));
    p.drawEllipse(QPointF(470, 120), 46, 46);
    p.setBrush(QColor(0x0e, 0x10, 0x30));
    QPainterPath hills;
    hills.moveTo(0, PictureHeight);
    hills.lineTo(0, 380);
    // The hill silhouette is closed along the bottom edge, so it fills down to the image's edge.
    hills.cubicTo(160, 320, 260, 420, 400, 360);
    hills.cubicTo(500, 320, 580, 350, PictureWidth, 330);
    hills.lineTo(PictureWidth, PictureHeight);
    p.drawPath(hills);
    star(p, QPointF(140, 90), 14, Amber);
    return image;
}

QImage pictureSunrise()
{
    QImage image(PictureWidth, PictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, PictureHeight);
    sky.setColorAt(0, QColor(0x3a, 0x2f, 0x8f));
    sky.setColorAt(0.45, QColor(0xf0, 0x7a, 0x5a));
    sky.setColorAt(0.7, QColor(0xff, 0xc8, 0x6a));
    p.fillRect(image.rect(), sky);
    // The sun is centred at (320,330) and fades to fully transparent at a radius of 120.
    QRadialGradient sun(QPointF(PictureWidth / 2.0, 330), 120);
    sun.setColorAt(0, QColor(0xff, 0xf4, 0xc8));
    sun.setColorAt(0.5, QColor(0xff, 0xd0, 0x60));
    sun.setColorAt(1, QColor(0xff, 0xb4, 0x3a, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(PictureWidth / 2.0, 330), 120, 120);
    const QColor layers[3] = {QColor(0x8a, 0x4a, 0x7a), QColor(0x5a, 0x2e, 0x6a), QColor(0x2c, 0x1a, 0x48)};
    for (int i = 0; i < 3; ++i) {
        QPainterPath hill;
        // Hill bases at 320, 375 and 430; each hill is painted over the last, so the darker layers
        // lie in front.
        const qreal base = 320 + i * 55;
        hill.moveTo(0, PictureHeight);
        hill.lineTo(0, base);
        hill.cubicTo(PictureWidth * 0.3, base - 70 + i * 20, PictureWidth * 0.6, base + 40, PictureWidth, base - 30);
        hill.lineTo(PictureWidth, PictureHeight);
        p.setBrush(layers[i]);
        p.drawPath(hill);
    }
    return image;
}

QImage pictureOcean()
{
    QImage image(PictureWidth, PictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient water(0, 0, 0, PictureHeight);
    water.setColorAt(0, QColor(0x8f, 0xe8, 0xee));
    water.setColorAt(0.5, Teal);
    water.setColorAt(1, QColor(0x06, 0x2a, 0x46));
    p.fillRect(image.rect(), water);
    // Light rays from the surface.
    for (int i = 0; i < 6; ++i) {
        QLinearGradient ray(0, 0, 0, PictureHeight);
        ray.setColorAt(0, QColor(255, 255, 255, 70));
        ray.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(ray);
        // Rays start at x 60 and are 100 px apart. Each is 40 px wide at the top and 70 px at the
        // bottom, leaning right.
        const qreal x = 60 + i * 100;
        p.drawPolygon(QPolygonF({QPointF(x, 0), QPointF(x + 40, 0), QPointF(x + 90, PictureHeight),
                                 QPointF(x + 20, PictureHeight)}));
    }
    // Seed 5 fixes where the bubbles fall.
    QRandomGenerator random(5);
    for (int i = 0; i < 40; ++i) {
        const QPointF c(random.bounded(PictureWidth), random.bounded(PictureHeight));
        const qreal r = 2 + random.bounded(6.0);
        p.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(c, r, r);
    }
    // Two fish.
    for (const auto &[at, scale] : {std::pair{QPointF(200, 260), 1.6}, std::pair{QPointF(460, 340), 1.0}}) {
        // save and restore keep one fish's translate and scale from adding to the next; the first
        // fish is drawn 1.6 times larger at (200,260).
        p.save();
        p.translate(at);
        p.scale(scale, scale);
        QPainterPath fish;
        fish.moveTo(-50, 0);
        fish.quadTo(0, -34, 40, 0);
        fish.quadTo(0, 34, -50, 0);
        // The tail is a separate triangle whose tip overlaps the body near x 36–40.
        fish.moveTo(36, 0);
        fish.lineTo(64, -22);
        fish.lineTo(64, 22);
        fish.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawPath(fish);
        p.setBrush(Night);
        p.drawEllipse(QPointF(-30, -4), 4, 4);
        p.restore();
    }
    return image;
}

QImage pictureAurora()
{
    QImage image(PictureWidth, PictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    image.fill(QColor(0x05, 0x0a, 0x1e));
    starField(p, QRectF(0, 0, PictureWidth, PictureHeight), 200, 23);
    const QColor bands[3] = {QColor(0x3c, 0xf0, 0xa0), Teal, Violet};
    for (int i = 0; i < 3; ++i) {
        QPainterPath band;
        // Band tops at 90, 150 and 210; each band is drawn over the one before.
        const qreal top = 90 + i * 60;
        band.moveTo(0, top + 60);
        band.cubicTo(180, top - 40, 400, top + 120, PictureWidth, top);
        band.lineTo(PictureWidth, top + 90);
        band.cubicTo(400, top + 200, 180, top + 40, 0, top + 150);
        band.closeSubpath();
        // Fades from alpha 150 at the band's top to 0 at 150 px below.
        QLinearGradient g(0, top, 0, top + 150);
        QColor c = bands[i];
        c.setAlpha(150);
        g.setColorAt(0, c);
        c.setAlpha(0);
        g.setColorAt(1, c);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(band);
    }
    p.setBrush(QColor(0x02, 0x05, 0x10));
    QPainterPath ground;
    ground.moveTo(0, PictureHeight);
    ground.lineTo(0, 420);
    // Tips vary by x × 7 mod 30; for example x = 32 gives 224 mod 30 = 14, a tip at (48,394). The
    // last step starts at 640, so the last tree reaches past the right edge.
    for (int x = 0; x <= PictureWidth; x += 32) // a line of fir trees
        ground.lineTo(x + 16, 380 + (x * 7 % 30)), ground.lineTo(x + 32, 420);
    ground.lineTo(PictureWidth, PictureHeight);
    p.drawPath(ground);
    return image;
}

// A display name and the function that draws it.
struct Entry
{
    const char *name;
    QImage (*draw)();
};

// The order here is the order the name lists return.
const Entry Skins[] = {{"Night Panel", skinNightPanel}, {"Lagoon Oval", skinLagoonOval}, {"Television", skinTelevision}};
const Entry Pictures[] = {
    {"Night Sky", pictureNightSky}, {"Sunrise", pictureSunrise}, {"Ocean", pictureOcean}, {"Aurora", pictureAurora}};

template <size_t N>
QStringList names(const Entry (&entries)[N])
{
    QStringList list;
    for (const Entry &e : entries)
        list << QLatin1String(e.name);
    return list;
}

template <size_t N>
QImage draw(const Entry (&entries)[N], const QString &name)
{
    // The comparison is exact and case-sensitive, and the first match wins; an unknown name gives
    // a null QImage.
    for (const Entry &e : entries)
        if (name == QLatin1String(e.name))
            return e.draw();
    return {};
}

} // namespace

QStringList formSkinNames() { return names(Skins); }
QImage formSkin(const QString &name) { return draw(Skins, name); }
QStringList pictureNames() { return names(Pictures); }
QImage picture(const QString &name) { return draw(Pictures, name); }

} // namespace maker::stockart
