// One movie the player plays: the main movie, or one a script loaded into a
// level or a clip. Every display object knows the movie it comes from, whose
// dictionary, timelines and version its characters and scripts follow.
#pragma once

#include "SwfModel.h"
#include "Timeline.h"

#include <QString>

#include <memory>
#include <set>
#include <unordered_map>

namespace flash {

class MovieSource {
public:
    MovieSource(std::shared_ptr<const Movie> movie, QString url, uint64_t serial, qint64 fileBytes = 0);
    MovieSource(const MovieSource &) = delete;
    MovieSource &operator=(const MovieSource &) = delete;

    const Movie &movie() const { return *m_movie; }
    const std::shared_ptr<const Movie> &moviePtr() const { return m_movie; }
    // The movie's address (_url) and its size as read (getBytesTotal).
    const QString &url() const { return m_url; }
    qint64 fileBytes() const { return m_fileBytes; }
    // Identifies the movie's drawings in the renderer's caches.
    uint64_t serial() const { return m_serial; }
    int version() const { return m_movie->version; }

    const Timeline *rootTimeline() const { return &m_rootTimeline; }
    // The timeline of a sprite of this movie; nullptr for other characters.
    const Timeline *spriteTimeline(uint16_t characterId);
    // Whether a timeline placement can find the character: it is defined in a
    // root frame the movie's root has reached.
    bool characterAvailable(uint16_t characterId) const;
    void noteRootFrameReached(int frame) { m_rootFramesReached = std::max(m_rootFramesReached, frame); }
    // True the first time a sprite's init actions come up.
    bool firstInit(uint16_t spriteId) { return m_initDone.insert(spriteId).second; }
    // The character a linkage name exports: exact names first, then any case.
    uint16_t exportedId(const QString &name) const;

private:
    std::shared_ptr<const Movie> m_movie;
    QString m_url;
    uint64_t m_serial;
    qint64 m_fileBytes;
    Timeline m_rootTimeline;
    std::unordered_map<uint16_t, std::unique_ptr<Timeline>> m_spriteTimelines;
    std::set<uint16_t> m_initDone;
    int m_rootFramesReached = 0;
};

} // namespace flash
