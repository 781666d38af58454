// trailscope-cli's commands: the table, a runner for each, and the run of the one asked for.
// Each runs the same library functions as the window.

#include "Commands.h"

#include "Command_Support.h"
#include "Corner_Commands.h"

#include "Atomic_File.h"
#include "Cli_Output.h"
#include "Cli_System.h"
#include "Command_Line.h"
#include "Delta_Export.h"
#include "Delta_Formats.h"
#include "Export_Command.h"
#include "Ghost_Compare.h"
#include "Ghost_File.h"
#include "Ghost_Summary.h"
#include "Memory_IO.h"
#include "Page_Command.h"
#ifdef TRAILSCOPE_LIBRARY
#include "Library_Commands.h"
#endif
#include "Several_Deltas.h"
#include "Single_Byte_Text.h"
#include "System_File.h"
#include "Timing_Report.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <map>
#include <new>
#include <optional>

namespace trailscope::cli {

// The first failure stays in error_ and refuses each later write, so a caller may pass over one
// result and ask Error() at the end. Flushing every time makes a failure show in the call that
// caused it, not when the program exits.
bool TStandard_Output::Write(std::string_view bytes) {
    if (error_ != 0)
        return false;
    // Cleared so that an older errno is not taken for this failure. EIO stands in when the library
    // sets none, because an error_ of 0 would mean that the write went well.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        error_ = errno != 0 ? errno : EIO;
    return error_ == 0;
}

bool TStandard_Output::Is_Terminal() const {
    return Output_Is_Terminal();
}

// The name has to be in the table, since the result of the search is dereferenced as it is. The
// runners here pass their own names as literals, so renaming a command means changing its runner
// too.
const TCommand& Command_Named(std::string_view name) {
    return *std::find_if(Commands().begin(), Commands().end(),
                         [&](const TCommand& c) { return c.Name == name; });
}

namespace {

// "scr|ms|dxf": the names of a table's formats.
template <class Format> std::string Formats_List(std::span<const Format> formats) {
    std::string list;
    for (const Format& format : formats)
        list += (list.empty() ? "" : "|") + std::string(format.Name);
    return list;
}

// "text (default), a table of rows, JSON, or a picture (one other only)": the delta's formats for
// its help line.
std::string Delta_Formats_Help() {
    std::string help;
    // The loop has to take references: the first and the last entry are told by their address, and
    // copies would match neither. The first is marked as the default because Run_Delta falls back
    // on that same entry.
    for (const TDelta_Format& format : Delta_Formats)
        help += (&format == &Delta_Formats.front()  ? std::string(format.Description) + " (default)"
                 : &format == &Delta_Formats.back() ? ", or " + std::string(format.Description)
                                                    : ", " + std::string(format.Description)) +
                (format.Takes_Several ? "" : " (one other only)");
    return help;
}

// "csv and json": the delta's formats that have rows.
std::string Delta_Row_Formats() {
    std::vector<std::string_view> names;
    for (const TDelta_Format& format : Delta_Formats)
        if (format.Has_Rows)
            names.push_back(format.Name);
    std::string text;
    // The separator goes before a name, so the first has none and the last gets " and ": three
    // names a, b, c give "a, b and c".
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
    return text;
}

// "text, csv and json": the delta's formats that take several others.
std::string Several_Delta_Formats() {
    std::vector<std::string_view> names;
    for (const TDelta_Format& format : Delta_Formats)
        if (format.Takes_Several)
            names.push_back(format.Name);
    std::string text;
    // Joined with "or", since Run_Delta's message offers these formats as a choice: a, b, c give
    // "a, b or c".
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    return text;
}

// A line a format from the table: "scr  AutoCAD command script (the default)".
std::string Formats_Help() {
    std::string help;
    for (const TExport_Format& format : Export_Formats) {
        std::string name(format.Name);
        // Pads the name so that the descriptions line up. resize would also cut a name longer than
        // 5 characters, so a longer one needs a wider column.
        name.resize(5, ' ');
        // The newline goes between the formats and not after the last, because Option_Help_Lines
        // ends the text with one and indents the lines in between.
        help += (help.empty() ? "" : "\n") + name + std::string(format.Description) +
                (&format == &Export_Formats.front() ? " (the default)" : "");
    }
    return help;
}

std::string Usage_Text() {
    // A first pass finds the longest name, since each line needs it before it can be laid out; the
    // operands of all commands then start in one column.
    std::size_t width = 0;
    for (const TCommand& command : Commands())
        width = std::max(width, command.Name.size());
    std::string usage = "Usage:\n";
    for (const TCommand& command : Commands())
        usage += Usage_Line(command, width);
    return usage + "  trailscope-cli COMMAND --help | --help | --version\n";
}

} // namespace

std::string Help_Text() {
    std::string help = Usage_Text() + "\n" + std::string(Program_About) + "\nCommands (" +
                       std::string(Commands_About) + "):\n";
    for (const TCommand& command : Commands()) {
        std::string name(command.Name);
        // The longest names in the table, such as "segments", have 8 letters, so 9 leaves a space
        // after them. With the two spaces before the name the text starts at 11, where the options
        // below begin as well. A longer name would be cut here.
        name.resize(9, ' ');
        help += "  " + name + std::string(command.Help) + "\n";
        for (const TOption& option : command.Options) {
            std::string left = Option_Text(option);
            // Short options fill 24 characters; a longer one keeps a gap of two and moves only its
            // own help to the right. "--lap N" is padded to 24, so further lines of its help are
            // indented by 11 + 24 = 35.
            left.resize(std::max<std::size_t>(left.size() + 2, 24), ' ');
            help += "           " + left + Option_Help_Lines(option, 11 + left.size());
        }
    }
    return help +
           "\nExit status: 0 done; 1, 3, 10 a ghost could not be read (that code); 64 usage;\n"
           "65 two ghosts that delta cannot compare as asked; 74 a file or standard output could not be\n"
           "read or written, or memory ran out. With several ghosts, the status of the first that failed.\n";
}

// Everything goes to stderr, so that output sent to a file or a pipe holds no part of it. A
// command's usage line is padded to its own name only, as there is no other line to match.
int Usage_Error(const std::string& message, const TCommand* command) {
    std::cerr << "trailscope-cli: " << message << "\n";
    if (command != nullptr)
        std::cerr << "Usage:\n"
                  << Usage_Line(*command, command->Name.size()) << "Try 'trailscope-cli " << command->Name
                  << " --help'.\n";
    else
        std::cerr << Usage_Text();
    return Exit_Usage;
}

int Io_Error(const std::string& message) {
    std::cerr << "trailscope-cli: " << message << "\n";
    return Exit_Io;
}

void Tell_Note(const std::string& file_name, const std::string& note) {
    if (!note.empty())
        std::cerr << "trailscope-cli: " << Readable_Text(file_name) << ": " << note << "\n";
}

// 0 when loaded; otherwise the load's result code, its message already printed.
int Load(const std::string& file_name, TLoaded_Ghost& ghost) {
    ghost.File_Name = file_name;
    // The callers take 0 for loaded, so Load_Ok has to be 0. Any other code goes out unchanged as
    // the exit status, which is why Exit_Statuses lists these codes.
    const TLoad_Result code = Open_Ghost_Stream(file_name, ghost.Source);
    if (code != Load_Ok)
        std::cerr << Readable_Text(file_name) << ": Erreur lecture du fichier. Code : " << code << " ("
                  << Load_Result_Reason(code) << ")\n";
    return code;
}

namespace {

// Runs one ghost of a batch; an input/output error ends that ghost only.
template <class Work> int Each_Ghost(const TArguments& arguments, Work&& work) {
    // The ghost lives for one turn of the loop, so a batch holds one at a time. Each operand is
    // run even after a failure, and the first failure is the status: results of 0, 3 and 74 give
    // 3. Exceptions other than TIo_Error, such as std::bad_alloc, leave the loop and end the
    // batch.
    int status = 0;
    for (const std::string& file : arguments.Operands) {
        int result;
        try {
            TLoaded_Ghost ghost;
            result = Load(file, ghost);
            if (result == 0)
                result = work(ghost);
        } catch (const TIo_Error& error) {
            result = Io_Error(error.what());
        }
        if (status == 0)
            status = result;
    }
    return status;
}

// The ghost must have been loaded, as Source is dereferenced. The names in the summary are not yet
// made readable for a terminal; that is left to the caller.
TGhost_Summary Summary_Of(const TLoaded_Ghost& ghost, bool full_time) {
    return Build_Ghost_Summary(ghost.Source->Race(), full_time, ghost.File_Name);
}

int Run_Info(const TArguments& arguments, TStandard_Output& out) {
    const bool full = arguments.Has("full-time");
    if (arguments.Has("json")) {
        // Several ghosts make an array, written as each ghost is read: nothing waits for the end.
        const bool array = arguments.Operands.size() > 1;
        // Follows what was written and not the operand's position: when the first file cannot be
        // loaded, the second is still passed on as the first element.
        bool first = true;
        const int status = Each_Ghost(arguments, [&](const TLoaded_Ghost& ghost) {
            const nlohmann::json info = Info_Json(ghost, Summary_Of(ghost, full), full);
            const bool written = out.Write(array ? Json_Element_Text(info, first) : Json_Text(info));
            first = false;
            return written ? 0 : Exit_Io;
        });
        // With no ghost loaded no element was written, so the end of the array is left out too.
        // The result of this write is not looked at here, because Run finds a failure in
        // out.Error().
        if (array && !first)
            out.Write(Json_Array_End);
        return status;
    }
    return Each_Ghost(arguments, [&](const TLoaded_Ghost& ghost) {
        const TGhost_Summary summary = Summary_Of(ghost, full);
        const std::string note = Cut_Short_Text(*ghost.Source);
        // Names are made readable for a terminal only. A file or a pipe gets them as they are, so
        // that another program can open the ghost by the name it reads.
        if (out.Is_Terminal())
            return out.Write(Info_Text(Readable_Text(ghost.File_Name), Readable_Summary(summary), note))
                       ? 0
                       : Exit_Io;
        return out.Write(Info_Text(ghost.File_Name, summary, note)) ? 0 : Exit_Io;
    });
}

int Run_Report(const TArguments& arguments, TStandard_Output& out) {
    return Each_Ghost(arguments, [&](const TLoaded_Ghost& ghost) {
        TGhost_Summary summary = Summary_Of(ghost, arguments.Has("full-time"));
        // The choice Run_Info makes as well; here it is made on the summary, since the report is
        // built from nothing else.
        if (out.Is_Terminal())
            summary = Readable_Summary(summary);
        return out.Write(Build_Timing_Report(summary)) ? 0 : Exit_Io;
    });
}

} // namespace

// Where an export was written in this run, so that no ghost silently replaces another's: the
// absolute name with links followed, compared as the file system compares names.
std::filesystem::path::string_type Path_Key(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(sys::Path_Of(path), ignored);
    // weakly_canonical follows links in the part of the path that exists and only normalises the
    // rest, so an output that is not there yet has a key too. On failure it returns an empty path,
    // and the absolute name, normalised as text, is used instead.
    const std::filesystem::path real = std::filesystem::weakly_canonical(absolute, ignored);
    return (real.empty() ? absolute.lexically_normal() : real).native();
}

// 0, or Exit_Io with its message when the output is one of the command's own ghosts: writing it
// would lose the ghost, whatever name or link leads there. On Windows this also says why, where
// replacing an open ghost would only be "Permission denied".
int Refuse_Own_Ghost(std::initializer_list<const TLoaded_Ghost*> ghosts, const std::string& output) {
    // Has to be called before the output is written, when the ghost is still whole. The first
    // ghost that matches ends the search and is the one named in the message.
    for (const TLoaded_Ghost* ghost : ghosts)
        if (sys::Same_File(ghost->File_Name, output))
            return Io_Error("\"" + Readable_Text(ghost->File_Name) + "\" and \"" + Readable_Text(output) +
                            "\" are the same file; not written");
    return 0;
}

namespace {

// The options are checked and the folder is made before a ghost is loaded, so a wrong combination
// ends the command with nothing written. From Each_Ghost on, a TIo_Error or a refused path costs
// one ghost its file and the others are still exported.
int Run_Export(const TArguments& arguments, TStandard_Output& out) {
    const TCommand& command = Command_Named("export");
    const TExport_Format* format = Find_Export_Format(arguments.Value("format", "scr"));
    if (format == nullptr)
        return Usage_Error("unknown format '" + arguments.Value("format") + "' (" +
                               Formats_List(Export_Formats) + ")",
                           &command);
    // One name for several ghosts would have each file replace the one before.
    if (arguments.Operands.size() > 1 && (arguments.Has("output") || arguments.Has("base-name")))
        return Usage_Error("--output and --base-name take one ghost; use --output-dir", &command);
    if (arguments.Has("output") && arguments.Has("output-dir"))
        return Usage_Error("give --output or --output-dir, not both", &command);
    // Empty without --output-dir. Nothing is created then, and Export_File_Path is given the empty
    // folder.
    const std::string folder = arguments.Value("output-dir");
    if (!folder.empty()) {
        std::error_code error;
        // A folder that already exists is no error here. With the error_code the failure is told
        // under the folder's name instead of leaving as an exception.
        std::filesystem::create_directories(sys::Path_Of(folder), error);
        if (error)
            return Io_Error("Cannot create folder \"" + Readable_Text(folder) + "\": " + error.message());
    }

    std::map<std::filesystem::path::string_type, std::string, TFile_Name_Less> written; // -> the ghost
    return Each_Ghost(arguments, [&](const TLoaded_Ghost& ghost) {
        TExport_Options options;
        options.By_Section = arguments.Has("by-section");
        // --no-inter-sections counts only together with --by-section; on its own it changes
        // nothing and this stays true.
        options.Include_Inter_Sections = !options.By_Section || !arguments.Has("no-inter-sections");
        // Without --base-name each ghost gets the name from its own summary, which lets several
        // ghosts go to files of their own.
        options.Base_Name = arguments.Has("base-name") ? arguments.Value("base-name")
                                                       : Summary_Of(ghost, false).Base_Layer_Name;
        if (arguments.Value("output") == "-") {
            // The callback drops what Write returns, so the result is read from out once the
            // export is done. The check on several operands above means that at most one export
            // goes to standard output.
            TText_List list([&out](std::string_view chunk) { out.Write(chunk); });
            Write_Export(*ghost.Source, *format, options, list);
            return out.Error() == 0 ? 0 : Exit_Io;
        }
        const std::string path = arguments.Value("output", Export_File_Path(*format, options, folder));
        if (const int refused = Refuse_Own_Ghost({&ghost}, path))
            return refused;
        // emplace leaves an entry that is already there alone, so earlier names the ghost that
        // took the path first. When two ghosts have the same base name and folder, the first is
        // written, the second is refused with Exit_Io, and the loop goes on to the third.
        const auto [earlier, first] = written.emplace(Path_Key(path), ghost.File_Name);
        if (!first)
            return Io_Error("\"" + Readable_Text(ghost.File_Name) + "\" would write \"" +
                            Readable_Text(path) + "\", which \"" + Readable_Text(earlier->second) +
                            "\" wrote in this run; not written (give the ghosts other names or folders)");
        // Comes after both checks, since from here on a file at that path may be replaced. A
        // TIo_Error is caught in Each_Ghost and becomes this ghost's status.
        Save_Export(*ghost.Source, *format, options, path);
        return 0;
    });
}

// Both ghosts are needed for a single result, so the first that fails to load ends the command
// with its code, unlike in the commands that go through Each_Ghost.
int Run_Compare(const TArguments& arguments, TStandard_Output& out) {
    if (arguments.Operands.size() != 2)
        return Usage_Error("compare takes two ghost files", &Command_Named("compare"));
    std::array<TLoaded_Ghost, 2> ghosts;
    for (std::size_t i = 0; i < 2; ++i)
        if (const int code = Load(arguments.Operands[i], ghosts[i]); code != 0)
            return code;
    const bool full = arguments.Has("full-time");
    const auto times = [](const TLoaded_Ghost& ghost) { return ghost.Source->Race().Header.Times; };
    const TGhost_Comparison comparison = Compare_Ghosts(times(ghosts[0]), times(ghosts[1]));
    if (arguments.Has("json"))
        return out.Write(Json_Text(Compare_Json(ghosts[0].File_Name, ghosts[1].File_Name, comparison, full)))
                   ? 0
                   : Exit_Io;
    // Used for the text only; the JSON above is given the names unchanged, even on a terminal.
    const auto name = [&](const std::string& file) { return out.Is_Terminal() ? Readable_Text(file) : file; };
    return out.Write("Reference: " + name(ghosts[0].File_Name) + "\nOther:     " + name(ghosts[1].File_Name) +
                     "\n\n" + Comparison_Table(comparison, full))
               ? 0
               : Exit_Io;
}

} // namespace

int Lap_Option(const TArguments& arguments, std::string_view name) {
    if (!arguments.Has(name))
        return 0;
    const std::string value = arguments.Value(name);
    // The test on the length refuses "", "01" and "12"; "2" gives '2' - '0' = 2. No lap has the
    // number 0, which leaves it free to mean that the option is absent.
    return value.size() == 1 && value[0] >= '1' && value[0] <= '3' ? value[0] - '0' : -1;
}

std::optional<double> Step_Option(const TArguments& arguments) {
    double step = 0;
    if (!arguments.Has("step"))
        return step;
    const std::string value = arguments.Value("step");
    // from_chars ignores the locale and skips no spaces, so the decimal sign is a point
    // everywhere. It stops at the first character that does not fit: "1.5m" reads 1.5 but leaves
    // end before the "m", and the comparison below refuses it.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), step);
    // from_chars accepts "nan" and "inf". !(step > 0) refuses a NaN, for which step <= 0 would be
    // false, and isfinite refuses infinity. A given 0 is refused as well, because 0 is what an
    // absent option returns.
    if (error != std::errc() || end != value.data() + value.size() || !(step > 0) || !std::isfinite(step))
        return std::nullopt;
    return step;
}

namespace {

// The threads that make several others' deltas.
constexpr unsigned Delta_Threads = 2;

// Works in stages: check the options, load every ghost, open the output, compute the deltas, sort
// out the failures, then write. Wrong options are thus told before anything is read, and the
// output file is committed only after the last row. The first operand is the reference, and each
// later one is compared with it.
int Run_Delta(const TArguments& arguments, TStandard_Output& out) {
    const TCommand& command = Command_Named("delta");
    if (arguments.Operands.size() < 2)
        return Usage_Error("delta takes two ghost files or more: a reference and one to " +
                               std::to_string(Most_Others) + " others",
                           &command);
    // Cannot wrap below zero, as at least two operands were required above.
    const std::size_t other_count = arguments.Operands.size() - 1;
    if (other_count > Most_Others)
        return Usage_Error("delta compares at most " + std::to_string(Most_Others) +
                               " others with the reference; " + std::to_string(other_count) + " given",
                           &command);
    TDelta_Options options;
    options.Lap = Lap_Option(arguments, "lap");
    options.Other_Lap = Lap_Option(arguments, "other-lap");
    if (options.Lap < 0 || options.Other_Lap < 0)
        return Usage_Error("a lap is 1, 2 or 3", &command);
    // --race asks for what a lap of 0 already means, so this runner reads it only to catch the
    // contradiction with --lap.
    if (arguments.Has("race") && options.Lap != 0)
        return Usage_Error("give --lap or --race, not both", &command);
    // Without --lap the whole race is compared, and there is no lap that the other's could be set
    // against.
    if (options.Other_Lap != 0 && options.Lap == 0)
        return Usage_Error("--other-lap needs --lap", &command);
    const std::optional<double> step_option = Step_Option(arguments);
    if (!step_option)
        return Usage_Error("--step takes a distance above 0, in the ghosts' units", &command);
    const double step = *step_option;
    // The default is the first entry of the table, the one Delta_Formats_Help marks, so reordering
    // the table changes both together.
    const TDelta_Format* format =
        Find_Delta_Format(arguments.Value("format", std::string(Delta_Formats.front().Name)));
    if (format == nullptr)
        return Usage_Error("unknown format '" + Readable_Text(arguments.Value("format")) + "' (" +
                               Formats_List(Delta_Formats) + ")",
                           &command);
    // Refused rather than ignored: the user asked for rows that this format does not have.
    if (arguments.Has("step") && !format->Has_Rows)
        return Usage_Error("--step has no effect on " + std::string(format->Name) +
                               "; it gives the rows of " + Delta_Row_Formats(),
                           &command);
    if (other_count > 1 && !format->Takes_Several)
        return Usage_Error(std::string(format->Name) +
                               " shows one other ghost against the reference; give one, or " +
                               Several_Delta_Formats() + " for several",
                           &command);

    // Given its full size at once. The pointers in others lead to what these ghosts hold, so the
    // vector has to stay as it is until the deltas are made.
    std::vector<TLoaded_Ghost> ghosts(arguments.Operands.size()); // the reference, then the others
    for (std::size_t i = 0; i < ghosts.size(); ++i)
        if (const int code = Load(arguments.Operands[i], ghosts[i]); code != 0)
            return code;
    // The output is checked before the deltas are made, which may take long on large ghosts.
    std::optional<TAtomic_File> file;
    if (arguments.Has("output") && arguments.Value("output") != "-") {
        // Asked one ghost at a time, because the number is known only at run time and an
        // initializer_list cannot be made from a vector.
        for (const TLoaded_Ghost& ghost : ghosts)
            if (const int refused = Refuse_Own_Ghost({&ghost}, arguments.Value("output")))
                return refused;
        file.emplace(arguments.Value("output"));
    }
    std::vector<const TGhost_Source*> others;
    for (std::size_t i = 1; i < ghosts.size(); ++i)
        others.push_back(ghosts[i].Source.get());
    std::vector<TTime_Delta> deltas;
    // Others is left empty and filled beside deltas below. The last field is true only on a
    // terminal without --output; even "--output -" turns it off.
    TDelta_Names names{ghosts[0].File_Name, {}, out.Is_Terminal() && !arguments.Has("output")};
    // An other that cannot be compared for its own sake (another track, no records) is named and
    // left out, the rest shown as without it, the status its failure has; any other failure, the
    // first in the order named, ends the command as one other's would.
    int status = 0;
    // i counts the outcomes, which come in the order of others. ghosts has the reference in front,
    // so outcome 0 belongs to ghosts[1] and outcome 2 to ghosts[3].
    for (std::size_t i = 0;
         TDelta_Outcome & outcome : Compute_Deltas(*ghosts[0].Source, others, options, Delta_Threads)) {
        const std::string& name = ghosts[i + 1].File_Name;
        // Advanced before anything can fail, so that the continue below does not leave the next
        // outcome with this one's name.
        ++i;
        try {
            // The failure was stored as an exception; throwing it again lets its type decide.
            // TDelta_Error is dealt with here, and anything else, such as std::bad_alloc, goes on
            // to Run_Command or Run.
            if (outcome.Error)
                std::rethrow_exception(outcome.Error);
        } catch (const TDelta_Error& error) {
            // Role() may hold nothing. The comparison is then false, the message goes out without
            // a ghost's name, and the command ends below.
            const bool other_alone = error.Role() == TDelta_Role::Other;
            std::string who;
            if (error.Role())
                who = Readable_Text(other_alone ? name : ghosts[0].File_Name) + ": ";
            std::cerr << "trailscope-cli: " << who << error.what() << "\n";
            if (!other_alone)
                return Exit_Data;
            // Remembered while the loop goes on: if one of three others is left out, the remaining
            // two are shown and the command still ends with Exit_Data.
            status = Exit_Data;
            continue;
        }
        // The reference is the same in every delta, so its note is told once, with the first delta
        // that succeeded.
        if (deltas.empty())
            Tell_Note(ghosts[0].File_Name, Track_Note(outcome.Delta->Reference_Track()));
        Tell_Note(name, Track_Note(outcome.Delta->Other_Track()));
        // Both notes are read before this move takes the delta out of the outcome.
        deltas.push_back(std::move(*outcome.Delta));
        // Added together with the delta, so that names.Others[k] belongs to deltas[k] even when an
        // other was left out.
        names.Others.push_back(name);
    }
    // Every other was left out and its reason printed, so nothing is written and an output file is
    // not committed.
    if (deltas.empty())
        return status;
    const TTime_Delta& delta = deltas.front(); // the reference's length is each delta's
    // A step of 0 means a row for each record and needs no limit. Any other step is measured
    // before the first row is made, so that a tiny one is refused with the smallest that works
    // instead of filling the disk.
    if (step > 0 && Delta_Row_Count(delta.Length, step) > double(Max_Delta_Rows)) {
        char length[48];
        std::snprintf(length, sizeof length, "%.1f", delta.Length);
        return Usage_Error("--step " + Readable_Text(arguments.Value("step")) + " makes more than " +
                               std::to_string(Max_Delta_Rows) + " rows over these ghosts' " + length +
                               " units; the smallest step allowed is " +
                               Shortest_Decimal(Smallest_Delta_Step(delta.Length)),
                           &command);
    }

    // Standard output that fails ends the run at once: the rows of a fine step take long to make.
    struct TOutput_Failed {};
    // Goes to the file when there is one and to standard output otherwise. The exception is the
    // way out of the format's writer, which gets no result back from this call; the type is local,
    // so the handler below catches nothing else.
    const auto write = [&](std::string_view bytes) {
        if (file)
            file->Write(bytes);
        else if (!out.Write(bytes))
            throw TOutput_Failed{};
    };
    try {
        format->Write(deltas, names, step, write);
    } catch (const TOutput_Failed&) {
        return Exit_Io; // Run says why
    }
    // Only reached when every row was written; an exception on the way passes this by.
    if (file)
        file->Commit();
    // A failed output outranks an other that was left out; without one, the status is 0 or the
    // Exit_Data kept from the loop.
    return out.Error() != 0 ? Exit_Io : status;
}

} // namespace

// A command's options, and --top where the library is built: the ghost given against the fastest
// of its track.
static std::vector<TOption> With_Top(std::vector<TOption> options) {
#ifdef TRAILSCOPE_LIBRARY
    // Put after the command's own options, which is also where usage and help show them.
    for (const TOption& top : Top_Options())
        options.push_back(top);
#endif
    return options;
}

// Built on the first call and kept for the rest of the run, so references and pointers to a
// command stay valid. Parsing, usage, help and the choice of the runner all read this one table,
// and its order is the order in which the commands are shown.
const std::vector<TCommand>& Commands() {
    // TOption holds only views of its texts, so these joined strings have to be static as well. As
    // locals they would be gone after the first call, with the table still pointing at them.
    static const std::string formats = Formats_List(Export_Formats), formats_help = Formats_Help();
    static const std::string delta_formats = Formats_List(Delta_Formats),
                             delta_formats_help = Delta_Formats_Help();
    static const TOption full_time{"full-time", "", "times with their raw values"};
    static const std::vector<TCommand> commands = {
        {"info",
         "GHOST...",
         "the pilot, car, car parameters, times and default layer base name",
         {full_time, {"json", "", "JSON (an array for several ghosts)"}},
         &Run_Info},
        {"report",
         "GHOST...",
         "the timing report that the window copies, CR LF after every line",
         {full_time},
         &Run_Report},
        {"export",
         "GHOST...",
         "writes BASE_Ght.<suffix> into the current folder",
         {{"format", formats, formats_help},
          {"by-section", "", "one object per race section"},
          {"no-inter-sections", "", "do not repeat a section's last point in the next"},
          {"base-name", "NAME", "the layer base name (default FILE_PILOT; one ghost only)"},
          {"output", "FILE|-", "write there instead, '-' for standard output (one ghost only)"},
          {"output-dir", "DIR", "write the files into DIR, made if missing"}},
         &Run_Export},
        {"compare",
         "REFERENCE OTHER",
         "total race, lap and sector times of two ghosts with deltas in seconds, and ideal laps",
         {full_time, {"json", "", "JSON"}},
         &Run_Compare},
        {"delta", "REFERENCE OTHER...",
         "where along the track each other (up to 8) gains or loses time: the delta at every place, exact at "
         "the lines",
         With_Top({{"lap", "N", "lap N of both ghosts (1 to 3); without it, the whole race"},
                   {"other-lap", "N", "with --lap: lap N of the other instead"},
                   {"race", "", "the whole race, start line to finish (the default)"},
                   {"step", "D", "csv, json: a row every D units along the reference (default: each record)"},
                   {"format", delta_formats, delta_formats_help},
                   {"output", "FILE|-", "write there instead of standard output"}}),
         &Run_Delta},
        {"corners", "REFERENCE [OTHER...]",
         "the reference's corners, and where each ghost brakes, how fast it goes through and what it "
         "gains there",
         With_Top({{"lap", "N", "lap N of every ghost (1 to 3); without it, the whole race"},
                   {"format", "text|csv|json|svg",
                    "text (default), a row per corner and ghost, JSON, or with one other the delta's picture "
                    "with the "
                    "corners numbered (SVG)"},
                   {"output", "FILE|-", "write there instead of standard output"}}),
         &Run_Corners},
        {"segments", "REFERENCE [OTHER...]",
         "each lap cut into the reference's corners and the straights between them: each ghost's time, "
         "delta, speeds in and out, and its slowest in a corner or fastest on a straight",
         With_Top({{"lap", "N", "lap N of every ghost (1 to 3); without it, the whole race"},
                   {"format", "text|csv|json", "text (default), a row per piece and ghost, or JSON"},
                   {"output", "FILE|-", "write there instead of standard output"}}),
         &Run_Segments},
        {"channels",
         "GHOST",
         "distance, time, speed, accelerations, curvature and place along the ghost's line",
         {{"lap", "N", "lap N (1 to 3); without it, the whole race"},
          {"step", "D", "a row every D units along the line (default: each record)"},
          {"format", "csv|json", "csv (default) or JSON"},
          {"output", "FILE|-", "write there instead of standard output"}},
         &Run_Channels},
        {"page", "REFERENCE [OTHER...]",
         "one HTML page to watch the race and share it: the map, delta, speeds, corners, times and a "
         "replay, opened offline in any browser; writes BASE_Ght.html into the current folder",
         With_Top({{"lap", "N", "lap N of every ghost (1 to 3); without it, the whole race"},
                   {"output", "FILE|-", "write there instead, '-' for standard output"}}),
         &Run_Page},
#ifdef TRAILSCOPE_LIBRARY
        {"library",
         "scan FOLDER... | tracks | ranking GHOST|TRACK | rename TRACK NAME | me [PILOT]",
         "the ghost library: every ghost under the folders scanned, by track (recognised by its line), "
         "ranked; the player's own ghosts are those of the pilot set with me",
         {{"format", "text|json|html",
           "text (default) or JSON; ranking also as an HTML page to share (standard output)"},
          {"by", "race|lap|s1|s2|s3|s4",
           "ranking: by race time (default), best lap or a sector's best over the laps"},
          {"library", "FILE", "the library file (default: $XDG_DATA_HOME/trailscope/library.sqlite)"}},
         &Run_Library,
         {"scan", "tracks", "ranking", "rename", "me"}},
#endif
    };
    return commands;
}

// Pairs each exit status with its meaning. Help_Text has a shorter wording of the same codes
// written out by hand, so a new status has to be added in both.
const std::vector<TExit_Status>& Exit_Statuses() {
    // Repeats the message that Load prints, so that a reader can find it by its words; the two
    // texts have to be changed together.
    const auto unread = [](TLoad_Result code) {
        return TExit_Status{
            code, std::string("a ghost could not be read: ") + Load_Result_Reason(code) +
                      " (the message \"Erreur lecture du fichier. Code : " + std::to_string(code) + "\")"};
    };
    static const std::vector<TExit_Status> statuses = {
        {0, "done"},
        unread(Load_No_Such_File),
        unread(Load_Short_Block),
        unread(Load_Bad_Extension),
        {Exit_Usage, "wrong usage: an unknown command or option, a value it does not take, too few or too "
                     "many ghosts"},
        {Exit_Data, "delta: two ghosts that cannot be compared as asked (no records, a lap without a time in "
                    "its header, records that end before the race does); the message names the ghost. "
                    "library: a file skipped as no ghost of a track, or a damaged library file"},
        {Exit_Io,
         "a file or standard output could not be read or written (the message names it and gives "
         "the system's reason), or there is not enough memory for the ghosts given (the message names "
         "the command and the ghosts)"},
    };
    return statuses;
}

namespace {

// "\"a.SEQ\", \"b.SEQ\" and \"c.SEQ\"".
std::string Ghosts_Named(const std::vector<std::string>& files) {
    std::string text;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // With three files the separators are ", " before the second and " and " before the third;
        // one file gets none.
        if (i > 0)
            text += i + 1 == files.size() ? " and " : ", ";
        text += "\"" + Readable_Text(files[i]) + "\"";
    }
    return text;
}

// Settles what needs no ghost first (no arguments, help, version), then finds the command, parses,
// expands the operands and runs it. A TIo_Error is not caught here but in Run, which also looks at
// the state of standard output.
int Run_Command(const std::vector<std::string>& arguments, TStandard_Output& out) {
    if (arguments.empty())
        return Run_Without_Command(Help_Text(), [&out](const std::string& text) { return out.Write(text); });
    const std::string& name = arguments[0];
    if (name == "--help" || name == "-h" || name == "help")
        return out.Write(Help_Text()) ? 0 : Exit_Io;
    if (name == "--version")
        return out.Write("trailscope-cli " TRAILSCOPE_VERSION "\n") ? 0 : Exit_Io;
    const auto command =
        std::find_if(Commands().begin(), Commands().end(), [&](const TCommand& c) { return c.Name == name; });
    if (command == Commands().end())
        return Usage_Error("unknown command '" + Readable_Text(name) + "'");
    const std::span<const std::string> rest(arguments.begin() + 1, arguments.end());
    // Looked for before the arguments are parsed, so that the help is given even beside an unknown
    // option or without a ghost.
    if (std::find_if(rest.begin(), rest.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; }) != rest.end())
        return out.Write(Command_Help(*command)) ? 0 : Exit_Io;
    TArguments parsed;
    std::string error;
    // The message may quote the argument byte for byte, so it is made readable here before it
    // reaches stderr.
    if (!Parse_Arguments(*command, rest, parsed, error))
        return Usage_Error(Readable_Text(error), &*command);
    if (parsed.Operands.empty())
        return Usage_Error(command->Name == "library" ? "give what to do: scan, tracks, ranking, rename or me"
                                                      : "give a ghost file",
                           &*command);
    // Done before the runner is called, so its checks on the number of operands count the files
    // and not the patterns: one pattern that matches three ghosts is three operands for export.
    parsed.Operands = Expand_Wildcards(parsed.Operands);
#ifdef TRAILSCOPE_LIBRARY
    // Comes after the expansion, so that it sees the file names themselves. Any result but 0 is
    // the exit status, and the command is not run.
    if (const int failed = Resolve_Top(*command, parsed))
        return failed;
#endif
    try {
        // parsed is declared outside the try, so its operands are still there to be named when
        // memory runs out.
        return command->Run(parsed, out);
    } catch (const std::bad_alloc&) {
        // Caught out here, so that what the command had made is freed for the message, and an
        // output not yet committed is dropped on the way.
        return Io_Error(std::string(command->Name) + " of " + Ghosts_Named(parsed.Operands) +
                        ": not enough memory");
    }
}

} // namespace

// The outermost step: whatever happened, it returns one exit status. A TIo_Error that no runner
// dealt with, such as one from saving delta's output, ends here with its message.
int Run(const std::vector<std::string>& arguments, TStandard_Output& out) {
    int status;
    try {
        status = Run_Command(arguments, out);
    } catch (const TIo_Error& error) {
        status = Io_Error(error.what());
    }
    // Runners return Exit_Io for a failed write without a message, and some leave the result
    // unread; the reason is printed here, once. A status that is already set, such as a ghost's
    // load code, is kept.
    if (out.Error() != 0) {
        std::cerr << "trailscope-cli: cannot write to standard output: " << std::strerror(out.Error())
                  << "\n";
        if (status == 0)
            status = Exit_Io;
    }
    return status;
}

} // namespace trailscope::cli
