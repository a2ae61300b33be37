// libFuzzer entry for the SWF parser: every input must give an error or a
// movie, within the parse limits, without crashing. Built only with clang:
//   cmake -DCMAKE_CXX_COMPILER=clang++ ...; then swf_parse_fuzz CORPUS_DIR
#include "SwfParser.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    // Small limits keep each run fast while still reaching the size checks.
    flash::ParseLimits limits;
    limits.maxUncompressedSize = 4 * 1024 * 1024;
    limits.maxBitmapPixels = 1024 * 1024;
    limits.maxTotalBitmapPixels = 4 * 1024 * 1024;
    flash::ParseResult r = flash::parseSwf(bytes, limits);
    if (r.ok) {
        for (const auto &[id, c] : r.movie->dictionary)
            if (c->kind == flash::CharacterDef::MorphShape)
                flash::morphShapeAt(*c->morph, 30000);
    }
    flash::SwfHeader header;
    flash::readSwfHeader(bytes, header);
    return 0;
}
