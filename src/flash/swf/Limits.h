// What one movie may take from the machine: time for its scripts, memory,
// and how deep its display list nests. The player owns one of each per movie;
// the interpreter and the native built-ins charge their work against them.
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

namespace flash {

// Display-list nesting the player allows. Real movies stay far below it
// (the conformance corpus nests six levels at most); recursion over the
// display list (drawing, bounds, teardown) is bounded by it.
constexpr int kMaxDisplayNesting = 128;

// Thrown where a movie's memory budget is overrun; the player catches it at
// the edge of a load or a tick and ends that movie.
struct MemoryExceeded {
    QString what;
};

// The one deadline all scripts of a tick share. Work is charged in units of
// roughly a nanosecond; every so often the clock and the host's interrupt
// check are looked at.
class ScriptClock {
public:
    enum class State : uint8_t {
        Running,
        Interrupted, // the host asked: the rest of this tick's scripts are dropped
        Overrun,     // the tick's scripts ran past the deadline
    };

    // Work units (about 1 ns each) charged for common steps.
    static constexpr int64_t kActionUnits = 50;
    static constexpr int64_t kByteUnits = 1;
    static constexpr int64_t kPixelUnits = 4;

    void setLimitMs(int ms) { m_limitMs = ms > 0 ? ms : 1; }
    int limitMs() const { return m_limitMs; }
    void setInterruptCheck(std::function<bool()> check) { m_interrupt = std::move(check); }
    const std::function<bool()> &interruptCheck() const { return m_interrupt; }

    // A new tick: a fresh deadline; an interrupt of the last tick is forgotten.
    void startTick();
    // Outside a tick (a getter run while drawing) there is no deadline; the
    // interpreter's action limit still holds.
    void endTick();
    void spend(int64_t units)
    {
        m_units += units;
        if (m_units >= m_nextPoll)
            poll();
    }
    // Looks at the clock and the interrupt check now.
    void poll();
    State state() const { return m_state; }
    bool running() const { return m_state == State::Running; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int64_t kPollUnits = 1 << 16;
    int m_limitMs = 2000;
    std::function<bool()> m_interrupt;
    Clock::time_point m_deadline = Clock::time_point::max();
    Clock::time_point m_lastInterruptCheck;
    int64_t m_units = 0, m_nextPoll = kPollUnits;
    State m_state = State::Running;
};

// The memory one movie may use, in estimated bytes, by the parts that hold it.
class MemoryBudget {
public:
    enum Part : uint8_t { Movie, Display, Scripts, Sound, PartCount };

    void setLimit(int64_t bytes) { m_limit = bytes > 0 ? bytes : 1; }
    int64_t limit() const { return m_limit; }
    int64_t used() const { return m_total; }
    int64_t used(Part part) const { return m_used[part]; }
    // What is left of the whole (negative once it is overrun).
    int64_t left() const { return m_limit - m_total; }
    // What the other parts leave to this one.
    int64_t room(Part part) const { return m_limit - (m_total - m_used[part]); }
    void set(Part part, int64_t bytes);
    // Adds to a part; throws MemoryExceeded when the whole goes over.
    void charge(Part part, int64_t bytes, const char *what);
    void reset();

private:
    int64_t m_limit = 512LL * 1024 * 1024;
    int64_t m_used[PartCount] = {};
    // The sum of m_used, kept as the parts change: scripts look at it on
    // every action.
    int64_t m_total = 0;
};

} // namespace flash
