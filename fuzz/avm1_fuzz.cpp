// libFuzzer entry for the ActionScript 1/2 interpreter: the input is the
// body of a DoAction in a small movie (the first byte picks the SWF version,
// 5 to 10, which changes case rules and built-ins). Two frames run it, each
// rendered. Besides not crashing, no script may hang a tick or exhaust memory.
#include "FuzzMovies.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::ensureGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int version = 5 + data[0] % 6;
    const QByteArray swf = fuzz::movieWithActions(fuzz::bytesOf(data + 1, size - 1), version);
    flash::ParseResult r = flash::parseSwf(swf, fuzz::smallLimits());
    if (r.ok)
        fuzz::playMovie(r.movie, 3);
    return 0;
}
