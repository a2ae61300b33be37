// ContextMenu and ContextMenuItem: the menu a movie asks for on a right
// click. The player shows no menu, so these are the objects scripts build
// and read back: the built-in entries as flags, the custom entries as items.
#include "Avm1Bindings.h"
#include "Avm1Interpreter.h"

namespace flash::avm1 {

using namespace bind;

namespace {

// The built-in entries, listed as a new menu enumerates them.
const char *const kBuiltInItems[] = {"save", "zoom", "quality", "play", "loop", "rewind", "forward_back", "print"};

// Builds a new builtInItems object holding all eight names. Each value is copied from `from` when
// a source is given, and is true otherwise. A copied menu whose source had zoom set to false keeps
// zoom false, while a new menu starts with all eight set to true.
Object *builtInItems(Interpreter &in, Object *from)
{
    Object *items = in.newObject();
    // Enumeration gives the newest property first: define them backwards.
    for (auto it = std::rbegin(kBuiltInItems); it != std::rend(kBuiltInItems); ++it) {
        const QString name = QLatin1String(*it);
        items->setOwn(name, from ? in.getMember(Value(from), name) : Value(true));
    }
    return items;
}

// Fills a menu; `from` is the menu copied, or nothing for a new one.
void initMenu(Interpreter &in, Object *menu, const Value &onSelect, Object *from)
{
    menu->setOwn(QStringLiteral("onSelect"), onSelect);
    // Only an object-valued builtInItems on the source is read from; any other value gives the
    // copy the same all-true entries a new menu gets.
    Object *fromBuiltIns = from ? in.getMember(Value(from), QStringLiteral("builtInItems")).asObject() : nullptr;
    menu->setOwn(QStringLiteral("builtInItems"), Value(builtInItems(in, fromBuiltIns)));
    std::vector<Value> custom;
    // Custom items are taken only from an array. Each object item is replaced by what its own copy
    // method returns, so the two menus don't share ContextMenuItem objects, while non-object
    // elements are kept as they are. A missing or non-array list leaves the new menu's list empty.
    if (Object *list = from ? in.getMember(Value(from), QStringLiteral("customItems")).asObject() : nullptr)
        if (list->kind() == Object::Kind::Array)
            for (const Value &item : static_cast<ArrayObject *>(list)->elements)
                custom.push_back(item.isObject() ? in.callMethodOf(item, QStringLiteral("copy"), {}) : item);
    menu->setOwn(QStringLiteral("customItems"), Value(in.newArray(custom)));
}

void installContextMenu(Interpreter &in)
{
    Object *proto = in.newObject();
    // The function given to defineClass does nothing. Construction is set on the next line, and it
    // ignores the object it is handed and returns its own menu built on proto.
    FunctionObject *ctor = defineClass(in, in.global(), "ContextMenu", proto,
        [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
    ctor->constructor = [proto](Interpreter &in, Object *, const Args &a) -> Value {
        Object *menu = in.make<Object>(Object::Kind::Plain, proto);
        initMenu(in, menu, arg(a, 0), nullptr);
        return Value(menu);
    };
    // The copy shares the source's onSelect but gets fresh builtInItems and customItems lists. It
    // returns undefined when called without an object.
    method(in, proto, "copy", [proto](Interpreter &in, Object *self, const Args &) -> Value {
        if (!self)
            return Value();
        Object *menu = in.make<Object>(Object::Kind::Plain, proto);
        initMenu(in, menu, in.getMember(Value(self), QStringLiteral("onSelect")), self);
        return Value(menu);
    });
    method(in, proto, "hideBuiltInItems", [](Interpreter &in, Object *self, const Args &) -> Value {
        Object *items = self ? in.getMember(Value(self), QStringLiteral("builtInItems")).asObject() : nullptr;
        // All eight flags go false; custom items are left alone, and a menu whose builtInItems is
        // not an object is left unchanged.
        if (items)
            for (const char *name : kBuiltInItems)
                in.setMember(items, QLatin1String(name), Value(false));
        return Value();
    });
}

// new ContextMenuItem(caption, onSelect, separatorBefore, enabled, visible)
void initItem(Interpreter &in, Object *item, const Args &a)
{
    // Arguments 2 to 4 line up with the names below. An undefined one takes its default
    // (separatorBefore false, enabled true, visible true), and anything else goes through toBool:
    // new ContextMenuItem("Go", f, 1) gives separatorBefore true, enabled true, visible true.
    const Value flags[] = {arg(a, 2), arg(a, 3), arg(a, 4)};
    const bool defaults[] = {false, true, true};
    const char *names[] = {"separatorBefore", "enabled", "visible"};
    item->setOwn(QStringLiteral("caption"), arg(a, 0));
    item->setOwn(QStringLiteral("onSelect"), arg(a, 1));
    for (int i = 0; i < 3; ++i)
        item->setOwn(QLatin1String(names[i]), flags[i].isUndefined() ? Value(defaults[i]) : Value(in.toBool(flags[i])));
}

void installContextMenuItem(Interpreter &in)
{
    Object *proto = in.newObject();
    FunctionObject *ctor = defineClass(in, in.global(), "ContextMenuItem", proto,
        [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
    ctor->constructor = [proto](Interpreter &in, Object *, const Args &a) -> Value {
        Object *item = in.make<Object>(Object::Kind::Plain, proto);
        initItem(in, item, a);
        return Value(item);
    };
    method(in, proto, "copy", [proto](Interpreter &in, Object *self, const Args &) -> Value {
        if (!self)
            return Value();
        Args a;
        // The five properties are read back in constructor argument order and run through initItem
        // again, so a flag a script set to undefined falls back to its default in the copy.
        for (const char *name : {"caption", "onSelect", "separatorBefore", "enabled", "visible"})
            a.push_back(in.getMember(Value(self), QLatin1String(name)));
        Object *item = in.make<Object>(Object::Kind::Plain, proto);
        initItem(in, item, a);
        return Value(item);
    });
}

} // namespace

void installMenuClasses(Interpreter &in)
{
    installContextMenu(in);
    installContextMenuItem(in);
}

} // namespace flash::avm1
