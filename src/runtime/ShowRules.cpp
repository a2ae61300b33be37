/*
 * Window-free rules of the show: how the movie and picture areas are placed, where captions go,
 * which item plays next, which input ends the show, the movie size read from a file's header, the
 * transition style and masked frames for pictures, and the record of failed items. Every function
 * is pure except SkipRecord, which keeps the set of failed indexes between calls, and MovieSize,
 * which reads the file.
 */
#include "ShowRules.h"

#include "PicShowList.h"

#include <QFile>

#include <algorithm>

#include <zlib.h>

namespace vespra {

QRect MovieArea(int sizeMode, QSize screen, QSize movieSize)
{
    const int W = screen.width();
    const int H = screen.height();
    int w = 0;
    int h = 0;
    // Mode 0 fills the screen; modes outside 0..6 leave w and h at 0, giving an empty area at the
    // screen's centre.
    if (sizeMode == 0) {
        w = W;
        h = H;
    } else if (sizeMode >= 1 && sizeMode <= 5) {
        // 90 % for 1 down to 50 % for 5; integer tenths keep the truncation
        // exact (0.9 * 1024 in floating point is a hair below 921.6).
        const int tenths = 10 - sizeMode;
        // Example: mode 2 on 1024 x 768 gives tenths 8, so w = 8192 / 10 = 819 and h = 6144 / 10 =
        // 614; the area then starts at (102, 77). The 64-bit product keeps large screen sizes from
        // overflowing.
        w = int(qint64(W) * tenths / 10);
        h = int(qint64(H) * tenths / 10);
    } else if (sizeMode == 6) {
        // A movie 2000 wide on a 1024-wide screen gets x = (1024 - 2000) / 2 = -488.
        w = movieSize.width();
        h = movieSize.height();
    }
    // C++ division truncates toward zero, as the layout wants for oversized movies.
    return QRect((W - w) / 2, (H - h) / 2, w, h);
}

QPoint CaptionPlace(int place, QSize control, QSize text, QPoint current)
{
    const int FW = control.width(), FH = control.height();
    const int TW = text.width(), TH = text.height();
    // Places 0..2 are the top row and 3..5 the bottom row, each left, centred and right, with a
    // 10-pixel margin from the control's edges.
    switch (place) {
    case 0: return {10, 10};
    case 1: return {(FW - TW) / 2, 10};
    case 2: return {FW - TW - 10, 10};
    case 3: return {10, FH - TH - 10};
    case 4: return {(FW - TW) / 2, FH - TH - 10};
    case 5: return {FW - TW - 10, FH - TH - 10};
    default: return current;
    }
}

int FirstIndex(int mediaOrder, int count, const RandomFn &random)
{
    // An empty list always starts at 0.
    if (count <= 0)
        return 0;
    return mediaOrder == 0 ? 0 : random(count);
}

int NextIndex(int mediaOrder, int current, int count, const RandomFn &random)
{
    if (count <= 0)
        return 0;
    switch (mediaOrder) {
    case 0:
    case 2:
        // Orders 0 and 2 both step forward and wrap: current 4 of 5 items gives 0.
        return current + 1 >= count ? 0 : current + 1;
    case 1:
        // Random order may pick the current item again.
        return random(count);
    default:
        // Orders the maker does not offer replay the item they started with.
        return current;
    }
}

bool ExitTest(const ExitRules &rules, const InputMessage &message, QPoint cursor, QPoint startCursor)
{
    // Movement is tested before the message kind, so any message, even Other, ends the show once
    // the cursor has left its start position.
    if (rules.onMove && cursor != startCursor)
        return true;
    if (rules.onClick && message.kind == InputMessage::ButtonDown
        && (message.button == Qt::LeftButton || message.button == Qt::RightButton))
        return true;
    if (rules.onKey && message.kind == InputMessage::KeyDown) {
        // What Windows reports as system keys: anything with Alt held, Alt
        // itself and F10 (the menu key). They never end the show.
        const bool system = (message.modifiers & Qt::AltModifier) || message.key == Qt::Key_Alt
                            || message.key == Qt::Key_AltGr || message.key == Qt::Key_F10;
        if (!system)
            return true;
    }
    return false;
}

namespace {

// The frame rectangle needs at most 5 + 4 * 31 bits.
constexpr int kRectBytes = 17;

bool readRect(const unsigned char *p, qsizetype n, QSize &size)
{
    if (n < 1)
        return false;
    // The top 5 bits of the first byte give the bit width of each of the four coordinates that
    // follow.
    const int bits = p[0] >> 3;
    // Rounds the bit count up to whole bytes: a width of 15 needs 5 + 60 = 65 bits, so 9 bytes;
    // the largest width, 31, needs 17 bytes, which is kRectBytes.
    const qsizetype need = (5 + 4 * bits + 7) / 8;
    if (n < need)
        return false;
    qint64 pos = 5;
    auto read = [&](int count) {
        quint32 v = 0;
        for (int i = 0; i < count; ++i, ++pos)
            v = (v << 1) | ((p[pos >> 3] >> (7 - (pos & 7))) & 1u);
        return v;
    };
    read(bits);                  // Xmin
    const quint32 xmax = read(bits);
    read(bits);                  // Ymin
    const quint32 ymax = read(bits);
    // Only the maximum values are used, divided by 20; the minimum values are read just to step
    // past them.
    size = QSize(int(xmax / 20), int(ymax / 20));
    return true;
}

// Inflates only the first bytes of the body: the rectangle is all we need,
// and a hostile stream must not make us allocate its full declared size.
bool inflateHead(const QByteArray &body, QByteArray &out)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    out.resize(kRectBytes);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    zs.avail_in = uInt(body.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    int rc = Z_OK;
    // Stops as soon as kRectBytes have come out, or on the first result other than Z_OK, such as
    // the end of the stream or input running out.
    while (zs.avail_out > 0 && rc == Z_OK)
        rc = inflate(&zs, Z_NO_FLUSH);
    const qsizetype got = out.size() - zs.avail_out;
    inflateEnd(&zs);
    // A stream shorter than kRectBytes leaves a shorter head; readRect then checks whether enough
    // bits are there.
    out.resize(got);
    return rc == Z_OK || rc == Z_STREAM_END;
}

} // namespace

bool MovieSizeFromBytes(const QByteArray &bytes, QSize &size)
{
    size = QSize(480, 320);
    // Fewer than 3 bytes cannot hold a signature and count as any other file: true with the
    // default size.
    if (bytes.size() < 3)
        return true;
    const QByteArray sig = bytes.left(3);
    if (sig == "FWS") {
        if (bytes.size() <= 8)
            return false;
        // The rectangle starts at byte 8, after the signature and the header bytes that follow it.
        return readRect(reinterpret_cast<const unsigned char *>(bytes.constData()) + 8, bytes.size() - 8, size);
    }
    if (sig == "CWS") {
        if (bytes.size() <= 8)
            return false;
        QByteArray head;
        // Only the body after byte 8 is compressed; the first 8 bytes are read as stored.
        if (!inflateHead(bytes.mid(8), head))
            return false;
        return readRect(reinterpret_cast<const unsigned char *>(head.constData()), head.size(), size);
    }
    return true;
}

bool MovieSize(const QString &path, QSize &size)
{
    size = QSize(480, 320);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The header and the start of a compressed body are enough; a movie may be large.
    return MovieSizeFromBytes(f.read(64 * 1024), size);
}

QRect PictureArea(int imageSize, QSize screen, QSize picture)
{
    QSize placed = picture;
    if (imageSize == 1)
        placed = screen;
    else if (imageSize == 2 && !picture.isEmpty())
        placed = picture.scaled(screen, Qt::KeepAspectRatio);
    // Example: an 800 x 600 picture in mode 2 on 1920 x 1080 becomes 1440 x 1080 at (240, 0). Mode
    // 2 with an empty picture keeps its own size.
    return QRect((screen.width() - placed.width()) / 2, (screen.height() - placed.height()) / 2, placed.width(),
                 placed.height());
}

int ChooseTransitionStyle(const QList<int> &effects, const RandomFn &random)
{
    QList<int> styles;
    for (int position : effects) {
        const int style = picshow::styleAtPosition(position);
        // Positions that map to CustomStyle are dropped, so a list holding only such positions
        // gives CustomStyle below.
        if (style != picshow::CustomStyle)
            styles << style;
    }
    if (styles.isEmpty())
        return picshow::CustomStyle;
    // The clamp keeps a random source that answers outside 0..n-1 on the list; a style listed
    // twice is twice as likely.
    return styles.at(std::clamp(random(int(styles.size())), 0, int(styles.size()) - 1));
}

QImage MaskedFrame(const QImage &from, const QImage &to, const QImage &mask, int progress)
{
    const QSize size = to.size();
    // A `from` of another size is cropped or extended from its top-left corner to `to`'s size, so
    // both scan lines below have the same length.
    const QImage a = from.size() == size ? from.convertToFormat(QImage::Format_RGB32)
                                         : from.convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(), size));
    const QImage b = to.convertToFormat(QImage::Format_RGB32);
    const QImage m = mask.convertToFormat(QImage::Format_Grayscale8).scaled(size, Qt::IgnoreAspectRatio,
                                                                              Qt::SmoothTransformation);
    // Thresholds 0..256: at 0 no mask value lies below, at 100 every one does.
    const int threshold = std::clamp(progress, 0, 100) * 256 / 100;
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        const uchar *pm = m.constScanLine(y);
        auto *po = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            po[x] = pm[x] < threshold ? pb[x] : pa[x];
    }
    return out;
}

bool SkipRecord::Failed(int index, int count)
{
    // Inserting an index already recorded changes nothing, so the same item failing twice counts
    // once.
    m_failed.insert(index);
    // Example: with count 3 and failures {0, 2}, item 1 is still missing, so the show tries again;
    // with {0, 1, 2} it gives up.
    for (int i = 0; i < count; ++i)
        if (!m_failed.contains(i))
            return true;
    return false;
}

} // namespace vespra
