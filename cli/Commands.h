#pragma once

// trailscope-cli's commands and what runs them; main() only hands over the arguments.

#include "Command_Line.h"

#include <string>
#include <string_view>
#include <vector>

namespace trailscope::cli {

// Standard output, whose first failure is kept so that every command can report it.
class TStandard_Output {
  public:
    bool Write(std::string_view bytes);
    int Error() const { return error_; }
    // Names, CR and escape sequences are shown readably on a terminal, kept as bytes elsewhere.
    bool Is_Terminal() const;

  private:
    int error_ = 0;
};

// The commands in the order that help lists them. The manual page and the shell completions are
// made from this table too (linux/Cli_Docs.cpp), so that they cannot disagree with help.
const std::vector<TCommand>& Commands();

// What `trailscope-cli --help` prints.
std::string Help_Text();

// What the program does, in help's words.
inline constexpr std::string_view Program_About =
    "Reads racing-game ghosts (.SEQ or .GHT): prints their summary or timing report, exports the\n"
    "car's line (AutoCAD .Scr, 3ds Max .Ms, DXF, SVG, CSV or OBJ), compares the times of two\n"
    "ghosts, and analyses a reference against up to eight others: where along the track each gains\n"
    "or loses time (the delta), how each takes the corners, a ghost's speed and accelerations (its\n"
    "channels), and one HTML page with the map, the plots, the tables and a replay of the race.\n";
inline constexpr std::string_view Commands_About =
    "each ghost is handled on its own; one that fails does not stop the others";

struct TExit_Status {
    int Code;
    std::string Meaning;
};
// Every status the program ends with, for the manual page; help sums them up in two lines.
const std::vector<TExit_Status>& Exit_Statuses();

// Runs what the arguments after the program's name ask for, with its messages on standard
// error; returns the exit status, Exit_Io when standard output failed.
int Run(const std::vector<std::string>& arguments, TStandard_Output& out);

} // namespace trailscope::cli
