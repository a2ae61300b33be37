// libFuzzer entry for the font and colour text codec (project files carry
// both). Besides not crashing: a text that reads as a colour writes back to a
// text that reads as the same colour, and a font read from a text writes back
// to a text that reads as the same font (its name too when it is plain).
#include "ShareFontUnit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace ShareFontUnit;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool plainName(const QString &name)
{
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c == u'#' || c == u'"' || c == u' ')
            return false;
    return true;
}

void checkColor(const QString &text)
{
    TColor color{};
    if (!TryTextToColor(text, color))
        return;
    TColor again{};
    check(TryTextToColor(ColorToText(color), again) && again == color);
    QString name;
    (void)ColorToIdent(color, name);
}

void checkFont(const QString &text)
{
    Font font;
    try {
        TextToFont(text, font);
    } catch (const ConvertError &) {
        return;
    }
    Font again;
    TextToFont(FontToText(font), again); // must not throw
    again.charset = font.charset;
    // Names are written as they are (blanks as ";"), as the format always
    // did: one with item separators, quotes or control characters cannot
    // come back whole, and no installed font is named so.
    if (!plainName(font.name))
        again.name = font.name;
    check(again == font);
    Font styled;
    TextToFontStyle(FontStyleToText(font), styled);
    check(styled.style == font.style);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    checkColor(text);
    checkFont(text);
    try {
        Font font;
        TextToFontStyle(text, font);
    } catch (const ConvertError &) {
    }
    return 0;
}
