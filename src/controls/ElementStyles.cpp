/*
 * Turns stored description enums into control property values through fixed tables indexed by the
 * enum's numeric value, each function with a fallback of its own for a value outside its table.
 */
#include "ElementStyles.h"

#include <array>

namespace ElementStyles {

namespace {
// Each table follows its description enum; a value read from a damaged file
// that lies outside it takes the first entry's reader default.
template <class T, size_t N, class E>
T lookup(const std::array<T, N> &table, E value, T fallback)
{
    // A negative value wraps to a huge size_t here, so it lands on the fallback as well.
    const auto i = static_cast<size_t>(value);
    return i < N ? table[i] : fallback;
}
} // namespace

TKrStyle panelStyle(description::AniDirection direction)
{
    static constexpr std::array<TKrStyle, 4> table = {KrBToT, KrLToR, KrRToL, KrTToB};
    return lookup(table, direction, KrBToT);
}

TBevelShape bevelShape(description::BevelShape shape)
{
    static constexpr std::array<TBevelShape, 7> table = {bsBottomLine, bsBox,       bsFrame, bsLeftLine,
                                                         bsRightLine,  bsSpacer,    bsTopLine};
    // The fallback is not the table's first entry here: an unknown bevel shape draws as a box, and
    // an unknown shape style below as a square.
    return lookup(table, shape, bsBox);
}

Qt::BrushStyle brushStyle(description::BrushStyle style)
{
    static constexpr std::array<Qt::BrushStyle, 8> table = {
        Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
        Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return lookup(table, style, Qt::SolidPattern);
}

TShapeType shapeType(description::ShapeStyle style)
{
    static constexpr std::array<TShapeType, 6> table = {stRectangle, stSquare, stRoundRect,
                                                        stRoundSquare, stEllipse, stCircle};
    return lookup(table, style, stSquare);
}

} // namespace ElementStyles
