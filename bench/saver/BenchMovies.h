// The movies the saver benchmarks play, written with the test fixtures' SWF writer.
#pragma once

#include <QByteArray>

namespace benchmovies {

// One frame that never changes: a gradient sky, a sun and a hill on a
// 800x600 stage, 24 frames per second.
QByteArray stillMovie();

// 200 anti-aliased blobs (solid, linear and radial gradient fills, some
// stroked, one filled with a tiled bitmap) drifting over a 800x600 stage,
// every one moving every frame; 96 frames at 24 frames per second, looping.
QByteArray stressMovie();

} // namespace benchmovies
