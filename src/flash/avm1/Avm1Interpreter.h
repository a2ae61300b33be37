// The ActionScript 1/2 interpreter: runs action blocks against the display
// list the host offers (Avm1Host.h).
//
// Use: one Interpreter per player. The timeline calls run() for frame actions,
// DoInitAction blocks, clip event actions and button actions, in the order the
// player defines; callMethod() for event handler functions (onEnterFrame...);
// runTimers() once per frame for setInterval. Garbage is collected after each
// outermost run.
#pragma once

#include "Avm1Host.h"
#include "Avm1Object.h"
#include "Avm1Value.h"
#include "Limits.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <array>
#include <vector>

namespace flash::avm1 {

std::optional<Rect> dragBounds(double left, double top, double right, double bottom);

class Interpreter {
public:
    explicit Interpreter(Host &host);
    ~Interpreter();
    Interpreter(const Interpreter &) = delete;
    Interpreter &operator=(const Interpreter &) = delete;

    // ---------------------------------------------------------------- for the player
    // Runs one action block with `clip` as this and as the target.
    void run(const QByteArray &code, Clip *clip);
    // Calls the function stored under `name` on the clip (its own variables or
    // its prototype chain). False when there is no such function.
    bool callMethod(Clip *clip, const QString &name, const std::vector<Value> &args = {});
    bool hasMethod(Clip *clip, const QString &name);
    // The same for a script object that is no clip (NetStream's onStatus...).
    bool callObjectMethod(Object *object, const QString &name, const std::vector<Value> &args = {});
    // Fires the setInterval/setTimeout callbacks that are due at host.timerMs().
    void runTimers();
    // Once the frame's scripts have run: the loads of this frame end (the
    // loaded movies' first frames have run by then).
    void finishLoads();
    // Called at the start of every tick: values the previous tick's blocks
    // left on the shared stack are not visible to the next one.
    void beginFrame();
    // Variables named by a path ("score", "_root.hud:score", "a/b:c"), resolved
    // from `scope`; used for text fields bound to a variable.
    Value getVariable(Clip *scope, const QString &path);
    void setVariable(Clip *scope, const QString &path, const Value &value);
    QString toDisplayString(const Value &v); // as trace() prints it
    // A frame given as text: "label", "12", or a path with a frame
    // ("/clip:5", "_root:intro"), the path resolved from `clip`.
    void gotoFrameText(Clip *clip, const QString &frame, bool play, int bias = 0);

    // ActionScript 2 classes linked to symbols (Avm1Classes.cpp).
    // Object.registerClass: binds a linkage name to a constructor; null or
    // undefined removes the binding. False without a name or for a constructor
    // of any other kind.
    bool registerClass(const QString &linkageName, const Value &constructor);
    // The class registered for the clip's symbol, or nullptr.
    Object *classOf(Clip *clip);
    // Makes a new clip what its symbol's class says: its script object takes the
    // class's prototype, initObject's properties are copied onto it, `events`
    // (its construct and initialize clip actions) run, then the constructor runs
    // on it. Without a class only the copy and the events happen.
    void constructClip(Clip *clip, Object *initObject, const std::vector<QByteArray> &events = {});
    // Calls a function from outside any script (as event handlers are called):
    // an uncaught throw ends it quietly. Inside a script it reaches the caller.
    Value callGuarded(const Value &function, Object *thisObject, const std::vector<Value> &args = {});

    // After a recursion overflow the player stops running scripts for good, as
    // the reference player does.
    bool halted() const { return m_halted; }
    void setActionLimit(long long n) { m_actionLimit = n; }
    // The player's tick clock and memory budget; without them scripts run
    // against the action limit only.
    void setLimits(ScriptClock *clock, MemoryBudget *budget)
    {
        m_clock = clock;
        m_budget = budget;
    }
    // No script may start now: halted for good, or this tick's time is over.
    bool blocked() const { return m_halted || (m_clock && !m_clock->running()); }
    // Native work that may take long charges what it touches (bytes, pixels,
    // in ScriptClock units). When the tick's time is up or the host
    // interrupts, the running scripts end here.
    void chargeWork(int64_t units);
    // Work that makes a new value of this many bytes (a string, an array):
    // charged as work and noted as an allocation.
    void chargeBytes(int64_t bytes);
    // a + b, charged, and cut at the longest string a script may make.
    QString concatStrings(const QString &a, const QString &b);
    // Native work that makes a large value says how large. Every so often the
    // script side's memory is measured and held against the budget.
    void noteAllocation(int64_t bytes);
    // The memory script values hold now (objects, arrays, strings, bitmaps).
    int64_t measureMemory() const;
    void collectGarbage();
    size_t objectCount() const { return m_heap.size(); }

    // ---------------------------------------------------------------- for built-ins
    Host &host() { return m_host; }
    int swfVersion() const { return m_version; }
    bool caseSensitive() const { return m_version >= 7; }

    template <typename T, typename... A>
    T *make(A &&...args)
    {
        noteAllocation(kObjectBytes);
        auto *o = new T(std::forward<A>(args)...);
        o->caseSensitive = caseSensitive();
        o->hidden = hiddenFlags(m_version);
        m_heap.push_back(o);
        return o;
    }
    Object *newObject();
    ArrayObject *newArray(std::vector<Value> elements = {});
    FunctionObject *newNative(const NativeFunction &fn, int length = 0);
    Object *global() const { return m_global; }
    ClipObject *objectFor(Clip *clip);
    Clip *clipOf(const Value &v);        // the live clip a value refers to, or nullptr
    Clip *clipOfObject(Object *o);

    double toNumber(const Value &v);
    QString toString(const Value &v);
    bool toBool(const Value &v) const;
    Value toPrimitive(const Value &v, bool preferString = false);
    Object *toObject(const Value &v); // boxes primitives; nullptr for undefined/null
    QString typeOf(const Value &v);
    bool looseEquals(const Value &a, const Value &b);
    bool strictEquals(const Value &a, const Value &b) const;

    Value getMember(const Value &object, const QString &name);
    void setMember(Object *object, const QString &name, const Value &value);
    bool deleteMember(Object *object, const QString &name);
    bool hasProperty(Object *object, const QString &name);
    Value call(const Value &function, Object *thisObject, const std::vector<Value> &args);
    Value construct(const Value &constructor, const std::vector<Value> &args);
    Value callMethodOf(const Value &object, const QString &name, const std::vector<Value> &args);
    std::vector<QString> enumerableKeys(Object *o);
    bool isInstanceOf(Object *o, Object *constructor);

    QString clipPath(Clip *clip) const;      // "_level0.a.b"
    Clip *parentOf(Clip *clip) const;       // what _parent names
    QString clipSlashPath(Clip *clip) const; // "/a/b"
    Clip *resolveTarget(Clip *base, const QString &path);
    Value resolvePath(Object *start, Clip *root, const QString &path);
    Value pathStep(const Value &from, const QString &name);
    bool holds(Object *o, const QString &name);
    Clip *rootOf(Clip *clip) const;

    struct Protos {
        Object *object = nullptr, *function = nullptr, *array = nullptr, *string = nullptr,
               *number = nullptr, *boolean = nullptr, *movieClip = nullptr, *button = nullptr,
               *textField = nullptr, *date = nullptr, *error = nullptr, *video = nullptr,
               *xmlNode = nullptr, *broadcaster = nullptr;
    } protos;

    struct Timer {
        int id = 0;
        Value function;       // function, or an object whose method is named
        QString method;
        Object *thisObject = nullptr;
        std::vector<Value> args;
        double interval = 0, next = 0;
        bool repeat = true;
    };
    std::map<int, Timer> timers;
    int nextTimerId = 1;

    // Pictures asked for by loadMovie or MovieClipLoader.loadClip: read at the
    // next frame, their listeners told over this frame and the next.
    struct PendingLoad {
        Value loader;             // the MovieClipLoader, or undefined
        Object *target = nullptr; // the clip's script object
        QString url;
        int step = 0;             // 0 asked for, 1 read this frame, 2 its first frame runs, 3 cancelled
        int level = -1;           // a level to load into, when target is null
    };
    std::vector<PendingLoad> pendingLoads;
    // Data files asked for by XML.load, LoadVars.load and loadVariables: read
    // between frames, then `done` is given the bytes (nullptr: unreadable).
    struct DataLoad {
        Object *owner = nullptr;
        QString url;
        std::function<void(Interpreter &, Object *owner, const QByteArray *data)> done;
    };
    std::vector<DataLoad> dataLoads;
    // Objects native work still reports to (a Sound whose sound plays): kept
    // through garbage collection until it lets them go.
    std::set<Object *> keptAlive;

    // Object.registerClass bindings; keys lower case before SWF 7.
    std::map<QString, Object *> registeredClasses;

    // Quality settings kept for the _quality/_highquality/_focusrect/_soundbuftime properties.
    QString quality = QStringLiteral("HIGH");
    double focusRect = 1, soundBufTime = 5;

private:
    struct Activation;
    enum class Flow { Normal, Return, Jump, Abort };
    struct Result { Flow flow; int pc; };

    Result execute(Activation &act, int pc, int end);
    static bool endsRemovedScript(uint8_t code);
    bool isRemoved(Clip *clip) const;
    // One action of execute; each handler runs a group of related actions.
    struct Step;
    enum class Go : uint8_t { Next, Jumped, Exit };
    using ActionHandler = Go (Interpreter::*)(Step &);
    static const std::array<ActionHandler, 256> &actionTable();
    Go branchTo(Step &s, int target);
    size_t popCount();
    std::vector<Value> popArgs(size_t n);
    Go unknownAction(Step &s);
    Go timelineAction(Step &s);
    int waitedFrame(Clip *clip, const Value &frame);
    static bool frameLoaded(Clip *clip, int frame);
    static void skipActions(Step &s, int count);
    Go setTargetAction(Step &s);
    Go callFrameAction(Step &s);
    Go arithmeticAction(Step &s);
    Go numberAction(Step &s);
    Go compareAction(Step &s);
    Go stringAction(Step &s);
    Go pushAction(Step &s);
    Go stackAction(Step &s);
    Go variableAction(Step &s);
    Go objectAction(Step &s);
    Go callAction(Step &s);
    Go defineFunctionAction(Step &s);
    Go classesAction(Step &s);
    Go withAction(Step &s);
    Go tryThrowAction(Step &s);
    Go branchAction(Step &s);
    Go clipAction(Step &s);
    Go hostAction(Step &s);
    Value callScript(FunctionObject *fn, Object *thisObject, const std::vector<Value> &args,
                     Object *superProto);
    Value callSuper(SuperObject *sup, const std::vector<Value> &args);
    void runBlock(const QByteArray &code, Clip *clip, Object *thisObject);
    // A throw no script caught, told to the host as the debugging player logs it.
    void warnUncaught(const Value &thrown);

    // setMember once any watcher has had its say.
    void storeMember(Object *o, const QString &name, const Value &value);
    Value pop();
    void push(const Value &v);
    // Pops the right operand, then the left; converts the left one first.
    std::pair<double, double> numbers(bool leftFirst);

    Value getVariableIn(Activation &act, const QString &name);
    void setVariableIn(Activation &act, const QString &name, const Value &value);
    Clip *targetFromPath(Activation &act, const QString &path);
    Value lookupScope(Activation &act, const QString &name, bool *found);
    Clip *targetFor(Activation &act, const Value &target);
    Value clipProperty(Clip *clip, int index);
    void setClipProperty(Clip *clip, int index, const Value &v);
    bool clipMember(Clip *clip, const QString &name, Value *out);
    bool clipReference(Clip *clip, const QString &name, Value *out);
    bool setClipMember(Clip *clip, const QString &name, const Value &v);
    void gotoFrame2(Activation &act, const Value &frame, bool play, int bias);
    void checkBudget();
    void clockStopped();
    // safePoint: between scripts, where garbage may be collected.
    void checkMemory(int64_t upcoming, bool safePoint);
    // Called when an outermost script is over: garbage, and a memory check
    // that a nested script asked for.
    void endOutermost();
    bool outermost() const { return m_activations.empty() && m_nesting == 0; }
    static constexpr int64_t kObjectBytes = 160;
    Value fromBool(bool b) const;
    bool lessThan(const Value &a, const Value &b, bool *undefinedResult);

    void installBuiltins();

    Host &m_host;
    int m_version = 6;
    Object *m_global = nullptr;
    std::vector<Object *> m_heap;
    std::vector<Value> m_stack; // shared across blocks, as the reference player keeps it
    std::vector<Activation *> m_activations;
    int m_depth = 0;       // nested script function calls
    int m_nesting = 0;     // C++ recursion of any kind (with, try, calls, conversions)
    long long m_actions = 0;
    long long m_actionLimit = 1000000;
    bool m_halted = false;
    size_t m_heapAtLastGc = 0;
    ScriptClock *m_clock = nullptr;
    MemoryBudget *m_budget = nullptr;
    int64_t m_allocated = 0;                  // noted since the last measurement
    int64_t m_measureEvery = 16 << 20;
    bool m_memoryCheckPending = false;
    int64_t m_pendingUpcoming = 0;
    bool m_scriptEndedForMemory = false;

    friend void installBuiltinFunctions(Interpreter &);
};

void installBuiltinFunctions(Interpreter &in);
// A String object holding text.
BoxedObject *boxString(Interpreter &in, const QString &text);
// The Date class (Avm1Date.cpp).
void installDateClass(Interpreter &in);
// Drawing, bitmaps, colours, text formats, loaders and the flash.geom classes
// (Avm1Display.cpp and the files it names in Avm1DisplayParts.h).
void installDisplayBuiltins(Interpreter &in);
// flash.geom.Transform and the display objects' transform property (Avm1Transform.cpp).
void installTransformBuiltins(Interpreter &in);
// flash.filters and the clip properties for filters, blend modes and caching.
void installFilterBuiltins(Interpreter &in);
// Video, NetConnection and NetStream (Avm1NetStream.cpp).
void installVideoBuiltins(Interpreter &in);
// Sound objects (Avm1Sound.cpp).
void installSoundBuiltins(Interpreter &in);
void runPendingLoads(Interpreter &in);
void finishPendingLoads(Interpreter &in);
// "_level7" names level 7 (any case); false for other names.
bool levelNumber(const QString &name, int *level);
// GetURL/GetURL2 that load rather than open: a movie into a level ("_levelN")
// or into a clip (flag 0x40), variables (flag 0x80), or an empty url that
// unloads. Queued for the next frame; false for a url to open in a window.
bool queueUrlLoad(Interpreter &in, Clip *base, const QString &url, const Value &target, int flags);
// AsBroadcaster, Stage, Mouse, Key, Selection and System (Avm1Globals.cpp).
void installGlobalObjects(Interpreter &in);
// Gives target AsBroadcaster's listener methods and an empty _listeners list.
void initializeBroadcaster(Interpreter &in, Object *target);
// ContextMenu and ContextMenuItem (Avm1Menu.cpp).
void installMenuClasses(Interpreter &in);
// flash.external.ExternalInterface and PrintJob (Avm1Platform.cpp).
void installPlatformClasses(Interpreter &in);
// ASnative and ASSetNative, once every built-in is in place (Avm1Natives.cpp).
void installNativeTable(Interpreter &in);
// XML, XMLNode and LoadVars (Avm1Xml.cpp).
void installXmlBuiltins(Interpreter &in);
// Sets target's variables from "a=1&b=two" text (URL-encoded), as loaded
// variables arrive.
void decodeVariables(Interpreter &in, Object *target, const QString &text);
// Finishes the data loads asked for so far (Interpreter::dataLoads).
void runDataLoads(Interpreter &in);

} // namespace flash::avm1
