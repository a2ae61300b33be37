/*
 * Implements the bounded reader's primitives: little-endian integers, fixed-point and float
 * values, variable-length integers, bit fields read most significant bit first, null-terminated
 * and fixed-length text, and the packed rect, matrix, colour-transform and colour records. Each
 * byte read is bound-checked through need() or an equivalent test, which on a short span sets the
 * sticky failed flag and parks the position at the end, so every later read returns zeros.
 * Byte-level reads clear the bit buffer, and the packed records call align() before and after, so
 * they start and end on a byte boundary. sub() hands out a reader over a slice of the same data
 * without copying the bytes.
 */
#include "SwfReader.h"

#include <QStringDecoder>

#include <cstring>

namespace flash {

// Resetting m_bitCount first makes any byte read drop the rest of a partly used bit byte. The test
// is n > m_size - m_pos rather than m_pos + n > m_size, so a huge n cannot wrap around; m_pos
// never passes m_size, so the subtraction cannot underflow.
bool SwfReader::need(size_t n)
{
    m_bitCount = 0;
    if (m_failed || n > m_size - m_pos) {
        m_failed = true;
        m_pos = m_size;
        return false;
    }
    return true;
}

uint8_t SwfReader::u8()
{
    if (!need(1))
        return 0;
    return m_data[m_pos++];
}

uint16_t SwfReader::u16()
{
    if (!need(2))
        return 0;
    // Little-endian: the first byte is the low one, so bytes 0x34 0x12 give 0x1234.
    uint16_t v = uint16_t(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

uint32_t SwfReader::u32()
{
    if (!need(4))
        return 0;
    uint32_t v = uint32_t(m_data[m_pos]) | (uint32_t(m_data[m_pos + 1]) << 8) |
                 (uint32_t(m_data[m_pos + 2]) << 16) | (uint32_t(m_data[m_pos + 3]) << 24);
    m_pos += 4;
    return v;
}

double SwfReader::fixed8()
{
    // Signed 8.8: a raw value of 0x0180 (384) gives 1.5.
    return s16() / 256.0;
}

double SwfReader::fixed16()
{
    // Signed 16.16: a raw value of 0x00018000 (98304) gives 1.5.
    return s32() / 65536.0;
}

float SwfReader::f32()
{
    uint32_t bits = u32();
    float f;
    // memcpy copies the bit pattern into the float without breaking the type-aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Seven bits per byte, low group first, with the high bit set while more bytes follow, and at most
// five bytes read. For example, 0xAC 0x02 gives 0x2C | (2 << 7) = 300.
uint32_t SwfReader::encodedU32()
{
    uint32_t v = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = u8();
        v |= uint32_t(b & 0x7f) << (7 * i);
        if (!(b & 0x80))
            break;
    }
    return v;
}

uint32_t SwfReader::ubits(int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        // A new byte is loaded only when the buffered one is used up, so consecutive bit fields
        // pack across byte boundaries.
        if (m_bitCount == 0) {
            if (m_failed || m_pos >= m_size) {
                m_failed = true;
                m_pos = m_size;
                return 0;
            }
            m_bitBuffer = m_data[m_pos++];
            m_bitCount = 8;
        }
        --m_bitCount;
        // Bits come from the top of the buffered byte downwards, so the value builds most
        // significant bit first.
        v = (v << 1) | ((m_bitBuffer >> m_bitCount) & 1);
    }
    return v;
}

int32_t SwfReader::sbits(int n)
{
    // A zero-width field, which a rect with a count of 0 declares, reads nothing and is 0.
    if (n <= 0)
        return 0;
    uint32_t v = ubits(n);
    // Sign-extends from bit n-1: for n = 5, the raw value 11110 (30) becomes -2. A 32-bit field
    // already fills the word and is left as it is.
    if (n < 32 && (v & (1u << (n - 1))))
        v |= ~0u << n; // sign-extend
    return static_cast<int32_t>(v);
}

void SwfReader::skip(size_t n)
{
    // On failure need() has already moved the position to the end, so nothing more is skipped.
    if (need(n))
        m_pos += n;
}

void SwfReader::seek(size_t pos)
{
    m_bitCount = 0;
    if (pos > m_size) {
        m_failed = true;
        m_pos = m_size;
        return;
    }
    m_pos = pos;
}

QByteArray SwfReader::bytes(size_t n)
{
    m_bitCount = 0;
    // When fewer than n bytes remain, the tail that is there is still returned and the reader is
    // then marked failed.
    size_t take = std::min(n, remaining());
    QByteArray out(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(take));
    m_pos += take;
    if (take < n)
        m_failed = true;
    return out;
}

SwfReader SwfReader::sub(size_t n)
{
    m_bitCount = 0;
    // The child reader gets its own failure flag, so its failures do not mark this reader; only a
    // slice shorter than n does.
    size_t take = std::min(n, remaining());
    SwfReader r(m_data + m_pos, take, m_version);
    m_pos += take;
    if (take < n)
        m_failed = true;
    return r;
}

QString SwfReader::decodeText(const QByteArray &raw) const
{
    if (m_version >= 6)
        return QString::fromUtf8(raw);
    // The decoder is stateless, so hasError() reflects this string alone. Before version 6,
    // invalid UTF-8 falls back to Latin-1, which maps every byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8(raw);
    if (!utf8.hasError())
        return s;
    return QString::fromLatin1(raw);
}

QString SwfReader::string()
{
    m_bitCount = 0;
    const uint8_t *start = m_data + m_pos;
    // The search is bounded by remaining(), so it never looks past the span.
    const void *nul = std::memchr(start, 0, remaining());
    if (!nul) {
        // Unterminated: keep what is there, but the record is damaged.
        QByteArray raw = rest();
        m_failed = true;
        return decodeText(raw);
    }
    size_t len = static_cast<const uint8_t *>(nul) - start;
    QByteArray raw(reinterpret_cast<const char *>(start), qsizetype(len));
    // The extra 1 steps over the terminator, which is not part of the text.
    m_pos += len + 1;
    return decodeText(raw);
}

QString SwfReader::fixedString(size_t n)
{
    QByteArray raw = bytes(n);
    // Only trailing NULs are removed; any embedded NUL stays in the text.
    while (!raw.isEmpty() && raw.endsWith('\0'))
        raw.chop(1);
    return decodeText(raw);
}

Rect SwfReader::rect()
{
    align();
    // This single 5-bit count sets the width of all four fields; a count of 15 allows values from
    // -16384 to 16383.
    int n = int(ubits(5));
    Rect r;
    r.xMin = sbits(n);
    r.xMax = sbits(n);
    r.yMin = sbits(n);
    r.yMax = sbits(n);
    align();
    return r;
}

Matrix SwfReader::matrix()
{
    align();
    Matrix m;
    // When the scale flag is clear, a and d keep the Matrix defaults, and the same holds for b and
    // c below.
    if (bit()) {
        int n = int(ubits(5));
        m.a = fbits(n);
        m.d = fbits(n);
    }
    if (bit()) {
        int n = int(ubits(5));
        m.b = fbits(n);
        m.c = fbits(n);
    }
    // The translation is always present; a count of 0 leaves tx and ty at 0.
    int n = int(ubits(5));
    m.tx = sbits(n);
    m.ty = sbits(n);
    align();
    return m;
}

ColorTransform SwfReader::cxform(bool withAlpha)
{
    align();
    ColorTransform t;
    // The add flag comes before the multiply flag in the bits, yet the multiply terms are read
    // first.
    bool hasAdd = bit();
    bool hasMul = bit();
    int n = int(ubits(4));
    if (hasMul) {
        // Multipliers are 8.8 values, so a raw 256 means 1.0.
        t.rMul = sbits(n) / 256.0;
        t.gMul = sbits(n) / 256.0;
        t.bMul = sbits(n) / 256.0;
        if (withAlpha)
            t.aMul = sbits(n) / 256.0;
    }
    if (hasAdd) {
        t.rAdd = sbits(n);
        t.gAdd = sbits(n);
        t.bAdd = sbits(n);
        if (withAlpha)
            t.aAdd = sbits(n);
    }
    align();
    return t;
}

Rgba SwfReader::rgb()
{
    Rgba c;
    c.r = u8();
    c.g = u8();
    c.b = u8();
    return c;
}

Rgba SwfReader::rgba()
{
    Rgba c = rgb();
    c.a = u8();
    return c;
}

Rgba SwfReader::argb()
{
    Rgba c;
    c.a = u8();
    c.r = u8();
    c.g = u8();
    c.b = u8();
    return c;
}

} // namespace flash
