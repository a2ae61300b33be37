// The script side of compositing: the flash.filters classes, and the movie
// clip properties that place an object on its own layer (filters, blendMode,
// cacheAsBitmap, opaqueBackground, scrollRect).
#include "Avm1Interpreter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace flash::avm1 {

namespace {

using Args = std::vector<Value>;

// An index past the end gives undefined, so a call with fewer arguments than parameters reads the
// missing ones as undefined.
Value arg(const Args &a, size_t i) { return i < a.size() ? a[i] : Value(); }

// A value that is undefined or converts to NaN gives the fallback, so the string "abc" yields the
// fallback. Any other value keeps whatever toNumber makes of it.
double num(Interpreter &in, const Value &v, double fallback)
{
    if (v.isUndefined())
        return fallback;
    const double n = in.toNumber(v);
    return std::isnan(n) ? fallback : n;
}

// Reads a named member of o and converts it with num, so a missing member or one that is not a
// number gives the fallback.
double member(Interpreter &in, Object *o, const char *name, double fallback)
{
    return num(in, in.getMember(Value(o), QLatin1String(name)), fallback);
}

// A member is converted with the interpreter's toBool, so a missing one, read as undefined, counts
// as false.
bool flag(Interpreter &in, Object *o, const char *name)
{
    return in.toBool(in.getMember(Value(o), QLatin1String(name)));
}

Rgba colorOf(double rgb, double alpha)
{
    // Non-finite colours become 0. The value is truncated to an integer and only its low 24 bits
    // are kept, so 0x1FF0000 gives red 0xFF and -1 gives 0xFFFFFF.
    const uint32_t c = uint32_t(int64_t(std::isfinite(rgb) ? rgb : 0)) & 0xFFFFFF;
    // Alpha is a 0..1 fraction, clamped and then scaled to a byte with rounding: 0.5 gives
    // lround(127.5) = 128, and 2 gives 255.
    const double a = std::clamp(std::isfinite(alpha) ? alpha : 0.0, 0.0, 1.0);
    return Rgba{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(std::lround(a * 255))};
}

double rgbOf(Rgba c)
{
    // Packs r, g and b back into a 24-bit number and drops alpha, which callers write separately
    // as a fraction.
    return double((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b);
}

double clampBlur(double v)
{
    // Blur radii stay in 0..255. Infinities become 0 rather than 255, because only finite values
    // reach the clamp.
    return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 255.0);
}

double degrees(double radians)
{
    // There is no normalisation here, so an angle set as 405 reads back as 45 after radians has
    // reduced it.
    return radians * 180 / std::numbers::pi;
}

double radians(double degrees)
{
    // Reduces modulo 360 before converting and keeps the input's sign: 405 gives 45 degrees (pi/4)
    // and -90 stays -90. A non-finite angle becomes 0.
    return std::isfinite(degrees) ? std::fmod(degrees, 360.0) * std::numbers::pi / 180 : 0;
}

// Each undefined or NaN element becomes 0. Anything that is not an array gives an empty vector,
// which callers treat as having no entries.
std::vector<double> numbers(Interpreter &in, const Value &v)
{
    std::vector<double> out;
    Object *o = v.asObject();
    if (!o || o->kind() != Object::Kind::Array)
        return out;
    for (const Value &e : static_cast<ArrayObject *>(o)->elements)
        out.push_back(num(in, e, 0));
    return out;
}

// Builds a fresh script array of numbers. It serves both for the default colour matrix and for
// handing filter data back to scripts.
Value numberArray(Interpreter &in, const std::vector<double> &values)
{
    std::vector<Value> elements;
    elements.reserve(values.size());
    for (double d : values)
        elements.emplace_back(d);
    return Value(in.newArray(std::move(elements)));
}

// ---------------------------------------------------------------- classes

// One filter class: its name, the Filter type it makes, its constructor's
// parameters in order with their defaults.
struct ClassInfo {
    const char *name;
    Filter::Type type;
    // Order matters: the i-th constructor argument sets params[i]. An undefined default marks an
    // array parameter, which initialise replaces with a new array.
    std::vector<std::pair<const char *, Value>> params;
};

// The list is built once on first use and never changed afterwards, so pointers into it stay
// valid; the constructors installed below capture such pointers.
const std::vector<ClassInfo> &classes()
{
    static const std::vector<ClassInfo> list = [] {
        // Each Filter::Type occurs once in the list, which is how fromFilter finds the class for a
        // Filter.
        const Value no(false), one(1.0), four(4.0);
        const Value inner(QStringLiteral("inner"));
        return std::vector<ClassInfo>{
            {"BlurFilter", Filter::Blur, {{"blurX", four}, {"blurY", four}, {"quality", one}}},
            {"DropShadowFilter", Filter::DropShadow,
             {{"distance", four}, {"angle", Value(45.0)}, {"color", Value(0.0)}, {"alpha", one},
              {"blurX", four}, {"blurY", four}, {"strength", one}, {"quality", one},
              {"inner", no}, {"knockout", no}, {"hideObject", no}}},
            {"GlowFilter", Filter::Glow,
             {{"color", Value(double(0xFF0000))}, {"alpha", one}, {"blurX", Value(6.0)},
              {"blurY", Value(6.0)}, {"strength", Value(2.0)}, {"quality", one}, {"inner", no},
              {"knockout", no}}},
            {"BevelFilter", Filter::Bevel,
             {{"distance", four}, {"angle", Value(45.0)}, {"highlightColor", Value(double(0xFFFFFF))},
              {"highlightAlpha", one}, {"shadowColor", Value(0.0)}, {"shadowAlpha", one},
              {"blurX", four}, {"blurY", four}, {"strength", one}, {"quality", one},
              {"type", inner}, {"knockout", no}}},
            {"GradientGlowFilter", Filter::GradientGlow,
             {{"distance", four}, {"angle", Value(45.0)}, {"colors", Value()}, {"alphas", Value()},
              {"ratios", Value()}, {"blurX", four}, {"blurY", four}, {"strength", one},
              {"quality", one}, {"type", inner}, {"knockout", no}}},
            {"GradientBevelFilter", Filter::GradientBevel,
             {{"distance", four}, {"angle", Value(45.0)}, {"colors", Value()}, {"alphas", Value()},
              {"ratios", Value()}, {"blurX", four}, {"blurY", four}, {"strength", one},
              {"quality", one}, {"type", inner}, {"knockout", no}}},
            {"ColorMatrixFilter", Filter::ColorMatrix, {{"matrix", Value()}}},
            {"ConvolutionFilter", Filter::Convolution,
             {{"matrixX", Value(0.0)}, {"matrixY", Value(0.0)}, {"matrix", Value()},
              {"divisor", one}, {"bias", Value(0.0)}, {"preserveAlpha", Value(true)},
              {"clamp", Value(true)}, {"color", Value(0.0)}, {"alpha", Value(0.0)}}},
        };
    }();
    return list;
}

// Looks up flash.filters from the global object on every call, so it returns null if a script has
// removed it or replaced it with a non-object.
Object *filtersPackage(Interpreter &in)
{
    Value flash = in.getMember(Value(in.global()), QStringLiteral("flash"));
    return in.getMember(flash, QStringLiteral("filters")).asObject();
}

// Tests the object against each class constructor in table order with isInstanceOf and returns the
// first match. A non-filter object or a missing package gives null, which makes toFilter reject
// the value.
const ClassInfo *classOf(Interpreter &in, Object *o)
{
    Object *pkg = filtersPackage(in);
    if (!o || !pkg)
        return nullptr;
    for (const ClassInfo &c : classes())
        if (in.isInstanceOf(o, in.getMember(Value(pkg), QLatin1String(c.name)).asObject()))
            return &c;
    return nullptr;
}

// Array members are copied, so a filter never shares them with its source.
Value copied(Interpreter &in, const Value &v)
{
    Object *o = v.asObject();
    if (o && o->kind() == Object::Kind::Array)
        return Value(in.newArray(static_cast<ArrayObject *>(o)->elements));
    // Non-array values, objects included, pass through unchanged.
    return v;
}

// Sets every parameter as an own member: a given argument wins, otherwise the table default
// applies. For example, new GlowFilter(0x00FF00) takes color from the argument and the other seven
// members from their defaults.
void initialise(Interpreter &in, Object *self, const ClassInfo &c, const Args &a)
{
    for (size_t i = 0; i < c.params.size(); ++i) {
        const auto &[name, fallback] = c.params[i];
        Value v = arg(a, i);
        if (v.isUndefined()) {
            v = fallback;
            // Array parameters default to a fresh empty array (the colour
            // matrix to the identity).
            if (v.isUndefined()) {
                // The identity puts ones at indices 0, 6, 12 and 18 of the 4x5 matrix, the same
                // pattern toFilter fills in for missing entries.
                if (c.type == Filter::ColorMatrix)
                    v = numberArray(in, {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0});
                else
                    v = Value(in.newArray());
            }
        }
        self->setOwn(QLatin1String(name), copied(in, v));
    }
}

// ---------------------------------------------------------------- conversions

std::optional<Filter> toFilter(Interpreter &in, const Value &v)
{
    // Reads the object's members as they are at call time, so changes a script made after
    // construction are picked up. Values that are not filter instances give nullopt.
    Object *o = v.asObject();
    const ClassInfo *c = classOf(in, o);
    if (!c)
        return std::nullopt;
    Filter f;
    f.type = c->type;
    // Shared blur settings: both radii and the pass count.
    auto blurs = [&] {
        f.blurX = clampBlur(member(in, o, "blurX", 4));
        f.blurY = clampBlur(member(in, o, "blurY", 4));
        // quality is clamped to 0..15 and truncated, so 2.7 gives 2 passes and -1 gives 0.
        f.passes = int(std::clamp(member(in, o, "quality", 1), 0.0, 15.0));
    };
    // The type string picks the placement: "inner" sets inner, "full" sets onTop, and any other
    // string, "outer" included, leaves both false.
    auto placement = [&] {
        const QString type = in.toString(in.getMember(Value(o), QStringLiteral("type")));
        f.inner = type == QLatin1String("inner");
        f.onTop = type == QLatin1String("full");
        f.knockout = flag(in, o, "knockout");
    };
    auto gradient = [&] {
        const std::vector<double> colors = numbers(in, in.getMember(Value(o), QStringLiteral("colors")));
        const std::vector<double> alphas = numbers(in, in.getMember(Value(o), QStringLiteral("alphas")));
        const std::vector<double> ratios = numbers(in, in.getMember(Value(o), QStringLiteral("ratios")));
        // Entries are paired by index, so the shortest of the three arrays decides the count,
        // capped at 15. For example, 3 colours, 2 alphas and 4 ratios give 2 stops.
        const size_t n = std::min({colors.size(), alphas.size(), ratios.size(), size_t(15)});
        for (size_t i = 0; i < n; ++i) {
            f.colors.push_back(colorOf(colors[i], alphas[i]));
            // Ratios are clamped to a byte and truncated, and NaN or infinite ratios become 0.
            f.ratios.push_back(uint8_t(std::clamp(std::isfinite(ratios[i]) ? ratios[i] : 0.0, 0.0, 255.0)));
        }
    };
    switch (c->type) {
    case Filter::Blur:
        blurs();
        break;
    case Filter::DropShadow:
    case Filter::Glow:
        blurs();
        // A single colour entry, which fromFilter reads back from colors[0].
        f.colors = {colorOf(member(in, o, "color", 0), member(in, o, "alpha", 1))};
        f.strength = std::clamp(member(in, o, "strength", 1), 0.0, 255.0);
        f.inner = flag(in, o, "inner");
        f.knockout = flag(in, o, "knockout");
        // Only drop shadows set an offset; glows leave distance and angle untouched.
        if (c->type == Filter::DropShadow) {
            f.distance = member(in, o, "distance", 4);
            f.angle = radians(member(in, o, "angle", 45));
            // A true hideObject clears compositeSource, and fromFilter inverts it back.
            f.compositeSource = !flag(in, o, "hideObject");
        }
        break;
    case Filter::Bevel:
        blurs();
        placement();
        // Highlight comes first and shadow second. fromFilter reads them back in that order and
        // gives a missing shadow opaque black.
        f.colors = {colorOf(member(in, o, "highlightColor", 0xFFFFFF), member(in, o, "highlightAlpha", 1)),
                    colorOf(member(in, o, "shadowColor", 0), member(in, o, "shadowAlpha", 1))};
        f.strength = std::clamp(member(in, o, "strength", 1), 0.0, 255.0);
        f.distance = member(in, o, "distance", 4);
        f.angle = radians(member(in, o, "angle", 45));
        break;
    case Filter::GradientGlow:
    case Filter::GradientBevel:
        blurs();
        placement();
        gradient();
        f.strength = std::clamp(member(in, o, "strength", 1), 0.0, 255.0);
        f.distance = member(in, o, "distance", 4);
        f.angle = radians(member(in, o, "angle", 45));
        break;
    case Filter::ColorMatrix: {
        const std::vector<double> m = numbers(in, in.getMember(Value(o), QStringLiteral("matrix")));
        // The matrix always has 20 entries. Given values fill it from the start and missing ones
        // take the identity pattern, so a 5-element array keeps its five values and gets ones at
        // 6, 12 and 18.
        f.matrix.assign(20, 0.f);
        for (size_t i = 0; i < 20; ++i)
            f.matrix[i] = i < m.size() ? float(m[i]) : ((i % 6 == 0) ? 1.f : 0.f);
        break;
    }
    case Filter::Convolution: {
        // Kernel sizes are clamped to 0..15 and truncated, so a zero size gives an empty kernel.
        f.matrixX = int(std::clamp(member(in, o, "matrixX", 0), 0.0, 15.0));
        f.matrixY = int(std::clamp(member(in, o, "matrixY", 0), 0.0, 15.0));
        const std::vector<double> m = numbers(in, in.getMember(Value(o), QStringLiteral("matrix")));
        // The kernel is matrixX*matrixY long whatever the script array holds. For 3x3 with four
        // values given, the other five are 0, and values past the ninth are ignored.
        f.matrix.assign(size_t(f.matrixX) * size_t(f.matrixY), 0.f);
        for (size_t i = 0; i < f.matrix.size() && i < m.size(); ++i)
            f.matrix[i] = float(m[i]);
        f.divisor = float(member(in, o, "divisor", 1));
        f.bias = float(member(in, o, "bias", 0));
        f.preserveAlpha = flag(in, o, "preserveAlpha");
        f.clamp = flag(in, o, "clamp");
        // The default alpha here is 0, matching this class's constructor default rather than the 1
        // the other classes use.
        f.defaultColor = colorOf(member(in, o, "color", 0), member(in, o, "alpha", 0));
        break;
    }
    }
    return f;
}

// Finds the table entry for f.type, builds a script object of that class and copies the Filter's
// values into its members. It returns undefined if flash.filters or the class constructor is
// missing, or if construction yields no object.
Value fromFilter(Interpreter &in, const Filter &f)
{
    Object *pkg = filtersPackage(in);
    const ClassInfo *c = nullptr;
    for (const ClassInfo &info : classes())
        if (info.type == f.type)
            c = &info;
    if (!pkg || !c)
        return Value();
    // Constructing with no arguments runs initialise, so every member exists with its default
    // before the Filter's values overwrite it.
    const Value made = in.construct(in.getMember(Value(pkg), QLatin1String(c->name)), {});
    Object *o = made.asObject();
    if (!o)
        return Value();
    // Members are written through setMember, as a script assignment would.
    auto set = [&](const char *name, const Value &v) { in.setMember(o, QLatin1String(name), v); };
    // An empty colour list reads back as opaque black.
    const Rgba first = f.colors.empty() ? Rgba{0, 0, 0, 255} : f.colors[0];
    auto blurs = [&] {
        set("blurX", f.blurX);
        set("blurY", f.blurY);
        set("quality", double(f.passes));
    };
    // Also writes distance, angle and strength, which every class using this helper carries. onTop
    // is tested before inner, so a Filter with both set reads back as "full".
    auto placement = [&] {
        set("type", f.onTop ? QStringLiteral("full") : f.inner ? QStringLiteral("inner") : QStringLiteral("outer"));
        set("knockout", f.knockout);
        set("distance", f.distance);
        set("angle", degrees(f.angle));
        set("strength", f.strength);
    };
    switch (f.type) {
    case Filter::Blur:
        blurs();
        break;
    case Filter::DropShadow:
    case Filter::Glow:
        blurs();
        set("color", rgbOf(first));
        set("alpha", first.a / 255.0);
        set("strength", f.strength);
        set("inner", f.inner);
        set("knockout", f.knockout);
        if (f.type == Filter::DropShadow) {
            set("distance", f.distance);
            set("angle", degrees(f.angle));
            set("hideObject", !f.compositeSource);
        }
        break;
    case Filter::Bevel: {
        blurs();
        placement();
        // A Filter with fewer than two colours reads back with an opaque black shadow.
        const Rgba shadow = f.colors.size() > 1 ? f.colors[1] : Rgba{0, 0, 0, 255};
        set("highlightColor", rgbOf(first));
        set("highlightAlpha", first.a / 255.0);
        set("shadowColor", rgbOf(shadow));
        set("shadowAlpha", shadow.a / 255.0);
        break;
    }
    case Filter::GradientGlow:
    case Filter::GradientBevel: {
        blurs();
        placement();
        std::vector<double> colors, alphas, ratios;
        for (size_t i = 0; i < f.colors.size(); ++i) {
            colors.push_back(rgbOf(f.colors[i]));
            alphas.push_back(f.colors[i].a / 255.0);
            // A colour without a matching ratio reads back as ratio 0, although toFilter always
            // fills the two lists to the same length.
            ratios.push_back(i < f.ratios.size() ? f.ratios[i] : 0);
        }
        set("colors", numberArray(in, colors));
        set("alphas", numberArray(in, alphas));
        set("ratios", numberArray(in, ratios));
        break;
    }
    case Filter::ColorMatrix:
        set("matrix", numberArray(in, std::vector<double>(f.matrix.begin(), f.matrix.end())));
        break;
    case Filter::Convolution:
        set("matrixX", double(f.matrixX));
        set("matrixY", double(f.matrixY));
        set("matrix", numberArray(in, std::vector<double>(f.matrix.begin(), f.matrix.end())));
        set("divisor", double(f.divisor));
        set("bias", double(f.bias));
        set("preserveAlpha", f.preserveAlpha);
        set("clamp", f.clamp);
        set("color", rgbOf(f.defaultColor));
        set("alpha", f.defaultColor.a / 255.0);
        break;
    }
    return made;
}

// ---------------------------------------------------------------- clip properties

const char *const kBlendNames[] = {"normal", "layer", "multiply", "screen", "lighten", "darken",
                                   "difference", "add", "subtract", "invert", "alpha", "erase",
                                   "overlay", "hardlight"};

// Turns name on proto into an accessor hidden from enumeration: any stored value is cleared and
// the getter and setter become native functions.
void property(Interpreter &in, Object *proto, const char *name, const NativeFunction &get,
              const NativeFunction &set)
{
    Property &slot = proto->ownSlot(QLatin1String(name));
    slot.value = Value();
    slot.getter = in.newNative(get);
    slot.setter = in.newNative(set, 1);
    slot.flags = DontEnum;
}

// Reads, changes and writes back a clip's compositing state.
template <typename F>
Value change(Interpreter &in, Object *self, F &&edit)
{
    // On an object with no clip behind it nothing changes, and the setter still returns undefined.
    if (Clip *c = in.clipOfObject(self)) {
        // The whole state is read and written back, so an edit to one field keeps the others as
        // they were.
        Clip::Compositing state = c->compositing();
        edit(state);
        c->setCompositing(state);
    }
    return Value();
}

void installClipProperties(Interpreter &in, Object *proto)
{
    // A null prototype is skipped, so installFilterBuiltins can pass one that was never created.
    if (!proto)
        return;
    property(
        in, proto, "blendMode",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *c = in.clipOfObject(self);
            // A missing clip reads as mode 1, and modes are clamped into 1..14 before the minus
            // one, so the index always falls inside kBlendNames.
            const int mode = c ? int(c->compositing().blendMode) : 1;
            return Value(QLatin1String(kBlendNames[std::clamp(mode, 1, 14) - 1]));
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            const Value v = arg(a, 0);
            // mode stays 0 for booleans, objects, NaN and infinities, and 0 is rejected below.
            int mode = 0;
            if (v.isString()) {
                // Names are matched exactly against the table, and the mode is the index plus one,
                // so "multiply" gives 3.
                for (int i = 0; i < 14; ++i)
                    if (v.asString() == QLatin1String(kBlendNames[i]))
                        mode = i + 1;
            } else if (v.isNumber() && std::isfinite(v.asNumber())) {
                // Numbers are truncated, so 3.9 selects mode 3.
                const int n = int(v.asNumber());
                mode = n == 0 ? 1 : n; // 0 and 1 are both normal
            }
            if (mode < 1 || mode > 14)
                return Value(); // unknown names leave the mode as it was
            return change(in, self, [&](Clip::Compositing &s) { s.blendMode = BlendMode(mode); });
        });
    property(
        in, proto, "filters",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            // Copies: changing them changes nothing until they are assigned back.
            std::vector<Value> out;
            // Filters that fromFilter cannot rebuild are left out of the array.
            if (Clip *c = in.clipOfObject(self))
                for (const Filter &f : c->compositing().filters)
                    if (Value v = fromFilter(in, f); !v.isUndefined())
                        out.push_back(v);
            return Value(in.newArray(std::move(out)));
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            // Anything but an array clears the filters. Array elements that are not filter objects
            // are skipped, and the rest are converted in order.
            std::vector<Filter> filters;
            Object *list = arg(a, 0).asObject();
            if (list && list->kind() == Object::Kind::Array)
                for (const Value &e : static_cast<ArrayObject *>(list)->elements)
                    if (auto f = toFilter(in, e))
                        filters.push_back(std::move(*f));
            return change(in, self, [&](Clip::Compositing &s) { s.filters = std::move(filters); });
        });
    property(
        in, proto, "cacheAsBitmap",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *c = in.clipOfObject(self);
            // Reads false when there is no clip.
            return Value(c && c->compositing().cacheAsBitmap);
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            const bool on = in.toBool(arg(a, 0));
            return change(in, self, [&](Clip::Compositing &s) { s.cacheAsBitmap = on; });
        });
    property(
        in, proto, "opaqueBackground",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *c = in.clipOfObject(self);
            if (!c || !c->compositing().opaqueBackground)
                return Value();
            // Only the colour comes back; the alpha was fixed at 1 when it was set.
            return Value(rgbOf(*c->compositing().opaqueBackground));
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            const Value v = arg(a, 0);
            std::optional<Rgba> color;
            // null and undefined clear the background. Any other value becomes an opaque colour
            // through toNumber, keeping its low 24 bits.
            if (!v.isNullish())
                color = colorOf(in.toNumber(v), 1);
            return change(in, self, [&](Clip::Compositing &s) { s.opaqueBackground = color; });
        });
    property(
        in, proto, "scrollRect",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *c = in.clipOfObject(self);
            if (!c || !c->compositing().scrollRect)
                return Value();
            // The rectangle is stored in twips, 20 per pixel, so the getter divides by 20 and
            // builds a new flash.geom.Rectangle on each read.
            const Rect r = *c->compositing().scrollRect;
            Value flash = in.getMember(Value(in.global()), QStringLiteral("flash"));
            Value geom = in.getMember(flash, QStringLiteral("geom"));
            return in.construct(in.getMember(geom, QStringLiteral("Rectangle")),
                                {Value(r.xMin / 20.0), Value(r.yMin / 20.0), Value(r.width() / 20.0),
                                 Value(r.height() / 20.0)});
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            // A non-object value clears the scroll rectangle.
            Object *o = arg(a, 0).asObject();
            std::optional<Rect> rect;
            if (o) {
                auto tw = [](double px) {
                    // Pixels are clamped to ±1e7 before scaling by 20 so the result fits an int32,
                    // then rounded: 1.53 gives 31 twips, and non-finite values give 0.
                    return int32_t(std::llround(std::clamp(std::isfinite(px) ? px : 0.0, -1e7, 1e7) * 20));
                };
                const double x = member(in, o, "x", 0), y = member(in, o, "y", 0);
                const double w = member(in, o, "width", 0), h = member(in, o, "height", 0);
                // A negative width or height collapses to zero size instead of flipping the
                // rectangle. The far edges are added in pixels and then converted.
                rect = Rect{tw(x), tw(x + std::max(0.0, w)), tw(y), tw(y + std::max(0.0, h))};
            }
            return change(in, self, [&](Clip::Compositing &s) { s.scrollRect = rect; });
        });
}

} // namespace

// Reuses flash and flash.filters if they already exist and creates them otherwise. It then defines
// BitmapFilter and each class from the table, and adds the compositing properties to the clip,
// button and text field prototypes.
void installFilterBuiltins(Interpreter &in)
{
    Value flashV = in.getMember(Value(in.global()), QStringLiteral("flash"));
    Object *flash = flashV.asObject();
    if (!flash) {
        flash = in.newObject();
        in.global()->defineOwn(QStringLiteral("flash"), Value(flash), DontEnum);
    }
    Object *pkg = in.getMember(Value(flash), QStringLiteral("filters")).asObject();
    if (!pkg) {
        pkg = in.newObject();
        flash->defineOwn(QStringLiteral("filters"), Value(pkg), DontEnum);
    }
    Object *base = in.newObject();
    // BitmapFilter's constructor does nothing; its prototype is the shared parent of every filter
    // class's prototype.
    FunctionObject *baseClass = in.newNative([](Interpreter &, Object *, const Args &) { return Value(); });
    baseClass->defineOwn(QStringLiteral("prototype"), Value(base), DontEnum);
    base->defineOwn(QStringLiteral("constructor"), Value(baseClass), DontEnum);
    pkg->defineOwn(QStringLiteral("BitmapFilter"), Value(baseClass), DontEnum);
    for (const ClassInfo &info : classes()) {
        // The pointer into the static table outlives the closure, because the table is never
        // changed.
        const ClassInfo *c = &info;
        Object *proto = in.newObject();
        proto->proto = base;
        FunctionObject *f = in.newNative([c](Interpreter &in, Object *self, const Args &a) -> Value {
            // With no receiving object, nothing is set.
            if (self)
                initialise(in, self, *c, a);
            return Value();
        });
        f->defineOwn(QStringLiteral("prototype"), Value(proto), DontEnum);
        proto->defineOwn(QStringLiteral("constructor"), Value(f), DontEnum);
        proto->defineOwn(QStringLiteral("clone"),
                         Value(in.newNative([](Interpreter &in, Object *self, const Args &) -> Value {
                             // Round-trips through Filter, so the copy holds normalised values,
                             // such as a blurX of 300 coming back as 255, and gets new arrays.
                             if (auto filter = toFilter(in, Value(self)))
                                 return fromFilter(in, *filter);
                             return Value();
                         })),
                         DontEnum);
        pkg->defineOwn(QLatin1String(c->name), Value(f), DontEnum);
    }
    installClipProperties(in, in.protos.movieClip);
    // setMask is added to the movie clip prototype only; buttons and text fields get just the
    // compositing properties.
    if (Object *mc = in.protos.movieClip) {
        mc->defineOwn(QStringLiteral("setMask"),
                      Value(in.newNative([](Interpreter &in, Object *self, const Args &a) -> Value {
                          // Returns false when called on something with no clip behind it.
                          Clip *c = in.clipOfObject(self);
                          if (!c)
                              return Value(false);
                          // Anything but a clip (null, undefined) takes the mask away.
                          c->setScriptMask(in.clipOf(arg(a, 0)));
                          return Value(true);
                      })),
                      DontEnum);
    }
    installClipProperties(in, in.protos.button);
    installClipProperties(in, in.protos.textField);
}

} // namespace flash::avm1
