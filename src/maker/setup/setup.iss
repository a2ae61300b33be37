; Installer script of a screen saver made with Glimmora.
; The installer build fills in the [Setup] values and the lines that name the saver.

[Setup]
AppName=Screen Saver
AppVerName=Screen Saver v1.00
AppPublisher=Screen Saver, Inc.
AppPublisherURL=https://example.org/
AppSupportURL=https://example.org/
AppUpdatesURL=https://example.org/
DefaultDirName={pf}\Screen Saver
DefaultGroupName=Screen Saver
LicenseFile=license.txt
OutputDir=Output
OutputBaseFilename=Setup
SetupIconFile=setup.ico
Compression=lzma
SolidCompression=yes

[Languages]
Name: "english"; MessagesFile: "compiler:Default.isl"

[Tasks]
Name: "desktopicon"; Description: "{cm:CreateDesktopIcon}"; GroupDescription: "{cm:AdditionalIcons}"; Flags: unchecked

[Files]
Source: "SCR\Save Flash Player.scr"; DestDir: "{app}"; Flags: ignoreversion
Source: "SCR\readme1.txt"; DestDir: "{app}"; Flags: ignoreversion
; The saver, then its licence text when the installer shows one.

[Icons]
Name: "{group}\Screen Saver"; Filename: "{app}\Screen Saver.scr"; Comment: "The saver in its group Program menu"
Name: "{group}\{cm:UninstallProgram,Screen Saver}"; Filename: "{uninstallexe}"
Name: "{userdesktop}\Screen Saver"; Filename: "{app}\Screen Saver.scr"; Tasks: desktopicon

[Registry]
Root: HKCU; Subkey: "Control Panel\Desktop"; ValueType: string; ValueName: "SCRNSAVE.EXE"; ValueData: "{app}\Screen Saver.scr"
Root: HKCU; Subkey: "Control Panel\Desktop"; ValueType: string; ValueName: "ScreenSaveActive"; ValueData: "1"

[Run]
Filename: "rundll32.exe"; Description: "{cm:LaunchProgram,Screen Saver}"; Parameters: " desk.cpl,InstallScreenSaver {app}\Screen Saver.scr"; Flags: nowait postinstall skipifsilent
