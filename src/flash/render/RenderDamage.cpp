/*
 * Finds which device rectangles a frame changed against the frame before it. Each command gets a
 * 64-bit digest of what its drawing depends on, and itemsOf groups a list into items: each
 * top-level command, or a whole mask or layer bracket, each with one digest. update matches the
 * new items to the stored ones by digest, in increasing old order. Matched items keep their stored
 * bounds; the rest are measured through the caller's BoundsFn. The bounds of unmatched new and old
 * items are returned as dirty. The tracker keeps the last frame's items between calls, and reset()
 * makes the next call answer with the whole area.
 */
#include "RenderDamage.h"

#include <QImage>

#include <bit>
#include <unordered_map>

namespace flash {

namespace {

// Chains values into one running hash, so their order is part of the input. From the same state,
// different added values give different states, because every mixing step can be undone.
class Digest {
public:
    Digest &add(uint64_t v)
    {
        // splitmix64's finaliser over the running value.
        uint64_t z = m_h + v + 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        m_h = z ^ (z >> 31);
        return *this;
    }
    // Doubles go in by their bit pattern, so 0.0 and -0.0 digest differently.
    Digest &add(double v) { return add(std::bit_cast<uint64_t>(v)); }
    // Only the address goes in, so a definition's contents count only through other fields such as
    // cacheKey.
    Digest &add(const void *p) { return add(uint64_t(reinterpret_cast<uintptr_t>(p))); }
    Digest &add(const QString &s) { return add(uint64_t(qHash(s))).add(uint64_t(s.size())); }
    Digest &add(Rgba c) { return add(uint64_t(c.r) | uint64_t(c.g) << 8 | uint64_t(c.b) << 16 | uint64_t(c.a) << 24); }
    Digest &add(const Rect &r)
    {
        // Each coordinate is cast to uint32_t first, so a negative value keeps its bits and cannot
        // spill into the other half.
        return add(uint64_t(uint32_t(r.xMin)) | uint64_t(uint32_t(r.xMax)) << 32)
            .add(uint64_t(uint32_t(r.yMin)) | uint64_t(uint32_t(r.yMax)) << 32);
    }
    Digest &add(const Matrix &m) { return add(m.a).add(m.b).add(m.c).add(m.d).add(m.tx).add(m.ty); }
    Digest &add(const ColorTransform &t)
    {
        return add(t.rMul).add(t.gMul).add(t.bMul).add(t.aMul).add(t.rAdd).add(t.gAdd).add(t.bAdd).add(t.aAdd);
    }
    uint64_t value() const { return m_h; }

private:
    uint64_t m_h = 0x243f6a8885a308d3ull;
};

// A script's bitmap fill shows pixels that may change under the same drawing.
void addFillImages(Digest &d, const std::vector<FillStyle> &fills, const std::vector<LineStyle> &lines)
{
    for (const FillStyle &f : fills)
        if (f.image)
            d.add(uint64_t(f.image->cacheKey()));
    for (const LineStyle &l : lines)
        if (l.hasFill && l.fill.image)
            d.add(uint64_t(l.fill.image->cacheKey()));
}

void addShape(Digest &d, const RenderCommand &cmd)
{
    d.add(cmd.shape).add(cmd.cacheKey).add(cmd.revision);
    // A shape without a key, such as a script's drawing, also takes in the cache keys of its
    // bitmap fills. QImage changes those keys when its pixels change.
    if (!cmd.shape || cmd.cacheKey != 0)
        return; // a movie's own shape: its key stands for its geometry and styles
    addFillImages(d, cmd.shape->fills, cmd.shape->lines);
    // Style-change records bring in their own fill and line styles, and their bitmaps count too.
    for (const ShapeRecord &r : cmd.shape->records)
        if (r.hasNewStyles)
            addFillImages(d, r.newFills, r.newLines);
}

void addEditText(Digest &d, const RenderCommand &cmd)
{
    d.add(cmd.editText).add(cmd.text);
    // Each optional gives a value bit and a presence bit, so unset differs from false. For
    // example, an unset editBorder gives 0, false gives 0b10 and true gives 0b11.
    d.add(uint64_t(cmd.editBorder.value_or(false)) | uint64_t(cmd.editBorder.has_value()) << 1 |
          uint64_t(cmd.editBackground.value_or(false)) << 2 | uint64_t(cmd.editBackground.has_value()) << 3);
    d.add(cmd.editBorderColor).add(cmd.editBackgroundColor);
    if (!cmd.editText)
        return;
    // The field's own definition carries what scripts set on it.
    const EditTextDef &e = *cmd.editText;
    d.add(e.bounds).add(uint64_t(e.wordWrap) | uint64_t(e.multiline) << 1 | uint64_t(e.password) << 2 |
                        uint64_t(e.border) << 3 | uint64_t(e.html) << 4 | uint64_t(e.useOutlines) << 5 |
                        uint64_t(e.background) << 6 | uint64_t(e.autoSize) << 7);
    // The presence bit sits above the id, so an unset font digests differently from font 0.
    d.add(uint64_t(e.fontId.value_or(0)) | uint64_t(e.fontId.has_value()) << 16).add(e.fontClass);
    d.add(uint64_t(e.fontHeight)).add(e.color.value_or(Rgba{0, 0, 0, 0})).add(uint64_t(e.color.has_value()));
    d.add(uint64_t(e.align)).add(uint64_t(e.leftMargin) | uint64_t(e.rightMargin) << 16);
    d.add(uint64_t(uint32_t(e.indent))).add(uint64_t(uint16_t(e.leading)));
    d.add(e.backgroundColor).add(e.borderColor);
}

void addFilters(Digest &d, const std::vector<Filter> &filters)
{
    for (const Filter &f : filters) {
        d.add(uint64_t(f.type)).add(f.blurX).add(f.blurY).add(f.angle).add(f.distance).add(f.strength);
        d.add(uint64_t(f.inner) | uint64_t(f.knockout) << 1 | uint64_t(f.compositeSource) << 2 |
              uint64_t(f.onTop) << 3 | uint64_t(f.clamp) << 4 | uint64_t(f.preserveAlpha) << 5);
        d.add(uint64_t(uint32_t(f.passes))).add(uint64_t(uint32_t(f.matrixX)) | uint64_t(uint32_t(f.matrixY)) << 32);
        d.add(double(f.divisor)).add(double(f.bias)).add(f.defaultColor);
        for (Rgba c : f.colors)
            d.add(c);
        for (uint8_t r : f.ratios)
            d.add(uint64_t(r));
        for (float m : f.matrix)
            d.add(double(m));
    }
}

// ActivateMask and DeactivateMask neither open nor close, so they stay inside their mask's
// bracket.
bool opens(RenderCommand::Kind k) { return k == RenderCommand::PushMask || k == RenderCommand::PushLayer; }
bool closes(RenderCommand::Kind k) { return k == RenderCommand::PopMask || k == RenderCommand::PopLayer; }

} // namespace

// Kind, matrix and colour transform always go in. The other mask commands and PopLayer add nothing
// more, while PushLayer carries the layer's bounds, blend, caching and filters.
uint64_t commandDigest(const RenderCommand &cmd)
{
    Digest d;
    d.add(uint64_t(cmd.kind)).add(cmd.matrix).add(cmd.colorTransform);
    switch (cmd.kind) {
    case RenderCommand::DrawShape: addShape(d, cmd); break;
    case RenderCommand::DrawStaticText: d.add(cmd.staticText).add(cmd.cacheKey); break;
    case RenderCommand::DrawEditText: addEditText(d, cmd); break;
    case RenderCommand::DrawBitmap:
        // A bitmap's key changes whenever its pixels do.
        d.add(cmd.bitmap).add(uint64_t(cmd.bitmap ? cmd.bitmap->cacheKey() : 0)).add(uint64_t(cmd.smoothing));
        break;
    case RenderCommand::DrawRect: d.add(cmd.rect).add(cmd.color); break;
    case RenderCommand::PushLayer:
        d.add(cmd.rect).add(uint64_t(cmd.blendMode)).add(uint64_t(cmd.cacheAsBitmap));
        addFilters(d, cmd.filters);
        break;
    default: break;
    }
    return d.value();
}

std::vector<DamageTracker::Item> DamageTracker::itemsOf(const RenderList &list)
{
    std::vector<Item> items;
    const size_t n = list.commands.size();
    // For example, the commands [Shape, PushMask, Shape, ActivateMask, Shape, DeactivateMask,
    // Shape, PopMask, Rect] give the items [0,1), [1,8) and [8,9). An unclosed bracket runs to the
    // end of the list, and a stray Pop at the top level forms an item by itself.
    for (size_t i = 0; i < n;) {
        Item item;
        item.first = i;
        Digest d;
        int depth = 0;
        do {
            const RenderCommand &c = list.commands[i++];
            depth += opens(c.kind) ? 1 : (closes(c.kind) ? -1 : 0);
            // An item's digest is the digest of its commands' digests in order.
            d.add(commandDigest(c));
        } while (depth > 0 && i < n);
        item.last = i;
        item.digest = d.value();
        items.push_back(item);
    }
    return items;
}

std::vector<QRect> DamageTracker::update(const RenderList &list, const QRect &whole, const BoundsFn &bounds)
{
    std::vector<Item> items = itemsOf(list);
    const RenderCommand *commands = list.commands.data();
    auto measure = [&](Item &item) { item.bounds = bounds(commands + item.first, commands + item.last); };
    // On the first call, or after reset, every item is measured so the next call has bounds to
    // reuse.
    if (!m_valid) {
        for (Item &item : items)
            measure(item);
        m_items = std::move(items);
        m_valid = true;
        return {whole};
    }
    // Unchanged items keep their bounds; the rest are measured now. Items are
    // matched in order (the same digest, later than the last match), so
    // what is matched keeps its stacking relative to everything else matched.
    std::unordered_map<uint64_t, std::vector<size_t>> waiting; // old items by digest, last first
    // The old indices are pushed from last to first, so each queue's back holds the earliest
    // remaining old item with that digest.
    for (size_t i = m_items.size(); i-- > 0;)
        waiting[m_items[i].digest].push_back(i);
    std::vector<bool> oldMatched(m_items.size(), false);
    std::vector<QRect> dirty;
    size_t lastMatch = 0;
    bool any = false;
    for (Item &item : items) {
        auto it = waiting.find(item.digest);
        bool matched = false;
        if (it != waiting.end()) {
            std::vector<size_t> &queue = it->second;
            // Old candidates at or before the last match are dropped, so matches only move
            // forward. Without the check on any, old item 0 would be dropped before anything
            // matched. For example, with old [A,B,A] and new [A,A], the first A takes old 0, the
            // second takes old 2, and B's bounds become dirty.
            while (!queue.empty() && any && queue.back() <= lastMatch)
                queue.pop_back();
            if (!queue.empty()) {
                lastMatch = queue.back();
                queue.pop_back();
                any = matched = true;
                oldMatched[lastMatch] = true;
                // A matched item reuses its old bounds, and the BoundsFn is not called for it.
                item.bounds = m_items[lastMatch].bounds;
            }
        }
        if (!matched) {
            measure(item);
            if (!item.bounds.isEmpty())
                dirty.push_back(item.bounds);
        }
    }
    // Old items left unmatched drew pixels that are now gone, so their area must be repainted.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!oldMatched[i] && !m_items[i].bounds.isEmpty())
            dirty.push_back(m_items[i].bounds);
    // These items become the reference for the next call. An empty return means no item changed.
    m_items = std::move(items);
    return dirty;
}

} // namespace flash
