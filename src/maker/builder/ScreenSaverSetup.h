// Trying and installing a built saver on this machine: running it full
// screen or with its settings window, and making it the user's screen saver.
//
// The desktop's screen-saver choice ("SCRNSAVE.EXE", "ScreenSaveActive") is
// kept in a small INI store of our own, so that it can be read back; the
// saver is also made the selected XScreenSaver saver in ~/.xscreensaver,
// leaving every other setting and entry of that file as it was.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace builder {

// The store of the desktop values: $XDG_CONFIG_HOME/glimmora/desktop.ini,
// section "Control Panel\Desktop".
QString DesktopSettingsPath();
inline const QString DesktopSection = QStringLiteral("Control Panel\\Desktop");

// ~/.xscreensaver
QString XScreenSaverConfigPath();

// The text of ~/.xscreensaver after making `saverPath` (shown as `name`) the
// selected saver in "one" mode: an entry that already runs this saver is
// reused (and enabled), otherwise one is added at the end of the list. Other
// lines and entries keep their text. An empty `current` gives a new file.
QString SelectSaverInXScreenSaver(const QString &current, const QString &name, const QString &saverPath);

// The XScreenSaver command line for a saver: the path quoted for the shell
// (the daemon hands command lines to /bin/sh), then "-root".
QString XScreenSaverCommand(const QString &saverPath);

// Makes the saver the user's screen saver (desktop store and
// ~/.xscreensaver) and opens the screen-saver settings when they are
// installed. Failures are silent; the result tells whether the files were written.
bool InstallAsScreenSaver(const QString &saverPath);

// Starts the saver full screen ("/s") or with its settings window ("/c").
bool StartFullScreenTest(const QString &saverPath);
bool StartSettingsTest(const QString &saverPath);

} // namespace builder
