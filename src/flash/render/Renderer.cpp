#include "RendererImpl.h"

namespace flash {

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
    commandBounds.clear();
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

// Draws measure what they would touch on the whole target. Each layer a
// command sits in may move it by up to half a pixel as the layer snaps to
// whole pixels, which the margin covers. Commands that are not draws, and
// text fields, count as touching everything.
void Renderer::Impl::measureCommands()
{
    commandBounds.assign(list->commands.size(), deviceRect);
    surface = Surface{nullptr, nullptr, nullptr};
    skipping = false;
    clip = nullptr;
    band = deviceRect;
    int layerDepth = 0;
    for (size_t i = 0; i < list->commands.size(); ++i) {
        const RenderCommand &c = list->commands[i];
        if (c.kind == RenderCommand::PushLayer)
            ++layerDepth;
        else if (c.kind == RenderCommand::PopLayer)
            layerDepth = std::max(0, layerDepth - 1);
        if (c.kind != RenderCommand::DrawShape && c.kind != RenderCommand::DrawStaticText &&
            c.kind != RenderCommand::DrawBitmap && c.kind != RenderCommand::DrawRect)
            continue;
        QRect area;
        measuring = &area;
        draw(c);
        measuring = nullptr;
        const int margin = 2 + layerDepth;
        commandBounds[i] = area.isEmpty() ? QRect() : area.adjusted(-margin, -margin, margin, margin);
    }
}

void Renderer::Impl::drawBand(QImage &target, const QRect &rows)
{
    const bool wholeTarget = rows == deviceRect;
    if (!wholeTarget && commandBounds.size() != list->commands.size())
        measureCommands();
    band = rows;
    ++counters.bands;
    counters.pixels += uint64_t(rows.width()) * uint64_t(rows.height());
    const uint32_t bg = premultiply(list->background);
    for (int y = band.top(); y <= band.bottom(); ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(target.scanLine(y));
        fillPixels(row, band.width(), bg);
    }
    rootDirty = QRect();
    surface = Surface{&target, nullptr, &rootDirty};
    skipping = false;
    clip = nullptr;
    clipBounds = QRect();
    masks.clear();
    layers.clear();
    brackets.clear();
    const RenderCommand *commands = list->commands.data();
    for (size_t i = 0; i < list->commands.size(); ++i) {
        if (!wholeTarget && !commandBounds[i].intersects(band))
            continue;
        draw(commands[i]);
    }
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
    movie = cmd.movie ? cmd.movie : list ? list->movie : nullptr;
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
