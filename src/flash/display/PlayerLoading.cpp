// Movies and pictures scripts load into levels and clips (loadMovie,
// loadMovieNum, MovieClipLoader): read from beside the main movie only, and
// capped, since a movie may load itself over and over.
#include "Player.h"

#include "LocalFiles.h"
#include "MovieClip.h"
#include "SwfParser.h"

#include <QBuffer>
#include <QUrl>

#include <algorithm>

namespace flash {

namespace {
// Loaded movies on the stage at once, their files' bytes together, and
// loads one frame takes (the rest wait for the next frames).
constexpr int kMaxLoadedMovies = 32;
// The summed file sizes of all live loaded movies may not pass this cap; readLoadable subtracts
// what is held now to find the room left for the next file.
constexpr qint64 kMaxLoadedBytes = 64LL * 1024 * 1024;
constexpr int kMaxLoadsPerFrame = 4;
// decodeLoadedPicture passes readPicture a pixel allowance clamped between 1 and this cap.
constexpr qint64 kMaxLoadedPicturePixels = 64LL * 1024 * 1024;
// Levels are numbered by scripts; past this they are refused.
constexpr int kMaxLevel = 1 << 20;

// Only the three-byte signature and an 8-byte minimum are checked. Anything else goes to the
// picture decoder, so a damaged movie with a good signature fails later, in parseSwf.
bool isSwf(const QByteArray &bytes)
{
    return bytes.size() >= 8 && (bytes.startsWith("FWS") || bytes.startsWith("CWS") ||
                                 bytes.startsWith("ZWS"));
}
} // namespace

// Expired weak pointers are pruned first, so m_loaded counts only movies still referenced
// somewhere. The Movie part of the budget is then measured again from the main movie plus each
// live loaded movie, which returns memory held by unloaded movies before any limit is checked.
bool Player::mayLoadAnother(avm1::LoadOutcome &outcome)
{
    m_loaded.erase(std::remove_if(m_loaded.begin(), m_loaded.end(),
                                  [](const std::weak_ptr<MovieSource> &w) { return w.expired(); }),
                   m_loaded.end());
    // The parsed movies held now are what the budget's movie part counts.
    qint64 parsed = m_movie ? m_movie->parsedBytes : 0;
    for (const std::weak_ptr<MovieSource> &w : m_loaded)
        if (auto s = w.lock())
            parsed += s->movie().parsedBytes;
    m_budget.set(MemoryBudget::Movie, parsed);
    // The per-frame cap is checked before the movie count, so a busy frame answers Later (retry on
    // a coming frame) rather than Refused.
    if (m_loadsThisTick >= kMaxLoadsPerFrame) {
        outcome.status = avm1::LoadOutcome::Status::Later;
        return false;
    }
    if (int(m_loaded.size()) >= kMaxLoadedMovies) {
        noteProblem(QStringLiteral("more than %1 loaded movies at once: further loads refused")
                        .arg(kMaxLoadedMovies));
        outcome.status = avm1::LoadOutcome::Status::Refused;
        return false;
    }
    return true;
}

// Room is the smaller of what the 64 MB file cap and the general budget leave. For example, 60 MB
// held with 10 MB of budget free gives 4 MB. A negative room is passed as 0. When the url resolves
// to no file beside the movie, the function returns false and leaves the outcome's status as it
// was.
bool Player::readLoadable(const QString &url, QByteArray &bytes, avm1::LoadOutcome &outcome)
{
    qint64 held = 0;
    for (const std::weak_ptr<MovieSource> &w : m_loaded)
        if (auto s = w.lock())
            held += s->fileBytes();
    const qint64 room = std::min<qint64>(kMaxLoadedBytes - held, m_budget.limit() - m_budget.used());
    const QString path = fileBesideMovie(m_url, url);
    if (path.isEmpty())
        return false;
    if (!readBesideMovie(m_url, url, std::max<qint64>(room, 0), bytes)) {
        noteProblem(QStringLiteral("loaded movies over %1 MB together or over the memory allowed: "
                                   "further loads refused").arg(kMaxLoadedBytes >> 20));
        outcome.status = avm1::LoadOutcome::Status::Refused;
        return false;
    }
    outcome.bytes = double(bytes.size());
    return true;
}

// The parser is given the free budget (at least 1) as its memory budget, and its uncompressed cap
// is lowered to match. The clock's interrupt check lets a long parse be stopped. On success,
// parsedBytes is added to the Movie budget at once. m_loaded only watches the source, so the
// caller's shared_ptr keeps it alive.
std::shared_ptr<MovieSource> Player::parseLoaded(const QString &url, const QByteArray &bytes)
{
    ParseLimits limits;
    limits.memoryBudget = std::max<qint64>(1, m_budget.limit() - m_budget.used());
    limits.maxUncompressedSize = std::min(limits.maxUncompressedSize, limits.memoryBudget);
    limits.interrupt = m_clock.interruptCheck();
    const ParseResult r = parseSwf(bytes, limits);
    if (!r.ok || !r.movie)
        return nullptr;
    m_budget.set(MemoryBudget::Movie, m_budget.used(MemoryBudget::Movie) + r.movie->parsedBytes);
    const QString file = QUrl::fromLocalFile(fileBesideMovie(m_url, url)).toString();
    auto source = std::make_shared<MovieSource>(r.movie, file, newMovieSerial(), bytes.size());
    m_loaded.push_back(source);
    return source;
}

// The bytes are copied because QBuffer needs a non-const array. The pixel allowance is the free
// budget divided by 4. For example, 8 MB free gives 2,097,152 pixels.
QImage Player::decodeLoadedPicture(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const qint64 roomPixels = (m_budget.limit() - m_budget.used()) / 4;
    return readPicture(buffer, std::clamp<qint64>(roomPixels, 1, kMaxLoadedPicturePixels));
}

// Level 0 is always the root. Another level is created only when create is set and the level is
// within 1..kMaxLevel. The returned pointer stays owned by m_levels.
MovieClip *Player::levelClip(int level, bool create)
{
    if (level == 0)
        return m_root.get();
    auto it = m_levels.find(level);
    if (it != m_levels.end())
        return it->second.get();
    if (!create || level < 0 || level > kMaxLevel)
        return nullptr;
    auto clip = std::make_unique<MovieClip>(*this, nullptr, nullptr, true);
    clip->setLevel(level);
    MovieClip *raw = clip.get();
    m_levels.emplace(level, std::move(clip));
    return raw;
}

void Player::dropLevel(int level)
{
    auto it = m_levels.find(level);
    if (it == m_levels.end())
        return;
    // The clip leaves the map before retire sees it, so the level is no longer listed while it is
    // being retired.
    std::unique_ptr<DisplayObject> clip = std::move(it->second);
    m_levels.erase(it);
    retire(std::move(clip));
}

avm1::LoadOutcome Player::loadMovie(const QString &url, avm1::Clip *target, int level)
{
    avm1::LoadOutcome out;
    if (!m_root || !mayLoadAnother(out))
        return out;
    // The load is counted before the read, so a load whose read or parse fails still uses up one
    // of the frame's loads.
    ++m_loadsThisTick;
    QByteArray bytes;
    if (!readLoadable(url, bytes, out))
        return out;
    std::shared_ptr<MovieSource> source;
    QImage picture;
    if (isSwf(bytes))
        source = parseLoaded(url, bytes);
    else
        picture = decodeLoadedPicture(bytes);
    // A parse or decode failure returns the outcome with its status unchanged.
    if (!source && picture.isNull())
        return out;
    // A MovieClip without a parentClip that is not the root is a level's root, so the load goes to
    // that level. Any other MovieClip target, the root included, receives the content itself
    // (level -1), and then no levels are dropped. A target that is not a MovieClip keeps the level
    // passed in.
    auto *clip = target ? dynamic_cast<MovieClip *>(target) : nullptr;
    if (target && clip && !clip->parentClip && clip != m_root.get())
        level = clip->level(); // a level's root named as a clip
    else if (target && clip)
        level = -1;
    // Only a movie loaded into level 0 clears the other levels; a picture loaded there leaves them
    // in place.
    if (level == 0 && source) {
        // A new main timeline: every level goes, the stage stays as it was.
        while (!m_levels.empty())
            dropLevel(m_levels.begin()->first);
    }
    if (level >= 0)
        clip = levelClip(level, true);
    if (!clip) {
        out.status = avm1::LoadOutcome::Status::NotFound;
        return out;
    }
    if (source) {
        // The movie's first frame runs with this frame's scripts.
        clip->replaceWithMovie(std::move(source));
        clip->runFirstFrame();
    } else
        clip->showImage(picture);
    out.status = avm1::LoadOutcome::Status::Loaded;
    out.clip = clip;
    return out;
}

// A clip without a parentClip is resolved to its level. A clip whose resolved level is negative
// just loses its content. Level 0 drops every level and then empties the root.
void Player::unloadMovie(avm1::Clip *target, int level)
{
    auto *clip = dynamic_cast<MovieClip *>(target);
    if (clip && !clip->parentClip)
        level = clip->level();
    if (clip && level < 0) {
        clip->unloadContent();
        return;
    }
    if (level > 0) {
        dropLevel(level);
    } else if (level == 0 && m_root) {
        while (!m_levels.empty())
            dropLevel(m_levels.begin()->first);
        m_root->unloadContent();
    }
}

int Player::swfVersionOf(const avm1::Clip *clip) const
{
    const auto *o = dynamic_cast<const DisplayObject *>(clip);
    // Falls back to the main movie's version for targets that are not display objects or have no
    // source.
    return o && o->source() ? o->source()->version() : swfVersion();
}

QString Player::urlOf(const avm1::Clip *clip) const
{
    const auto *o = dynamic_cast<const DisplayObject *>(clip);
    // Clips of the main movie report m_url rather than the source's own url.
    if (!o || !o->source() || o->source() == m_main.get())
        return m_url;
    return o->source()->url();
}

double Player::bytesTotalOf(const avm1::Clip *clip) const
{
    const auto *o = dynamic_cast<const DisplayObject *>(clip);
    const MovieSource *s = o && o->source() ? o->source() : m_main.get();
    // Never returns 0: an unknown or empty file size reports 1.
    return s && s->fileBytes() > 0 ? double(s->fileBytes()) : 1.0;
}

} // namespace flash
