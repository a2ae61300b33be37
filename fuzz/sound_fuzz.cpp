// libFuzzer entry for the sound decoders (ADPCM, raw PCM, MP3, Nellymoser,
// Speex). The first byte picks format, rate, sample size and channels as a
// DefineSound's flags do; the rest is a run of blocks, each behind a 16-bit
// big-endian length, fed through one decoder as a stream's blocks are. The
// whole rest is also decoded as an event sound. Besides not crashing: the
// output is always whole stereo frames.
#include "AdpcmDecoder.h"
#include "SoundDecoder.h"

#include <cstdlib>

namespace {

QByteArray slice(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

void checkFrames(const std::vector<int16_t> &pcm)
{
    if (pcm.size() % flash::sound::kMixChannels != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const uint8_t kFormats[] = {0, 1, 2, 3, 4, 5, 6, 11};
    const uint8_t flags = data[0];
    const uint8_t format = kFormats[flags >> 5];
    const uint8_t rateCode = (flags >> 2) & 3;
    const bool is16Bit = flags & 2, stereo = flags & 1;

    if (auto decoder = flash::sound::Decoder::create(format, rateCode, is16Bit, stereo)) {
        std::vector<int16_t> pcm;
        size_t pos = 1;
        while (pos + 2 <= size) {
            const size_t n = std::min(size - pos - 2, size_t(data[pos]) << 8 | data[pos + 1]);
            decoder->decode(slice(data + pos + 2, n), pcm);
            pos += 2 + n;
        }
        decoder->finish(pcm);
        checkFrames(pcm);
    }

    flash::SoundDef def;
    def.format = format;
    def.rate = rateCode;
    def.is16Bit = is16Bit;
    def.stereo = stereo;
    def.sampleCount = size > 5 ? uint32_t(data[1]) << 24 | data[2] << 16 | data[3] << 8 | data[4] : 0;
    def.data = slice(data + 1, size - 1);
    checkFrames(flash::sound::decodeEventSound(def));

    std::vector<int16_t> adpcm;
    flash::sound::decodeAdpcm(def.data, stereo ? 2 : 1, adpcm);
    return 0;
}
