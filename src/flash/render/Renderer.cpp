#include "Renderer.h"

#include "Rasterizer.h"
#include "RenderDamage.h"
#include "RenderFilters.h"
#include "RenderPaint.h"
#include "ShapePaths.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace flash {

namespace {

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

QTransform toQTransform(const Matrix &m)
{
    return QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty);
}

Matrix translation(double x, double y)
{
    Matrix m;
    m.tx = x;
    m.ty = y;
    return m;
}

Matrix scaling(double sx, double sy)
{
    Matrix m;
    m.a = sx;
    m.d = sy;
    return m;
}

double axisScaleX(const Matrix &m)
{
    return std::sqrt(m.a * m.a + m.b * m.b);
}

double axisScaleY(const Matrix &m)
{
    return std::sqrt(m.c * m.c + m.d * m.d);
}

QRectF edgeBounds(const std::vector<FlatEdge> &edges, QRectF acc)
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
QRect pixelBounds(const QRectF &bounds, double dx, double dy, const QRect &limit)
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

QString deviceFontFamily(const QString &name)
{
    // Flash's device font aliases.
    if (name == QLatin1String("_sans"))
        return QStringLiteral("Sans Serif");
    if (name == QLatin1String("_serif"))
        return QStringLiteral("Serif");
    if (name == QLatin1String("_typewriter"))
        return QStringLiteral("Monospace");
    return name.isEmpty() ? QStringLiteral("Sans Serif") : name;
}

QColor toQColor(Rgba c)
{
    return QColor(c.r, c.g, c.b, c.a);
}

QPainter::CompositionMode compositionFor(BlendMode mode)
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

} // namespace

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

    static bool sameGradient(const Gradient &a, const Gradient &b)
    {
        if (a.spread != b.spread || a.interpolation != b.interpolation ||
            a.records.size() != b.records.size())
            return false;
        for (size_t i = 0; i < a.records.size(); ++i)
            if (a.records[i].ratio != b.records[i].ratio || !(a.records[i].color == b.records[i].color))
                return false;
        return true;
    }

    const GradientLut *gradientLut(const Gradient &g, const ColorTransform &cx)
    {
        auto it = luts.find(&g);
        if (it != luts.end() && it->second.cx == cx && sameGradient(it->second.gradient, g))
            return &it->second.lut;
        if (luts.size() > 4096)
            luts.clear();
        CachedLut &c = luts[&g];
        c.gradient = g;
        c.cx = cx;
        c.lut = buildGradientLut(g, cx);
        return &c.lut;
    }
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

    void begin(const RenderList &l, const Matrix &m, const QImage &target);
    void finish();
    int bandRows(const RenderList &l) const;
    void drawBand(QImage &target, const QRect &rows);
    void draw(const RenderCommand &cmd);
    QRect itemBounds(const RenderCommand *first, const RenderCommand *last);

    // -------------------------------------------------------------- caches
    ShapeEntry *shapeEntry(const RenderCommand &cmd, std::unique_ptr<ShapeEntry> &scratch)
    {
        const ShapeDef &s = *cmd.shape;
        if (cmd.cacheKey == 0) {
            scratch = std::make_unique<ShapeEntry>();
            scratch->paths = buildShapePaths(s.records, s.fills, s.lines);
            return scratch.get();
        }
        auto &slot = shapes[cmd.cacheKey];
        if (!slot) {
            slot = std::make_unique<ShapeEntry>();
            slot->paths = buildShapePaths(s.records, s.fills, s.lines);
        }
        slot->lastUse = frame;
        return slot.get();
    }

    ShapeEntry *glyphEntry(const FontDef *font, uint32_t index)
    {
        if (index >= font->glyphs.size())
            return nullptr;
        auto &slot = glyphs[{font, index}];
        if (!slot) {
            slot = std::make_unique<ShapeEntry>();
            FillStyle fill; // the colour comes from the text record
            slot->paths = buildShapePaths(font->glyphs[index], {fill}, {});
        }
        slot->lastUse = frame;
        return slot.get();
    }

    static double strokeWidth(const LineStyle &ls, const Matrix &full, double stageScale)
    {
        double scale;
        if (ls.noHScale && ls.noVScale)
            scale = stageScale;
        else if (ls.noHScale)
            scale = axisScaleY(full);
        else if (ls.noVScale)
            scale = axisScaleX(full);
        else // a stretched or skewed shape keeps the width of its narrower axis
            scale = std::min(axisScaleX(full), axisScaleY(full));
        // Thinner than a pixel draws as a one-pixel hairline, as in Flash.
        return std::max(1.0, ls.width * scale);
    }

    // A stroke under a transform that stretches unevenly is drawn in the
    // shape's space and stretched with it; localWidth is its width there.
    // Under rotation and even scaling both ways agree, and the device-space
    // stroke is kept. Strokes that keep their width along one axis only
    // stay even.
    static bool strokeStretches(const LineStyle &ls, const Matrix &lin, double stageScale,
                                double &localWidth)
    {
        if (ls.noHScale != ls.noVScale)
            return false;
        double lo, hi;
        stretchRange(lin, lo, hi);
        if (!(lo > 0) || hi - lo <= 1e-3 * hi)
            return false;
        // Unscaled strokes keep their width where the shape is squeezed
        // most; scaled ones that would come out thinner than a pixel there
        // are widened to one.
        const double thinnest = ls.noHScale ? ls.width * stageScale : ls.width * lo;
        if (ls.width * (ls.noHScale ? stageScale * hi / lo : hi) < 1.0)
            return false; // a hairline everywhere
        localWidth = std::max(1.0, thinnest) / lo;
        return true;
    }

    Geometry &geometry(ShapeEntry &entry, const Matrix &full)
    {
        for (Geometry &g : entry.variants) {
            if (g.a == full.a && g.b == full.b && g.c == full.c && g.d == full.d &&
                g.stageScale == stageScale) {
                g.lastUse = frame;
                return g;
            }
        }
        Geometry g;
        g.a = full.a;
        g.b = full.b;
        g.c = full.c;
        g.d = full.d;
        g.stageScale = stageScale;
        g.lastUse = frame;
        Matrix lin = full;
        lin.tx = lin.ty = 0;
        for (const ShapeGroup &group : entry.paths.groups) {
            for (const StylePath &p : group.fillPaths) {
                g.fills.emplace_back();
                flattenPath(p.ops, lin, kFlatness, g.fills.back());
                g.bounds = edgeBounds(g.fills.back(), g.bounds);
            }
            for (const StylePath &p : group.linePaths) {
                g.strokes.emplace_back();
                if (p.style >= 1 && p.style <= group.lines.size()) {
                    const LineStyle &ls = group.lines[p.style - 1];
                    double localWidth;
                    if (strokeStretches(ls, lin, stageScale, localWidth))
                        strokeOutlineTransformed(p.ops, lin, ls, localWidth, g.strokes.back());
                    else
                        strokeOutline(p.ops, lin, ls, strokeWidth(ls, full, stageScale), g.strokes.back());
                    g.bounds = edgeBounds(g.strokes.back(), g.bounds);
                }
            }
        }
        // Frames are drawn in bands of rows: sorted edges let each band skip
        // the parts of an outline above and below it.
        for (std::vector<FlatEdge> &edges : g.fills)
            sortEdgesByTop(edges);
        for (std::vector<FlatEdge> &edges : g.strokes)
            sortEdgesByTop(edges);
        if (entry.variants.size() >= kVariantsPerShape) {
            auto oldest = std::min_element(entry.variants.begin(), entry.variants.end(),
                                           [](const Geometry &x, const Geometry &y) {
                                               return x.lastUse < y.lastUse;
                                           });
            *oldest = std::move(g);
            return *oldest;
        }
        entry.variants.push_back(std::move(g));
        return entry.variants.back();
    }

    void evictStale()
    {
        for (auto it = convertedBitmaps.begin(); it != convertedBitmaps.end();)
            it = it->second.lastUse < frame ? convertedBitmaps.erase(it) : std::next(it);
        if (shapes.size() + glyphs.size() <= kMaxCachedShapes)
            return;
        const uint64_t limit = frame > kStaleFrames ? frame - kStaleFrames : 0;
        for (auto it = shapes.begin(); it != shapes.end();)
            it = it->second->lastUse < limit ? shapes.erase(it) : std::next(it);
        for (auto it = glyphs.begin(); it != glyphs.end();)
            it = it->second->lastUse < limit ? glyphs.erase(it) : std::next(it);
    }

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
        if (!list || !list->movie)
            return nullptr;
        const CharacterDef *ch = list->movie->character(id);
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
            const Matrix toUnit = scaling(1 / kGradientHalfSize, 1 / kGradientHalfSize) * inv;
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

    void drawStaticText(const RenderCommand &cmd)
    {
        if (!cmd.staticText)
            return;
        const StaticTextDef &text = *cmd.staticText;
        const Matrix base = stageToDevice * cmd.matrix * text.matrix;
        const FontDef *font = nullptr;
        Rgba color{0, 0, 0, 255};
        double x = 0, y = 0;
        uint16_t height = 0;
        for (const TextRecord &rec : text.records) {
            if (rec.fontId) {
                font = nullptr;
                if (list && list->movie) {
                    const CharacterDef *ch = list->movie->character(*rec.fontId);
                    if (ch && ch->font)
                        font = ch->font.get();
                }
                height = rec.height;
            }
            if (rec.color)
                color = *rec.color;
            if (rec.xOffset)
                x = *rec.xOffset;
            if (rec.yOffset)
                y = *rec.yOffset;
            for (const GlyphEntry &ge : rec.glyphs) {
                if (font && font->emSquare > 0) {
                    if (ShapeEntry *glyph = glyphEntry(font, ge.index)) {
                        const double s = height / font->emSquare;
                        drawEntry(*glyph, base * translation(x, y) * scaling(s, s),
                                  cmd.colorTransform, &color);
                    }
                }
                x += ge.advance;
            }
        }
    }

    // The font a field is set in: its tag's font, else the movie's font of
    // the name a script gave it (one with outlines first, as only those can
    // be embedded); nullptr when the movie has none.
    const FontDef *fontOf(const EditTextDef &et) const
    {
        if (!list || !list->movie)
            return nullptr;
        if (et.fontId) {
            const CharacterDef *ch = list->movie->character(*et.fontId);
            return ch && ch->font ? ch->font.get() : nullptr;
        }
        if (et.fontClass.isEmpty())
            return nullptr;
        // A font class is a symbol exported under that name.
        auto exported = list->movie->exports.find(et.fontClass);
        if (exported != list->movie->exports.end()) {
            const CharacterDef *ch = list->movie->character(exported->second);
            if (ch && ch->font)
                return ch->font.get();
        }
        const FontDef *named = nullptr;
        for (const auto &[id, ch] : list->movie->dictionary) {
            if (!ch || !ch->font || ch->font->name != et.fontClass)
                continue;
            if (!ch->font->glyphs.empty())
                return ch->font.get();
            if (!named)
                named = ch->font.get();
        }
        return named;
    }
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

// ---------------------------------------------------------------------- edit text

void Renderer::Impl::layoutOutlineText(const EditTextDef &et, const FontDef &font,
                                       const QString &text, const Matrix &full, Rgba color,
                                       const ColorTransform &cx)
{
    const double scale = et.fontHeight / font.emSquare;
    std::unordered_map<uint32_t, uint32_t> glyphOf;
    for (size_t i = 0; i < font.codes.size(); ++i)
        glyphOf.emplace(font.codes[i], uint32_t(i));
    auto advanceOf = [&](uint32_t g) -> double {
        // Advances are read as unsigned: a wide glyph of 40000 units is
        // wide, not negative. Each is cut to whole twips, as the reference
        // lays text out in twips, so a run of glyphs drifts from the exact
        // sum and the next glyph can start part-way into a pixel.
        if (g < font.advances.size())
            return std::trunc(double(uint16_t(font.advances[g])) * et.fontHeight / font.emSquare);
        return et.fontHeight * 0.5;
    };
    const double left = et.bounds.xMin + 40 + et.leftMargin;
    const double width = et.bounds.width() - 80 - et.leftMargin - et.rightMargin;
    const double ascent = font.ascent > 0 ? font.ascent * scale : et.fontHeight * 0.8;
    const double descent = font.descent > 0 ? font.descent * scale : et.fontHeight * 0.2;
    double baseline = et.bounds.yMin + 40 + ascent;

    struct Item { uint32_t glyph; double x; };
    auto emitLine = [&](const std::vector<Item> &items, double lineWidth, double indent) {
        double offset = indent;
        const double room = width - indent - lineWidth;
        if (et.align == 1)
            offset += room;
        else if (et.align == 2)
            offset += room / 2;
        for (const Item &it : items) {
            if (ShapeEntry *e = glyphEntry(&font, it.glyph))
                drawEntry(*e, full * translation(left + offset + it.x, baseline) * scaling(scale, scale),
                          cx, &color);
        }
        baseline += ascent + descent + et.leading;
    };

    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    normalized.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QStringList paragraphs = et.multiline ? normalized.split(QLatin1Char('\r'))
                                                : QStringList{normalized.split(QLatin1Char('\r')).join(QLatin1Char(' '))};
    for (const QString &para : paragraphs) {
        std::vector<Item> line;
        double x = 0, lastBreakX = 0;
        size_t lastBreakItem = 0;
        // A negative indent reaches into the left margin, never past it.
        double indent = std::max(et.indent, -int(et.leftMargin));
        for (QChar ch : para) {
            auto it = glyphOf.find(ch.unicode());
            const bool space = ch.isSpace();
            const double adv = it != glyphOf.end() ? advanceOf(it->second) : (space ? et.fontHeight * 0.3 : 0);
            if (et.wordWrap && !space && x + adv > width - indent && lastBreakItem > 0) {
                // Carry the last word to a new line.
                std::vector<Item> rest(line.begin() + long(lastBreakItem), line.end());
                line.resize(lastBreakItem);
                emitLine(line, lastBreakX, indent);
                indent = 0;
                for (Item &r : rest)
                    r.x -= lastBreakX;
                x -= lastBreakX;
                line = std::move(rest);
                lastBreakItem = 0;
                lastBreakX = 0;
                // fall through to add ch
            }
            if (it != glyphOf.end())
                line.push_back({it->second, x});
            x += adv;
            if (space) {
                lastBreakItem = line.size();
                lastBreakX = x;
            }
        }
        emitLine(line, x, indent);
    }
}

void Renderer::Impl::fillDevicePolygon(const QPointF *pts, int n, Rgba color, const ColorTransform &cx)
{
    const uint32_t c = premultiply(applyColorTransform(color, cx));
    if ((c >> 24) == 0)
        return;
    std::vector<FlatEdge> edges;
    for (int i = 0; i < n; ++i) {
        const QPointF &a = pts[i], &b = pts[(i + 1) % n];
        edges.push_back({float(a.x()), float(a.y()), float(b.x()), float(b.y())});
    }
    painter.setSolid(c);
    rasterize(edges, edgeBounds(edges, QRectF()), 0, 0, FillRule::NonZero);
}

void Renderer::Impl::drawRect(const RenderCommand &cmd)
{
    if (skipping || cmd.rect.xMax <= cmd.rect.xMin || cmd.rect.yMax <= cmd.rect.yMin)
        return;
    const Matrix full = stageToDevice * cmd.matrix;
    const Rect &r = cmd.rect;
    if (full.b == 0 && full.c == 0) {
        // Unrotated, the rectangle covers whole pixels, as a cached bitmap's
        // background and a scroll window do.
        const double x0 = full.a * r.xMin + full.tx, x1 = full.a * r.xMax + full.tx;
        const double y0 = full.d * r.yMin + full.ty, y1 = full.d * r.yMax + full.ty;
        const double l = std::round(std::min(x0, x1)), rr = std::round(std::max(x0, x1));
        const double t = std::round(std::min(y0, y1)), b = std::round(std::max(y0, y1));
        if (rr <= l || b <= t)
            return;
        const QPointF pts[4] = {{l, t}, {rr, t}, {rr, b}, {l, b}};
        fillDevicePolygon(pts, 4, cmd.color, cmd.colorTransform);
        return;
    }
    const double xs[4] = {double(r.xMin), double(r.xMax), double(r.xMax), double(r.xMin)};
    const double ys[4] = {double(r.yMin), double(r.yMin), double(r.yMax), double(r.yMax)};
    QPointF corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = QPointF(full.a * xs[i] + full.c * ys[i] + full.tx, full.b * xs[i] + full.d * ys[i] + full.ty);
    fillDevicePolygon(corners, 4, cmd.color, cmd.colorTransform);
}

void Renderer::Impl::drawEditFrame(const RenderCommand &cmd, const Matrix &full)
{
    const EditTextDef &et = *cmd.editText;
    const bool border = cmd.editBorder.value_or(et.border);
    const bool background = cmd.editBackground.value_or(et.border);
    if (!border && !background)
        return;
    const ColorTransform &cx = cmd.colorTransform;
    // A rotation or shear that moves no corner by half a pixel or more from
    // where the unrotated frame has it still draws the crisp unrotated frame.
    const bool nearlyUpright = std::abs(full.b) * et.bounds.width() < 0.5 &&
                               std::abs(full.c) * et.bounds.height() < 0.5;
    if (nearlyUpright) {
        // Unrotated, the frame sits on whole pixels: the background fills
        // the bounds, the border is a one-pixel line on the bounds' left and
        // top pixels and just outside their right and bottom, the corner
        // pixel at bottom right left out, as the reference draws it. Each
        // side sits where the middle of that side is.
        const double midX = (et.bounds.xMin + et.bounds.xMax) / 2.0;
        const double midY = (et.bounds.yMin + et.bounds.yMax) / 2.0;
        const double x0 = full.a * et.bounds.xMin + full.c * midY + full.tx;
        const double x1 = full.a * et.bounds.xMax + full.c * midY + full.tx;
        const double y0 = full.b * midX + full.d * et.bounds.yMin + full.ty;
        const double y1 = full.b * midX + full.d * et.bounds.yMax + full.ty;
        // The origin goes to the nearest pixel, halves downwards (a field at
        // 10.5 pixels begins at pixel 10), and the size is rounded on its
        // own, so a field keeps its width wherever it sits.
        auto snap = [](double v) { return std::ceil(v - 0.5 - 1e-6); };
        const double l = snap(std::min(x0, x1)), r = l + std::round(std::abs(x1 - x0));
        const double t = snap(std::min(y0, y1)), b = t + std::round(std::abs(y1 - y0));
        auto rect = [&](double rl, double rt, double rr, double rb, Rgba color) {
            if (rr <= rl || rb <= rt)
                return;
            const QPointF pts[4] = {{rl, rt}, {rr, rt}, {rr, rb}, {rl, rb}};
            fillDevicePolygon(pts, 4, color, cx);
        };
        if (background)
            rect(l, t, r, b, cmd.editBackgroundColor);
        if (border) {
            rect(l, t, r + 1, t + 1, cmd.editBorderColor);     // top
            rect(l, t + 1, l + 1, b + 1, cmd.editBorderColor); // left
            rect(r, t + 1, r + 1, b, cmd.editBorderColor);     // right
            rect(l + 1, b, r, b + 1, cmd.editBorderColor);     // bottom
        }
        return;
    }
    // Rotated or sheared: the bounds' parallelogram, and a one-pixel line
    // along each of its sides.
    const double xs[4] = {double(et.bounds.xMin), double(et.bounds.xMax), double(et.bounds.xMax), double(et.bounds.xMin)};
    const double ys[4] = {double(et.bounds.yMin), double(et.bounds.yMin), double(et.bounds.yMax), double(et.bounds.yMax)};
    QPointF corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = QPointF(full.a * xs[i] + full.c * ys[i] + full.tx, full.b * xs[i] + full.d * ys[i] + full.ty);
    if (background)
        fillDevicePolygon(corners, 4, cmd.editBackgroundColor, cx);
    if (border) {
        for (int i = 0; i < 4; ++i) {
            const QPointF a = corners[i], b = corners[(i + 1) % 4];
            const QPointF d = b - a;
            const double len = std::hypot(d.x(), d.y());
            if (len <= 0)
                continue;
            const QPointF nrm(-d.y() / len * 0.5, d.x() / len * 0.5);
            const QPointF pts[4] = {a - nrm, b - nrm, b + nrm, a + nrm};
            fillDevicePolygon(pts, 4, cmd.editBorderColor, cx);
        }
    }
}

void Renderer::Impl::drawEditText(const RenderCommand &cmd)
{
    if (!cmd.editText || skipping)
        return;
    const EditTextDef &et = *cmd.editText;
    const Matrix full = stageToDevice * cmd.matrix;
    const QRectF devBounds = toQTransform(full).mapRect(
        QRectF(et.bounds.xMin, et.bounds.yMin, et.bounds.width(), et.bounds.height()));
    drawEditFrame(cmd, full);
    // A field that masks covers with its glyphs wherever they reach: the
    // reference does not cut them at the field's box there, so text longer
    // than the field still uncovers what it masks.
    const bool asMask = surface.mask != nullptr;
    const QRect area = asMask ? drawLimit() : pixelBounds(devBounds, 0, 0, drawLimit());
    if (area.isEmpty())
        return;

    const FontDef *font = fontOf(et);
    Rgba color = et.color.value_or(Rgba{0, 0, 0, 255});
    QString text = cmd.text;
    if (et.html) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    if (et.password)
        text = QString(text.size(), QLatin1Char('*'));

    // The field is drawn into a scratch image first, then composited through
    // its bounds like a bitmap: that clips it, and masks and layers apply.
    QImage scratch(area.size(), QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    const Matrix toScratch = translation(-area.left(), -area.top()) * full;
    {
        QPainter p(&scratch);
        p.setRenderHint(QPainter::Antialiasing, quality != Quality::Low);
        p.setRenderHint(QPainter::TextAntialiasing, quality != Quality::Low);
        p.setTransform(toQTransform(toScratch));
        const QRectF r(et.bounds.xMin, et.bounds.yMin, et.bounds.width(), et.bounds.height());
        if (!(font && et.useOutlines && !font->glyphs.empty())) {
            QFont qf(deviceFontFamily(font ? font->name : et.fontClass));
            qf.setPixelSize(std::max<int>(1, et.fontHeight));
            if (font) {
                qf.setBold(font->bold);
                qf.setItalic(font->italic);
            }
            p.setFont(qf);
            p.setPen(toQColor(applyColorTransform(color, cmd.colorTransform)));
            if (!asMask)
                p.setClipRect(r);
            const double left = et.bounds.xMin + 40 + et.leftMargin;
            const double width = std::max(1.0, double(et.bounds.width() - 80 - et.leftMargin - et.rightMargin));
            double y = et.bounds.yMin + 40;
            QString normalized = text;
            normalized.replace(QLatin1String("\r\n"), QLatin1String("\r"));
            normalized.replace(QLatin1Char('\n'), QLatin1Char('\r'));
            const QStringList paragraphs =
                et.multiline ? normalized.split(QLatin1Char('\r'))
                             : QStringList{normalized.split(QLatin1Char('\r')).join(QLatin1Char(' '))};
            QTextOption opt;
            opt.setWrapMode(et.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
            switch (et.align) {
            case 1: opt.setAlignment(Qt::AlignRight); break;
            case 2: opt.setAlignment(Qt::AlignHCenter); break;
            case 3: opt.setAlignment(Qt::AlignJustify); break;
            default: opt.setAlignment(Qt::AlignLeft); break;
            }
            for (const QString &para : paragraphs) {
                QTextLayout layout(para, qf);
                layout.setTextOption(opt);
                layout.beginLayout();
                bool first = true;
                double ly = 0;
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    const double indent = first ? std::max(et.indent, -int(et.leftMargin)) : 0;
                    line.setLineWidth(std::max(1.0, width - indent));
                    line.setPosition(QPointF(indent, ly));
                    ly += line.height() + et.leading;
                    first = false;
                }
                layout.endLayout();
                layout.draw(&p, QPointF(left, y));
                y += std::max(ly, QFontMetricsF(qf).height() + et.leading);
            }
        }
    }
    if (font && et.useOutlines && !font->glyphs.empty()) {
        // Outline glyphs go through our own rasterizer into the scratch image.
        const Surface savedSurface = surface;
        const uint8_t *savedClip = clip;
        const QRect savedClipBounds = clipBounds;
        const QRect savedDevice = deviceRect;
        const QRect savedBand = band;
        QRect scratchDirty;
        surface = Surface{&scratch, nullptr, &scratchDirty};
        clip = nullptr;
        deviceRect = QRect(QPoint(0, 0), area.size());
        band = deviceRect;
        layoutOutlineText(et, *font, text, toScratch, color, cmd.colorTransform);
        surface = savedSurface;
        clip = savedClip;
        clipBounds = savedClipBounds;
        deviceRect = savedDevice;
        band = savedBand;
    }
    if (asMask) {
        // In a mask the field covers with its glyphs, not with its box.
        std::vector<uint8_t> &mask = *surface.mask;
        const int w = deviceRect.width();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const uint32_t *src = reinterpret_cast<const uint32_t *>(scratch.constScanLine(y - area.top()));
            uint8_t *m = mask.data() + size_t(y) * size_t(w);
            const uint8_t *c = clip ? clip + size_t(y) * size_t(w) : nullptr;
            for (int x = area.left(); x <= area.right(); ++x) {
                uint32_t a = src[x - area.left()] >> 24;
                if (c)
                    a = (a * c[x] + 127) / 255;
                m[x] = uint8_t(m[x] + (a * (255u - m[x]) + 127) / 255);
            }
        }
        if (surface.dirty)
            *surface.dirty = surface.dirty->united(area);
        return;
    }
    drawImageThrough(&scratch, et.bounds, full, translation(-area.left(), -area.top()), false,
                     false, ColorTransform());
}

// ---------------------------------------------------------------------- Renderer

Renderer::Renderer() : d(std::make_unique<Impl>())
{
    setQuality(Quality::High);
}

Renderer::~Renderer() = default;

void Renderer::setQuality(Quality q)
{
    d->quality = q;
    d->raster.setSubsamples(q == Quality::Low ? 1 : (q == Quality::Medium ? 2 : 4));
    d->damage.reset();
}

Quality Renderer::quality() const
{
    return d->quality;
}

void Renderer::clearCache()
{
    d->shapes.clear();
    d->glyphs.clear();
    d->convertedBitmaps.clear();
    d->luts.clear();
    d->damage.reset();
    d->layerPool.clear();
    d->maskPool.clear();
}

size_t Renderer::cachedShapeCount() const
{
    return d->shapes.size() + d->glyphs.size();
}

void Renderer::Impl::begin(const RenderList &l, const Matrix &m, const QImage &target)
{
    ++frame;
    measuring = nullptr; // a measurement that threw leaves no trace
    list = &l;
    stageToDevice = m;
    stageScale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
    const QRect rect(QPoint(0, 0), target.size());
    if (rect != deviceRect) {
        layerPool.clear();
        maskPool.clear();
        deviceRect = rect;
    }
    band = rect;
}

void Renderer::Impl::finish()
{
    list = nullptr;
    evictStale();
}

// Filters reach across rows (blurs, shadows), so a list with filtered layers
// is drawn in one pass.
int Renderer::Impl::bandRows(const RenderList &l) const
{
    const bool filtered = std::any_of(l.commands.begin(), l.commands.end(), [](const RenderCommand &c) {
        return c.kind == RenderCommand::PushLayer && !c.filters.empty();
    });
    return filtered ? std::max(1, deviceRect.height()) : kBandRows;
}

void Renderer::Impl::drawBand(QImage &target, const QRect &rows)
{
    band = rows;
    ++counters.bands;
    counters.pixels += uint64_t(rows.width()) * uint64_t(rows.height());
    const uint32_t bg = premultiply(list->background);
    for (int y = band.top(); y <= band.bottom(); ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(target.scanLine(y));
        std::fill(row, row + band.width(), bg);
    }
    rootDirty = QRect();
    surface = Surface{&target, nullptr, &rootDirty};
    skipping = false;
    clip = nullptr;
    clipBounds = QRect();
    masks.clear();
    layers.clear();
    brackets.clear();
    for (const RenderCommand &cmd : list->commands)
        draw(cmd);
    // A list with unbalanced brackets still ends on the target.
    while (!brackets.empty()) {
        if (brackets.back() == LayerBracket)
            popLayer();
        else
            popMask();
    }
}

void Renderer::Impl::draw(const RenderCommand &cmd)
{
    switch (cmd.kind) {
    case RenderCommand::DrawShape: drawShape(cmd); break;
    case RenderCommand::DrawStaticText: drawStaticText(cmd); break;
    case RenderCommand::DrawEditText: drawEditText(cmd); break;
    case RenderCommand::DrawBitmap: drawBitmap(cmd); break;
    case RenderCommand::PushMask: pushMask(); break;
    case RenderCommand::ActivateMask: activateMask(); break;
    case RenderCommand::DeactivateMask: deactivateMask(); break;
    case RenderCommand::PopMask: popMask(); break;
    case RenderCommand::PushLayer: pushLayer(cmd); break;
    case RenderCommand::PopLayer: popLayer(); break;
    case RenderCommand::DrawRect: drawRect(cmd); break;
    }
}

// The pixels the commands [first, last) may change on the target: what their
// draws touch, a little more for layers that sit on whole pixels, and the
// whole target where a layer acts beyond its drawing (filters, alpha and
// erase) or a text field shapes a mask.
QRect Renderer::Impl::itemBounds(const RenderCommand *first, const RenderCommand *last)
{
    QRect area;
    measuring = &area;
    surface = Surface{nullptr, nullptr, nullptr};
    skipping = false;
    clip = nullptr;
    band = deviceRect;
    int maskDefinitions = 0;
    bool whole = false;
    for (const RenderCommand *c = first; c != last && !whole; ++c) {
        switch (c->kind) {
        case RenderCommand::PushMask: ++maskDefinitions; break;
        case RenderCommand::ActivateMask: maskDefinitions = std::max(0, maskDefinitions - 1); break;
        case RenderCommand::PushLayer:
            whole = !c->filters.empty() || c->blendMode == BlendMode::Alpha || c->blendMode == BlendMode::Erase;
            break;
        case RenderCommand::DrawEditText: {
            whole = maskDefinitions > 0;
            const EditTextDef *et = c->editText;
            if (et && !whole)
                area |= pixelBounds(toQTransform(stageToDevice * c->matrix)
                                        .mapRect(QRectF(et->bounds.xMin, et->bounds.yMin, et->bounds.width(),
                                                        et->bounds.height())),
                                    0, 0, deviceRect);
            break;
        }
        case RenderCommand::DrawShape:
        case RenderCommand::DrawStaticText:
        case RenderCommand::DrawBitmap:
        case RenderCommand::DrawRect: draw(*c); break;
        default: break;
        }
    }
    measuring = nullptr;
    if (whole)
        return deviceRect;
    return area.isEmpty() ? area : area.adjusted(-2, -2, 2, 2) & deviceRect;
}

void Renderer::render(const RenderList &list, const Matrix &stageToDevice, QImage &target)
{
    if (target.isNull())
        return;
    if (target.format() != QImage::Format_ARGB32_Premultiplied) {
        const QImage::Format format = target.format();
        QImage tmp = target.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        render(list, stageToDevice, tmp);
        target = tmp.convertToFormat(format);
        return;
    }
    Impl &s = *d;
    s.begin(list, stageToDevice, target);
    // The frame is drawn in bands of rows, each band through the whole list:
    // a band of the target stays in the cache while every shape over it is
    // blended, where whole-frame passes would stream the target from memory
    // once per overlapping shape.
    const int rows = s.bandRows(list);
    for (int top = 0; top < target.height(); top += rows)
        s.drawBand(target, QRect(0, top, target.width(), std::min(rows, target.height() - top)));
    s.finish();
}

QRegion Renderer::renderChanges(const RenderList &list, const Matrix &stageToDevice, QImage &target)
{
    Impl &s = *d;
    const QRect whole(QPoint(0, 0), target.size());
    if (target.isNull() || target.format() != QImage::Format_ARGB32_Premultiplied) {
        s.damage.reset();
        render(list, stageToDevice, target);
        return QRegion(whole);
    }
    const Impl::LastFrame now{target.cacheKey(), target.size(), stageToDevice, list.background, list.movie};
    if (now.targetKey != s.last.targetKey || now.size != s.last.size || !(now.stageToDevice == s.last.stageToDevice) ||
        !(now.background == s.last.background) || now.movie != s.last.movie)
        s.damage.reset();
    s.begin(list, stageToDevice, target);
    const std::vector<QRect> dirty = s.damage.update(
        list, whole, [&s](const RenderCommand *first, const RenderCommand *last) { return s.itemBounds(first, last); });
    // Bands are drawn whole and where a full frame has them, so every pixel
    // comes out as render() would make it.
    const int rows = s.bandRows(list);
    std::vector<bool> due(size_t((whole.height() + rows - 1) / rows), false);
    for (const QRect &r : dirty) {
        const QRect on = r & whole;
        for (int b = on.top() / rows; !on.isEmpty() && b <= on.bottom() / rows; ++b)
            due[size_t(b)] = true;
    }
    QRegion drawn;
    for (size_t b = 0; b < due.size(); ++b) {
        if (!due[b])
            continue;
        const int top = int(b) * rows;
        const QRect band(0, top, whole.width(), std::min(rows, whole.height() - top));
        s.drawBand(target, band);
        drawn += band;
    }
    s.finish();
    s.last = now;
    s.last.targetKey = target.cacheKey();
    return drawn;
}

void Renderer::forgetFrame()
{
    d->damage.reset();
}

const Renderer::Counters &Renderer::counters() const
{
    return d->counters;
}

} // namespace flash
