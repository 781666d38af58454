/*
 * Writes one segment table in three forms: aligned text, CSV and JSON. All three walk the segments
 * in table order with the ghosts inside, and rely on Runs[g][i] describing Segments[i] and
 * names[g] naming run g, with run 0 as the reference. The text derives its times and deltas from
 * rounded clocks, while CSV and JSON take Time and Delta straight from the runs, so the figures
 * can differ slightly between them. Corner and straight speeds are chosen by the same two helpers
 * everywhere.
 */
#include "Segment_Export.h"

#include "Corner_Export.h"
#include "Delta_Export.h"
#include "Json_Text.h"
#include "Shown_Number.h"
#include "Text_Columns.h"

#include <algorithm>
#include <cmath>

namespace trailscope {

namespace {

using nlohmann::json;

// Compares each lap with the first segment's. An empty table gives false without touching front(),
// because any_of then never calls the lambda.
bool Several_Laps(const TSegment_Table& table) {
    return std::any_of(table.Segments.begin(), table.Segments.end(),
                       [&](const TSegment& s) { return s.Lap != table.Segments.front().Lap; });
}

bool Is_Corner(const TSegment& segment) {
    return segment.Kind == TSegment_Kind::Corner;
}

// The lowest speed is a corner's, the highest a straight's.
double Min_Speed(const TSegment& segment, const TSegment_Run& run) {
    return Is_Corner(segment) ? run.Min_Speed : Absent;
}
double Top_Speed(const TSegment& segment, const TSegment_Run& run) {
    return Is_Corner(segment) ? Absent : run.Top_Speed;
}

// An absent value becomes an empty cell; the caller still writes its commas, so the columns keep
// their places.
std::string Field(double value) {
    return Is_Absent(value) ? std::string() : Shortest_Decimal(value);
}

} // namespace

// Needs at least one name even for an empty table, since names[0] goes into the opening lines
// before the segments are checked.
std::string Segments_Text(const TSegment_Table& table, const std::vector<std::string>& names,
                          std::size_t top) {
    const bool race = table.Lap == 0;
    std::string text =
        "Segments of " + std::string(race ? "the race" : "lap " + std::to_string(table.Lap)) + " along " +
        names[0] +
        "'s line: its corners (entry to exit, as corners finds them)\nand the straights between "
        "them; distances in units from the start of " +
        (race ? "the race" : "the lap") + ", speeds in units/s, times in s\n";
    if (table.Segments.empty())
        return text;
    // The starting widths are the lengths of "whole lap" and "ghost", texts that the loops below
    // do not measure.
    std::size_t name_width = 9, ghost_width = 5;
    for (const TSegment& s : table.Segments)
        name_width = std::max(name_width, Segment_Name(s).size());
    for (const std::string& name : names)
        ghost_width = std::max(ghost_width, name.size());
    const std::string heading = "  " + Pad("segment", name_width, true) + "      from        to  " +
                                Pad("ghost", ghost_width, true) +
                                "      time     delta    entry     exit  slowest      top\n";
    // Each ghost's clock since the lap's start, at the end of the last piece, as shown.
    std::vector<double> shown_clock(table.Runs.size()), clock(table.Runs.size());
    // Writes one line per ghost, with the segment's name and distances on the reference's line
    // alone and blanks of equal width below it. The cells callback supplies the rest of the line,
    // including its own leading spaces.
    const auto rows = [&](const std::string& name, double from, double to, const auto& cells) {
        std::string lines;
        for (std::size_t g = 0; g < table.Runs.size(); ++g)
            lines += "  " + Pad(g == 0 ? name : std::string(), name_width, true) + "  " +
                     Pad(g == 0 ? Shown_Text(from, TQuantity::Distance) : std::string(), 8) + "  " +
                     Pad(g == 0 ? Shown_Text(to, TQuantity::Distance) : std::string(), 8) + "  " +
                     Pad(names[g], ghost_width, true) + cells(g) + "\n";
        return lines;
    };
    // Takes one stretch of neighbouring segments with the same lap at a time, so a lap's segments
    // must be adjacent in the table or the lap would get a second heading.
    for (std::size_t first = 0; first < table.Segments.size();) {
        const int lap = table.Segments[first].Lap;
        std::size_t end = first;
        while (end < table.Segments.size() && table.Segments[end].Lap == lap)
            ++end;
        text += "\nLap " + std::to_string(lap) + "\n" + heading;
        // Both clocks restart with each lap; otherwise the "whole lap" row would include the laps
        // before it.
        std::fill(shown_clock.begin(), shown_clock.end(), 0.0);
        std::fill(clock.begin(), clock.end(), 0.0);
        for (std::size_t i = first; i < end; ++i) {
            const TSegment& s = table.Segments[i];
            std::vector<double> shown(table.Runs.size());
            for (std::size_t g = 0; g < table.Runs.size(); ++g) {
                clock[g] += table.Runs[g][i].Time;
                // The difference must be taken before shown_clock moves on. If seconds were shown
                // to two decimals, two pieces of 1.004 s would put the clock at 1.00 and then
                // 2.01, giving pieces of 1.00 and 1.01 that add up to the 2.01 shown for the lap.
                // Rounding each piece by itself would give 1.00 twice.
                shown[g] = Shown(clock[g], TQuantity::Seconds) - shown_clock[g];
                shown_clock[g] = Shown(clock[g], TQuantity::Seconds);
            }
            text += rows(Segment_Name(s), s.From, s.To, [&](std::size_t g) {
                const TSegment_Run& run = table.Runs[g][i];
                // The reference's delta is a padded blank, so that its speeds stay under their
                // headings. The others subtract the reference's shown time instead of using
                // run.Delta.
                return "  " + Pad(Shown_Text(shown[g], TQuantity::Seconds), 8) + "  " +
                       Pad(g == 0 ? std::string() : Shown_Signed(shown[g] - shown[0], TQuantity::Seconds),
                           8) +
                       "  " + Pad(Shown_Text(run.Entry_Speed, TQuantity::Speed), 7) + "  " +
                       Pad(Shown_Text(run.Exit_Speed, TQuantity::Speed), 7) + "  " +
                       Pad(Shown_Text(Min_Speed(s, run), TQuantity::Speed), 7) + "  " +
                       Pad(Shown_Text(Top_Speed(s, run), TQuantity::Speed), 7) +
                       (run.Uncertain ? "  uncertain" : "");
            });
        }
        // After the last piece shown_clock holds the rounded lap time, which equals the sum of the
        // shown pieces because it started at 0.
        text += rows("whole lap", table.Segments[first].From, table.Segments[end - 1].To, [&](std::size_t g) {
            return "  " + Pad(Shown_Text(shown_clock[g], TQuantity::Seconds), 8) +
                   (g == 0
                        ? std::string()
                        : "  " + Pad(Shown_Signed(shown_clock[g] - shown_clock[0], TQuantity::Seconds), 8));
        });
        first = end;
    }
    if (top == 0)
        return text;
    const bool name_lap = Several_Laps(table);
    // Starts at 1 because the reference has nothing to lose or gain against itself; losses come
    // before gains.
    for (std::size_t g = 1; g < table.Runs.size(); ++g)
        for (const bool gains : {false, true}) {
            text += "\nWhere " + names[g] + (gains ? " gains most:\n" : " loses most:\n");
            // The result holds indices into the run, which serve equally for table.Segments and
            // the reference's run.
            const std::vector<std::size_t> most = Segments_Most(table.Runs[g], top, gains);
            if (most.empty())
                text += "  nowhere\n";
            for (const std::size_t i : most)
                text += "  " + Segment_Text(table.Segments[i], table.Runs[0][i], table.Runs[g][i], name_lap) +
                        "\n";
        }
    return text;
}

// One row per segment and ghost, with the lap repeated on each so that a row can be read alone.
// Rows end in CRLF, the usual CSV line ending.
std::string Segments_Csv(const TSegment_Table& table, const std::vector<std::string>& names) {
    std::string csv = "lap,name,kind,from,to,ghost,time,delta,entry_speed,exit_speed,min_speed,top_speed,"
                      "uncertain\r\n";
    // Quotes the name and doubles quotes inside it, so a"b becomes "a""b" and a comma in a ghost's
    // name does not split the cell.
    const auto quoted = [](const std::string& name) {
        std::string q = "\"";
        for (const char ch : name)
            q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        return q + "\"";
    };
    for (std::size_t i = 0; i < table.Segments.size(); ++i) {
        const TSegment& s = table.Segments[i];
        for (std::size_t g = 0; g < table.Runs.size(); ++g) {
            const TSegment_Run& run = table.Runs[g][i];
            csv += std::to_string(s.Lap) + "," + Segment_Name(s) + "," +
                   (Is_Corner(s) ? "corner" : "straight") + "," + Field(s.From) + "," + Field(s.To) + "," +
                   quoted(names[g]) + "," + Field(run.Time) + "," + Field(run.Delta) + "," +
                   Field(run.Entry_Speed) + "," + Field(run.Exit_Speed) + "," + Field(Min_Speed(s, run)) +
                   "," + Field(Top_Speed(s, run)) + "," + (run.Uncertain ? "1" : "0") + "\r\n";
        }
    }
    return csv;
}

std::string Segments_Json(const TSegment_Table& table, const std::vector<std::string>& names) {
    json segments = json::array();
    const bool name_lap = Several_Laps(table);
    for (std::size_t i = 0; i < table.Segments.size(); ++i) {
        const TSegment& s = table.Segments[i];
        json ghosts = json::array();
        for (std::size_t g = 0; g < table.Runs.size(); ++g) {
            const TSegment_Run& run = table.Runs[g][i];
            // Speeds go through Json_Number because a corner has no top speed and a straight no
            // lowest one; those become null. The reference's text is empty, as it would be
            // compared with itself.
            ghosts.push_back(
                {{"ghost", names[g]},
                 {"time", run.Time},
                 {"delta", run.Delta},
                 {"entry_speed", Json_Number(run.Entry_Speed)},
                 {"exit_speed", Json_Number(run.Exit_Speed)},
                 {"min_speed", Json_Number(Min_Speed(s, run))},
                 {"top_speed", Json_Number(Top_Speed(s, run))},
                 {"uncertain", run.Uncertain},
                 {"text", g == 0 ? std::string() : Segment_Text(s, table.Runs[0][i], run, name_lap)}});
        }
        segments.push_back({{"name", Segment_Name(s)},
                            {"kind", Is_Corner(s) ? "corner" : "straight"},
                            {"lap", s.Lap},
                            {"from", s.From},
                            {"to", s.To},
                            {"ghosts", ghosts}});
    }
    // Lap 0 means the whole race and is written as null; each segment still carries its own lap.
    // Both arms are wrapped in json because the conditional needs one common type.
    return Json_Text({{"reference", names[0]},
                      {"lap", table.Lap != 0 ? json(table.Lap) : json(nullptr)},
                      {"segments", segments}});
}

} // namespace trailscope
