/*
 * Stores each object's own properties as a vector in insertion order, plus a hash from key
 * (lowercased unless caseSensitive) to vector index. Lookups go through that index, and a slot
 * whose flags meet the object's hidden mask counts as absent. The markChildren overrides push
 * every directly referenced object onto the collector's work list. ClipObject and Clip point at
 * each other, and whichever is destroyed first clears the other's pointer. Host gets its random
 * numbers, current time and UTC offset from Qt.
 */
#include "Avm1Object.h"

#include "Avm1Host.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>

namespace flash::avm1 {

// Versions 5 to 9 index the table (version 7 takes masks[2]). Version 10 and later get 0, so
// visible() passes every property.
uint16_t hiddenFlags(int swfVersion)
{
    // Movies before version 5 see none of the flagged properties; from 10 on all.
    static const uint16_t masks[] = {0x7480, 0x7500, 0x7000, 0x6000, 0x4000};
    if (swfVersion < 5)
        return 0x7FF8;
    return swfVersion - 5 < 5 ? masks[swfVersion - 5] : 0;
}

Property *Object::findOwn(const QString &name)
{
    // Goes through key(), so with caseSensitive false "Foo" and "foo" reach the same slot.
    auto it = m_index.constFind(key(name));
    return it == m_index.constEnd() || !visible(m_props[*it]) ? nullptr : &m_props[*it];
}

const Property *Object::findOwn(const QString &name) const
{
    auto it = m_index.constFind(key(name));
    return it == m_index.constEnd() || !visible(m_props[*it]) ? nullptr : &m_props[*it];
}

Property *Object::findOwnAnyVersion(const QString &name)
{
    auto it = m_index.constFind(key(name));
    return it == m_index.constEnd() ? nullptr : &m_props[*it];
}

// A missing key gets a new slot with no flags, appended so names keep insertion order. push_back
// may reallocate m_props, so any Property pointer or reference taken earlier is invalid after a
// new slot is added.
Property &Object::ownSlot(const QString &name)
{
    const QString k = key(name);
    auto it = m_index.constFind(k);
    if (it != m_index.constEnd())
        return m_props[*it];
    m_index.insert(k, static_cast<int>(m_props.size()));
    m_props.push_back(Property{name, Value(), nullptr, nullptr, 0});
    return m_props.back();
}

// If findOwn misses only because the slot is hidden, ownSlot still returns that existing slot, and
// its value and flags are overwritten.
void Object::setOwn(const QString &name, const Value &value, uint16_t flags)
{
    Property *p = findOwn(name);
    if (p) {
        if (!(p->flags & ReadOnly))
            p->value = value;
        return;
    }
    Property &slot = ownSlot(name);
    slot.value = value;
    slot.flags = flags;
}

void Object::defineOwn(const QString &name, const Value &value, uint16_t flags)
{
    Property &slot = ownSlot(name);
    slot.value = value;
    // Clearing getter and setter means a defined value replaces any addProperty pair on that name.
    slot.getter = slot.setter = nullptr;
    slot.flags = flags;
}

bool Object::removeOwn(const QString &name)
{
    // Unlike findOwn, this ignores visibility; only DontDelete blocks removal.
    auto it = m_index.find(key(name));
    if (it == m_index.end())
        return false;
    int at = *it;
    if (m_props[at].flags & DontDelete)
        return false;
    m_props.erase(m_props.begin() + at);
    // Erasing shifts every later slot down by one, so the index is rebuilt from scratch: removing
    // b from [a, b, c] moves c from 2 to 1.
    m_index.clear();
    for (int i = 0; i < static_cast<int>(m_props.size()); ++i)
        m_index.insert(key(m_props[i].name), i);
    return true;
}

const Object::Watcher *Object::watcherFor(const QString &name) const
{
    // Uses the same case rule as key(), but scans linearly; the first watcher with that name wins.
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const Watcher &w : watchers)
        if (w.name.compare(name, cs) == 0)
            return &w;
    return nullptr;
}

// Only pushes direct references; it neither recurses nor checks marked. Each subclass override
// calls this first, then adds its own references.
void Object::markChildren(std::vector<Object *> &work) const
{
    if (proto)
        work.push_back(proto);
    for (const Watcher &w : watchers) {
        work.push_back(w.callback);
        if (Object *o = w.userData.asObject())
            work.push_back(o);
    }
    for (Object *o : interfaces)
        work.push_back(o);
    for (const Property &p : m_props) {
        if (Object *o = p.value.asObject())
            work.push_back(o);
        if (p.getter)
            work.push_back(p.getter);
        if (p.setter)
            work.push_back(p.setter);
    }
}

void ArrayObject::markChildren(std::vector<Object *> &work) const
{
    Object::markChildren(work);
    for (const Value &v : elements)
        if (Object *o = v.asObject())
            work.push_back(o);
}

void FunctionObject::markChildren(std::vector<Object *> &work) const
{
    Object::markChildren(work);
    // Walks the whole captured chain through parent links, so objects of enclosing scopes stay
    // alive as long as the function does.
    for (const Scope *s = scope.get(); s; s = s->parent.get())
        if (s->object)
            work.push_back(s->object);
    if (definingClip)
        work.push_back(definingClip);
}

ClipObject::ClipObject(Object *proto, Clip *c) : Object(Kind::Clip, proto), clip(c)
{
    // The destructor clears this back link only if it still points here.
    if (clip)
        clip->m_object = this;
}

void ClipObject::markChildren(std::vector<Object *> &work) const
{
    Object::markChildren(work);
    for (const auto &[name, value] : fieldValues)
        if (Object *o = value.asObject())
            work.push_back(o);
}

ClipObject::~ClipObject()
{
    if (clip && clip->m_object == this)
        clip->m_object = nullptr;
}

void SuperObject::markChildren(std::vector<Object *> &work) const
{
    Object::markChildren(work);
    if (thisObject)
        work.push_back(thisObject);
    if (superConstructor)
        work.push_back(superConstructor);
}

Clip::~Clip()
{
    detachScriptObject();
}

void Clip::detachScriptObject()
{
    // Breaks the link in both directions, so the surviving ClipObject sees clip == nullptr.
    if (m_object)
        m_object->clip = nullptr;
    m_object = nullptr;
}

double Host::random()
{
    return QRandomGenerator::global()->generateDouble();
}

double Host::dateNowMs() const
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

int Host::utcOffsetSeconds(double utcMs) const
{
    // Reads the milliseconds as a UTC instant and asks the system zone for its offset at that
    // instant, so daylight saving follows that date.
    return QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::fromMSecsSinceEpoch(qint64(utcMs), Qt::UTC));
}

} // namespace flash::avm1
