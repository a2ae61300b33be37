// A display list and host in memory for interpreter tests.
#pragma once

#include "Avm1Host.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace avm1test {

using flash::avm1::Clip;
using flash::avm1::ClipKind;
using flash::avm1::ClipProperty;

// Clip held entirely in memory. Children are owned through kids, properties sit in an array
// indexed by ClipProperty, and frame moves and play-state changes append readable lines to log for
// tests to check.
class FakeClip : public Clip {
public:
    explicit FakeClip(QString name, FakeClip *parent = nullptr, int totalFrames = 10)
        : m_name(std::move(name)), m_parent(parent), totalFrames(totalFrames)
    {
        // Every property starts at 0 except the two scales and alpha, which start at 100, and
        // visibility, which starts at 1.
        props.fill(0);
        props[int(ClipProperty::XScale)] = props[int(ClipProperty::YScale)] = 100;
        props[int(ClipProperty::Alpha)] = 100;
        props[int(ClipProperty::Visible)] = 1;
    }
    // The child is owned by this clip. The returned pointer stays valid while the child sits in
    // kids or in removed.
    FakeClip *add(const QString &name, int frames = 10)
    {
        kids.push_back(std::make_unique<FakeClip>(name, this, frames));
        return kids.back().get();
    }
    ClipKind kind() const override { return clipKind; }
    QString name() const override { return m_name; }
    void setName(const QString &n) override { m_name = n; }
    Clip *parent() const override { return m_parent; }
    int level() const override { return levelNumber; }
    // Returns the first child whose name matches, compared with case if cs is true and without
    // case otherwise; nullptr if none matches.
    Clip *childByName(const QString &n, bool cs) const override
    {
        for (const auto &k : kids)
            if (k->m_name.compare(n, cs ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
                return k.get();
        return nullptr;
    }
    std::vector<Clip *> children() const override
    {
        std::vector<Clip *> out;
        for (const auto &k : kids)
            out.push_back(k.get());
        return out;
    }
    int depth() const override { return scriptDepth; }
    double property(ClipProperty p) const override
    {
        // Current and total frames come from the fields, not from props, and frames loaded always
        // equals the total.
        if (p == ClipProperty::CurrentFrame) return frame;
        if (p == ClipProperty::TotalFrames || p == ClipProperty::FramesLoaded) return totalFrames;
        return props[size_t(p)];
    }
    void setProperty(ClipProperty p, double v) override { props[size_t(p)] = v; }
    void gotoFrame(int f, bool play) override
    {
        // Frames are clamped to 1..totalFrames, so nextFrame on the last frame stays put but still
        // logs. For example, gotoFrame(15, true) with 10 frames logs "goto 10 play".
        frame = std::clamp(f, 1, totalFrames);
        playing = play;
        log << QStringLiteral("goto %1 %2").arg(frame).arg(play ? "play" : "stop");
    }
    bool gotoLabel(const QString &l, bool play) override
    {
        // An unknown label returns false without moving or logging.
        auto it = labels.find(l);
        if (it == labels.end())
            return false;
        gotoFrame(it->second, play);
        return true;
    }
    void play() override { playing = true; log << QStringLiteral("play"); }
    void stop() override { playing = false; log << QStringLiteral("stop"); }
    void nextFrame() override { gotoFrame(frame + 1, false); }
    void prevFrame() override { gotoFrame(frame - 1, false); }
    bool isPlaying() const override { return playing; }
    // The copy becomes a new last child of the same parent, named n, with this clip's frame count
    // and the given depth. Its properties, labels and scripts start fresh. The root has no parent
    // and cannot be duplicated.
    Clip *duplicate(const QString &n, int d) override
    {
        if (!m_parent)
            return nullptr;
        FakeClip *c = m_parent->add(n, totalFrames);
        c->scriptDepth = d;
        return c;
    }
    // Only the parent's kids list is searched. After ownership moves to removed, m_parent is
    // cleared, so a second call returns false.
    bool removeFromParent() override
    {
        if (!m_parent)
            return false;
        auto &sib = m_parent->kids;
        for (auto it = sib.begin(); it != sib.end(); ++it)
            if (it->get() == this) {
                // Kept alive like the player's retired objects: the script
                // that removed it may still run on it. Like them it belongs
                // to no one, so paths from it no longer reach the stage.
                FakeClip *parent = m_parent;
                parent->removed.push_back(std::move(*it));
                sib.erase(it);
                m_parent = nullptr;
                return true;
            }
        return false;
    }
    // Returns a copy of the action blocks registered for frame f, or an empty list.
    std::vector<QByteArray> frameActions(int f) const override
    {
        auto it = scripts.find(f);
        return it == scripts.end() ? std::vector<QByteArray>() : it->second;
    }
    QString text() const override { return shownText; }
    void setText(const QString &t) override { shownText = t; }

    QString m_name;
    FakeClip *m_parent;
    std::vector<std::unique_ptr<FakeClip>> kids;
    std::vector<std::unique_ptr<FakeClip>> removed;
    // 22 slots indexed by the numeric ClipProperty value.
    std::array<double, 22> props{};
    // frame is 1-based. scriptDepth is what depth() reports and what duplicate sets.
    int frame = 1, totalFrames = 10, scriptDepth = -16383, levelNumber = 0;
    bool playing = true;
    ClipKind clipKind = ClipKind::MovieClip;
    // Maps a label name to a frame number; gotoLabel looks labels up here.
    std::map<QString, int> labels;
    // Maps a frame number to the action blocks frameActions hands out.
    std::map<int, std::vector<QByteArray>> scripts;
    QString shownText;
    QStringList log;
};

// Host whose only level is level 0, the root clip with an empty name. Traces and getUrl calls are
// recorded as strings, the timer reads now, and random always returns 0.5, so runs repeat exactly.
class FakeHost : public flash::avm1::Host {
public:
    explicit FakeHost(int version = 6) : version(version), root(QStringLiteral("")) {}
    int swfVersion() const override { return version; }
    Clip *level(int n) override { return n == 0 ? &root : nullptr; }
    void trace(const QString &line) override { traces << line; }
    void getUrl(const QString &url, const QString &target, int method) override
    {
        // Recorded as url|target|method, for example "a.html|_blank|0".
        urls << QStringLiteral("%1|%2|%3").arg(url, target).arg(method);
    }
    double timerMs() const override { return now; }
    double random() override { return 0.5; }

    int version;
    FakeClip root;
    QStringList traces, urls;
    double now = 1234.75;
};

} // namespace avm1test
