#include "SlotIcon.h"

#include "IconSlot.h"

#include <QBuffer>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

// The slot itself, with the marker spelled out: this initializer is the one
// place where the marker exists in plain form. Writable data (not const) read
// through a volatile lvalue: the file on disk is patched after linking, so the
// compiler must not fold the zero length it sees here into the code. "used"
// keeps it in the executable even where nothing else refers to it.
extern "C" {
__attribute__((used, aligned(16))) volatile unsigned char vespra_icon_slot[IconSlot::kSlotSize] = {
    'V', 'e', 's', 'p', 'r', 'a', 'I', 'c', 'o', 'n', 'S', 'l', 'o', 't', '0', '1'};
}

namespace vespra {

QByteArray SlotIconBytes()
{
    QByteArray copy(static_cast<qsizetype>(IconSlot::kSlotSize), Qt::Uninitialized);
    for (std::size_t i = 0; i < IconSlot::kSlotSize; ++i)
        copy[static_cast<qsizetype>(i)] = static_cast<char>(vespra_icon_slot[i]);
    const auto icon = IconSlot::readSlot(reinterpret_cast<const unsigned char *>(copy.constData()));
    return icon ? *icon : QByteArray();
}

QIcon SlotWindowIcon()
{
    const QByteArray bytes = SlotIconBytes();
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QIcon icon;
    for (int i = 0; i < qMax(1, reader.imageCount()); ++i) {
        if (!reader.jumpToImage(i) && i > 0)
            break;
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace vespra
