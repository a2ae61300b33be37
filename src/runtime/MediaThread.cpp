#include "MediaThread.h"

namespace vespra {

TMediaThread::TMediaThread(std::function<bool()> poll, QObject *parent)
    : QThread(parent), m_poll(std::move(poll))
{
    connect(this, &TMediaThread::pollRequested, this, &TMediaThread::runPoll, Qt::QueuedConnection);
}

TMediaThread::~TMediaThread()
{
    Stop();
    wait();
}

void TMediaThread::runPoll()
{
    m_watching = !m_poll || m_poll();
    m_done.release();
}

void TMediaThread::run()
{
    while (!isInterruptionRequested()) {
        Q_EMIT pollRequested();
        // Wait for the main thread, but keep an eye on the stop request: the
        // main thread may be the one asking us to stop.
        while (!m_done.tryAcquire(1, 20)) {
            if (isInterruptionRequested())
                return;
        }
        // One wait per poll, not a wake-up every few milliseconds: an idle
        // show should leave the processor alone.
        if (m_watching)
            m_wake.tryAcquire(1, 100);
        else
            m_wake.acquire();
    }
}

} // namespace vespra
