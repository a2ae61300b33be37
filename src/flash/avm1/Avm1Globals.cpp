// AsBroadcaster (listener lists any object can take on) and the player-wide
// objects built on it: Stage, Mouse, Key, Selection and System.
#include "Avm1Bindings.h"
#include "Avm1Interpreter.h"

#include <memory>

namespace flash::avm1 {

using namespace bind;

namespace {

// Reads _listeners through getMember, so a list inherited from a prototype or replaced by a script
// is found too. A null self, or a _listeners that is not an Array object, gives nullptr, and every
// caller then does nothing.
ArrayObject *listenersOf(Interpreter &in, Object *self)
{
    Object *list = self ? in.getMember(Value(self), QStringLiteral("_listeners")).asObject() : nullptr;
    return list && list->kind() == Object::Kind::Array ? static_cast<ArrayObject *>(list) : nullptr;
}

// A listener already in the list (the same object by strictEquals, or an equal primitive) is not
// added a second time, yet the call still answers true. Without a listener list the answer is
// undefined.
Value addListener(Interpreter &in, Object *self, const Args &a)
{
    ArrayObject *list = listenersOf(in, self);
    if (!list)
        return Value();
    for (const Value &v : list->elements)
        if (in.strictEquals(v, arg(a, 0)))
            return Value(true);
    list->elements.push_back(arg(a, 0));
    return Value(true);
}

// Only the first matching entry is erased. The loop returns at once after erase, so the
// invalidated iterator is never advanced. The answer is false when there is no list or no match.
Value removeListener(Interpreter &in, Object *self, const Args &a)
{
    ArrayObject *list = listenersOf(in, self);
    if (!list)
        return Value(false);
    auto &e = list->elements;
    for (auto it = e.begin(); it != e.end(); ++it)
        if (in.strictEquals(*it, arg(a, 0))) {
            e.erase(it);
            return Value(true);
        }
    return Value(false);
}

// Calls the named method of every listener, in the order they were added.
// A listener may remove itself (or others) while being told.
Value broadcastMessage(Interpreter &in, Object *self, const Args &a)
{
    ArrayObject *list = listenersOf(in, self);
    if (!list || a.empty())
        return Value();
    const QString event = in.toString(a[0]);
    // The event name is the first argument; every later argument is passed on to each listener's
    // method in the same order.
    const Args rest(a.begin() + 1, a.end());
    // The list is copied before any listener runs, so changes made during the broadcast only
    // affect later ones. With listeners [a, b], if a removes b, b is still told this time; a
    // listener added now is not told until the next broadcast.
    const std::vector<Value> listeners = list->elements;
    // Primitive entries stay in the list but are passed over. callMethodOf answers undefined for
    // an object that lacks the method, so such listeners are skipped too.
    for (const Value &l : listeners)
        if (l.isObject())
            in.callMethodOf(l, event, rest);
    // True whenever the copied list held any entry, even if none of the entries was an object or
    // had the method.
    return Value(!listeners.empty());
}

// The AsBroadcaster constructor itself does nothing. Its methods hang on the function object, and
// initializeBroadcaster copies them from there, so this must run before any broadcasterObject
// call.
void installAsBroadcaster(Interpreter &in)
{
    Object *proto = in.newObject();
    FunctionObject *ab = defineClass(in, in.global(), "AsBroadcaster", proto,
                                     [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
    method(in, ab, "addListener", addListener);
    method(in, ab, "removeListener", removeListener);
    method(in, ab, "broadcastMessage", broadcastMessage);
    method(in, ab, "initialize", [](Interpreter &in, Object *, const Args &a) -> Value {
        if (Object *target = arg(a, 0).asObject())
            initializeBroadcaster(in, target);
        return Value();
    });
    // Recorded so initializeBroadcaster can find the methods, and so the collector keeps the class
    // alive as a root.
    in.protos.broadcaster = ab;
}

// Makes a plain object carrying the three broadcast methods and its own empty _listeners. It is
// published as a non-enumerable global under name, so scripts can add listeners to it.
Object *broadcasterObject(Interpreter &in, const char *name)
{
    Object *o = in.newObject();
    initializeBroadcaster(in, o);
    in.global()->defineOwn(QLatin1String(name), Value(o), DontEnum);
    return o;
}

void installStage(Interpreter &in)
{
    Object *stage = broadcasterObject(in, "Stage");
    // Width and height are getters, so each read asks the host again rather than keeping the size
    // at install time.
    getter(in, stage, "width", [](Interpreter &in, Object *, const Args &) -> Value { return in.host().stageWidth(); });
    getter(in, stage, "height", [](Interpreter &in, Object *, const Args &) -> Value { return in.host().stageHeight(); });
    // Settings a player window would act on; kept as scripts set them.
    const std::pair<const char *, Value> settings[] = {
        {"scaleMode", Value(QStringLiteral("showAll"))}, {"align", Value(QString())},
        {"showMenu", Value(true)}, {"displayState", Value(QStringLiteral("normal"))}};
    for (const auto &[name, value] : settings)
        stage->defineOwn(QLatin1String(name), value, DontEnum);
}

void installInputObjects(Interpreter &in)
{
    Object *mouse = broadcasterObject(in, "Mouse");
    // show and hide answer 1 when the pointer was visible before, 0 when not.
    auto visible = std::make_shared<bool>(true);
    for (const bool show : {true, false})
        method(in, mouse, show ? "show" : "hide", [visible, show](Interpreter &, Object *, const Args &) -> Value {
            const bool was = *visible;
            *visible = show;
            return Value(was ? 1 : 0);
        });

    Object *key = broadcasterObject(in, "Key");
    static const std::pair<const char *, int> codes[] = {
        {"BACKSPACE", 8}, {"TAB", 9}, {"ENTER", 13}, {"SHIFT", 16}, {"CONTROL", 17}, {"CAPSLOCK", 20},
        {"ESCAPE", 27}, {"SPACE", 32}, {"PGUP", 33}, {"PGDN", 34}, {"END", 35}, {"HOME", 36},
        {"LEFT", 37}, {"UP", 38}, {"RIGHT", 39}, {"DOWN", 40}, {"INSERT", 45}, {"DELETEKEY", 46}};
    // Each key code is a constant: it cannot be written or deleted and does not show up in for-in.
    for (const auto &[name, code] : codes)
        key->defineOwn(QLatin1String(name), Value(code), DontEnum | DontDelete | ReadOnly);
    // The keyboard as the host forwards it (a saver's host forwards none).
    method(in, key, "isDown", [](Interpreter &in, Object *, const Args &a) -> Value {
        // With no argument, key 0 is asked about. A NaN, negative or too-large code answers false
        // without asking the host, and a fractional code such as 37.9 is cut to 37 by the cast.
        const double code = a.empty() ? 0 : in.toNumber(a[0]);
        return Value(code >= 0 && code < 65536 && in.host().keyIsDown(static_cast<int>(code)));
    });
    method(in, key, "isToggled", [](Interpreter &, Object *, const Args &) -> Value { return Value(false); });
    method(in, key, "getCode", [](Interpreter &in, Object *, const Args &) -> Value { return Value(in.host().lastKeyCode()); });
    method(in, key, "getAscii", [](Interpreter &in, Object *, const Args &) -> Value { return Value(in.host().lastKeyChar()); });

    // Selection answers fixed values: getFocus gives null, setFocus false, and every index getter
    // -1.
    Object *selection = broadcasterObject(in, "Selection");
    method(in, selection, "getFocus", [](Interpreter &, Object *, const Args &) -> Value { return Value::null(); });
    method(in, selection, "setFocus", [](Interpreter &, Object *, const Args &) -> Value { return Value(false); });
    for (const char *name : {"getBeginIndex", "getEndIndex", "getCaretIndex"})
        method(in, selection, name, [](Interpreter &, Object *, const Args &) -> Value { return Value(-1); });
    method(in, selection, "setSelection", [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
}

void installSystem(Interpreter &in)
{
    Object *system = in.newObject();
    in.global()->defineOwn(QStringLiteral("System"), Value(system), DontEnum);
    system->defineOwn(QStringLiteral("useCodepage"), Value(false), DontEnum);
    // Fixed when System is installed: true for a movie of SWF 7 or later, false for older ones.
    system->defineOwn(QStringLiteral("exactSettings"), Value(in.swfVersion() >= 7), DontEnum);
    for (const char *name : {"setClipboard", "showSettings"})
        method(in, system, name, [](Interpreter &, Object *, const Args &) -> Value { return Value(); });

    Object *security = in.newObject();
    system->defineOwn(QStringLiteral("security"), Value(security), DontEnum);
    for (const char *name : {"allowDomain", "allowInsecureDomain", "loadPolicyFile"})
        method(in, security, name, [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
    // A local movie: it may reach the network or local files, as it declares.
    getter(in, security, "sandboxType", [](Interpreter &in, Object *, const Args &) -> Value {
        // A getter, so the answer follows the host's movieUsesNetwork each time it is read.
        return in.host().movieUsesNetwork() ? QStringLiteral("localWithNetwork") : QStringLiteral("localWithFile");
    });

    Object *caps = in.newObject();
    system->defineOwn(QStringLiteral("capabilities"), Value(caps), DontEnum);
    // The screen resolution is copied from the host's stage size once, here; later changes to the
    // stage are not reflected.
    const std::pair<const char *, Value> facts[] = {
        {"os", Value(QStringLiteral("Linux"))}, {"language", Value(QStringLiteral("en"))},
        {"playerType", Value(QStringLiteral("StandAlone"))}, {"manufacturer", Value(QStringLiteral("Linux"))},
        {"screenResolutionX", Value(in.host().stageWidth())},
        {"screenResolutionY", Value(in.host().stageHeight())},
        {"hasAudio", Value(true)}, {"hasMP3", Value(true)}, {"hasVideoEncoder", Value(false)},
        {"isDebugger", Value(false)}, {"localFileReadDisable", Value(false)}};
    for (const auto &[name, value] : facts)
        caps->defineOwn(QLatin1String(name), value, DontEnum);
}

} // namespace

// Copies the method values (not getters) from the AsBroadcaster function onto target, without
// enumeration. Before installAsBroadcaster has set protos.broadcaster, this does nothing. Every
// call gives target a new empty _listeners array.
void initializeBroadcaster(Interpreter &in, Object *target)
{
    Object *ab = in.protos.broadcaster;
    if (!ab || !target)
        return;
    for (const char *name : {"addListener", "removeListener", "broadcastMessage"})
        if (const Property *p = ab->findOwn(QLatin1String(name)))
            target->defineOwn(QLatin1String(name), p->value, DontEnum);
    target->defineOwn(QStringLiteral("_listeners"), Value(in.newArray()), DontEnum);
}

void installGlobalObjects(Interpreter &in)
{
    // AsBroadcaster comes first: Stage, Mouse, Key and Selection are made by broadcasterObject,
    // which needs protos.broadcaster already set.
    installAsBroadcaster(in);
    installStage(in);
    installInputObjects(in);
    installSystem(in);
}

} // namespace flash::avm1
