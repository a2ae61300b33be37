#include "Limits.h"

namespace flash {

void ScriptClock::startTick()
{
    m_deadline = Clock::now() + std::chrono::milliseconds(m_limitMs);
    m_lastInterruptCheck = Clock::time_point();
    m_units = 0;
    m_nextPoll = kPollUnits;
    // An overrun stopped the scripts for good where it was seen; the clock
    // itself starts over with every tick.
    m_state = State::Running;
}

void ScriptClock::endTick()
{
    m_deadline = Clock::time_point::max();
    m_state = State::Running;
}

void ScriptClock::poll()
{
    m_nextPoll = m_units + kPollUnits;
    if (m_state != State::Running)
        return;
    const Clock::time_point now = Clock::now();
    // Charged work counts as well as the time that passed: a unit is about a
    // nanosecond, and work the machine happens to do cheaply (a string shared
    // instead of copied) must not let a script run on for ever.
    const bool inTick = m_deadline != Clock::time_point::max();
    if (now >= m_deadline || (inTick && m_units >= int64_t(m_limitMs) * 1'000'000)) {
        m_state = State::Overrun;
        return;
    }
    // The host's check may cost more than the clock (it may look at input):
    // once a millisecond is often enough.
    if (m_interrupt && now - m_lastInterruptCheck >= std::chrono::milliseconds(1)) {
        m_lastInterruptCheck = now;
        if (m_interrupt())
            m_state = State::Interrupted;
    }
}

void MemoryBudget::set(Part part, int64_t bytes)
{
    const int64_t now = bytes > 0 ? bytes : 0;
    m_total += now - m_used[part];
    m_used[part] = now;
}

void MemoryBudget::charge(Part part, int64_t bytes, const char *what)
{
    const int64_t added = bytes > 0 ? bytes : 0;
    m_used[part] += added;
    m_total += added;
    if (m_total > m_limit)
        throw MemoryExceeded{QString::fromLatin1(what)};
}

void MemoryBudget::reset()
{
    for (int64_t &u : m_used)
        u = 0;
    m_total = 0;
}

} // namespace flash
