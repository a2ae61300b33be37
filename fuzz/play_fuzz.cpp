// libFuzzer entry for a whole play: parse, load into the player, tick a few
// frames with scripts on and render each at 64x64. Besides not crashing, no
// movie may hang a tick (libFuzzer's -timeout) or exhaust memory (-rss_limit_mb).
#include "FuzzMovies.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::ensureGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    flash::ParseResult r = flash::parseSwf(fuzz::bytesOf(data, size), fuzz::smallLimits());
    if (r.ok)
        fuzz::playMovie(r.movie, 4);
    return 0;
}
