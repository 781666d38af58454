/*
 * Turns a ghost's channel samples and a table of compared corners into text: CSV or JSON rows for
 * the channels; a readable report, JSON or CSV for the corners. Channel rows leave through the
 * caller's sink as they are made, while the corner functions build one whole string and return it.
 * In a corner table Runs[g][i] is ghost g at corner i; ghost 0 is the reference the others are
 * compared with, and names must follow the order of Runs and hold at least one entry. A table's or
 * channel set's lap 0 means the whole race, written as null in JSON.
 */
#include "Corner_Export.h"

#include "Delta_Export.h"
#include "Json_Text.h"
#include "Shown_Number.h"
#include "Text_Columns.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace trailscope {

namespace {

using nlohmann::json;

// An absent value becomes an empty string: an empty cell in CSV, which the JSON rows turn into
// null.
std::string Field(double value) {
    return Is_Absent(value) ? std::string() : Shortest_Decimal(value);
}

// A channel's value holds a float's precision: its shortest float form, not a double's digits
// of its rounding.
std::string Channel_Field(double value) {
    if (Is_Absent(value))
        return {};
    char text[32];
    // Without a precision, to_chars gives the fewest digits that read back as the same float: 0.1f
    // held in a double is 0.10000000149..., yet comes out as 0.1.
    const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr;
    // A negative zero, or a negative double too small for a float, would print as "-0".
    return std::string(text, end) == "-0" ? "0" : std::string(text, end);
}

// The order must be that of the names in Channels_Csv_Header: cells and JSON keys are matched to
// these fields by position alone. A new channel needs its place in both, and the array sizes
// raised.
std::array<std::string, 11> Channel_Fields(const TChannel_Sample& x) {
    return {Field(x.Distance),
            Field(x.Time),
            Channel_Field(x.Speed),
            Channel_Field(x.Long_Accel),
            Channel_Field(x.Lat_Accel),
            Channel_Field(x.Curvature),
            Field(x.X),
            Field(x.Y),
            Field(x.Z),
            std::to_string(x.Lap),
            std::to_string(x.Sector)};
}

} // namespace

// The ghost's name, lap and length appear only in the JSON head; CSV holds just the header and the
// rows. A step above 0 resamples the channels at even distances, any other gives the samples as
// they are stored.
void Write_Channels(const TChannels& channels, const std::string& ghost, bool json_rows, double step,
                    const TText_List::TSink& write) {
    // The JSON keys are cut from the CSV header once, so the two forms cannot differ in their
    // names. At the last name find returns npos, and substr then takes the rest.
    static const std::array<std::string, 11> keys = [] {
        std::array<std::string, 11> k;
        std::string header = Channels_Csv_Header;
        for (std::size_t i = 0, at = 0; i < k.size(); ++i) {
            const std::size_t end = header.find(',', at);
            k[i] = header.substr(at, end - at);
            at = end + 1;
        }
        return k;
    }();
    TText_List list(write);
    if (json_rows) {
        // The head is rendered as a complete object, then reopened: its last brace and the blanks
        // before it go, so that "rows" can follow as one more member. A brace within the ghost's
        // name does no harm, since the closing one comes later.
        std::string head = Json_Text({{"ghost", ghost},
                                      {"lap", channels.Lap != 0 ? json(channels.Lap) : json(nullptr)},
                                      {"length", channels.Length}});
        head.resize(head.rfind('}'));
        while (!head.empty() && (head.back() == '\n' || head.back() == ' '))
            head.pop_back();
        write(head + ",\n    \"rows\": [");
    } else {
        list.Add(Channels_Csv_Header);
    }
    // Decides the comma before a JSON row and, at the end, whether the array closes as an empty
    // one.
    bool first = true;
    const auto row = [&](const TChannel_Sample& x) {
        const auto fields = Channel_Fields(x);
        std::string line;
        // JSON rows go straight to the sink, without passing through the list; CSV rows gather in
        // the list, which hands them on in chunks.
        if (json_rows) {
            line = first ? "\n        {" : ",\n        {";
            for (std::size_t i = 0; i < fields.size(); ++i)
                line += (i ? ", \"" : "\"") + keys[i] + "\": " + (fields[i].empty() ? "null" : fields[i]);
            line += '}';
            write(line);
        } else {
            for (std::size_t i = 0; i < fields.size(); ++i)
                line += (i ? "," : "") + fields[i];
            list.Add(line);
        }
        first = false;
    };
    if (step > 0) {
        const double rows = std::floor(channels.Length / step);
        // Each place is k * step, not a running sum, so rounding errors do not pile up. The end is
        // left to the row after the loop, which keeps it from coming twice: length 100 and step 25
        // give 0, 25, 50, 75, then 100; length 110 gives 0 to 100, then 110.
        for (double k = 0; k <= rows && k * step < channels.Length; ++k)
            row(channels.At(k * step));
        row(channels.At(channels.Length));
    } else {
        for (std::size_t i = 0; i < channels.Size(); ++i)
            row(channels.Sample(i));
    }
    // The list does not flush itself when destroyed, so without this the CSV rows since the last
    // full chunk would be lost. For JSON it is empty and nothing happens.
    list.Flush();
    if (json_rows)
        write(first ? "]\n}\n" : "\n    ]\n}\n");
}

namespace {

// Without corners this is false, and front() is never reached.
bool Several_Laps(const TCorner_Table& table) {
    return std::any_of(table.Corners.begin(), table.Corners.end(),
                       [&](const TCorner& c) { return c.Lap != table.Corners.front().Lap; });
}

} // namespace

// Seven cells for the reference, ten for another ghost, in the order of the column headings in
// Corners_Text; a change here needs the same change there.
std::vector<std::string> Corner_Cells(const TCorner_Table& table, std::size_t corner, std::size_t ghost) {
    const TCorner_Run& run = table.Runs[ghost][corner];
    const auto place = [](const std::optional<double>& at) {
        return at ? Shown_Text(*at, TQuantity::Distance) : "none";
    };
    std::vector<std::string> cells = {place(run.Lift_Point),
                                      place(run.Braking_Point),
                                      Shown_Text(run.Entry_Speed, TQuantity::Speed),
                                      Shown_Text(run.Min_Speed, TQuantity::Speed),
                                      Shown_Text(run.Min_Speed_At, TQuantity::Distance),
                                      Shown_Text(run.Exit_Speed, TQuantity::Speed),
                                      Shown_Text(run.Time, TQuantity::Seconds)};
    // The report's delta comes from the two times as shown, while the JSON and CSV write run.Delta
    // itself, so they may differ in the last digits.
    if (ghost > 0) {
        // The delta beside the times is their difference as shown; its two halves add up to it.
        const double delta = Shown_Difference(run.Time, table.Runs[0][corner].Time, TQuantity::Seconds);
        const std::vector<double> halves =
            Shown_Parts({run.Delta_Before_Apex, run.Delta_After_Apex}, delta, TQuantity::Seconds);
        for (const double value : {delta, halves[0], halves[1]})
            cells.push_back(Shown_Signed(value, TQuantity::Seconds));
    }
    return cells;
}

std::string Corners_Text(const TCorner_Table& table, const std::vector<std::string>& names) {
    // 5 is the length of the heading "ghost", the least width of its column.
    std::size_t name_width = 5;
    for (const std::string& name : names)
        name_width = std::max(name_width, name.size());
    std::string text = "Corners of " +
                       std::string(table.Lap == 0 ? "the race" : "lap " + std::to_string(table.Lap)) +
                       " along " + names[0] + "'s line: distances in units from the start of " +
                       (table.Lap == 0 ? "the race" : "the lap") + ", speeds in units/s, times in s\n";
    if (table.Corners.empty())
        return text + "\nNo corners: the line bends nowhere tighter than a radius of 200 units.\n";
    const bool several_laps = Several_Laps(table);
    for (std::size_t i = 0; i < table.Corners.size(); ++i) {
        const TCorner& c = table.Corners[i];
        text += "\nT" + std::to_string(c.Number) + "  lap " + std::to_string(c.Lap) + "  " +
                (c.Left ? "left" : "right") + ", radius " + Shown_Text(c.Radius, TQuantity::Distance) +
                "  entry " + Shown_Text(c.Entry, TQuantity::Distance) + "  apex " +
                Shown_Text(c.Apex, TQuantity::Distance) + "  exit " +
                Shown_Text(c.Exit, TQuantity::Distance) + "\n";
        // Each heading takes 9 characters, as a cell does below: two spaces and a field of 7.
        text +=
            "  " + Pad("ghost", name_width, true) +
            "     lift  braking    entry  slowest       at     exit     time    delta  to apex  from it\n";
        const TCorner_Run& reference = table.Runs[0][i];
        for (std::size_t g = 0; g < table.Runs.size(); ++g) {
            text += "  " + Pad(names[g], name_width, true);
            for (const std::string& cell : Corner_Cells(table, i, g))
                text += "  " + Pad(cell, 7);
            if (g > 0 && table.Runs[g][i].Uncertain)
                text += "  uncertain";
            text += "\n";
        }
        // A sentence for each ghost but the reference. With two runs only one ghost can be meant,
        // so its name is left out.
        for (std::size_t g = 1; g < table.Runs.size(); ++g)
            text += "  " + (table.Runs.size() > 2 ? names[g] + ": " : std::string()) +
                    Corner_Text(c, reference, table.Runs[g][i], several_laps) + "\n";
    }
    return text;
}

namespace {

// The keys are the same for each ghost: a missing braking or lift point is null, and the
// reference, having nothing to be compared with, gets an empty text.
json Run_Json(const TCorner& corner, const TCorner_Run& reference, const TCorner_Run& run,
              const std::string& name, bool is_reference, bool several_laps) {
    return {{"ghost", name},
            {"braking_point", run.Braking_Point ? json(*run.Braking_Point) : json(nullptr)},
            {"lift_point", run.Lift_Point ? json(*run.Lift_Point) : json(nullptr)},
            {"entry_speed", Json_Number(run.Entry_Speed)},
            {"min_speed", Json_Number(run.Min_Speed)},
            {"min_speed_at", Json_Number(run.Min_Speed_At)},
            {"exit_speed", Json_Number(run.Exit_Speed)},
            {"time", run.Time},
            {"delta", run.Delta},
            {"delta_before_apex", run.Delta_Before_Apex},
            {"delta_after_apex", run.Delta_After_Apex},
            {"uncertain", run.Uncertain},
            {"text", is_reference ? std::string() : Corner_Text(corner, reference, run, several_laps)}};
}

} // namespace

std::string Corners_Json(const TCorner_Table& table, const std::vector<std::string>& names) {
    json corners = json::array();
    const bool several_laps = Several_Laps(table);
    for (std::size_t i = 0; i < table.Corners.size(); ++i) {
        const TCorner& c = table.Corners[i];
        json ghosts = json::array();
        for (std::size_t g = 0; g < table.Runs.size(); ++g)
            ghosts.push_back(Run_Json(c, table.Runs[0][i], table.Runs[g][i], names[g], g == 0, several_laps));
        corners.push_back({{"number", c.Number},
                           {"lap", c.Lap},
                           {"entry", c.Entry},
                           {"apex", c.Apex},
                           {"exit", c.Exit},
                           {"direction", c.Left ? "left" : "right"},
                           {"radius", Json_Number(c.Radius)},
                           {"ghosts", ghosts}});
    }
    return Json_Text({{"reference", names[0]},
                      {"lap", table.Lap != 0 ? json(table.Lap) : json(nullptr)},
                      {"corners", corners}});
}

// One row for each ghost at each corner, the corner's own columns repeated; without corners only
// the header remains. Braking comes before lift here, the other way round from the report.
std::string Corners_Csv(const TCorner_Table& table, const std::vector<std::string>& names) {
    std::string csv =
        "number,lap,entry,apex,exit,direction,radius,ghost,braking_point,lift_point,entry_speed,min_speed,"
        "min_speed_at,exit_speed,time,delta,delta_before_apex,delta_after_apex,uncertain\r\n";
    // Names are the only free text in a row, so they alone are quoted, with inner quotes doubled:
    // a"b becomes "a""b", and a comma stays inside its cell.
    const auto quoted = [](const std::string& name) {
        std::string q = "\"";
        for (const char ch : name)
            q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        return q + "\"";
    };
    for (std::size_t i = 0; i < table.Corners.size(); ++i) {
        const TCorner& c = table.Corners[i];
        for (std::size_t g = 0; g < table.Runs.size(); ++g) {
            const TCorner_Run& run = table.Runs[g][i];
            csv += std::to_string(c.Number) + "," + std::to_string(c.Lap) + "," + Field(c.Entry) + "," +
                   Field(c.Apex) + "," + Field(c.Exit) + "," + (c.Left ? "left" : "right") + "," +
                   Field(c.Radius) + "," + quoted(names[g]) + "," +
                   (run.Braking_Point ? Field(*run.Braking_Point) : "") + "," +
                   (run.Lift_Point ? Field(*run.Lift_Point) : "") + "," + Field(run.Entry_Speed) + "," +
                   Field(run.Min_Speed) + "," + Field(run.Min_Speed_At) + "," + Field(run.Exit_Speed) + "," +
                   Field(run.Time) + "," + Field(run.Delta) + "," + Field(run.Delta_Before_Apex) + "," +
                   Field(run.Delta_After_Apex) + "," + (run.Uncertain ? "1" : "0") + "\r\n";
        }
    }
    return csv;
}

} // namespace trailscope
