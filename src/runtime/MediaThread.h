// TMediaThread: the show's frame poll. Every 100 ms it hands one poll to the
// main thread and waits for it; the control and the timers are only ever
// touched there.
#pragma once

#include <QSemaphore>
#include <QThread>

#include <functional>

namespace vespra {

class TMediaThread : public QThread {
    Q_OBJECT
public:
    // `poll` runs on the thread that owns this object (the main thread).
    explicit TMediaThread(std::function<void()> poll, QObject *parent = nullptr);
    // Asks the worker to stop and waits for it; it never blocks on the main
    // thread for long, so this returns within one poll interval.
    ~TMediaThread() override;

    void Stop()
    {
        requestInterruption();
        m_wake.release();
    }

Q_SIGNALS:
    void pollRequested();

protected:
    void run() override;

private:
    void runPoll();

    std::function<void()> m_poll;
    QSemaphore m_done;
    QSemaphore m_wake; // released to end the wait between polls at once
};

} // namespace vespra
