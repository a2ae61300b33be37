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
    d->layerPool.clear();
    d->maskPool.clear();
}

size_t Renderer::cachedShapeCount() const
{
    return d->shapes.size() + d->glyphs.size();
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
    ++s.frame;
    s.list = &list;
    s.stageToDevice = stageToDevice;
    s.stageScale = std::sqrt(std::abs(stageToDevice.a * stageToDevice.d - stageToDevice.b * stageToDevice.c));
    const QRect rect(QPoint(0, 0), target.size());
    if (rect != s.deviceRect) {
        s.layerPool.clear();
        s.maskPool.clear();
        s.deviceRect = rect;
    }
    const uint32_t bg = premultiply(list.background);
    // The frame is drawn in bands of rows, each band through the whole list:
    // a band of the target stays in the cache while every shape over it is
    // blended, where whole-frame passes would stream the target from memory
    // once per overlapping shape.
    // Filters reach across rows (blurs, shadows), so a list with filtered
    // layers is drawn in one pass.
    const bool filtered = std::any_of(list.commands.begin(), list.commands.end(), [](const RenderCommand &c) {
        return c.kind == RenderCommand::PushLayer && !c.filters.empty();
    });
    const int bandRows = filtered ? rect.height() : 64;
    for (int top = 0; top < rect.height(); top += bandRows) {
        s.band = QRect(0, top, rect.width(), std::min(bandRows, rect.height() - top));
        for (int y = s.band.top(); y <= s.band.bottom(); ++y) {
            uint32_t *row = reinterpret_cast<uint32_t *>(target.scanLine(y));
            std::fill(row, row + rect.width(), bg);
        }
        s.rootDirty = QRect();
        s.surface = Impl::Surface{&target, nullptr, &s.rootDirty};
        s.skipping = false;
        s.clip = nullptr;
        s.clipBounds = QRect();
        s.masks.clear();
        s.layers.clear();
        s.brackets.clear();
        for (const RenderCommand &cmd : list.commands) {
            switch (cmd.kind) {
            case RenderCommand::DrawShape: s.drawShape(cmd); break;
            case RenderCommand::DrawStaticText: s.drawStaticText(cmd); break;
            case RenderCommand::DrawEditText: s.drawEditText(cmd); break;
            case RenderCommand::DrawBitmap: s.drawBitmap(cmd); break;
            case RenderCommand::PushMask: s.pushMask(); break;
            case RenderCommand::ActivateMask: s.activateMask(); break;
            case RenderCommand::DeactivateMask: s.deactivateMask(); break;
            case RenderCommand::PopMask: s.popMask(); break;
            case RenderCommand::PushLayer: s.pushLayer(cmd); break;
            case RenderCommand::PopLayer: s.popLayer(); break;
            case RenderCommand::DrawRect: s.drawRect(cmd); break;
            }
        }
        // A list with unbalanced brackets still ends on the target.
        while (!s.brackets.empty()) {
            if (s.brackets.back() == Impl::LayerBracket)
                s.popLayer();
            else
                s.popMask();
        }
    }
    s.list = nullptr;
    s.evictStale();
}

} // namespace flash
