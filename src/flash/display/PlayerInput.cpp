// The player's side of input: the pointer over buttons and clips with mouse
// handlers, every clip's mouse and key events, the Mouse and Key listeners,
// dragging.
#include "Player.h"

#include "Avm1Interpreter.h"
#include "HitTest.h"
#include "MovieClip.h"

#include <algorithm>
#include <cmath>

namespace flash {

namespace {

constexpr uint32_t kButtonEvents = ClipPress | ClipRelease | ClipReleaseOutside | ClipRollOver | ClipRollOut
                                 | ClipDragOver | ClipDragOut;

// One step of the pointer over a button-like object: the button condition
// it fires (as DefineButton2 stores it), the clip event and handler of the
// same meaning, and the button sound it plays (DefineButtonSound order).
struct PointerStep {
    int from, to; // Player::PointerState values
    uint32_t condition;
    uint32_t clipEvent;
    const char *method;
    int sound;
};
using PS = int;
constexpr PS kIdle = 0, kOverUp = 1, kOverDown = 2, kOutDown = 3;
constexpr PointerStep kSteps[] = {
    {kIdle, kOverUp, 0x001, ClipRollOver, "onRollOver", 1},
    {kOverUp, kIdle, 0x002, ClipRollOut, "onRollOut", 0},
    {kOverUp, kOverDown, 0x004, ClipPress, "onPress", 2},
    {kOverDown, kOverUp, 0x008, ClipRelease, "onRelease", 3},
    {kOverDown, kOutDown, 0x010, ClipDragOut, "onDragOut", -1},
    {kOutDown, kOverDown, 0x020, ClipDragOver, "onDragOver", -1},
    {kOutDown, kIdle, 0x040, ClipReleaseOutside, "onReleaseOutside", -1},
    {kIdle, kOverDown, 0x080, ClipDragOver, "onDragOver", -1},
    {kOverDown, kIdle, 0x100, ClipDragOut, "onDragOut", -1},
};

const PointerStep *stepFor(int from, int to)
{
    for (const PointerStep &s : kSteps)
        if (s.from == from && s.to == to)
            return &s;
    return nullptr;
}

ButtonObject::State buttonLook(int state)
{
    return state == kOverDown ? ButtonObject::State::Down
           : state == kIdle   ? ButtonObject::State::Up
                              : ButtonObject::State::Over;
}

// The key a button's keyPress condition names: codes below 32 stand for
// the special keys, the rest are characters.
bool keyMatches(int conditionKey, int keyCode, int charCode)
{
    static const std::pair<int, int> special[] = {
        {1, 37}, {2, 39}, {3, 36}, {4, 35}, {5, 45}, {6, 46}, {8, 8}, {13, 13},
        {14, 38}, {15, 40}, {16, 33}, {17, 34}, {18, 9}, {19, 27}};
    if (conditionKey >= 32)
        return conditionKey == charCode;
    for (const auto &[key, code] : special)
        if (key == conditionKey)
            return code == keyCode;
    return false;
}

} // namespace

// ---------------------------------------------------------------- host calls

void Player::mouseMove(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    m_mouse.x = std::clamp(x, -1e6, 1e6) * 20;
    m_mouse.y = std::clamp(y, -1e6, 1e6) * 20;
    runInput([this] {
        followDrag();
        mouseEventToClips(ClipMouseMove, QStringLiteral("onMouseMove"));
        updatePointer();
        broadcast(QStringLiteral("Mouse"), QStringLiteral("onMouseMove"));
    });
}

void Player::mouseDown()
{
    m_mouse.down = true;
    runInput([this] {
        mouseEventToClips(ClipMouseDown, QStringLiteral("onMouseDown"));
        updatePointer();
        broadcast(QStringLiteral("Mouse"), QStringLiteral("onMouseDown"));
    });
}

void Player::mouseUp()
{
    m_mouse.down = false;
    runInput([this] {
        mouseEventToClips(ClipMouseUp, QStringLiteral("onMouseUp"));
        updatePointer();
        broadcast(QStringLiteral("Mouse"), QStringLiteral("onMouseUp"));
    });
}

void Player::keyDown(int keyCode, int charCode)
{
    m_keysDown.insert(keyCode);
    m_lastKey = keyCode;
    m_lastChar = charCode;
    runInput([=, this] {
        mouseEventToClips(ClipKeyDown, {});
        keyEventToButtons(keyCode, charCode);
        broadcast(QStringLiteral("Key"), QStringLiteral("onKeyDown"));
    });
}

void Player::keyUp(int keyCode, int charCode)
{
    m_keysDown.erase(keyCode);
    m_lastKey = keyCode;
    m_lastChar = charCode;
    runInput([this] {
        mouseEventToClips(ClipKeyUp, {});
        broadcast(QStringLiteral("Key"), QStringLiteral("onKeyUp"));
    });
}

// ---------------------------------------------------------------- pointer

// A button, or a clip with a handler of the pointer's own (onPress...,
// onClipEvent(press)...), that is not switched off by enabled = false.
bool Player::takesMouse(const DisplayObject &object)
{
    const bool isButton = object.type() == DisplayObject::Type::Button;
    if (!m_interpreter || !scriptsEnabled())
        return isButton;
    auto *self = const_cast<DisplayObject *>(&object);
    const avm1::Value enabled = m_interpreter->getMember(avm1::Value(m_interpreter->objectFor(self)), QStringLiteral("enabled"));
    if (enabled.isBool() && !enabled.asBool())
        return false;
    if (isButton)
        return true;
    if (const auto *clip = dynamic_cast<const MovieClip *>(&object))
        for (const ClipAction &a : clip->clipActions)
            if (a.events & kButtonEvents)
                return true;
    for (const PointerStep &s : kSteps)
        if (m_interpreter->hasMethod(self, QLatin1String(s.method)))
            return true;
    return false;
}

Player::PointerState Player::pointerStateOf(uint64_t id) const
{
    if (id == 0)
        return PointerState::Idle;
    if (m_mouse.press == id)
        return m_mouse.hover == id ? PointerState::OverDown : PointerState::OutDown;
    return m_mouse.hover == id && !m_mouse.down ? PointerState::OverUp : PointerState::Idle;
}

// Finds what is under the pointer, then moves every object whose state that
// changes through its steps: those it leaves first, then the one it enters.
void Player::updatePointer()
{
    if (!m_root)
        return;
    DisplayObject *hit = interactiveAt(*m_root, QPointF(m_mouse.x, m_mouse.y),
                                       [this](const DisplayObject &o) { return takesMouse(o); });
    m_mouse.hover = hit ? hit->instanceId() : 0;
    if (m_mouse.down && m_mouse.press == 0 && m_pointerStates.count(m_mouse.hover) &&
        m_pointerStates[m_mouse.hover] == PointerState::OverUp)
        m_mouse.press = m_mouse.hover; // pressed over it
    if (!m_mouse.down)
        m_mouse.press = 0;
    std::vector<uint64_t> ids;
    for (const auto &[id, state] : m_pointerStates)
        ids.push_back(id);
    std::stable_sort(ids.begin(), ids.end(), [this](uint64_t a, uint64_t b) { return a != m_mouse.hover && b == m_mouse.hover; });
    if (m_mouse.hover && !m_pointerStates.count(m_mouse.hover))
        ids.push_back(m_mouse.hover);
    for (uint64_t id : ids) {
        const auto known = m_pointerStates.find(id);
        const PointerState from = known == m_pointerStates.end() ? PointerState::Idle : known->second;
        const PointerState to = isAlive(id) ? pointerStateOf(id) : PointerState::Idle;
        if (to == PointerState::Idle)
            m_pointerStates.erase(id);
        else
            m_pointerStates[id] = to;
        auto live = m_live.find(id);
        if (from != to && live != m_live.end())
            pointerTransition(*live->second, from, to);
    }
}

// A change the table has no single step for goes through "over, up".
void Player::pointerTransition(DisplayObject &object, PointerState from, PointerState to)
{
    const PointerStep *step = stepFor(int(from), int(to));
    const bool menu = object.character() && object.character()->button && object.character()->button->trackAsMenu;
    if ((!step || (step->condition >= 0x080 && !menu)) && from != PointerState::OverUp && to != PointerState::OverUp) {
        pointerTransition(object, from, PointerState::OverUp);
        pointerTransition(object, PointerState::OverUp, to);
        return;
    }
    if (!step)
        return;
    if (object.type() == DisplayObject::Type::Button) {
        buttonTransition(object, step->condition, step->sound, to);
    } else if (auto *clip = dynamic_cast<MovieClip *>(&object)) {
        clip->queueClipEvent(step->clipEvent);
    }
    queueMethodCall(&object, QLatin1String(step->method));
    runQueuedActions();
}

// A button shows its new state, plays its sound and queues the actions of
// the condition; they run on the timeline that holds the button.
void Player::buttonTransition(DisplayObject &object, uint32_t condition, int soundIndex, PointerState to)
{
    auto &button = static_cast<ButtonObject &>(object);
    button.setState(buttonLook(int(to)));
    const ButtonDef &def = *object.character()->button;
    if (soundIndex >= 0 && def.sounds[soundIndex].soundId != 0)
        startSound(StartSound{def.sounds[soundIndex].soundId, {}, def.sounds[soundIndex].info}, &object);
    MovieClip *timeline = object.parentClip;
    if (!timeline)
        return;
    for (const ButtonCondAction &a : def.actions)
        if (a.conditions & condition & 0x1FF)
            queueActions(timeline, a.code);
}

// Every clip hears mouse and key events wherever the pointer is: its clip
// actions for the event, then its handler method (mouse events only: a
// clip's onKeyDown waits for a focus no clip gets here).
void Player::mouseEventToClips(uint32_t clipEvent, const QString &method)
{
    std::vector<uint64_t> order(m_execList.rbegin(), m_execList.rend());
    for (uint64_t id : order) {
        auto it = m_live.find(id);
        if (it == m_live.end())
            continue;
        auto *clip = static_cast<MovieClip *>(it->second);
        clip->queueClipEvent(clipEvent);
        if (!method.isEmpty() && m_interpreter && scriptsEnabled() && m_interpreter->hasMethod(clip, method))
            queueMethodCall(clip, method);
    }
    runQueuedActions();
}

// Buttons with a keyPress condition for the key, and clips with
// onClipEvent(keyPress) for it.
void Player::keyEventToButtons(int keyCode, int charCode)
{
    std::vector<DisplayObject *> objects;
    for (const auto &[id, object] : m_live)
        objects.push_back(object);
    std::sort(objects.begin(), objects.end(),
              [](const DisplayObject *a, const DisplayObject *b) { return a->instanceId() < b->instanceId(); });
    for (DisplayObject *o : objects) {
        const CharacterDef *c = o->character();
        if (o->type() == DisplayObject::Type::Button && c && c->button && o->parentClip) {
            for (const ButtonCondAction &a : c->button->actions)
                if (keyMatches((a.conditions >> 9) & 0x7F, keyCode, charCode))
                    queueActions(o->parentClip, a.code);
        } else if (auto *clip = dynamic_cast<MovieClip *>(o)) {
            for (const ClipAction &a : clip->clipActions)
                if ((a.events & ClipKeyPress) && keyMatches(a.keyCode, keyCode, charCode))
                    queueActions(clip, a.code);
        }
    }
    runQueuedActions();
}

void Player::broadcast(const QString &object, const QString &message)
{
    if (!m_interpreter || !scriptsEnabled() || !m_clock.running())
        return;
    const avm1::Value target = m_interpreter->getMember(avm1::Value(m_interpreter->global()), object);
    if (avm1::Object *o = m_interpreter->toObject(target))
        m_interpreter->callObjectMethod(o, QStringLiteral("broadcastMessage"), {avm1::Value(message)});
}

// ---------------------------------------------------------------- dragging

void Player::startDrag(avm1::Clip *clip, bool lockCenter, const std::optional<Rect> &bounds)
{
    auto *object = dynamic_cast<DisplayObject *>(clip);
    if (!object)
        return;
    m_drag = Drag{object->instanceId(), 0, 0, bounds};
    Matrix inv;
    const DisplayObject *container = object->containerObject();
    if (!lockCenter && container && invertMatrix(stageMatrix(*container), inv)) {
        const QPointF p = mapPoint(inv, QPointF(m_mouse.x, m_mouse.y));
        m_drag.dx = object->matrix.tx - p.x();
        m_drag.dy = object->matrix.ty - p.y();
    }
    followDrag();
}

// Where the clip was dropped stays its _droptarget until the next drag.
void Player::stopDrag()
{
    auto it = m_live.find(m_drag.id);
    if (m_drag.id && it != m_live.end())
        m_dropped = {m_drag.id, dropTarget(it->second)};
    m_drag = Drag{};
}

// The dragged object's origin follows the pointer (kept inside its bounds).
void Player::followDrag()
{
    auto it = m_live.find(m_drag.id);
    if (m_drag.id == 0 || it == m_live.end())
        return;
    DisplayObject &object = *it->second;
    Matrix inv;
    const DisplayObject *container = object.containerObject();
    if (!container || !invertMatrix(stageMatrix(*container), inv))
        return;
    const QPointF p = mapPoint(inv, QPointF(m_mouse.x, m_mouse.y));
    Matrix m = object.placedMatrix();
    m.tx = p.x() + m_drag.dx;
    m.ty = p.y() + m_drag.dy;
    if (m_drag.bounds) {
        m.tx = std::clamp<double>(m.tx, m_drag.bounds->xMin, m_drag.bounds->xMax);
        m.ty = std::clamp<double>(m.ty, m_drag.bounds->yMin, m_drag.bounds->yMax);
    }
    object.setPlacedMatrix(m);
}

QString Player::dropTarget(avm1::Clip *dragged)
{
    auto *object = dynamic_cast<DisplayObject *>(dragged);
    if (!m_root || !m_interpreter || !object)
        return {};
    if (object->instanceId() != m_drag.id)
        return object->instanceId() == m_dropped.first ? m_dropped.second : QString();
    DisplayObject *under = objectAt(*m_root, QPointF(m_mouse.x, m_mouse.y), object);
    return under ? m_interpreter->clipSlashPath(under) : QString();
}

} // namespace flash
