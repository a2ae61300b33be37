/*
 * Builds a vector shape from a drawing-API call sequence. It keeps an open fill path, an open line
 * path, finished paths, and line paths that wait while a fill is open. Every mutating call returns
 * early when full() is true, and otherwise ends in changed(), which marks the cached shape dirty.
 * A fill contour is closed back to its start on moveTo, on setFill and when shown. Lines drawn
 * during an open fill land above it once the fill ends. shape() turns the paths into ShapeRecords
 * on demand and caches the result until the next change.
 */
#include "DrawingApi.h"

#include <algorithm>

namespace flash {

void Drawing::changed()
{
    // m_generation only ever grows, while clear() resets m_steps to 0 before calling this.
    ++m_steps;
    ++m_generation;
    m_dirty = true;
}

// Does nothing without an open fill, or when the pen already sits on the contour's start.
void Drawing::closeFill()
{
    // A fill's outline always closes: back to where this contour began.
    if (m_fill && (m_x != m_fillStartX || m_y != m_fillStartY))
        m_fill->commands.push_back({Command::Line, 0, 0, m_fillStartX, m_fillStartY});
}

void Drawing::setFill(std::optional<FillStyle> style)
{
    if (full())
        return;
    closeFill();
    if (m_fill) {
        m_paths.push_back(std::move(*m_fill));
        m_fill.reset();
    }
    // Lines drawn while the fill was open go above it.
    for (Path &p : m_pendingLines)
        m_paths.push_back(std::move(p));
    m_pendingLines.clear();
    // The line is split here so that its later segments stack above the new fill. The continuation
    // starts with a Move to the current pen.
    if (m_line) {
        // The line goes on above whatever fill comes next.
        Path next;
        next.line = m_line->line;
        next.commands.push_back({Command::Move, 0, 0, m_x, m_y});
        m_paths.push_back(std::move(*m_line));
        m_line = std::move(next);
    }
    if (style) {
        Path p;
        p.isFill = true;
        p.fill = *style;
        p.commands.push_back({Command::Move, 0, 0, m_x, m_y});
        m_fill = std::move(p);
    }
    // The contour start is reset even when the fill is removed.
    m_fillStartX = m_x;
    m_fillStartY = m_y;
    changed();
}

void Drawing::setLine(std::optional<LineStyle> style)
{
    if (full())
        return;
    // A line finished while a fill is open waits in m_pendingLines, so setFill can stack it above
    // that fill.
    if (m_line) {
        if (m_fill)
            m_pendingLines.push_back(std::move(*m_line));
        else
            m_paths.push_back(std::move(*m_line));
        m_line.reset();
    }
    if (style) {
        Path p;
        p.line = *style;
        p.commands.push_back({Command::Move, 0, 0, m_x, m_y});
        m_line = std::move(p);
    }
    changed();
}

void Drawing::setLineFill(std::optional<FillStyle> fill)
{
    // Without an open line this does nothing. Otherwise setLine ends the current line path and
    // starts one with the new fill at the pen.
    if (!m_line)
        return;
    LineStyle style = m_line->line;
    style.hasFill = fill.has_value();
    if (fill)
        style.fill = *fill;
    setLine(style);
}

void Drawing::moveTo(int32_t x, int32_t y)
{
    if (full())
        return;
    closeFill();
    // The previous fill contour is closed first, then the new point becomes the target the next
    // close returns to.
    m_x = m_fillStartX = x;
    m_y = m_fillStartY = y;
    if (m_fill)
        m_fill->commands.push_back({Command::Move, 0, 0, x, y});
    if (m_line)
        m_line->commands.push_back({Command::Move, 0, 0, x, y});
    changed();
}

void Drawing::lineTo(int32_t x, int32_t y)
{
    if (full())
        return;
    if (m_fill)
        m_fill->commands.push_back({Command::Line, 0, 0, x, y});
    if (m_line)
        m_line->commands.push_back({Command::Line, 0, 0, x, y});
    m_x = x;
    m_y = y;
    changed();
}

void Drawing::curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y)
{
    if (full())
        return;
    if (m_fill)
        m_fill->commands.push_back({Command::Curve, cx, cy, x, y});
    if (m_line)
        m_line->commands.push_back({Command::Curve, cx, cy, x, y});
    m_x = x;
    m_y = y;
    changed();
}

void Drawing::clear()
{
    m_paths.clear();
    m_pendingLines.clear();
    m_fill.reset();
    m_line.reset();
    m_x = m_y = m_fillStartX = m_fillStartY = 0;
    m_steps = 0;
    changed();
}

bool Drawing::isEmpty() const
{
    return shape() == nullptr;
}

const ShapeDef *Drawing::shape() const
{
    // The cache and dirty flag are updated inside this const method, so the first call after a
    // change rebuilds and later calls reuse.
    if (!m_dirty)
        return m_shape.get();
    m_dirty = false;
    m_shape.reset();

    // What is shown now: the finished paths, then the open fill (closed), the
    // lines waiting for it and the open line.
    std::vector<const Path *> order;
    for (const Path &p : m_paths)
        order.push_back(&p);
    Path openFill;
    if (m_fill) {
        // Closing a copy leaves m_fill open for further drawing.
        openFill = *m_fill;
        if (m_x != m_fillStartX || m_y != m_fillStartY)
            openFill.commands.push_back({Command::Line, 0, 0, m_fillStartX, m_fillStartY});
        order.push_back(&openFill);
    }
    for (const Path &p : m_pendingLines)
        order.push_back(&p);
    if (m_line)
        order.push_back(&*m_line);

    auto shape = std::make_shared<ShapeDef>();
    shape->version = 4;
    bool any = false;
    int64_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    auto grow = [&](int32_t x, int32_t y, int32_t pad) {
        x0 = std::min<int64_t>(x0, int64_t(x) - pad);
        y0 = std::min<int64_t>(y0, int64_t(y) - pad);
        x1 = std::max<int64_t>(x1, int64_t(x) + pad);
        y1 = std::max<int64_t>(y1, int64_t(y) + pad);
    };
    for (const Path *p : order) {
        const bool draws = std::any_of(p->commands.begin(), p->commands.end(),
                                       [](const Command &c) { return c.kind != Command::Move; });
        // Paths made only of Moves draw nothing and add no records.
        if (!draws)
            continue;
        // Every path is a group of its own, so paths stack in drawing order.
        ShapeRecord styles;
        styles.kind = ShapeRecord::StyleChange;
        styles.hasNewStyles = true;
        if (p->isFill)
            styles.newFills.push_back(p->fill);
        else
            styles.newLines.push_back(p->line);
        shape->records.push_back(std::move(styles));
        // Line bounds are padded by half the width plus one, at least 20 twips. For example, width
        // 100 pads 51 and width 20 pads 20. Fills pad nothing.
        const int32_t pad = p->isFill ? 0 : std::max<int32_t>(20, p->line.width / 2 + 1);
        int32_t x = 0, y = 0;
        bool styled = false;
        for (const Command &c : p->commands) {
            // Each Move, and the first edge of a path, emits a move record. The first of these
            // also selects style 1, the single style this group just declared.
            if (c.kind == Command::Move || !styled) {
                ShapeRecord r;
                r.kind = ShapeRecord::StyleChange;
                r.hasMove = true;
                r.moveX = c.kind == Command::Move ? c.x : x;
                r.moveY = c.kind == Command::Move ? c.y : y;
                if (!styled) {
                    if (p->isFill) {
                        r.hasFill1 = true;
                        r.fill1 = 1;
                    } else {
                        r.hasLine = true;
                        r.line = 1;
                    }
                    styled = true;
                }
                shape->records.push_back(r);
                if (c.kind == Command::Move) {
                    x = c.x;
                    y = c.y;
                    continue;
                }
            }
            ShapeRecord e;
            if (c.kind == Command::Line) {
                e.kind = ShapeRecord::StraightEdge;
                // Edges are stored as deltas from the previous pen point.
                e.dx = c.x - x;
                e.dy = c.y - y;
                grow(x, y, pad);
            } else {
                e.kind = ShapeRecord::CurvedEdge;
                e.cdx = c.cx - x;
                e.cdy = c.cy - y;
                e.adx = c.x - c.cx;
                e.ady = c.y - c.cy;
                grow(x, y, pad);
                // Including the control point bounds the whole quadratic curve, since it stays
                // inside the triangle of its endpoints and control point.
                grow(c.cx, c.cy, pad);
            }
            grow(c.x, c.y, pad);
            shape->records.push_back(e);
            x = c.x;
            y = c.y;
            any = true;
        }
    }
    if (!any)
        return nullptr;
    // Bounds are gathered in 64 bits so padding can't overflow, then clamped to half the int32
    // range.
    auto clamp32 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    shape->bounds = Rect{clamp32(x0), clamp32(x1), clamp32(y0), clamp32(y1)};
    shape->edgeBounds = shape->bounds;
    m_shape = std::move(shape);
    return m_shape.get();
}

} // namespace flash
