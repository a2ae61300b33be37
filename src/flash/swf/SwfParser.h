// Reading SWF files into the movie model. Damaged input never crashes: the
// result is an error, or a partial movie with warnings.
#pragma once

#include "SwfModel.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace flash {

struct ParseLimits {
    // What declared or inflated sizes may make the parser allocate.
    qint64 maxUncompressedSize = 256LL * 1024 * 1024;
    qint64 maxBitmapPixels = 64LL * 1024 * 1024;
    // All bitmaps of one file together: a small compressed file can declare
    // many large bitmaps.
    qint64 maxTotalBitmapPixels = 256LL * 1024 * 1024;
    // What the parsed movie may take in memory (estimated: frame commands,
    // frames, labels, shapes, decoded bitmaps...). Past it the parse fails
    // with "movie needs more memory than allowed".
    qint64 memoryBudget = 512LL * 1024 * 1024;
    // Asked every few thousand tags; true ends the parse ("loading was
    // interrupted"): a host that must stay responsive need not wait for a
    // file of millions of tags.
    std::function<bool()> interrupt;
};

struct SwfHeader {
    char signature = 'F';
    uint8_t version = 0;
    uint32_t declaredLength = 0;
    Rect frameSize;
    double frameRate = 0;
    uint16_t frameCount = 0;
};

struct ParseResult {
    bool ok = false;          // false: not a readable SWF at all (see error)
    QString error;
    std::shared_ptr<Movie> movie;
};

// Reads only the header (inflating just the start of a compressed body).
bool readSwfHeader(const QByteArray &fileStart, SwfHeader &header, QString *error = nullptr);
// The whole file.
ParseResult parseSwf(const QByteArray &bytes, const ParseLimits &limits = {});
ParseResult parseSwfFile(const QString &path, const ParseLimits &limits = {});

} // namespace flash
