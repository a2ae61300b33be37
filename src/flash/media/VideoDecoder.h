// Decoding of the video codecs movies embed (DefineVideoStream/VideoFrame) or
// stream from FLV files, through FFmpeg's libavcodec. Pictures come out as
// premultiplied ARGB, ready for the renderer.
#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <memory>

namespace flash {

// Codec ids as DefineVideoStream and FLV video tags number them.
enum class VideoCodec : uint8_t {
    H263 = 2,         // Sorenson H.263
    ScreenVideo = 3,
    Vp6 = 4,
    Vp6Alpha = 5,
    ScreenVideo2 = 6,
};

bool isSupportedVideoCodec(uint8_t codec);

// Whether a frame stands on its own, so that decoding may start (or restart
// after a seek) with it. Damaged or unknown data is not a key frame.
bool isVideoKeyFrame(uint8_t codec, const QByteArray &frame);

class VideoDecoder {
public:
    // deblocking as DefineVideoStream stores it: 0 = as each frame asks,
    // 1 = off, 2 and up = on.
    VideoDecoder(uint8_t codec, uint8_t deblocking = 0);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder &) = delete;
    VideoDecoder &operator=(const VideoDecoder &) = delete;

    bool isValid() const;
    uint8_t codec() const { return m_codec; }

    // Decodes the next frame of the stream (frames must come in order, from a
    // key frame on). cropRight/cropBottom trim the coded picture (FLV's VP6
    // adjustment). True when the frame gave a new picture; a frame that fails
    // leaves the last good picture in place.
    bool decode(const QByteArray &frame, int cropRight = 0, int cropBottom = 0);
    // Forgets the reference pictures: the next frame decoded must be a key frame.
    void reset();
    // The last good picture (Format_ARGB32_Premultiplied); null before the first.
    const QImage &picture() const { return m_picture; }
    // Drops the picture (Video.clear()); decoding state stays.
    void clearPicture() { m_picture = QImage(); }

    // Largest picture accepted, in pixels: a stream cannot make us allocate more.
    static constexpr int64_t kMaxPixels = 4096LL * 4096;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    uint8_t m_codec;
    uint8_t m_deblocking;
    QImage m_picture;
};

} // namespace flash
