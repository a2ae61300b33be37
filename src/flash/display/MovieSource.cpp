/*
 * Wraps one parsed movie with the run state its display objects share: the root timeline built at
 * construction, sprite timelines built on first request and cached by character id, the furthest
 * root frame reached, the sprites whose init actions have come up, and lookup of linkage names.
 */
#include "MovieSource.h"

#include <algorithm>

namespace flash {

MovieSource::MovieSource(std::shared_ptr<const Movie> movie, QString url, uint64_t serial,
                         qint64 fileBytes)
    : m_movie(std::move(movie)), m_url(std::move(url)), m_serial(serial), m_fileBytes(fileBytes),
      m_rootTimeline(&m_movie->frames, m_movie->frameCount, m_movie->endTagSeen)
{
}

const Timeline *MovieSource::spriteTimeline(uint16_t characterId)
{
    // A cached timeline is returned as is, so every call for one sprite yields the same pointer,
    // which lasts as long as this source.
    auto it = m_spriteTimelines.find(characterId);
    if (it != m_spriteTimelines.end())
        return it->second.get();
    const CharacterDef *c = m_movie->character(characterId);
    if (!c || c->kind != CharacterDef::Sprite || !c->sprite)
        return nullptr;
    auto t = std::make_unique<Timeline>(&c->sprite->frames, c->sprite->frameCount, c->sprite->endTagSeen);
    const Timeline *raw = t.get();
    m_spriteTimelines.emplace(characterId, std::move(t));
    return raw;
}

bool MovieSource::characterAvailable(uint16_t characterId) const
{
    const CharacterDef *c = m_movie->character(characterId);
    // The reached count is clamped at zero before the unsigned comparison, so a character with
    // definedInFrame 0 is available before any frame is noted.
    return c && c->definedInFrame <= uint32_t(std::max(0, m_rootFramesReached));
}

uint16_t MovieSource::exportedId(const QString &name) const
{
    // An exact match returns at once; otherwise the first case-insensitive match in map order is
    // kept, and 0 means no name matched.
    uint16_t caseless = 0;
    for (const auto &[n, id] : m_movie->exports) {
        if (n == name)
            return id;
        if (!caseless && n.compare(name, Qt::CaseInsensitive) == 0)
            caseless = id;
    }
    return caseless;
}

} // namespace flash
