// The renderer's state and its parts, shared by the files that implement it
// (Renderer.cpp, RendererCache.cpp, RendererText.cpp). Not for outside use.
#pragma once

#include "Renderer.h"

#include "Rasterizer.h"
#include "RenderDamage.h"
#include "RenderFilters.h"
#include "RenderPaint.h"
#include "ShapePaths.h"
#include "TextMetrics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace flash {

namespace renderimpl {

// Device-space geometry of one shape under one linear transform. Translation
// is left out so a shape that only moves reuses it.
struct Geometry {
    double a = 0, b = 0, c = 0, d = 0, stageScale = 0;
    QRectF bounds; // device pixels, before translation
    std::vector<std::vector<FlatEdge>> fills;   // one per fill path, groups in order
    std::vector<std::vector<FlatEdge>> strokes; // one per line path, groups in order
    uint64_t lastUse = 0;
};

struct ShapeEntry {
    ShapePaths paths;
    std::vector<Geometry> variants;
    uint64_t lastUse = 0;
};

// Kept per shape: a shape is mostly drawn at one or two scales at a time; a
// shape that scales every frame replaces its oldest variant.
constexpr size_t kVariantsPerShape = 4;
// Beyond this many cached shapes, those not drawn lately are dropped.
constexpr size_t kMaxCachedShapes = 8192;
constexpr uint64_t kStaleFrames = 120;
// Rows of one band of a frame (see Renderer::render).
constexpr int kBandRows = 64;

// Within this many device pixels curves are replaced by lines.
constexpr double kFlatness = 0.15;
// Flash's gradient square spans -16384..16384 twips before the fill matrix.
constexpr double kGradientHalfSize = 16384.0;

inline QTransform toQTransform(const Matrix &m)
{
    return QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty);
}

inline Matrix translation(double x, double y)
{
    Matrix m;
    m.tx = x;
    m.ty = y;
    return m;
}

inline Matrix scaling(double sx, double sy)
{
    Matrix m;
    m.a = sx;
    m.d = sy;
    return m;
}

inline double axisScaleX(const Matrix &m)
{
    return std::sqrt(m.a * m.a + m.b * m.b);
}

inline double axisScaleY(const Matrix &m)
{
    return std::sqrt(m.c * m.c + m.d * m.d);
}

inline QRectF edgeBounds(const std::vector<FlatEdge> &edges, QRectF acc)
{
    if (edges.empty())
        return acc;
    float x0 = edges[0].x0, x1 = x0, y0 = edges[0].y0, y1 = y0;
    for (const FlatEdge &e : edges) {
        x0 = std::min({x0, e.x0, e.x1});
        x1 = std::max({x1, e.x0, e.x1});
        y0 = std::min({y0, e.y0, e.y1});
        y1 = std::max({y1, e.y0, e.y1});
    }
    const QRectF r(QPointF(x0, y0), QPointF(x1, y1));
    return acc.isNull() ? r : acc.united(r);
}

// The pixels a drawing may touch: its bounds (moved by dx, dy) on the target.
inline QRect pixelBounds(const QRectF &bounds, double dx, double dy, const QRect &limit)
{
    if (bounds.isNull() && bounds.width() == 0 && bounds.height() == 0)
        return {};
    const double l = std::floor(bounds.left() + dx) - 1, t = std::floor(bounds.top() + dy) - 1;
    const double r = std::ceil(bounds.right() + dx) + 1, b = std::ceil(bounds.bottom() + dy) + 1;
    if (!(r > l && b > t))
        return {};
    const QRect lim = limit;
    const int il = int(std::clamp(l, double(lim.left()), double(lim.right() + 1)));
    const int it = int(std::clamp(t, double(lim.top()), double(lim.bottom() + 1)));
    const int ir = int(std::clamp(r, double(lim.left()), double(lim.right() + 1)));
    const int ib = int(std::clamp(b, double(lim.top()), double(lim.bottom() + 1)));
    if (ir <= il || ib <= it)
        return {};
    return QRect(il, it, ir - il, ib - it);
}

inline QColor toQColor(Rgba c)
{
    return QColor(c.r, c.g, c.b, c.a);
}

inline QPainter::CompositionMode compositionFor(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Multiply: return QPainter::CompositionMode_Multiply;
    case BlendMode::Screen: return QPainter::CompositionMode_Screen;
    case BlendMode::Lighten: return QPainter::CompositionMode_Lighten;
    case BlendMode::Darken: return QPainter::CompositionMode_Darken;
    case BlendMode::Difference: return QPainter::CompositionMode_Difference;
    case BlendMode::Add: return QPainter::CompositionMode_Plus;
    case BlendMode::Overlay: return QPainter::CompositionMode_Overlay;
    case BlendMode::HardLight: return QPainter::CompositionMode_HardLight;
    case BlendMode::Alpha: return QPainter::CompositionMode_DestinationIn;
    case BlendMode::Erase: return QPainter::CompositionMode_DestinationOut;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace renderimpl

using namespace renderimpl;

struct Renderer::Impl {
    Quality quality = Quality::High;
    Rasterizer raster;
    SpanPainter painter;

    std::unordered_map<uint64_t, std::unique_ptr<ShapeEntry>> shapes;
    std::map<std::pair<const FontDef *, uint32_t>, std::unique_ptr<ShapeEntry>> glyphs;
    struct Converted {
        QImage image;
        uint64_t lastUse = 0;
    };
    // Premultiplied copies of bitmaps given in other formats, kept while
    // they are drawn (video frames come and go every frame).
    std::unordered_map<qint64, Converted> convertedBitmaps;
    struct CachedLut {
        Gradient gradient;
        ColorTransform cx;
        GradientLut lut;
    };
    // Colour tables by the gradient they came from; the gradient's contents
    // are compared too, as an address may be reused by another shape.
    std::unordered_map<const Gradient *, CachedLut> luts;

    static bool sameGradient(const Gradient &a, const Gradient &b);

    const GradientLut *gradientLut(const Gradient &g, const ColorTransform &cx);
    uint64_t frame = 0;
    Renderer::Counters counters;

    // What renderChanges compares the next frame with.
    DamageTracker damage;
    struct LastFrame {
        qint64 targetKey = 0;
        QSize size;
        Matrix stageToDevice;
        Rgba background;
        const Movie *movie = nullptr;
    } last;

    // State of one render() call.
    const RenderList *list = nullptr;
    // The movie whose dictionary the command being drawn refers to.
    const Movie *movie = nullptr;
    Matrix stageToDevice;
    double stageScale = 1;
    QRect deviceRect;
    QRect band; // the rows drawn in the current pass

    // Where draws go now: pixels of an image, or a mask being built.
    struct Surface {
        QImage *image = nullptr;
        std::vector<uint8_t> *mask = nullptr;
        QRect *dirty = nullptr; // grows with every draw
    };
    Surface surface;
    QRect *measuring = nullptr; // set: draws only add the pixels they would touch here
    bool skipping = false;     // between DeactivateMask and PopMask
    const uint8_t *clip = nullptr;
    QRect clipBounds;          // where clip can be non-zero
    QRect rootDirty;

    struct MaskEntry {
        std::vector<uint8_t> buffer;
        QRect dirty;
        Surface savedSurface;
        bool savedSkipping = false;
        const uint8_t *savedClip = nullptr;
        QRect savedClipBounds;
    };
    struct LayerEntry {
        std::unique_ptr<QImage> image;
        QRect dirty;
        Surface savedSurface;
        bool savedSkipping = false;
        BlendMode blendMode = BlendMode::Normal;
        ColorTransform colorTransform;
        std::vector<Filter> filters;
        Matrix savedStageToDevice;
    };
    enum Bracket : uint8_t { MaskBracket, LayerBracket };
    std::vector<Bracket> brackets; // open masks and layers, innermost last
    std::vector<std::unique_ptr<MaskEntry>> masks;
    std::vector<std::unique_ptr<LayerEntry>> layers;
    std::vector<std::unique_ptr<QImage>> layerPool;
    std::vector<std::vector<uint8_t>> maskPool;

    // Where each command of the list may draw on the target, measured once
    // a frame so that a band passes over the commands that miss it; empty
    // until measured.
    std::vector<QRect> commandBounds;

    void begin(const RenderList &l, const Matrix &m, const QImage &target);
    void finish();
    int bandRows(const RenderList &l) const;
    void measureCommands();
    void drawBand(QImage &target, const QRect &rows);
    void draw(const RenderCommand &cmd);
    QRect itemBounds(const RenderCommand *first, const RenderCommand *last);

    // -------------------------------------------------------------- caches
    ShapeEntry *shapeEntry(const RenderCommand &cmd, std::unique_ptr<ShapeEntry> &scratch);

    ShapeEntry *glyphEntry(const FontDef *font, uint32_t index);

    static double strokeWidth(const LineStyle &ls, const Matrix &full, double stageScale);

    // A stroke under a transform that stretches unevenly is drawn in the
    // shape's space and stretched with it; localWidth is its width there.
    // Under rotation and even scaling both ways agree, and the device-space
    // stroke is kept. Strokes that keep their width along one axis only
    // stay even.
    static bool strokeStretches(const LineStyle &ls, const Matrix &lin, double stageScale,
                                double &localWidth);

    Geometry &geometry(ShapeEntry &entry, const Matrix &full);

    void evictStale();

    // -------------------------------------------------------------- painting
    bool targetReady(PaintTarget &t)
    {
        if (skipping)
            return false;
        if (surface.image) {
            t.pixels = reinterpret_cast<uint32_t *>(surface.image->bits());
            t.stride = int(surface.image->bytesPerLine() / 4);
        } else if (surface.mask) {
            t.mask = surface.mask->data();
            t.stride = deviceRect.width();
        } else {
            return false;
        }
        t.width = deviceRect.width();
        t.height = deviceRect.height();
        return true;
    }

    QRect drawLimit() const { return (clip ? clipBounds : deviceRect) & band; }

    const QImage *bitmapFor(uint16_t id)
    {
        if (!movie)
            return nullptr;
        const CharacterDef *ch = movie->character(id);
        if (!ch || !ch->bitmap || ch->bitmap->image.isNull())
            return nullptr;
        return premultiplied(&ch->bitmap->image);
    }

    const QImage *premultiplied(const QImage *img)
    {
        // RGB32 pixels are 0xffRRGGBB: already valid premultiplied pixels.
        if (img->format() == QImage::Format_ARGB32_Premultiplied ||
            img->format() == QImage::Format_RGB32)
            return img;
        auto it = convertedBitmaps.find(img->cacheKey());
        if (it == convertedBitmaps.end())
            it = convertedBitmaps
                     .emplace(img->cacheKey(),
                              Converted{img->convertToFormat(QImage::Format_ARGB32_Premultiplied), frame})
                     .first;
        it->second.lastUse = frame;
        return &it->second.image;
    }

    // Sets the painter up for a fill style; false when nothing would show.
    bool setupFill(const FillStyle &fill, const Matrix &full, const ColorTransform &cx)
    {
        switch (fill.type) {
        case FillStyle::LinearGradient:
        case FillStyle::RadialGradient:
        case FillStyle::FocalRadialGradient: {
            if (fill.gradient.records.empty())
                return false;
            Matrix inv;
            if (!invert(full * fill.matrix, inv))
                return false;
            const GradientLut *table = gradientLut(fill.gradient, cx);
            // A pixel takes its gradient colour where its first coverage
            // sample lies, not at its centre: the painter samples at the
            // centre, so the table is looked up that far back.
            const double back = 0.5 / raster.subsamples() - 0.5;
            const Matrix toUnit = scaling(1 / kGradientHalfSize, 1 / kGradientHalfSize) * inv
                                  * translation(back, back);
            const auto kind = fill.type == FillStyle::LinearGradient ? SpanPainter::Kind::Linear
                              : fill.type == FillStyle::RadialGradient ? SpanPainter::Kind::Radial
                                                                       : SpanPainter::Kind::Focal;
            painter.setGradient(kind, table, fill.gradient.spread, toUnit, fill.gradient.focalPoint);
            return true;
        }
        case FillStyle::RepeatingBitmap:
        case FillStyle::ClippedBitmap:
        case FillStyle::NonSmoothedRepeatingBitmap:
        case FillStyle::NonSmoothedClippedBitmap: {
            const QImage *img = fill.image ? (fill.image->isNull() ? nullptr : premultiplied(fill.image.get()))
                                           : bitmapFor(fill.bitmapId);
            if (!img)
                return false;
            Matrix inv;
            if (!invert(full * fill.matrix, inv))
                return false;
            const bool repeat = fill.type == FillStyle::RepeatingBitmap ||
                                fill.type == FillStyle::NonSmoothedRepeatingBitmap;
            // The fill type alone decides smoothing: low quality drops
            // anti-aliased edges, not filtered bitmaps.
            const bool smooth = fill.type == FillStyle::RepeatingBitmap ||
                                fill.type == FillStyle::ClippedBitmap;
            painter.setBitmap(img, inv, repeat, smooth, cx);
            return true;
        }
        default: {
            const uint32_t color = premultiply(applyColorTransform(fill.color, cx));
            if ((color >> 24) == 0)
                return false;
            painter.setSolid(color);
            return true;
        }
        }
    }

    void rasterize(const std::vector<FlatEdge> &edges, const QRectF &bounds, double dx, double dy,
                   FillRule rule, bool sortedByTop = false)
    {
        PaintTarget t;
        if (edges.empty() || (!measuring && !targetReady(t)))
            return;
        const QRect area = pixelBounds(bounds, dx, dy, drawLimit());
        if (area.isEmpty())
            return;
        if (measuring) {
            *measuring |= area;
            return;
        }
        ++counters.fills;
        painter.setTarget(t, ClipMask{clip, deviceRect.width()});
        raster.fill(edges.data(), edges.size(), float(dx), float(dy), rule, area, painter, sortedByTop);
        if (surface.dirty)
            *surface.dirty = surface.dirty->united(area);
    }

    // Draws cached shape paths. With solidOverride set every fill is that
    // colour (glyphs take the colour of their text record).
    void drawEntry(ShapeEntry &entry, const Matrix &full, const ColorTransform &cx,
                   const Rgba *solidOverride = nullptr, FillRule fillRule = FillRule::EvenOdd)
    {
        if (skipping)
            return;
        Geometry &g = geometry(entry, full);
        if (g.bounds.isNull() && g.bounds.width() == 0)
            return;
        const QRect area = pixelBounds(g.bounds, full.tx, full.ty, drawLimit());
        if (area.isEmpty())
            return;
        if (measuring) {
            *measuring |= area;
            return;
        }
        size_t fi = 0, si = 0;
        for (const ShapeGroup &group : entry.paths.groups) {
            // Each fill is filled on its own, even-odd unless the shape asks
            // for non-zero. The edges arrive oriented (fill1 as stored, fill0
            // reversed), so for well-formed shapes the two agree; where files
            // overlap a fill with itself, Flash's own scanline fill toggles
            // the style at every edge it crosses, which is what even-odd
            // reproduces.
            for (const StylePath &p : group.fillPaths) {
                const std::vector<FlatEdge> &edges = g.fills[fi++];
                bool ok;
                if (solidOverride) {
                    const uint32_t c = premultiply(applyColorTransform(*solidOverride, cx));
                    painter.setSolid(c);
                    ok = (c >> 24) != 0;
                } else {
                    ok = p.style >= 1 && p.style <= group.fills.size() &&
                         setupFill(group.fills[p.style - 1], full, cx);
                }
                if (ok)
                    rasterize(edges, g.bounds, full.tx, full.ty, fillRule, true);
            }
            for (const StylePath &p : group.linePaths) {
                const std::vector<FlatEdge> &edges = g.strokes[si++];
                if (p.style < 1 || p.style > group.lines.size())
                    continue;
                const LineStyle &ls = group.lines[p.style - 1];
                bool ok;
                if (ls.hasFill) {
                    ok = setupFill(ls.fill, full, cx);
                } else {
                    const uint32_t c = premultiply(applyColorTransform(ls.color, cx));
                    painter.setSolid(c);
                    ok = (c >> 24) != 0;
                }
                // Stroke outlines overlap themselves at joins: non-zero.
                if (ok)
                    rasterize(edges, g.bounds, full.tx, full.ty, FillRule::NonZero, true);
            }
        }
    }

    void drawShape(const RenderCommand &cmd)
    {
        if (!cmd.shape)
            return;
        std::unique_ptr<ShapeEntry> scratch;
        ShapeEntry *entry = shapeEntry(cmd, scratch);
        drawEntry(*entry, stageToDevice * cmd.matrix, cmd.colorTransform, nullptr,
                  cmd.shape->nonZeroWinding ? FillRule::NonZero : FillRule::EvenOdd);
    }

    // The image's pixels (Format_ARGB32_Premultiplied) drawn through the
    // parallelogram that rect takes under full; toImage maps device pixels
    // to image pixels.
    void drawImageThrough(const QImage *img, const Rect &rect, const Matrix &full,
                          const Matrix &toImage, bool smooth, bool repeat, const ColorTransform &cx)
    {
        if (skipping)
            return;
        const double xs[4] = {double(rect.xMin), double(rect.xMax), double(rect.xMax), double(rect.xMin)};
        const double ys[4] = {double(rect.yMin), double(rect.yMin), double(rect.yMax), double(rect.yMax)};
        std::vector<FlatEdge> edges;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            edges.push_back({float(full.a * xs[i] + full.c * ys[i] + full.tx),
                             float(full.b * xs[i] + full.d * ys[i] + full.ty),
                             float(full.a * xs[j] + full.c * ys[j] + full.tx),
                             float(full.b * xs[j] + full.d * ys[j] + full.ty)});
        }
        painter.setBitmap(img, toImage, repeat, smooth, cx);
        rasterize(edges, edgeBounds(edges, QRectF()), 0, 0, FillRule::NonZero);
    }

    void drawBitmap(const RenderCommand &cmd)
    {
        if (!cmd.bitmap || cmd.bitmap->isNull())
            return;
        const QImage *img = premultiplied(cmd.bitmap);
        // A bitmap's pixel is 20 twips in its character space.
        const Matrix full = stageToDevice * cmd.matrix * scaling(20, 20);
        Matrix inv;
        if (!invert(full, inv))
            return;
        const Rect rect{0, img->width(), 0, img->height()};
        drawImageThrough(img, rect, full, inv, cmd.smoothing, false,
                         cmd.colorTransform);
    }

    void drawStaticText(const RenderCommand &cmd);

    // The font a field is set in: its tag's font, else the movie's font of
    // the name a script gave it (one with outlines first, as only those can
    // be embedded); nullptr when the movie has none.
    const FontDef *fontOf(const EditTextDef &et) const;
    QRectF textReach(const EditTextDef &et, const QString &text) const;
    void drawEditText(const RenderCommand &cmd);
    void drawRect(const RenderCommand &cmd);
    void drawEditFrame(const RenderCommand &cmd, const Matrix &full);
    void fillDevicePolygon(const QPointF *pts, int n, Rgba color, const ColorTransform &cx);
    void layoutOutlineText(const EditTextDef &et, const FontDef &font, const QString &text,
                           const Matrix &full, Rgba color, const ColorTransform &cx);

    // -------------------------------------------------------------- masks, layers
    void dropBracket(Bracket kind)
    {
        for (auto it = brackets.rbegin(); it != brackets.rend(); ++it) {
            if (*it == kind) {
                brackets.erase(std::next(it).base());
                return;
            }
        }
    }

    std::vector<uint8_t> takeMaskBuffer()
    {
        const size_t n = size_t(deviceRect.width()) * size_t(deviceRect.height());
        if (!maskPool.empty()) {
            std::vector<uint8_t> b = std::move(maskPool.back());
            maskPool.pop_back();
            if (b.size() == n)
                return b; // pooled buffers are returned cleared
        }
        return std::vector<uint8_t>(n, 0);
    }

    void returnMaskBuffer(std::vector<uint8_t> &&b, const QRect &dirty)
    {
        const int w = deviceRect.width();
        for (int y = dirty.top(); y <= dirty.bottom() && !dirty.isEmpty(); ++y)
            std::fill_n(b.begin() + y * w + dirty.left(), dirty.width(), uint8_t(0));
        maskPool.push_back(std::move(b));
    }

    void pushMask()
    {
        auto m = std::make_unique<MaskEntry>();
        m->buffer = takeMaskBuffer();
        m->savedSurface = surface;
        m->savedSkipping = skipping;
        m->savedClip = clip;
        m->savedClipBounds = clipBounds;
        // The outer clip stays in force while the mask is drawn, so the new
        // mask comes out already intersected with it.
        surface = Surface{nullptr, &m->buffer, &m->dirty};
        masks.push_back(std::move(m));
        brackets.push_back(MaskBracket);
    }

    void activateMask()
    {
        if (masks.empty())
            return;
        MaskEntry &m = *masks.back();
        surface = m.savedSurface;
        skipping = m.savedSkipping;
        clip = m.buffer.data();
        clipBounds = m.dirty;
    }

    void deactivateMask()
    {
        if (masks.empty())
            return;
        // What follows would erase the mask from a stencil; ours is simply dropped.
        skipping = true;
    }

    void popMask()
    {
        if (masks.empty())
            return;
        std::unique_ptr<MaskEntry> m = std::move(masks.back());
        masks.pop_back();
        dropBracket(MaskBracket);
        surface = m->savedSurface;
        skipping = m->savedSkipping;
        clip = m->savedClip;
        clipBounds = m->savedClipBounds;
        returnMaskBuffer(std::move(m->buffer), m->dirty);
    }

    void pushLayer(const RenderCommand &cmd)
    {
        auto l = std::make_unique<LayerEntry>();
        if (!layerPool.empty() && layerPool.back()->size() == deviceRect.size()) {
            l->image = std::move(layerPool.back());
            layerPool.pop_back();
        } else {
            l->image = std::make_unique<QImage>(deviceRect.size(), QImage::Format_ARGB32_Premultiplied);
            l->image->fill(Qt::transparent);
        }
        l->savedSurface = surface;
        l->savedSkipping = skipping;
        l->blendMode = cmd.blendMode;
        l->colorTransform = cmd.colorTransform;
        l->filters = cmd.filters;
        l->savedStageToDevice = stageToDevice;
        if ((!cmd.filters.empty() || cmd.cacheAsBitmap) && cmd.rect.xMax > cmd.rect.xMin &&
            cmd.rect.yMax > cmd.rect.yMin) {
            // The filtered or cached bitmap's corner sits on the pixel nearest
            // the corner of the object's bounds; its content moves with it.
            const Matrix full = stageToDevice * cmd.matrix;
            const QRectF box = toQTransform(full).mapRect(
                QRectF(cmd.rect.xMin, cmd.rect.yMin, cmd.rect.width(), cmd.rect.height()));
            stageToDevice = translation(std::floor(box.left() + 0.5) - box.left(),
                                        std::floor(box.top() + 0.5) - box.top()) *
                            stageToDevice;
        } else if (cmd.cacheAsBitmap) {
            const Matrix origin = stageToDevice * cmd.matrix;
            stageToDevice = translation(std::floor(origin.tx + 0.5) - origin.tx,
                                        std::floor(origin.ty + 0.5) - origin.ty) *
                            stageToDevice;
        }
        surface = Surface{l->image.get(), nullptr, &l->dirty};
        layers.push_back(std::move(l));
        brackets.push_back(LayerBracket);
    }

    void popLayer()
    {
        if (layers.empty())
            return;
        std::unique_ptr<LayerEntry> l = std::move(layers.back());
        layers.pop_back();
        dropBracket(LayerBracket);
        surface = l->savedSurface;
        skipping = l->savedSkipping;
        stageToDevice = l->savedStageToDevice;
        // Alpha and erase act on the layer the object is drawn into; with
        // none above them (straight onto the stage) they show nothing.
        const bool orphan = (l->blendMode == BlendMode::Alpha || l->blendMode == BlendMode::Erase) &&
                            layers.empty();
        if (!skipping && !orphan && !l->dirty.isEmpty())
            compositeLayer(*l);
        // Back to the pool cleared where it was drawn on.
        QPainter p(l->image.get());
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(l->dirty, Qt::transparent);
        p.end();
        layerPool.push_back(std::move(l->image));
    }

    void compositeLayer(LayerEntry &l)
    {
        QImage &img = *l.image;
        QRect area = l.dirty & band;
        if (!l.filters.empty()) {
            // Filter distances are in stage pixels.
            area = applyFilters(img, area, l.filters, stageScale * 20) & band;
            l.dirty = l.dirty.united(area);
        }
        if (!l.colorTransform.isIdentity()) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                uint32_t *row = reinterpret_cast<uint32_t *>(img.scanLine(y));
                for (int x = area.left(); x <= area.right(); ++x)
                    row[x] = transformPremultiplied(row[x], l.colorTransform);
            }
        }
        if (surface.mask) {
            // A layer inside a mask adds its alpha to the mask.
            std::vector<uint8_t> &mask = *surface.mask;
            const int w = deviceRect.width();
            for (int y = area.top(); y <= area.bottom(); ++y) {
                const uint32_t *row = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
                uint8_t *m = mask.data() + size_t(y) * size_t(w);
                for (int x = area.left(); x <= area.right(); ++x) {
                    const uint32_t a = row[x] >> 24;
                    m[x] = uint8_t(m[x] + (a * (255u - m[x]) + 127) / 255);
                }
            }
            if (surface.dirty)
                *surface.dirty = surface.dirty->united(area);
            return;
        }
        if (!surface.image)
            return;
        QImage &dst = *surface.image;
        if (l.blendMode == BlendMode::Subtract || l.blendMode == BlendMode::Invert) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                const uint32_t *s = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
                uint32_t *d = reinterpret_cast<uint32_t *>(dst.scanLine(y));
                for (int x = area.left(); x <= area.right(); ++x) {
                    const uint32_t sp = s[x], dp = d[x];
                    const uint32_t sa = sp >> 24;
                    if (!sa)
                        continue;
                    const uint32_t da = dp >> 24;
                    uint32_t out = 0;
                    if (l.blendMode == BlendMode::Subtract) {
                        // The straight colours subtracted where both are,
                        // each alone where only it is: in premultiplied terms
                        // S(1-da) + D(1-sa) + max(0, D*sa - S*da).
                        for (int sh = 0; sh < 24; sh += 8) {
                            const int sc = int((sp >> sh) & 255), dc = int((dp >> sh) & 255);
                            const int v = sc * int(255 - da) + dc * int(255 - sa) +
                                          std::max(0, dc * int(sa) - sc * int(da));
                            out |= uint32_t(std::clamp((v + 127) / 255, 0, 255)) << sh;
                        }
                        const uint32_t oa = sa + da - (sa * da + 127) / 255;
                        d[x] = out | (oa << 24);
                        continue;
                    }
                    for (int sh = 0; sh < 24; sh += 8) {
                        const int dc = int((dp >> sh) & 255);
                        const int rc = int(da) - dc; // inverted colour under the same alpha
                        // Mix by the layer's coverage.
                        const int mixed = (rc * int(sa) + dc * int(255 - sa) + 127) / 255;
                        out |= uint32_t(std::clamp(mixed, 0, int(da))) << sh;
                    }
                    d[x] = out | (da << 24);
                }
            }
        } else {
            QPainter p(&dst);
            p.setCompositionMode(compositionFor(l.blendMode));
            if (l.blendMode == BlendMode::Alpha) {
                // The layer's alpha becomes the alpha of everything beneath.
                p.drawImage(band.topLeft(), img, band);
                area = band;
            } else {
                p.drawImage(area.topLeft(), img, area);
            }
        }
        if (surface.dirty)
            *surface.dirty = surface.dirty->united(area);
    }
};

} // namespace flash
