/*
 * Answers the library command and turns --top into a list of ghosts to compare. Run_Library checks
 * the format and the number of operands before a library is opened, then passes the open library
 * to the action's function or, for rename and me, acts on it directly. Scan opens the library
 * itself, because it may set a damaged one aside and start again where Open_Library only reports
 * the damage. Resolve_Top is a separate way in, which appends the library's fastest ghosts to the
 * caller's operands. Results go to the output object and messages to standard error.
 */
#include "Library_Commands.h"

#include "Command_Support.h"
#include "Json_Text.h"
#include "Library.h"
#include "Memory_Tools.h"
#include "Ranking_Page.h"
#include "Single_Byte_Text.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>

namespace trailscope::cli {

namespace {

// Times count units of 1/65536 second, so 98304 gives 1.5. The division is exact for counts up to
// 2^53, which a double holds without rounding.
double Seconds(std::uint64_t time) {
    return double(time) / 65536;
}

// A time for JSON: seconds, or null for none.
nlohmann::json Json_Seconds(std::uint64_t time) {
    // 0 marks a time that is absent; written as a number it would read as the fastest of all.
    return time != 0 ? nlohmann::json(Seconds(time)) : nlohmann::json(nullptr);
}

// Scan and Open_Library both take the file from here, so that scanning and reading agree on which
// library is meant.
std::string Library_File(const TArguments& arguments) {
    return arguments.Has("library") ? arguments.Value("library") : TLibrary::Default_File();
}

// Names in the library are the stored bytes: readable on a terminal, as they are elsewhere.
std::string Shown(const TStandard_Output& out, const std::string& bytes) {
    return out.Is_Terminal() ? Readable_Text(bytes) : bytes;
}

// Used for library errors that have no status of their own, which all end as Exit_Io.
int Library_Error(const std::exception& error) {
    std::cerr << "trailscope-cli: " << error.what() << "\n";
    return Exit_Io;
}

// The library opened for a command that only reads it.
std::optional<TLibrary> Open_Library(const TArguments& arguments, int& status) {
    // status is written only when the result is empty, so callers may read it only then.
    const std::string file = Library_File(arguments);
    try {
        // Built in place inside the returned optional, so a TLibrary is neither copied nor moved
        // on its way out. The particular errors are caught ahead of the general TLibrary_Error, so
        // that damage and absence each keep their own status.
        return std::optional<TLibrary>(std::in_place, file, false);
    } catch (const TLibrary_Damaged& error) {
        std::cerr
            << "trailscope-cli: " << error.what()
            << "\n  \"trailscope-cli library scan FOLDER...\" builds it anew, keeping this one aside as \""
            << Readable_Text(file) << ".damaged\"\n";
        status = Exit_Data;
    } catch (const TLibrary_Missing& error) {
        std::cerr << "trailscope-cli: " << error.what() << "\n";
        status = Load_No_Such_File;
    } catch (const TLibrary_Error& error) {
        status = Library_Error(error);
    }
    return std::nullopt;
}

// The switch has no default, so a compiler that checks enumerations can point out a new reason not
// handled here. Not_A_Ghost leaves the switch and ends as Exit_Data.
int Skip_Status(TSkipped_File::TWhy why) {
    switch (why) {
    case TSkipped_File::Missing:
        return Load_No_Such_File;
    case TSkipped_File::Unreadable:
        return Exit_Io;
    case TSkipped_File::Not_A_Ghost:
        break;
    }
    return Exit_Data;
}

int Scan(const TArguments& arguments, const std::vector<std::string>& folders, bool json,
         TStandard_Output& out) {
    const std::string file = Library_File(arguments);
    // Empty until an emplace succeeds. Each path on which none did returns, so the library is
    // there once the scan begins.
    std::optional<TLibrary> library;
    try {
        library.emplace(file, true);
    } catch (const TLibrary_Damaged& error) {
        // Built anew, the damaged one kept for whoever wants to look at it.
        std::cerr << "trailscope-cli: " << error.what() << "\n";
        // The damaged file has to be set aside before the second emplace, which would otherwise
        // meet it again. This needs a try of its own, because an exception thrown inside a handler
        // is not caught by the handlers next to it.
        try {
            const std::string aside = TLibrary::Set_Aside(file);
            std::cerr << "trailscope-cli: kept as \"" << Readable_Text(aside)
                      << "\"; building the library anew\n";
            library.emplace(file, true);
        } catch (const TLibrary_Error& again) {
            return Library_Error(again);
        }
    } catch (const TLibrary_Error& error) {
        return Library_Error(error);
    }
    TScan_Report report;
    // Catches std::exception and not just TLibrary_Error, so that a standard library failure
    // during the scan also ends with a message and Exit_Io.
    try {
        report = library->Scan(folders);
    } catch (const std::exception& error) {
        std::cerr << "trailscope-cli: library scan of \"" << Readable_Text(file) << "\": " << error.what()
                  << "\n";
        return Exit_Io;
    }
    int status = 0;
    for (const TSkipped_File& skipped : report.Skipped) {
        std::cerr << "trailscope-cli: skipped \"" << Readable_Text(skipped.Path) << "\": " << skipped.Reason
                  << "\n";
        // The first skipped file decides the status and the later ones are only named: an
        // unreadable file followed by one that is not a ghost gives Exit_Io.
        if (status == 0)
            status = Skip_Status(skipped.Why);
    }
    if (json) {
        // JSON is Unicode text, which the bytes of a path need not be, so paths are made readable
        // here whether or not the output is a terminal.
        nlohmann::json skipped = nlohmann::json::array();
        for (const TSkipped_File& s : report.Skipped)
            skipped.push_back({{"file", Readable_Text(s.Path)}, {"reason", s.Reason}});
        out.Write(Json_Text({{"library", Readable_Text(file)},
                             {"added", report.Added},
                             {"changed", report.Changed},
                             {"unchanged", report.Unchanged},
                             {"removed", report.Removed},
                             {"skipped", skipped}}));
    } else {
        out.Write("Library " + Shown(out, file) + ": " + Scan_Counts_Text(report) + "\n");
    }
    return out.Error() != 0 ? Exit_Io : status;
}

int Tracks(const TLibrary& library, bool json, TStandard_Output& out) {
    const std::vector<TLibrary_Track> tracks = library.Tracks();
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const TLibrary_Track& t : tracks) {
            // Stays null for a track without a best ghost, so that each entry has the same keys.
            nlohmann::json best = nullptr;
            if (t.Best_Ghost)
                best = {{"ghost", Readable_Text(*t.Best_Ghost)}, {"race_time", Seconds(t.Best_Race_Time)}};
            list.push_back({{"track", t.Id},
                            {"name", Readable_Text(t.Name)},
                            {"ghosts", t.Ghosts},
                            {"length", t.Length},
                            {"laps", t.Laps},
                            {"best", best}});
        }
        out.Write(Json_Text({{"tracks", list}}));
    } else {
        // Lines are written one at a time; a failure among them is kept by out and reported at the
        // return.
        for (const TLibrary_Track& t : tracks)
            out.Write(std::to_string(t.Id) + "  " + Shown(out, t.Name) + "  " + std::to_string(t.Ghosts) +
                      (t.Ghosts == 1 ? " ghost" : " ghosts") +
                      (t.Best_Ghost ? "  best " + Ghost_Time_To_String(t.Best_Race_Time, false) + "  " +
                                          Shown(out, *t.Best_Ghost)
                                    : std::string()) +
                      "\n");
    }
    return out.Error() != 0 ? Exit_Io : 0;
}

// "race", "lap", or a sector as "s2" (1 to 4).
std::optional<TRank_By> Rank_By(const std::string& text) {
    // An empty text counts as race. Only the sector's letter may be a capital: "S2" gives sector
    // 2, while "Race", "s5" and "s12" give nothing.
    if (text.empty() || text == "race")
        return TRank_By{TRank_By::Race};
    if (text == "lap")
        return TRank_By{TRank_By::Lap};
    if (text.size() == 2 && (text[0] == 's' || text[0] == 'S') && text[1] >= '1' && text[1] <= '4')
        return TRank_By{TRank_By::Sector, text[1] - '0'};
    return std::nullopt;
}

std::optional<TLibrary_Track> Track_Named(const TLibrary& library, const std::string& given) {
    // Ghosts are tried first, so a text that fits both a ghost and a track means the ghost's
    // track. The track's number is turned into text because Track looks up what a user would type.
    if (const auto ghost = library.Ghost(given))
        return library.Track(std::to_string(ghost->Track));
    return library.Track(given);
}

int Ranking(const TLibrary& library, const TArguments& arguments, const std::string& given,
            const std::string& format, TStandard_Output& out) {
    // Judged before the track is looked up, so a wrong --by is a usage error even when the track
    // is unknown too.
    const auto by = Rank_By(arguments.Value("by"));
    if (!by)
        return Usage_Error("--by takes race, lap or a sector s1 to s4, not '" +
                               Readable_Text(arguments.Value("by")) + "'",
                           &Command_Named("library"));
    const auto track = Track_Named(library, given);
    if (!track) {
        std::cerr << "trailscope-cli: \"" << Readable_Text(given)
                  << "\" is neither a ghost in the library nor a track's number or name "
                     "(\"trailscope-cli library tracks\" lists them)\n";
        return Load_No_Such_File;
    }
    const TRanking r = library.Ranking(track->Id, *by);
    // Kept in the single-byte text that Set_Me was given, so it compares directly with Pilot_Name;
    // both are converted to UTF-8 only to be shown.
    const std::string me = library.Me();
    if (format == "html")
        return out.Write(Ranking_Page(r, me)) ? 0 : Exit_Io;
    if (format == "json") {
        nlohmann::json ghosts = nlohmann::json::array();
        for (const TLibrary_Ghost& g : r.Ghosts) {
            const TGhost_Times& t = g.Header.Times;
            nlohmann::json laps = nlohmann::json::array(), sectors = nlohmann::json::array();
            // Both arrays count from 0, so Sectors[1][2] is the third sector of lap 2. An absent
            // time becomes null and keeps its place, which leaves three laps of four sectors for
            // each ghost.
            for (int lap = 0; lap < 3; ++lap) {
                laps.push_back(Json_Seconds(t.Laps[lap]));
                nlohmann::json row = nlohmann::json::array();
                for (int sector = 0; sector < 4; ++sector)
                    row.push_back(Json_Seconds(t.Sectors[lap][sector]));
                sectors.push_back(row);
            }
            ghosts.push_back({{"ghost", Readable_Text(g.Path)},
                              {"pilot", Cp1252_To_Utf8(g.Header.Pilot_Name)},
                              {"car", Cp1252_To_Utf8(g.Header.Car_Name)},
                              {"race_time", Json_Seconds(t.Total_Race)},
                              {"best_lap", Json_Seconds(Best_Lap(t))},
                              {"laps", laps},
                              {"sectors", sectors}});
        }
        nlohmann::json best = nlohmann::json::array();
        for (const TRanking::TBest_Sector& b : r.Best_Sectors)
            best.push_back({{"lap", b.Lap},
                            {"sector", b.Sector},
                            {"time", Seconds(b.Time)},
                            {"ghost", Readable_Text(b.Ghost)}});
        out.Write(Json_Text({{"track", r.Track.Id},
                             {"ghosts", ghosts},
                             {"best_sectors", best},
                             {"ideal_lap", Json_Seconds(r.Ideal_Lap)}}));
        return out.Error() != 0 ? Exit_Io : 0;
    }
    std::string text = "Track " + std::to_string(r.Track.Id) + ": " + Shown(out, r.Track.Name) + ", " +
                       std::to_string(r.Ghosts.size()) + (r.Ghosts.size() == 1 ? " ghost" : " ghosts") + "\n";
    // Fills a cell to 11 characters to line the columns up under the heading. The max keeps resize
    // from cutting a longer text, and an absent time becomes "-" followed by ten spaces.
    const auto time = [](std::uint64_t t) {
        std::string s = t != 0 ? Long_Time_To_String(t, false) : "-";
        s.resize(std::max<std::size_t>(s.size(), 11), ' ');
        return s;
    };
    text += "  #  race        best lap    S1          S2          S3          S4          pilot     ghost\n";
    for (std::size_t i = 0; i < r.Ghosts.size(); ++i) {
        const TLibrary_Ghost& g = r.Ghosts[i];
        const TGhost_Times& t = g.Header.Times;
        char rank[32];
        // The star marks ghosts whose pilot is me. The test for an empty me keeps it off ghosts
        // with an empty pilot name when no name is set. The rank is at least two characters wide,
        // so rank 3 of one's own is "* 3".
        std::snprintf(rank, sizeof rank, "%c%2zu", !me.empty() && g.Header.Pilot_Name == me ? '*' : ' ',
                      i + 1);
        std::string pilot = Shown(out, Cp1252_To_Utf8(g.Header.Pilot_Name));
        pilot.resize(std::max<std::size_t>(pilot.size(), 8), ' ');
        text += std::string(rank) + "  " + time(t.Total_Race) + " " + time(Best_Lap(t)) + " ";
        // Best_Sector is given sectors counted from 1, unlike the Sectors array in the JSON
        // branch.
        for (int sector = 1; sector <= 4; ++sector)
            text += time(Best_Sector(t, sector)) + " ";
        text += pilot + "  " + Shown(out, g.Path) + "\n";
    }
    for (const TRanking::TBest_Sector& b : r.Best_Sectors)
        text += "Best S" + std::to_string(b.Sector) + ": " + Ghost_Time_To_String(b.Time, false) + " (lap " +
                std::to_string(b.Lap) + ", " + Shown(out, b.Ghost) + ")\n";
    text += "Ideal lap (best sectors of the field): " +
            (r.Ideal_Lap != 0 ? Long_Time_To_String(r.Ideal_Lap, false) : std::string("none")) + "\n";
    // The legend appears whenever a name is set, even if no ghost in this ranking carries the
    // star.
    if (!me.empty())
        text += "* " + Shown(out, Cp1252_To_Utf8(me)) + "'s own ghosts\n";
    out.Write(text);
    return out.Error() != 0 ? Exit_Io : 0;
}

} // namespace

int Run_Library(const TArguments& arguments, TStandard_Output& out) {
    const TCommand& command = Command_Named("library");
    // The caller must have made sure of at least one operand: this line and begin() + 1 below rely
    // on it without a test.
    const std::string& action = arguments.Operands[0];
    const std::vector<std::string> rest(arguments.Operands.begin() + 1, arguments.Operands.end());
    const std::string format = arguments.Value("format", "text");
    // Comes before the general check, which accepts html, so that the other actions never see that
    // format.
    if (format == "html" && action != "ranking")
        return Usage_Error("--format html is for library ranking, the page of a track's ranking", &command);
    if (format != "text" && format != "json" && format != "html")
        return Usage_Error("--format takes text, json or html, not '" + Readable_Text(format) + "'",
                           &command);
    const bool json = format == "json";
    // Returns 0 when rest holds from least to most operands, both included; otherwise it prints
    // the usage error and returns its status. The text in what completes the sentence "library ...
    // takes".
    const auto operands = [&](std::size_t least, std::size_t most, const char* what) {
        if (rest.size() >= least && rest.size() <= most)
            return 0;
        return Usage_Error("library " + action + " takes " + what, &command);
    };
    if (action == "scan") {
        if (const int wrong = operands(1, SIZE_MAX, "one folder or more"))
            return wrong;
        return Scan(arguments, rest, json, out);
    }
    // Filled in by Open_Library when it fails; the actions below return it only when no library
    // came back.
    int status = 0;
    if (action == "tracks") {
        if (const int wrong = operands(0, 0, "nothing more"))
            return wrong;
        const auto library = Open_Library(arguments, status);
        return library ? Tracks(*library, json, out) : status;
    }
    if (action == "ranking") {
        if (const int wrong = operands(1, 1, "a ghost, or a track's number or name"))
            return wrong;
        const auto library = Open_Library(arguments, status);
        return library ? Ranking(*library, arguments, rest[0], format, out) : status;
    }
    if (action == "rename") {
        if (const int wrong = operands(2, 2, "a track's number or name, and its new name"))
            return wrong;
        // Not const, unlike in tracks and ranking, because Rename changes the library. A missing
        // one is reported here just as it is for reading.
        auto library = Open_Library(arguments, status);
        if (!library)
            return status;
        const auto track = Track_Named(*library, rest[0]);
        if (!track) {
            std::cerr << "trailscope-cli: no track \"" << Readable_Text(rest[0]) << "\" in the library\n";
            return Load_No_Such_File;
        }
        try {
            library->Rename(track->Id, rest[1]);
        } catch (const TLibrary_Error& error) {
            // An error from Rename is shown as a usage error of the command and does not go
            // through Library_Error, so it does not end as Exit_Io.
            return Usage_Error(error.what(), &command);
        }
        return 0;
    }
    if (action == "me") {
        if (const int wrong = operands(0, 1, "a pilot's name, or nothing to show it"))
            return wrong;
        auto library = Open_Library(arguments, status);
        if (!library)
            return status;
        // Without a name the stored one is shown, converted from its single-byte text; if none is
        // set, the line is blank.
        if (rest.empty())
            return out.Write(Shown(out, Cp1252_To_Utf8(library->Me())) + "\n") ? 0 : Exit_Io;
        // Pilots' names are stored in the game's single-byte text, as the headers hold them.
        library->Set_Me(Utf8_To_Cp1252(rest[0]));
        return 0;
    }
    // Reached only by an unknown action, before any library has been opened.
    return Usage_Error(
        "library takes scan, tracks, ranking, rename or me, not '" + Readable_Text(action) + "'", &command);
}

// The 8 is spelled out in the help text, while Resolve_Top limits the number with Most_Others, so
// a change to that constant has to be made here too.
std::vector<TOption> Top_Options() {
    return {{"top", "N", "against the N fastest others of the ghost's track in the library (at most 8)"},
            {"library", "FILE", "the library for --top (default: the user's)"}};
}

// Rewrites arguments as if the user had named the other ghosts, so it has to run before the
// command counts or loads its operands. Without --top it changes nothing and returns 0; on an
// error the operands are left as they were.
int Resolve_Top(const TCommand& command, TArguments& arguments) {
    if (!arguments.Has("top"))
        return 0;
    const std::string text = arguments.Value("top");
    std::size_t top = 0;
    // from_chars takes no leading space or plus sign, and with an unsigned type no minus.
    // Comparing end with the end of the text refuses leftovers such as "5x", and a number too
    // large for size_t comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), top);
    if (error != std::errc() || end != text.data() + text.size() || top == 0)
        return Usage_Error("--top takes a whole number from 1, not '" + Readable_Text(text) + "'", &command);
    if (arguments.Operands.size() != 1)
        return Usage_Error("--top compares one ghost with the fastest of its track: give one ghost",
                           &command);
    int status = 0;
    const auto library = Open_Library(arguments, status);
    if (!library)
        return status;
    const auto ghost = library->Ghost(arguments.Operands[0]);
    if (!ghost) {
        std::cerr << "trailscope-cli: \"" << Readable_Text(arguments.Operands[0])
                  << "\" is not in the library: \"trailscope-cli library scan\" its folder first\n";
        return Load_No_Such_File;
    }
    // Asking for too many is no error: the message is printed and std::min below lowers the
    // number. With a limit of 8, --top 20 compares 8.
    if (top > Most_Others)
        std::cerr << "trailscope-cli: --top " << top << ": the " << Most_Others
                  << " fastest are compared, as " << command.Name << " takes at most " << Most_Others
                  << " others\n";
    const std::vector<std::string> others = library->Fastest_Others(*ghost, std::min(top, Most_Others));
    if (others.empty()) {
        std::cerr << "trailscope-cli: \"" << Readable_Text(arguments.Operands[0])
                  << "\" has no other ghost of its track with a race time in the library\n";
        return Exit_Data;
    }
    // Appended after the given ghost, which stays first and so remains the reference; with three
    // others found there are four operands.
    arguments.Operands.insert(arguments.Operands.end(), others.begin(), others.end());
    return 0;
}

} // namespace trailscope::cli
