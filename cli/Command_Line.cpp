/*
 * Turns the words after a command's name into operands and options, and lays out the usage and
 * help for those same options. Both sides read one TCommand: the parser looks names up in its
 * Options and the text functions print that list, so an option added there is parsed and shown
 * alike. Option_Text gives the shared spelling, whose length decides where usage lines wrap and
 * help columns start. Callers get strings back, or false with a message.
 */
#include "Command_Line.h"

#include <algorithm>

namespace trailscope::cli {

std::string TArguments::Value(std::string_view name, std::string fallback) const {
    const auto it = Given.find(std::string(name));
    return it == Given.end() ? fallback : it->second;
}

bool Parse_Arguments(const TCommand& command, std::span<const std::string> arguments, TArguments& parsed,
                     std::string& error) {
    bool options_end = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is too short to be an option and stays an operand, as an empty argument does.
        if (options_end || argument.size() < 2 || argument[0] != '-') {
            parsed.Operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_end = true;
            continue;
        }
        const std::size_t dashes = argument[1] == '-' ? 2 : 1;
        const std::size_t equals = argument.find('=');
        // For "--step=5" dashes is 2 and equals is 6, so the name is the 4 characters "step".
        const std::string name =
            argument.substr(dashes, equals == std::string::npos ? std::string::npos : equals - dashes);
        const auto option = std::find_if(command.Options.begin(), command.Options.end(),
                                         [&](const TOption& o) { return o.Name == name; });
        if (option == command.Options.end()) {
            error = "unknown option '" + argument.substr(0, equals) + "'";
            return false;
        }
        // A second value would silently win over the first: ask which was meant.
        if (parsed.Has(name)) {
            error = "option '--" + name + "' given twice";
            return false;
        }
        if (option->Value_Name.empty()) {
            if (equals != std::string::npos) {
                error = "option '--" + name + "' takes no value";
                return false;
            }
            // operator[] adds the name with an empty value, which is enough for Has to find the
            // flag.
            parsed.Given[name];
        } else if (equals != std::string::npos) {
            parsed.Given[name] = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, so that "--output -" works; ++i
            // keeps the loop from reading it again as an operand.
            parsed.Given[name] = arguments[++i];
        } else {
            error = "option '--" + name + "' needs a value (" + std::string(option->Value_Name) + ")";
            return false;
        }
    }
    return true;
}

std::string Option_Text(const TOption& option) {
    std::string text = "--" + std::string(option.Name);
    if (!option.Value_Name.empty())
        text += " " + std::string(option.Value_Name);
    return text;
}

std::string Usage_Line(const TCommand& command, std::size_t name_width, std::size_t width) {
    std::string line = "  trailscope-cli " + std::string(command.Name);
    // 17 is the length of "  trailscope-cli ", so with a name_width of 8 the operands start after
    // 26 characters on each command's line.
    line.resize(std::max(line.size(), 17 + name_width), ' ');
    line += ' ';
    const std::size_t indent = line.size();
    line += command.Operands;
    std::size_t line_start = 0;
    for (const TOption& option : command.Options) {
        const std::string item = "[" + Option_Text(option) + "]";
        // The 1 is the space before the item. An item wider than the line is not cut; it gets a
        // line of its own.
        if (line.size() - line_start + 1 + item.size() > width) {
            line += "\n";
            line_start = line.size();
            line += std::string(indent, ' ') + item;
        } else {
            line += " " + item;
        }
    }
    return line + "\n";
}

std::string Option_Help_Lines(const TOption& option, std::size_t column) {
    std::string lines;
    for (const char c : option.Help)
        lines += c == '\n' ? "\n" + std::string(column, ' ') : std::string(1, c);
    return lines + "\n";
}

std::string Command_Help(const TCommand& command) {
    std::string help =
        "Usage:\n" + Usage_Line(command, command.Name.size()) + "\n" + std::string(command.Help) + "\n";
    if (command.Options.empty())
        return help;
    std::size_t width = 0;
    for (const TOption& option : command.Options)
        width = std::max(width, Option_Text(option).size());
    help += "\nOptions:\n";
    for (const TOption& option : command.Options) {
        std::string left = Option_Text(option);
        // Two spaces of gap after the longest option; with the two before it, the help starts at
        // width + 4.
        left.resize(width + 2, ' ');
        help += "  " + left + Option_Help_Lines(option, width + 4);
    }
    return help;
}

} // namespace trailscope::cli
