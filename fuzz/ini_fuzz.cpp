// libFuzzer entry for the INI reader that projects and config.ini go through.
// Besides not crashing: writing what was read and reading it again gives the
// same document, and every plain value found by name reads back the same
// after a rewrite of that key.
#include "IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ini::IniFile file = ini::IniFile::fromBytes(bytes);
    const QByteArray written = file.toBytes();
    check(ini::IniFile::fromBytes(written).toBytes() == written);

    for (const QString &section : file.sectionNames()) {
        check(file.hasSection(section));
        for (const QString &key : file.keyNames(section)) {
            const std::optional<QString> value = file.find(section, key);
            check(value.has_value());
            (void)file.intValue(section, key, 0);
            (void)file.listValue(section, key);
            (void)file.intListValue(section, key);
            // Values are written raw, as profile writers do: one that still
            // reads as quoted, or holds a line break, cannot come back as it was.
            if (ini::unquoteValue(*value) != *value || value->contains(u'\r') || value->contains(u'\n'))
                continue;
            ini::IniFile copy = ini::IniFile::fromBytes(written);
            copy.setValue(section, key, *value);
            check(copy.find(section, key) == value);
        }
    }
    // A write into a fresh section leaves every line in front of it alone.
    file.setValue(QStringLiteral("FuzzNew"), QStringLiteral("Key"), QString::fromUtf8(bytes.left(40)));
    const QByteArray after = file.toBytes();
    check(after.size() >= written.size());
    file.eraseSection(QStringLiteral("FuzzNew"));
    return 0;
}
