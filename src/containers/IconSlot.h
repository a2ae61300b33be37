// The icon slot: a fixed-size, marked block inside the Vespra executable into
// which the maker writes the saver's chosen ".ico" file, in place, before it
// appends the payload. Patching in place keeps the length and the layout of
// the executable, so nothing else in the file moves; Vespra reads the block
// back at run time and uses the icon as its window icon.
//
// Layout of the block (kSlotSize bytes):
//   16 bytes  marker (kept masked in the code, see below)
//    4 bytes  icon length, unsigned 32-bit little-endian; 0 = no icon chosen
//   64 KiB    the ".ico" file's bytes, zero-filled behind them
//
// Only the slot itself holds the marker in plain form. Code that looks for it
// compares against a masked copy, so that the finder compiled into the same
// executable can never be mistaken for the slot.
//
// The format is shared by the runtime (reading its own slot, SlotIcon.h) and
// the maker (finding and filling the slot in a copy of the runtime); it needs
// Qt Core only.
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace IconSlot {

inline constexpr std::size_t kMarkerSize = 16;
inline constexpr std::size_t kLengthSize = 4;
inline constexpr std::size_t kCapacity = 64 * 1024;
inline constexpr std::size_t kHeaderSize = kMarkerSize + kLengthSize;
inline constexpr std::size_t kSlotSize = kHeaderSize + kCapacity;

inline constexpr unsigned char kMask = 0xA5;
// The marker "VespraIconSlot01" with every byte XOR kMask.
inline constexpr unsigned char kMaskedMarker[kMarkerSize] = {
    'V' ^ kMask, 'e' ^ kMask, 's' ^ kMask, 'p' ^ kMask, 'r' ^ kMask, 'a' ^ kMask, 'I' ^ kMask, 'c' ^ kMask,
    'o' ^ kMask, 'n' ^ kMask, 'S' ^ kMask, 'l' ^ kMask, 'o' ^ kMask, 't' ^ kMask, '0' ^ kMask, '1' ^ kMask,
};

inline bool markerAt(const unsigned char *bytes)
{
    for (std::size_t i = 0; i < kMarkerSize; ++i) {
        if ((bytes[i] ^ kMask) != kMaskedMarker[i])
            return false;
    }
    return true;
}

// Where the slot starts in `data`: its offset when exactly one complete slot
// is there; kNone when there is none, kAmbiguous when there is more than one
// (a file we cannot patch safely).
inline constexpr std::int64_t kNone = -1;
inline constexpr std::int64_t kAmbiguous = -2;
inline std::int64_t findSlot(const unsigned char *data, std::int64_t size)
{
    std::int64_t found = kNone;
    const std::int64_t last = size - static_cast<std::int64_t>(kSlotSize);
    for (std::int64_t i = 0; i <= last; ++i) {
        // Cheap first-byte test before the full comparison.
        if ((data[i] ^ kMask) != kMaskedMarker[0] || !markerAt(data + i))
            continue;
        if (found != kNone)
            return kAmbiguous;
        found = i;
    }
    return found;
}

// The icon held by a slot (`slot` points at its marker and covers kSlotSize
// bytes): empty when none was written; nothing when the block is not a slot
// or its length field is out of range.
inline std::optional<QByteArray> readSlot(const unsigned char *slot)
{
    if (!markerAt(slot))
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(slot + kMarkerSize);
    if (length > kCapacity)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(slot + kHeaderSize), static_cast<qsizetype>(length));
}

// A whole slot block holding `icon` (marker, length, data, zero fill); empty
// when the icon does not fit.
inline QByteArray makeSlot(const QByteArray &icon)
{
    if (static_cast<std::size_t>(icon.size()) > kCapacity)
        return {};
    QByteArray block(static_cast<qsizetype>(kSlotSize), '\0');
    auto *out = reinterpret_cast<unsigned char *>(block.data());
    for (std::size_t i = 0; i < kMarkerSize; ++i)
        out[i] = kMaskedMarker[i] ^ kMask;
    qToLittleEndian<quint32>(static_cast<quint32>(icon.size()), out + kMarkerSize);
    std::copy(icon.cbegin(), icon.cend(), block.begin() + static_cast<qsizetype>(kHeaderSize));
    return block;
}

// The first bytes of a Windows icon file: reserved 0, type 1, at least one image.
inline bool looksLikeIco(const QByteArray &bytes)
{
    if (bytes.size() < 6 + 16)
        return false;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    return qFromLittleEndian<quint16>(b) == 0 && qFromLittleEndian<quint16>(b + 2) == 1
        && qFromLittleEndian<quint16>(b + 4) > 0;
}

} // namespace IconSlot
