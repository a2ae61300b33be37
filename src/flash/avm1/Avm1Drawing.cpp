// The movie clip drawing methods (moveTo, lineTo, beginFill...).
#include "Avm1Bindings.h"
#include "Avm1DisplayParts.h"
#include "Avm1Interpreter.h"

#include "DrawingApi.h"

#include <algorithm>
#include <cmath>

namespace flash::avm1 {

using namespace bind;
using namespace displayparts;

namespace {


// The gradient matrix as scripts give it, in pixels, to the twips form
// shapes store (the -16384..16384 square).
std::optional<Matrix> gradientMatrix(Interpreter &in, const Value &v)
{
    // A non-object matrix returns nullopt, and gradientFill then rejects the whole call.
    Object *o = v.asObject();
    if (!o)
        return std::nullopt;
    Matrix m;
    const Value type = in.getMember(v, QStringLiteral("matrixType"));
    // The box form builds the matrix from size and rotation in radians. With w = h = 1638.4 and r
    // = 0, a and d are 1 while b and c are 0.
    if (!type.isUndefined() && in.toString(type) == QLatin1String("box")) {
        const double x = member(in, o, "x"), y = member(in, o, "y");
        const double w = member(in, o, "w"), h = member(in, o, "h"), r = member(in, o, "r");
        m.a = w / 1638.4 * std::cos(r);
        m.b = h / 1638.4 * std::sin(r);
        m.c = -w / 1638.4 * std::sin(r);
        m.d = h / 1638.4 * std::cos(r);
        // The translation is the box centre in twips: x = 10 and w = 100 give (10 + 50) × 20 =
        // 1200.
        m.tx = (x + w / 2) * 20;
        m.ty = (y + h / 2) * 20;
    } else if (!in.getMember(v, QStringLiteral("tx")).isUndefined()) {
        // A flash.geom.Matrix.
        m.a = member(in, o, "a", 1);
        m.b = member(in, o, "b");
        m.c = member(in, o, "c");
        m.d = member(in, o, "d", 1);
        m.tx = member(in, o, "tx") * 20;
        m.ty = member(in, o, "ty") * 20;
    } else {
        // The 3x3 form: a b (c) / d e (f) / g h (i).
        m.a = member(in, o, "a");
        m.b = member(in, o, "b");
        m.c = member(in, o, "d");
        m.d = member(in, o, "e");
        m.tx = member(in, o, "g") * 20;
        m.ty = member(in, o, "h") * 20;
    }
    return m;
}

// beginGradientFill/lineGradientStyle arguments: (type, colors, alphas,
// ratios, matrix[, spreadMethod, interpolationMethod, focalPointRatio]).
// nullopt when the arguments do not make a gradient.
std::optional<FillStyle> gradientFill(Interpreter &in, const Args &a)
{
    // Extra arguments make the whole call invalid, as do stops out of 0..255.
    if (a.size() < 5 || a.size() > 8)
        return std::nullopt;
    // The type must be exactly "linear" or "radial"; anything else rejects the call.
    const QString type = in.toString(a[0]);
    const bool radial = type == QLatin1String("radial");
    if (!radial && type != QLatin1String("linear"))
        return std::nullopt;
    Object *colors = a[1].asObject(), *alphas = a[2].asObject(), *ratios = a[3].asObject();
    if (!colors || !alphas || !ratios)
        return std::nullopt;
    // A missing or non-numeric length reads as 0, which the check below rejects.
    auto length = [&](Object *o) { return toInt(in, in.getMember(Value(o), QStringLiteral("length"))); };
    const int count = length(colors);
    // All three arrays must share one positive length.
    if (count <= 0 || length(alphas) != count || length(ratios) != count)
        return std::nullopt;
    std::optional<Matrix> matrix = gradientMatrix(in, a[4]);
    if (!matrix)
        return std::nullopt;

    FillStyle fill;
    fill.type = radial ? FillStyle::RadialGradient : FillStyle::LinearGradient;
    fill.matrix = *matrix;
    // Shapes hold at most 15 stops.
    for (int i = 0; i < std::min(count, 15); ++i) {
        const QString idx = QString::number(i);
        GradientRecord r;
        const uint32_t rgb = toUint32(in.toNumber(in.getMember(Value(colors), idx)));
        // A missing alpha counts as 0 percent, a fully transparent stop.
        r.color = rgbaOf(rgb, num(in, in.getMember(Value(alphas), idx), 0));
        const double ratio = std::trunc(num(in, in.getMember(Value(ratios), idx), 0));
        // One ratio outside 0..255 rejects the whole gradient, even after earlier stops were
        // added; 255.9 truncates to 255 and passes.
        if (ratio < 0 || ratio > 255)
            return std::nullopt;
        r.ratio = uint8_t(ratio);
        fill.gradient.records.push_back(r);
    }
    const QString spread = in.toString(arg(a, 5));
    // Any spread other than "reflect" or "repeat", or none at all, pads.
    fill.gradient.spread = spread == QLatin1String("reflect") ? Gradient::Reflect
                         : spread == QLatin1String("repeat")  ? Gradient::Repeat
                                                              : Gradient::Pad;
    fill.gradient.interpolation = in.toString(arg(a, 6)) == QLatin1String("linearRGB")
                                      ? Gradient::LinearRgb : Gradient::NormalRgb;
    // The focal ratio only applies to radial gradients given an eighth argument. It is clamped to
    // -1..1, so 1.5 acts as 1; a ratio of 0 keeps a plain radial fill.
    if (radial && a.size() > 7) {
        const double focal = std::clamp(num(in, a[7], 0), -1.0, 1.0);
        if (focal != 0) {
            fill.type = FillStyle::FocalRadialGradient;
            fill.gradient.focalPoint = focal;
        }
    }
    return fill;
}

} // namespace

void installDrawing(Interpreter &in)
{
    Object *mc = in.protos.movieClip;
    method(in, mc, "beginFill", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        if (!d)
            return Value();
        // beginFill with no colour ends the current fill instead of starting one.
        if (arg(a, 0).isUndefined()) {
            d->setFill(std::nullopt);
            return Value();
        }
        FillStyle f;
        f.type = FillStyle::Solid;
        // Alpha defaults to 100 percent when absent.
        f.color = rgbaOf(toUint32(in.toNumber(a[0])), num(in, arg(a, 1), 100));
        d->setFill(f);
        return Value();
    });
    method(in, mc, "beginGradientFill", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        if (!d)
            return Value();
        // No type at all ends the fill; a type that is no gradient changes nothing.
        if (arg(a, 0).isUndefined() || a.size() < 5) {
            d->setFill(std::nullopt);
            return Value();
        }
        if (std::optional<FillStyle> f = gradientFill(in, a))
            d->setFill(*f);
        return Value();
    });
    method(in, mc, "endFill", [](Interpreter &in, Object *self, const Args &) -> Value {
        if (Drawing *d = drawingOf(in, self))
            d->setFill(std::nullopt);
        return Value();
    });
    method(in, mc, "lineStyle", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        if (!d)
            return Value();
        if (arg(a, 0).isUndefined()) {
            d->setLine(std::nullopt);
            return Value();
        }
        LineStyle ls;
        // Width is clamped to 0..255 px before conversion: 2 px becomes 40 twips, and 300 px is
        // held at 5100.
        const double width = std::clamp(num(in, a[0], 0), 0.0, 255.0);
        ls.width = uint16_t(twips(width));
        // A missing colour draws black.
        ls.color = rgbaOf(arg(a, 1).isUndefined() ? 0 : toUint32(in.toNumber(a[1])),
                          num(in, arg(a, 2), 100));
        ls.pixelHinting = in.toBool(arg(a, 3));
        const QString scale = arg(a, 4).isUndefined() ? QString() : in.toString(a[4]);
        // "none" keeps both axes from scaling; "vertical" keeps only the horizontal axis from
        // scaling and "horizontal" only the vertical. Anything else scales both.
        ls.noHScale = scale == QLatin1String("none") || scale == QLatin1String("vertical");
        ls.noVScale = scale == QLatin1String("none") || scale == QLatin1String("horizontal");
        const QString caps = arg(a, 5).isUndefined() ? QString() : in.toString(a[5]);
        // Both ends get the same cap, and any other or missing value gives round caps.
        ls.startCap = ls.endCap = caps == QLatin1String("none")     ? LineStyle::NoCap
                                : caps == QLatin1String("square") ? LineStyle::SquareCap
                                                                  : LineStyle::RoundCap;
        const QString joint = arg(a, 6).isUndefined() ? QString() : in.toString(a[6]);
        // Unknown or missing joint styles become round joins.
        ls.join = joint == QLatin1String("miter")   ? LineStyle::MiterJoin
                : joint == QLatin1String("bevel") ? LineStyle::BevelJoin
                                                  : LineStyle::RoundJoin;
        // The miter limit defaults to 3 and is held within 1..255.
        ls.miterLimit = std::clamp(num(in, arg(a, 7), 3), 1.0, 255.0);
        d->setLine(ls);
        return Value();
    });
    method(in, mc, "lineGradientStyle", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        // Without a current line style the call does nothing, and arguments that make no gradient
        // leave the line's fill as it was.
        if (d && d->hasLine())
            if (std::optional<FillStyle> f = gradientFill(in, a))
                d->setLineFill(*f);
        return Value();
    });
    method(in, mc, "moveTo", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        // Fewer than two arguments are ignored. Coordinates become twips, and a non-finite one
        // becomes 0.
        if (d && a.size() >= 2)
            d->moveTo(twips(in.toNumber(a[0])), twips(in.toNumber(a[1])));
        return Value();
    });
    method(in, mc, "lineTo", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        if (d && a.size() >= 2)
            d->lineTo(twips(in.toNumber(a[0])), twips(in.toNumber(a[1])));
        return Value();
    });
    method(in, mc, "curveTo", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        // All four coordinates are required; with fewer the call draws nothing.
        if (d && a.size() >= 4)
            d->curveTo(twips(in.toNumber(a[0])), twips(in.toNumber(a[1])), twips(in.toNumber(a[2])),
                       twips(in.toNumber(a[3])));
        return Value();
    });
    method(in, mc, "clear", [](Interpreter &in, Object *self, const Args &) -> Value {
        // Clears through the clip's drawing; objects without a clip are ignored.
        if (Drawing *d = drawingOf(in, self))
            d->clear();
        return Value();
    });
}

} // namespace flash::avm1
