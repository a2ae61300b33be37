// Video on the display list: a DefineVideoStream character placed by the
// timeline, showing either its own VideoFrame tags or a stream a script
// attached to it (Video.attachVideo).
#pragma once

#include "DisplayObject.h"
#include "VideoDecoder.h"
#include "VideoSource.h"

#include <QImage>

#include <memory>
#include <vector>

namespace flash {

// Decodes the VideoFrame tags of one video character for one placed
// instance. Frames decode in order; a jump back restarts from the last key
// frame at or before the target, a jump forward starts from the last key frame
// in between when there is one.
class EmbeddedVideo {
public:
    EmbeddedVideo(const VideoStreamDef &def, uint8_t deblocking);
    // Brings the picture to the stream's frame `frame` (the last stored frame
    // at or before it).
    void seek(int frame);
    const QImage *picture() const;
    int decodedFrame() const { return m_decoded; }

private:
    const VideoStreamDef &m_def;
    VideoDecoder m_decoder;
    std::vector<uint16_t> m_keyFrames; // sorted
    int m_decoded = -1;                // last frame fed to the decoder
};

class VideoObject : public DisplayObject {
public:
    VideoObject(Player &player, const CharacterDef *character);
    ~VideoObject() override;

    void applyPlace(const PlaceObject &place) override;
    Rect localBounds() const override;
    avm1::ClipKind kind() const override { return avm1::ClipKind::Video; }

    // The picture to draw now, or nullptr. The embedded stream follows the
    // timeline: the frame the placement's ratio names, or else as many frames
    // as the parent has advanced since the video was placed.
    const QImage *picture() const;
    // The size the picture is drawn at, in pixels: the character's declared
    // size (a picture of another size is scaled into it).
    int displayWidth() const;
    int displayHeight() const;
    // The size of the picture itself (Video.width/height); 0 before one.
    int pictureWidth() const;
    int pictureHeight() const;

    bool smoothing = false;
    uint8_t deblocking = 0;

    // Video.attachVideo: shows the source's pictures (nullptr detaches).
    void attach(std::shared_ptr<VideoSource> source);
    const std::shared_ptr<VideoSource> &attached() const { return m_source; }
    // Video.clear: shows nothing until the next new frame.
    void clear();
    // The embedded frame the timeline asks for now.
    int wantedFrame() const;

    // avm1::Clip
    void attachVideo(std::shared_ptr<VideoSource> source) override { attach(std::move(source)); }
    void clearVideo() override { clear(); }
    int videoWidth() const override { return pictureWidth(); }
    int videoHeight() const override { return pictureHeight(); }
    bool videoSmoothing() const override { return smoothing; }
    void setVideoSmoothing(bool on) override { smoothing = on; }
    int videoDeblocking() const override { return deblocking; }
    void setVideoDeblocking(int d) override { deblocking = uint8_t(d); }

private:
    const VideoStreamDef *m_def = nullptr;
    mutable std::unique_ptr<EmbeddedVideo> m_embedded;
    mutable uint8_t m_embeddedDeblocking = 0;
    std::shared_ptr<VideoSource> m_source;
    bool m_hasRatio = false;
    // clear(): what was shown then stays hidden until something newer decodes.
    bool m_cleared = false;
    uint64_t m_clearedSerial = 0;
    mutable int m_clearedFrame = -1;
};

} // namespace flash
