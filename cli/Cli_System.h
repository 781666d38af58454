#pragma once

// What the command line meets differently on Windows: arguments come as UTF-16, standard output
// must not turn LF into CR LF, the console has its own code page, and cmd.exe leaves wildcards
// to the program. On Linux these are the plain bytes and calls.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trailscope::cli {

// The arguments after the program's name: argv's bytes on Linux, UTF-8 on Windows.
std::vector<std::string> Program_Arguments(int argc, char** argv);

// Sets standard output up for the bytes we write; undone at exit where the console needs it.
void Prepare_Standard_Output();

bool Output_Is_Terminal();

// Started without a command: on Linux a usage error, as scripts expect; on Windows, where a
// double-click in Explorer starts it so, the help and where the window is, held on screen until
// Enter when the console is the program's own. Returns the exit status.
int Run_Without_Command(const std::string& help, const std::function<bool(const std::string&)>& write);

// Operands with * or ? in their last part become the files they match, in name order, letter
// case ignored as Windows ignores it; one that matches none stays as typed, to be reported as
// missing. Unchanged on Linux, whose shells do this.
std::vector<std::string> Expand_Wildcards(const std::vector<std::string>& operands);

// Orders names as the file system tells them apart: by their bytes on Linux; on Windows by
// their UTF-16 units with the letter case ignored the way NTFS ignores it (the system's ordinal
// uppercase mapping, every script), so that é.Scr and É.Scr are one file.
struct TFile_Name_Less {
    bool operator()(const std::filesystem::path::string_type& a,
                    const std::filesystem::path::string_type& b) const;
};

} // namespace trailscope::cli
