/*
 * Drives one loaded movie: it parses a file or takes a Movie, builds its MovieSource, interpreter
 * and root clip, and advances them one tick at a time. A tick runs the clips' frames newest first,
 * then drains three script queues (init, construct, other actions) under a per-tick count and the
 * clock, then enterFrame handlers, timers and tick tasks. Display objects are registered by
 * instance id in m_live, so queues and the exec list name clips by id and skip those that are
 * gone; removed clips stay in m_retired until their unload scripts have had their turn. Exceptions
 * from running work are turned by guarded into a stored error that releases the running state but
 * keeps the movie.
 */
#include "Player.h"

#include "LocalFiles.h"

#include "Avm1Interpreter.h"
#include "DisplayList.h"
#include "MovieClip.h"
#include "SwfParser.h"
#include "Timeline.h"
#include "Video.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace flash {

namespace {
// Serials start at 1 and only count up, so 0 never names a movie; startMovie takes 0 to mean a new
// serial is wanted.
std::atomic<uint64_t> g_movieSerial{1};
// Scripts that keep queueing actions (a clip that re-queues itself forever)
// must not stall a tick.
constexpr int kMaxQueuedActionsPerTick = 100000;
// What scripts may leave behind for the host: the newest lines are kept.
constexpr int kMaxTraceLines = 10000;
constexpr qint64 kMaxTraceChars = 4 * 1024 * 1024;
// getUrl keeps at most this many requests, dropping the oldest and counting each drop.
constexpr size_t kMaxUrlRequests = 1000;
// A display object with its script face, as the budget counts it.
constexpr qint64 kDisplayObjectBytes = 1024;

// An empty what gives the plain message; otherwise what ran out is added in parentheses.
QString memoryError(const QString &what)
{
    return what.isEmpty() ? QStringLiteral("movie needs more memory than allowed")
                          : QStringLiteral("movie needs more memory than allowed (%1)").arg(what);
}
// A picture a script loads from beside the movie: as large as a parsed bitmap may be.
constexpr qint64 kMaxPicturePixels = 64LL * 1024 * 1024;
// A data file a script loads (XML, variables): text a script then holds whole.
constexpr qint64 kMaxDataFileBytes = 16LL * 1024 * 1024;
} // namespace

Player::Player() = default;

uint64_t Player::newMovieSerial()
{
    return g_movieSerial++;
}

Player::~Player()
{
    unload();
}

bool Player::loadFile(const QString &path, QString *error)
{
    // Unloading first means a failed load leaves no movie, only the error in m_error and in *error
    // when given.
    unload();
    auto refuse = [&](const QString &why) {
        m_error = why;
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("no such file: %1").arg(path));
    ParseResult r;
    try {
        ParseLimits limits;
        limits.memoryBudget = m_budget.limit();
        // The uncompressed size is capped by the memory limit too, so a small compressed file
        // cannot expand past what the budget allows.
        limits.maxUncompressedSize = std::min<qint64>(limits.maxUncompressedSize, m_budget.limit());
        limits.interrupt = m_clock.interruptCheck();
        r = parseSwfFile(path, limits);
    } catch (const std::bad_alloc &) {
        return refuse(QStringLiteral("movie needs more memory than the machine has"));
    }
    if (!r.ok || !r.movie)
        return refuse(r.error.isEmpty() ? QStringLiteral("not a Flash movie: %1").arg(path) : r.error);
    loadMovie(r.movie);
    // startMovie runs under guarded, so a failure there is known only through m_error, which is
    // copied out here.
    if (hasError()) {
        if (error)
            *error = m_error;
        return false;
    }
    // Set after loadMovie because its unload clears m_url; later relative loads resolve beside
    // this file URL.
    m_url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
    return true;
}

void Player::loadMovie(std::shared_ptr<const Movie> movie)
{
    unload();
    if (!movie)
        return;
    guarded([&] { startMovie(std::move(movie)); });
}

namespace {

bool framesAreStill(const std::vector<Frame> &frames)
{
    // A timeline counts as still when it has at most one frame and that frame starts no actions,
    // no sounds and places nothing with clip actions.
    if (frames.size() > 1)
        return false;
    for (const Frame &f : frames)
        for (const FrameCommand &c : f.commands)
            if (c.kind == FrameCommand::DoAction || c.kind == FrameCommand::StartSoundCmd ||
                (c.kind == FrameCommand::Place && !c.place.clipActions.empty()))
                return false;
    return true;
}

// Whether a movie can only ever show its first frame: see Player::isStill.
bool movieIsStill(const Movie &m)
{
    // Any second frame, AS3 code, stream sound or moving frame makes the movie not still; then
    // every sound, video, button, or sprite without data or with moving frames does the same.
    if (m.frameCount > 1 || m.hasAs3Code || m.streamHead || !framesAreStill(m.frames))
        return false;
    for (const auto &[id, c] : m.dictionary) {
        const bool moving = c->kind == CharacterDef::Sound || c->kind == CharacterDef::Video ||
                            c->kind == CharacterDef::Button ||
                            (c->kind == CharacterDef::Sprite &&
                             (!c->sprite || c->sprite->frameCount > 1 || c->sprite->streamHead ||
                              !framesAreStill(c->sprite->frames)));
        if (moving)
            return false;
    }
    return true;
}

} // namespace

void Player::restart()
{
    if (!m_movie || hasError())
        return;
    // The movie, URL and serial are kept so cached drawings under this serial stay usable:
    // releaseRunning(false) keeps the drawing cache and a nonzero serial makes startMovie skip
    // forgetFrame.
    std::shared_ptr<const Movie> movie = m_movie;
    const QString url = m_url;
    const uint64_t serial = m_serial;
    releaseRunning(false);
    clearRunState();
    guarded([&] { startMovie(std::move(movie), serial); });
    // clearRunState cleared m_url and startMovie does not set it, so it is put back here.
    m_url = url;
}

void Player::startMovie(std::shared_ptr<const Movie> movie, uint64_t serial)
{
    m_movie = std::move(movie);
    // The Movie part is set to the parsed size, then a zero charge makes the budget check that
    // total against its limit, naming the movie in the error.
    m_budget.set(MemoryBudget::Movie, m_movie->parsedBytes);
    m_budget.charge(MemoryBudget::Movie, 0, "the movie");
    // Only a new serial makes the renderer forget its last frame; a restart reuses the old one.
    m_serial = serial ? serial : newMovieSerial();
    if (!serial)
        m_renderer.forgetFrame();
    m_still = movieIsStill(*m_movie);
    m_sound.reset(frameRate());
    m_sound.setOutput(m_soundEnabled);
    m_main = std::make_shared<MovieSource>(m_movie, QString(), m_serial, m_movie->declaredLength);
    m_interpreter = std::make_unique<avm1::Interpreter>(*this);
    m_interpreter->setLimits(&m_clock, &m_budget);
    // The root has no character, plays the main movie's root timeline and is marked as a root.
    m_root = std::make_unique<MovieClip>(*this, nullptr, m_main->rootTimeline(), true);
    m_root->instanceName.clear();
    m_ticks = 0;
}

void Player::unload()
{
    releaseRunning();
    clearRunState();
}

void Player::clearRunState()
{
    // Resets everything the previous movie left for the host and for input: trace, URL requests,
    // errors, problems, budget, mouse, drag and keys.
    m_trace.clear();
    m_traceChars = m_droppedTrace = m_droppedUrls = 0;
    m_urlRequests.clear();
    m_quit = false;
    m_movie.reset();
    m_still = false;
    m_url.clear();
    m_sound.reset(frameRate());
    m_error.clear();
    m_problems.clear();
    m_budget.reset();
    m_mouse = Mouse{};
    m_pointerStates.clear();
    m_drag = Drag{};
    m_dropped = {};
    m_keysDown.clear();
    m_lastKey = m_lastChar = 0;
}

void Player::releaseRunning(bool dropDrawingCaches)
{
    m_tickTasks.clear(); // they hold on to the interpreter
    m_actionQueue.clear();
    m_initQueue.clear();
    m_constructQueue.clear();
    freeRetired();
    // The display list goes before the interpreter: clips detach their script objects.
    m_levels.clear();
    m_root.reset();
    m_interpreter.reset();
    m_execList.clear();
    m_main.reset();
    m_loaded.clear();
    // restart passes false to keep the renderer's cache for the same serial.
    if (dropDrawingCaches)
        m_renderer.clearCache();
    m_sound.reset(frameRate());
}

template <typename F>
void Player::guarded(F &&work)
{
    try {
        work();
    } catch (const MemoryExceeded &e) {
        fail(memoryError(e.what));
    } catch (const std::bad_alloc &) {
        fail(QStringLiteral("movie needs more memory than the machine has"));
    } catch (const std::exception &e) {
        fail(QStringLiteral("movie failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        fail(QStringLiteral("movie failed"));
    }
}

void Player::fail(const QString &error)
{
    // Only the first error is kept, so later failures while shutting down do not hide the cause.
    if (m_error.isEmpty())
        m_error = error;
    // What ran is dropped now; the movie itself stays for its background.
    releaseRunning();
    m_sound.stopAll();
    // The parts charged by what was just released are zeroed; the Movie part stays with the movie.
    for (MemoryBudget::Part part : {MemoryBudget::Display, MemoryBudget::Scripts, MemoryBudget::Sound})
        m_budget.set(part, 0);
}

void Player::noteProblem(const QString &text)
{
    // Each distinct problem text is kept once, in the order first seen.
    if (!m_problems.contains(text))
        m_problems.append(text);
}

bool Player::mayNest(const DisplayObject *container, uint16_t characterId, bool byTimeline)
{
    // Counts objects from the container upward, starting at 1; placement is refused once the chain
    // holds kMaxDisplayNesting objects, or for a timeline placement when any object in it is the
    // same character (id 0 is never compared).
    int level = 1;
    for (const DisplayObject *o = container; o; o = o->containerObject(), ++level) {
        if (level >= kMaxDisplayNesting) {
            noteProblem(QStringLiteral("display list nesting deeper than %1: clip not placed")
                            .arg(kMaxDisplayNesting));
            return false;
        }
        if (byTimeline && characterId != 0 && o->characterId() == characterId) {
            noteProblem(QStringLiteral("symbol %1 places itself inside itself: not placed again")
                            .arg(characterId));
            return false;
        }
    }
    return true;
}

uint64_t Player::registerObject(DisplayObject *object)
{
    // Each object is charged a fixed 1024 bytes and given the next id from a counter; that id is
    // the key queues, the exec list and m_live use.
    m_budget.charge(MemoryBudget::Display, kDisplayObjectBytes, "display objects");
    const uint64_t id = m_nextInstance++;
    m_live.emplace(id, object);
    return id;
}

void Player::nameUnnamed(DisplayObject &object)
{
    const DisplayObject::Type t = object.type();
    const bool scripted = t == DisplayObject::Type::MovieClip || t == DisplayObject::Type::Button ||
                          t == DisplayObject::Type::EditText;
    // Only clips, buttons and edit texts without a name get one, as instanceN with a counter that
    // keeps growing.
    if (!scripted || !object.instanceName.isEmpty())
        return;
    object.instanceName = QStringLiteral("instance%1").arg(m_nextDefaultName++);
}

void Player::unregisterObject(DisplayObject *object)
{
    m_live.erase(object->instanceId());
    // Gives back the same fixed amount registerObject charged.
    m_budget.set(MemoryBudget::Display, m_budget.used(MemoryBudget::Display) - kDisplayObjectBytes);
}

void Player::retire(std::unique_ptr<DisplayObject> object)
{
    if (!object)
        return;
    // The subtree is collected with an explicit stack, each object after the one holding it, so
    // the reverse walk below reaches every child before its container.
    std::vector<DisplayObject *> subtree, stack{object.get()};
    while (!stack.empty()) {
        DisplayObject *o = stack.back();
        stack.pop_back();
        subtree.push_back(o);
        if (const DisplayObject::ChildMap *children = o->childMap())
            for (const auto &[d, c] : *children)
                stack.push_back(c.get());
    }
    // Children hear their unload before their parents.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        DisplayObject *o = *it;
        // Scripts holding it now see a removed clip, as they will once it is
        // freed; one with unload events keeps its script object for them.
        if (!queueUnload(o))
            o->detachScriptObject();
        // Out of m_live, no queued action or frame finds the object by id any more, except a clip
        // queueUnload put in m_unloading.
        m_live.erase(o->instanceId());
    }
    // A removed clip belongs to no one: paths resolved from it no longer reach the stage.
    object->parentClip = nullptr;
    // The removed objects stay alive in m_retired until freeRetired, so the unload scripts queued
    // above still have a clip to run on.
    m_retired.push_back(std::move(object));
}

// Queues the clip's onClipEvent(unload) actions and its onUnload method, if
// it has either; they run on the removed clip.
bool Player::queueUnload(DisplayObject *object)
{
    auto *clip = dynamic_cast<MovieClip *>(object);
    // Only movie clips with scripts running can queue unload work; anything else detaches its
    // script object in retire.
    if (!clip || !m_interpreter || !scriptsEnabled())
        return false;
    bool queued = clip->queueClipEvent(ClipUnload);
    if (m_interpreter->hasMethod(clip, QStringLiteral("onUnload"))) {
        queueMethodCall(clip, QStringLiteral("onUnload"));
        queued = true;
    }
    if (queued)
        m_unloading[clip->instanceId()] = clip;
    return queued;
}

void Player::freeRetired()
{
    // Both lists empty together, so no m_unloading entry outlives the clip it points to.
    m_unloading.clear();
    m_retired.clear();
}

void Player::registerClip(MovieClip *clip)
{
    // Appended, so the exec list is in creation order; tickFrame and runEnterFrameHandlers walk it
    // backwards.
    m_execList.push_back(clip->instanceId());
}

std::unique_ptr<DisplayObject> Player::instantiate(const std::shared_ptr<MovieSource> &source,
                                                   uint16_t characterId)
{
    // A null source or an id the movie does not define gives nullptr; only a made object gets the
    // source.
    const CharacterDef *c = source ? source->movie().character(characterId) : nullptr;
    if (!c)
        return nullptr;
    std::unique_ptr<DisplayObject> object = instantiateDefinition(*source, c);
    if (object)
        object->setSource(source);
    return object;
}

std::unique_ptr<DisplayObject> Player::instantiateDefinition(MovieSource &source, const CharacterDef *c)
{
    switch (c->kind) {
    case CharacterDef::Shape:
    case CharacterDef::MorphShape:
        return std::make_unique<GraphicObject>(*this, c);
    case CharacterDef::StaticText:
        return std::make_unique<StaticTextObject>(*this, c);
    case CharacterDef::EditText:
        return std::make_unique<EditTextObject>(*this, c);
    case CharacterDef::Bitmap:
        return std::make_unique<BitmapObject>(*this, c);
    case CharacterDef::Sprite:
        // Sprites get the movie source's cached timeline, which is nullptr when the definition
        // carries no sprite data.
        return std::make_unique<MovieClip>(*this, c, source.spriteTimeline(c->id), false);
    case CharacterDef::Button:
        return std::make_unique<ButtonObject>(*this, c);
    case CharacterDef::Video:
        return std::make_unique<VideoObject>(*this, c);
    // Any other kind of definition has no display object.
    default:
        return nullptr;
    }
}

bool Player::scriptsEnabled() const
{
    // Movies flagged ActionScript 3 still play their timelines; their code is not run.
    return m_movie && !m_movie->as3 && m_interpreter && !m_interpreter->halted();
}

void Player::queueActions(MovieClip *target, const QByteArray &code)
{
    // Empty code and code queued while scripts are off are dropped here; the target is kept only
    // by id.
    if (!scriptsEnabled() || code.isEmpty())
        return;
    m_actionQueue.push_back({target->instanceId(), code, QueuedAction::Kind::Code, {}});
}

void Player::queueEarlyActions(MovieClip *target, const QByteArray &code)
{
    if (!scriptsEnabled() || code.isEmpty())
        return;
    m_initQueue.push_back({target->instanceId(), code, QueuedAction::Kind::Code, {}});
}

void Player::queueInitActions(uint16_t spriteId, MovieClip *target, const QByteArray &code)
{
    // firstInit records the sprite id, so a sprite's init actions are queued at most once per
    // movie source however often it is placed.
    if (!scriptsEnabled() || !target->source() || !target->source()->firstInit(spriteId))
        return;
    m_initQueue.push_back({target->instanceId(), code, QueuedAction::Kind::Code, {}});
}

void Player::queueConstruct(MovieClip *clip)
{
    if (!scriptsEnabled())
        return;
    // Construction goes to its own queue, which runQueuedActions drains after init actions and
    // before other actions.
    m_constructQueue.push_back({clip->instanceId(), {}, QueuedAction::Kind::Construct, {}});
}

void Player::queueMethodCall(DisplayObject *clip, const QString &name)
{
    if (!scriptsEnabled())
        return;
    QueuedAction a{clip->instanceId(), {}, QueuedAction::Kind::Method, name};
    m_actionQueue.push_back(std::move(a));
}

void Player::runQueued(const QueuedAction &a, DisplayObject *target)
{
    switch (a.kind) {
    // Construct runs the clip's construct and initialize clip actions; Method checks at run time
    // that the handler still exists.
    case QueuedAction::Kind::Code:
        m_interpreter->run(a.code, target);
        break;
    case QueuedAction::Kind::Construct:
        if (auto *clip = dynamic_cast<MovieClip *>(target))
            m_interpreter->constructClip(clip, nullptr, clip->constructionActions());
        break;
    case QueuedAction::Kind::Method:
        if (m_interpreter->hasMethod(target, a.method))
            m_interpreter->callMethod(target, a.method);
        break;
    }
}

void Player::runQueuedActions()
{
    // Each pass takes one action from the first non-empty queue in init, construct, action order,
    // so one call runs at most kMaxQueuedActionsPerTick actions, counting those queued while it
    // drains.
    int budget = kMaxQueuedActionsPerTick;
    while ((!m_initQueue.empty() || !m_constructQueue.empty() || !m_actionQueue.empty()) &&
           budget-- > 0 && !m_quit && m_clock.running()) {
        // Init actions run first (they register classes), then the
        // construction of the clips placed so far, then everything else.
        std::deque<QueuedAction> &q = !m_initQueue.empty()        ? m_initQueue
                                      : !m_constructQueue.empty() ? m_constructQueue
                                                                  : m_actionQueue;
        QueuedAction a = std::move(q.front());
        q.pop_front();
        auto it = m_live.find(a.target);
        auto unloading = m_unloading.find(a.target);
        // The target is looked up live first, then among clips being unloaded; a target found in
        // neither is skipped.
        DisplayObject *target = it != m_live.end() ? it->second
                                : unloading != m_unloading.end() ? unloading->second : nullptr;
        if (!target || !scriptsEnabled())
            continue; // the clip was removed before its turn
        runQueued(a, target);
    }
    // When the count runs out or the clock stops, all three queues are emptied so nothing left
    // over runs on a later tick.
    if (budget <= 0 || !m_clock.running()) {
        if (budget <= 0)
            noteProblem(QStringLiteral("more than %1 scripts queued in one frame: the rest dropped")
                            .arg(kMaxQueuedActionsPerTick));
        m_actionQueue.clear();
        m_initQueue.clear();
        m_constructQueue.clear();
    }
}

void Player::tick()
{
    // After an error or fscommand quit, ticks do nothing.
    if (!m_root || m_quit || hasError())
        return;
    m_clock.startTick();
    guarded([this] { tickFrame(); });
    m_clock.endTick();
}

void Player::runInput(const std::function<void()> &work)
{
    // Input is ignored until the root has shown its first frame; the work runs on the clock, then
    // its queued scripts, then retired clips are freed.
    if (!m_root || m_quit || hasError() || m_root->currentFrame() == 0)
        return;
    m_clock.startTick();
    guarded([&] {
        work();
        if (scriptsEnabled())
            runQueuedActions();
        freeRetired();
    });
    m_clock.endTick();
}

void Player::tickFrame()
{
    ++m_ticks;
    m_loadsThisTick = 0;
    m_sound.advanceFrame();
    if (m_interpreter)
        m_interpreter->beginFrame();
    // Frame 0 means the root has shown nothing; that tick only shows its first frame.
    if (m_root->currentFrame() == 0) {
        m_root->runFirstFrame();
    } else {
        // Clips run newest first, the root last, as the players of the time did.
        std::vector<uint64_t> order(m_execList.rbegin(), m_execList.rend());
        for (uint64_t id : order) {
            auto it = m_live.find(id);
            if (it == m_live.end())
                continue;
            static_cast<MovieClip *>(it->second)->runFrame();
        }
        // Ids of objects no longer live are removed after the pass.
        m_execList.erase(std::remove_if(m_execList.begin(), m_execList.end(),
                                        [this](uint64_t id) { return !m_live.count(id); }),
                         m_execList.end());
    }
    // Clips scripts make from here on hear their first enterFrame next tick.
    const size_t clipsBeforeScripts = m_execList.size();
    // Frame scripts queued by the pass run before enterFrame handlers.
    runQueuedActions();
    if (scriptsEnabled() && m_clock.running()) {
        runEnterFrameHandlers(clipsBeforeScripts);
        m_interpreter->runTimers();
        runTickTasks();
        runQueuedActions();
        // Finished loads can queue handlers, so the queues are drained once more.
        m_interpreter->finishLoads();
        runQueuedActions();
    }
    freeRetired();
    // The Sound part is set to the decoded cache size and checked against the limit.
    m_budget.set(MemoryBudget::Sound, m_sound.cachedBytes());
    m_budget.charge(MemoryBudget::Sound, 0, "decoded sound");
    // A removed clip's stream sound ends with it.
    m_sound.retainStreams([this](uint64_t id) { return isAlive(id); });
    // No host takes the sound: the frame's share passes here, where a host
    // with output would mix it.
    if (!m_soundEnabled)
        m_sound.skipPending();
}

void Player::runEnterFrameHandlers(size_t clipCount)
{
    // Only the first clipCount ids are called, newest first: with ids [p, q, r, s] and clipCount
    // 3, the order is r, q, p and s waits a tick.
    const auto end = m_execList.begin() + std::min(clipCount, m_execList.size());
    std::vector<uint64_t> order(std::make_reverse_iterator(end), m_execList.rend());
    for (uint64_t id : order) {
        auto it = m_live.find(id);
        // Checked for each clip since a handler can halt scripts, quit the movie or use up the
        // clock.
        if (it == m_live.end() || !scriptsEnabled() || m_quit || !m_clock.running())
            continue;
        if (m_interpreter->hasMethod(it->second, QStringLiteral("onEnterFrame")))
            m_interpreter->callMethod(it->second, QStringLiteral("onEnterFrame"));
    }
}

void Player::play()
{
    if (m_root)
        m_root->play();
}

void Player::stop()
{
    if (m_root)
        m_root->stop();
}

bool Player::isPlaying() const
{
    return m_root && !m_quit && m_root->playing();
}

void Player::gotoFrame(int frame)
{
    if (!m_root || hasError())
        return;
    m_clock.startTick();
    guarded([&] {
        // The host's seek runs on the clock like a tick, with play false, and its queued scripts
        // run at once.
        m_root->gotoFrame(frame, false);
        runQueuedActions();
    });
    m_clock.endTick();
    freeRetired();
    // No time passes outside a tick: the stream sound of the frame jumped to
    // is not heard, so the next tick's frame is heard with that frame.
    m_sound.dropStreamSound();
}

int Player::currentFrame() const
{
    return m_root ? m_root->currentFrame() : 0;
}

int Player::totalFrames() const
{
    return m_root ? m_root->totalFrames() : 0;
}

double Player::frameRate() const
{
    // !(rate > 0) also catches NaN; such movies run at 12 frames per second.
    if (!m_movie || !(m_movie->frameRate > 0))
        return 12;
    return m_movie->frameRate;
}

Rect Player::stageRect() const
{
    return m_movie ? m_movie->frameSize : Rect{};
}

Rgba Player::backgroundColor() const
{
    if (m_backgroundOverride)
        return *m_backgroundOverride;
    if (m_movie && m_movie->backgroundColor)
        return *m_movie->backgroundColor;
    return Rgba{255, 255, 255, 255};
}

RenderList Player::renderList() const
{
    RenderList list;
    list.background = backgroundColor();
    list.movie = m_movie.get();
    if (m_root && !hasError()) {
        buildRenderList(*m_root, m_serial, list);
        for (const auto &[n, level] : m_levels)
            buildRenderList(*level, m_serial, list);
    }
    return list;
}

Matrix Player::showAllMatrix(int width, int height) const
{
    Matrix m;
    const Rect stage = stageRect();
    // The stage is in twips, twenty per pixel.
    const double sw = stage.width() / 20.0, sh = stage.height() / 20.0;
    if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0) {
        // An empty stage or target gives a plain twips-to-pixels matrix.
        m.a = m.d = 1 / 20.0;
        return m;
    }
    // The stage is scaled to fit whole and centered: a 550x400 pixel stage in a 1100x600 image
    // gives s = min(2, 1.5) = 1.5, a = d = 0.075, and 275 spare pixels split as tx = 137.5 less
    // xMin times a.
    const double s = std::min(width / sw, height / sh);
    m.a = m.d = s / 20.0;
    m.tx = (width - sw * s) / 2 - stage.xMin * m.a;
    m.ty = (height - sh * s) / 2 - stage.yMin * m.d;
    return m;
}

void Player::render(QImage &target)
{
    if (target.isNull())
        return;
    render(target, showAllMatrix(target.width(), target.height()));
}

void Player::render(QImage &target, const Matrix &stageToDevice)
{
    if (target.isNull())
        return;
    if (target.format() != QImage::Format_ARGB32_Premultiplied)
        target = target.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    try {
        m_renderer.render(renderList(), stageToDevice, target);
    } catch (const std::bad_alloc &) {
        // Drawing takes no part of the budget; a frame too large to draw
        // shows the background and the movie goes on.
        m_renderer.clearCache();
        noteProblem(QStringLiteral("a frame needed more memory than the machine has to draw"));
        const Rgba bg = backgroundColor();
        target.fill(QColor(bg.r, bg.g, bg.b, bg.a));
    }
}

QRegion Player::renderChanges(QImage &target, const Matrix &stageToDevice)
{
    if (target.isNull())
        return QRegion();
    try {
        return m_renderer.renderChanges(renderList(), stageToDevice, target);
    } catch (const std::bad_alloc &) {
        // Forgetting the frame makes the next renderChanges redraw everything; the whole target is
        // reported changed.
        m_renderer.forgetFrame();
        render(target, stageToDevice); // says what happened and shows the background
        return QRegion(target.rect());
    }
}

QStringList Player::takeTraceLines()
{
    QStringList out;
    // The swap hands over all lines and leaves the buffer empty.
    out.swap(m_trace);
    m_traceChars = 0;
    return out;
}

QString Player::variableText(DisplayObject *owner, const QString &variable)
{
    if (!m_interpreter || !owner)
        return QString();
    // The variable is read on the owner's parent clip when it has one, else on the owner;
    // undefined gives an empty string.
    avm1::Clip *scope = owner->parentClip ? static_cast<avm1::Clip *>(owner->parentClip)
                                           : static_cast<avm1::Clip *>(owner);
    const avm1::Value v = m_interpreter->getVariable(scope, variable);
    if (v.isUndefined())
        return QString();
    return m_interpreter->toDisplayString(v);
}

void Player::setVariableText(DisplayObject *owner, const QString &variable, const QString &text)
{
    if (!m_interpreter || !owner)
        return;
    avm1::Clip *scope = owner->parentClip ? static_cast<avm1::Clip *>(owner->parentClip)
                                           : static_cast<avm1::Clip *>(owner);
    m_interpreter->setVariable(scope, variable, avm1::Value(text));
}

// ---------------------------------------------------------------- sound

bool Player::hasSound() const
{
    if (!m_movie)
        return false;
    // Only the main movie is looked at: its stream sound, any sound character, or any sprite with
    // stream sound.
    if (m_movie->streamHead)
        return true;
    for (const auto &[id, c] : m_movie->dictionary)
        if (c->kind == CharacterDef::Sound || (c->kind == CharacterDef::Sprite && c->sprite &&
                                               c->sprite->streamHead))
            return true;
    return false;
}

void Player::startSound(const StartSound &start, DisplayObject *owner)
{
    // The sound is looked up in the owner's movie, or the main movie when the owner has none.
    const Movie *movie = owner && owner->source() ? &owner->source()->movie() : m_movie.get();
    if (!movie)
        return;
    uint16_t id = start.soundId;
    if (!start.className.isEmpty()) {
        // StartSound2 names the sound by the class its SymbolClass tag gave it.
        auto it = movie->exports.find(start.className);
        if (it == movie->exports.end())
            return;
        // A class name replaces the id; an unknown name, id or non-sound character starts nothing.
        id = it->second;
    }
    const CharacterDef *c = movie->character(id);
    if (!c || c->kind != CharacterDef::Sound || !c->sound)
        return;
    m_sound.startSound(id, *c->sound, start.info, soundOwners(owner));
}

void Player::soundFrameEntered(MovieClip *clip, int frame, const Frame &f)
{
    if (!m_movie || !clip)
        return;
    const std::optional<SoundStreamHead> *head = nullptr;
    // A movie root uses its movie's stream head, a sprite the head of its own definition; without
    // one nothing streams.
    if (clip->isMovieRoot())
        head = clip->source() ? &clip->source()->movie().streamHead : nullptr;
    else if (const CharacterDef *c = clip->character(); c && c->sprite)
        head = &c->sprite->streamHead;
    if (!head || !*head)
        return;
    m_sound.streamFrame(clip->instanceId(), **head, frame, f.soundStreamBlock, soundOwners(clip));
}

std::vector<uint64_t> Player::soundOwners(avm1::Clip *clip)
{
    std::vector<uint64_t> owners;
    // Ids from the clip up through its parents, at most 1000.
    for (auto *o = dynamic_cast<DisplayObject *>(clip); o && owners.size() < 1000; o = o->parentClip)
        owners.push_back(o->instanceId());
    return owners;
}

const SoundDef *Player::exportedSound(const QString &name, uint16_t *id)
{
    if (!m_movie || name.isEmpty())
        return nullptr;
    // Linkage names match exactly first, then regardless of case, as the
    // names of older movies were looked up.
    const std::pair<const QString, uint16_t> *found = nullptr;
    // Only the main movie is searched; an exact name wins, otherwise the first case-insensitive
    // match in map order.
    for (const auto &entry : m_movie->exports) {
        if (entry.first == name) {
            found = &entry;
            break;
        }
        if (!found && entry.first.compare(name, Qt::CaseInsensitive) == 0)
            found = &entry;
    }
    const CharacterDef *c = found ? m_movie->character(found->second) : nullptr;
    if (!c || c->kind != CharacterDef::Sound || !c->sound)
        return nullptr;
    // The id is written only when a sound is found.
    if (id)
        *id = found->second;
    return c->sound.get();
}

void Player::stopSounds()
{
    m_sound.stopAll();
}

// ---------------------------------------------------------------- avm1::Host

void Player::addTickTask(std::function<bool()> task)
{
    // Empty functions are not kept.
    if (task)
        m_tickTasks.push_back(std::move(task));
}

void Player::runTickTasks()
{
    // A task may add tasks (a status handler that plays another stream):
    // those run from the next tick on, after the ones already there.
    std::vector<std::function<bool()>> tasks;
    // Swapping empties m_tickTasks, so tasks added while these run collect there and are appended
    // after the kept ones.
    tasks.swap(m_tickTasks);
    std::vector<std::function<bool()>> kept;
    for (std::function<bool()> &task : tasks)
        if (!m_quit && task())
            kept.push_back(std::move(task));
    for (std::function<bool()> &task : m_tickTasks)
        kept.push_back(std::move(task));
    m_tickTasks = std::move(kept);
}

int Player::swfVersion() const
{
    return m_movie ? m_movie->version : 0;
}

avm1::Clip *Player::level(int n)
{
    // Level 0 is the root; other levels come from m_levels, or nullptr when none is loaded there.
    if (n == 0)
        return m_root.get();
    auto it = m_levels.find(n);
    return it == m_levels.end() ? nullptr : it->second.get();
}

void Player::trace(const QString &line)
{
    m_trace.append(line);
    m_traceChars += line.size();
    // The size > 1 test keeps the newest line even when it alone passes the character cap; onTrace
    // still sees every line.
    while (m_trace.size() > 1 && (m_trace.size() > kMaxTraceLines || m_traceChars > kMaxTraceChars)) {
        m_traceChars -= m_trace.front().size();
        m_trace.removeFirst();
        ++m_droppedTrace;
    }
    if (onTrace)
        onTrace(line);
}

void Player::getUrl(const QString &url, const QString &target, int method)
{
    // A full list drops its oldest request; url and target are cut to 4096 characters.
    if (m_urlRequests.size() >= kMaxUrlRequests) {
        m_urlRequests.erase(m_urlRequests.begin());
        ++m_droppedUrls;
    }
    m_urlRequests.push_back({url.left(4096), target.left(4096), method});
    // fscommand("quit") ends the movie for good: nothing runs or advances after it.
    if (url.startsWith(QLatin1String("fscommand:"), Qt::CaseInsensitive) &&
        url.mid(10).compare(QLatin1String("quit"), Qt::CaseInsensitive) == 0)
        m_quit = true;
}

double Player::timerMs() const
{
    // Time as the frames count it: reproducible, and a movie that cannot keep
    // its frame rate slows down evenly instead of skipping its scripted timing.
    return m_ticks * 1000.0 / frameRate();
}

namespace {
// The fixed clock of deterministic runs: 2001-02-03 04:05:06 at UTC+05:45.
constexpr int kFixedZoneSeconds = (5 * 60 + 45) * 60;
// Subtracting the zone offset makes UTC plus kFixedZoneSeconds read the wall-clock time named
// above.
constexpr double kFixedNowMs = 981173106000.0 - kFixedZoneSeconds * 1000.0;
} // namespace

double Player::dateNowMs() const
{
    return m_deterministic ? kFixedNowMs : Host::dateNowMs();
}

int Player::utcOffsetSeconds(double utcMs) const
{
    return m_deterministic ? kFixedZoneSeconds : Host::utcOffsetSeconds(utcMs);
}

void Player::scriptWarning(const QString &text)
{
    // Warnings reach the trace only in deterministic runs; otherwise they are dropped.
    if (m_deterministic)
        trace(QStringLiteral("Warning: ") + text);
}

QImage Player::exportedBitmap(const QString &name)
{
    if (!m_movie)
        return {};
    // Names match regardless of case, the first in map order; a match that is not a bitmap gives
    // an empty image.
    for (const auto &[n, id] : m_movie->exports)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            const CharacterDef *c = m_movie->character(id);
            return c && c->bitmap ? c->bitmap->image : QImage();
        }
    return {};
}

QImage Player::loadImage(const QString &url)
{
    // Only pictures beside the movie, by a plain relative name: no other
    // folders, no absolute paths, no network.
    const QString path = fileBesideMovie(m_url, url);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A picture larger than what the budget leaves is not read at all.
    const qint64 roomPixels = (m_budget.limit() - m_budget.used()) / 4;
    return readPicture(file, std::clamp<qint64>(roomPixels, 1, kMaxPicturePixels));
}

bool Player::loadData(const QString &url, QByteArray &out)
{
    const qint64 room = m_budget.limit() - m_budget.used();
    // A quarter of the room left, in bytes: 8 MB free allows a 2 MB file, capped at
    // kMaxDataFileBytes and at least 0.
    return readBesideMovie(m_url, url, std::clamp<qint64>(room / 4, 0, kMaxDataFileBytes), out);
}

double Player::random()
{
    // Three xor-shift steps advance the state; the state without its low 8 bits, divided by 2^24,
    // gives the result.
    m_randomState ^= m_randomState << 13;
    m_randomState ^= m_randomState >> 17;
    m_randomState ^= m_randomState << 5;
    return (m_randomState >> 8) / double(1u << 24);
}

} // namespace flash
