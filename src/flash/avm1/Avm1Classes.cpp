// ActionScript 2 classes linked to library symbols. A class is bound to a
// symbol's linkage name with Object.registerClass (usually in the symbol's
// #initclip block); every clip of that symbol, whether the timeline places it or
// a script attaches or duplicates it, is then made an instance of the class:
// its script object takes the class's prototype and the constructor runs on it
// before the clip's own frame scripts.

#include "Avm1Interpreter.h"

namespace flash::avm1 {

namespace {

bool isFunction(Object *o)
{
    return o && o->kind() == Object::Kind::Function;
}

} // namespace

bool Interpreter::registerClass(const QString &linkageName, const Value &constructor)
{
    if (linkageName.isEmpty())
        return false;
    const QString key = caseSensitive() ? linkageName : linkageName.toLower();
    Object *ctor = constructor.asObject();
    if (isFunction(ctor))
        registeredClasses[key] = ctor;
    else if (constructor.isNullish())
        registeredClasses.erase(key);
    else
        return false;
    return true;
}

Object *Interpreter::classOf(Clip *clip)
{
    if (!clip || registeredClasses.empty())
        return nullptr;
    for (const QString &name : clip->linkageNames()) {
        auto it = registeredClasses.find(caseSensitive() ? name : name.toLower());
        if (it != registeredClasses.end())
            return it->second;
    }
    return nullptr;
}

void Interpreter::constructClip(Clip *clip, Object *initObject, const std::vector<QByteArray> &events)
{
    if (!clip || halted())
        return;
    Object *ctor = classOf(clip);
    if (!ctor && !initObject && events.empty())
        return; // nothing to do: no script object is made for it
    ClipObject *self = objectFor(clip);
    if (ctor) {
        if (Object *proto = getMember(Value(ctor), QStringLiteral("prototype")).asObject())
            self->proto = proto;
        self->defineOwn(swfVersion() >= 6 ? QStringLiteral("__constructor__") : QStringLiteral("constructor"),
                        Value(ctor), DontEnum);
    }
    if (initObject)
        for (const QString &k : enumerableKeys(initObject))
            setMember(self, k, getMember(Value(initObject), k));
    for (const QByteArray &code : events)
        run(code, clip);
    if (ctor)
        callGuarded(Value(ctor), self, {});
}

} // namespace flash::avm1
