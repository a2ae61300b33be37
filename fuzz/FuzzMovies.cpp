/*
 * Holds what fuzz targets share: an offscreen QGuiApplication created at most once per process,
 * and parse limits small enough for fast runs.
 */
#include "FuzzMovies.h"

#include <QGuiApplication>

#include <cstdlib>

namespace fuzz {

void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because the application object keeps argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives for the whole fuzzing process
}

flash::ParseLimits smallLimits()
{
    flash::ParseLimits limits;
    limits.maxUncompressedSize = 4 * 1024 * 1024;
    limits.maxBitmapPixels = 1024 * 1024;
    limits.maxTotalBitmapPixels = 4 * 1024 * 1024;
    limits.memoryBudget = kMovieBudget;
    return limits;
}

} // namespace fuzz
