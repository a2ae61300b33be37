#include "RenderFilters.h"

#include "RenderPaint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace flash {

namespace {

// One box pass along rows (horizontal) or columns over r; pixels outside r
// count as transparent, which they are in a layer outside its drawn area.
void boxPass(QImage &img, const QRect &r, int half, bool horizontal)
{
    if (half <= 0 || r.isEmpty())
        return;
    const int window = 2 * half + 1;
    const int lines = horizontal ? r.height() : r.width();
    const int length = horizontal ? r.width() : r.height();
    std::vector<uint32_t> line(static_cast<size_t>(length));
    const qsizetype stride = img.bytesPerLine() / 4;
    uint32_t *base = reinterpret_cast<uint32_t *>(img.bits());
    for (int l = 0; l < lines; ++l) {
        uint32_t *first = horizontal ? base + (r.top() + l) * stride + r.left()
                                     : base + r.top() * stride + r.left() + l;
        const qsizetype step = horizontal ? 1 : stride;
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = first[i * step];
        uint32_t sum[4] = {0, 0, 0, 0};
        auto add = [&](uint32_t p, int sign) {
            for (int c = 0; c < 4; ++c)
                sum[c] += uint32_t(sign) * ((p >> (8 * c)) & 255);
        };
        for (int i = 0; i < std::min(half, length); ++i)
            add(line[size_t(i)], 1);
        for (int i = 0; i < length; ++i) {
            if (i + half < length)
                add(line[size_t(i + half)], 1);
            if (i - half - 1 >= 0)
                add(line[size_t(i - half - 1)], -1);
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
                out |= ((sum[c] + uint32_t(window / 2)) / uint32_t(window)) << (8 * c);
            first[i * step] = out;
        }
    }
}

void blur(QImage &img, const QRect &r, double bx, double by, int passes)
{
    const int hx = int(std::lround(std::max(0.0, bx) / 2));
    const int hy = int(std::lround(std::max(0.0, by) / 2));
    for (int p = 0; p < std::clamp(passes, 1, 15); ++p) {
        boxPass(img, r, hx, true);
        boxPass(img, r, hy, false);
    }
}

void colorMatrix(QImage &img, const QRect &r, const std::vector<float> &m)
{
    if (m.size() < 20)
        return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const uint32_t p = row[x];
            const double a = p >> 24;
            double c[4] = {0, 0, 0, a};
            if (a > 0) {
                c[0] = ((p >> 16) & 255) * 255.0 / a;
                c[1] = ((p >> 8) & 255) * 255.0 / a;
                c[2] = (p & 255) * 255.0 / a;
            }
            Rgba out;
            uint8_t *dst[4] = {&out.r, &out.g, &out.b, &out.a};
            for (int k = 0; k < 4; ++k) {
                const float *mr = m.data() + 5 * k;
                const double v = mr[0] * c[0] + mr[1] * c[1] + mr[2] * c[2] + mr[3] * c[3] + mr[4];
                *dst[k] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
            row[x] = premultiply(out);
        }
    }
}

// Drop shadows and glows: the (inverted, for inner ones) alpha of the layer,
// blurred, tinted and moved, under, over or instead of the layer.
void shadow(QImage &img, const QRect &r, const Filter &f, double scale, bool offset)
{
    const Rgba color = f.colors.empty() ? Rgba{0, 0, 0, 255} : f.colors.front();
    QImage sh(r.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < r.height(); ++y) {
        const uint32_t *src = reinterpret_cast<const uint32_t *>(img.constScanLine(r.top() + y)) + r.left();
        uint32_t *dst = reinterpret_cast<uint32_t *>(sh.scanLine(y));
        for (int x = 0; x < r.width(); ++x) {
            const uint32_t a = src[x] >> 24;
            dst[x] = (f.inner ? 255 - a : a) << 24;
        }
    }
    blur(sh, sh.rect(), f.blurX * scale, f.blurY * scale, f.passes);
    for (int y = 0; y < sh.height(); ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(sh.scanLine(y));
        for (int x = 0; x < sh.width(); ++x) {
            const double a = std::min(255.0, (row[x] >> 24) * std::max(0.0, f.strength));
            Rgba c = color;
            c.a = uint8_t(std::lround(a * color.a / 255.0));
            row[x] = premultiply(c);
        }
    }
    const QPointF shift = offset ? QPointF(std::cos(f.angle) * f.distance * scale,
                                           std::sin(f.angle) * f.distance * scale)
                                 : QPointF();
    const QImage source = img.copy(r);
    QImage out(r.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    if (f.inner) {
        if (!f.knockout && f.compositeSource)
            p.drawImage(0, 0, source);
        p.setCompositionMode(f.knockout || !f.compositeSource ? QPainter::CompositionMode_SourceOver
                                                              : QPainter::CompositionMode_SourceAtop);
        p.drawImage(shift, sh);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, source);
    } else {
        p.drawImage(shift, sh);
        if (f.knockout) {
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            p.drawImage(0, 0, source);
        } else if (f.compositeSource) {
            p.drawImage(0, 0, source);
        }
    }
    p.end();
    QPainter back(&img);
    back.setCompositionMode(QPainter::CompositionMode_Source);
    back.drawImage(r.topLeft(), out);
}

} // namespace

QRect applyFilters(QImage &image, QRect area, const std::vector<Filter> &filters, double scale)
{
    const QRect bounds = image.rect();
    for (const Filter &f : filters) {
        switch (f.type) {
        case Filter::Blur: {
            const int mx = int(std::ceil(f.blurX * scale / 2)) * std::clamp(f.passes, 1, 15);
            const int my = int(std::ceil(f.blurY * scale / 2)) * std::clamp(f.passes, 1, 15);
            area = area.adjusted(-mx, -my, mx, my) & bounds;
            blur(image, area, f.blurX * scale, f.blurY * scale, f.passes);
            break;
        }
        case Filter::ColorMatrix:
            colorMatrix(image, area & bounds, f.matrix);
            break;
        case Filter::DropShadow:
        case Filter::Glow: {
            const bool offset = f.type == Filter::DropShadow;
            const int mx = int(std::ceil(f.blurX * scale / 2)) * std::clamp(f.passes, 1, 15) +
                           (offset ? int(std::ceil(std::abs(f.distance * scale))) : 0);
            const int my = int(std::ceil(f.blurY * scale / 2)) * std::clamp(f.passes, 1, 15) +
                           (offset ? int(std::ceil(std::abs(f.distance * scale))) : 0);
            area = area.adjusted(-mx, -my, mx, my) & bounds;
            if (!area.isEmpty())
                shadow(image, area, f, scale, offset);
            break;
        }
        default:
            // Bevels, gradient glows and convolutions are not drawn yet: the
            // layer shows unfiltered rather than not at all.
            break;
        }
    }
    return area;
}

} // namespace flash
