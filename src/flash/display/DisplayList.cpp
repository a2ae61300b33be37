#include "DisplayList.h"

#include "BitmapData.h"
#include "DisplayObject.h"
#include "MovieClip.h"
#include "Video.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace flash {

namespace {

class Builder {
public:
    Builder(uint64_t serial, RenderList &list) : m_serial(serial), m_list(list) {}

    void object(const DisplayObject &o, const Matrix &parentMatrix,
                const ColorTransform &parentCt, bool asMask)
    {
        if (!o.scriptMask || asMask) {
            body(o, parentMatrix, parentCt, asMask);
            return;
        }
        // Masked by a script (setMask): the mask is drawn where it sits,
        // under its own parents' transforms, as this object's clip.
        const DisplayObject &mask = *o.scriptMask;
        Matrix maskParent;
        for (const DisplayObject *p = mask.parentClip; p; p = p->parentClip)
            maskParent = p->matrix * maskParent;
        RenderCommand c;
        c.kind = RenderCommand::PushMask;
        m_list.commands.push_back(c);
        body(mask, maskParent, ColorTransform(), true);
        c.kind = RenderCommand::ActivateMask;
        m_list.commands.push_back(c);
        body(o, parentMatrix, parentCt, false);
        c.kind = RenderCommand::DeactivateMask;
        m_list.commands.push_back(c);
        c.kind = RenderCommand::PopMask;
        m_list.commands.push_back(c);
    }

    void content(const DisplayObject &o, const Matrix &m, const ColorTransform &ct)
    {
        leaf(o, m, ct);
        if (const DisplayObject::ChildMap *children = o.childMap())
            childList(*children, m, ct, false);
    }

private:
    void body(const DisplayObject &o, const Matrix &parentMatrix,
              const ColorTransform &parentCt, bool asMask)
    {
        Matrix m = parentMatrix * o.matrix;
        ColorTransform ct = parentCt * o.colorTransform;
        // Blend modes, filters and bitmap caching need the object drawn on its
        // own first (a layer also groups its children, so its alpha applies to
        // the whole and alpha/erase children act on it); masks only contribute
        // their coverage, so they never get a layer. The layer takes the
        // colour transform as a whole: what is inside is drawn without it.
        const bool layer = !asMask && (o.blendMode != BlendMode::Normal || !o.filters.empty() ||
                                       o.cacheAsBitmap);
        if (layer) {
            RenderCommand c;
            c.kind = RenderCommand::PushLayer;
            c.matrix = m;
            c.colorTransform = ct;
            c.blendMode = o.blendMode;
            c.filters = o.filters;
            c.cacheAsBitmap = o.cacheAsBitmap;
            // A filtered or cached object is drawn into a bitmap that starts at the
            // pixel nearest its bounds' corner; the renderer needs those bounds.
            if (!o.filters.empty() || o.cacheAsBitmap)
                c.rect = o.localBounds();
            m_list.commands.push_back(std::move(c));
            ct = ColorTransform();
        }
        // A scroll rectangle shows that part of the object's space at its
        // origin, clipped to the rectangle's size.
        std::optional<Rect> window;
        // Drawn as a mask, the window moves the content but clips nothing.
        if (o.scrollRect && !asMask) {
            const Rect &r = *o.scrollRect;
            window = Rect{0, std::max(0, r.width()), 0, std::max(0, r.height())};
            RenderCommand c;
            c.kind = RenderCommand::PushMask;
            m_list.commands.push_back(c);
            c.kind = RenderCommand::DrawRect;
            c.matrix = m;
            c.rect = *window;
            c.color = Rgba{0, 0, 0, 255};
            m_list.commands.push_back(c);
            c.kind = RenderCommand::ActivateMask;
            m_list.commands.push_back(c);
        }
        if (o.opaqueBackground && o.opaqueBackground->a > 0 && !asMask) {
            const Rect bounds = window ? *window : o.localBounds();
            if (!isEmptyRect(bounds)) {
                RenderCommand c;
                c.kind = RenderCommand::DrawRect;
                c.matrix = m;
                c.colorTransform = ct;
                c.rect = bounds;
                c.color = *o.opaqueBackground;
                c.color.a = 255;
                m_list.commands.push_back(std::move(c));
            }
        }
        if (o.scrollRect) {
            Matrix offset;
            offset.tx = -o.scrollRect->xMin;
            offset.ty = -o.scrollRect->yMin;
            m = m * offset;
        }
        leaf(o, m, ct);
        if (const DisplayObject::ChildMap *children = o.childMap())
            childList(*children, m, ct, asMask);
        if (window) {
            RenderCommand c;
            c.kind = RenderCommand::DeactivateMask;
            m_list.commands.push_back(c);
            c.kind = RenderCommand::PopMask;
            m_list.commands.push_back(c);
        }
        if (layer) {
            RenderCommand c;
            c.kind = RenderCommand::PopLayer;
            c.matrix = m;
            c.blendMode = o.blendMode;
            c.filters = o.filters;
            m_list.commands.push_back(std::move(c));
        }
    }

private:
    struct OpenMask {
        int clipDepth;
        const DisplayObject *mask;
        Matrix matrix;
        ColorTransform ct;
    };

    uint64_t key(const DisplayObject &o, uint64_t variant) const
    {
        // Same movie, character and variant (a morph's ratio) = same geometry.
        const uint64_t serial = o.source() ? o.source()->serial() : m_serial;
        return (serial << 40) ^ (variant << 16) ^ o.characterId() ^ (1ull << 63);
    }

    void leaf(const DisplayObject &o, const Matrix &m, const ColorTransform &ct)
    {
        RenderCommand c;
        c.matrix = m;
        c.colorTransform = ct;
        if (o.source())
            c.movie = &o.source()->movie();
        switch (o.type()) {
        case DisplayObject::Type::Graphic: {
            const auto &g = static_cast<const GraphicObject &>(o);
            c.kind = RenderCommand::DrawShape;
            c.shape = g.shape();
            if (!c.shape)
                return;
            const bool morph = o.character()->kind == CharacterDef::MorphShape;
            c.cacheKey = key(o, morph ? uint64_t(o.ratio) + 1 : 0);
            break;
        }
        case DisplayObject::Type::StaticText:
            c.kind = RenderCommand::DrawStaticText;
            c.staticText = o.character()->text.get();
            if (!c.staticText)
                return;
            c.cacheKey = key(o, 0);
            break;
        case DisplayObject::Type::EditText:
            c.kind = RenderCommand::DrawEditText;
            c.editText = static_cast<const EditTextObject &>(o).definition();
            if (!c.editText)
                return;
            c.text = static_cast<const EditTextObject &>(o).currentText();
            // The field's own definition carries what scripts set on it.
            c.editBorder = c.editText->border;
            c.editBackground = c.editText->background;
            c.editBorderColor = c.editText->borderColor;
            c.editBackgroundColor = c.editText->backgroundColor;
            break;
        case DisplayObject::Type::Bitmap:
            c.kind = RenderCommand::DrawBitmap;
            if (!o.character()) { // a script's bitmap: its pixels may change any time
                const auto &b = static_cast<const SurfaceBitmapObject &>(o);
                c.bitmap = b.image();
                c.smoothing = b.smoothing();
                if (!c.bitmap)
                    return;
                break;
            }
            if (!o.character()->bitmap)
                return;
            c.bitmap = &o.character()->bitmap->image;
            c.cacheKey = key(o, 0);
            break;
        case DisplayObject::Type::Video: {
            // The picture is scaled into the size the video was declared with.
            const auto &v = static_cast<const VideoObject &>(o);
            c.kind = RenderCommand::DrawBitmap;
            c.bitmap = v.picture();
            if (!c.bitmap || c.bitmap->isNull())
                return;
            c.smoothing = v.smoothing;
            c.matrix = m * Matrix{double(v.displayWidth()) / c.bitmap->width(), 0, 0,
                                  double(v.displayHeight()) / c.bitmap->height(), 0, 0};
            break;
        }
        case DisplayObject::Type::MovieClip: {
            // What scripts drew, below the clip's children.
            const Drawing *drawing = static_cast<const MovieClip &>(o).currentDrawing();
            c.kind = RenderCommand::DrawShape;
            c.shape = drawing ? drawing->shape() : nullptr;
            if (!c.shape)
                return;
            c.revision = drawing->generation();
            break;
        }
        default:
            return;
        }
        m_list.commands.push_back(std::move(c));
    }

    void closeMask(const OpenMask &mask)
    {
        RenderCommand c;
        c.kind = RenderCommand::DeactivateMask;
        m_list.commands.push_back(c);
        object(*mask.mask, mask.matrix, mask.ct, true);
        c.kind = RenderCommand::PopMask;
        m_list.commands.push_back(c);
    }

    void childList(const DisplayObject::ChildMap &children, const Matrix &m,
                   const ColorTransform &ct, bool asMask)
    {
        std::vector<OpenMask> open;
        for (const auto &[depth, child] : children) {
            while (!open.empty() && depth > open.back().clipDepth) {
                closeMask(open.back());
                open.pop_back();
            }
            if (child->clipDepth > 0 && !asMask) {
                // A clip layer: it draws nothing itself and masks the depths above
                // it up to its clip depth.
                if (child->clipDepth <= depth)
                    continue;
                RenderCommand c;
                c.kind = RenderCommand::PushMask;
                m_list.commands.push_back(c);
                object(*child, m, ct, true);
                c.kind = RenderCommand::ActivateMask;
                m_list.commands.push_back(c);
                open.push_back({child->clipDepth, child.get(), m, ct});
                continue;
            }
            if (!child->visible && !asMask)
                continue;
            // A script's mask draws only as the clip of what it masks (a
            // clip layer of the timeline cannot be masked by script: its
            // would-be mask draws as usual).
            if (child->scriptMasked && child->scriptMasked->clipDepth == 0 && !asMask)
                continue;
            object(*child, m, ct, asMask);
        }
        while (!open.empty()) {
            closeMask(open.back());
            open.pop_back();
        }
    }

    uint64_t m_serial;
    RenderList &m_list;
};

} // namespace

void buildRenderList(const DisplayObject &root, uint64_t movieSerial, RenderList &list)
{
    Builder b(movieSerial, list);
    b.object(root, Matrix{}, ColorTransform{}, false);
}

void buildContentRenderList(const DisplayObject &root, uint64_t movieSerial, const Matrix &matrix,
                            const ColorTransform &ct, RenderList &list)
{
    Builder b(movieSerial, list);
    b.content(root, matrix, ct);
}

} // namespace flash
