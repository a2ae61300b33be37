/*
 * Paints the maker's page artwork in code: the two media-list entry pictures, a thumbnail frame,
 * the media toolbar icons and the close and preview glyphs, from one small set of colours. It also
 * draws six grey stock masks by name, and seedStockMasks writes them into a folder as JPEG files.
 * Each function paints onto a fresh QImage and converts it at the end.
 */
#include "PageArt.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace maker::pageart {

namespace {

const QColor Night(0x1b, 0x1f, 0x4b);
const QColor Indigo(0x3a, 0x2f, 0x8f);
const QColor Violet(0x6d, 0x4a, 0xc4);
const QColor Amber(0xff, 0xb4, 0x3a);
const QColor Paper(0xf4, 0xf1, 0xea);

// A 64 by 48 rounded card with an amber border, holding a film strip and play triangle for video
// and the star below otherwise.
QPixmap entryImage(bool video)
{
    QImage img(64, 48, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 48);
    g.setColorAt(0, Violet);
    g.setColorAt(1, Night);
    p.setPen(QPen(Amber, 1.5));
    p.setBrush(g);
    // The 2.5 inset keeps the whole 1.5-pixel border inside the image.
    p.drawRoundedRect(QRectF(2.5, 2.5, 59, 43), 6, 6);
    if (video) {
        // A strip of film with a play triangle.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        // Holes at x = 8, 16, up to 56: seven along the top edge and seven along the bottom.
        for (int x = 8; x < 58; x += 8) {
            p.drawRect(x, 7, 4, 4);
            p.drawRect(x, 37, 4, 4);
        }
        p.setBrush(Amber);
        QPolygonF tri;
        tri << QPointF(26, 15) << QPointF(42, 24) << QPointF(26, 33);
        p.drawPolygon(tri);
    } else {
        // A spark: the maker's sign for Flash movies.
        QPainterPath star;
        const QPointF c(32, 24);
        // Eight vertices alternating radius 15 and 5, starting at the top (angle -90 degrees, the
        // point (32, 9)), give four points.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4 - M_PI / 2;
            const double r = (i % 2) ? 5 : 15;
            const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Amber);
        p.drawPath(star);
    }
    return QPixmap::fromImage(img);
}

QImage glyphCanvas(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

} // namespace

QImage thumbnailFrame()
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(ThumbnailTransparent);
    QPainter p(&img);
    p.setPen(QPen(QColor(0x9a, 0x9e, 0xb0), 1));
    p.setBrush(QColor(0x30, 0x33, 0x48));
    // With a one-pixel pen the outline takes the outer row and column of pixels, so frame and dark
    // fill cover the whole 64 by 48 image.
    p.drawRect(0, 0, 63, 47);
    return img;
}

QPixmap flashEntryImage() { return entryImage(false); }
QPixmap videoEntryImage() { return entryImage(true); }

// The names drawn are "add", "remove", "up" and "down"; any other name draws the preview screen.
QIcon mediaToolIcon(const QString &name)
{
    QImage img = glyphCanvas(24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Night, 1.2));
    if (name == QLatin1String("add")) {
        p.setBrush(Paper);
        p.drawRect(QRectF(4.5, 3.5, 12, 16));
        p.setPen(QPen(QColor(0x2e, 0x9e, 0x4f), 3));
        p.drawLine(QPointF(17, 12), QPointF(17, 22));
        p.drawLine(QPointF(12, 17), QPointF(22, 17));
    } else if (name == QLatin1String("remove")) {
        p.setBrush(Paper);
        p.drawRect(QRectF(4.5, 3.5, 12, 16));
        p.setPen(QPen(QColor(0xc8, 0x32, 0x32), 3));
        p.drawLine(QPointF(12, 13), QPointF(21, 22));
        p.drawLine(QPointF(21, 13), QPointF(12, 22));
    } else if (name == QLatin1String("up") || name == QLatin1String("down")) {
        QPolygonF arrow;
        arrow << QPointF(12, 3) << QPointF(21, 13) << QPointF(15, 13) << QPointF(15, 21) << QPointF(9, 21)
              << QPointF(9, 13) << QPointF(3, 13);
        if (name == QLatin1String("down")) {
            // Maps y to 24 - y, so the arrow's tip at (12, 3) lands at (12, 21).
            QTransform flip(1, 0, 0, -1, 0, 24);
            arrow = flip.map(arrow);
        }
        p.setBrush(Indigo);
        p.drawPolygon(arrow);
    } else { // preview
        p.setBrush(Night);
        p.drawRoundedRect(QRectF(2.5, 4.5, 19, 14), 2, 2);
        p.setBrush(Amber);
        p.setPen(Qt::NoPen);
        QPolygonF tri;
        tri << QPointF(10, 8) << QPointF(16, 11.5) << QPointF(10, 15);
        p.drawPolygon(tri);
        p.setPen(QPen(Night, 1.2));
        p.drawLine(QPointF(8, 21), QPointF(16, 21));
    }
    p.end();
    return QIcon(QPixmap::fromImage(img));
}

QPixmap closeGlyph(bool pressed)
{
    QImage img = glyphCanvas(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(pressed ? QColor(0x90, 0x20, 0x20) : QColor(0xc8, 0x32, 0x32));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    p.end();
    return QPixmap::fromImage(img);
}

QPixmap previewGlyph()
{
    // The 24-pixel preview icon, scaled down to 16 by 16 by QIcon.
    return mediaToolIcon(QStringLiteral("preview")).pixmap(QSize(16, 16));
}

QStringList stockMaskNames()
{
    // seedStockMasks writes them in this order; stockMask draws the Star for any name not among
    // the first five.
    return {QStringLiteral("Circle"), QStringLiteral("Diamond"), QStringLiteral("Blinds"),
            QStringLiteral("Checker"), QStringLiteral("Sweep"), QStringLiteral("Star")};
}

QImage stockMask(const QString &name, QSize size)
{
    // Masks are grey on black; rad is half the diagonal, so for 640 by 480 it is 400 and the
    // Circle gradient reaches black only at the corners.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    const QPointF c = r.center();
    const double rad = std::hypot(r.width(), r.height()) / 2;
    if (name == QLatin1String("Circle")) {
        QRadialGradient g(c, rad);
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, Qt::black);
        p.fillRect(r, g);
    } else if (name == QLatin1String("Diamond")) {
        // Grey falls off with the taxicab distance from the centre.
        for (int y = 0; y < size.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                // d is 0 at the centre, 1 at the middle of each edge and 2 at the corners, so the
                // grey is 255, 127 and 0 there.
                const double d = std::abs(x - c.x()) / c.x() + std::abs(y - c.y()) / c.y();
                const int v = std::clamp(int(255 * (1 - d / 2)), 0, 255);
                row[x] = qRgb(v, v, v);
            }
        }
    } else if (name == QLatin1String("Blinds")) {
        // Eight bands, each from white at its top to black at its bottom.
        const int slats = 8;
        const double h = r.height() / slats;
        for (int i = 0; i < slats; ++i) {
            QLinearGradient g(0, i * h, 0, (i + 1) * h);
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, Qt::black);
            p.fillRect(QRectF(0, i * h, r.width(), h), g);
        }
    } else if (name == QLatin1String("Checker")) {
        const int cells = 8;
        const double w = r.width() / cells, h = r.height() / 6;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < cells; ++x) {
                // An 8 by 6 grid: cells with odd x + y are white, the others grey from 96 to 176,
                // e.g. cell (0, 0) is 96 and (1, 1) is 96 + 20 × 4 = 176.
                const int v = ((x + y) % 2) ? 255 : 96 + 20 * ((x * 3 + y) % 5);
                p.fillRect(QRectF(x * w, y * h, w, h), QColor(v, v, v));
            }
    } else if (name == QLatin1String("Sweep")) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, Qt::black);
        p.fillRect(r, g);
    } else { // Star
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            const double a = i * M_PI / 5 - M_PI / 2;
            // Ten vertices alternating 0.7 and 0.25 of rad make a five-pointed star; outside it
            // the image stays black.
            const double rr = (i % 2) ? rad * 0.25 : rad * 0.7;
            const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        QRadialGradient g(c, rad * 0.7);
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(60, 60, 60));
        p.setBrush(g);
        p.drawPath(star);
    }
    p.end();
    return img;
}

int seedStockMasks(const QString &folder)
{
    QDir().mkpath(folder);
    int written = 0;
    for (const QString &name : stockMaskNames()) {
        const QString file = QDir(folder).filePath(name + QStringLiteral(".jpg"));
        // A mask already on disk is never overwritten and is not counted.
        if (QFileInfo::exists(file))
            continue;
        // Saved as 8-bit grey JPEG at quality 92; a failed save is not counted.
        if (stockMask(name).convertToFormat(QImage::Format_Grayscale8).save(file, "JPG", 92))
            ++written;
    }
    return written;
}

} // namespace maker::pageart
