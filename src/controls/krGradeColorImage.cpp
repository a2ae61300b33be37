/*
 * Renders gradient patterns into an image as solid bands and polygons, each style stepping a
 * colour ramp between two packed RGB colours over up to 256 steps. FillGradient draws that image
 * at the painter's origin. TKrChargeImg keeps one cached image and rebuilds it only when its size,
 * colours or style change. It also turns mouse input into signals, counting a click when a left
 * press is released inside the control or on its edge.
 */
#include "krGradeColorImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdlib>

using ShareFontUnit::TColor;

// Multiplies in 64 bits and rounds the quotient half away from zero; a zero divisor returns -1.
// For example, MulDiv(1, 3, 2) = (3 + 1) / 2 = 2 and MulDiv(-1, 3, 2) = -2.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long num = static_cast<long long>(a) * b;
    const bool negative = (num < 0) != (c < 0);
    const long long an = std::llabs(num), ac = std::llabs(static_cast<long long>(c));
    const long long q = (an + ac / 2) / ac;
    return static_cast<int>(negative ? -q : q);
}

namespace {

// Start channels and per-channel differences; each step adds a rounded share of the differences to
// the start.
struct Ramp {
    int r0, g0, b0, dr, dg, db;

    explicit Ramp(TColor from, TColor to)
    {
        // Plain RGB: a system colour contributes only its low three bytes.
        r0 = from & 0xFF;
        g0 = (from >> 8) & 0xFF;
        b0 = (from >> 16) & 0xFF;
        dr = (to & 0xFF) - r0;
        dg = ((to >> 8) & 0xFF) - g0;
        db = ((to >> 16) & 0xFF) - b0;
    }

    // Colour of step i out of n. A pattern with no steps to spread over
    // (centre styles on a one-pixel control) shows the start colour.
    QColor at(int i, int n) const
    {
        if (n == 0)
            return QColor(r0, g0, b0);
        // With 0 <= i <= n each channel lies between its two end values, so the mask leaves it
        // unchanged, and step n gives exactly the end colour.
        return QColor((r0 + MulDiv(i, dr, n)) & 0xFF, (g0 + MulDiv(i, dg, n)) & 0xFF,
                      (b0 + MulDiv(i, db, n)) & 0xFF);
    }
};

// Filled rectangle from (x1, y1) to (x2, y2), right and bottom edges excluded.
void band(QPainter &p, int x1, int y1, int x2, int y2)
{
    if (x2 > x1 && y2 > y1)
        p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), p.brush());
}

// Diagonal band between the lines u + v = d1 and u + v = d2, where u and v
// are x and y, each possibly mirrored.
void diagonalBand(QPainter &p, double d1, double d2, bool mirrorX, bool mirrorY, int W, int H)
{
    auto pt = [&](double u, double v) {
        const int iu = int(u), iv = int(v); // truncated toward zero
        return QPoint(mirrorX ? W - 1 - iu : iu, mirrorY ? H - 1 - iv : iv);
    };
    // The quadrilateral spans the strip between the two diagonals and may reach past the image;
    // the painter clips it.
    p.drawPolygon(QPolygon{pt(d1, 0), pt(d2, 0), pt(0, d2), pt(0, d1)});
}

} // namespace

QImage GradientBitmap(TGradientFillType style, TColor fromColor, const QRect &rect, TColor toColor)
{
    // The image runs from the origin to the rect's far corner so that it can be drawn at (0, 0);
    // rect (10, 10, 20, 20) gives a 30 by 30 image.
    const int W = rect.x() + rect.width();
    const int H = rect.y() + rect.height();
    if (W <= 0 || H <= 0)
        return QImage();
    QImage img(W, H, QImage::Format_RGB32);
    // Black shows wherever a pattern leaves a pixel unpainted.
    img.fill(Qt::black);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setRenderHint(QPainter::Antialiasing, false);
    const Ramp ramp(fromColor, toColor);
    auto brush = [&](int i, int n) { p.setBrush(ramp.at(i, n)); };

    switch (style) {
    case rgsHorizontal:
        // 256 bands with edges from MulDiv: at width 100, band 1 runs from MulDiv(1, 100, 256) = 0
        // to MulDiv(2, 100, 256) = 1. Colours are step i of 255, so the last band is exactly the
        // end colour.
        for (int i = 0; i <= 255; ++i) {
            brush(i, 255);
            band(p, MulDiv(i, W, 256), 0, MulDiv(i + 1, W, 256), H);
        }
        break;
    case rgsVertical:
        for (int i = 0; i <= 255; ++i) {
            brush(i, 255);
            band(p, 0, MulDiv(i, H, 256), W, MulDiv(i + 1, H, 256));
        }
        break;
    case rgsElliptic: {
        // Ellipses start a quarter of the size beyond each edge and shrink by sx and sy on each of
        // 156 steps; each smaller one paints over the last, so the colour moves toward the end
        // colour at the centre.
        double x1 = -W / 4.0, x2 = W + W / 4.0 + 4, y1 = -H / 4.0, y2 = H + H / 4.0 + 4;
        const double sx = (W / 2.0 + W / 4.0) / 155.0, sy = (H / 2.0 + H / 4.0) / 155.0;
        for (int i = 0; i <= 155; ++i) {
            x1 += sx; x2 -= sx; y1 += sy; y2 -= sy;
            brush(i, 155);
            const int l = int(x1), t = int(y1), r = int(x2), b = int(y2);
            // Skips ellipses that have shrunk to nothing or turned inside out.
            if (r > l && b > t)
                p.drawEllipse(QRect(l, t, r - l, b - t));
        }
        break;
    }
    case rgsRectangle: {
        // Rectangles start just past the far edges and shrink toward the centre by half the size
        // over 255 steps.
        double x1 = 0, y1 = 0, x2 = W + 2, y2 = H + 2;
        const double sx = W / 2.0 / 255.0, sy = H / 2.0 / 255.0;
        for (int i = 0; i <= 255; ++i) {
            x1 += sx; x2 -= sx; y1 += sy; y2 -= sy;
            brush(i, 255);
            band(p, int(x1), int(y1), int(x2), int(y2));
        }
        break;
    }
    case rgsVerticalCenter: {
        // Rows are painted inward from the top and bottom with matching colours and meet at the
        // middle row; with H = 1, h is 0 and the ramp gives the start colour.
        const int h = H / 2;
        for (int i = 0; i <= h; ++i) {
            brush(i, h);
            band(p, 0, i, W, i + 1);
            band(p, 0, H - i - 1, W, H - i);
        }
        break;
    }
    case rgsHorizontalCenter: {
        const int w = W / 2;
        for (int i = 0; i <= w; ++i) {
            brush(i, w);
            band(p, i, 0, i + 1, H);
            band(p, W - i - 1, 0, W - i, H);
        }
        break;
    }
    case rgsNWSE:
    case rgsNWSW:
    case rgsSENW:
    case rgsSWNE: {
        // The four diagonal styles share one drawing and differ only in mirroring: NWSW and SENW
        // flip x, while SENW and SWNE flip y.
        const bool mirrorX = style == rgsNWSW || style == rgsSENW;
        const bool mirrorY = style == rgsSENW || style == rgsSWNE;
        // 255 strips, each (W + H) / 255 wide along x + y, cover the image from one corner to the
        // opposite one; the last colour used is step 254 of 255.
        for (int i = 0; i <= 254; ++i) {
            brush(i, 255);
            diagonalBand(p, i * double(W + H) / 255.0, (i + 1) * double(W + H) / 255.0, mirrorX, mirrorY, W, H);
        }
        break;
    }
    case rgsSweet: {
        // Four fans of triangles meet at the centre: the left and right edges are split by height
        // and the top and bottom by width, with the right and bottom walked in the opposite
        // direction.
        const QPoint centre(W / 2, H / 2);
        for (int i = 0; i <= 255; ++i) {
            brush(i, 255);
            const int a = MulDiv(i, H, 255), b = MulDiv(i + 1, H, 255);
            const int c = MulDiv(i, W, 255), e = MulDiv(i + 1, W, 255);
            p.drawPolygon(QPolygon{centre, QPoint(0, a), QPoint(0, b)});
            p.drawPolygon(QPolygon{centre, QPoint(W, H - a), QPoint(W, H - b)});
            p.drawPolygon(QPolygon{centre, QPoint(c, 0), QPoint(e, 0)});
            p.drawPolygon(QPolygon{centre, QPoint(W - c, H), QPoint(W - e, H)});
        }
        break;
    }
    case rgsStrange:
        for (int i = 0; i <= 255; ++i) {
            brush(i, 255);
            const int c = MulDiv(i, W, 255), a = MulDiv(i, H, 255);
            // The first corner slides from (0, 0) to (W, H) while the second climbs the left edge,
            // and each later polygon covers the earlier ones.
            p.drawPolygon(QPolygon{QPoint(c, a), QPoint(0, H - a), QPoint(W, H), QPoint(W, 0)});
        }
        break;
    case rgsNeo:
        for (int i = 0; i <= 255; ++i) {
            brush(i, 255);
            const int c = MulDiv(i, W / 2, 255), a = MulDiv(i, H / 2, 255);
            // The first and third corners both move toward the centre, so the polygons narrow step
            // by step, each painted over the previous one.
            p.drawPolygon(QPolygon{QPoint(c, a), QPoint(0, H), QPoint(W - c, H - a), QPoint(W, 0)});
        }
        break;
    }
    return img;
}

void FillGradient(QPainter &target, TGradientFillType style, TColor fromColor, const QRect &rect, TColor toColor)
{
    const QImage img = GradientBitmap(style, fromColor, rect, toColor);
    // A null image from an empty area leaves the target untouched.
    if (!img.isNull())
        target.drawImage(0, 0, img);
}

// ---------------------------------------------------------------------------

TKrChargeImg::TKrChargeImg(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(24, 24);
    // The draw rect matches the initial 24 by 24 size, so the first paint already has an image.
    m_drawRect = QRect(0, 0, 24, 24);
    redraw();
}

void TKrChargeImg::redraw()
{
    // Runs only when an input changes, so each paint reuses the cached image.
    m_bitmap = GradientBitmap(m_fillType, m_fromColor, m_drawRect, m_toColor);
}

void TKrChargeImg::setFromColor(TColor color)
{
    // An equal value returns early and skips the rebuild.
    if (color == m_fromColor)
        return;
    m_fromColor = color;
    redraw();
    update();
}

void TKrChargeImg::setToColor(TColor color)
{
    if (color == m_toColor)
        return;
    m_toColor = color;
    redraw();
    update();
}

void TKrChargeImg::setGradientFillType(TGradientFillType type)
{
    if (type == m_fillType)
        return;
    m_fillType = type;
    redraw();
    update();
}

void TKrChargeImg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The rect is always at the origin, so only a size change needs a new image.
    if (size() == m_drawRect.size())
        return;
    m_drawRect = QRect(QPoint(0, 0), size());
    redraw();
    update();
}

void TKrChargeImg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_bitmap.isNull())
        p.drawImage(m_drawRect.topLeft(), m_bitmap, m_drawRect);
}

void TKrChargeImg::pressed(QMouseEvent *event, bool doubleClick)
{
    // A disabled control emits nothing on a press.
    if (!isEnabled())
        return;
    const QPoint pos = event->position().toPoint();
    Q_EMIT OnMouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
    // Only a left press arms the click; a double click arms it too and also emits OnDblClick.
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        if (doubleClick)
            Q_EMIT OnDblClick();
    }
}

void TKrChargeImg::mousePressEvent(QMouseEvent *event) { pressed(event, false); }
void TKrChargeImg::mouseDoubleClickEvent(QMouseEvent *event) { pressed(event, true); }

void TKrChargeImg::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    Q_EMIT OnMouseMove(event->buttons(), event->modifiers(), pos.x(), pos.y());
}

void TKrChargeImg::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_pressed) {
        m_pressed = false;
        // The edges count as inside: a release exactly on the right or bottom
        // edge still clicks.
        if (pos.x() >= 0 && pos.x() <= width() && pos.y() >= 0 && pos.y() <= height())
            Q_EMIT OnClick();
    }
    // OnMouseUp fires on every release, after any OnClick, whether or not a press was armed.
    Q_EMIT OnMouseUp(event->button(), event->modifiers(), pos.x(), pos.y());
}
