// The frames of one timeline (the root's or a sprite's) with label lookup.
#pragma once

#include "SwfModel.h"

#include <QHash>
#include <QString>

namespace flash {

class Timeline {
public:
    Timeline() = default;
    Timeline(const std::vector<Frame> *frames, int declaredFrames, bool endTagSeen = true);

    // The frame count scripts and the control report: the declared count, but
    // never less than the frames actually stored.
    int totalFrames() const { return m_total; }
    // The frames the file really holds (at least 1). A header that promises
    // more leaves the playhead waiting at the last of these, as a movie that
    // never finishes loading does.
    int loadedFrames() const { return m_loaded; }
    // The timeline closed properly: an End tag after a last frame that ended
    // with ShowFrame. Only such a timeline wraps round to frame 1.
    bool finished() const { return m_finished; }
    // Frame 1-based; nullptr for frames without stored tags.
    const Frame *frame(int n) const;
    // 1-based frame of a label, 0 when absent. Labels compare without case,
    // as the players of the time did.
    int frameOfLabel(const QString &label) const;

private:
    const std::vector<Frame> *m_frames = nullptr;
    int m_total = 1;
    int m_loaded = 1;
    bool m_finished = true;
    QHash<QString, int> m_labels;
};

} // namespace flash
