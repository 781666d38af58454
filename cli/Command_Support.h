#pragma once

// What every command's runner does alike: its errors, loading a ghost, refusing to write over one
// and reading a lap. Defined with the table in Commands.cpp.

#include "Cli_Output.h"
#include "Command_Line.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace trailscope::cli {

// The most others a delta or a corner table compares with one reference.
inline constexpr std::size_t Most_Others = 8;

const TCommand& Command_Named(std::string_view name);

// Print the message (and the command's usage, or the program's) and return Exit_Usage.
int Usage_Error(const std::string& message, const TCommand* command = nullptr);
// Print the message and return Exit_Io.
int Io_Error(const std::string& message);

// What reading a ghost's records stepped over or left out (a track's note), on stderr under the
// ghost's name; nothing when the note is empty. The command goes on.
void Tell_Note(const std::string& file_name, const std::string& note);

// 0 when loaded; otherwise the load's result code, its message already printed.
int Load(const std::string& file_name, TLoaded_Ghost& ghost);

// 0, or Exit_Io with its message when the output is one of the command's own ghosts.
int Refuse_Own_Ghost(std::initializer_list<const TLoaded_Ghost*> ghosts, const std::string& output);

// A whole number from 1 to 3, or 0 when the option is absent; -1 when it is something else.
int Lap_Option(const TArguments& arguments, std::string_view name);

// --step's distance, 0 when it is absent; none when it is not a finite number above 0.
std::optional<double> Step_Option(const TArguments& arguments);

} // namespace trailscope::cli
