// libFuzzer entry for the settings-window description a project carries:
// the index, the window and every element section, with the defaults of both
// readers (the maker's designer and the saver's settings window). Besides not
// crashing: at most one element comes from each index entry.
#include "SettingsDescription.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ini::IniFile file =
        ini::IniFile::fromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QList<description::IndexEntry> index = description::readIndex(file);
    for (const description::Reader reader : {description::Reader::Designer, description::Reader::Runtime}) {
        const description::Description d = description::readDescription(file, reader);
        if (d.elements.size() > index.size())
            std::abort();
        (void)d.window.start();
    }
    for (const description::IndexEntry &e : index) {
        if (const auto kind = description::kindFromItemClass(e.itemClass))
            (void)description::elementNumber(*kind, e.itemName, e.itemCaption);
    }
    return 0;
}
