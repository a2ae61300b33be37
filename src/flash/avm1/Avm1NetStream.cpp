// The script side of video: Video objects on the stage (attachVideo, clear,
// smoothing...), NetConnection and NetStream playing FLV files that lie
// beside the movie.
#include "Avm1Interpreter.h"
#include "LocalFiles.h"

#include "VideoNetStream.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace flash::avm1 {

namespace {

using Args = std::vector<Value>;

// Files a stream may read: a movie cannot make the player hold more.
constexpr qint64 kMaxStreamFileBytes = 256LL * 1024 * 1024;

// A missing argument reads as an empty Value, so arg(a, 3) on a two-argument call is the same as
// passing nothing.
Value arg(const Args &a, size_t i) { return i < a.size() ? a[i] : Value(); }

void method(Interpreter &in, Object *target, const char *name, const NativeFunction &fn)
{
    target->defineOwn(QLatin1String(name), Value(in.newNative(fn)), DontEnum);
}

// Rewrites the slot's value, getter, setter and flags together. With no set function, the setter
// is left null.
void accessor(Interpreter &in, Object *target, const char *name, const NativeFunction &get,
              const NativeFunction &set = {})
{
    Property &slot = target->ownSlot(QLatin1String(name));
    slot.value = Value();
    slot.getter = in.newNative(get);
    slot.setter = set ? in.newNative(set) : nullptr;
    slot.flags = DontEnum;
}

// A plain call of the class returns undefined; only construction goes through `construct`, which
// returns the object it makes. The prototype and constructor are linked both ways, and the class
// becomes a DontEnum global.
FunctionObject *defineClass(Interpreter &in, const char *name, Object *proto,
                            const NativeFunction &construct)
{
    FunctionObject *f = in.newNative([](Interpreter &, Object *, const Args &) { return Value(); });
    f->constructor = construct;
    f->defineOwn(QStringLiteral("prototype"), Value(proto), DontEnum);
    proto->defineOwn(QStringLiteral("constructor"), Value(f), DontEnum);
    in.global()->defineOwn(QLatin1String(name), Value(f), DontEnum);
    return f;
}

// The info object of an onStatus call. for..in visits the newest property
// first, and scripts expect "level" before "code".
Object *statusInfo(Interpreter &in, const QString &level, const QString &code)
{
    // Defined code first and level second, so enumeration yields level, then code.
    Object *info = in.newObject();
    info->setOwn(QStringLiteral("code"), Value(code));
    info->setOwn(QStringLiteral("level"), Value(level));
    return info;
}

// Turns the metadata decoded from the file into script values. Nesting deeper than 32 levels
// becomes undefined, which bounds the recursion on deeply nested input.
Value fromVariant(Interpreter &in, const QVariant &v, int depth = 0)
{
    if (depth > 32)
        return Value();
    switch (v.typeId()) {
    case QMetaType::Double: return Value(v.toDouble());
    case QMetaType::Bool: return Value(v.toBool());
    case QMetaType::QString: return Value(v.toString());
    // A date becomes a number: milliseconds since the epoch.
    case QMetaType::QDateTime: return Value(double(v.toDateTime().toMSecsSinceEpoch()));
    case QMetaType::QVariantList: {
        std::vector<Value> items;
        for (const QVariant &item : v.toList())
            items.push_back(fromVariant(in, item, depth + 1));
        return Value(in.newArray(std::move(items)));
    }
    case QMetaType::QVariantMap: {
        Object *o = in.newObject();
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            o->setOwn(it.key(), fromVariant(in, it.value(), depth + 1));
        return Value(o);
    }
    // Any other variant type, integer types included, becomes undefined.
    default: return Value();
    }
}

// Only plain relative names are read, and only from the movie's own folder
// or below: a movie cannot make the player open other files or the network.
bool readBesideMovie(Interpreter &in, const QString &name, QByteArray &out)
{
    // A false result (a bad name, a missing file, or one over the 256 MiB cap) makes play report
    // failure instead of playing.
    return flash::readBesideMovie(in.host().movieUrl(), name, kMaxStreamFileBytes, out);
}

// ---------------------------------------------------------------- NetConnection

class NetConnectionObject : public Object {
public:
    explicit NetConnectionObject(Object *proto) : Object(Kind::Plain, proto) {}
    // Until connect is called, isConnected reads false and uri reads undefined, because the string
    // is null.
    bool connected = false;
    QString uri;
};

void installNetConnection(Interpreter &in)
{
    Object *proto = in.newObject();
    defineClass(in, "NetConnection", proto, [proto](Interpreter &in, Object *, const Args &) {
        return Value(in.make<NetConnectionObject>(proto));
    });
    // Yields null for objects that are not NetConnections, so these members, if moved onto another
    // object, give false or undefined and change nothing.
    auto self = [](Object *o) { return dynamic_cast<NetConnectionObject *>(o); };
    accessor(in, proto, "isConnected", [self](Interpreter &, Object *o, const Args &) {
        NetConnectionObject *c = self(o);
        return Value(c && c->connected);
    });
    accessor(in, proto, "uri", [self](Interpreter &, Object *o, const Args &) {
        NetConnectionObject *c = self(o);
        return c && !c->uri.isNull() ? Value(c->uri) : Value();
    });
    method(in, proto, "connect", [self](Interpreter &in, Object *o, const Args &a) {
        NetConnectionObject *c = self(o);
        if (!c)
            return Value(false);
        // Only the local "connection" to null exists here: movies play files
        // beside them, and no server is ever contacted.
        const Value target = arg(a, 0);
        const bool local = target.isNull() || target.isUndefined() ||
                           in.toString(target) == QLatin1String("null");
        c->connected = local;
        c->uri = local ? QStringLiteral("null") : in.toString(target);
        // onStatus runs synchronously, before connect returns to the script.
        in.callObjectMethod(c, QStringLiteral("onStatus"),
                            {Value(local ? statusInfo(in, QStringLiteral("status"),
                                                      QStringLiteral("NetConnection.Connect.Success"))
                                         : statusInfo(in, QStringLiteral("error"),
                                                      QStringLiteral("NetConnection.Connect.Failed")))});
        return Value(local);
    });
    method(in, proto, "close", [self](Interpreter &in, Object *o, const Args &) {
        NetConnectionObject *c = self(o);
        // Only an open connection reports Closed; a second close, or a close after a failed
        // connect, calls no onStatus.
        if (c && c->connected) {
            c->connected = false;
            in.callObjectMethod(c, QStringLiteral("onStatus"),
                                {Value(statusInfo(in, QStringLiteral("status"),
                                                  QStringLiteral("NetConnection.Connect.Closed")))});
        }
        return Value();
    });
}

// ---------------------------------------------------------------- NetStream

// Shared by the script object and its tick task: the task learns from owner
// (cleared when the object is collected) whether there is still anyone to tell.
struct StreamLink {
    // The playback is held by shared pointer so a Video clip given it by attachVideo can keep
    // using it.
    Object *owner = nullptr;
    std::shared_ptr<NetStreamPlayback> playback = std::make_shared<NetStreamPlayback>();
};

class NetStreamObject : public Object {
public:
    explicit NetStreamObject(Object *proto)
        : Object(Kind::Plain, proto), link(std::make_shared<StreamLink>())
    {
        link->owner = this;
    }
    // The tick task locks the link for the length of a tick, so clearing owner here is how it
    // learns mid-tick that the script object is gone.
    ~NetStreamObject() override { link->owner = nullptr; }
    std::shared_ptr<StreamLink> link;
    // Set once and never reset, so each stream gets a single tick task however often play is
    // called.
    bool ticking = false;
    // Stored and reported by the accessor only; it is never passed to the playback.
    double bufferTime = 0.1;
};

NetStreamObject *streamOf(Object *o)
{
    return dynamic_cast<NetStreamObject *>(o);
}

// Tells the script what the stream did; false once the script object is gone.
bool deliver(Interpreter &in, StreamLink &link)
{
    // takeStatus drains the queued statuses. Owner is checked before each call because an earlier
    // onStatus handler may have let the object go.
    for (const NetStreamPlayback::Status &s : link.playback->takeStatus()) {
        if (!link.owner)
            return false;
        in.callObjectMethod(link.owner, QStringLiteral("onStatus"),
                            {Value(statusInfo(in, s.level, s.code))});
    }
    return link.owner != nullptr;
}

void startTicking(Interpreter &in, NetStreamObject *ns)
{
    if (ns->ticking)
        return;
    ns->ticking = true;
    std::weak_ptr<StreamLink> weak = ns->link;
    // Returning false ends the task. Each tick delivers queued statuses, calls onMetaData once
    // metadata is ready, advances playback to the host timer, then delivers what the advance
    // produced.
    in.host().addTickTask([&in, weak]() {
        std::shared_ptr<StreamLink> link = weak.lock();
        if (!link || !link->owner)
            return false;
        NetStreamPlayback &p = *link->playback;
        if (!deliver(in, *link))
            return false;
        if (p.takeMetaData()) {
            in.callObjectMethod(link->owner, QStringLiteral("onMetaData"),
                                {fromVariant(in, p.file().metaData)});
            // Checked again because the onMetaData handler may have let the object go.
            if (!link->owner)
                return false;
        }
        p.advance(in.host().timerMs());
        return deliver(in, *link);
    });
}

void installNetStream(Interpreter &in)
{
    Object *proto = in.newObject();
    defineClass(in, "NetStream", proto, [proto](Interpreter &in, Object *, const Args &) {
        return Value(in.make<NetStreamObject>(proto));
    });
    auto now = [](Interpreter &in) { return in.host().timerMs(); };
    method(in, proto, "play", [now](Interpreter &in, Object *o, const Args &a) {
        NetStreamObject *ns = streamOf(o);
        if (!ns)
            return Value();
        QByteArray bytes;
        // Either way ticking starts, so the status queued by play or playFailed reaches onStatus
        // on a later tick rather than inside play.
        if (readBesideMovie(in, in.toString(arg(a, 0)), bytes))
            ns->link->playback->play(bytes, now(in));
        else
            ns->link->playback->playFailed();
        startTicking(in, ns);
        return Value();
    });
    method(in, proto, "pause", [now](Interpreter &in, Object *o, const Args &a) {
        NetStreamObject *ns = streamOf(o);
        if (!ns)
            return Value();
        NetStreamPlayback &p = *ns->link->playback;
        // No argument toggles; true pauses, false resumes.
        const bool pause = arg(a, 0).isUndefined() ? p.state() == NetStreamPlayback::State::Playing
                                                   : in.toBool(a[0]);
        if (pause)
            p.pause(now(in));
        else
            p.resume(now(in));
        return Value();
    });
    method(in, proto, "seek", [now](Interpreter &in, Object *o, const Args &a) {
        if (NetStreamObject *ns = streamOf(o))
            ns->link->playback->seek(in.toNumber(arg(a, 0)), now(in));
        return Value();
    });
    method(in, proto, "close", [](Interpreter &, Object *o, const Args &) {
        if (NetStreamObject *ns = streamOf(o))
            ns->link->playback->close();
        return Value();
    });
    method(in, proto, "setBufferTime", [](Interpreter &in, Object *o, const Args &a) {
        NetStreamObject *ns = streamOf(o);
        const double t = in.toNumber(arg(a, 0));
        // A negative, NaN or infinite time is ignored: setBufferTime(-1) keeps the previous value,
        // 0.1 on a new stream.
        if (ns && std::isfinite(t) && t >= 0)
            ns->bufferTime = t;
        return Value();
    });
    accessor(in, proto, "time", [now](Interpreter &in, Object *o, const Args &) {
        NetStreamObject *ns = streamOf(o);
        return Value(ns ? ns->link->playback->timeSeconds(now(in)) : 0.0);
    });
    accessor(in, proto, "bufferTime", [](Interpreter &, Object *o, const Args &) {
        NetStreamObject *ns = streamOf(o);
        return Value(ns ? ns->bufferTime : 0.0);
    });
    // The whole file is read at once: it is loaded, and buffered, entirely.
    auto bytes = [](Interpreter &, Object *o, const Args &) {
        NetStreamObject *ns = streamOf(o);
        return Value(ns ? double(ns->link->playback->bytesTotal()) : 0.0);
    };
    accessor(in, proto, "bytesLoaded", bytes);
    accessor(in, proto, "bytesTotal", bytes);
    accessor(in, proto, "bufferLength", [now](Interpreter &in, Object *o, const Args &) {
        NetStreamObject *ns = streamOf(o);
        if (!ns || ns->link->playback->state() == NetStreamPlayback::State::Closed)
            return Value(0.0);
        const NetStreamPlayback &p = *ns->link->playback;
        // This is the file's last timestamp minus the current time, floored at zero: with a last
        // timestamp of 12000 ms at time 4.5 s, it gives 7.5.
        return Value(std::max(0.0, p.file().lastTimeMs / 1000.0 - p.timeSeconds(now(in))));
    });
}

// ---------------------------------------------------------------- Video

Clip *videoOf(Interpreter &in, Object *o)
{
    Clip *c = in.clipOfObject(o);
    // Only clips of the Video kind qualify, so on any other object these members return zero or
    // false and change nothing.
    return c && c->kind() == ClipKind::Video ? c : nullptr;
}

void installVideo(Interpreter &in)
{
    Object *proto = in.newObject();
    in.protos.video = proto;
    // The constructor returns undefined; Video objects exist only as the script objects of Video
    // clips.
    defineClass(in, "Video", proto, [](Interpreter &, Object *, const Args &) { return Value(); });
    method(in, proto, "attachVideo", [](Interpreter &in, Object *o, const Args &a) {
        if (Clip *v = videoOf(in, o)) {
            // An argument that is not a NetStream, or no argument, passes a null playback to the
            // clip.
            NetStreamObject *ns = streamOf(arg(a, 0).asObject());
            v->attachVideo(ns ? ns->link->playback : nullptr);
        }
        return Value();
    });
    method(in, proto, "clear", [](Interpreter &in, Object *o, const Args &) {
        if (Clip *v = videoOf(in, o))
            v->clearVideo();
        return Value();
    });
    accessor(in, proto, "width", [](Interpreter &in, Object *o, const Args &) {
        Clip *v = videoOf(in, o);
        return Value(double(v ? v->videoWidth() : 0));
    });
    accessor(in, proto, "height", [](Interpreter &in, Object *o, const Args &) {
        Clip *v = videoOf(in, o);
        return Value(double(v ? v->videoHeight() : 0));
    });
    accessor(
        in, proto, "smoothing",
        [](Interpreter &in, Object *o, const Args &) {
            Clip *v = videoOf(in, o);
            return Value(v && v->videoSmoothing());
        },
        [](Interpreter &in, Object *o, const Args &a) {
            if (Clip *v = videoOf(in, o))
                v->setVideoSmoothing(in.toBool(arg(a, 0)));
            return Value();
        });
    accessor(
        in, proto, "deblocking",
        [](Interpreter &in, Object *o, const Args &) {
            Clip *v = videoOf(in, o);
            return Value(double(v ? v->videoDeblocking() : 0));
        },
        [](Interpreter &in, Object *o, const Args &a) {
            Clip *v = videoOf(in, o);
            const double d = in.toNumber(arg(a, 0));
            // Only finite values from 0 to 7 are taken, cut to an integer (2.9 becomes 2);
            // anything else leaves the setting unchanged.
            if (v && std::isfinite(d) && d >= 0 && d <= 7)
                v->setVideoDeblocking(int(d));
            return Value();
        });
}

} // namespace

void installVideoBuiltins(Interpreter &in)
{
    installNetConnection(in);
    installNetStream(in);
    installVideo(in);
}

} // namespace flash::avm1
