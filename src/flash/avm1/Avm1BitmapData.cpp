// flash.display.BitmapData, and movie clips that draw with or show bitmaps.
#include "Avm1Bindings.h"
#include "Avm1DisplayParts.h"
#include "Avm1Interpreter.h"

#include "BitmapData.h"
#include "DrawingApi.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace flash::avm1 {

using namespace bind;
using namespace displayparts;

namespace {

// ---------------------------------------------------------------- BitmapData

class BitmapDataObject : public Object {
public:
    // The surface is held through a shared pointer so other holders can share it. beginBitmapFill
    // builds an aliasing pointer to its image, and attachBitmap passes the surface to a clip, so
    // the pixels can stay alive after this script object goes.
    BitmapDataObject(Object *proto, std::shared_ptr<BitmapSurface> s)
        : Object(Kind::Plain, proto), surface(std::move(s)) {}
    // Reports the pixel memory to the interpreter's accounting. After dispose the image is a null
    // QImage, whose sizeInBytes is 0, so a disposed bitmap counts nothing.
    int64_t ownBytes() const override { return surface ? int64_t(surface->image.sizeInBytes()) : 0; }
    std::shared_ptr<BitmapSurface> surface;
};

// Gives null for a value that is not a BitmapData, for one without a surface and for a disposed
// one. Every method that begins with surfaceOf(self) therefore treats a disposed bitmap exactly
// like a wrong `this` and returns its failure value (mostly -1 or undefined).
BitmapSurface *surfaceOf(const Value &v)
{
    auto *o = dynamic_cast<BitmapDataObject *>(v.asObject());
    return o && o->surface && !o->surface->disposed ? o->surface.get() : nullptr;
}

// A coordinate or colour argument: a 32-bit integer, NaN and objects
// without a number reading as 0.
int intArg(Interpreter &in, const Value &v) { return toInt32(in.toNumber(v)); }

// Movies before version 10 may make bitmaps up to 2880 pixels a side; later
// ones up to 8191 a side and 16777215 pixels in all.
bool bitmapSizeAllowed(int swfVersion, uint32_t w, uint32_t h)
{
    // A zero side is refused in every version, before the per-version limits are checked.
    if (w == 0 || h == 0)
        return false;
    if (swfVersion < 10)
        return w <= 2880 && h <= 2880;
    // The pixel total matters only from version 10 on. For example, 4096×4096 is 16777216 pixels,
    // one over the limit, so it is refused although each side is under 8191. 4096×4095 is allowed.
    return w <= 8191 && h <= 8191 && uint64_t(w) * h <= 16777215u;
}

// A flash.geom.Matrix from a script (pixels) as a placement in twips: the
// identity when the script gives none.
Matrix scriptMatrix(Interpreter &in, const Value &v)
{
    Matrix m;
    if (Object *o = v.asObject()) {
        // A member that is not finite reads as 0, not as its fallback: a = NaN gives a scale of 0,
        // not 1. Clamping to ±1e9 keeps the ×20 twips scaling below finite.
        auto finite = [&](const char *key, double fallback) {
            const double n = member(in, o, key, fallback);
            return std::isfinite(n) ? std::clamp(n, -1e9, 1e9) : 0.0;
        };
        m.a = finite("a", 1);
        m.b = finite("b", 0);
        m.c = finite("c", 0);
        m.d = finite("d", 1);
        // Only the translation is converted to twips here, pixels ×20: tx = 5 becomes 100 twips.
        m.tx = finite("tx", 0) * 20;
        m.ty = finite("ty", 0) * 20;
    }
    return m;
}

// A placement in twips as a bitmap fill's matrix (bitmap pixels to twips).
Matrix scaling20(Matrix m)
{
    // Scales only the linear part, because scriptMatrix already put the translation in twips. With
    // a = 1, one bitmap pixel spans 20 twips.
    m.a *= 20;
    m.b *= 20;
    m.c *= 20;
    m.d *= 20;
    return m;
}

// A blend mode by name or number; anything else is normal.
BlendMode blendModeOf(Interpreter &in, const Value &v)
{
    static const char *const names[] = {"normal", "layer", "multiply", "screen", "lighten",
                                        "darken", "difference", "add", "subtract", "invert",
                                        "alpha", "erase", "overlay", "hardlight"};
    // Name i of the table maps to BlendMode(i + 1), so "normal" is 1 and "hardlight" is 14. Names
    // match case-sensitively, so "Multiply" falls through to normal.
    if (v.isString()) {
        for (int i = 0; i < 14; ++i)
            if (v.asString() == QLatin1String(names[i]))
                return BlendMode(i + 1);
    } else if (v.isNumber() && std::isfinite(v.asNumber())) {
        // Fractional numbers truncate toward zero: 3.7 gives 3 (multiply). 0, 15 and negative
        // numbers give normal.
        const int n = int(v.asNumber());
        if (n >= 1 && n <= 14)
            return BlendMode(n);
    }
    return BlendMode::Normal;
}


// A rectangle argument must carry its own x, y, width and height.
bool isRectangle(Object *r)
{
    // Only own members count: a rectangle whose x comes from its prototype is refused. A null
    // object fails on the first key.
    for (const char *key : {"x", "y", "width", "height"})
        if (!r || !r->findOwn(QLatin1String(key)))
            return false;
    return true;
}

// Taking channels from another bitmap.
// The source bitmap and rectangle of merge and copyChannel: 0 when usable,
// otherwise the negative result that says which argument was not.
int sourceProblem(const Args &a)
{
    // The checks run in order: no BitmapData or no surface gives -2, disposed gives -3, and only
    // then is the rectangle checked (-4). So a disposed source with a bad rectangle reports -3.
    auto *from = dynamic_cast<BitmapDataObject *>(a[0].asObject());
    if (!from || !from->surface)
        return -2;
    if (from->surface->disposed)
        return -3;
    return isRectangle(a[1].asObject()) ? 0 : -4;
}

void installBitmapMerge(Interpreter &in, Object *proto)
{
    // Needs at least six arguments: source, rectangle, point and three multipliers. The result is
    // -1 after a merge too, so only -2 to -4 tell the script which argument stopped it.
    method(in, proto, "merge", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s || a.size() < 6)
            return Value(-1);
        if (const int problem = sourceProblem(a))
            return Value(problem);
        // Alpha left out takes all of the source's.
        int multipliers[4] = {intArg(in, a[3]), intArg(in, a[4]), intArg(in, a[5]),
                              a.size() > 6 ? intArg(in, a[6]) : 256};
        // A zero from sourceProblem proves the source has a live surface, so dereferencing
        // surfaceOf(a[0]) here does not see null.
        bitmap::merge(*s, *surfaceOf(a[0]), rectOf(in, a[1]), pointOf(in, a[2]), multipliers);
        return Value(-1);
    });
    method(in, proto, "copyChannel", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s || a.size() < 5)
            return Value(-1);
        if (const int problem = sourceProblem(a))
            return Value(problem);
        // The two channel numbers are the bit values defined on the class (1 red, 2 green, 4 blue,
        // 8 alpha), converted to unsigned 32-bit.
        bitmap::copyChannel(*s, *surfaceOf(a[0]), rectOf(in, a[1]), pointOf(in, a[2]), toUint32(in.toNumber(a[3])),
                            toUint32(in.toNumber(a[4])));
        return Value(-1);
    });
}

// A point argument: an object with both x and y.
std::optional<QPoint> pointArg(Interpreter &in, const Value &v)
{
    Object *o = v.asObject();
    // Reads through getMember, so unlike isRectangle, inherited x and y count. A missing or
    // undefined coordinate refuses the point.
    if (!o || in.getMember(v, QStringLiteral("x")).isUndefined() || in.getMember(v, QStringLiteral("y")).isUndefined())
        return std::nullopt;
    return pointOf(in, v);
}

// hitTest(firstPoint, firstAlphaThreshold, secondObject [, secondPoint, secondAlphaThreshold]):
// the second object is a point or rectangle (relative to firstPoint) or
// another bitmap placed at secondPoint. Negative results name the argument at fault.
Value hitTest(Interpreter &in, BitmapSurface &s, const Args &a)
{
    // The first point is required: without an object carrying x and y the result is -2 before
    // anything else is checked.
    const std::optional<QPoint> first = pointArg(in, a[0]);
    if (!first)
        return Value(-2);
    const int threshold = intArg(in, a[1]);
    Object *second = a[2].asObject();
    // The kinds of second object are tried in order: BitmapData, then rectangle, then point. An
    // object with own x, y, width and height is therefore a rectangle even though it also has x
    // and y.
    if (auto *other = dynamic_cast<BitmapDataObject *>(second)) {
        if (!other->surface || other->surface->disposed)
            return Value(-3);
        // With no fourth argument the second bitmap sits at (0, 0). A fourth argument given as
        // undefined fails pointArg and so returns -4.
        const std::optional<QPoint> at = a.size() > 3 ? pointArg(in, a[3]) : QPoint();
        if (!at)
            return Value(-4);
        // The second bitmap's alpha threshold is 1 when left out.
        const int otherThreshold = a.size() > 4 ? intArg(in, a[4]) : 1;
        return Value(bitmap::bitmapsHit(s, *first, threshold, *other->surface, *at, otherThreshold));
    }
    // The rectangle is relative to firstPoint. With firstPoint (10, 10) and rectangle (15, 15, 5,
    // 5), the bitmap's pixels from (5, 5) to (9, 9) are tested against the threshold.
    if (isRectangle(second))
        return Value(bitmap::anyAlphaAtLeast(s, rectOf(in, a[2]).translated(-*first), threshold));
    // A point is tested as a one-pixel rectangle at the same offset. For example, point (12, 10)
    // with firstPoint (10, 10) tests pixel (2, 0).
    if (const std::optional<QPoint> p = pointArg(in, a[2]))
        return Value(bitmap::anyAlphaAtLeast(s, QRect(*p - *first, QSize(1, 1)), threshold));
    return Value(-3);
}

// Reading and changing pixels.
void installBitmapPixels(Interpreter &in, Object *proto)
{
    // One factory builds both readers. getPixel masks the colour to 24 bits, while getPixel32
    // reinterprets the 32 bits as signed, so opaque black 0xFF000000 reads as -16777216.
    auto pixel = [](bool withAlpha) {
        return [withAlpha](Interpreter &in, Object *self, const Args &a) -> Value {
            BitmapSurface *s = surfaceOf(Value(self));
            if (!s || a.size() < 2)
                return Value(-1);
            const uint32_t p = bitmap::getPixel32(*s, intArg(in, a[0]), intArg(in, a[1]));
            return withAlpha ? Value(double(int32_t(p))) : Value(double(p & 0xFFFFFF));
        };
    };
    method(in, proto, "getPixel", pixel(false));
    method(in, proto, "getPixel32", pixel(true));
    auto setPixel = [](bool withAlpha) {
        return [withAlpha](Interpreter &in, Object *self, const Args &a) -> Value {
            BitmapSurface *s = surfaceOf(Value(self));
            if (!s || a.size() < 3)
                return Value(-1);
            const int x = intArg(in, a[0]), y = intArg(in, a[1]);
            // Both setters convert the colour to an unsigned 32-bit value before the alpha is
            // handled.
            uint32_t c = toUint32(in.toNumber(a[2]));
            if (!withAlpha) // setPixel keeps the pixel's alpha
                c = (bitmap::getPixel32(*s, x, y) & 0xFF000000u) | (c & 0xFFFFFF);
            // For setPixel, an existing pixel 0x80FFFFFF with colour 0x123456 is stored as
            // 0x80123456.
            bitmap::setPixel32(*s, x, y, c);
            return Value(0);
        };
    };
    method(in, proto, "setPixel", setPixel(false));
    method(in, proto, "setPixel32", setPixel(true));
    method(in, proto, "getColorBoundsRect", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s || a.size() < 2)
            return Value(-1);
        // Arguments are mask, then colour. findColor defaults to true only when absent; a third
        // argument given, even undefined, converts through toBool.
        const QRect r = bitmap::colorBounds(*s, toUint32(in.toNumber(a[0])), toUint32(in.toNumber(a[1])),
                                            a.size() < 3 || in.toBool(a[2]));
        return newInstance(in, "geom", "Rectangle", {Value(r.x()), Value(r.y()), Value(r.width()), Value(r.height())});
    });
    method(in, proto, "hitTest", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        // Needs at least three arguments; the detailed negative results come from hitTest itself.
        return s && a.size() >= 3 ? hitTest(in, *s, a) : Value(-1);
    });
    method(in, proto, "floodFill", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s || a.size() < 3)
            return Value(-1);
        // Reports through 1 or 0 whether bitmap::floodFill changed anything.
        const bool changed = bitmap::floodFill(*s, QPoint(intArg(in, a[0]), intArg(in, a[1])),
                                               toUint32(in.toNumber(a[2])));
        return Value(changed ? 1 : 0);
    });
    method(in, proto, "fillRect", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        // Returns undefined whether or not it filled; the charging wrapper below still runs before
        // this check.
        if (s && a.size() >= 2)
            bitmap::fillRect(*s, rectOf(in, a[0]), toUint32(in.toNumber(a[1])));
        return Value();
    });
    method(in, proto, "copyPixels", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        // Source is argument 0, the source rectangle argument 1 and the destination point argument
        // 2. An alpha bitmap (3) and its point (4) are optional.
        BitmapSurface *src = surfaceOf(arg(a, 0));
        if (!s || !src || a.size() < 3)
            return Value();
        const BitmapSurface *alpha = surfaceOf(arg(a, 3));
        // mergeAlpha left out means true with an alpha bitmap, false without.
        const bool merge = a.size() >= 6 ? in.toBool(a[5]) : alpha != nullptr;
        // A missing or disposed alpha bitmap is passed as null.
        bitmap::copyPixels(*s, *src, rectOf(in, a[1]), pointOf(in, a[2]), alpha, pointOf(in, arg(a, 4)),
                           merge);
        return Value();
    });
    method(in, proto, "perlinNoise", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s)
            return Value(-1);
        bitmap::PerlinNoise p;
        // Missing arguments go through the interpreter's conversions: base sizes and seed from
        // undefined, booleans from toBool.
        p.baseX = in.toNumber(arg(a, 0));
        p.baseY = in.toNumber(arg(a, 1));
        // Octaves past about thirty change no channel by a step; more only cost time.
        p.octaves = int(std::min<uint32_t>(toUint32(in.toNumber(arg(a, 2))), 32));
        p.seed = toInt32(in.toNumber(arg(a, 3)));
        p.stitch = in.toBool(arg(a, 4));
        p.fractal = in.toBool(arg(a, 5));
        // Only the low four bits of the channel mask are kept. The default 7 is red|green|blue
        // (1|2|4); 15 adds alpha.
        p.channels = a.size() > 6 ? toUint32(in.toNumber(a[6])) & 0xF : 7;
        p.grayscale = in.toBool(arg(a, 7));
        // One offset is read per octave, by index. A missing or non-object entry gives (0, 0), and
        // no offsets are read when the octave count is 0.
        if (Object *offsets = arg(a, 8).asObject()) {
            for (int i = 0; i < p.octaves; ++i) {
                Object *pt = in.getMember(Value(offsets), QString::number(i)).asObject();
                p.offsets.push_back(pt ? QPointF(member(in, pt, "x"), member(in, pt, "y")) : QPointF());
            }
        }
        // A pixel of one octave costs some 20 ns per channel: charged row by row.
        bitmap::perlinNoise(*s, p, [&in](int64_t cost) { in.chargeWork(cost * 80); });
        return Value(-1);
    });
    method(in, proto, "pixelDissolve", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s)
            return Value(-1);
        // Checks run in order: a bad `this` gives -1, a rectangle without own fields gives -4, a
        // bad source gives -1, and fewer than five arguments gives 0 with no pixels touched.
        Object *r = arg(a, 1).asObject();
        if (!isRectangle(r))
            return Value(-4);
        BitmapSurface *src = surfaceOf(arg(a, 0));
        if (!src)
            return Value(-1);
        if (a.size() < 5)
            return Value(0);
        auto field = [&](const char *key) {
            const double n = in.toNumber(in.getMember(Value(r), QLatin1String(key)));
            // Rectangle fields are truncated and clamped to ±1e7, and non-finite ones read as 0.
            // The constructor below floors width and height at 0, so width -3 becomes 0 and 2.9
            // becomes 2.
            return std::isfinite(n) ? int(std::clamp(std::trunc(n), -1e7, 1e7)) : 0;
        };
        const QRect rect(field("x"), field("y"), std::max(field("width"), 0), std::max(field("height"), 0));
        const int32_t seed = toInt32(in.toNumber(arg(a, 3)));
        const int32_t pixels = toInt32(in.toNumber(a[4]));
        const uint32_t fill = toUint32(in.toNumber(arg(a, 5)));
        // Seed is argument 3, pixel count argument 4 and fill colour argument 5. Whatever
        // bitmap::pixelDissolve returns is handed back as a number.
        return Value(double(bitmap::pixelDissolve(*s, *src, rect, pointOf(in, a[2]), seed, pixels, fill)));
    });
    method(in, proto, "threshold", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        BitmapSurface *src = surfaceOf(arg(a, 0));
        if (!s || !src || a.size() < 5)
            return Value(-1);
        // The operators' positions must match the order of bitmap::Threshold::Test, since the
        // index found becomes the enum value.
        static const char *const tests[] = {"<", "<=", ">", ">=", "==", "!="};
        const QString op = in.toString(a[3]);
        const auto *test = std::find_if(std::begin(tests), std::end(tests),
                                        [&](const char *t) { return op == QLatin1String(t); });
        // An unknown operator returns 0 without touching any pixel.
        if (test == std::end(tests))
            return Value(0);
        bitmap::Threshold t;
        t.test = bitmap::Threshold::Test(test - std::begin(tests));
        t.value = toUint32(in.toNumber(a[4]));
        t.color = toUint32(in.toNumber(arg(a, 5)));
        // With no mask every bit of the colour takes part in the test.
        t.mask = a.size() > 6 ? toUint32(in.toNumber(a[6])) : 0xFFFFFFFFu;
        t.copySource = in.toBool(arg(a, 7));
        return Value(bitmap::threshold(*s, *src, rectOf(in, a[1]), pointOf(in, a[2]), t));
    });
    method(in, proto, "colorTransform", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        Object *t = arg(a, 1).asObject();
        // Without a transform object nothing is changed and the result is undefined.
        if (!s || !t)
            return Value();
        bitmap::colorTransform(*s, rectOf(in, a[0]), scriptColorTransform(in, t));
        return Value();
    });
}

// Copies of whole bitmaps, and what each whole-bitmap operation costs.
void installBitmapCopies(Interpreter &in, Object *proto)
{
    // Bitmaps made here share the BitmapData prototype captured at install time.
    auto make = [proto](Interpreter &in, std::shared_ptr<BitmapSurface> s) -> Value {
        return Value(in.make<BitmapDataObject>(proto, std::move(s)));
    };
    method(in, proto, "clone", [make](Interpreter &in, Object *self, const Args &) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s)
            return Value();
        // The new surface is built by BitmapSurface's copy constructor from the live one. The
        // charging wrapper below bills its bytes before this runs.
        return make(in, std::make_shared<BitmapSurface>(*s));
    });
    method(in, proto, "compare", [make](Interpreter &in, Object *self, const Args &a) -> Value {
        // Negative results say what kept the two from being compared.
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s)
            return Value(-1);
        BitmapSurface *other = surfaceOf(arg(a, 0));
        if (!other)
            return Value(-2);
        if (s->image.width() != other->image.width())
            return Value(-3);
        if (s->image.height() != other->image.height())
            return Value(-4);
        auto diff = std::make_shared<BitmapSurface>();
        // When bitmap::compare reports false the result is 0, no bitmap is made and no bytes are
        // charged. Bytes are charged only for a difference bitmap that is returned.
        if (!bitmap::compare(*s, *other, *diff))
            return Value(0);
        in.chargeBytes(int64_t(diff->image.width()) * diff->image.height() * 4);
        return make(in, std::move(diff));
    });
    method(in, proto, "dispose", [](Interpreter &, Object *self, const Args &) -> Value {
        if (BitmapSurface *s = surfaceOf(Value(self))) {
            // Once disposed is set, surfaceOf refuses this bitmap, so a second dispose does
            // nothing and size getters return -1.
            s->disposed = true;
            s->image = QImage();
        }
        return Value();
    });

    method(in, proto, "draw", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s || a.empty())
            return Value();
        // Arguments are source, matrix, colour transform, blend mode, clip rectangle and
        // smoothing. A missing clip rectangle means the whole target.
        const Matrix m = scriptMatrix(in, arg(a, 1));
        const ColorTransform ct = arg(a, 2).asObject() ? scriptColorTransform(in, arg(a, 2).asObject())
                                                       : ColorTransform();
        const BlendMode mode = blendModeOf(in, arg(a, 3));
        const QRect clip = arg(a, 4).asObject() ? rectOf(in, a[4]) : s->image.rect();
        RenderList list;
        if (BitmapSurface *src = surfaceOf(a[0])) {
            RenderCommand c;
            c.kind = RenderCommand::DrawBitmap;
            // A raw pointer to the source image goes into the list. The list is drawn before this
            // call returns.
            c.bitmap = &src->image;
            c.matrix = m;
            c.colorTransform = ct;
            c.smoothing = in.toBool(arg(a, 5));
            list.commands.push_back(c);
        } else if (Clip *o = in.clipOf(a[0]); o && o->renderContent(m, ct, list)) {
            // The object as it is inside, without its own placement.
        } else {
            return Value();
        }
        bitmap::draw(*s, std::move(list), mode, clip);
        return Value();
    });

    // Whole-bitmap operations are charged by the pixels of the bitmap they
    // work on, so that a script keeping large bitmaps busy meets the tick's
    // deadline (a clone or a copy is a new bitmap besides).
    for (const char *name : {"fillRect", "copyPixels", "pixelDissolve", "colorTransform", "clone", "draw", "threshold", "merge", "copyChannel"}) {
        // This loop wraps methods by name, so it needs installBitmapPixels and installBitmapMerge
        // to have run first. A name not found, or without a native body, is skipped.
        auto *f = static_cast<FunctionObject *>(in.getMember(Value(proto), QLatin1String(name)).asObject());
        if (!f || !f->native)
            continue;
        const bool makesBitmap = QLatin1String(name) == QLatin1String("clone");
        // Charging happens before the inner method checks its arguments, so a failing call on a
        // live bitmap still pays. For a 100×100 target that is 10000 × kPixelUnits of work, plus
        // 40000 bytes for clone. A disposed or non-bitmap `this` is not charged.
        f->native = [inner = f->native, makesBitmap](Interpreter &in, Object *self, const Args &a) -> Value {
            if (BitmapSurface *s = surfaceOf(Value(self))) {
                const int64_t pixels = int64_t(s->image.width()) * s->image.height();
                in.chargeWork(pixels * ScriptClock::kPixelUnits);
                if (makesBitmap)
                    in.chargeBytes(pixels * 4);
            }
            return inner(in, self, a);
        };
    }
}

// Movie clips filled with and showing bitmaps.
void installBitmapFills(Interpreter &in)
{
    method(in, in.protos.movieClip, "beginBitmapFill", [](Interpreter &in, Object *self, const Args &a) -> Value {
        // Without a drawing for this clip nothing happens.
        Drawing *d = drawingOf(in, self);
        if (!d)
            return Value();
        auto *bmd = dynamic_cast<BitmapDataObject *>(arg(a, 0).asObject());
        // A missing, surfaceless or disposed bitmap clears the current fill instead of leaving the
        // last one.
        if (!bmd || !bmd->surface || bmd->surface->disposed) {
            d->setFill(std::nullopt);
            return Value();
        }
        // Repeated and unsmoothed unless asked otherwise.
        const bool repeat = arg(a, 2).isUndefined() || in.toBool(a[2]);
        // Repeating is true only when argument 2 is missing or undefined; smoothing is false
        // unless argument 3 converts to true.
        const bool smooth = in.toBool(arg(a, 3));
        FillStyle f;
        f.type = repeat ? (smooth ? FillStyle::RepeatingBitmap : FillStyle::NonSmoothedRepeatingBitmap)
                        : (smooth ? FillStyle::ClippedBitmap : FillStyle::NonSmoothedClippedBitmap);
        // Bitmap pixels to the clip's twips.
        f.matrix = scaling20(scriptMatrix(in, arg(a, 1)));
        f.bitmapId = 0xFFFF;
        // Aliasing shared pointer: it points at the image but shares ownership of the whole
        // surface.
        f.image = std::shared_ptr<const QImage>(bmd->surface, &bmd->surface->image);
        d->setFill(f);
        return Value();
    });

    method(in, in.protos.movieClip, "attachBitmap", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = in.clipOfObject(self);
        auto *bmd = dynamic_cast<BitmapDataObject *>(arg(a, 0).asObject());
        // Needs the bitmap and a depth. Argument 3 converts to a boolean flag, and argument 2 is
        // not read here.
        if (c && bmd && a.size() >= 2)
            c->attachBitmap(bmd->surface, toInt(in, a[1]), in.toBool(arg(a, 3)));
        return Value();
    });
}

} // namespace

// flash.display.BitmapData: the class, its size and how it is made.
void installBitmapData(Interpreter &in, Object *display)
{
    Object *proto = in.newObject();
    auto make = [proto](Interpreter &in, std::shared_ptr<BitmapSurface> s) -> Value {
        return Value(in.make<BitmapDataObject>(proto, std::move(s)));
    };
    FunctionObject *ctor = defineClass(
        in, display, "BitmapData", proto, [](Interpreter &, Object *, const Args &) { return Value(); },
        [make](Interpreter &in, Object *, const Args &a) -> Value {
            // Fewer than two arguments, or a size refused for the movie's version, gives undefined
            // rather than an object.
            if (a.size() < 2)
                return Value();
            const uint32_t w = toUint32(in.toNumber(a[0])), h = toUint32(in.toNumber(a[1]));
            if (!bitmapSizeAllowed(in.swfVersion(), w, h))
                return Value();
            // The bytes are charged before the image is allocated.
            in.chargeBytes(int64_t(w) * h * 4);
            auto s = std::make_shared<BitmapSurface>();
            // Left out, the bitmap is transparent and white; given, even as
            // undefined, the arguments count as they convert.
            s->transparent = a.size() < 3 || in.toBool(a[2]);
            // Pixels are stored premultiplied.
            s->image = QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
            // The default fill 0xFFFFFFFF is opaque white. A given colour, even undefined, is
            // converted as a number.
            const uint32_t fill = a.size() < 4 ? 0xFFFFFFFFu : toUint32(in.toNumber(a[3]));
            bitmap::fillRect(*s, s->image.rect(), fill);
            return make(in, std::move(s));
        });
    method(in, ctor, "loadBitmap", [make](Interpreter &in, Object *, const Args &a) -> Value {
        // loadBitmap is a static on the constructor. It asks the host for an exported bitmap by
        // the string given, and a null image gives undefined.
        const QImage img = in.host().exportedBitmap(in.toString(arg(a, 0)));
        if (img.isNull())
            return Value();
        in.chargeBytes(int64_t(img.width()) * img.height() * 4);
        auto s = std::make_shared<BitmapSurface>();
        s->image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Transparency comes from the host image's alpha channel, not from the converted copy.
        s->transparent = img.hasAlphaChannel();
        return make(in, std::move(s));
    });

    auto size = [](bool width) {
        return [width](Interpreter &, Object *self, const Args &) -> Value {
            BitmapSurface *s = surfaceOf(Value(self));
            // For a disposed bitmap each size getter returns -1.
            return s ? Value(width ? s->image.width() : s->image.height()) : Value(-1);
        };
    };
    getter(in, proto, "width", size(true));
    getter(in, proto, "height", size(false));
    getter(in, proto, "transparent", [](Interpreter &, Object *self, const Args &) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        return s ? Value(s->transparent) : Value(-1);
    });
    getter(in, proto, "rectangle", [](Interpreter &in, Object *self, const Args &) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s)
            return Value(-1);
        return newInstance(in, "geom", "Rectangle", {Value(0), Value(0), Value(s->image.width()),
                                                       Value(s->image.height())});
    });
    // The channel numbers copyChannel and noise take.
    const std::pair<const char *, int> channels[] = {
        {"RED_CHANNEL", 1}, {"GREEN_CHANNEL", 2}, {"BLUE_CHANNEL", 4}, {"ALPHA_CHANNEL", 8}};
    // These are bit values: copyChannel takes one of them, perlinNoise an OR of them (7 = red,
    // green, blue).
    for (const auto &[name, bit] : channels)
        ctor->defineOwn(QLatin1String(name), Value(bit), 0);
    // The size and kind of a bitmap show when a script lists its members.
    for (const char *name : {"width", "height", "transparent", "rectangle"})
        proto->ownSlot(QLatin1String(name)).flags &= ~DontEnum;
    // Order matters: installBitmapCopies wraps methods that the two calls before it install.
    installBitmapPixels(in, proto);
    installBitmapMerge(in, proto);
    installBitmapCopies(in, proto);
    installBitmapFills(in);
}


} // namespace flash::avm1
