#pragma once

// trailscope-cli's commands as a table, and the parsing of their arguments. Arguments stay the
// bytes they were, so that a file name that is not UTF-8 still opens.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trailscope::cli {

inline constexpr int Exit_Usage = 64; // sysexits EX_USAGE
inline constexpr int Exit_Data = 65;  // sysexits EX_DATAERR: the ghosts cannot be compared as asked
inline constexpr int Exit_Io = 74;    // sysexits EX_IOERR

class TStandard_Output;

struct TOption {
    std::string_view Name;       // without the dashes: "format"
    std::string_view Value_Name; // "FORMAT"; empty for a flag
    std::string_view Help;
};

// What the user asked of one command.
struct TArguments {
    std::vector<std::string> Operands;        // ghost files, in order
    std::map<std::string, std::string> Given; // each option given, by name; "" for a flag
    bool Has(std::string_view name) const { return Given.contains(std::string(name)); }
    std::string Value(std::string_view name, std::string fallback = {}) const;
};

struct TCommand {
    std::string_view Name;
    std::string_view Operands; // "GHOST..." as the usage shows them
    std::string_view Help;     // what it does, one line
    std::vector<TOption> Options;
    int (*Run)(const TArguments& arguments, TStandard_Output& out);
    // The words the first operand is one of ("scan", "tracks" ...), for the completions; empty
    // where the operands are ghosts.
    std::vector<std::string_view> Actions = {};
};

// Parses the arguments after the command's name: "--name", "--name VALUE", "--name=VALUE",
// one dash as well as two, "--" before operands that begin with a dash; each option at most
// once. Returns false with the message when they do not fit the command.
bool Parse_Arguments(const TCommand& command, std::span<const std::string> arguments, TArguments& parsed,
                     std::string& error);

// "--name VALUE", or "--name" for a flag, as usage and help show an option.
std::string Option_Text(const TOption& option);

// "  trailscope-cli export  GHOST... [--format ...] ..." wrapped before width.
std::string Usage_Line(const TCommand& command, std::size_t name_width, std::size_t width = 100);

// The option's help, its further lines (after "\n") indented to column; ends with "\n".
std::string Option_Help_Lines(const TOption& option, std::size_t column);

// The command's own help: its usage, what it does and its options.
std::string Command_Help(const TCommand& command);

} // namespace trailscope::cli
