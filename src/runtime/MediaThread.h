// TMediaThread: the show's frame poll. Every 100 ms it hands one poll to the
// main thread and waits for it; the control and the timers are only ever
// touched there. A poll that finds nothing to watch (a still movie) lets the
// thread sleep until Wake().
#pragma once

#include <QSemaphore>
#include <QThread>

#include <atomic>

#include <functional>

namespace vespra {

class TMediaThread : public QThread {
    Q_OBJECT
public:
    // `poll` runs on the thread that owns this object (the main thread); it
    // returns false when there is nothing to watch until Wake() is called.
    explicit TMediaThread(std::function<bool()> poll, QObject *parent = nullptr);
    // Asks the worker to stop and waits for it; it never blocks on the main
    // thread for long, so this returns within one poll interval.
    ~TMediaThread() override;

    void Stop()
    {
        requestInterruption();
        m_wake.release();
    }
    // Polls again soon, also after a poll that found nothing to watch.
    void Wake() { m_wake.release(); }

Q_SIGNALS:
    void pollRequested();

protected:
    void run() override;

private:
    void runPoll();

    std::function<bool()> m_poll;
    std::atomic<bool> m_watching{true}; // what the last poll said
    QSemaphore m_done;
    QSemaphore m_wake; // released to end the wait between polls at once
};

} // namespace vespra
