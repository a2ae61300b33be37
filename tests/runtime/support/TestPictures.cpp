/*
 * Makes test pictures as bytes. SolidGif puts a GIF89a file together by hand: header, a two-entry
 * colour table whose first entry is the colour, and one full-size image whose LZW data names entry
 * 0 for every pixel. The other two helpers draw a QImage and save it through Qt in the asked
 * format, returning empty bytes if saving fails.
 */
#include "TestPictures.h"

#include <QBuffer>
#include <QImage>

namespace runtime_testing {

QByteArray SolidGif(QSize size, const QColor &color)
{
    QByteArray gif("GIF89a");
    // Writes 16-bit little-endian values; sizes above 65535 are cut to their low 16 bits.
    const auto word = [&gif](int v) {
        gif.append(char(v & 0xFF));
        gif.append(char((v >> 8) & 0xFF));
    };
    word(size.width());
    word(size.height());
    gif.append(char(0x80)); // a global colour table of two entries
    gif.append(char(0));
    gif.append(char(0));
    // Entry 0 is the wanted colour, and entry 1 is black and never used.
    gif.append(char(color.red())).append(char(color.green())).append(char(color.blue()));
    gif.append(char(0)).append(char(0)).append(char(0));
    gif.append(char(0x2C));
    word(0);
    word(0);
    word(size.width());
    word(size.height());
    gif.append(char(0));
    gif.append(char(2)); // LZW minimum code size: clear 4, end 5, codes of 3 bits

    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Codes are packed from the low bit up. The first clear (4) and 0 take bits 0..5, and after
    // the third code the first byte 0x04 goes out with one bit kept back.
    const auto code = [&](int c) {
        bits |= quint32(c) << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    const int pixels = size.width() * size.height();
    for (int i = 0; i < pixels; ++i) {
        // After a clear the first code adds no table entry and the second adds one (entry 6), so
        // the table stays below 8 entries.
        if (i % 2 == 0)
            code(4); // clear: the table never grows past 3-bit codes
        code(0);
    }
    code(5);
    // Flushes the last partly filled byte.
    if (count > 0)
        data.append(char(bits & 0xFF));
    // Image data goes in sub-blocks of at most 255 bytes, each led by its length.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    // A zero-length block ends the image data, and 0x3B ends the file.
    gif.append(char(0));
    gif.append(char(0x3B));
    return gif;
}

QByteArray SolidPicture(QSize size, const QColor &color, const char *format)
{
    return TwoColourPicture(size, color, color, format);
}

QByteArray TwoColourPicture(QSize size, const QColor &left, const QColor &right, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(left);
    // The right half starts at width / 2, so with width 5 the left colour keeps columns 0..1 and
    // the right takes 2..4.
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixelColor(x, y, right);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

} // namespace runtime_testing
