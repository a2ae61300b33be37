#include "ShowOptions.h"

namespace project {

namespace {

using namespace ShareFontUnit;

const QString &Sec = section::Options;

TColor readColor(const ini::IniFile &file, const QString &key, TColor fallback)
{
    const std::optional<QString> text = file.find(Sec, key);
    TColor color = fallback;
    if (!text || !TryTextToColor(*text, color))
        return fallback;
    return color;
}

} // namespace

std::optional<ShowOptions> ShowOptions::read(const ini::IniFile &file)
{
    if (!file.hasSection(Sec))
        return std::nullopt;
    ShowOptions o;
    const auto integer = [&](const char *key, int fallback) {
        return file.intValue(Sec, QLatin1String(key), fallback);
    };
    const auto boolean = [&](const char *key, bool fallback) {
        return file.boolValue(Sec, QLatin1String(key), fallback);
    };
    const auto text = [&](const char *key) { return file.value(Sec, QLatin1String(key)); };
    const auto colour = [&](const char *key, TColor fallback) {
        return readColor(file, QLatin1String(key), fallback);
    };

    o.mediaOrder = integer("MediaOrder", 0);
    o.showCaption = boolean("G_CheckCaption", true);
    o.captionLine = boolean("G_CheckLine", true);
    o.captionLineColor = colour("G_ColorCaption", clBlack);
    o.captionPlace = integer("G_ComCaption", 4);
    o.captionFont = text("G_LblCaptionFont");
    o.exitOnMove = boolean("G_CheckMove", true);
    o.exitOnClick = boolean("G_CheckClick", true);
    o.exitOnKey = boolean("G_CheckKey", true);
    o.useSplash = boolean("G_CheckBoxSplash", true);
    o.splashFile = text("G_EdtSplash");
    o.splashText = text("G_EdtLoad");
    o.backgroundKind = integer("B_RadioIndex", 1);
    o.solidColor = colour("B_ColorSoild", clBlack);
    o.gradientFrom = colour("B_ColorFrom", clNavy);
    o.gradientTo = colour("B_ColorTo", clBlack);
    o.gradientStyle = integer("B_ComGradient", 4);
    o.wallpaper = text("B_EdtPic");
    o.wallpaperStyle = integer("B_ComImgStyle", 0);
    o.imageSize = integer("I_ComImagesize", 0);
    o.imageSeconds = integer("I_EdtTime", 4);
    o.effects = file.intListValue(Sec, QStringLiteral("I_Effects"));
    o.useMasks = boolean("I_CheckMask", false);
    o.masks = file.listValue(Sec, QStringLiteral("I_ImgMask"));
    o.flashColorMode = integer("F_RadioFlash", 1);
    o.flashColor = colour("F_ColorFlash", clBlack);
    o.flashSize = integer("F_ComFlashSize", 0);
    o.packFlashControl = boolean("F_CheckOcx", true);
    o.flashMute = boolean("F_CheckMute", true);
    o.videoSize = integer("V_ComVideoSize", 0);
    o.videoMute = boolean("V_CheckMuteAudio", true);
    return o;
}

void ShowOptions::write(ini::IniFile &file) const
{
    const auto colour = [&](const char *key, TColor color) {
        file.setValue(Sec, QLatin1String(key), ColorToText(color));
    };
    file.setInt(Sec, QStringLiteral("MediaOrder"), mediaOrder);
    file.setBool(Sec, QStringLiteral("G_CheckCaption"), showCaption);
    file.setBool(Sec, QStringLiteral("G_CheckLine"), captionLine);
    colour("G_ColorCaption", captionLineColor);
    file.setInt(Sec, QStringLiteral("G_ComCaption"), captionPlace);
    file.setValue(Sec, QStringLiteral("G_LblCaptionFont"), captionFont);
    file.setBool(Sec, QStringLiteral("G_CheckMove"), exitOnMove);
    file.setBool(Sec, QStringLiteral("G_CheckClick"), exitOnClick);
    file.setBool(Sec, QStringLiteral("G_CheckKey"), exitOnKey);
    file.setBool(Sec, QStringLiteral("G_CheckBoxSplash"), useSplash);
    file.setValue(Sec, QStringLiteral("G_EdtSplash"), splashFile.trimmed());
    file.setValue(Sec, QStringLiteral("G_EdtLoad"), splashText.trimmed());
    file.setInt(Sec, QStringLiteral("B_RadioIndex"), backgroundKind);
    colour("B_ColorSoild", solidColor);
    colour("B_ColorFrom", gradientFrom);
    colour("B_ColorTo", gradientTo);
    file.setInt(Sec, QStringLiteral("B_ComGradient"), gradientStyle);
    file.setValue(Sec, QStringLiteral("B_EdtPic"), wallpaper.trimmed());
    file.setInt(Sec, QStringLiteral("B_ComImgStyle"), wallpaperStyle);
    file.setInt(Sec, QStringLiteral("I_ComImagesize"), imageSize);
    file.setInt(Sec, QStringLiteral("I_EdtTime"), imageSeconds);
    file.setIntList(Sec, QStringLiteral("I_Effects"), effects);
    file.setBool(Sec, QStringLiteral("I_CheckMask"), useMasks);
    file.setList(Sec, QStringLiteral("I_ImgMask"), masks);
    file.setInt(Sec, QStringLiteral("F_RadioFlash"), flashColorMode);
    colour("F_ColorFlash", flashColor);
    file.setInt(Sec, QStringLiteral("F_ComFlashSize"), flashSize);
    file.setBool(Sec, QStringLiteral("F_CheckOcx"), packFlashControl);
    file.setBool(Sec, QStringLiteral("F_CheckMute"), flashMute);
    file.setInt(Sec, QStringLiteral("V_ComVideoSize"), videoSize);
    file.setBool(Sec, QStringLiteral("V_CheckMuteAudio"), videoMute);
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
    font = read;
    return true;
}

void ShowOptions::setCaptionFont(const Font &font) { captionFont = FontToText(font); }

QString itemKey(int index) { return QStringLiteral("Item") + QString::number(index); }

QString itemCaptionKey(int index) { return QStringLiteral("ItemCaption") + QString::number(index); }

QList<MediaEntry> readMedia(const ini::IniFile &file)
{
    QList<MediaEntry> entries;
    const int n = listCount(file, section::Media);
    entries.reserve(n);
    for (int i = 0; i < n; ++i)
        entries.append({file.value(section::Media, itemKey(i)), file.value(section::Media, itemCaptionKey(i))});
    return entries;
}

} // namespace project
