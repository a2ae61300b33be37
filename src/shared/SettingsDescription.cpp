/*
 * Converts the designed settings window between an INI project file and plain structs, in both
 * directions. Reading runs readDescription → readIndex for the [PictureText] list, then readWindow
 * for [PnlMain], then readElement for each index entry of a known class. There, SectionReader
 * applies the defaults for absent keys, and readData picks the struct by kind and Reader. Writing
 * mirrors this: the values() overloads turn each struct into ordered key/text pairs, and
 * writeDescription rebuilds the index from element names before it writes the window and each
 * section. The kind table, the ElementKind enum and the ElementData variant share one order, and
 * lookups index by the enum value, so all three must change together.
 */
#include "SettingsDescription.h"

#include "BuildSettings.h"
#include "ProjectDocument.h"

#include <QFile>

namespace description {

namespace {

using ShareFontUnit::Font;

// Built once on first use and then shared. Its row order must equal ElementKind order, because
// kindInfo looks a kind up by using its enum value as the row index.
const QList<KindInfo> &kindTable()
{
    static const QList<KindInfo> table = {
        {ElementKind::SkinPic, QStringLiteral("SkinPic"), QStringLiteral("TSkinPic"), QStringLiteral("FormImage"), 1,
         QStringLiteral("FrmPic_"), 1},
        {ElementKind::Picture, QStringLiteral("Picture"), QStringLiteral("TPicture"), QStringLiteral("Image"),
         MaxElementsPerKind, QStringLiteral("Pic_"), 2},
        {ElementKind::StaticText, QStringLiteral("StaticText"), QStringLiteral("TStaticText"),
         QStringLiteral("StaticText"), MaxElementsPerKind, QStringLiteral("StaticLbl_"), 3},
        {ElementKind::AniText, QStringLiteral("AniText"), QStringLiteral("TAniText"), QStringLiteral("MoveText"),
         MaxElementsPerKind, QStringLiteral("AniLbl_"), 4},
        {ElementKind::UrlText, QStringLiteral("UrlText"), QStringLiteral("TUrlText"), QStringLiteral("RULText"),
         MaxElementsPerKind, QStringLiteral("URLLbl_"), 5},
        {ElementKind::Bevel, QStringLiteral("Bevel"), QStringLiteral("TBevel"), QStringLiteral("Bevel"),
         MaxElementsPerKind, QStringLiteral("Bevel_"), 6},
        {ElementKind::Shape, QStringLiteral("Shape"), QStringLiteral("TShape"), QStringLiteral("Shape"),
         MaxElementsPerKind, QStringLiteral("Shape_"), 7},
        {ElementKind::Button, QStringLiteral("Button"), QStringLiteral("TButton"), QStringLiteral("Button"),
         MaxElementsPerKind, QStringLiteral("Button_"), 8},
    };
    return table;
}

// Gives the text before the first underscore, or the whole name when there is none: "Button_3"
// gives "Button", and "Button" also gives "Button".
QString beforeFirstUnderscore(const QString &name)
{
    const qsizetype at = name.indexOf(u'_');
    return at < 0 ? name : name.left(at);
}

// Element numbers are plain decimal text ("7"), never hexadecimal.
std::optional<int> decimal(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Empty or non-numeric text fails the conversion, so "" and "3a" both give nothing rather than
    // 0.
    if (!ok)
        return std::nullopt;
    return value;
}

// One section with the reading rules every element key shares.
class SectionReader
{
public:
    SectionReader(const ini::IniFile &file, const QString &section) : m_file(file), m_section(section) {}

    QString text(const QString &key) const { return m_file.value(m_section, key); }
    int integer(const QString &key, int fallback) const { return m_file.intValue(m_section, key, fallback); }
    // The two-entry lists store 0 for true, and an absent key reads as 0, so a missing flag such
    // as "Pic_ComStretch" comes back true.
    bool listFlag(const QString &key) const { return listBool(integer(key, 0)); }

    // An absent key gives empty text; that, or any text the converter rejects, yields the
    // fallback.
    TColor color(const QString &key, TColor fallback) const
    {
        TColor c = fallback;
        return ShareFontUnit::TryTextToColor(text(key), c) ? c : fallback;
    }
    // Unlike color(), a failed conversion gives an empty optional, so the caller decides what to
    // show.
    std::optional<TColor> requiredColor(const QString &key) const
    {
        TColor c = 0;
        if (ShareFontUnit::TryTextToColor(text(key), c))
            return c;
        return std::nullopt;
    }
    // A font text that does not decode completely counts as missing: half
    // of a font (a colour without its size) is worse than the caller's own.
    std::optional<Font> requiredFont(const QString &key) const
    {
        const QString value = text(key);
        // Empty text counts as missing before the converter runs. Only ConvertError is caught; any
        // other exception reaches the caller.
        if (value.isEmpty())
            return std::nullopt;
        Font font;
        try {
            ShareFontUnit::TextToFont(value, font);
        } catch (const ShareFontUnit::ConvertError &) {
            return std::nullopt;
        }
        return font;
    }
    template <class Enum> Enum listEntry(const QString &key, Enum fallback, int count) const
    {
        // Reads the stored index with the fallback's own index as default, then rejects anything
        // outside 0..count-1. With count 4, a stored 7 or -1 gives the fallback.
        const int index = integer(key, static_cast<int>(fallback));
        return index >= 0 && index < count ? static_cast<Enum>(index) : fallback;
    }
    Bounds bounds(const QString &top, const QString &left, const QString &width, const QString &height,
                  int defaultWidth = 0, int defaultHeight = 0) const
    {
        Bounds b;
        b.top = integer(top, 0);
        b.left = integer(left, 0);
        // An empty key name means the kind stores no size, so the width or height is 0 without any
        // lookup. Otherwise an absent key gives the default: 320 × 240 for a runtime form picture,
        // 0 × 0 in the designer.
        b.width = width.isEmpty() ? 0 : integer(width, defaultWidth);
        b.height = height.isEmpty() ? 0 : integer(height, defaultHeight);
        return b;
    }

private:
    // Referenced, not copied: the file and the section name must both outlive this reader, which
    // holds for the temporaries made in readWindow and readElement.
    const ini::IniFile &m_file;
    const QString &m_section;
};

// Builds the variant alternative for the kind from one element section. Reader changes only the
// form picture's default size and the link's default address; everything else reads alike for
// both.
ElementData readData(const SectionReader &s, ElementKind kind, Reader reader)
{
    switch (kind) {
    case ElementKind::SkinPic: {
        SkinPicElement e;
        // The saver shows a non-bitmap form picture at this size; the
        // designer's canvas sizes its element from the picture instead.
        const bool runtime = reader == Reader::Runtime;
        e.bounds = s.bounds(key::FrmPicTop, key::FrmPicLeft, key::FrmPicWidth, key::FrmPicHeight,
                            runtime ? 320 : 0, runtime ? 240 : 0);
        e.editName = s.text(key::FrmPicName);
        e.picture = s.text(key::FrmPicPicture);
        e.transparentColor = s.color(key::FrmPicColor, ShareFontUnit::clBlack);
        return e;
    }
    case ElementKind::Picture: {
        PictureElement e;
        e.bounds = s.bounds(key::PicTop, key::PicLeft, key::PicWidth, key::PicHeight);
        e.editName = s.text(key::PicName);
        e.picture = s.text(key::PicPicture);
        e.autoSize = s.listFlag(key::PicAutosize);
        e.stretch = s.listFlag(key::PicStretch);
        e.transparent = s.listFlag(key::PicTrans);
        return e;
    }
    case ElementKind::StaticText: {
        StaticTextElement e;
        e.bounds = s.bounds(key::StaticTop, key::StaticLeft, key::StaticWidth, key::StaticHeight);
        e.caption = s.text(key::StaticCaption);
        e.highlightColor = s.requiredColor(key::StaticColor);
        e.font = s.requiredFont(key::StaticFont);
        e.editName = s.text(key::StaticName);
        e.transparent = s.listFlag(key::StaticTransparent);
        e.style = s.integer(key::StaticStyle, 0);
        return e;
    }
    case ElementKind::AniText: {
        AniTextElement e;
        e.textFile = s.text(key::AniText);
        e.color = s.requiredColor(key::AniColor);
        e.font = s.requiredFont(key::AniFont);
        // The border is a plain 0/1 value, not a True/False list, so nonzero means single and an
        // absent key gives false.
        e.singleBorder = s.integer(key::AniBorder, 0) != 0;
        e.enabled = s.listFlag(key::AniEnabled);
        e.interval = s.integer(key::AniInterval, 100);
        // There are four directions; any stored index outside 0..3 falls back to bottom-to-top.
        e.direction = s.listEntry(key::AniStyle, AniDirection::BtmToTop, 4);
        e.transparent = s.listFlag(key::AniTrans);
        e.bounds = s.bounds(key::AniTop, key::AniLeft, key::AniWidth, key::AniHeight);
        e.editName = s.text(key::AniName);
        return e;
    }
    case ElementKind::UrlText: {
        UrlTextElement e;
        // Empty width and height key names are passed because a link stores only its position, so
        // its size stays 0 × 0.
        e.bounds = s.bounds(key::UrlTop, key::UrlLeft, QString(), QString());
        e.editName = s.text(key::UrlName);
        e.caption = s.text(key::UrlCaption);
        e.font = s.requiredFont(key::UrlFont);
        e.linkColor = s.color(key::UrlLinkColor, ShareFontUnit::clRed);
        e.hoverColor = s.color(key::UrlHoverColor, ShareFontUnit::clBlue);
        // The designer offers the maker's own address for a link without
        // one; a running saver opens nothing it was not given.
        e.url = s.text(key::UrlAddress);
        if (e.url.isEmpty() && reader == Reader::Designer)
            e.url = build::MakerWebAddress;
        return e;
    }
    case ElementKind::Bevel: {
        BevelElement e;
        e.bounds = s.bounds(key::BevelTop, key::BevelLeft, key::BevelWidth, key::BevelHeight);
        e.editName = s.text(key::BevelName);
        e.shape = s.listEntry(key::BevelShape, BevelShape::Box, 7);
        // Nonzero means raised, and absent or 0 gives lowered. This matches what the writer
        // stores, the BevelStyle index (Lowered 0, Raised 1).
        e.style = s.integer(key::BevelStyle, 0) != 0 ? BevelStyle::Raised : BevelStyle::Lowered;
        return e;
    }
    case ElementKind::Shape: {
        ShapeElement e;
        e.bounds = s.bounds(key::ShapeTop, key::ShapeLeft, key::ShapeWidth, key::ShapeHeight);
        e.editName = s.text(key::ShapeName);
        e.color = s.color(key::ShapeColor, ShareFontUnit::clWhite);
        // There are eight brush entries and six shape entries; out-of-range indexes fall back to
        // Solid and Square.
        e.brush = s.listEntry(key::ShapeBrushStyle, BrushStyle::Solid, 8);
        e.shape = s.listEntry(key::ShapeShapeStyle, ShapeStyle::Square, 6);
        return e;
    }
    case ElementKind::Button: {
        ButtonElement e;
        e.bounds = s.bounds(key::ButtonTop, key::ButtonLeft, key::ButtonWidth, key::ButtonHeight);
        e.editName = s.text(key::ButtonName);
        e.caption = s.text(key::ButtonCaption);
        // Any stored number is kept as read, including values other than close (0) and message
        // (1).
        e.clickEvent = s.integer(key::ButtonClickEvent, ClickDoClose);
        e.clickMessage = s.text(key::ButtonClickMsg);
        e.clickMessageTitle = s.text(key::ButtonClickMsgTitle);
        e.font = s.requiredFont(key::ButtonFont);
        e.color = s.color(key::ButtonColor, ShareFontUnit::clBlack);
        e.hotTrack = s.listFlag(key::ButtonHotTrack);
        return e;
    }
    }
    // Reached only for a kind value outside the eight enumerators, since every case returns.
    return SkinPicElement{};
}

} // namespace

const QList<KindInfo> &allKinds()
{
    return kindTable();
}

const KindInfo &kindInfo(ElementKind kind)
{
    // Indexes the table by the enum value, which relies on the rows being in ElementKind order:
    // Button (7) is the eighth row.
    return kindTable().at(static_cast<int>(kind));
}

std::optional<ElementKind> kindFromItemClass(const QString &itemClass)
{
    // A linear, case-sensitive scan of eight rows, so "tbutton" matches nothing.
    for (const KindInfo &info : kindTable())
        if (info.itemClass == itemClass)
            return info.kind;
    return std::nullopt;
}

std::optional<ElementKind> kindFromElementName(const QString &elementName)
{
    // A name without "_" is rejected outright, so a bare "Button" gives nothing even though its
    // text equals a kind name.
    if (!elementName.contains(u'_'))
        return std::nullopt;
    const QString kindName = beforeFirstUnderscore(elementName);
    for (const KindInfo &info : kindTable())
        if (info.kindName == kindName)
            return info.kind;
    return std::nullopt;
}

QString itemClassOfName(const QString &elementName)
{
    // The kind is never checked: "Foo_1" gives "TFoo", and a name without "_" gets "T" in front of
    // the whole name.
    return QStringLiteral("T") + beforeFirstUnderscore(elementName);
}

std::optional<int> elementNumber(ElementKind kind, const QString &elementName, const QString &editName)
{
    if (kind == ElementKind::AniText)
        return decimal(editName.mid(kindInfo(ElementKind::AniText).captionPrefix.size()));
    const qsizetype at = elementName.indexOf(u'_');
    if (at < 0)
        return std::nullopt;
    // Other kinds take everything after the first "_": "Button_3" gives 3, while "Button_x" gives
    // nothing.
    return decimal(elementName.mid(at + 1));
}

std::optional<StartPosition> WindowDescription::start() const
{
    static const QStringList known = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                      QStringLiteral("3"), QStringLiteral("4")};
    // An exact text match, so a position's index in this list is its StartPosition value: "3"
    // gives LeftBottom, while "", " 3" or "5" give nothing.
    const qsizetype at = known.indexOf(startPosition);
    if (at < 0)
        return std::nullopt;
    return static_cast<StartPosition>(at);
}

Bounds Element::bounds() const
{
    // Every alternative has a bounds and an editName member, so one generic lambda can read either
    // field from whatever kind is held.
    return std::visit([](const auto &e) { return e.bounds; }, data);
}

QString Element::editName() const
{
    return std::visit([](const auto &e) { return e.editName; }, data);
}

QList<IndexEntry> readIndex(const ini::IniFile &file)
{
    QList<IndexEntry> entries;
    const int count = project::listCount(file, section::PictureText);
    for (int k = 0; k < count; ++k) {
        const QString n = QString::number(k);
        IndexEntry entry;
        entry.itemClass = file.value(section::PictureText, key::ItemClass + n);
        // The first empty class ends the index even if Number promises more: Number 3 with
        // ItemClass1 empty gives only entry 0.
        if (entry.itemClass.isEmpty())
            break;
        entry.itemName = file.value(section::PictureText, key::ItemName + n);
        entry.itemCaption = file.value(section::PictureText, key::ItemCaption + n);
        entries.append(entry);
    }
    return entries;
}

WindowDescription readWindow(const ini::IniFile &file, Reader)
{
    // Both readers fall back to the same window.
    const SectionReader s(file, section::PnlMain);
    WindowDescription w;
    // With all keys absent the window is 320 × 240 and white, framed (style 0), wandering (random
    // 0) at the standard speed (0).
    w.width = s.integer(key::WinWidth, 320);
    w.height = s.integer(key::WinHeight, 240);
    w.color = s.color(key::WinColor, ShareFontUnit::clWhite);
    w.frameStyle = s.integer(key::WinStyle, 0);
    w.title = s.text(key::WinTitle);
    const QString start = s.text(key::WinStart);
    // Only a wholly absent key becomes "0", the centre. A key that is present but empty stays
    // empty, and start() then reports no position.
    w.startPosition = file.hasKey(section::PnlMain, key::WinStart) ? start : QStringLiteral("0");
    w.randomMove = s.integer(key::WinRandom, 0);
    w.speed = s.integer(key::WinSpeed, 0);
    w.iconPath = s.text(key::WinIcon);
    return w;
}

Element readElement(const ini::IniFile &file, ElementKind kind, const QString &name, Reader reader)
{
    Element element;
    element.name = name;
    element.data = readData(SectionReader(file, name), kind, reader);
    return element;
}

Description readDescription(const ini::IniFile &file, Reader reader)
{
    Description d;
    // Checked separately because readWindow fills in defaults whether or not the section exists,
    // so the window fields alone cannot show that it was missing.
    d.hasWindowSection = file.hasSection(section::PnlMain);
    d.window = readWindow(file, reader);
    for (const IndexEntry &entry : readIndex(file)) {
        const std::optional<ElementKind> kind = kindFromItemClass(entry.itemClass);
        // An unknown class skips the entry without reading its section, so that element is dropped
        // from the description.
        if (!kind)
            continue;
        Element element = readElement(file, *kind, entry.itemName, reader);
        // The caption comes from the index, not from the element's own section.
        element.itemCaption = entry.itemCaption;
        d.elements.append(element);
    }
    return d;
}

Description readDescription(const QString &path, Reader reader)
{
    ini::IniFile file;
    // The load result is not consulted; the description is read from whatever state load leaves
    // the file in.
    file.load(path);
    return readDescription(file, reader);
}

// --- Writing ---------------------------------------------------------------------------

namespace {

QString num(int value)
{
    return QString::number(value);
}

// True is written as "0" and false as "1", the reverse of the usual bool conversion, matching
// listBool on reading.
QString flag(bool value)
{
    return num(listIndexOf(value));
}

// An enum is written as its underlying index, which is what listEntry reads back.
template <class Enum> QString entry(Enum value)
{
    return num(static_cast<int>(value));
}

QString colorText(std::optional<TColor> color)
{
    // A missing required colour becomes empty text, so its key is still written.
    return color ? ShareFontUnit::ColorToText(*color) : QString();
}

QString fontText(const std::optional<Font> &font)
{
    return font ? ShareFontUnit::FontToText(*font) : QString();
}

// Top, Left, Width, Height under the kind's prefix.
SectionValues geometry(const QString &prefix, const Bounds &b)
{
    // The built names must equal the key constants: the prefix "Pic_" gives "Pic_EdtTop", which is
    // key::PicTop.
    return {{prefix + QStringLiteral("EdtTop"), num(b.top)},
            {prefix + QStringLiteral("EdtLeft"), num(b.left)},
            {prefix + QStringLiteral("EdtWidth"), num(b.width)},
            {prefix + QStringLiteral("EdtHeight"), num(b.height)}};
}

SectionValues values(const SkinPicElement &e)
{
    return geometry(QStringLiteral("FrmPic_"), e.bounds)
        + SectionValues{{key::FrmPicName, e.editName},
                        {key::FrmPicPicture, e.picture},
                        {key::FrmPicColor, colorText(e.transparentColor)}};
}

SectionValues values(const PictureElement &e)
{
    return geometry(QStringLiteral("Pic_"), e.bounds)
        + SectionValues{{key::PicName, e.editName},
                        {key::PicPicture, e.picture},
                        {key::PicAutosize, flag(e.autoSize)},
                        {key::PicStretch, flag(e.stretch)},
                        {key::PicTrans, flag(e.transparent)}};
}

SectionValues values(const StaticTextElement &e)
{
    return geometry(QStringLiteral("StaticLbl_"), e.bounds)
        + SectionValues{{key::StaticCaption, e.caption},
                        {key::StaticColor, colorText(e.highlightColor)},
                        {key::StaticFont, fontText(e.font)},
                        {key::StaticName, e.editName},
                        {key::StaticTransparent, flag(e.transparent)},
                        {key::StaticStyle, num(e.style)}};
}

SectionValues values(const AniTextElement &e)
{
    // The documented order puts this kind's geometry after its animation settings and before its
    // name, so the geometry is spliced into the middle instead of coming first.
    return SectionValues{{key::AniText, e.textFile},
                         {key::AniColor, colorText(e.color)},
                         {key::AniFont, fontText(e.font)},
                         {key::AniBorder, num(e.singleBorder ? 1 : 0)},
                         {key::AniEnabled, flag(e.enabled)},
                         {key::AniInterval, num(e.interval)},
                         {key::AniStyle, entry(e.direction)},
                         {key::AniTrans, flag(e.transparent)}}
        + geometry(QStringLiteral("AniLbl_"), e.bounds) + SectionValues{{key::AniName, e.editName}};
}

SectionValues values(const UrlTextElement &e)
{
    // Only top and left are written, matching the reader, which gives a link no stored size.
    return SectionValues{{key::UrlTop, num(e.bounds.top)},
                         {key::UrlLeft, num(e.bounds.left)},
                         {key::UrlName, e.editName},
                         {key::UrlCaption, e.caption},
                         {key::UrlFont, fontText(e.font)},
                         {key::UrlLinkColor, colorText(e.linkColor)},
                         {key::UrlHoverColor, colorText(e.hoverColor)},
                         {key::UrlAddress, e.url}};
}

SectionValues values(const BevelElement &e)
{
    return geometry(QStringLiteral("Bevel_"), e.bounds)
        + SectionValues{{key::BevelName, e.editName}, {key::BevelShape, entry(e.shape)},
                        {key::BevelStyle, entry(e.style)}};
}

SectionValues values(const ShapeElement &e)
{
    return geometry(QStringLiteral("Shape_"), e.bounds)
        + SectionValues{{key::ShapeName, e.editName},
                        {key::ShapeColor, colorText(e.color)},
                        {key::ShapeBrushStyle, entry(e.brush)},
                        {key::ShapeShapeStyle, entry(e.shape)}};
}

SectionValues values(const ButtonElement &e)
{
    return geometry(QStringLiteral("Button_"), e.bounds)
        + SectionValues{{key::ButtonName, e.editName},
                        {key::ButtonCaption, e.caption},
                        {key::ButtonClickEvent, num(e.clickEvent)},
                        {key::ButtonClickMsg, e.clickMessage},
                        {key::ButtonClickMsgTitle, e.clickMessageTitle},
                        {key::ButtonFont, fontText(e.font)},
                        {key::ButtonColor, colorText(e.color)},
                        {key::ButtonHotTrack, flag(e.hotTrack)}};
}

// A variant alternative default-made for each kind.
ElementData emptyData(ElementKind kind)
{
    // In ElementKind order, so indexing by the enum value picks the matching blank. The array is
    // built once, on first use.
    static const ElementData blanks[KindCount] = {SkinPicElement{}, PictureElement{}, StaticTextElement{},
                                                  AniTextElement{}, UrlTextElement{},  BevelElement{},
                                                  ShapeElement{},   ButtonElement{}};
    return blanks[static_cast<int>(kind)];
}

QString numbered(ElementKind kind, int number)
{
    // The caption prefix and the number run together: a Picture with number 3 gives "Image3".
    return kindInfo(kind).captionPrefix + num(number);
}

} // namespace

SectionValues elementValues(const Element &element)
{
    // Overload resolution on the held alternative picks the values() overload for that kind.
    return std::visit([](const auto &e) { return values(e); }, element.data);
}

QStringList elementKeys(ElementKind kind)
{
    Element blank;
    blank.data = emptyData(kind);
    QStringList keys;
    // Only the names are kept. A blank element of the kind yields the same key list, in the same
    // order, that writing uses; its values are ignored.
    for (const auto &[name, value] : elementValues(blank))
        keys << name;
    return keys;
}

void writeElement(ini::IniFile &file, const Element &element)
{
    // Each pair goes into the section named by the element itself. Nothing is removed, so keys
    // already in that section but not in the list stay.
    for (const auto &[name, value] : elementValues(element))
        file.setValue(element.name, name, value);
}

void writeWindow(ini::IniFile &file, const WindowDescription &w)
{
    const SectionValues keys = {
        {key::WinWidth, num(w.width)},         {key::WinHeight, num(w.height)},
        {key::WinColor, colorText(w.color)},   {key::WinStyle, num(w.frameStyle)},
        {key::WinTitle, w.title},              {key::WinStart, w.startPosition},
        {key::WinRandom, num(w.randomMove)},   {key::WinSpeed, num(w.speed)},
        {key::WinIcon, w.iconPath},
    };
    for (const auto &[name, value] : keys)
        file.setValue(section::PnlMain, name, value);
}

void writeIndex(ini::IniFile &file, const QList<IndexEntry> &entries)
{
    // Erased first so that entries from a longer previous index do not survive: rewriting 5 old
    // entries as 3 would otherwise leave ItemName3 and ItemName4 behind.
    file.eraseSection(section::PictureText);
    file.setInt(section::PictureText, key::Number, int(entries.size()));
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const QString n = num(int(k));
        file.setValue(section::PictureText, key::ItemName + n, entries.at(k).itemName);
        file.setValue(section::PictureText, key::ItemClass + n, entries.at(k).itemClass);
        file.setValue(section::PictureText, key::ItemCaption + n, entries.at(k).itemCaption);
    }
}

void writeDescription(ini::IniFile &file, const Description &d)
{
    QList<IndexEntry> entries;
    for (const Element &element : d.elements)
        entries.append({itemClassOfName(element.name), element.name, element.itemCaption});
    // The index comes first, then the window, then each element in list order, so the sections are
    // written bottom-most first.
    writeIndex(file, entries);
    writeWindow(file, d.window);
    for (const Element &element : d.elements)
        writeElement(file, element);
}

Element creationDefaults(ElementKind kind, const NewElement &made)
{
    Element element;
    element.name = made.name;
    // Only the single form picture gets an unnumbered caption ("FormImage"). The others get prefix
    // plus number, so a Button with number 2 gives "Button2".
    element.itemCaption = kind == ElementKind::SkinPic ? kindInfo(kind).captionPrefix : numbered(kind, made.number);
    const QString caption = element.itemCaption;
    // Bounds fields run top, left, width, height, so the click position fills the first two.
    const auto at = [&made](int width, int height) { return Bounds{made.top, made.left, width, height}; };
    switch (kind) {
    case ElementKind::SkinPic:
        // The aggregates below fill fields in declaration order, so reordering a struct's fields
        // changes what each value here means.
        element.data = SkinPicElement{at(128, 95), caption, QString(), ShareFontUnit::clWhite};
        break;
    case ElementKind::Picture:
        element.data = PictureElement{at(105, 105), caption, QString(), false, true, true};
        break;
    case ElementKind::StaticText:
        element.data = StaticTextElement{at(made.textWidth, made.textHeight), caption, ShareFontUnit::clBtnHighlight,
                                         made.font, caption, true, 0};
        break;
    case ElementKind::AniText:
        // The side file is named after the element inside the text folder: folder "/p/" and name
        // "AniText_5" give "/p/AniText_5.txt".
        element.data = AniTextElement{made.textFolder + made.name + QStringLiteral(".txt"), ShareFontUnit::clBtnFace,
                                      made.font, false, true, 200, AniDirection::BtmToTop, true, at(180, 100),
                                      caption};
        break;
    case ElementKind::UrlText: {
        // A copy of the canvas font, turned blue and underlined. The address serves as both the
        // caption and the link, and the size stays 0 × 0.
        Font font = made.font;
        font.color = ShareFontUnit::clBlue;
        font.style |= ShareFontUnit::fsUnderline;
        element.data = UrlTextElement{at(0, 0), caption, build::MakerWebAddress, font, ShareFontUnit::clRed,
                                      ShareFontUnit::clBlue, build::MakerWebAddress};
        break;
    }
    case ElementKind::Bevel:
        element.data = BevelElement{at(50, 50), caption, BevelShape::Box, BevelStyle::Lowered};
        break;
    case ElementKind::Shape:
        element.data = ShapeElement{at(65, 65), caption, ShareFontUnit::clWhite, BrushStyle::Solid,
                                    ShapeStyle::Rectangle};
        break;
    case ElementKind::Button:
        element.data = ButtonElement{at(75, 25), caption, caption, ClickDoClose, DefaultClickMessage,
                                     DefaultClickTitle, made.font, ShareFontUnit::clBtnFace, false};
        break;
    }
    return element;
}

QStringList readSideText(const QString &path)
{
    QFile f(path);
    // An empty path, or a file that cannot be opened, gives no lines.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    QString text = ini::decodeText(f.readAll());
    // Only CR LF pairs are folded into LF; a lone CR stays inside its line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Checked before splitting, since splitting empty text would give one empty line.
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    // Drops the empty piece after a final break: "a\nb\n" splits into "a", "b" and "", and two
    // lines are returned.
    if (text.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}

} // namespace description
