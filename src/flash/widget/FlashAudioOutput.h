// The sound device a playing movie writes to: the default audio output, fed
// with the player's mixed 44.1 kHz stereo 16-bit PCM. On a machine without
// an output device it never opens, and the movie plays silent.
#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>

class QAudioSink;
class QIODevice;

class FlashAudioOutput : public QObject {
    Q_OBJECT

public:
    explicit FlashAudioOutput(QObject *parent = nullptr);
    ~FlashAudioOutput() override;

    // Whether any audio output exists (asked of the multimedia back end once
    // per process, and only when a movie with sound wants it).
    static bool deviceAvailable();

    // Opens the default output with room for about bufferMs of sound. False,
    // quietly, when there is no device or it refuses the format.
    bool open(int bufferMs);
    bool isOpen() const { return m_io != nullptr; }
    // Ends the sound at once; what was queued is dropped.
    void close();

    // Output frames the device takes now without waiting (what waits here
    // goes to the device first).
    int framesFree();
    // Queues frames (interleaved left, right); never blocks: what the device
    // cannot take yet waits here for the next write.
    void write(const int16_t *samples, int frames);

    // 0 (silent) .. 1 (as mixed).
    void setVolume(double volume);
    double volume() const { return m_volume; }

private:
    void flushPending();

    QAudioSink *m_sink = nullptr;
    QIODevice *m_io = nullptr;
    QByteArray m_pending;
    double m_volume = 1.0;
};
