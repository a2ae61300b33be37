// The saver's own icon slot (see IconSlot.h for the format): the block the
// maker fills in every built saver, read back as the window icon.
#pragma once

#include <QByteArray>

class QIcon;

namespace vespra {

// The ".ico" bytes the maker put into this executable's slot; empty when the
// saver keeps the built-in icon.
QByteArray SlotIconBytes();

// The same as a window icon (every image of the file); a null icon when the
// slot is empty or its bytes do not decode.
QIcon SlotWindowIcon();

} // namespace vespra
