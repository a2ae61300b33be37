#include "Timeline.h"

#include <algorithm>

namespace flash {

Timeline::Timeline(const std::vector<Frame> *frames, int declaredFrames, bool endTagSeen)
    : m_frames(frames)
{
    m_finished = endTagSeen && (!frames || frames->empty() || frames->back().complete);
    const int stored = frames ? int(frames->size()) : 0;
    // Headers that understate the frame count are common; the frames the file
    // really holds are played all the same.
    m_total = std::max({1, declaredFrames, stored});
    m_loaded = std::max(1, stored);
    if (frames) {
        for (size_t i = 0; i < frames->size(); ++i)
            for (const QString &label : (*frames)[i].labels) {
                const QString key = label.toLower();
                if (!m_labels.contains(key))
                    m_labels.insert(key, int(i) + 1);
            }
    }
}

const Frame *Timeline::frame(int n) const
{
    if (!m_frames || n < 1 || n > int(m_frames->size()))
        return nullptr;
    return &(*m_frames)[size_t(n - 1)];
}

int Timeline::frameOfLabel(const QString &label) const
{
    return m_labels.value(label.toLower(), 0);
}

} // namespace flash
