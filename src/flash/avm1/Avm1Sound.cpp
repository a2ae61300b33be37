// The script side of sound: Sound objects. A Sound bound to a clip sets the
// volume and pan of that clip's sounds (those its timeline starts, its stream
// sound and those started through Sound objects bound to it, and the same for
// the clips inside it); one made without a target sets them for the whole
// movie. The settings live in the mixer, per clip, so every Sound bound to the
// same clip sees the same values.
#include "Avm1Bindings.h"
#include "Avm1Interpreter.h"
#include "LocalFiles.h"

#include "SoundDecoder.h"
#include "SoundEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace flash::avm1 {

using namespace bind;

namespace {

// A sound file a script may load: a movie cannot make the player hold more.
constexpr qint64 kMaxSoundFileBytes = 64LL * 1024 * 1024;
// Decoded, a loaded file is cut after this long (20 minutes at 44.1 kHz).
constexpr int64_t kMaxLoadedFrames = int64_t(sound::kMixRate) * 60 * 20;

// Script numbers as the whole percentages the mixer takes: fractions are cut
// off, and what is no number counts as 0.
// Volume and pan arguments are truncated; what no 32-bit integer holds (NaN
// too) becomes the smallest one, as the processor's conversion gives it. A
// missing argument is 0.
int toPercent(Interpreter &in, const Value &v)
{
    if (v.isUndefined())
        return 0;
    const double d = std::trunc(in.toNumber(v));
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        return std::numeric_limits<int32_t>::min();
    return int(d);
}

double framesToMs(int64_t frames)
{
    return std::floor(double(frames) * 1000.0 / sound::kMixRate);
}

// Where the state of a Sound lives: the object itself for `new Sound`, or a
// holder hung on the instance of a class that extends Sound.
class SoundObject : public Object {
public:
    explicit SoundObject(Object *proto) : Object(Kind::Plain, proto) {}

    void markChildren(std::vector<Object *> &work) const override
    {
        Object::markChildren(work);
        if (target)
            work.push_back(target);
        if (id3)
            work.push_back(id3);
        if (owner && owner != this)
            work.push_back(owner);
    }

    Object *owner = nullptr;  // the script object onSoundComplete/onLoad are called on
    bool hasTarget = false;
    Object *target = nullptr; // the clip's script object, when bound to one
    Object *id3 = nullptr;

    // The attached (exported) sound, or the one loadSound read.
    uint16_t soundId = 0;
    const SoundDef *def = nullptr;
    std::shared_ptr<const std::vector<int16_t>> loaded;
    uint32_t loadedKey = 0;
    int64_t loadedBytes = -1; // -1: loadSound was never called

    // The last sound started by this object.
    uint64_t handle = 0;
    int64_t loopFrames = 0;   // frames one loop of it lasts
    int64_t lastPosition = 0; // frames, held after it stops
    bool ticking = false;
    bool loadPending = false;
    bool loadOk = false;
    bool startOnLoad = false;
};

const QString kHolder = QStringLiteral("__sound");

SoundObject *soundOf(Object *o)
{
    if (auto *s = dynamic_cast<SoundObject *>(o))
        return s;
    if (!o)
        return nullptr;
    const Property *p = o->findOwn(kHolder);
    return p ? dynamic_cast<SoundObject *>(p->value.asObject()) : nullptr;
}

SoundEngine *engineOf(Interpreter &in) { return in.host().soundEngine(); }

// The mixer key of the clip a Sound is bound to; 0 for the global one, and
// nothing when its clip is gone.
std::optional<uint64_t> ownerKey(Interpreter &in, SoundObject *s)
{
    if (!s->hasTarget)
        return SoundEngine::kGlobal;
    Clip *clip = in.clipOfObject(s->target);
    if (!clip)
        return std::nullopt;
    const std::vector<uint64_t> owners = in.host().soundOwners(clip);
    if (owners.empty())
        return std::nullopt;
    return owners.front();
}

std::vector<uint64_t> ownerChain(Interpreter &in, SoundObject *s)
{
    if (!s->hasTarget)
        return {};
    Clip *clip = in.clipOfObject(s->target);
    return clip ? in.host().soundOwners(clip) : std::vector<uint64_t>();
}

SoundTransform transformOf(Interpreter &in, SoundObject *s)
{
    SoundEngine *e = engineOf(in);
    const std::optional<uint64_t> key = ownerKey(in, s);
    return e && key ? e->transform(*key) : SoundTransform();
}

void setTransformOf(Interpreter &in, SoundObject *s, const SoundTransform &t)
{
    SoundEngine *e = engineOf(in);
    if (const std::optional<uint64_t> key = ownerKey(in, s); e && key)
        e->setTransform(*key, t);
}

int64_t soundFrames(const SoundObject *s)
{
    if (s->loaded)
        return int64_t(s->loaded->size()) / sound::kMixChannels;
    if (s->def) {
        const int rate = std::max(1, sound::storedRateHalfHz(s->def->format, s->def->rate));
        return int64_t(s->def->sampleCount) * (2 * sound::kMixRate) / rate;
    }
    return 0;
}

// The Sound keeps its script object alive while its sound plays or its file
// loads, so the handlers still run for a Sound no variable holds any more.
void setKept(Interpreter &in, SoundObject *s, bool keep)
{
    if (keep)
        in.keptAlive.insert(s);
    else
        in.keptAlive.erase(s);
}

// Once per tick: reports the end of the sound and the end of a load.
void startTicking(Interpreter &in, SoundObject *s);

void startLoaded(Interpreter &in, SoundObject *s, double offsetSeconds, int loops);

bool tick(Interpreter &in, SoundObject *s)
{
    SoundEngine *e = engineOf(in);
    if (s->loadPending) {
        s->loadPending = false;
        if (s->startOnLoad && s->loadOk)
            startLoaded(in, s, 0, 1);
        in.callObjectMethod(s->owner, QStringLiteral("onLoad"), {Value(s->loadOk)});
    }
    if (e && s->handle) {
        const int64_t pos = e->instancePosition(s->handle);
        if (pos >= 0) {
            s->lastPosition = pos;
        } else {
            const uint64_t h = s->handle;
            s->handle = 0;
            if (e->takeCompleted(h)) {
                s->lastPosition = s->loopFrames;
                in.callObjectMethod(s->owner, QStringLiteral("onSoundComplete"));
            }
        }
    }
    // The handler may have started the sound again.
    s->ticking = s->handle != 0 || s->loadPending;
    setKept(in, s, s->ticking);
    return s->ticking;
}

void startTicking(Interpreter &in, SoundObject *s)
{
    setKept(in, s, true);
    if (s->ticking)
        return;
    s->ticking = true;
    in.host().addTickTask([&in, s]() {
        // Kept alive while ticking: s cannot have been collected.
        return tick(in, s);
    });
}

void startLoaded(Interpreter &in, SoundObject *s, double offsetSeconds, int loops)
{
    SoundEngine *e = engineOf(in);
    // Sounds run with output off too: only then do their ends reach scripts
    // on a machine without a sound device.
    if (!e || (!s->def && !s->loaded))
        return;
    SoundInfo info;
    const int64_t frames = soundFrames(s);
    const int64_t in44 = std::isfinite(offsetSeconds) && offsetSeconds > 0
                             ? int64_t(std::min(offsetSeconds * sound::kMixRate, 4e9))
                             : 0;
    if (in44 > 0)
        info.inPoint = uint32_t(in44);
    info.loopCount = uint16_t(std::clamp(loops, 1, 0xFFFF));
    const uint64_t h = s->loaded ? e->startPcm(s->loadedKey, s->loaded, info, ownerChain(in, s))
                                 : e->startSound(s->soundId, *s->def, info, ownerChain(in, s));
    if (!h)
        return;
    e->watch(h);
    s->handle = h;
    s->loopFrames = std::max<int64_t>(0, frames - in44);
    s->lastPosition = 0;
    startTicking(in, s);
}

// Only plain relative names are read, and only from the movie's own folder
// or below: a movie cannot make the player open other files or the network.
bool readBesideMovie(Interpreter &in, const QString &name, QByteArray &out)
{
    return flash::readBesideMovie(in.host().movieUrl(), name, kMaxSoundFileBytes, out);
}

// An MP3 file decoded whole into the mixer format; empty when it holds no
// MP3 frames. An ID3v2 tag in front is skipped (its bytes could pass for a
// frame header).
std::vector<int16_t> decodeMp3File(QByteArray data)
{
    std::vector<int16_t> out;
    if (data.size() >= 10 && data.startsWith("ID3")) {
        const auto *p = reinterpret_cast<const uint8_t *>(data.constData());
        const qsizetype size = (qsizetype(p[6] & 0x7F) << 21) | (qsizetype(p[7] & 0x7F) << 14) |
                               (qsizetype(p[8] & 0x7F) << 7) | qsizetype(p[9] & 0x7F);
        const qsizetype skip = 10 + size + ((p[5] & 0x10) ? 10 : 0);
        data = data.mid(std::min(skip, data.size()));
    }
    std::unique_ptr<sound::Decoder> decoder = sound::Decoder::create(sound::Mp3, 3, true, true);
    if (!decoder)
        return out;
    decoder->decode(data, out);
    decoder->finish(out);
    const int64_t frames = std::min<int64_t>(int64_t(out.size()) / sound::kMixChannels, kMaxLoadedFrames);
    out.resize(size_t(frames) * sound::kMixChannels);
    out.shrink_to_fit();
    return out;
}

void initSound(Interpreter &in, SoundObject *s, Object *owner, const Args &a)
{
    s->owner = owner;
    const Value t = arg(a, 0);
    Clip *clip = nullptr;
    if (t.isObject())
        clip = in.clipOf(t);
    else if (t.isString())
        clip = in.resolveTarget(in.host().level(0), t.asString());
    if (!t.isNullish()) {
        // A target that is no clip leaves the Sound bound to nothing: it
        // then changes no sound at all.
        s->hasTarget = true;
        s->target = clip ? in.objectFor(clip) : nullptr;
    }
}

// Volume, pan and the transform of the sounds a Sound object controls.
void installSoundMixing(Interpreter &in, Object *proto)
{
    method(in, proto, "getVolume", [](Interpreter &in, Object *o, const Args &) {
        SoundObject *s = soundOf(o);
        return s ? Value(double(transformOf(in, s).volume)) : Value();
    });
    method(in, proto, "setVolume", [](Interpreter &in, Object *o, const Args &a) {
        if (SoundObject *s = soundOf(o)) {
            SoundTransform t = transformOf(in, s);
            t.volume = toPercent(in, arg(a, 0));
            setTransformOf(in, s, t);
        }
        return Value();
    });
    method(in, proto, "getPan", [](Interpreter &in, Object *o, const Args &) {
        SoundObject *s = soundOf(o);
        return s ? Value(double(transformOf(in, s).pan())) : Value();
    });
    method(in, proto, "setPan", [](Interpreter &in, Object *o, const Args &a) {
        if (SoundObject *s = soundOf(o)) {
            SoundTransform t = transformOf(in, s);
            t.setPan(toPercent(in, arg(a, 0)));
            setTransformOf(in, s, t);
        }
        return Value();
    });
    method(in, proto, "getTransform", [](Interpreter &in, Object *o, const Args &) {
        SoundObject *s = soundOf(o);
        if (!s)
            return Value();
        const SoundTransform t = transformOf(in, s);
        Object *r = in.newObject();
        r->setOwn(QStringLiteral("ll"), Value(double(t.ll)));
        r->setOwn(QStringLiteral("lr"), Value(double(t.lr)));
        r->setOwn(QStringLiteral("rr"), Value(double(t.rr)));
        r->setOwn(QStringLiteral("rl"), Value(double(t.rl)));
        return Value(r);
    });
    method(in, proto, "setTransform", [](Interpreter &in, Object *o, const Args &a) {
        SoundObject *s = soundOf(o);
        Object *from = arg(a, 0).asObject();
        if (!s || !from)
            return Value();
        SoundTransform t = transformOf(in, s);
        // Only the fields the object itself has change (not inherited ones).
        auto take = [&](const char *name, int &field) {
            if (from->findOwn(QLatin1String(name)))
                field = toInt32(in.toNumber(in.getMember(Value(from), QLatin1String(name)))); // wraps
        };
        take("ll", t.ll);
        take("lr", t.lr);
        take("rl", t.rl);
        take("rr", t.rr);
        setTransformOf(in, s, t);
        return Value();
    });
}

// Duration, position, ID3 tags and loading sound files.
void installSoundLoading(Interpreter &in, Object *proto)
{
    static uint32_t nextLoadedKey = SoundEngine::kFirstLoadedKey;
    auto duration = [](Interpreter &, Object *o, const Args &) {
        SoundObject *s = soundOf(o);
        if (!s || (!s->def && !s->loaded))
            return Value();
        const int64_t frames = soundFrames(s);
        return Value(std::round(double(frames) * 1000.0 / sound::kMixRate));
    };
    auto position = [](Interpreter &in, Object *o, const Args &) {
        SoundObject *s = soundOf(o);
        if (!s || (!s->def && !s->loaded))
            return Value();
        SoundEngine *e = engineOf(in);
        const int64_t pos = e && s->handle ? e->instancePosition(s->handle) : -1;
        return Value(framesToMs(pos >= 0 ? pos : s->lastPosition));
    };
    getter(in, proto, "duration", duration);
    getter(in, proto, "position", position);
    method(in, proto, "getDuration", duration);
    method(in, proto, "getPosition", position);
    getter(in, proto, "id3", [](Interpreter &in, Object *o, const Args &) {
        SoundObject *s = soundOf(o);
        if (!s)
            return Value();
        // Tags are not read: scripts find an object with no fields.
        if (!s->id3)
            s->id3 = in.newObject();
        return Value(s->id3);
    });

    auto bytes = [](Interpreter &, Object *o, const Args &) {
        SoundObject *s = soundOf(o);
        // The file is read at once: loaded and total are the same.
        return s && s->loadedBytes >= 0 ? Value(double(s->loadedBytes)) : Value();
    };
    method(in, proto, "getBytesLoaded", bytes);
    method(in, proto, "getBytesTotal", bytes);
    method(in, proto, "loadSound", [](Interpreter &in, Object *o, const Args &a) {
        SoundObject *s = soundOf(o);
        if (!s)
            return Value();
        QByteArray data;
        std::vector<int16_t> pcm;
        const bool read = readBesideMovie(in, in.toString(arg(a, 0)), data);
        if (read)
            pcm = decodeMp3File(data);
        s->loadOk = !pcm.empty();
        s->loadedBytes = read ? int64_t(data.size()) : 0;
        if (s->loadOk) {
            s->loaded = std::make_shared<const std::vector<int16_t>>(std::move(pcm));
            s->loadedKey = nextLoadedKey++;
            if (nextLoadedKey == 0)
                nextLoadedKey = SoundEngine::kFirstLoadedKey;
            s->def = nullptr;
            s->soundId = 0;
        }
        // A streaming sound starts by itself once loaded; either way the
        // script hears of the load with the next frame.
        s->startOnLoad = in.toBool(arg(a, 1));
        s->loadPending = true;
        startTicking(in, s);
        return Value();
    });
}

// The Sound class: making Sound objects, attaching and playing sounds.
void installSoundClass(Interpreter &in)
{
    Object *proto = in.newObject();

    FunctionObject *ctor = in.newNative([](Interpreter &in, Object *self, const Args &a) {
        // Called by a subclass's constructor: the state hangs on its instance.
        if (self && !soundOf(self)) {
            auto *s = in.make<SoundObject>(nullptr);
            initSound(in, s, self, a);
            self->defineOwn(kHolder, Value(s), DontEnum | DontDelete);
        }
        return Value();
    });
    ctor->constructor = [proto, ctor](Interpreter &in, Object *, const Args &a) {
        auto *s = in.make<SoundObject>(proto);
        s->defineOwn(in.swfVersion() >= 6 ? QStringLiteral("__constructor__") : QStringLiteral("constructor"),
                     Value(ctor), DontEnum);
        initSound(in, s, s, a);
        return Value(s);
    };
    ctor->defineOwn(QStringLiteral("prototype"), Value(proto), DontEnum);
    proto->defineOwn(QStringLiteral("constructor"), Value(ctor), DontEnum);
    in.global()->defineOwn(QStringLiteral("Sound"), Value(ctor), DontEnum);

    method(in, proto, "attachSound", [](Interpreter &in, Object *o, const Args &a) {
        SoundObject *s = soundOf(o);
        uint16_t id = 0;
        const SoundDef *def = s ? in.host().exportedSound(in.toString(arg(a, 0)), &id) : nullptr;
        if (def) {
            s->def = def;
            s->soundId = id;
            s->loaded.reset();
            s->loadedKey = 0;
        }
        return Value();
    });
    method(in, proto, "start", [](Interpreter &in, Object *o, const Args &a) {
        if (SoundObject *s = soundOf(o)) {
            const double offset = a.empty() ? 0 : in.toNumber(a[0]);
            const double loops = a.size() < 2 ? 1 : in.toNumber(a[1]);
            startLoaded(in, s, offset, std::isfinite(loops) ? int(std::clamp(loops, 1.0, 65535.0)) : 1);
        }
        return Value();
    });
    method(in, proto, "stop", [](Interpreter &in, Object *o, const Args &a) {
        SoundObject *s = soundOf(o);
        SoundEngine *e = engineOf(in);
        if (!s || !e)
            return Value();
        if (s->handle) {
            const int64_t pos = e->instancePosition(s->handle);
            if (pos >= 0)
                s->lastPosition = pos;
        }
        if (!a.empty() && !a[0].isUndefined()) {
            // Every sound of that linkage name, whoever started it.
            uint16_t id = 0;
            if (in.host().exportedSound(in.toString(a[0]), &id))
                e->stopSound(id);
        } else if (!s->hasTarget) {
            in.host().stopSounds();
        } else if (const std::optional<uint64_t> key = ownerKey(in, s)) {
            e->stopOwnedBy(*key);
        }
        return Value();
    });
    installSoundMixing(in, proto);
    installSoundLoading(in, proto);
}

} // namespace

void installSoundBuiltins(Interpreter &in)
{
    installSoundClass(in);
}

} // namespace flash::avm1
