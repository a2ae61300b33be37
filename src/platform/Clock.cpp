/*
 * currentDateTime returns what the function in a function-local static slot gives, or the system
 * time when the slot is empty. FixedClock installs a lambda sharing m_now, so set() moves the
 * time, and its destructor empties the slot again.
 */
#include "Clock.h"

namespace platform {

namespace {
std::function<QDateTime()> &clockSlot()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime currentDateTime()
{
    if (const auto &clock = clockSlot())
        return clock();
    return QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> clock)
{
    clockSlot() = std::move(clock);
}

FixedClock::FixedClock(const QDateTime &now)
    : m_now(std::make_shared<QDateTime>(now))
{
    setClock([now = m_now] { return *now; });
}

FixedClock::~FixedClock()
{
    setClock({});
}

} // namespace platform
