/*
 * Provides the maker tests with three helpers: reading one section of a saved project file,
 * building a minimal Flash movie byte by byte, and looking up a page button. None of them keep any
 * state between calls.
 */
#include "MakerTestEnv.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileInfo>

#include <vector>

QStringList sectionLines(const QString &path, const QString &section)
{
    const QString text = QString::fromUtf8(readBytes(path));
    QStringList lines;
    bool inside = false;
    // Only CR LF ends a line. A file written with bare LF arrives as one piece, and only that
    // piece is checked for a header.
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(u'['))
            inside = line == u'[' + section + u']';
        else if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

QByteArray plainMovie(int frames, int background)
{
    QByteArray body;
    // RECT with 15-bit fields: 0, 11000, 0, 8000 twips (65 bits, written bit by bit).
    std::vector<bool> bits;
    const auto put = [&bits](quint32 v, int n) {
        for (int i = n - 1; i >= 0; --i)
            bits.push_back((v >> i) & 1u);
    };
    // The 5-bit count 15 gives the width of each of the four fields that follow, so 5 + 60 = 65
    // bits are written. These are padded to 72 bits, that is 9 bytes.
    put(15, 5);
    for (quint32 v : {0u, 11000u, 0u, 8000u})
        put(v, 15);
    while (bits.size() % 8)
        bits.push_back(false);
    for (size_t i = 0; i < bits.size(); i += 8) {
        int byte = 0;
        for (size_t j = 0; j < 8; ++j)
            byte = (byte << 1) | int(bits[i + j]);
        body.append(char(byte));
    }
    body.append(char(0)).append(char(12)); // 12 frames a second
    // The frame count is written as two little-endian bytes.
    body.append(char(frames & 0xFF)).append(char(frames >> 8));
    if (background >= 0) {
        body.append(char(0x43)).append(char(0x02)); // SetBackgroundColor, 3 bytes
        body.append(char((background >> 16) & 0xFF)).append(char((background >> 8) & 0xFF)).append(char(background & 0xFF));
    }
    for (int i = 0; i < frames; ++i)
        body.append(char(0x40)).append(char(0)); // ShowFrame
    body.append(char(0)).append(char(0));        // End
    QByteArray file("FWS");
    file.append(char(6));
    // The length counts the 8 header bytes (signature, version and the length itself) plus the
    // body.
    const quint32 length = quint32(8 + body.size());
    for (int i = 0; i < 4; ++i)
        file.append(char((length >> (8 * i)) & 0xFF));
    return file + body;
}

QAbstractButton *pageButton(const QObject &window, int page)
{
    // findChild searches recursively and returns one button group. The button is then looked up by
    // its id, and the program stops if either lookup finds nothing.
    auto *buttons = window.findChild<QButtonGroup *>();
    QAbstractButton *button = buttons ? buttons->button(page) : nullptr;
    if (!button)
        qFatal("the window has no page button %d", page);
    return button;
}
