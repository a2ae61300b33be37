#include "AdpcmDecoder.h"

#include <algorithm>

namespace flash::sound {

const int16_t kAdpcmStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

namespace {

const int8_t kIndex2[2] = {-1, 2};
const int8_t kIndex3[4] = {-1, -1, 2, 4};
const int8_t kIndex4[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
const int8_t kIndex5[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};

constexpr int kSamplesPerPacket = 4096; // per channel, the stored first sample included

// Most-significant-bit-first reader over the block.
class Bits {
public:
    explicit Bits(const QByteArray &data)
        : m_data(reinterpret_cast<const uint8_t *>(data.constData())), m_total(int64_t(data.size()) * 8) {}
    int64_t left() const { return m_total - m_pos; }
    int64_t position() const { return m_pos; }
    uint32_t read(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++m_pos)
            v = (v << 1) | ((m_data[m_pos >> 3] >> (7 - (m_pos & 7))) & 1);
        return v;
    }

private:
    const uint8_t *m_data;
    int64_t m_total;
    int64_t m_pos = 0;
};

struct Channel {
    int sample = 0;
    int index = 0;
};

} // namespace

const int8_t *adpcmIndexTable(int bits)
{
    switch (bits) {
    case 2: return kIndex2;
    case 3: return kIndex3;
    case 4: return kIndex4;
    default: return kIndex5;
    }
}

bool decodeAdpcm(const QByteArray &data, int channels, std::vector<int16_t> &out)
{
    channels = std::clamp(channels, 1, 2);
    Bits in(data);
    if (in.left() < 2)
        return false;
    const int bits = int(in.read(2)) + 2;
    const int8_t *indexTable = adpcmIndexTable(bits);
    const uint32_t signBit = 1u << (bits - 1);
    const int headerBits = 22 * channels; // 16-bit sample + 6-bit index each
    if (in.left() < headerBits)
        return false;

    Channel ch[2];
    // The block is padded to whole bytes with zero bits, which may look like
    // one to three more codes; trailing all-zero codes that begin inside the
    // last byte are taken for that padding.
    const int64_t lastByteStart = in.left() + 2 - 8;
    int paddingGroups = 0;
    while (in.left() >= headerBits) {
        for (int c = 0; c < channels; ++c) {
            ch[c].sample = int16_t(in.read(16));
            ch[c].index = std::min<int>(in.read(6), 88);
            out.push_back(int16_t(ch[c].sample));
        }
        paddingGroups = 0;
        for (int n = 1; n < kSamplesPerPacket && in.left() >= int64_t(bits) * channels; ++n) {
            const bool inLastByte = in.position() > lastByteStart;
            bool allZero = true;
            for (int c = 0; c < channels; ++c) {
                const uint32_t code = in.read(bits);
                allZero &= code == 0;
                // The magnitude bits add halving fractions of the step; half
                // of the smallest one is always added, which rounds the
                // quantisation to the middle of its interval.
                int step = kAdpcmStepTable[ch[c].index];
                int diff = 0;
                for (uint32_t mask = signBit >> 1; mask; mask >>= 1, step >>= 1)
                    if (code & mask)
                        diff += step;
                diff += step;
                ch[c].sample = std::clamp(code & signBit ? ch[c].sample - diff : ch[c].sample + diff,
                                          -32768, 32767);
                ch[c].index = std::clamp(ch[c].index + indexTable[code & (signBit - 1)], 0, 88);
                out.push_back(int16_t(ch[c].sample));
            }
            paddingGroups = inLastByte && allZero ? paddingGroups + 1 : 0;
        }
    }
    out.resize(out.size() - size_t(paddingGroups) * channels);
    return true;
}

} // namespace flash::sound
