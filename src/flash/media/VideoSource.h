// What a video object shows in place of its embedded frames: the pictures of
// a stream a script attached (Video.attachVideo with a NetStream).
#pragma once

#include <QImage>

#include <cstdint>

namespace flash {

// Pictures a video object can show in place of its embedded frames.
class VideoSource {
public:
    virtual ~VideoSource() = default;
    // The picture to show now; nullptr for none yet.
    virtual const QImage *picture() const = 0;
    // Changes whenever picture() shows a new frame.
    virtual uint64_t pictureSerial() const = 0;
};

} // namespace flash
