// libFuzzer entry for the SWF parser. Besides not crashing: every input gives
// an error or a movie within the parse limits, and every morph shape of a
// movie can be interpolated.
#include "FuzzMovies.h"
#include "SwfParser.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    const flash::ParseResult r = flash::parseSwf(bytes, fuzz::smallLimits());
    if (r.ok != bool(r.movie))
        std::abort();
    if (r.ok) {
        for (const auto &[id, c] : r.movie->dictionary)
            if (c->kind == flash::CharacterDef::MorphShape)
                flash::morphShapeAt(*c->morph, 30000);
    }
    flash::SwfHeader header;
    flash::readSwfHeader(bytes, header);
    return 0;
}
