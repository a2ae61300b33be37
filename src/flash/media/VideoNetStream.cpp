/*
 * Plays an FLV file held whole in memory against the caller's millisecond clock. play parses the
 * file and starts the clock, and advance decodes each video packet whose time has come, stopping
 * at the end of the file. pause, resume and seek keep stream time either in m_clockStart (while
 * playing) or in m_position (otherwise). Status events queue up in order until takeStatus hands
 * them out, and each new decoded picture bumps the serial the renderer watches. On a Closed
 * stream, pause, resume, seek and advance do nothing.
 */
#include "VideoNetStream.h"

#include <algorithm>
#include <cmath>

namespace flash {

NetStreamPlayback::NetStreamPlayback() = default;
NetStreamPlayback::~NetStreamPlayback() = default;

void NetStreamPlayback::status(const char *code, const char *level)
{
    m_status.push_back({QLatin1String(level), QLatin1String(code)});
}

std::vector<NetStreamPlayback::Status> NetStreamPlayback::takeStatus()
{
    std::vector<Status> out;
    // Swapping empties the queue, so each event is handed out exactly once.
    out.swap(m_status);
    return out;
}

bool NetStreamPlayback::takeMetaData()
{
    const bool due = m_metaDue;
    m_metaDue = false;
    return due;
}

void NetStreamPlayback::play(const QByteArray &flv, double nowMs)
{
    // Closing first means a file that fails to parse leaves the stream Closed, with only
    // StreamNotFound reported.
    close();
    FlvFile file;
    if (!readFlv(flv, file)) {
        playFailed();
        return;
    }
    m_file = std::move(file);
    m_bytes = flv.size();
    if (m_decoder)
        m_decoder->reset(); // the old file's last picture shows until the new one's first
    m_state = State::Playing;
    m_clockStart = nowMs;
    m_position = 0;
    m_metaDue = m_file.metaData.isValid();
    status("NetStream.Play.Start");
}

void NetStreamPlayback::playFailed()
{
    close();
    status("NetStream.Play.StreamNotFound", "error");
}

void NetStreamPlayback::pause(double nowMs)
{
    if (m_state != State::Playing)
        return;
    m_position = streamMs(nowMs);
    m_state = State::Paused;
    status("NetStream.Pause.Notify");
}

void NetStreamPlayback::resume(double nowMs)
{
    if (m_state != State::Paused)
        return;
    // Shifts the clock origin so stream time picks up where it paused: paused at 3000 ms and
    // resumed at clock 10000 gives a start of 7000.
    m_clockStart = nowMs - m_position;
    m_state = State::Playing;
    status("NetStream.Unpause.Notify");
}

void NetStreamPlayback::seek(double seconds, double nowMs)
{
    if (m_state == State::Closed)
        return;
    if (!std::isfinite(seconds) || seconds < 0) {
        status("NetStream.Seek.InvalidTime", "error");
        return;
    }
    // Clamped to the file's end: seeking to 99 s in a 5000 ms file targets 5000.
    const double target = std::min(seconds * 1000, double(m_file.lastTimeMs));
    // Playback can only start again at a key frame: the seek lands on the
    // last one at or before the target.
    const auto &packets = m_file.video;
    // A key equal to size() means no key frame lies at or before the target.
    size_t key = packets.size();
    for (size_t i = 0; i < packets.size() && packets[i].timeMs <= target; ++i)
        if (packets[i].keyFrame)
            key = i;
    double landed = target;
    if (key < packets.size()) {
        if (m_decoder)
            m_decoder->reset();
        decode(key);
        m_next = key + 1;
        landed = packets[key].timeMs;
    } else if (!packets.empty()) {
        m_next = 0; // before the first key frame: the next one shows when due
        landed = 0;
    }
    // A stopped stream plays on after the seek, while a paused one stays paused at the new
    // position.
    if (m_state == State::Stopped)
        m_state = State::Playing;
    m_position = landed;
    m_clockStart = nowMs - landed;
    status("NetStream.Seek.Notify");
}

void NetStreamPlayback::close()
{
    m_state = State::Closed;
    m_file = FlvFile();
    m_bytes = 0;
    m_next = 0;
    m_position = 0;
    m_bufferFull = false;
    m_metaDue = false;
}

double NetStreamPlayback::streamMs(double nowMs) const
{
    switch (m_state) {
    // Clamping keeps the reported time between 0 and the file's last timestamp.
    case State::Playing: return std::clamp(nowMs - m_clockStart, 0.0, double(m_file.lastTimeMs));
    case State::Paused:
    case State::Stopped: return m_position;
    case State::Closed: break;
    }
    return 0;
}

double NetStreamPlayback::timeSeconds(double nowMs) const
{
    return streamMs(nowMs) / 1000;
}

void NetStreamPlayback::decode(size_t index)
{
    const FlvVideoPacket &p = m_file.video[index];
    if (!isSupportedVideoCodec(p.codec))
        return;
    if (!m_decoder || m_decoder->codec() != p.codec) {
        // A stream that changes codec starts over with the new one.
        m_decoder = std::make_unique<VideoDecoder>(p.codec);
    }
    // The serial moves only when the decoder produced a new picture, so failed frames do not count
    // as changes.
    if (m_decoder->decode(p.data, p.cropRight, p.cropBottom))
        ++m_serial;
}

void NetStreamPlayback::advance(double nowMs)
{
    if (m_state != State::Playing)
        return;
    if (!m_bufferFull) {
        // The whole file is at hand: the buffer is full at once.
        m_bufferFull = true;
        status("NetStream.Buffer.Full");
    }
    const double now = nowMs - m_clockStart;
    while (m_next < m_file.video.size() && m_file.video[m_next].timeMs <= now)
        decode(m_next++);
    // The stream ends only once the clock has passed the last timestamp and every video packet has
    // been decoded.
    if (now >= m_file.lastTimeMs && m_next >= m_file.video.size()) {
        m_position = m_file.lastTimeMs;
        m_state = State::Stopped;
        status("NetStream.Buffer.Flush");
        status("NetStream.Play.Stop");
        status("NetStream.Buffer.Empty");
    }
}

const QImage *NetStreamPlayback::picture() const
{
    return m_decoder && !m_decoder->picture().isNull() ? &m_decoder->picture() : nullptr;
}

} // namespace flash
