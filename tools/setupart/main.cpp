// setupart LARGE.bmp SMALL.bmp
// Draws the installer's default wizard pictures: the large one at the left of
// the installer's pages (164 x 314) and the small one in its header (55 x 55).
// A night sky over a screen that glows; no text, so no font is needed.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

const QColor kNightTop(0x0B, 0x14, 0x3C), kNightBottom(0x3A, 0x2A, 0x6E);
const QColor kGlow(0x7F, 0xD8, 0xFF), kFrame(0xE8, 0xEC, 0xF4);

void drawStars(QPainter &p, const QRect &area, int count)
{
    // A fixed pseudo-random scatter, so every build draws the same sky.
    quint32 seed = 0x2545F491u;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int x = area.left() + int(seed % quint32(area.width()));
        seed = seed * 1664525u + 1013904223u;
        const int y = area.top() + int(seed % quint32(area.height()));
        const int alpha = 120 + int(seed >> 25);
        p.setPen(QColor(255, 255, 255, std::min(alpha, 255)));
        p.drawPoint(x, y);
    }
}

// A screen with a wave of light on it, centred on `centre`, `width` wide.
void drawScreen(QPainter &p, QPointF centre, qreal width)
{
    const qreal height = width * 0.66;
    const QRectF screen(centre.x() - width / 2, centre.y() - height / 2, width, height);
    QRadialGradient halo(centre, width);
    halo.setColorAt(0, QColor(kGlow.red(), kGlow.green(), kGlow.blue(), 90));
    halo.setColorAt(1, QColor(kGlow.red(), kGlow.green(), kGlow.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, width, width);

    p.setBrush(kFrame);
    p.drawRoundedRect(screen.adjusted(-width * 0.06, -width * 0.06, width * 0.06, width * 0.06), width * 0.05,
                      width * 0.05);
    QLinearGradient face(screen.topLeft(), screen.bottomLeft());
    face.setColorAt(0, QColor(0x10, 0x30, 0x70));
    face.setColorAt(1, QColor(0x20, 0x70, 0xB0));
    p.setBrush(face);
    p.drawRect(screen);

    QPainterPath wave;
    wave.moveTo(screen.left(), screen.center().y());
    wave.cubicTo(screen.left() + width * 0.3, screen.top(), screen.left() + width * 0.6, screen.bottom(),
                 screen.right(), screen.center().y() - height * 0.15);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGlow, std::max<qreal>(1.5, width * 0.05), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(wave);

    p.setPen(Qt::NoPen);
    p.setBrush(kFrame);
    const QRectF stand(centre.x() - width * 0.08, screen.bottom() + width * 0.06, width * 0.16, height * 0.18);
    p.drawRect(stand);
    p.drawRoundedRect(QRectF(centre.x() - width * 0.25, stand.bottom(), width * 0.5, width * 0.05), 2, 2);
}

QImage picture(QSize size, qreal screenWidth, QPointF centre, int stars)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, kNightTop);
    sky.setColorAt(1, kNightBottom);
    p.fillRect(image.rect(), sky);
    drawStars(p, image.rect(), stars);
    drawScreen(p, centre, screenWidth);
    p.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: setupart LARGE.bmp SMALL.bmp\n");
        return 2;
    }
    const QImage large = picture({164, 314}, 110, {82, 200}, 90);
    const QImage small = picture({55, 55}, 34, {27.5, 25}, 12);
    if (!large.save(QString::fromLocal8Bit(argv[1]), "BMP") || !small.save(QString::fromLocal8Bit(argv[2]), "BMP")) {
        std::fprintf(stderr, "setupart: cannot write the pictures\n");
        return 1;
    }
    return 0;
}
