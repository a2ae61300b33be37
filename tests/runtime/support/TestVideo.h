// Tiny test videos, written at test time with FFmpeg's own MPEG-1 encoder: an
// MPEG-1 video stream (".mpg") of solid-colour scenes. No binary fixture is
// committed.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>

namespace runtime_testing {

struct VideoScene {
    QColor color;
    int frames = 25; // at 25 frames a second
};

// Empty when the encoder is not available.
QByteArray MpegVideo(QSize size, const QList<VideoScene> &scenes);

} // namespace runtime_testing
