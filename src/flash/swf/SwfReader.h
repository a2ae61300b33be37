// A bit and byte reader over a bounded span of SWF data. Every read checks the
// bound; a read past the end yields zeros and leaves the reader failed for good,
// so record loops end by themselves and the caller checks ok() once at the end.
#pragma once

#include "SwfModel.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace flash {

class SwfReader {
public:
    SwfReader() = default;
    SwfReader(const uint8_t *data, size_t size, int swfVersion = 10)
        : m_data(data), m_size(size), m_version(swfVersion)
    {
    }

    bool ok() const { return !m_failed; }
    void fail() { m_failed = true; }
    size_t pos() const { return m_pos; }
    size_t size() const { return m_size; }
    size_t remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }
    int swfVersion() const { return m_version; }
    const uint8_t *data() const { return m_data; }

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    int16_t s16() { return static_cast<int16_t>(u16()); }
    int32_t s32() { return static_cast<int32_t>(u32()); }
    double fixed8();  // signed 8.8
    double fixed16(); // signed 16.16
    float f32();
    uint32_t encodedU32();

    // Bit fields, most significant bit first. Byte reads first drop any partial byte.
    uint32_t ubits(int n);
    int32_t sbits(int n);
    double fbits(int n) { return sbits(n) / 65536.0; }
    bool bit() { return ubits(1) != 0; }
    void align() { m_bitCount = 0; }

    void skip(size_t n);
    void seek(size_t pos); // within the span; past the end fails
    // The next n bytes as a copy (fewer when the span ends; the reader then fails).
    QByteArray bytes(size_t n);
    QByteArray rest() { return bytes(remaining()); }
    // A reader over the next n bytes; this reader moves past them.
    SwfReader sub(size_t n);

    // Null-terminated text: UTF-8 from version 6 on, before that the author's
    // code page, which we take as UTF-8 when it decodes cleanly and Latin-1 otherwise.
    QString string();
    // Text of a known byte length (font names); trailing NULs dropped.
    QString fixedString(size_t n);
    QString decodeText(const QByteArray &raw) const;

    Rect rect();
    Matrix matrix();
    ColorTransform cxform(bool withAlpha);
    Rgba rgb();
    Rgba rgba();
    Rgba argb();

private:
    bool need(size_t n);

    const uint8_t *m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    int m_version = 10;
    bool m_failed = false;
    uint8_t m_bitBuffer = 0;
    int m_bitCount = 0; // bits left in m_bitBuffer
};

} // namespace flash
