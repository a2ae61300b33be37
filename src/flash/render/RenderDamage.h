// Which parts of the device a frame changed against the frame before it. A
// frame is a RenderList; its top-level commands, and its top-level mask and
// layer brackets taken whole, are its items. An item that comes back with the
// same contents, in the same order relative to the other unchanged items,
// changed no pixel; every other item, gone or new, changed what lies within
// its device bounds.
#pragma once

#include "RenderCommands.h"

#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

namespace flash {

// A digest of everything a command's drawing depends on besides the device
// matrix: equal digests draw equal pixels.
uint64_t commandDigest(const RenderCommand &cmd);

class DamageTracker {
public:
    // The device bounds of the commands [first, last): an item.
    using BoundsFn = std::function<QRect(const RenderCommand *first, const RenderCommand *last)>;

    // Compares the list with the one given last time and returns the device
    // rectangles whose pixels may differ (empty: nothing changed). After
    // reset(), and on the first call, the answer is {whole}.
    std::vector<QRect> update(const RenderList &list, const QRect &whole, const BoundsFn &bounds);
    void reset() { m_valid = false; }

private:
    struct Item {
        uint64_t digest = 0;
        size_t first = 0, last = 0; // commands of the list it came from
        QRect bounds;
    };
    static std::vector<Item> itemsOf(const RenderList &list);

    std::vector<Item> m_items;
    bool m_valid = false;
};

} // namespace flash
