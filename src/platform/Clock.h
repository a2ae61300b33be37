// The local date and time, replaceable for tests (daily files, stamps).
#pragma once

#include <QDateTime>
#include <functional>
#include <memory>

namespace platform {

QDateTime currentDateTime();

// Installs a clock (an empty function restores the system clock).
void setClock(std::function<QDateTime()> clock);

// Scoped fixed clock for tests; the time can be moved while it is installed.
class FixedClock {
public:
    explicit FixedClock(const QDateTime &now);
    ~FixedClock();
    void set(const QDateTime &now) { *m_now = now; }

private:
    std::shared_ptr<QDateTime> m_now;
};

} // namespace platform
