#pragma once

// What `trailscope` is asked on its command line: a ghost to show at start, or its help or
// version. Qt takes its own options (-platform, -style ...) out first, so the window's parse
// comes after the application object; help and version are answered before it, so that they
// work without a display.

#include "File_Name.h"

#include <QString>

#include <string>
#include <vector>

namespace trailscope {

// The window's exit statuses: those of trailscope-cli where they mean the same.
inline constexpr int Exit_Ok = 0;
inline constexpr int Exit_No_Display = 1;
inline constexpr int Exit_Usage = 64; // sysexits EX_USAGE
inline constexpr int Exit_Io = 74;    // sysexits EX_IOERR

struct TWindow_Arguments {
    enum class TAction { Run, Help, Version, Usage_Error };
    TAction Action = TAction::Run;
    TFile_Name Ghost; // an absolute path, or empty
    QString Message;  // for a usage error
};

// The arguments as the program got them, bytes, the program first; a relative name is taken
// from current_folder (bytes too), and the path is cleaned ("//", "/./", "..") as bytes, so that
// a name that is not UTF-8 still names its file.
TWindow_Arguments Parse_Window_Arguments(const std::vector<std::string>& arguments,
                                         const std::string& current_folder);

// The current folder as the system's bytes: Qt's text of it loses a name that is not UTF-8.
// Empty when it cannot be read (removed meanwhile).
std::string Current_Folder();

QString Window_Help_Text();
QString Window_Version_Text();

} // namespace trailscope
