// Playback of an FLV file for NetStream: which video packet shows at which
// moment of the player's clock, pause/seek/close, and the status events
// scripts are told about. The clock is the caller's (milliseconds).
#pragma once

#include "FlvReader.h"
#include "VideoDecoder.h"
#include "VideoSource.h"

#include <QString>

#include <memory>
#include <vector>

namespace flash {

class NetStreamPlayback : public VideoSource {
public:
    struct Status {
        QString level; // "status" or "error"
        QString code;  // "NetStream.Play.Start"...
    };
    enum class State { Closed, Playing, Paused, Stopped };

    NetStreamPlayback();
    ~NetStreamPlayback() override;

    // Starts playing a file's contents from its beginning at clock nowMs.
    // Data that is no FLV file gives NetStream.Play.StreamNotFound.
    void play(const QByteArray &flv, double nowMs);
    // A stream that cannot be opened (missing file, refused name).
    void playFailed();
    void pause(double nowMs);
    void resume(double nowMs);
    // Moves to the last key frame at or before `seconds`; a stream that had
    // ended plays on from there.
    void seek(double seconds, double nowMs);
    void close();
    // Shows the packets that are due at nowMs and notes the end of the stream.
    void advance(double nowMs);

    State state() const { return m_state; }
    double timeSeconds(double nowMs) const;
    qint64 bytesTotal() const { return m_bytes; }
    const FlvFile &file() const { return m_file; }
    // Status events since the last call, oldest first.
    std::vector<Status> takeStatus();
    // onMetaData is due (once per play of a file that has one).
    bool takeMetaData();

    // VideoSource
    const QImage *picture() const override;
    uint64_t pictureSerial() const override { return m_serial; }

private:
    double streamMs(double nowMs) const;
    void decode(size_t index);
    void status(const char *code, const char *level = "status");

    FlvFile m_file;
    qint64 m_bytes = 0;
    std::unique_ptr<VideoDecoder> m_decoder;
    size_t m_next = 0;         // the next packet to decode
    double m_clockStart = 0;   // clock time of stream time 0, while playing
    double m_position = 0;     // stream time (ms) while paused or stopped
    State m_state = State::Closed;
    bool m_bufferFull = false; // Buffer.Full sent for this play
    bool m_metaDue = false;
    uint64_t m_serial = 0;
    std::vector<Status> m_status;
};

} // namespace flash
