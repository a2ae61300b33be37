#include "MovieClip.h"

#include "BitmapData.h"
#include "Player.h"

#include <algorithm>
#include <cmath>

namespace flash {

MovieClip::MovieClip(Player &player, const CharacterDef *character, const Timeline *timeline,
                     bool isRoot)
    : DisplayObject(player, Type::MovieClip, character), m_timeline(timeline), m_isRoot(isRoot),
      m_movieRoot(isRoot)
{
    if (!m_timeline) {
        m_ownTimeline = std::make_unique<Timeline>();
        m_timeline = m_ownTimeline.get();
    }
    player.registerClip(this);
}

MovieClip::~MovieClip()
{
    // Children go first so that none outlives the clip it points to.
    m_children.clear();
}

DisplayObject *MovieClip::childAtDepth(int depth) const
{
    auto it = m_children.find(depth);
    return it == m_children.end() ? nullptr : it->second.get();
}

bool MovieClip::queueClipEvent(uint32_t eventMask)
{
    // Construction events come before the scripts of the frame that placed the clip.
    const bool early = eventMask & (ClipInitialize | ClipConstruct);
    bool any = false;
    for (const ClipAction &a : clipActions)
        if (a.events & eventMask) {
            any = true;
            if (early)
                m_player.queueEarlyActions(this, a.code);
            else
                m_player.queueActions(this, a.code);
        }
    return any;
}

void MovieClip::runFirstFrame()
{
    if (m_currentFrame != 0)
        return;
    m_currentFrame = 1;
    executeFrame(1, true, true);
    if (!m_loaded) {
        m_loaded = true;
        queueClipEvent(ClipLoad);
        // The onLoad method (from a class or an #initclip prototype) follows.
        if (!m_isRoot)
            m_player.queueMethodCall(this, QStringLiteral("onLoad"));
    }
}

void MovieClip::runFrame()
{
    if (m_currentFrame == 0) {
        runFirstFrame();
        return;
    }
    queueClipEvent(ClipEnterFrame);
    if (!m_playing)
        return;
    const int loaded = m_timeline->loadedFrames();
    if (m_currentFrame < loaded) {
        ++m_currentFrame;
        executeFrame(m_currentFrame, true, true);
        return;
    }
    // The root waits at its last stored frame for the frames its header still
    // promises, as a movie that never finishes loading does; a sprite's own
    // frames are all there is.
    if (m_movieRoot && m_currentFrame < totalFrames())
        return;
    // A timeline cut short (no End tag, or a last frame without ShowFrame)
    // stays where it is.
    if (!m_timeline->finished())
        return;
    if (m_isRoot && !m_player.loop()) {
        m_playing = false;
    } else if (loaded > 1) {
        // Wrapping round is a rewind to frame 1, so objects that live through
        // the whole loop keep their state.
        goTo(1);
    }
}

void MovieClip::executeFrame(int frame, bool displayTags, bool scripts)
{
    noteFrameReached(frame);
    const Frame *f = m_timeline->frame(frame);
    if (!f)
        return;
    m_player.soundFrameEntered(this, frame, *f);
    for (const FrameCommand &cmd : f->commands) {
        switch (cmd.kind) {
        case FrameCommand::Place:
            if (displayTags)
                placeObject(cmd.place, frame);
            break;
        case FrameCommand::Remove:
            if (displayTags)
                removeTimelineChild(cmd.remove.depth);
            break;
        case FrameCommand::DoAction:
            if (!scripts)
                break;
            if (cmd.action.initSpriteId != 0)
                m_player.queueInitActions(cmd.action.initSpriteId, this, cmd.action.code);
            else
                m_player.queueActions(this, cmd.action.code);
            break;
        case FrameCommand::StartSoundCmd:
            // Sounds start with the frame, in a jump's target frame too.
            if (scripts)
                m_player.startSound(cmd.sound, this);
            break;
        default:
            break;
        }
    }
}

DisplayObject *MovieClip::instantiateAt(uint16_t characterId, int depth, const PlaceObject &place,
                                        int frame)
{
    if (!characterAvailable(characterId) || !m_player.mayNest(this, characterId, true))
        return nullptr;
    std::unique_ptr<DisplayObject> child = m_player.instantiate(m_source, characterId);
    if (!child)
        return nullptr;
    child->placedDepth = depth;
    child->parentClip = this;
    child->placeFrame = frame;
    child->applyPlace(place);
    m_player.nameUnnamed(*child);
    DisplayObject *raw = child.get();
    m_children[depth] = std::move(child);
    if (auto *clip = dynamic_cast<MovieClip *>(raw)) {
        clip->clipActions = place.clipActions;
        // Its construction (class, construct and initialize events) waits for
        // the init actions of this frame, which may register its class.
        m_player.queueConstruct(clip);
        clip->runFirstFrame();
    } else if (auto *button = dynamic_cast<ButtonObject *>(raw)) {
        button->buildUpState();
    } else if (auto *field = dynamic_cast<EditTextObject *>(raw)) {
        field->bindVariable();
    }
    return raw;
}

void MovieClip::placeObject(const PlaceObject &place, int frame)
{
    const int depth = place.depth;
    DisplayObject *existing = childAtDepth(depth);
    if (place.isMove) {
        if (!existing || existing->placedByScript)
            return;
        if (place.characterId && *place.characterId != existing->characterId() &&
            characterAvailable(*place.characterId)) {
            const CharacterDef *c = m_source->movie().character(*place.characterId);
            if (!existing->replaceCharacter(c)) {
                // A different kind of character: the object is replaced, keeping
                // where the old one stood.
                PlaceObject merged = place;
                if (!merged.matrix) merged.matrix = existing->matrix;
                if (!merged.colorTransform) merged.colorTransform = existing->colorTransform;
                if (!merged.name && !existing->instanceName.isEmpty()) merged.name = existing->instanceName;
                if (!merged.clipDepth && existing->clipDepth) merged.clipDepth = existing->clipDepth;
                if (!merged.ratio) merged.ratio = existing->ratio;
                discardChild(depth);
                instantiateAt(*place.characterId, depth, merged, frame);
                return;
            }
            existing->placeFrame = frame;
        }
        existing->applyPlace(place);
        return;
    }
    if (!place.characterId)
        return;
    if (existing) {
        // Placing on an occupied depth leaves the first object there; the
        // reference player says so in its output.
        m_player.trace(QStringLiteral("Warning: Failed to place object at depth %1.").arg(depth));
        return;
    }
    instantiateAt(*place.characterId, depth, place, frame);
}

void MovieClip::removeTimelineChild(int depth)
{
    auto it = m_children.find(depth);
    if (it == m_children.end() || it->second->placedByScript)
        return;
    discardChild(depth);
}

void MovieClip::goTo(int frame)
{
    frame = std::clamp(frame, 1, m_timeline->loadedFrames());
    if (frame == m_currentFrame)
        return;

    // The goto replays the timeline's deltas: from the start for a rewind, from
    // here for a forward jump. Placements of the skipped frames are merged per
    // depth, so objects are made once and in their final state.
    struct Pending {
        PlaceObject place;   // merged placement
        bool create = false; // a new object (not a move of an existing one)
        int frame = 0;       // where the object would have been placed
        int order = 0;       // tag order, so that scripts queue as in playback
    };
    std::map<int, Pending> pending;
    const bool rewind = frame < m_currentFrame;
    int from = rewind ? 1 : m_currentFrame + 1;
    int order = 0;

    auto mergeInto = [](PlaceObject &into, const PlaceObject &p) {
        if (p.characterId) into.characterId = p.characterId;
        if (p.matrix) into.matrix = p.matrix;
        if (p.colorTransform) into.colorTransform = p.colorTransform;
        if (p.ratio) into.ratio = p.ratio;
        if (p.name) into.name = p.name;
        if (p.clipDepth) into.clipDepth = p.clipDepth;
        if (p.filters) into.filters = p.filters;
        if (p.blendMode) into.blendMode = p.blendMode;
        if (p.cacheAsBitmap) into.cacheAsBitmap = p.cacheAsBitmap;
        if (p.backgroundColor) into.backgroundColor = p.backgroundColor;
        if (p.visible) into.visible = p.visible;
        if (!p.clipActions.empty()) into.clipActions = p.clipActions;
    };

    for (int f = from; f <= frame; ++f) {
        const Frame *fr = m_timeline->frame(f);
        if (!fr)
            continue;
        for (const FrameCommand &cmd : fr->commands) {
            if (cmd.kind == FrameCommand::Place) {
                const PlaceObject &p = cmd.place;
                auto it = pending.find(p.depth);
                if (!p.isMove) {
                    if (!p.characterId)
                        continue;
                    if (it != pending.end() && it->second.create)
                        continue; // occupied depth: the first placement stays
                    Pending n;
                    n.place = p;
                    n.create = true;
                    n.frame = f;
                    n.order = order++;
                    pending[p.depth] = std::move(n);
                } else if (it != pending.end()) {
                    if (p.characterId && it->second.place.characterId != p.characterId)
                        it->second.frame = f;
                    mergeInto(it->second.place, p);
                } else {
                    Pending n;
                    n.place = p;
                    n.frame = f;
                    n.order = order++;
                    pending[p.depth] = std::move(n);
                }
            } else if (cmd.kind == FrameCommand::Remove) {
                pending.erase(cmd.remove.depth);
                // Forward jumps remove what existed before the goto at once;
                // a rewind decides about the old children below.
                if (!rewind)
                    removeTimelineChild(cmd.remove.depth);
            } else if (cmd.kind == FrameCommand::DoAction && cmd.action.initSpriteId != 0 && f < frame) {
                m_player.queueInitActions(cmd.action.initSpriteId, this, cmd.action.code);
            }
        }
    }

    if (rewind) {
        // Objects placed after the target frame would not exist there.
        for (auto it = m_children.begin(); it != m_children.end();) {
            if (!it->second->placedByScript && it->second->placeFrame > frame) {
                m_player.retire(std::move(it->second));
                it = m_children.erase(it);
            } else
                ++it;
        }
    }

    std::vector<std::pair<int, Pending *>> ordered;
    for (auto &[depth, p] : pending)
        ordered.emplace_back(depth, &p);
    std::sort(ordered.begin(), ordered.end(),
              [](const auto &x, const auto &y) { return x.second->order < y.second->order; });

    auto apply = [&](int depth, Pending &p) {
        DisplayObject *existing = childAtDepth(depth);
        if (existing && existing->placedByScript)
            return;
        if (existing && (rewind || !p.create)) {
            if (p.place.characterId && *p.place.characterId != existing->characterId() &&
                characterAvailable(*p.place.characterId)) {
                const CharacterDef *c = m_source->movie().character(*p.place.characterId);
                if (!existing->replaceCharacter(c)) {
                    discardChild(depth);
                    instantiateAt(*p.place.characterId, depth, p.place, p.frame);
                    return;
                }
                existing->placeFrame = p.frame;
            }
            existing->applyPlace(p.place);
            return;
        }
        if (existing)
            return; // forward jump onto an occupied depth: the old object stays
        if (p.place.characterId)
            instantiateAt(*p.place.characterId, depth, p.place, p.frame);
    };

    noteFrameReached(frame);
    for (auto &[depth, p] : ordered)
        if (p->frame < frame)
            apply(depth, *p);
    m_currentFrame = frame;
    // The target frame's scripts, then the objects it places (whose own first
    // frames then queue their scripts after the parent's).
    executeFrame(frame, false, true);
    for (auto &[depth, p] : ordered)
        if (p->frame >= frame)
            apply(depth, *p);
}

void MovieClip::gotoFrame(int frame, bool play)
{
    m_playing = play;
    goTo(frame);
}

bool MovieClip::gotoLabel(const QString &label, bool play)
{
    const int frame = m_timeline->frameOfLabel(label);
    if (frame == 0)
        return false;
    gotoFrame(frame, play);
    return true;
}

std::vector<QByteArray> MovieClip::frameActions(int frame) const
{
    std::vector<QByteArray> blocks;
    if (const Frame *f = m_timeline->frame(frame))
        for (const FrameCommand &c : f->commands)
            if (c.kind == FrameCommand::DoAction && c.action.initSpriteId == 0)
                blocks.push_back(c.action.code);
    return blocks;
}

void MovieClip::nextFrame()
{
    m_playing = false;
    if (m_currentFrame < totalFrames())
        goTo(m_currentFrame + 1);
}

void MovieClip::prevFrame()
{
    m_playing = false;
    if (m_currentFrame > 1)
        goTo(m_currentFrame - 1);
}

double MovieClip::property(avm1::ClipProperty p) const
{
    switch (p) {
    case avm1::ClipProperty::CurrentFrame: return m_currentFrame;
    case avm1::ClipProperty::TotalFrames: return totalFrames();
    case avm1::ClipProperty::FramesLoaded: return totalFrames();
    default: return DisplayObject::property(p);
    }
}

DisplayObject *MovieClip::addScriptChild(std::unique_ptr<DisplayObject> child, int depth,
                                         const QString &name)
{
    discardChild(depth);
    child->placedDepth = depth;
    child->parentClip = this;
    child->placedByScript = true;
    child->instanceName = name;
    child->setSource(m_source); // script-made objects belong to the clip's movie
    DisplayObject *raw = child.get();
    m_children[depth] = std::move(child);
    return raw;
}

std::unique_ptr<DisplayObject> MovieClip::takeChild(int depth)
{
    auto it = m_children.find(depth);
    if (it == m_children.end())
        return nullptr;
    std::unique_ptr<DisplayObject> c = std::move(it->second);
    m_children.erase(it);
    return c;
}

void MovieClip::removeChild(int depth)
{
    discardChild(depth);
}

void MovieClip::discardChild(int depth)
{
    auto it = m_children.find(depth);
    if (it == m_children.end())
        return;
    // Scripts may still be running on the object (a clip whose script sends
    // its parent to a frame without it): it dies when the tick is over.
    m_player.retire(std::move(it->second));
    m_children.erase(it);
}

bool MovieClip::moveChild(int fromDepth, int toDepth)
{
    auto it = m_children.find(fromDepth);
    if (it == m_children.end())
        return false;
    if (fromDepth == toDepth)
        return true;
    std::unique_ptr<DisplayObject> moving = std::move(it->second);
    m_children.erase(it);
    auto other = m_children.find(toDepth);
    if (other != m_children.end()) {
        std::unique_ptr<DisplayObject> swapped = std::move(other->second);
        m_children.erase(other);
        swapped->placedDepth = fromDepth;
        // Swapped objects are out of the timeline's reach from now on.
        swapped->placedByScript = true;
        m_children[fromDepth] = std::move(swapped);
    }
    moving->placedDepth = toDepth;
    moving->placedByScript = true;
    m_children[toDepth] = std::move(moving);
    return true;
}

avm1::Clip *MovieClip::duplicate(const QString &newName, int depth)
{
    if (!parentClip || !m_player.mayNest(parentClip, characterId(), false))
        return nullptr;
    std::unique_ptr<DisplayObject> copy = m_player.instantiate(m_source, characterId());
    auto *clip = dynamic_cast<MovieClip *>(copy.get());
    if (!clip)
        return nullptr;
    clip->matrix = matrix;
    clip->colorTransform = colorTransform;
    clip->clipActions = clipActions;
    clip->visible = visible;
    clip->blendMode = blendMode;
    clip->filters = filters;
    clip->placeFrame = placeFrame;
    parentClip->addScriptChild(std::move(copy), depth + kScriptDepthOffset, newName);
    clip->runFirstFrame();
    return clip;
}

avm1::Clip *MovieClip::createEmptyChild(const QString &name, int depth)
{
    if (!m_player.mayNest(this, 0, false))
        return nullptr;
    auto clip = std::make_unique<MovieClip>(m_player, nullptr, nullptr, false);
    MovieClip *raw = clip.get();
    addScriptChild(std::move(clip), depth + kScriptDepthOffset, name);
    raw->runFirstFrame();
    return raw;
}

avm1::Clip *MovieClip::attachChild(const QString &exportName, const QString &name, int depth)
{
    const uint16_t id = m_source ? m_source->exportedId(exportName) : 0;
    // A symbol may attach itself from its own script (a recursive tree
    // drawing): only the nesting cap stops that, as the script's own test should.
    if (id == 0 || !m_player.mayNest(this, id, false))
        return nullptr;
    std::unique_ptr<DisplayObject> obj = m_player.instantiate(m_source, id);
    if (!obj)
        return nullptr;
    DisplayObject *raw = addScriptChild(std::move(obj), depth + kScriptDepthOffset, name);
    if (auto *clip = dynamic_cast<MovieClip *>(raw))
        clip->runFirstFrame();
    else if (auto *button = dynamic_cast<ButtonObject *>(raw))
        button->buildUpState();
    return raw;
}

Drawing *MovieClip::drawing()
{
    if (!m_drawing)
        m_drawing = std::make_unique<Drawing>();
    return m_drawing.get();
}

avm1::Clip *MovieClip::attachBitmap(std::shared_ptr<BitmapSurface> surface, int depth, bool smoothing)
{
    if (!surface)
        return nullptr;
    auto bitmap = std::make_unique<SurfaceBitmapObject>(m_player, std::move(surface), smoothing);
    return addScriptChild(std::move(bitmap), depth + kScriptDepthOffset, QString());
}

avm1::Clip *MovieClip::createTextField(const QString &name, int depth, double x, double y, double w,
                                       double h)
{
    // A field of its own definition: dynamic (scripts fill it, readers
    // cannot type), no border, no font of the movie's, the default 12-point
    // black text.
    auto def = std::make_shared<CharacterDef>();
    def->kind = CharacterDef::EditText;
    def->editText = std::make_shared<EditTextDef>();
    EditTextDef &et = *def->editText;
    auto twips = [](double px) { return std::isfinite(px) ? int32_t(std::clamp(px, -1e6, 1e6) * 20) : 0; };
    et.bounds = Rect{0, std::max(0, twips(w)), 0, std::max(0, twips(h))};
    et.color = Rgba{0, 0, 0, 255};
    et.readOnly = true;
    m_scriptCharacters.push_back(def);
    auto field = std::make_unique<EditTextObject>(m_player, def.get());
    field->matrix.tx = twips(x);
    field->matrix.ty = twips(y);
    return addScriptChild(std::move(field), depth + kScriptDepthOffset, name);
}

void MovieClip::variablesLoaded()
{
    queueClipEvent(ClipData);
    m_player.queueMethodCall(this, QStringLiteral("onData"));
}

bool MovieClip::characterAvailable(uint16_t characterId) const
{
    return m_source && m_source->characterAvailable(characterId);
}

void MovieClip::noteFrameReached(int frame)
{
    // The root's frames bring the movie's definitions.
    if (m_movieRoot && m_source)
        m_source->noteRootFrameReached(frame);
}

void MovieClip::clearContent()
{
    for (auto it = m_children.begin(); it != m_children.end();) {
        m_player.retire(std::move(it->second));
        it = m_children.erase(it);
    }
    if (m_drawing)
        m_drawing->clear();
}

void MovieClip::replaceWithMovie(std::shared_ptr<MovieSource> source)
{
    // The clip becomes the loaded movie's root: its name, depth, placement,
    // clip events and script object stay; its content and timeline go, and
    // the new timeline starts at frame 1.
    clearContent();
    m_source = std::move(source);
    m_timeline = m_source->rootTimeline();
    m_ownTimeline.reset();
    m_character = nullptr;
    m_movieRoot = true;
    m_currentFrame = 0;
    m_playing = true;
    m_loaded = false;
}

void MovieClip::unloadContent()
{
    clearContent();
    queueClipEvent(ClipUnload);
    m_player.queueMethodCall(this, QStringLiteral("onUnload"));
    m_ownTimeline = std::make_unique<Timeline>();
    m_timeline = m_ownTimeline.get();
    m_currentFrame = 1;
    m_playing = false;
}

bool MovieClip::showImage(const QImage &image)
{
    if (image.isNull())
        return false;
    // The picture takes the place of everything the clip had.
    clearContent();
    auto surface = std::make_shared<BitmapSurface>();
    surface->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    surface->transparent = image.hasAlphaChannel();
    auto bitmap = std::make_unique<SurfaceBitmapObject>(m_player, std::move(surface), false);
    addScriptChild(std::move(bitmap), 0, QString());
    m_playing = false;
    return true;
}

std::vector<QString> MovieClip::linkageNames() const
{
    std::vector<QString> names;
    const uint16_t id = characterId();
    if (m_movieRoot || id == 0 || !m_source)
        return names;
    for (const auto &[name, exported] : m_source->movie().exports)
        if (exported == id)
            names.push_back(name);
    return names;
}

std::vector<QByteArray> MovieClip::constructionActions() const
{
    std::vector<QByteArray> codes;
    for (const ClipAction &a : clipActions)
        if (a.events & (ClipInitialize | ClipConstruct))
            codes.push_back(a.code);
    return codes;
}

Rect MovieClip::localBounds() const
{
    // A scrolled clip is as large as its window.
    if (scrollRect)
        return Rect{0, std::max(0, scrollRect->width()), 0, std::max(0, scrollRect->height())};
    Rect r;
    if (m_drawing)
        if (const ShapeDef *s = m_drawing->shape())
            r = s->bounds;
    for (const auto &[d, child] : m_children)
        r = unionRect(r, transformRect(child->matrix, child->localBounds()));
    return r;
}

} // namespace flash
