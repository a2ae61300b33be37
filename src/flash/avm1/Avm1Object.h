// Script objects. The interpreter allocates every object and frees them with a
// mark-and-sweep pass between scripts; objects point at each other with plain
// pointers.
#pragma once

#include "Avm1Value.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace flash::avm1 {

class Clip;
class Interpreter;
class Object;

enum PropertyFlag : uint16_t {
    DontEnum = 1, DontDelete = 2, ReadOnly = 4,
    // ASSetPropFlags bits (0x8..0x4000) hide a property from movies of some
    // versions; hiddenFlags says which bits hide it from which version.
};
// The flag bits that hide a property from a movie of this version.
uint16_t hiddenFlags(int swfVersion);

struct Property {
    QString name;
    Value value;
    Object *getter = nullptr; // addProperty pairs
    Object *setter = nullptr;
    uint16_t flags = 0;
};

// One link of a scope chain; functions keep the chain they were defined in.
struct Scope {
    enum Kind : uint8_t { Global, Target, Local, With };
    Kind kind = Global;
    Object *object = nullptr;
    std::shared_ptr<Scope> parent;
};
using ScopePtr = std::shared_ptr<Scope>;

class Object {
public:
    enum class Kind : uint8_t { Plain, Array, Function, Clip, Boxed, Super };

    Object(Kind kind, Object *proto) : proto(proto), m_kind(kind) {}
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;
    virtual ~Object() = default;

    Kind kind() const { return m_kind; }

    // Own properties; names match case-insensitively for SWF 6 and older.
    // Properties the version flags hide from this movie are not found.
    Property *findOwn(const QString &name);
    const Property *findOwn(const QString &name) const;
    void setOwn(const QString &name, const Value &value, uint16_t flags = 0); // keeps existing flags
    void defineOwn(const QString &name, const Value &value, uint16_t flags); // replaces flags
    Property &ownSlot(const QString &name);
    // The property whatever its version flags say (ASSetPropFlags reaches them all).
    Property *findOwnAnyVersion(const QString &name);
    bool removeOwn(const QString &name);
    const std::vector<Property> &properties() const { return m_props; }

    virtual void markChildren(std::vector<Object *> &work) const;
    // Memory the object holds beyond its properties (a bitmap's pixels).
    virtual int64_t ownBytes() const { return 0; }

    Object *proto = nullptr;          // __proto__
    std::vector<Object *> interfaces; // ImplementsOp, kept on prototypes
    // Object.watch: a function called with (name, old, new, userData) before
    // the named property is set; what it returns is stored instead.
    struct Watcher {
        QString name;
        Object *callback = nullptr;
        Value userData;
    };
    std::vector<Watcher> watchers;
    const Watcher *watcherFor(const QString &name) const;
    bool caseSensitive = false;
    uint16_t hidden = 0; // hiddenFlags of the movie's version
    bool visible(const Property &p) const { return !(p.flags & hidden); }
    bool marked = false;

protected:
    QString key(const QString &name) const { return caseSensitive ? name : name.toLower(); }
    Kind m_kind;
    std::vector<Property> m_props;
    QHash<QString, int> m_index;
};

class ArrayObject : public Object {
public:
    explicit ArrayObject(Object *proto) : Object(Kind::Array, proto) {}
    void markChildren(std::vector<Object *> &work) const override;
    std::vector<Value> elements;
};

using NativeFunction = std::function<Value(Interpreter &, Object *thisObject, const std::vector<Value> &args)>;

// Bytecode of a function defined by DefineFunction/DefineFunction2.
struct FunctionCode {
    QByteArray code; // the whole action block; body is [start, end)
    int start = 0, end = 0;
    QString name;
    int version = 1; // 1 DefineFunction, 2 DefineFunction2
    struct Param { QString name; uint8_t reg = 0; };
    std::vector<Param> params;
    uint8_t registerCount = 0;
    uint16_t flags = 0;
    std::shared_ptr<const std::vector<QString>> constants;
};

class FunctionObject : public Object {
public:
    explicit FunctionObject(Object *proto) : Object(Kind::Function, proto) {}
    void markChildren(std::vector<Object *> &work) const override;
    NativeFunction native;      // native functions
    NativeFunction constructor; // native ones whose `new` differs from a call (Array, String...)
    std::shared_ptr<const FunctionCode> code; // script functions
    ScopePtr scope;                           // where a script function was defined
    Object *definingClip = nullptr;           // ClipObject of the timeline that defined it
};

// The script face of a display object. A removed clip leaves its object behind
// with clip == nullptr; uses then re-resolve the stored path.
class ClipObject : public Object {
public:
    ClipObject(Object *proto, Clip *clip);
    ~ClipObject() override;
    Clip *clip = nullptr;
    QString path; // dot form, kept for re-resolving
    // Text fields: what setNewTextFormat asked for, as (Clip::TextAttribute,
    // value) pairs; it takes effect when the text is next replaced.
    std::vector<std::pair<int, double>> newTextFormat;
    QString newTextFont; // its font name; empty when it named none
    // Text fields: what scripts set that only scripts read back (restrict,
    // tabIndex, styleSheet...), by member name.
    std::vector<std::pair<QString, Value>> fieldValues;
    void markChildren(std::vector<Object *> &work) const override;
};

// String, Number, Boolean and Date objects.
class BoxedObject : public Object {
public:
    BoxedObject(Object *proto, const Value &v) : Object(Kind::Boxed, proto), primitive(v) {}
    Value primitive;
    bool isDate = false;
};

// What `super` evaluates to inside a method.
class SuperObject : public Object {
public:
    SuperObject(Object *thisObject, Object *superProto, Object *superCtor)
        : Object(Kind::Super, superProto), thisObject(thisObject), superConstructor(superCtor) {}
    void markChildren(std::vector<Object *> &work) const override;
    Object *thisObject;
    Object *superConstructor;
};

} // namespace flash::avm1
