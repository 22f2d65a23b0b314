// The language file's strings and icons as the windows show them: texts read as ISO 8859-1,
// icons loaded from the XPM files that the language file names under their icon numbers, in
// the administration directory. Loads no language file itself (the entry does, with QCResLoad);
// a string the file lacks is empty and an icon whose file cannot be read is a null icon.
#pragma once

#include <QIcon>
#include <QString>

#include <string>

// Numbers of the language file beyond the strings that the core reads: control texts under
// their control numbers, dialog titles under their dialog numbers, icons under their icons.
inline constexpr int kQCGuiOk = 1;
inline constexpr int kQCGuiAboutDialog = 100;
inline constexpr int kQCGuiAboutMenu = 101;  // the about entry of the window's menu
inline constexpr int kQCGuiDialogIcon = 128;
inline constexpr int kQCGuiTrayIcon = 129;
inline constexpr int kQCGuiStopButton = 1004;
inline constexpr int kQCGuiHideButton = 1005;
inline constexpr int kQCGuiAboutButton = 1006;
inline constexpr int kQCGuiAboutVersion = 1007;
inline constexpr int kQCGuiAboutText = 1008;

// The program's own title (not a language string): message boxes and the about dialog.
inline constexpr const char* kQCGuiAppTitle = "TAVO-Norva Cache";

// The file in the administration directory, looked for in the working directory first when
// TAVO_ADM is unset.
std::string QCGuiResPath(const std::string& file);
QString QCGuiText(int number);
QIcon QCGuiIcon(int number);
