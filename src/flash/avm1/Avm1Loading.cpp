// Loading into levels and clips: movies and pictures (loadMovie,
// loadMovieNum, MovieClipLoader), variables (loadVariables), unloading, and
// XMLSocket, which finds no network to reach. The player reads the files
// between frames; the listeners hear about them in the order the player of
// the time told them.
#include "Avm1DisplayParts.h"
#include "Avm1Interpreter.h"

#include <algorithm>

namespace flash::avm1 {

using namespace bind;
using displayparts::toInt;

namespace {

constexpr int kLoadTargetFlag = 0x40;
constexpr int kLoadVariablesFlag = 0x80;
// PendingLoad::step of a load unloadClip cancelled.
constexpr int kCancelled = 3;

// Tells the loader's listeners (through its own broadcastMessage, which a
// script may replace).
void broadcast(Interpreter &in, const Value &loader, const char *event, Args args)
{
    if (!loader.isObject())
        return;
    args.insert(args.begin(), Value(QLatin1String(event)));
    in.callMethodOf(loader, QStringLiteral("broadcastMessage"), args);
}

// Where a load goes: a clip, or a level (which need not exist yet).
struct LoadTarget {
    Clip *clip = nullptr;
    int level = -1;
    bool valid() const { return clip || level >= 0; }
};

LoadTarget loadTargetOf(Interpreter &in, Clip *base, const Value &t)
{
    LoadTarget target;
    if ((target.clip = in.clipOf(t)))
        return target;
    if (t.isObject())
        return target;
    if (t.isNumber()) {
        target.level = toInt(in, t, -1);
        return target;
    }
    const QString name = in.toString(t);
    if (!levelNumber(name, &target.level))
        target.clip = in.resolveTarget(base ? base : in.host().level(0), name);
    return target;
}

// loadVariables: the file's URL-encoded pairs become variables of the clip,
// which then hears its data event.
void queueVariables(Interpreter &in, const LoadTarget &target, const QString &url)
{
    Clip *clip = target.clip ? target.clip : in.host().level(std::max(target.level, 0));
    if (!clip)
        return;
    in.dataLoads.push_back({in.objectFor(clip), url, [](Interpreter &in, Object *owner, const QByteArray *data) {
        Clip *c = in.clipOfObject(owner);
        if (!data || !c)
            return;
        QByteArray bytes = *data;
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        decodeVariables(in, in.objectFor(c), QString::fromUtf8(bytes).trimmed());
        c->variablesLoaded();
    }});
}

void queueMovie(Interpreter &in, const Value &loader, const LoadTarget &target, const QString &url)
{
    in.pendingLoads.push_back({loader, target.clip ? in.objectFor(target.clip) : nullptr, url, 0,
                               target.clip ? -1 : target.level});
}

void unload(Interpreter &in, const LoadTarget &target)
{
    // What was still to be read into it is not read any more; its loader
    // has heard it start, and hears nothing after that.
    for (Interpreter::PendingLoad &l : in.pendingLoads) {
        const bool same = target.clip ? in.clipOfObject(l.target) == target.clip
                                      : !l.target && l.level == target.level;
        if (same && l.step < 2)
            l.step = kCancelled;
    }
    in.host().unloadMovie(target.clip, target.clip ? -1 : target.level);
}

void installClipLoading(Interpreter &in)
{
    Object *mc = in.protos.movieClip;
    method(in, mc, "loadMovie", [](Interpreter &in, Object *self, const Args &a) -> Value {
        if (Clip *c = in.clipOfObject(self); c && !a.empty())
            queueMovie(in, Value(), {c, -1}, in.toString(a[0]));
        return Value();
    });
    method(in, mc, "unloadMovie", [](Interpreter &in, Object *self, const Args &) -> Value {
        if (Clip *c = in.clipOfObject(self))
            unload(in, {c, -1});
        return Value();
    });
    method(in, mc, "loadVariables", [](Interpreter &in, Object *self, const Args &a) -> Value {
        if (Clip *c = in.clipOfObject(self); c && !a.empty())
            queueVariables(in, {c, -1}, in.toString(a[0]));
        return Value();
    });
    auto bytes = [](Interpreter &in, Object *self, const Args &) -> Value {
        Clip *c = in.clipOfObject(self);
        return c ? Value(in.host().bytesTotalOf(c)) : Value();
    };
    // Everything is read at once: loaded and total are the same.
    method(in, mc, "getBytesLoaded", bytes);
    method(in, mc, "getBytesTotal", bytes);
}

void installLoader(Interpreter &in)
{
    Object *proto = in.newObject();
    defineClass(in, in.global(), "MovieClipLoader", proto,
                [](Interpreter &in, Object *self, const Args &) -> Value {
                    if (self) // the loader hears its own events
                        self->defineOwn(QStringLiteral("_listeners"), Value(in.newArray({Value(self)})), DontEnum);
                    return Value();
                });
    // The listener methods are AsBroadcaster's own.
    initializeBroadcaster(in, proto);
    proto->removeOwn(QStringLiteral("_listeners"));
    method(in, proto, "loadClip", [](Interpreter &in, Object *self, const Args &a) -> Value {
        if (a.size() < 2)
            return Value(false);
        const LoadTarget target = loadTargetOf(in, nullptr, a[1]);
        if (!target.valid())
            return Value(false);
        queueMovie(in, Value(self), target, in.toString(a[0]));
        return Value(true);
    });
    method(in, proto, "unloadClip", [](Interpreter &in, Object *, const Args &a) -> Value {
        const LoadTarget target = a.empty() ? LoadTarget() : loadTargetOf(in, nullptr, a[0]);
        if (!target.valid())
            return Value(false);
        unload(in, target);
        return Value(true);
    });
    method(in, proto, "getProgress", [](Interpreter &in, Object *, const Args &a) -> Value {
        Clip *c = a.empty() ? nullptr : loadTargetOf(in, nullptr, a[0]).clip;
        Object *progress = in.newObject();
        const double bytes = c ? in.host().bytesTotalOf(c) : 0;
        progress->setOwn(QStringLiteral("bytesLoaded"), Value(bytes));
        progress->setOwn(QStringLiteral("bytesTotal"), Value(bytes));
        return Value(progress);
    });
}

// No network: a connection fails between frames with onConnect(false).
void installXmlSocket(Interpreter &in)
{
    Object *proto = in.newObject();
    defineClass(in, in.global(), "XMLSocket", proto,
                [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
    method(in, proto, "connect", [](Interpreter &in, Object *self, const Args &) -> Value {
        if (!self)
            return Value(false);
        in.dataLoads.push_back({self, QString(), [](Interpreter &in, Object *owner, const QByteArray *) {
            in.callMethodOf(Value(owner), QStringLiteral("onConnect"), {Value(false)});
        }});
        return Value(true);
    });
    method(in, proto, "send", [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
    method(in, proto, "close", [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
}

// The first step of a load: the player reads the file and the listeners hear
// of it; false when it waits for a later frame.
bool startLoad(Interpreter &in, Interpreter::PendingLoad &l, Clip *target)
{
    const LoadOutcome r = in.host().loadMovie(l.url, target, l.level);
    if (r.status == LoadOutcome::Status::Later)
        return false;
    Clip *shown = r.clip ? r.clip : target;
    const Value targetV = shown ? Value(in.objectFor(shown)) : Value();
    if (r.status != LoadOutcome::Status::Loaded) {
        const char *code = r.status == LoadOutcome::Status::Refused ? "LoadNeverCompleted" : "URLNotFound";
        broadcast(in, l.loader, "onLoadError", {targetV, Value(QLatin1String(code)), Value(0)});
        l.loader = Value(); // nothing follows
        return true;
    }
    // References scripts hold stay good; the variables are the old content's.
    if (Object *o = targetV.asObject()) {
        std::vector<QString> names;
        for (const Property &p : o->properties())
            names.push_back(p.name);
        for (const QString &name : names)
            o->removeOwn(name);
        o->proto = in.protos.movieClip;
        // Variables in the address's query are the loaded movie's from the start.
        const int query = l.url.indexOf(QLatin1Char('?'));
        if (query >= 0)
            decodeVariables(in, o, l.url.mid(query + 1));
    }
    broadcast(in, l.loader, "onLoadStart", {targetV});
    broadcast(in, l.loader, "onLoadProgress", {targetV, Value(r.bytes), Value(r.bytes)});
    broadcast(in, l.loader, "onLoadComplete", {targetV, Value(0)});
    l.target = in.objectFor(r.clip);
    l.level = -1;
    return true;
}

} // namespace

void installLoadingBuiltins(Interpreter &in)
{
    installClipLoading(in);
    installLoader(in);
    installXmlSocket(in);
}

bool queueUrlLoad(Interpreter &in, Clip *base, const QString &url, const Value &target, int flags)
{
    int level = -1;
    const bool levelName = !in.clipOf(target) && levelNumber(in.toString(target), &level);
    if (!levelName && !(flags & (kLoadTargetFlag | kLoadVariablesFlag)))
        return false; // a window's name: the url is to be opened there
    const LoadTarget where = loadTargetOf(in, base, target);
    if (!where.valid())
        return true;
    if (flags & kLoadVariablesFlag)
        queueVariables(in, where, url);
    else if (url.isEmpty())
        unload(in, where);
    else
        queueMovie(in, Value(), where, url);
    return true;
}

void runPendingLoads(Interpreter &in)
{
    std::vector<Interpreter::PendingLoad> loads;
    loads.swap(in.pendingLoads);
    for (Interpreter::PendingLoad &l : loads) {
        Clip *target = in.clipOfObject(l.target);
        if (l.target && !target)
            continue;
        // A load asked for in one frame is read in the next, after its scripts.
        if (l.step == kCancelled) {
            broadcast(in, l.loader, "onLoadStart", {target ? Value(in.objectFor(target)) : Value()});
        } else if (l.step == 0) {
            l.step = 1;
            in.pendingLoads.push_back(l);
        } else if (l.step == 1 && !startLoad(in, l, target)) {
            in.pendingLoads.push_back(l);
        } else if (l.step == 1 && l.loader.isObject()) {
            // The init event follows once the new content has run its first frame.
            l.step = 2;
            in.pendingLoads.push_back(l);
        } else if (l.step == 2) {
            in.pendingLoads.push_back(l);
        }
    }
}

void finishPendingLoads(Interpreter &in)
{
    std::vector<Interpreter::PendingLoad> loads;
    loads.swap(in.pendingLoads);
    for (Interpreter::PendingLoad &l : loads) {
        if (l.step != 2) {
            in.pendingLoads.push_back(l);
            continue;
        }
        if (Clip *target = in.clipOfObject(l.target))
            broadcast(in, l.loader, "onLoadInit", {Value(in.objectFor(target))});
    }
}

} // namespace flash::avm1
