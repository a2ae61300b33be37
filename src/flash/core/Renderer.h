// Draws a RenderList into a QImage.
#pragma once

#include "RenderCommands.h"

#include <QImage>
#include <memory>

namespace flash {

enum class Quality { Low, Medium, High }; // no anti-aliasing, 2x2, 4x4 coverage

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

    // Drops cached shape geometry (for example when a movie is unloaded).
    void clearCache();

    // Shapes and glyphs whose paths are cached now.
    size_t cachedShapeCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace flash
