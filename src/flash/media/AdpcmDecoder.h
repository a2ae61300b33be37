// The ADPCM variant that Flash movies store sound in: IMA-style steps with
// 2 to 5 bits per sample, in packets of 4096 samples per channel that each
// restart from a stored sample and step index.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace flash::sound {

// The step sizes every IMA-style coder shares (89 entries).
extern const int16_t kAdpcmStepTable[89];
// How the step index moves for a code of `bits` bits (2..5), indexed by its
// magnitude (the code without its sign bit).
const int8_t *adpcmIndexTable(int bits);

// Decodes one ADPCM block: a 2-bit code size, then packets until the bits run
// out. Samples are appended interleaved (left, right for stereo). A block that
// ends inside a packet gives the samples before the cut; it never reads past
// the data. Returns false when the data ended inside a packet header.
bool decodeAdpcm(const QByteArray &data, int channels, std::vector<int16_t> &out);

} // namespace flash::sound
