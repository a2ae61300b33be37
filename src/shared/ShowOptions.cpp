/*
 * Maps each key of the Options section to a ShowOptions field through one table of member
 * pointers, so reading and writing walk the same keys in the same order. Each entry's variant tag
 * picks, through std::visit, the IniFile accessor that suits the field: ints and bools read with
 * the field's current value as fallback, colours go through the colour-text codec, and lists
 * through the list accessors. read builds a default ShowOptions and fills it entry by entry, while
 * write sets each key from the fields. The caption font stays as text in the struct and is decoded
 * only by readCaptionFont.
 */
#include "ShowOptions.h"

#include <variant>

namespace project {

namespace {

using namespace ShareFontUnit;

// Every read and write below goes to this one section.
const QString &Sec = section::Options;

// One key of the section and the field it fills. Colours and text that is
// written trimmed need their own tags: a colour is an int underneath.
struct ColorField { TColor ShowOptions::*member; };
struct TrimmedText { QString ShowOptions::*member; };
using Field = std::variant<int ShowOptions::*, bool ShowOptions::*, ColorField, QString ShowOptions::*,
                           TrimmedText, QList<int> ShowOptions::*, QStringList ShowOptions::*>;
// key is a plain literal, turned into a QString by read and write each time it is used; field says
// both which member is filled and how its text is converted.
struct Binding
{
    const char *key;
    Field field;
};

// Every key in the project format's order; a key the section lacks keeps
// the field's default.
const Binding Bindings[] = {
    {"MediaOrder", &ShowOptions::mediaOrder},
    {"G_CheckCaption", &ShowOptions::showCaption},
    {"G_CheckLine", &ShowOptions::captionLine},
    {"G_ColorCaption", ColorField{&ShowOptions::captionLineColor}},
    {"G_ComCaption", &ShowOptions::captionPlace},
    {"G_LblCaptionFont", &ShowOptions::captionFont},
    {"G_CheckMove", &ShowOptions::exitOnMove},
    {"G_CheckClick", &ShowOptions::exitOnClick},
    {"G_CheckKey", &ShowOptions::exitOnKey},
    {"G_CheckBoxSplash", &ShowOptions::useSplash},
    {"G_EdtSplash", TrimmedText{&ShowOptions::splashFile}},
    {"G_EdtLoad", TrimmedText{&ShowOptions::splashText}},
    {"B_RadioIndex", &ShowOptions::backgroundKind},
    {"B_ColorSoild", ColorField{&ShowOptions::solidColor}},
    {"B_ColorFrom", ColorField{&ShowOptions::gradientFrom}},
    {"B_ColorTo", ColorField{&ShowOptions::gradientTo}},
    {"B_ComGradient", &ShowOptions::gradientStyle},
    {"B_EdtPic", TrimmedText{&ShowOptions::wallpaper}},
    {"B_ComImgStyle", &ShowOptions::wallpaperStyle},
    {"I_ComImagesize", &ShowOptions::imageSize},
    {"I_EdtTime", &ShowOptions::imageSeconds},
    {"I_Effects", &ShowOptions::effects},
    {"I_CheckMask", &ShowOptions::useMasks},
    {"I_ImgMask", &ShowOptions::masks},
    {"F_RadioFlash", &ShowOptions::flashColorMode},
    {"F_ColorFlash", ColorField{&ShowOptions::flashColor}},
    {"F_ComFlashSize", &ShowOptions::flashSize},
    {"F_CheckOcx", &ShowOptions::packFlashControl},
    {"F_CheckMute", &ShowOptions::flashMute},
    {"V_ComVideoSize", &ShowOptions::videoSize},
    {"V_CheckMuteAudio", &ShowOptions::videoMute},
};

// The usual overload-set helper: it merges the lambdas below into one visitor, so each Field
// alternative gets its own branch.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// o arrives holding the struct defaults, which is why the int and bool branches can pass the
// current value as the fallback for a missing key.
void readField(const ini::IniFile &file, const QString &key, const Field &field, ShowOptions &o)
{
    // Plain and trimmed text read the same way, because trimming happens only in writeField. Text
    // and list fields take the accessor's result directly, with no fallback argument.
    std::visit(Overloaded{
                   [&](int ShowOptions::*m) { o.*m = file.intValue(Sec, key, o.*m); },
                   [&](bool ShowOptions::*m) { o.*m = file.boolValue(Sec, key, o.*m); },
                   [&](ColorField f) {
                       // Seeded with the current value so that a failed TryTextToColor leaves
                       // nothing new to store; the member is assigned only when the key exists and
                       // its text parses.
                       TColor color = o.*f.member;
                       const std::optional<QString> text = file.find(Sec, key);
                       if (text && TryTextToColor(*text, color))
                           o.*f.member = color;
                   },
                   [&](QString ShowOptions::*m) { o.*m = file.value(Sec, key); },
                   [&](TrimmedText f) { o.*f.member = file.value(Sec, key); },
                   [&](QList<int> ShowOptions::*m) { o.*m = file.intListValue(Sec, key); },
                   [&](QStringList ShowOptions::*m) { o.*m = file.listValue(Sec, key); },
               },
               field);
}

// Mirrors readField branch for branch. Colours go out as ColorToText (a table name or "$" plus
// hex), and TrimmedText fields lose their surrounding blanks, so a value read back can differ from
// the one in memory by those blanks.
void writeField(ini::IniFile &file, const QString &key, const Field &field, const ShowOptions &o)
{
    std::visit(Overloaded{
                   [&](int ShowOptions::*m) { file.setInt(Sec, key, o.*m); },
                   [&](bool ShowOptions::*m) { file.setBool(Sec, key, o.*m); },
                   [&](ColorField f) { file.setValue(Sec, key, ColorToText(o.*f.member)); },
                   [&](QString ShowOptions::*m) { file.setValue(Sec, key, o.*m); },
                   [&](TrimmedText f) { file.setValue(Sec, key, (o.*f.member).trimmed()); },
                   [&](QList<int> ShowOptions::*m) { file.setIntList(Sec, key, o.*m); },
                   [&](QStringList ShowOptions::*m) { file.setList(Sec, key, o.*m); },
               },
               field);
}

} // namespace

// A missing section gives nullopt rather than defaults, so a caller can tell an absent section
// from one that holds only default values.
std::optional<ShowOptions> ShowOptions::read(const ini::IniFile &file)
{
    if (!file.hasSection(Sec))
        return std::nullopt;
    ShowOptions o;
    // Each key is looked up by name, so for reading the table order has no effect.
    for (const Binding &b : Bindings)
        readField(file, QLatin1String(b.key), b.field, o);
    return o;
}

// Sets every binding, so keys the file lacks are created with the current values; nothing is
// removed from the file.
void ShowOptions::write(ini::IniFile &file) const
{
    for (const Binding &b : Bindings)
        writeField(file, QLatin1String(b.key), b.field, *this);
}

bool ShowOptions::readCaptionFont(Font &font) const
{
    if (captionFont.isEmpty())
        return false;
    // Read into a copy: the codec sets field after field and stops at a bad
    // one, and a half-applied font is worse than the one the caller had.
    Font read = font;
    try {
        TextToFont(captionFont, read);
    } catch (const ConvertError &) {
        return false;
    }
    // Reached only when TextToFont finished without throwing, so the caller's font changes all at
    // once.
    font = read;
    return true;
}

// Stores the text form as it is; charset does not travel in it, so a later readCaptionFont leaves
// the charset of its target untouched.
void ShowOptions::setCaptionFont(const Font &font) { captionFont = FontToText(font); }

QString itemKey(int index) { return QStringLiteral("Item") + QString::number(index); }

QString itemCaptionKey(int index) { return QStringLiteral("ItemCaption") + QString::number(index); }

QList<MediaEntry> readMedia(const ini::IniFile &file)
{
    QList<MediaEntry> entries;
    // listCount gives the entry count the section declares; for n = 3 the keys Item0 to Item2 and
    // ItemCaption0 to ItemCaption2 are read.
    const int n = listCount(file, section::Media);
    entries.reserve(n);
    // Each index pairs its Item key, as the first field of a MediaEntry, with its ItemCaption key,
    // as the second.
    for (int i = 0; i < n; ++i)
        entries.append({file.value(section::Media, itemKey(i)), file.value(section::Media, itemCaptionKey(i))});
    return entries;
}

} // namespace project
