// What several fuzz targets share: a Qt application for the player's text and
// image code, small parse limits, and a player run of a parsed movie.
#pragma once

#include "SwfParser.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The memory a fuzzed movie may use, in the parse limits and in the player.
constexpr qint64 kMovieBudget = 64LL * 1024 * 1024;

// Creates the (offscreen) QGuiApplication once.
void ensureGuiApplication();

// Limits small enough for thousands of runs a second that still let the
// size checks be reached.
flash::ParseLimits smallLimits();

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The two below are in FuzzPlayer.cpp (glimmora_fuzz_player, which links the
// whole player); the ones above need only the swf library.

// Loads the movie into a player, ticks `ticks` frames with scripts on and
// renders the stage into 64x64 pixels after each.
void playMovie(std::shared_ptr<flash::Movie> movie, int ticks);

// A movie of `version` whose first two frames run `code` as a DoAction body,
// with a sprite (id 1, holding a rectangle) placed as instance "a" for the
// scripts to target.
QByteArray movieWithActions(const QByteArray &code, int version);

} // namespace fuzz
