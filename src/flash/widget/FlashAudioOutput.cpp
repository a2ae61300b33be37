/*
 * Passes the player's mixed 44.1 kHz stereo 16-bit PCM to the default Qt audio output through a
 * byte queue of its own. open creates a QAudioSink with a buffer sized from bufferMs and keeps the
 * QIODevice that start() returns. write appends to m_pending, and flushPending moves as many whole
 * frames as bytesFree allows. framesFree flushes first, so its count already allows for what is
 * still queued. close drops the queue and the sink and is called by open, by the destructor and on
 * a failed start.
 */
#include "FlashAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <cstdio>

namespace {
// kRate * kBytesPerFrame = 176400 bytes is one second of sound, which is what the pending cap
// below allows.
constexpr int kRate = 44100;
constexpr int kBytesPerFrame = 4; // stereo, 16-bit
// Sound waiting here beyond what the device takes is dropped past this much:
// a stalled device must not make memory grow.
constexpr qsizetype kMaxPendingBytes = kRate * kBytesPerFrame;
} // namespace

FlashAudioOutput::FlashAudioOutput(QObject *parent) : QObject(parent) {}

FlashAudioOutput::~FlashAudioOutput()
{
    close();
}

namespace {
QtMessageHandler g_previousHandler = nullptr;

// The sound server's client complains on stderr when there is no server,
// which on a machine without sound is the normal case, not news.
void quietAudioProbe(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only messages with this prefix are swallowed. Everything else goes on to the handler that
    // was installed before, or is formatted to stderr when there was none.
    if (message.startsWith(QLatin1String("PulseAudioService:")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
} // namespace

bool FlashAudioOutput::deviceAvailable()
{
    // A function-local static is initialised once, so the device list is asked for only on the
    // first call and that answer is kept for the rest of the process.
    static const bool available = [] {
        // The quiet handler is in place only while the device list is queried, and the previous
        // one is put back right after.
        g_previousHandler = qInstallMessageHandler(quietAudioProbe);
        const bool any = !QMediaDevices::audioOutputs().isEmpty();
        qInstallMessageHandler(g_previousHandler);
        return any;
    }();
    return available;
}

bool FlashAudioOutput::open(int bufferMs)
{
    close();
    if (!deviceAvailable())
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;
    m_sink = new QAudioSink(device, format, this);
    // The clamp keeps the request between 20 and 1000 ms. For example, bufferMs 300 gives 44100 *
    // 4 * 300 / 1000 = 52920 bytes.
    m_sink->setBufferSize(qsizetype(kRate) * kBytesPerFrame * std::clamp(bufferMs, 20, 1000) / 1000);
    m_sink->setVolume(m_volume);
    // A null device or an error state means the sink did not start, and close then clears both
    // members so isOpen reports false.
    m_io = m_sink->start();
    if (!m_io || m_sink->error() != QAudio::NoError) {
        close();
        return false;
    }
    return true;
}

void FlashAudioOutput::close()
{
    m_pending.clear();
    m_io = nullptr;
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
}

int FlashAudioOutput::framesFree()
{
    if (!m_sink || !m_io)
        return 0;
    flushPending();
    // Bytes still waiting here will fill the device's room first, so they are subtracted; a
    // negative result counts as zero frames.
    const qsizetype free = m_sink->bytesFree() - m_pending.size();
    return int(std::max<qsizetype>(0, free) / kBytesPerFrame);
}

void FlashAudioOutput::write(const int16_t *samples, int frames)
{
    if (!m_io || frames <= 0)
        return;
    m_pending.append(reinterpret_cast<const char *>(samples), qsizetype(frames) * kBytesPerFrame);
    // The oldest bytes are dropped, rounded down to whole frames so left and right stay paired.
    // For example, 180000 pending against 176400 removes 3600 bytes.
    if (m_pending.size() > kMaxPendingBytes)
        m_pending.remove(0, (m_pending.size() - kMaxPendingBytes) / kBytesPerFrame * kBytesPerFrame);
    flushPending();
}

void FlashAudioOutput::flushPending()
{
    if (!m_io || m_pending.isEmpty())
        return;
    // The room is rounded down to whole frames. For example, 1003 free bytes with 4000 pending
    // gives 1000.
    const qsizetype room = std::min(m_sink->bytesFree(), m_pending.size()) / kBytesPerFrame * kBytesPerFrame;
    if (room <= 0)
        return;
    const qint64 written = m_io->write(m_pending.constData(), room);
    // Only what the device accepted leaves the queue; the rest waits for the next write or
    // framesFree.
    if (written > 0)
        m_pending.remove(0, written);
}

void FlashAudioOutput::setVolume(double volume)
{
    // Stored even while no sink exists, so that open applies it to the next sink.
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_sink)
        m_sink->setVolume(m_volume);
}
