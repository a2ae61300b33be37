// Draws a RenderList into a QImage.
#pragma once

#include "RenderCommands.h"

#include <QImage>
#include <QRegion>
#include <memory>

namespace flash {

enum class Quality { Low, Medium, High }; // no anti-aliasing, 2x2, 4x4 coverage

// Shapes are turned into paths once per cacheKey (commands with cacheKey 0
// are converted on every draw) and flattened once per key and linear
// transform, so moving shapes cost only their pixels. A key must change when
// the geometry does (a morph at another ratio needs its own key).
//
// PushLayer/PopLayer: the draws between them are composited with the
// PushLayer command's blendMode and colorTransform (the colour transform
// applies to the layer as a whole, as Layer and alpha fades need; it should
// not also be folded into the commands inside). Filters are carried on the
// command for the compositing step.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    void setQuality(Quality q);
    Quality quality() const;

    // Draws the list into target (which keeps its size and format:
    // Format_ARGB32_Premultiplied). stageToDevice maps stage twips to target pixels.
    void render(const RenderList &list, const Matrix &stageToDevice, QImage &target);

    // Draws only what differs from the list drawn into target by the last
    // renderChanges, when target still holds that frame untouched; anything
    // else (another image or size, matrix, background, quality, movie) draws
    // it all. The pixels come out as render() makes them. The frame is drawn
    // in bands of whole rows; returns the bands drawn, empty when nothing changed.
    QRegion renderChanges(const RenderList &list, const Matrix &stageToDevice, QImage &target);
    // The next renderChanges draws everything.
    void forgetFrame();

    // Work done since the renderer was made: bands of rows drawn (with their
    // pixels) and outlines filled. For tests and benchmarks.
    struct Counters {
        uint64_t bands = 0, pixels = 0, fills = 0;
    };
    const Counters &counters() const;

    // Drops cached shape geometry (for example when a movie is unloaded).
    void clearCache();

    // Shapes and glyphs whose paths are cached now.
    size_t cachedShapeCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace flash
