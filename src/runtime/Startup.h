// Start-up of a built saver: where its working folder is, unpacking the
// payload behind the executable into it, pointing the unpacked project at it,
// and which form the command line asks for.
#pragma once

#include <QString>

namespace vespra {

// Process-wide state, set once before any form exists.
extern QString CmdParam;   // first argument, lower case; empty without one
extern QString WorkDir;    // working folder, ends with "/"
extern bool PayloadLoaded; // the payload is the stand-alone form ("1")

// Text after the last "/", "\" or ":" (how a stored path names its file).
QString FileNamePart(const QString &path);

// The name under which the file manager shows the file. There is no shell
// setting that hides extensions here, so it is the file's own name.
QString ShellDisplayName(const QString &path);

// The saver's name from its display name: a name that contains ".scr"
// (any letter case) loses its last four characters.
QString SaverName(const QString &displayName);

// True when a saver name can name a working folder: not empty and not only
// dots ("." and ".." would be the system folder itself or its parent).
bool IsUsableSaverName(const QString &name);

// Sets WorkDir = GetSystemPath + saver name + "/" for the executable at
// exePath and makes it a private folder (see platform::makePrivateDir).
// False, with WorkDir empty, for an unusable name or a folder that is not
// safe to unpack into; the start-up then stops.
bool LocateWorkDir(const QString &exePath);

// Name of the file in the working folder that says which build is unpacked
// there (its text is the build stamp). It is written last, once every entry
// is in place.
inline const QString UnpackedMarkerName = QStringLiteral(".unpacked");

// Reads the payload of exePath and unpacks it into folder (see the .cpp for
// the marker rule). False stops the start-up.
bool ExtractPayload(const QString &folder, const QString &exePath);

// Rewrites the media, music and side-file paths of the unpacked project to
// WorkDir, once (the section "IsEdit" remembers it).
void RelocateConfig(const QString &path);

enum class FormKind { Control, Preview, Show };
// "/c" anywhere wins over "/p" anywhere; everything else is the show.
FormKind ChooseForm(const QString &cmdParam);

} // namespace vespra
