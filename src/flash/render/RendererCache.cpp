// The renderer's caches: shape geometry by scale, glyph outlines and
// gradient colour tables.
#include "RendererImpl.h"

namespace flash {

bool Renderer::Impl::sameGradient(const Gradient &a, const Gradient &b)
{
    if (a.spread != b.spread || a.interpolation != b.interpolation ||
        a.records.size() != b.records.size())
        return false;
    for (size_t i = 0; i < a.records.size(); ++i)
        if (a.records[i].ratio != b.records[i].ratio || !(a.records[i].color == b.records[i].color))
            return false;
    return true;
}

const GradientLut *Renderer::Impl::gradientLut(const Gradient &g, const ColorTransform &cx)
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

ShapeEntry *Renderer::Impl::shapeEntry(const RenderCommand &cmd, std::unique_ptr<ShapeEntry> &scratch)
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

ShapeEntry *Renderer::Impl::glyphEntry(const FontDef *font, uint32_t index)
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

double Renderer::Impl::strokeWidth(const LineStyle &ls, const Matrix &full, double stageScale)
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
bool Renderer::Impl::strokeStretches(const LineStyle &ls, const Matrix &lin, double stageScale,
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

Geometry &Renderer::Impl::geometry(ShapeEntry &entry, const Matrix &full)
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

void Renderer::Impl::evictStale()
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

} // namespace flash
