// A guard that keeps a full-screen program dismissable whatever its main
// thread is doing. On a thread of its own, with its own connection to the X
// display, it looks at the pointer, the mouse buttons and the keyboard every
// few milliseconds. Input that the rule accepts raises a flag the busy work can
// poll (so it gives way), and if the program has not ended a short grace
// period later, the guard ends the process itself.
#pragma once

#include <QPoint>
#include <Qt>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// One piece of input as the guard saw it on the display.
struct WatchedInput {
    enum Kind { Move, ButtonDown, KeyDown };
    Kind kind = Move;
    QPoint pointer;       // root-window position now
    QPoint startPointer;  // root-window position when watching began
    Qt::MouseButton button = Qt::NoButton;
    // Qt::Key_Alt, Qt::Key_AltGr and the function keys by their Qt codes;
    // any other key as Qt::Key_unknown.
    int key = 0;
    Qt::KeyboardModifiers modifiers;
};

class InputWatchdog {
public:
    // Decides, on the guard's thread, whether this input ends the program.
    using Rule = std::function<bool(const WatchedInput &)>;

    // `graceMs`: how long the program may take to end by itself after the
    // rule said so. `hardExit` off (tests) only raises the flag.
    explicit InputWatchdog(Rule rule, int graceMs = 500, bool hardExit = true);
    ~InputWatchdog();
    InputWatchdog(const InputWatchdog &) = delete;
    InputWatchdog &operator=(const InputWatchdog &) = delete;

    // Opens the display named by DISPLAY and starts watching; false when no
    // display can be opened (nothing is watched then).
    bool start();
    void stop();
    bool running() const { return m_thread.joinable(); }

    // Input that ends the program has been seen. Safe from any thread.
    bool exitRequested() const { return m_exitRequested.load(std::memory_order_relaxed); }

private:
    void run(void *connection);

    Rule m_rule;
    int m_graceMs;
    bool m_hardExit;
    std::atomic<bool> m_exitRequested{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace platform
