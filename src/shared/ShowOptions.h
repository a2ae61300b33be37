// ShowOptions: the project's "Options" section as one typed value, read and
// written in one place for both programs: the maker's options page fills it
// from its controls and writes it, the saver's show and preview read it.
//
// Keys, the order they are written in and the value each reader takes for a
// missing key are those the project format has always had; the defaults
// below are what a missing key reads as, in both programs.
#pragma once

#include "IniFile.h"
#include "ProjectDocument.h"
#include "ShareFontUnit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace project {

struct ShowOptions
{
    // General
    int mediaOrder = 0;                                        // "MediaOrder"
    bool showCaption = true;                                   // "G_CheckCaption"
    bool captionLine = true;                                   // "G_CheckLine"
    ShareFontUnit::TColor captionLineColor = ShareFontUnit::clBlack; // "G_ColorCaption"
    int captionPlace = 4;                                      // "G_ComCaption"
    QString captionFont;                                       // "G_LblCaptionFont", font text as stored
    bool exitOnMove = true;                                    // "G_CheckMove"
    bool exitOnClick = true;                                   // "G_CheckClick"
    bool exitOnKey = true;                                     // "G_CheckKey"
    bool useSplash = true;                                     // "G_CheckBoxSplash"
    QString splashFile;                                        // "G_EdtSplash"
    QString splashText;                                        // "G_EdtLoad"
    // Background
    int backgroundKind = 1;                                    // "B_RadioIndex": 1 solid, 2 gradient, 3 wallpaper
    ShareFontUnit::TColor solidColor = ShareFontUnit::clBlack; // "B_ColorSoild"
    ShareFontUnit::TColor gradientFrom = ShareFontUnit::clNavy; // "B_ColorFrom"
    ShareFontUnit::TColor gradientTo = ShareFontUnit::clBlack; // "B_ColorTo"
    int gradientStyle = 4;                                     // "B_ComGradient"
    QString wallpaper;                                         // "B_EdtPic"
    int wallpaperStyle = 0;                                    // "B_ComImgStyle"
    // Pictures
    int imageSize = 0;                                         // "I_ComImagesize": 0 own size, 1 stretched, 2 fitted
    int imageSeconds = 4;                                      // "I_EdtTime"
    QList<int> effects;                                        // "I_Effects": positions of the transition list
    bool useMasks = false;                                     // "I_CheckMask"
    QStringList masks;                                         // "I_ImgMask": mask names (file names without ".jpg")
    // Flash
    int flashColorMode = 1;                                    // "F_RadioFlash": 1 keep, 2 custom
    ShareFontUnit::TColor flashColor = ShareFontUnit::clBlack; // "F_ColorFlash"
    int flashSize = 0;                                         // "F_ComFlashSize"
    bool packFlashControl = true;                              // "F_CheckOcx"
    bool flashMute = true;                                     // "F_CheckMute"
    // Video
    int videoSize = 0;                                         // "V_ComVideoSize", the list of "F_ComFlashSize"
    bool videoMute = true;                                     // "V_CheckMuteAudio"

    // The section "Options" of file; nothing when the section does not exist
    // (readers then leave everything as it is). Every key the section lacks
    // keeps the default above; an unreadable colour does too.
    static std::optional<ShowOptions> read(const ini::IniFile &file);
    // Writes every key, in the project format's order, key by key (existing keys
    // replaced in place, so keys nobody writes stay).
    void write(ini::IniFile &file) const;

    // Applies the caption font text to font: true and font changed when the
    // text is there and readable; otherwise font stays exactly as it was.
    bool readCaptionFont(ShareFontUnit::Font &font) const;
    void setCaptionFont(const ShareFontUnit::Font &font);

    bool operator==(const ShowOptions &) const = default;
};

// The play list of a project: exactly the entries below "Number" of the
// section "Media" (keys left from a longer list are not read).
QList<MediaEntry> readMedia(const ini::IniFile &file);
// The key of entry i of a numbered list ("Item0", "ItemCaption0").
QString itemKey(int index);
QString itemCaptionKey(int index);

} // namespace project
