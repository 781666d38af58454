// cli-docs: the manual pages and the bash, zsh and fish completions of both programs, made at
// build time from what makes their help: trailscope-cli's command and format tables, and the
// window's --help (its few options are a text of their own, read back here). So the manual and
// Tab can never offer what the programs do not take, nor miss what they do.
//   cli-docs OUT_DIR [WINDOW_HELP_FILE]

#include "Commands.h"
#include "Export_Formats.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace trailscope;
using namespace trailscope::cli;

// The ghosts' extensions in any letter case, as each shell spells a pattern.
constexpr std::string_view Bash_Ghosts = "@([sS][eE][qQ]|[gG][hH][tT])";
// The (#i) makes the rest of the pattern match in any letter case, so one spelling covers .SEQ,
// .seq and .Seq.
constexpr std::string_view Zsh_Ghosts = "*.(#i)(seq|ght)";

// Examples for the manual; each is checked against the table below, so none goes stale.
struct TExample {
    // What follows "trailscope-cli " on the command line. Check_Example splits it at white space
    // and knows no shell quoting, so an argument cannot hold a space; a pattern such as *.SEQ is
    // checked as a plain word.
    std::string_view Arguments;
    // Goes into the manual without Sentence, so it carries its own capital and full stop.
    std::string_view What;
};
constexpr TExample Cli_Examples[] = {
    {"info lap7.SEQ", "The summary of a ghost: pilot, car, parameters and every time."},
    {"info *.SEQ --json", "The summaries of several ghosts as one JSON array."},
    {"report lap7.SEQ --full-time", "The timing report that the window copies, with the raw values."},
    {"export lap7.SEQ --by-section --output -",
     "The AutoCAD script, one layer per race section, to standard output."},
    {"export *.SEQ *.GHT --format dxf --by-section --output-dir out",
     "Every ghost of the folder as DXF, one layer per section, into out/."},
    {"compare lap7.SEQ rival.SEQ", "Two runs side by side, sector by sector, with each one's ideal lap."},
    {"delta lap7.SEQ rival.SEQ --lap 2 --format csv --step 10 --output lap2.csv",
     "Where along lap 2 the rival gains and loses: a row every 10 units."},
    {"delta lap7.SEQ rival.SEQ third.SEQ",
     "Two others against one reference, and the ideal lap of the field."},
    {"corners lap7.SEQ rival.SEQ --lap 2",
     "Where each brakes, how fast it takes each corner of lap 2, what it gains."},
    {"segments lap7.SEQ rival.SEQ",
     "Each lap in corners and straights: where the rival loses and gains, and why."},
    {"channels lap7.SEQ --step 5 --output speed.csv",
     "The speed and accelerations every 5 units along the line."},
    {"page lap7.SEQ rival.SEQ", "One page to watch the race and share it, written into the current folder."},
};

// The names keep their dashes, "-h" and "--help". The manual, bash and zsh use them as they are;
// Fish_Window cuts the dashes off.
struct TWindow_Option {
    std::string Short, Long, Help;
};

// What the window's --help says, in its parts.
struct TWindow_Help {
    std::string Usage; // "trailscope [GHOST]"
    std::vector<std::string> About;
    std::vector<TWindow_Option> Options;
    std::vector<std::string> Closing;
};

// Strips spaces only; tabs and other white space stay. A text of nothing but spaces gives an empty
// string.
std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Splits at newlines and drops them. A newline at the end adds no empty line, but blank lines
// between others are kept: "a\n\nb\n" gives "a", "" and "b". Read_Window_Help relies on those
// blanks to find where a part ends.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// "Usage: X", lines of what it is, a blank, "  -h, --help  what" lines, a blank, the rest.
// Anything else stops the build: a help laid out anew needs this reader changed with it.
TWindow_Help Read_Window_Help(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    TWindow_Help help;
    std::size_t i = 0;
    if (lines.empty() || !lines[0].starts_with("Usage: "))
        throw std::runtime_error("the window's help does not begin with \"Usage: \"");
    // Seven is the length of "Usage: ". The index moves past this line, so the description starts
    // at the next one.
    help.Usage = lines[i++].substr(7);
    for (; i < lines.size() && !lines[i].empty(); ++i)
        help.About.push_back(lines[i]);
    // The first ++i steps over the blank line that ended the description. If the text stopped
    // there, the loop does not run and the check for missing options below throws.
    for (++i; i < lines.size() && lines[i].starts_with("  -"); ++i) {
        // Two spaces in a row part the names from the help, searched from column 2 to pass over
        // the indent. In "  -h, --help  what" the gap is at 12, so the names are the 10 characters
        // "-h, --help" and the rest, trimmed, is "what".
        const std::size_t gap = lines[i].find("  ", 2);
        if (gap == std::string::npos)
            throw std::runtime_error("no help beside the window's option: " + lines[i]);
        TWindow_Option option;
        std::istringstream names(lines[i].substr(2, gap - 2));
        for (std::string name; names >> name;) {
            // The comma goes before the name is stored: "-h," becomes "-h" and lands in Short,
            // while "--help" starts with two dashes and lands in Long. With two names of the same
            // form the later one wins.
            if (name.ends_with(','))
                name.pop_back();
            (name.starts_with("--") ? option.Long : option.Short) = name;
        }
        option.Help = Trim(lines[i].substr(gap));
        help.Options.push_back(option);
    }
    // Starts at the first line that is not an option, so a line between the options that does not
    // begin with "  -" ends the list, and whatever follows it is taken as closing text.
    for (; i < lines.size(); ++i)
        if (!lines[i].empty())
            help.Closing.push_back(lines[i]);
    // An empty description or option list means the layout was not recognised. Throwing here keeps
    // a manual without options from being written.
    if (help.About.empty() || help.Options.empty())
        throw std::runtime_error("the window's help has no description or no options");
    return help;
}

// What an option's value is, from its name in the table: lower-case words are the values it
// takes (scr|ms|...), FILE a file, DIR a folder, "-" standard output, any other upper-case
// word a value to type (NAME, N, D).
struct TValue_Kind {
    // More than one of these can be set for a value such as DIR|FILE. The shell generators look at
    // Choices first, so a name that mixes fixed words with FILE or DIR completes the fixed words
    // alone.
    std::vector<std::string> Choices;
    bool File = false;
    bool Folder = false;
};

// Walks the name from bar to bar. "FILE|-" sets File and nothing else; "scr|ms" gives two choices;
// "N" sets nothing, which the generators take as a value to type freely.
TValue_Kind Value_Kind(const TOption& option) {
    TValue_Kind kind;
    std::string_view rest = option.Value_Name;
    while (!rest.empty()) {
        const std::size_t bar = rest.find('|');
        const std::string_view word = rest.substr(0, bar);
        if (word == "FILE")
            kind.File = true;
        else if (word == "DIR")
            kind.Folder = true;
        else if (word != "-" &&
                 std::all_of(word.begin(), word.end(), [](char c) { return !std::isupper(c); }))
            kind.Choices.emplace_back(word);
        // Without another bar the rest becomes empty, which ends the loop.
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    return kind;
}

// A value's own words where the help gives a line to each ("scr  AutoCAD command script").
std::string Choice_Help(const TOption& option, const std::string& choice) {
    const std::vector<std::string> lines = Lines(option.Help);
    if (lines.size() < 2)
        return {};
    for (const std::string& line : lines)
        if (line.starts_with(choice + " "))
            return Trim(line.substr(choice.size()));
    return {};
}

// The help on one line, for the shells' short descriptions.
std::string One_Line(std::string_view help) {
    std::string line;
    for (const std::string& part : Lines(help))
        line += (line.empty() ? "" : "; ") + Trim(part);
    std::string squeezed;
    for (const char c : line)
        if (c != ' ' || squeezed.empty() || squeezed.back() != ' ')
            squeezed += c;
    return squeezed;
}

// ---- roff -------------------------------------------------------------------------------

// Text as roff shows it: a backslash and a dash are themselves, so that options can be copied.
std::string Roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// A line of running text: one that begins with a control character is kept as text.
std::string Roff_Line(std::string_view text) {
    const std::string line = Roff(text);
    return (line.starts_with('.') || line.starts_with('\'') ? "\\&" : "") + line + "\n";
}

// The tables hold phrases such as "show the times" and the manual wants sentences: this gives
// "Show the times." A full stop already there is not doubled.
std::string Sentence(std::string_view text) {
    std::string line(text);
    if (!line.empty())
        line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    return line.ends_with('.') ? line : line + ".";
}

// "GHOST..." or "REFERENCE OTHER" in italics.
std::string Roff_Operands(std::string_view operands) {
    std::string out;
    std::istringstream words{std::string(operands)};
    for (std::string word; words >> word;) {
        // The dots are taken off before the font change, so only the word is italic: "GHOST..."
        // becomes " \fIGHOST\fR...". Every word gets a space before it, which parts it from a
        // command's name in a heading.
        const bool more = word.ends_with("...");
        if (more)
            word.resize(word.size() - 3);
        out += " \\fI" + Roff(word) + "\\fR" + (more ? "..." : "");
    }
    return out;
}

// The NAME section keeps the form "name \- description" on one line, which the tools that index
// manual pages for apropos and whatis look for.
std::string Man_Header(std::string_view name, std::string_view what) {
    std::string upper;
    for (const char c : name)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // No hyphenation and a ragged right edge: an option is never split, so it can be found and copied.
    return ".\\\" Made by cli-docs from the program's own help tables; change those, not this file.\n"
           ".nr HY 0\n.ad l\n.TH " +
           Roff(upper) + " 1 \"\" \"Trailscope " TRAILSCOPE_VERSION "\" \"User Commands\"\n.SH NAME\n" +
           Roff(name) + " \\- " + Roff(what) + "\n";
}

// An option of the table and its help, a paragraph; a help of several lines keeps them.
std::string Man_Option(const TOption& option) {
    // With a value the line is built again with .BI, which alternates bold and italic: the quoted
    // first argument keeps its space in bold and the value follows in italics.
    std::string text = ".TP\n.B \\-\\-" + Roff(option.Name);
    if (!option.Value_Name.empty())
        text = ".TP\n.BI \"\\-\\-" + Roff(option.Name) + " \" " + Roff(option.Value_Name);
    text += "\n";
    const std::vector<std::string> lines = Lines(option.Help);
    // Roff would flow the lines of a help together, so .br breaks before each line but the first.
    // They are trimmed because a leading space has a meaning of its own in roff.
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? ".br\n" : "") + Roff_Line(lines.size() > 1 ? Trim(lines[i]) : lines[i]);
    return text;
}

// The .SY and .YS requests enclose one usage, and .OP prints an option in brackets with its value,
// so no brackets are written here.
std::string Synopsis(const TCommand& command) {
    std::string text = ".SY trailscope\\-cli\n.B " + Roff(command.Name) + "\n";
    // The substr drops the space that Roff_Operands puts before its first word; at the start of a
    // line it would force a break.
    if (!command.Operands.empty())
        text += Roff_Operands(command.Operands).substr(1) + "\n";
    for (const TOption& option : command.Options)
        text += ".OP \\-\\-" + Roff(option.Name) +
                (option.Value_Name.empty() ? "" : " " + Roff(option.Value_Name)) + "\n";
    return text + ".YS\n";
}

// The example's arguments as trailscope-cli would parse them; a mistake stops the build.
void Check_Example(const TExample& example) {
    std::vector<std::string> words;
    std::istringstream in{std::string(example.Arguments)};
    for (std::string word; in >> word;)
        words.push_back(word);
    // The first word names the command. The test for an empty list comes first, so an example
    // without words finds no command instead of reading words[0].
    const auto command = std::find_if(Commands().begin(), Commands().end(), [&](const TCommand& c) {
        return !words.empty() && c.Name == words[0];
    });
    TArguments parsed;
    std::string error;
    // The order matters: the command is only dereferenced, and its own word only cut off, once it
    // has been found. An example must also name at least one operand, even if the parser would
    // accept none.
    if (command == Commands().end() ||
        !Parse_Arguments(*command, std::span(words).subspan(1), parsed, error) || parsed.Operands.empty())
        throw std::runtime_error("the manual's example does not parse: " + std::string(example.Arguments) +
                                 " " + error);
    for (const auto& [name, value] : parsed.Given) {
        // The lookup by name is dereferenced without a test, so it rests on the parser letting
        // through only options in this command's table.
        const auto option = std::find_if(command->Options.begin(), command->Options.end(),
                                         [&](const TOption& o) { return o.Name == name; });
        const std::vector<std::string> choices = Value_Kind(*option).Choices;
        // Checks values against the fixed words in the option's value name. An option without such
        // words, like one that takes N or FILE, passes with any value.
        if (!choices.empty() && std::find(choices.begin(), choices.end(), value) == choices.end())
            throw std::runtime_error("the manual's example takes no such value: " +
                                     std::string(example.Arguments));
    }
}

// Puts the page together in the usual order of manual sections. The commands, options, formats and
// exit statuses come from the program's tables; the prose between them is roff written by hand and
// must be kept true by hand. It throws on a bad example before any of the page is written to disk.
std::string Cli_Manual() {
    std::string page =
        Man_Header("trailscope-cli", "read, report, export, compare and analyse racing-game ghosts");
    page += ".SH SYNOPSIS\n";
    for (const TCommand& command : Commands())
        page += Synopsis(command);
    page += ".SY trailscope\\-cli\n.RI [ COMMAND ]\n.B \\-\\-help\n.YS\n"
            ".SY trailscope\\-cli\n.B \\-\\-version\n.YS\n";

    page += ".SH DESCRIPTION\n";
    for (const std::string& line : Lines(Program_About))
        page += Roff_Line(line);
    page += ".PP\n" + Roff_Line(Sentence(Commands_About)) +
            "The kind of ghost comes from the extension,\n.I .seq\nor\n.IR .ght ,\nin any letter case.\n"
            "Options come before or after the ghosts, as\n.BI \\-\\-name \" VALUE\"\nor\n"
            ".BR \\-\\-name=\\fIVALUE\\fR ;\n.B \\-\\-\nends them.\n";

    page += ".SH COMMANDS\n";
    for (const TCommand& command : Commands()) {
        // The quotes keep the name and its operands together as one argument of the heading.
        page += ".SS \"" + Roff(command.Name) + Roff_Operands(command.Operands) + "\"\n";
        page += Roff_Line(Sentence(command.Help));
        for (const TOption& option : command.Options)
            page += Man_Option(option);
        // Written here rather than taken from the table, as the three completions do as well. An
        // entry for it in a command's options would make it appear twice.
        page += ".TP\n.BR \\-\\-help \", \" \\-h\nthis command's usage and options.\n";
    }
    page += ".SH OPTIONS\nBefore any command:\n"
            ".TP\n.BR \\-\\-help \", \" \\-h \", \" help\nthe usage of every command and what it does.\n"
            ".TP\n.B \\-\\-version\nthe program's name and version.\n";

    page += ".SH EXPORT FORMATS\n";
    // The suffix follows BASE in the same .IR request, which joins its arguments without a space:
    // italic BASE, then the suffix in roman.
    for (const TExport_Format& format : Export_Formats)
        page += ".TP\n.B " + Roff(format.Name) + "\n" +
                Roff_Line(std::string(format.Description) + ", written to") + ".IR BASE " +
                Roff(format.Suffix) + "\n";

    page += ".SH EXIT STATUS\n";
    for (const TExit_Status& status : Exit_Statuses())
        page += ".TP\n.B " + std::to_string(status.Code) + "\n" + Roff_Line(Sentence(status.Meaning));
    page += ".PP\nWith several ghosts, the status of the first that failed.\n";

    page += ".SH EXAMPLES\n";
    for (const TExample& example : Cli_Examples) {
        // Checked just before it is printed, so a command or option renamed in the table stops the
        // build until the example follows.
        Check_Example(example);
        page += ".PP\n" + Roff_Line(example.What) + ".RS\n.EX\ntrailscope\\-cli " + Roff(example.Arguments) +
                "\n.EE\n.RE\n";
    }
    page += ".SH SEE ALSO\n.BR trailscope (1)\n";
    return page;
}

// Takes the usage, description and options from the window's help. The longer description, the
// keys, files and exit statuses are fixed text here, and nothing checks them against the window.
std::string Window_Manual(const TWindow_Help& help) {
    std::string page =
        Man_Header("trailscope", "show, compare and replay racing-game ghosts, and export their lines");
    // Splits the usage at its first space: "trailscope [GHOST]" gives the program's name for .SY
    // and leaves "[GHOST]" for the operands.
    page += ".SH SYNOPSIS\n.SY " + Roff(help.Usage.substr(0, help.Usage.find(' '))) + "\n";
    std::istringstream usage(help.Usage.substr(help.Usage.find(' ') + 1));
    for (std::string word; usage >> word;) {
        // An optional operand has its brackets set apart, so that .RI prints them in roman around
        // an italic name: "[GHOST]" becomes ".RI [ GHOST ]".
        if (word.starts_with('[') && word.ends_with(']'))
            page += ".RI [ " + Roff(word.substr(1, word.size() - 2)) + " ]\n";
        else
            page += ".I " + Roff(word) + "\n";
    }
    page += ".YS\n";
    // Each option gets a usage line of its own, by its long name, to show that it is given alone.
    for (const TWindow_Option& option : help.Options)
        page += ".SY trailscope\n.B " + Roff(option.Long) + "\n.YS\n";

    page += ".SH DESCRIPTION\n";
    for (const std::string& line : help.About)
        page += Roff_Line(line);
    page +=
        ".PP\nThe window shows the pilot, the car, its parameters and every time, copies the timing report "
        "to the clipboard, and exports the car's line as an AutoCAD or 3ds Max script beside the ghost.\n"
        ".PP\nThe track view draws the line by sector, by speed or by the time delta. Beside it, each "
        "ghost compared has its delta and its speed along the track, where it brakes and how fast it takes "
        "each corner; tables give where the time goes, the mini-sectors and the ideal lap of the field; "
        "the replay plays the race with every car on the map.\n"
        ".PP\nA ghost opens from the file dialog, a file manager or a drop on the window.\n"
        ".PP\nThe ghost library lists the tracks of the ghosts under the folders scanned, watched for new "
        "laps, and ranks each; from it ghosts open in the window or the track view, your best against the "
        "fastest of the track too.\n";
    for (const std::string& line : help.Closing)
        page += ".PP\n" + Roff_Line(line);

    page += ".SH OPTIONS\n";
    // Expects both a short and a long name for each option; the bash, zsh and fish generators for
    // the window do too.
    for (const TWindow_Option& option : help.Options)
        page +=
            ".TP\n.BR " + Roff(option.Short) + " \", \" " + Roff(option.Long) + "\n" + Roff_Line(option.Help);
    // Kept by hand: a shortcut changed in the window has to be changed here as well.
    page += ".SH KEYS\n"
            ".TP\n.B Ctrl+O\nopen a ghost.\n"
            ".TP\n.B Ctrl+C\ncopy the timing report (or the text selected in a field).\n"
            ".TP\n.B Ctrl+E\nexport with the settings as they stand.\n"
            ".TP\n.B Ctrl+T\nthe track view.\n"
            ".TP\n.B Ctrl+L\nthe ghost library.\n"
            ".TP\n.BR Alt+Down \", \" F4\nin the path field: the last eight ghosts opened.\n";
    page += ".SH FILES\n.TP\n.I ~/.config/trailscope/trailscope.conf\n"
            "the folder of the last ghost chosen and the last eight ghosts opened\n(under\n"
            ".B $XDG_CONFIG_HOME\nwhen that is set).\n"
            ".TP\n.I ~/.local/share/trailscope/library.sqlite\n"
            "the ghost library, shared with\n.BR trailscope\\-cli \" library\"\n(under\n"
            ".B $XDG_DATA_HOME\nwhen that is set).\n";
    page += ".SH EXIT STATUS\n"
            ".TP\n.B 0\nthe window was closed, or the help or version was shown.\n"
            ".TP\n.B 1\nthere is no display to open the window on.\n"
            ".TP\n.B 64\nan unknown option, or more than one ghost.\n"
            ".TP\n.B 74\nthe help or version could not be written.\n";
    page +=
        ".SH EXAMPLES\n.PP\nOpen the window with a ghost shown:\n.RS\n.EX\ntrailscope lap7.SEQ\n.EE\n.RE\n";
    page += ".SH SEE ALSO\n.BR trailscope\\-cli (1)\n";
    return page;
}

// ---- bash --------------------------------------------------------------------------------

std::string Words(const std::vector<std::string>& words) {
    // Joins with single spaces and quotes nothing, so a word that holds a space would count as two
    // in the shell lists built from it.
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// Writes one shell function with a case for each command. The script tries in turn the command's
// name, a value after an option, an action, an option's name and last a ghost file. The lists sit
// inside single quotes, so names and values in the table must not hold one.
std::string Bash_Cli() {
    std::vector<std::string> names;
    for (const TCommand& command : Commands())
        names.emplace_back(command.Name);
    // The -s makes bash-completion split "--format=dx" into the option and the value being typed,
    // so that the case on $prev serves both "--format dx" and "--format=dx". It also sets $split,
    // which is tested near the end.
    std::string text = "# bash completion for trailscope-cli; made by cli-docs from its command table.\n"
                       "_trailscope_cli()\n{\n"
                       "    local cur prev words cword split\n"
                       "    _init_completion -s || return\n\n"
                       "    if ((cword == 1)); then\n"
                       "        COMPREPLY=($(compgen -W '" +
                       Words(names) +
                       " --help --version' -- \"$cur\"))\n"
                       "        return\n"
                       "    fi\n"
                       "    local options\n"
                       "    case ${words[1]} in\n";
    for (const TCommand& command : Commands()) {
        std::vector<std::string> options;
        std::string values;
        for (const TOption& option : command.Options) {
            options.push_back("--" + std::string(option.Name));
            // An option without a value gets no case on $prev, so the word after it completes as
            // usual.
            if (option.Value_Name.empty())
                continue;
            const TValue_Kind kind = Value_Kind(option);
            // One branch for each option that takes a value. It returns, so option names and
            // ghosts are not offered where a value belongs.
            values += "            --" + std::string(option.Name) + ")\n                ";
            if (!kind.Choices.empty())
                values += "COMPREPLY=($(compgen -W '" + Words(kind.Choices) + "' -- \"$cur\"))";
            else if (kind.File)
                values += "_filedir";
            else if (kind.Folder)
                values += "_filedir -d";
            else
                values += ":";
            values += "\n                return\n                ;;\n";
        }
        options.push_back("--help");
        text += "    " + std::string(command.Name) + ")\n        options='" + Words(options) + "'\n";
        // Actions are offered only as the word right after the command, and only while it does not
        // begin with a dash, so options can still be completed there.
        if (!command.Actions.empty())
            text += "        if ((cword == 2)) && [[ $cur != -* ]]; then\n"
                    "            COMPREPLY=($(compgen -W '" +
                    Words({command.Actions.begin(), command.Actions.end()}) +
                    "' -- \"$cur\"))\n"
                    "            return\n"
                    "        fi\n";
        // A case without branches is left out for commands whose options take no values.
        if (!values.empty())
            text += "        case $prev in\n" + values + "        esac\n";
        text += "        ;;\n";
    }
    // An unknown command completes nothing. With $split true the word was "--option=value" for an
    // option without a case of its own, and returning keeps files from being offered as its value.
    // What is left is an option's name or a ghost, for which _filedir also offers folders to walk
    // into.
    text += "    *)\n        return\n        ;;\n    esac\n"
            "    $split && return\n"
            "    if [[ $cur == -* ]]; then\n"
            "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
            "        return\n"
            "    fi\n"
            "    _filedir '" +
            std::string(Bash_Ghosts) +
            "'\n"
            "} &&\n"
            "    complete -F _trailscope_cli trailscope-cli\n";
    return text;
}

std::string Bash_Window(const TWindow_Help& help) {
    std::vector<std::string> options;
    // Both forms go in, so "-" alone offers "-h" beside "--help".
    for (const TWindow_Option& option : help.Options)
        options.insert(options.end(), {option.Short, option.Long});
    return "# bash completion for trailscope; made by cli-docs from its help.\n"
           "_trailscope()\n{\n"
           "    local cur prev words cword\n"
           "    _init_completion || return\n\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W '" +
           Words(options) +
           "' -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    _filedir '" +
           std::string(Bash_Ghosts) +
           "'\n"
           "} &&\n"
           "    complete -F _trailscope trailscope\n";
}

// ---- zsh ---------------------------------------------------------------------------------

// Text inside single quotes, and inside an _arguments description's brackets.
std::string Zsh_Quoted(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
        // escaped quote and opens it again. Brackets, colons and backslashes get a backslash,
        // since _arguments would take them as the end of a description or of a field.
        if (c == '\'')
            out += "'\\''";
        else if (c == '[' || c == ']' || c == ':' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

// Returns the ":message:action" tail of an option's specification, with the value's name from the
// table as the message.
std::string Zsh_Value(const TOption& option) {
    const TValue_Kind kind = Value_Kind(option);
    const std::string name = ":" + Zsh_Quoted(option.Value_Name) + ":";
    if (!kind.Choices.empty()) {
        // ((value\:what ...)): a space or parenthesis inside a description is escaped, a space
        // between values is not.
        std::string values;
        for (const std::string& choice : kind.Choices) {
            std::string help;
            for (const char c : Zsh_Quoted(Choice_Help(option, choice)))
                help += (c == ' ' || c == '(' || c == ')' ? "\\" : "") + std::string(1, c);
            values += (values.empty() ? "" : " ") + choice + (help.empty() ? "" : "\\:" + help);
        }
        return name + "((" + values + "))";
    }
    // The -/ limits _files to folders.
    if (kind.Folder)
        return name + "_files -/";
    if (kind.File)
        return name + "_files";
    // An action of a single space tells _arguments that a value is needed but cannot be guessed:
    // zsh shows the name and offers nothing. The space must stay.
    return name + " ";
}

// The script works in two steps. The first _arguments call sorts the line into the command's name
// or its arguments and sets $state; the case on $state then lists the commands or runs a second
// _arguments with the options of the command typed. The two colons in '*::argument' narrow $words
// to the arguments, which is why $words[1] is the command there.
std::string Zsh_All() {
    std::string text = "#compdef trailscope-cli\n"
                       "# zsh completion for trailscope-cli; made by cli-docs from its command table.\n\n"
                       "local curcontext=$curcontext state line ret=1\n"
                       "local ghosts='*:ghost:_files -g \"" +
                       std::string(Zsh_Ghosts) +
                       "\"'\n\n"
                       "_arguments -C \\\n"
                       "  '(- :)--help[the usage of every command]' \\\n"
                       "  '(- :)--version[the program'\\''s version]' \\\n"
                       "  '1:command:->command' \\\n"
                       "  '*::argument:->argument' && ret=0\n\n"
                       "case $state in\n"
                       "command)\n"
                       "  local -a commands=(\n";
    // Each entry has the form "name:description", so a colon in the help has to be escaped, which
    // Zsh_Quoted does.
    for (const TCommand& command : Commands())
        text += "    '" + std::string(command.Name) + ":" + Zsh_Quoted(command.Help) + "'\n";
    text += "  )\n"
            "  _describe -t commands command commands && ret=0\n"
            "  ;;\n"
            "argument)\n"
            "  curcontext=${curcontext%:*:*}:trailscope-cli-$words[1]:\n"
            "  case $words[1] in\n";
    for (const TCommand& command : Commands()) {
        text += "  " + std::string(command.Name) + ")\n    _arguments \\\n";
        for (const TOption& option : command.Options) {
            // The "=" after the name lets the value follow either in the same word or as the next
            // one. The help is brought onto one line first, since it sits inside the brackets of
            // one specification.
            text += "      '--" + std::string(option.Name) + (option.Value_Name.empty() ? "" : "=") + "[" +
                    Zsh_Quoted(One_Line(option.Help)) + "]";
            if (!option.Value_Name.empty())
                text += Zsh_Value(option);
            text += "' \\\n";
        }
        // Takes the first argument for the action; "$ghosts" covers the others. Without this line
        // the first argument completes as a ghost too.
        if (!command.Actions.empty())
            text += "      '1:action:(" + Words({command.Actions.begin(), command.Actions.end()}) + ")' \\\n";
        // The exclusion list "(- *)" stops offering other options and ghosts once --help is there.
        // "$ghosts" comes last and closes the list of continued lines, so it has no backslash
        // after it.
        text += "      '(- *)--help[this command'\\''s usage and options]' \\\n      \"$ghosts\" && ret=0\n  "
                "  ;;\n";
    }
    text += "  esac\n  ;;\nesac\n\nreturn ret\n";
    return text;
}

std::string Zsh_Window(const TWindow_Help& help) {
    std::string text = "#compdef trailscope\n"
                       "# zsh completion for trailscope; made by cli-docs from its help.\n\n"
                       "_arguments \\\n";
    // The braces stand outside the quotes for zsh to expand: '(- :)'{-h,--help}'[...]' becomes two
    // specifications with the same description.
    for (const TWindow_Option& option : help.Options)
        text += "  '(- :)'{" + option.Short + "," + option.Long + "}'[" + Zsh_Quoted(option.Help) + "]' \\\n";
    return text + "  '1:ghost:_files -g \"" + std::string(Zsh_Ghosts) + "\"'\n";
}

// ---- fish --------------------------------------------------------------------------------

std::string Fish_Quoted(std::string_view text) {
    // Inside fish's single quotes only the quote and the backslash need a backslash, so everything
    // else passes unchanged: "program's" becomes 'program\'s'.
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

// Folders to walk into, and ghosts in any letter case.
constexpr std::string_view Fish_Ghosts_Function =
    "function __trailscope_ghosts\n"
    "    for name in (commandline -ct)*\n"
    "        if test -d $name\n"
    "            echo $name/\n"
    "        else if string match -qir '\\.(seq|ght)$' -- $name\n"
    "            echo $name\n"
    "        end\n"
    "    end\n"
    "end\n";

// Writes independent "complete" lines, each with a condition that tells when it holds, instead of
// one function. Files are switched off for the whole program with -f, and the options that take a
// file switch them on again.
std::string Fish_Cli() {
    std::vector<std::string> names;
    for (const TCommand& command : Commands())
        names.emplace_back(command.Name);
    std::string text = "# fish completion for trailscope-cli; made by cli-docs from its command table.\n" +
                       std::string(Fish_Ghosts_Function) +
                       "\ncomplete -c trailscope-cli -f\n"
                       "complete -c trailscope-cli -n __fish_use_subcommand -l help -d 'the usage of every "
                       "command'\n"
                       "complete -c trailscope-cli -n __fish_use_subcommand -l version -d 'the program\\'s "
                       "version'\n";
    // The condition __fish_use_subcommand holds until a command has been typed, so command names
    // are not offered after one.
    for (const TCommand& command : Commands())
        text += "complete -c trailscope-cli -n __fish_use_subcommand -a " + std::string(command.Name) +
                " -d " + Fish_Quoted(command.Help) + "\n";
    for (const TCommand& command : Commands()) {
        // Ties the lines that follow to this command: they apply once its name is on the command
        // line.
        const std::string when = " -n '__fish_seen_subcommand_from " + std::string(command.Name) + "'";
        text += "\ncomplete -c trailscope-cli" + when + " -a '(__trailscope_ghosts)'\n";
        if (!command.Actions.empty()) {
            const std::string actions = Words({command.Actions.begin(), command.Actions.end()});
            // Offers the actions only while none of them has been typed; without the second
            // condition they would be suggested again beside the ghosts.
            text += "complete -c trailscope-cli -n '__fish_seen_subcommand_from " +
                    std::string(command.Name) + "; and not __fish_seen_subcommand_from " + actions +
                    "' -a '" + actions + "'\n";
        }
        for (const TOption& option : command.Options) {
            text += "complete -c trailscope-cli" + when + " -l " + std::string(option.Name);
            if (!option.Value_Name.empty()) {
                const TValue_Kind kind = Value_Kind(option);
                if (!kind.Choices.empty()) {
                    std::string values;
                    // Builds the format of a printf that prints one value a line, with a tab
                    // before its description, which is how fish reads candidates. The entry for
                    // "scr" is scr\tAutoCAD command script, and \n parts it from the next.
                    for (const std::string& choice : kind.Choices) {
                        const std::string help = Choice_Help(option, choice);
                        // Inside printf's format inside a quoted substitution: these would need
                        // escapes at three levels, so a text with them stops the build instead.
                        if ((choice + help).find_first_of("'\"\\%$") != std::string::npos)
                            throw std::runtime_error("fish: a value or its help holds a quote, backslash, "
                                                     "% or $: " +
                                                     choice + " " + help);
                        values += (values.empty() ? "" : "\\n") + choice + (help.empty() ? "" : "\\t" + help);
                    }
                    // The -x asks for a value and keeps files out of the list. The substitution
                    // stands in double quotes so that the single quotes around printf's format can
                    // stay.
                    text += " -x -a \"(printf '" + values + "\\n')\"";
                } else if (kind.Folder) {
                    text += " -x -a '(__fish_complete_directories)'";
                } else if (kind.File) {
                    // The -r asks for a value and -F allows files again, against the -f given for
                    // the whole program.
                    text += " -r -F";
                } else {
                    // A value to type: required, but with nothing to suggest.
                    text += " -x";
                }
            }
            text += " -d " + Fish_Quoted(One_Line(option.Help)) + "\n";
        }
        text += "complete -c trailscope-cli" + when + " -l help -d 'this command\\'s usage and options'\n";
    }
    return text;
}

// The window has no commands, so these lines need no conditions, and ghosts are offered anywhere
// on the line.
std::string Fish_Window(const TWindow_Help& help) {
    std::string text = "# fish completion for trailscope; made by cli-docs from its help.\n" +
                       std::string(Fish_Ghosts_Function) +
                       "\ncomplete -c trailscope -f -a '(__trailscope_ghosts)'\n";
    for (const TWindow_Option& option : help.Options)
        text += "complete -c trailscope -s " + option.Short.substr(1) + " -l " + option.Long.substr(2) +
                " -d " + Fish_Quoted(option.Help) + "\n";
    return text;
}

// -----------------------------------------------------------------------------------------

void Write(const std::filesystem::path& path, const std::string& text) {
    // Makes OUT_DIR and its bash, zsh and fish folders as they are needed; folders already there
    // are no error.
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the newlines as they are, whatever system runs the build. An older file is
    // replaced whole.
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Flushing first brings out write errors that the buffer would hide until the stream closes.
    // The same test catches a file that could not be opened.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

// Returns the whole file with its bytes unchanged. An empty file is no error here;
// Read_Window_Help refuses it, since it has no "Usage: " line.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return text.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: cli-docs OUT_DIR [WINDOW_HELP_FILE]\n";
        // The same status that the window's manual gives for a wrong command line; a failure while
        // making the files gives 1 instead.
        return 64;
    }
    try {
        const std::filesystem::path out = argv[1];
        // The text is built in full before Write opens the file, so a bad example or value leaves
        // no half-written page. Files written by earlier lines stay when a later one fails.
        Write(out / "trailscope-cli.1", Cli_Manual());
        Write(out / "bash/trailscope-cli", Bash_Cli());
        Write(out / "zsh/_trailscope-cli", Zsh_All());
        Write(out / "fish/trailscope-cli.fish", Fish_Cli());
        // Without the window's help only the files of trailscope-cli are made. With it, the help
        // is read and parsed once, and the four files of the window all come from that one result.
        if (argc == 3) {
            const TWindow_Help help = Read_Window_Help(Read(argv[2]));
            Write(out / "trailscope.1", Window_Manual(help));
            Write(out / "bash/trailscope", Bash_Window(help));
            Write(out / "zsh/_trailscope", Zsh_Window(help));
            Write(out / "fish/trailscope.fish", Fish_Window(help));
        }
    } catch (const std::exception& error) {
        // Whatever was thrown above ends here, and the non-zero status is what makes a build that
        // runs this program stop.
        std::cerr << "cli-docs: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
