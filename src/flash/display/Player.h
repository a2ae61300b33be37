// The headless player: one loaded movie, its display list, the clock's tick
// and the ActionScript host. The widget and the command-line renderer are thin
// layers over it.
#pragma once

#include "Avm1Host.h"
#include "Limits.h"
#include "MovieSource.h"
#include "RenderCommands.h"
#include "Renderer.h"
#include "SoundEngine.h"
#include "SwfModel.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

namespace flash {

class DisplayObject;
class MovieClip;
class Timeline;

namespace avm1 { class Interpreter; }

// A GetURL or fscommand a movie asked for: recorded, never opened.
struct UrlRequest {
    QString url;
    QString target;
    int method = 0;
};

class Player : public avm1::Host {
public:
    Player();
    ~Player() override;
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    // Loading replaces the current movie. Nothing runs until the first tick.
    // A file that cannot be played leaves the player with an error (hasError).
    bool loadFile(const QString &path, QString *error = nullptr);
    void loadMovie(std::shared_ptr<const Movie> movie);
    void unload();
    // Starts the loaded movie over from its first frame, as loading the same
    // file again would, from the copy already read. What is drawn from its
    // definitions stays cached, so a first frame like the one on the target
    // draws nothing there (see renderChanges).
    void restart();
    bool isLoaded() const { return bool(m_movie); }
    // The movie has shown its only frame and holds nothing that could change
    // it: no scripts, sound, video or buttons, no clip of more than one
    // frame. Further ticks leave the picture as it is.
    bool isStill() const { return m_still && m_ticks > 0 && m_root && !hasError(); }
    const Movie *movie() const { return m_movie.get(); }

    // ---- what a movie may take
    // The movie was ended: it needed more memory than allowed, could not be
    // read, or failed otherwise. After that tick() does nothing and only the
    // background is drawn. Nothing throws out of the player.
    bool hasError() const { return !m_error.isEmpty(); }
    QString errorText() const { return m_error; }
    // What the player stopped while the movie went on (scripts that ran too
    // long, clips nested too deep...), each said once.
    QStringList problems() const { return m_problems; }
    // All scripts of one tick share this much time. Past it the movie's
    // scripts are stopped for good; its timeline goes on.
    void setScriptTimeLimit(int ms) { m_clock.setLimitMs(ms); }
    int scriptTimeLimit() const { return m_clock.limitMs(); }
    // Polled along with that deadline (at least every few milliseconds of
    // script work). When it returns true the rest of this tick's scripts are
    // dropped and tick() returns soon; later ticks run normally. Loading a
    // file asks it too: true there fails the load ("loading was interrupted").
    void setInterruptCheck(std::function<bool()> check) { m_clock.setInterruptCheck(std::move(check)); }
    // The memory one movie may use (estimated): its parsed form, script values,
    // bitmaps, decoded sound and display objects. Over it, the movie is ended.
    void setMemoryBudget(qint64 bytes) { m_budget.setLimit(bytes); }
    qint64 memoryBudget() const { return m_budget.limit(); }
    qint64 memoryUsed() const { return m_budget.used(); }
    MemoryBudget &budget() { return m_budget; }
    // Says what was stopped, once per text.
    void noteProblem(const QString &text);
    // Whether an object of this character may go into container: not deeper
    // than kMaxDisplayNesting, and (for timeline placements, which repeat
    // unconditionally) no symbol inside an instance of itself.
    bool mayNest(const DisplayObject *container, uint16_t characterId, bool byTimeline);

    // Reproducible script runs, for comparing a movie's trace with a recording:
    // new Date() is always 2001-02-03 04:05:06 local time in a zone of UTC+05:45
    // without daylight saving, and script warnings (an uncaught exception) are
    // traced as "Warning: ..." lines, as the debugging player logs them. Off
    // by default: the clock and zone are the machine's. getTimer() and the
    // interval timers count frames either way.
    void setDeterministic(bool on) { m_deterministic = on; }
    bool deterministic() const { return m_deterministic; }

    // With loop on, the root starts again after its last frame; off, it stops there.
    void setLoop(bool loop) { m_loop = loop; }
    bool loop() const { return m_loop; }

    // One frame of the clock: every clip advances, then the queued scripts run.
    // The first tick after loading shows frame 1.
    void tick();
    void play();
    void stop();
    bool isPlaying() const;
    bool hasQuit() const { return m_quit; }
    // 1-based root frame; clamps; the playhead stays there until play().
    void gotoFrame(int frame);
    int currentFrame() const;   // 0 before the first tick
    int totalFrames() const;    // 0 without a movie
    double frameRate() const;   // frames per second; 12 without a movie
    Rect stageRect() const;     // twips

    // Drawing. The background is the movie's unless overridden.
    void setBackgroundOverride(std::optional<Rgba> color) { m_backgroundOverride = color; }
    Rgba backgroundColor() const;
    RenderList renderList() const;
    // Maps the stage into a w x h device area: whole stage in view, aspect kept, centred.
    Matrix showAllMatrix(int width, int height) const;
    // Draws the current frame into target (keeps its size), stage shown whole.
    void render(QImage &target);
    // The same with a device matrix of the host's.
    void render(QImage &target, const Matrix &stageToDevice);
    // Draws only what changed since the last renderChanges into the same,
    // untouched target (see Renderer::renderChanges); returns the area drawn.
    QRegion renderChanges(QImage &target, const Matrix &stageToDevice);
    Renderer &renderer() { return m_renderer; }

    // Sound. Off by default: a host that plays or records sound turns it on
    // (before loading or at any time; sounds started while it was off stay
    // silent). Every tick makes one frame's worth of 44.1 kHz stereo due;
    // the host takes it with mixSound, so the timeline is the clock and the
    // sound follows it. A host that keeps time by its sound device ticks as
    // often as the device takes frames (and draws only the last). Off, the
    // sounds still run their course unheard, each tick letting its share
    // pass, so scripts see the same positions and ends either way.
    void setSoundEnabled(bool on)
    {
        m_soundEnabled = on;
        m_sound.setOutput(on);
    }
    bool soundEnabled() const { return m_soundEnabled; }
    // The movie defines sounds or a stream sound.
    bool hasSound() const;
    int64_t soundFramesPending() const { return m_sound.pendingFrames(); }
    // Mixes `frames` output frames (interleaved left, right) into out.
    void mixSound(int16_t *out, int frames) { m_sound.mix(out, frames); }
    SoundEngine &sound() { return m_sound; }

    // Input the host forwards. The pointer is given in stage pixels (the
    // host maps its device position back through its stage matrix); presses
    // and releases are of the primary button. Buttons and clips with mouse
    // handlers change state and run their actions at once, then every clip's
    // mouse events and the Mouse listeners. Keys use the movie's key codes
    // (Key.LEFT...) and the character typed (0 for none).
    void mouseMove(double x, double y);
    void mouseDown();
    void mouseUp();
    void keyDown(int keyCode, int charCode);
    void keyUp(int keyCode, int charCode);
    // The pointer in stage twips, as the last mouseMove left it.
    double mouseX() const { return m_mouse.x; }
    double mouseY() const { return m_mouse.y; }
    bool mouseButtonDown() const { return m_mouse.down; }

    // What scripts produced.
    // Both lists keep the newest entries; what fell out is counted.
    const QStringList &traceLines() const { return m_trace; }
    qint64 droppedTraceLines() const { return m_droppedTrace; }
    QStringList takeTraceLines();
    const std::vector<UrlRequest> &urlRequests() const { return m_urlRequests; }
    qint64 droppedUrlRequests() const { return m_droppedUrls; }
    // Called for every trace line as it is written (swfrender streams them).
    std::function<void(const QString &)> onTrace;

    // ---- used by the display objects
    const Movie &movieRef() const { return *m_movie; }
    // The main movie: where objects not made from another movie come from.
    const std::shared_ptr<MovieSource> &mainSource() const { return m_main; }
    MovieClip *root() const { return m_root.get(); }
    uint64_t registerObject(DisplayObject *object);
    // Gives a clip, button or text field placed without a name the next
    // "instanceN" name; one count for the whole player.
    void nameUnnamed(DisplayObject &object);
    void registerClip(MovieClip *clip);
    void unregisterObject(DisplayObject *object);
    // Takes an object off the stage: it stops running at once and is freed
    // after the scripts of the current tick.
    void retire(std::unique_ptr<DisplayObject> object);
    bool isAlive(uint64_t id) const { return m_live.count(id) != 0; }
    // A new object of a character of the movie source.
    std::unique_ptr<DisplayObject> instantiate(const std::shared_ptr<MovieSource> &source,
                                               uint16_t characterId);
    void queueActions(MovieClip *target, const QByteArray &code);
    void queueEarlyActions(MovieClip *target, const QByteArray &code);
    void queueInitActions(uint16_t spriteId, MovieClip *target, const QByteArray &code);
    // A placed clip is made an instance of its symbol's class (and its construct
    // and initialize events run) after the init actions of the tick, which may
    // register that class, and before any frame script.
    void queueConstruct(MovieClip *clip);
    // Calls a method of the clip (onLoad) in action order, if it has one by then.
    void queueMethodCall(DisplayObject *clip, const QString &name);
    // A StartSound/StartSound2 tag of a frame the clip entered; the sound
    // belongs to that clip (its Sound objects' volume and pan apply).
    void startSound(const StartSound &start, DisplayObject *owner = nullptr);
    // A clip entered a frame: its stream sound, if its timeline has one, goes on.
    void soundFrameEntered(MovieClip *clip, int frame, const Frame &f);
    // The value a text field bound to this variable shows ("" when unset).
    QString variableText(DisplayObject *owner, const QString &variable);
    void setVariableText(DisplayObject *owner, const QString &variable, const QString &text);
    uint64_t movieSerial() const { return m_serial; }
    bool scriptsEnabled() const;

    // avm1::Host
    int swfVersion() const override;
    avm1::Clip *level(int n) override;
    void trace(const QString &line) override;
    void getUrl(const QString &url, const QString &target, int method) override;
    double timerMs() const override;
    double dateNowMs() const override;
    int utcOffsetSeconds(double utcMs) const override;
    void scriptWarning(const QString &text) override;
    QString movieUrl() const override { return m_url; }
    int stageWidth() const override { return (stageRect().width() + 10) / 20; }
    int stageHeight() const override { return (stageRect().height() + 10) / 20; }
    bool movieUsesNetwork() const override { return m_movie && m_movie->useNetwork; }
    double random() override;
    void addTickTask(std::function<bool()> task) override;
    QImage exportedBitmap(const QString &name) override;
    QImage loadImage(const QString &url) override;
    bool loadData(const QString &url, QByteArray &out) override;
    avm1::LoadOutcome loadMovie(const QString &url, avm1::Clip *target, int level) override;
    void unloadMovie(avm1::Clip *target, int level) override;
    int swfVersionOf(const avm1::Clip *clip) const override;
    QString urlOf(const avm1::Clip *clip) const override;
    double bytesTotalOf(const avm1::Clip *clip) const override;
    void stopSounds() override;
    SoundEngine *soundEngine() override { return &m_sound; }
    std::vector<uint64_t> soundOwners(avm1::Clip *clip) override;
    const SoundDef *exportedSound(const QString &name, uint16_t *id) override;
    void scriptProblem(const QString &text) override { noteProblem(text); }
    void startDrag(avm1::Clip *clip, bool lockCenter, const std::optional<Rect> &bounds) override;
    void stopDrag() override;
    QString dropTarget(avm1::Clip *dragged) override;
    bool keyIsDown(int keyCode) const override { return m_keysDown.count(keyCode) != 0; }
    int lastKeyCode() const override { return m_lastKey; }
    int lastKeyChar() const override { return m_lastChar; }

private:
    // A serial of 0 starts the movie as a new one; the serial it had keeps
    // its drawing caches and the frame drawn last.
    void startMovie(std::shared_ptr<const Movie> movie, uint64_t serial = 0);
    void clearRunState();
    void tickFrame();
    // Ends the movie with this error: everything running is dropped.
    void fail(const QString &error);
    void releaseRunning(bool dropDrawingCaches = true);
    // Runs work at the player's edge: what a movie overruns ends it there.
    template <typename F>
    void guarded(F &&work);
    void runQueuedActions();
    // onEnterFrame of the first clipCount clips of the execution list.
    void runEnterFrameHandlers(size_t clipCount);
    void runTickTasks();
    std::unique_ptr<DisplayObject> instantiateDefinition(MovieSource &source, const CharacterDef *c);

    // Input (PlayerInput.cpp).
    enum class PointerState : uint8_t { Idle, OverUp, OverDown, OutDown };
    // Runs input work as a tick runs its scripts: guarded, queued actions after.
    void runInput(const std::function<void()> &work);
    bool takesMouse(const DisplayObject &object);
    void updatePointer();
    PointerState pointerStateOf(uint64_t id) const;
    void pointerTransition(DisplayObject &object, PointerState from, PointerState to);
    void buttonTransition(DisplayObject &button, uint32_t condition, int soundIndex, PointerState to);
    void mouseEventToClips(uint32_t clipEvent, const QString &method);
    void keyEventToButtons(int keyCode, int charCode);
    void broadcast(const QString &object, const QString &message);
    void followDrag();
    struct Mouse {
        double x = 0, y = 0; // stage twips
        bool down = false;
        uint64_t hover = 0, press = 0; // instance ids; 0 for none
    } m_mouse;
    std::unordered_map<uint64_t, PointerState> m_pointerStates; // objects not idle
    struct Drag {
        uint64_t id = 0;
        double dx = 0, dy = 0; // object origin minus pointer, in its parent's space
        std::optional<Rect> bounds;
    } m_drag;
    std::pair<uint64_t, QString> m_dropped; // the last clip dropped and where
    std::set<int> m_keysDown;
    int m_lastKey = 0, m_lastChar = 0;

    struct QueuedAction {
        uint64_t target;
        QByteArray code;
        enum class Kind : uint8_t { Code, Construct, Method } kind = Kind::Code;
        QString method;
    };
    void runQueued(const QueuedAction &a, DisplayObject *target);

    // Loading other movies (PlayerLoading.cpp).
    bool readLoadable(const QString &url, QByteArray &bytes, avm1::LoadOutcome &outcome);
    std::shared_ptr<MovieSource> parseLoaded(const QString &url, const QByteArray &bytes);
    QImage decodeLoadedPicture(const QByteArray &bytes);
    MovieClip *levelClip(int level, bool create);
    void dropLevel(int level);
    bool mayLoadAnother(avm1::LoadOutcome &outcome);
    static uint64_t newMovieSerial();

    // The first movie sets the stage (size, rate, background) for good.
    std::shared_ptr<const Movie> m_movie;
    QString m_url;
    uint64_t m_serial = 0;
    std::shared_ptr<MovieSource> m_main;
    std::unique_ptr<MovieClip> m_root;
    // Levels above 0, drawn in order over it.
    std::map<int, std::unique_ptr<MovieClip>> m_levels;
    // Movies scripts loaded, while anything of them is on the stage.
    std::vector<std::weak_ptr<MovieSource>> m_loaded;
    int m_loadsThisTick = 0;
    std::unordered_map<uint64_t, DisplayObject *> m_live;
    std::vector<std::unique_ptr<DisplayObject>> m_retired;
    // Retired clips whose unload events are queued: their script objects stay
    // theirs until the retired objects are freed.
    std::unordered_map<uint64_t, DisplayObject *> m_unloading;
    bool queueUnload(DisplayObject *object);
    void freeRetired();
    uint64_t m_nextInstance = 1;
    uint32_t m_nextDefaultName = 1;
    std::deque<QueuedAction> m_initQueue, m_constructQueue, m_actionQueue;
    std::unique_ptr<avm1::Interpreter> m_interpreter;
    bool m_loop = true;
    bool m_deterministic = false;
    std::optional<Rgba> m_backgroundOverride;
    QStringList m_trace;
    std::vector<UrlRequest> m_urlRequests;
    std::vector<uint64_t> m_execList; // movie clips in creation order
    long long m_ticks = 0;
    bool m_still = false; // see isStill
    bool m_quit = false; // the movie asked to quit
    uint32_t m_randomState = 0x2545F491;
    Renderer m_renderer;
    std::vector<std::function<bool()>> m_tickTasks; // see avm1::Host::addTickTask
    SoundEngine m_sound;
    bool m_soundEnabled = false;
    ScriptClock m_clock;
    MemoryBudget m_budget;
    QString m_error;
    QStringList m_problems;
    qint64 m_traceChars = 0, m_droppedTrace = 0, m_droppedUrls = 0;
};

} // namespace flash
