/*
 * Shows a video character's pictures on the display list. VideoObject prefers a script-attached
 * VideoSource. Failing that, it builds an EmbeddedVideo on first use (and again whenever
 * deblocking changes) and seeks it to the timeline's wanted frame on each picture() call.
 * EmbeddedVideo keeps the last frame fed to its decoder and decodes onward from it when it can;
 * otherwise it resets and restarts at a key frame. clear() records the serial or frame showing at
 * that moment, and picture() hides it until a newer one arrives.
 */
#include "Video.h"

#include "MovieClip.h"

#include <algorithm>

namespace flash {

// ---------------------------------------------------------------- EmbeddedVideo

EmbeddedVideo::EmbeddedVideo(const VideoStreamDef &def, uint8_t deblocking)
    : m_def(def), m_decoder(def.codec, deblocking)
{
    // The frame map is walked in ascending order, so m_keyFrames comes out sorted, as seek's
    // upper_bound needs.
    for (const auto &[number, data] : def.frames)
        if (isVideoKeyFrame(def.codec, data))
            m_keyFrames.push_back(number);
}

void EmbeddedVideo::seek(int frame)
{
    if (m_def.frames.empty() || !m_decoder.isValid())
        return;
    // upper_bound then prev picks the last stored frame at or before the request. With frames 0, 5
    // and 10, a request for 7 gives target 5.
    auto it = m_def.frames.upper_bound(uint16_t(std::clamp(frame, 0, 0xffff)));
    if (it == m_def.frames.begin())
        return; // no frame of the stream has been reached yet
    const int target = std::prev(it)->first;
    if (target == m_decoded)
        return;
    auto k = std::upper_bound(m_keyFrames.begin(), m_keyFrames.end(), uint16_t(target));
    const int key = k == m_keyFrames.begin() ? -1 : *std::prev(k);
    int start;
    // Decoding continues forward only when no key frame lies after the last decoded one. With 5
    // decoded, target 20 and key 12, the decoder restarts at 12 instead of feeding frames 6
    // through 11.
    if (m_decoded >= 0 && target > m_decoded && key <= m_decoded) {
        start = m_decoded + 1; // onwards from where we are
    } else {
        // Backwards, or a key frame lies ahead: restart there (or from the very
        // first frame when the stream has no key frame to start from).
        start = key >= 0 ? key : m_def.frames.begin()->first;
        m_decoder.reset();
    }
    for (auto f = m_def.frames.lower_bound(uint16_t(start)); f != m_def.frames.end() && f->first <= target; ++f)
        m_decoder.decode(f->second);
    // Recorded so a repeated seek to the same frame returns at once.
    m_decoded = target;
}

const QImage *EmbeddedVideo::picture() const
{
    return m_decoder.picture().isNull() ? nullptr : &m_decoder.picture();
}

// ---------------------------------------------------------------- VideoObject

VideoObject::VideoObject(Player &player, const CharacterDef *character)
    : DisplayObject(player, Type::Video, character)
{
    if (character && character->kind == CharacterDef::Video && character->video) {
        m_def = character->video.get();
        smoothing = m_def->smoothing;
        deblocking = m_def->deblocking;
    }
}

VideoObject::~VideoObject() = default;

void VideoObject::applyPlace(const PlaceObject &place)
{
    DisplayObject::applyPlace(place);
    // Once any placement carries a ratio, the video follows ratio from then on.
    if (place.ratio)
        m_hasRatio = true;
}

int VideoObject::wantedFrame() const
{
    if (m_hasRatio)
        return ratio;
    if (!parentClip)
        return 0;
    // For example, placed on frame 3 with the parent now on frame 7, it asks for frame 4. It never
    // asks for less than 0.
    return std::max(0, parentClip->currentFrame() - placeFrame);
}

const QImage *VideoObject::picture() const
{
    if (m_source) {
        // Only the picture with the serial noted at clear() stays hidden; a newer serial shows
        // again.
        if (m_cleared && m_source->pictureSerial() == m_clearedSerial)
            return nullptr;
        return m_source->picture();
    }
    if (!m_def || m_def->frames.empty())
        return nullptr;
    // The decoder is built with the deblocking value, so a change rebuilds it and drops its state;
    // the next seek then decodes from a key frame.
    if (!m_embedded || m_embeddedDeblocking != deblocking) {
        m_embedded = std::make_unique<EmbeddedVideo>(*m_def, deblocking);
        m_embeddedDeblocking = deblocking;
    }
    m_embedded->seek(wantedFrame());
    if (m_cleared && m_embedded->decodedFrame() == m_clearedFrame)
        return nullptr;
    return m_embedded->picture();
}

int VideoObject::displayWidth() const
{
    if (m_def && m_def->width > 0)
        return m_def->width;
    // Without a declared size, the decoded picture's size is used, which may cause decoding.
    const QImage *p = picture();
    return p ? p->width() : 0;
}

int VideoObject::displayHeight() const
{
    if (m_def && m_def->height > 0)
        return m_def->height;
    const QImage *p = picture();
    return p ? p->height() : 0;
}

int VideoObject::pictureWidth() const
{
    const QImage *p = picture();
    return p ? p->width() : 0;
}

int VideoObject::pictureHeight() const
{
    const QImage *p = picture();
    return p ? p->height() : 0;
}

Rect VideoObject::localBounds() const
{
    // Pixel sizes are multiplied by 20 into the units that bounds use.
    return Rect{0, displayWidth() * 20, 0, displayHeight() * 20};
}

void VideoObject::attach(std::shared_ptr<VideoSource> source)
{
    m_source = std::move(source);
    m_cleared = false;
}

void VideoObject::clear()
{
    m_cleared = true;
    m_clearedSerial = m_source ? m_source->pictureSerial() : 0;
    m_clearedFrame = m_embedded ? m_embedded->decodedFrame() : -1;
}

} // namespace flash
