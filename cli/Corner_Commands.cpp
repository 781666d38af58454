/*
 * Runs the corners, segments and channels commands along one path: options are checked, ghosts are
 * loaded and made into tracks, the output is opened, the analysis is computed and its text is
 * written. Corners and segments share Compare_Field, which fills a TField that both build their
 * tables from, while channels works on its single ghost directly. Where several ghosts are given,
 * the first operand is the reference. The output is opened only after Open_Ghosts has compared its
 * name with the ghosts, and a file is committed by Finish alone, so a return before that commits
 * nothing.
 */
#include "Corner_Commands.h"

#include "Atomic_File.h"
#include "Command_Support.h"
#include "Corner_Export.h"
#include "Delta_Export.h"
#include "Delta_Formats.h"
#include "Segment_Export.h"
#include "Single_Byte_Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace trailscope::cli {

namespace {

// The two are kept together because the calculations take the track and the race of the same
// ghost.
struct TAnalysed_Ghost {
    TLoaded_Ghost Loaded;
    std::shared_ptr<const TTrack> Track;
};

// Prints what made the ghost impossible to analyse, naming it; returns Exit_Data.
int Data_Error(const std::string& file_name, const TDelta_Error& error) {
    // The name is made readable whether or not standard error is a terminal, unlike the names in
    // the output.
    std::cerr << "trailscope-cli: " << Readable_Text(file_name) << ": " << error.what() << "\n";
    return Exit_Data;
}

// Where the output goes: a file written whole or not at all, or standard output.
class TOutput {
  public:
    TOutput(const TArguments& arguments, TStandard_Output& out) : out_(out) {
        // No output option and "-" both leave file_ empty, which is what Write and Finish go by.
        if (arguments.Has("output") && arguments.Value("output") != "-")
            file_.emplace(arguments.Value("output"));
    }
    void Write(std::string_view bytes) {
        if (file_)
            file_->Write(bytes);
        else
            out_.Write(bytes);
    }
    // To be called after the last Write, as a file is not committed without it. The status looks
    // at out_ alone, so when the bytes went to a file it is 0 unless standard output had failed
    // already.
    int Finish() {
        if (file_)
            file_->Commit();
        return out_.Error() == 0 ? 0 : Exit_Io;
    }

  private:
    TStandard_Output& out_;
    std::optional<TAtomic_File> file_;
};

// Each ghost named, loaded and read into a track, none of them the output, whatever name leads
// there; 0 or the status of the first that failed.
int Open_Ghosts(const TArguments& arguments, std::vector<TAnalysed_Ghost>& ghosts) {
    // Sized once before the loop, so that ghosts[i] belongs to operand i and no element moves
    // while the rest are loaded.
    ghosts.resize(arguments.Operands.size());
    for (std::size_t i = 0; i < ghosts.size(); ++i) {
        if (const int code = Load(arguments.Operands[i], ghosts[i].Loaded); code != 0)
            return code;
        // The check comes before the callers make their TOutput, so a ghost that is also named as
        // the output stops the command first. "-" means standard output and is not checked.
        if (arguments.Has("output") && arguments.Value("output") != "-")
            if (const int refused = Refuse_Own_Ghost({&ghosts[i].Loaded}, arguments.Value("output")))
                return refused;
        ghosts[i].Track = std::make_shared<const TTrack>(Build_Track(*ghosts[i].Loaded.Source));
        Tell_Note(ghosts[i].Loaded.File_Name, Track_Note(*ghosts[i].Track));
    }
    return 0;
}

// The reference against each other that can be compared: one that cannot be, for its own sake
// (another track, no records), is named and left out, the rest shown as without it.
struct TField {
    // Null until a delta or, for a lone ghost, its channels succeed, so callers test it even when
    // Compare_Field returned 0.
    std::shared_ptr<const TChannels> Reference;
    // Deltas, Compared and Other_Channels run in parallel: element k of each is about the same
    // ghost. With ghosts 0 to 3 and ghost 2 refused, Compared is {1, 3} and the other two hold two
    // elements each.
    std::vector<TTime_Delta> Deltas;
    std::vector<std::size_t> Compared;     // the others compared, as indices of the ghosts
    std::vector<TChannels> Other_Channels; // theirs, in that order
    int Status = 0;                        // the first refused other's, the command going on
};

// 0 with the field, or the status that ends the command, its message printed.
int Compare_Field(const std::vector<TAnalysed_Ghost>& ghosts, int lap, TField& field) {
    // Each other's channels are made beside the deltas, which take the longest; when no thread can
    // be had, when they are asked for.
    std::vector<std::future<TChannels>> other_channels;
    // Future i - 1 belongs to ghost i, as the reference has none. The tasks refer to ghosts and
    // lap, which outlive other_channels, and the destructor of a future from std::async waits for
    // a task already started on a thread, so an early return leaves none running.
    for (std::size_t i = 1; i < ghosts.size(); ++i)
        other_channels.push_back(std::async(std::launch::async | std::launch::deferred, [&, i] {
            return Compute_Channels(ghosts[i].Track, ghosts[i].Loaded.Source->Race(), lap);
        }));
    for (std::size_t i = 0; i < ghosts.size(); ++i) {
        const TAnalysed_Ghost& ghost = ghosts[i];
        try {
            // Ghost 0 is computed by itself only when it is alone; otherwise its channels come out
            // of the first delta that succeeds.
            if (i == 0 && ghosts.size() == 1) {
                field.Reference = std::make_shared<const TChannels>(
                    Compute_Channels(ghost.Track, ghost.Loaded.Source->Race(), lap));
            } else if (i > 0) {
                TDelta_Options options{.Lap = lap};
                // The first delta's reference channels and corners serve the rest.
                if (!field.Deltas.empty())
                    options.Reference_Corners = [&] {
                        return TReference_Corners{field.Reference, field.Deltas.front().Corners};
                    };
                // When this throws, nothing is pushed and the next two statements are skipped,
                // which keeps Deltas and Compared the same length.
                field.Deltas.push_back(Compute_Delta(ghosts[0].Track, ghosts[0].Loaded.Source->Race(),
                                                     ghost.Track, ghost.Loaded.Source->Race(), options));
                field.Reference = field.Deltas.front().Reference_Channels;
                field.Compared.push_back(i);
            }
        } catch (const TDelta_Error& error) {
            // The error's role decides what follows: Reference ends the command in the reference's
            // name, Other leaves this ghost out and lets the loop go on, and any further role ends
            // the command in this ghost's name.
            if (error.Role() == TDelta_Role::Reference)
                return Data_Error(ghosts[0].Loaded.File_Name, error);
            field.Status = Data_Error(ghost.Loaded.File_Name, error);
            if (error.Role() != TDelta_Role::Other)
                return field.Status;
        }
    }
    for (const std::size_t i : field.Compared) {
        try {
            // get() waits for the task, or runs it now if it was deferred, and rethrows what it
            // threw. Ghosts left out of Compared are not asked, so their errors are not printed
            // twice. An error here ends the command, unlike a refused other in the loop above.
            field.Other_Channels.push_back(other_channels[i - 1].get());
        } catch (const TDelta_Error& error) {
            return Data_Error(ghosts[i].Loaded.File_Name, error);
        }
    }
    return 0;
}

// Output to a file keeps the bytes even when the program runs in a terminal, which is why the
// option is tested besides out.
std::string Shown_Name(const std::string& file_name, const TArguments& arguments, TStandard_Output& out) {
    return out.Is_Terminal() && !arguments.Has("output") ? Readable_Text(file_name) : file_name;
}

// The checks corners and segments share: at most Most_Others others, a lap, a format of those
// given. 0, or the usage error's status.
int Field_Options(const TArguments& arguments, const TCommand& command,
                  std::initializer_list<const char*> formats, int& lap, std::string& format) {
    // The reference is an operand too, hence the 1 added to Most_Others.
    if (arguments.Operands.size() > 1 + Most_Others)
        return Usage_Error(std::string(command.Name) + " takes a reference and at most " +
                               std::to_string(Most_Others) + " others",
                           &command);
    lap = Lap_Option(arguments, "lap");
    if (lap < 0)
        return Usage_Error("a lap is 1, 2 or 3", &command);
    format = arguments.Value("format", "text");
    // Joined in the caller's order for the message, such as "text|csv|json" for segments.
    std::string known;
    for (const char* f : formats)
        known += (known.empty() ? "" : "|") + std::string(f);
    if (std::none_of(formats.begin(), formats.end(), [&](const char* f) { return format == f; }))
        return Usage_Error("unknown format '" + Readable_Text(format) + "' (" + known + ")", &command);
    return 0;
}

} // namespace

int Run_Corners(const TArguments& arguments, TStandard_Output& out) {
    const TCommand& command = Command_Named("corners");
    int lap = 0;
    std::string format;
    if (const int code = Field_Options(arguments, command, {"text", "csv", "json", "svg"}, lap, format);
        code != 0)
        return code;
    // The picture is the delta's, with the corners numbered on its map and banded on its plots.
    if (format == "svg" && arguments.Operands.size() != 2)
        return Usage_Error("--format svg draws the reference against one other: give two ghosts", &command);

    std::vector<TAnalysed_Ghost> ghosts;
    if (const int code = Open_Ghosts(arguments, ghosts); code != 0)
        return code;
    TOutput output(arguments, out);

    TField field;
    // A code of 0 with a null Reference means that no comparison succeeded: the messages are
    // already printed, and the refusal's status is returned without a table.
    if (const int code = Compare_Field(ghosts, lap, field); code != 0 || !field.Reference)
        return code != 0 ? code : field.Status;
    const std::vector<std::size_t>& compared = field.Compared;
    std::vector<TTime_Delta>& deltas = field.Deltas;
    const int status = field.Status;
    TCorner_Table table;
    table.Lap = lap;
    // A lone ghost has no delta to take corners from, so they are found from its channels.
    // Otherwise the first delta's corners serve every run in the table.
    table.Corners = deltas.empty() ? Find_Corners(*field.Reference) : deltas.front().Corners;
    // The reference's runs come first and the others follow in the order of compared. The names
    // below are gathered in the same order, so that name k belongs to run k.
    table.Runs.push_back(Reference_Runs(*field.Reference, table.Corners));
    for (std::size_t k = 0; k < compared.size(); ++k)
        table.Runs.push_back(Other_Runs(field.Other_Channels[k], deltas[k], table.Corners));
    // A failed output outranks a refused other, whose status is returned only when Finish gives 0.
    const auto finished = [&] {
        const int written = output.Finish();
        return written != 0 ? written : status;
    };
    if (format == "svg") {
        // Two ghosts were given, and the test of field.Reference has already returned if the
        // second was refused, so compared[0] and deltas[0] exist.
        const TDelta_Names files{ghosts[0].Loaded.File_Name, {ghosts[compared[0]].Loaded.File_Name}};
        Find_Delta_Format("svg")->Write(std::span(deltas.data(), 1), files, 0,
                                        [&](std::string_view bytes) { output.Write(bytes); });
        return finished();
    }
    std::vector<std::string> names = {Shown_Name(ghosts[0].Loaded.File_Name, arguments, out)};
    for (const std::size_t i : compared)
        names.push_back(Shown_Name(ghosts[i].Loaded.File_Name, arguments, out));
    output.Write(format == "json"  ? Corners_Json(table, names)
                 : format == "csv" ? Corners_Csv(table, names)
                                   : Corners_Text(table, names));
    return finished();
}

int Run_Segments(const TArguments& arguments, TStandard_Output& out) {
    const TCommand& command = Command_Named("segments");
    int lap = 0;
    std::string format;
    if (const int code = Field_Options(arguments, command, {"text", "csv", "json"}, lap, format); code != 0)
        return code;
    std::vector<TAnalysed_Ghost> ghosts;
    if (const int code = Open_Ghosts(arguments, ghosts); code != 0)
        return code;
    TOutput output(arguments, out);
    TField field;
    if (const int code = Compare_Field(ghosts, lap, field); code != 0 || !field.Reference)
        return code != 0 ? code : field.Status;
    // For a lone reference both vectors are empty, and the table rests on its channels alone.
    const TSegment_Table table = Segment_Table(*field.Reference, field.Deltas, field.Other_Channels);
    std::vector<std::string> names = {Shown_Name(ghosts[0].Loaded.File_Name, arguments, out)};
    for (const std::size_t i : field.Compared)
        names.push_back(Shown_Name(ghosts[i].Loaded.File_Name, arguments, out));
    output.Write(format == "json"  ? Segments_Json(table, names)
                 : format == "csv" ? Segments_Csv(table, names)
                                   : Segments_Text(table, names));
    const int written = output.Finish();
    return written != 0 ? written : field.Status;
}

int Run_Channels(const TArguments& arguments, TStandard_Output& out) {
    const TCommand& command = Command_Named("channels");
    if (arguments.Operands.size() != 1)
        return Usage_Error("channels takes one ghost file", &command);
    const int lap = Lap_Option(arguments, "lap");
    if (lap < 0)
        return Usage_Error("a lap is 1, 2 or 3", &command);
    const std::string format = arguments.Value("format", "csv");
    if (format != "csv" && format != "json")
        return Usage_Error("unknown format '" + Readable_Text(format) + "' (csv|json)", &command);
    const std::optional<double> step_option = Step_Option(arguments);
    if (!step_option)
        return Usage_Error("--step takes a distance above 0, in the ghost's units", &command);
    const double step = *step_option;
    std::vector<TAnalysed_Ghost> ghosts;
    if (const int code = Open_Ghosts(arguments, ghosts); code != 0)
        return code;
    TOutput output(arguments, out);
    // An optional, so that it can be filled inside the try and read after it.
    std::optional<TChannels> channels;
    try {
        channels = Compute_Channels(ghosts[0].Track, ghosts[0].Loaded.Source->Race(), lap);
    } catch (const TDelta_Error& error) {
        return Data_Error(ghosts[0].Loaded.File_Name, error);
    }
    // The row count depends on the channels' length, so the step can be judged only now; a step of
    // 0 skips the limit. This return comes before Finish, so no file is committed.
    if (step > 0 && Delta_Row_Count(channels->Length, step) > double(Max_Delta_Rows))
        return Usage_Error("--step " + Readable_Text(arguments.Value("step")) + " makes more than " +
                               std::to_string(Max_Delta_Rows) + " rows; the smallest step allowed is " +
                               Shortest_Decimal(Smallest_Delta_Step(channels->Length)),
                           &command);
    // Thrown through Write_Channels to stop it at the first failed write to standard output
    // instead of letting it format the rest. It derives from nothing, so a handler for
    // std::exception on the way would let it pass.
    struct TOutput_Failed {};
    try {
        Write_Channels(*channels, Shown_Name(ghosts[0].Loaded.File_Name, arguments, out), format == "json",
                       step, [&](std::string_view bytes) {
                           output.Write(bytes);
                           if (out.Error() != 0)
                               throw TOutput_Failed{};
                       });
    } catch (const TOutput_Failed&) {
        return Exit_Io;
    }
    return output.Finish();
}

} // namespace trailscope::cli
