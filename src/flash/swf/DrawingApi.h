// What a movie clip's drawing methods (beginFill, lineStyle, lineTo...) leave
// behind: an ordered list of filled and stroked paths, shown as one shape
// below the clip's children.
#pragma once

#include "SwfModel.h"

#include <memory>
#include <optional>
#include <vector>

namespace flash {

class Drawing {
public:
    // A fill runs from beginFill to the next beginFill/endFill; while it is
    // open, lines drawn meanwhile wait and are shown above it.
    void setFill(std::optional<FillStyle> style);
    // nullopt: no line from here on.
    void setLine(std::optional<LineStyle> style);
    // Gives the current line a gradient (lineGradientStyle); without a line
    // style it does nothing.
    void setLineFill(std::optional<FillStyle> fill);
    bool hasLine() const { return m_line.has_value(); }

    // Coordinates in twips, in the clip's own space.
    void moveTo(int32_t x, int32_t y);
    void lineTo(int32_t x, int32_t y);
    void curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y);
    void clear();

    bool isEmpty() const;
    // A script drawing in a loop without clear() would grow the drawing (and
    // the time to draw it) forever: past this many steps it stays as it is.
    static constexpr int kMaxSteps = 1 << 20;
    bool full() const { return m_steps >= kMaxSteps; }
    // The drawing as a shape (rebuilt after changes); nullptr when empty.
    const ShapeDef *shape() const;
    // Changes whenever the shape does.
    uint64_t generation() const { return m_generation; }

private:
    struct Command {
        enum Kind : uint8_t { Move, Line, Curve };
        Kind kind;
        int32_t cx, cy, x, y;
    };
    struct Path {
        bool isFill = false;
        FillStyle fill;
        LineStyle line;
        std::vector<Command> commands;
    };

    void closeFill();
    void changed();

    std::vector<Path> m_paths; // finished, in drawing order
    std::optional<Path> m_fill, m_line;
    std::vector<Path> m_pendingLines; // lines finished while a fill is open
    int32_t m_x = 0, m_y = 0;                 // pen position
    int32_t m_fillStartX = 0, m_fillStartY = 0;
    uint64_t m_generation = 1;
    int m_steps = 0;
    mutable std::shared_ptr<ShapeDef> m_shape;
    mutable bool m_dirty = true;
};

} // namespace flash
