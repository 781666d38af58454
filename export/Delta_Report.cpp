/*
 * Writes a delta, or several against one reference, as a report for people and as JSON. The
 * reports are built whole in one string from left-aligned columns. The JSON writers build only the
 * head as an object in memory, cut off its closing brace and stream the long part after it as
 * text. The rows come from the CSV writer, turned into objects chunk by chunk, so both formats
 * hold the same numbers. The JSON for several others runs the one for a single other through a
 * sink that indents it. The small texts for lines, times and owners are used by the reports and
 * the JSON and are open to other outputs.
 */
#include "Delta_Export.h"

#include "Delta_Drawing.h"
#include "Delta_Text.h"
#include "Field_Ideal_Lap.h"
#include "Json_Text.h"
#include "Memory_Tools.h"
#include "Segments.h"
#include "Text_Columns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>
#include <optional>
#include <utility>

namespace trailscope {

using nlohmann::json;

namespace {

// A value that is not finite prints as 0, so no "nan" or "inf" gets into a table.
std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::isfinite(value) ? value : 0.0);
    return text;
}

// "+0.31", "-1.20", "0.00": a distance in units with its sign, none on what rounds to 0.
std::string Signed(double value) {
    // The sign is decided on the rounded text, not on the value: 0.004 and -0.004 print as "0.00"
    // and "-0.00", and both return without a sign. A larger negative value brings its own minus.
    const std::string text = Fixed(value, 2);
    if (text == "0.00" || text == "-0.00")
        return "0.00";
    return value > 0 ? "+" + text : text;
}

// Columns here are left-aligned.
std::string Left_Column(std::string text, std::size_t width) {
    return Pad(std::move(text), width, true);
}

} // namespace

std::string Line_Name(const TDelta_Anchor& anchor) {
    // Sector 0 stands for the start of the lap, before its first sector.
    if (anchor.Sector == 0)
        return "Lap " + std::to_string(anchor.Lap) + " start";
    return "Lap " + std::to_string(anchor.Lap) + " \u00B7 S" + std::to_string(anchor.Sector);
}

std::string Time_Text(double seconds) {
    // The formatter takes whole units of 1/65536 second, so 1.5 seconds go in as 98304. The cut at
    // 0 must come before the cast, as a negative number would turn into a huge unsigned one.
    return Long_Time_To_String(static_cast<std::uint64_t>(std::llround(std::max(seconds, 0.0) * 65536)),
                               false);
}

constexpr const char* No_Ideal_Time_Text =
    "no time: some mini-sector has no lap driven through it on the line";

std::string Ideal_Time_Text(const TIdeal_Lap& ideal) {
    return ideal.Time ? Time_Text(*ideal.Time) : No_Ideal_Time_Text;
}

const char* Whose_Text(TIdeal_Lap::TWhose whose) {
    return whose == TIdeal_Lap::Reference ? "reference" : whose == TIdeal_Lap::Other ? "other" : "both";
}

namespace {

// The reference's laps in corners and straights, and the other's run through each: a place with a
// name and a reason where the other loses or gains, rather than a stretch of a thousand units.
TSegment_Table Pieces_Of(const TTime_Delta& delta) {
    // The table is made for one other, so its Runs hold the reference at 0 and the other at 1,
    // which Piece_Lines relies on.
    const TChannels other = delta.Other_Channels();
    return Segment_Table(*delta.Reference_Channels, std::span(&delta, 1), std::span(&other, 1));
}

// A line a piece where the other lost (gained) most, with why; none where it lost (gained) nowhere.
std::string Piece_Lines(const TSegment_Table& pieces, bool gains, const std::string& indent) {
    // At most five indexes, which count alike in Segments and in both Runs.
    const std::vector<std::size_t> most = Segments_Most(pieces.Runs[1], 5, gains);
    // The lap is named only when the pieces span more than one. The test for an empty result comes
    // first, so front() and back() are not called on an empty list.
    const bool name_lap = !most.empty() && pieces.Segments.front().Lap != pieces.Segments.back().Lap;
    std::string text;
    for (const std::size_t i : most)
        text +=
            indent + Segment_Text(pieces.Segments[i], pieces.Runs[0][i], pieces.Runs[1][i], name_lap) + "\n";
    return text;
}

} // namespace

std::string Delta_Report(const TTime_Delta& delta, const std::string& reference, const std::string& other) {
    std::string text = "Reference: " + reference + "\nOther:     " + other +
                       "\nCompared:  " + Compared_Text(delta, TCompared_Wording::Full) +
                       "\nLength:    " + Fixed(delta.Length, 1) + " units along the reference's line\n\n";
    text += "Delta is the other's time minus the reference's at the same place, in seconds: above 0\n"
            "the other is behind. At each line both ghosts have it is the headers' split difference.\n\n";
    text += Left_Column("Line", 14) + Left_Column("distance", 12) + Left_Column("delta", 10) +
            Left_Column("sector", 10) + "line match\n";
    // The line before the current one, from which a sector's own delta is worked out. It starts as
    // a default anchor and must be moved on only after Sector_Delta has used it.
    TDelta_Anchor before;
    for (const TDelta_Anchor& anchor : delta.Anchors) {
        const std::optional<double> own = Sector_Delta(anchor, before);
        // Blank when the line has no sector time of its own to compare.
        const std::string sector = own ? Seconds_Delta_Text(*own) : "";
        before = anchor;
        text +=
            Left_Column(Line_Name(anchor), 14) + Left_Column(Fixed(anchor.Distance, 1), 12) +
            Left_Column(Seconds_Delta_Text(Line_Delta(anchor)), 10) + Left_Column(sector, 10) +
            (anchor.Match_Offset ? Signed(*anchor.Match_Offset) + " units" : std::string("off the line")) +
            "\n";
    }
    if (!delta.Ideal_Laps.empty()) {
        // The last mini-sector's Index serves as their count.
        text += std::string("\n") + Mini_Sector_Ideal_Lap_Label + ": the best of each of " +
                std::to_string(delta.Mini_Sectors.empty() ? 0 : delta.Mini_Sectors.back().Index) +
                " mini-sectors of lap " + std::to_string(delta.Ideal_Line_Lap) +
                "'s line\n(finer than compare's ideal lap of the best sectors; it may not be drivable):\n";
        for (const TIdeal_Lap& ideal : delta.Ideal_Laps)
            text += "  " + Left_Column(Whose_Text(ideal.Whose), 11) + Ideal_Time_Text(ideal) + "\n";
    }
    // Cut once and used for both lists below, losses first and then gains. A list without lines
    // keeps its heading and says so, rather than vanishing.
    const TSegment_Table pieces = Pieces_Of(delta);
    for (const bool gains : {false, true}) {
        const std::string lines = Piece_Lines(pieces, gains, "  ");
        text += std::string(gains ? "\nWhere the other gains most:\n" : "\nWhere the other loses most:\n") +
                (lines.empty() ? "  " + std::string(No_Loss_Text) + "\n" : lines);
    }
    if (!delta.Uncertain.empty()) {
        text += "\nUncertain (the other off the reference's line, or not moving on along it):\n ";
        // The heading ends with one space and each range starts with another, which together make
        // the usual indent of two.
        for (const TDistance_Range& range : delta.Uncertain)
            text += " " + Fixed(range.From, 0) + "\u2013" + Fixed(range.To, 0);
        text += "\n";
    }
    return text;
}

namespace {

// "Other 3".
std::string Other_Name(std::size_t index) {
    return "Other " + std::to_string(index + 1);
}

} // namespace

std::string Whose_Piece_Text(const TField_Ideal_Lap::TPiece& piece) {
    // Lap 0 marks a piece that no lap drove; its Ghost then means nothing and is not read.
    if (piece.Lap == 0)
        return "none: no lap of any ghost drove it on the line";
    // Ghost 0 is the reference, so the others' numbers already count from 1.
    return (piece.Ghost == 0 ? std::string("reference") : "other " + std::to_string(piece.Ghost)) + ", lap " +
           std::to_string(piece.Lap);
}

namespace {

// The pointer leads into the delta's own list, so it lasts only as long as the delta; nullptr when
// there is no such ideal lap.
const TIdeal_Lap* Ideal_Of(const TTime_Delta& delta, TIdeal_Lap::TWhose whose) {
    for (const TIdeal_Lap& ideal : delta.Ideal_Laps)
        if (ideal.Whose == whose)
            return &ideal;
    return nullptr;
}

} // namespace

std::string Delta_Report(std::span<const TTime_Delta> deltas, const std::string& reference,
                         const std::vector<std::string>& others) {
    // Everything below takes the reference's facts from the first delta, so there must be one. All
    // deltas must be against the same reference over the same stretch.
    if (deltas.empty())
        return {};
    const TTime_Delta& first = deltas.front();
    constexpr std::size_t Column = 9; // a delta or a sector's own, per other
    std::string text = "Reference: " + reference + "\n";
    // A missing name leaves the line blank instead of reading past the end of the list.
    for (std::size_t i = 0; i < deltas.size(); ++i)
        text += Left_Column(Other_Name(i) + ":", 11) + (i < others.size() ? others[i] : std::string()) + "\n";
    text += "Compared:  " + Compared_Text(first, TCompared_Wording::Full) +
            "\nLength:    " + Fixed(first.Length, 1) + " units along the reference's line\n\n";

    // Where each ends: the last sample's times.
    text += "At the end (time since the start of the compared lap or race, and the delta):\n";
    // The last sample is the end of the compared stretch, so each delta needs at least one sample.
    const TDelta_Sample end = first.Sample(first.Sample_Count() - 1);
    text += "  " + Left_Column("reference", 11) + Time_Text(end.Reference_Time) + "\n";
    for (std::size_t i = 0; i < deltas.size(); ++i) {
        const TDelta_Sample other_end = deltas[i].Sample(deltas[i].Sample_Count() - 1);
        text += "  " + Left_Column("other " + std::to_string(i + 1), 11) +
                Left_Column(Time_Text(other_end.Other_Time), 13) + Seconds_Delta_Text(other_end.Delta) + "\n";
    }

    text += "\nDelta is each other's time minus the reference's at the same place, in seconds: above 0\n"
            "that other is behind. At each line both ghosts have it is the headers' split difference;\n"
            "beside it, the sector's own.\n\n";
    // The lines of any other, in order along the reference; a line an other lacks is blank.
    struct TLine_Row {
        double Distance = 0;
        // The outer optional is empty when that other lacks the line, the inner one when it has
        // the line but no time for the sector alone.
        std::vector<std::optional<std::pair<double, std::optional<double>>>> Cells; // delta, sector's own
    };
    // Keyed by lap and sector, so the rows come out in driving order whichever other brought a
    // line first: the start of lap 2 as {2, 0} follows {1, 3} and precedes {2, 1}.
    std::map<std::pair<int, int>, TLine_Row> lines;
    for (std::size_t i = 0; i < deltas.size(); ++i) {
        // Starts afresh for each other, so that a sector is not measured from another ghost's
        // line.
        TDelta_Anchor before;
        for (const TDelta_Anchor& anchor : deltas[i].Anchors) {
            // The first other with this line creates the row, and the resize gives it an empty
            // cell for each other. For those that come later the resize changes nothing. The
            // distance is along the shared reference, so writing it again does no harm.
            TLine_Row& row = lines[{anchor.Lap, anchor.Sector}];
            row.Distance = anchor.Distance;
            row.Cells.resize(deltas.size());
            row.Cells[i] = std::pair(Line_Delta(anchor), Sector_Delta(anchor, before));
            before = anchor;
        }
    }
    // The 26 blanks are the 14 and 12 of the two first columns, so each other's name stands over
    // its own pair of columns.
    std::string head = Left_Column("", 26), columns = Left_Column("Line", 14) + Left_Column("distance", 12);
    for (std::size_t i = 0; i < deltas.size(); ++i) {
        head += Left_Column(Other_Name(i), 2 * Column);
        columns += Left_Column("delta", Column) + Left_Column("sector", Column);
    }
    // Padding at the end of a line is dropped.
    const auto trimmed = [](std::string line) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line + "\n";
    };
    text += trimmed(head) + trimmed(columns);
    for (const auto& [key, row] : lines) {
        std::string line = Left_Column(Line_Name({.Lap = key.first, .Sector = key.second}), 14) +
                           Left_Column(Fixed(row.Distance, 1), 12);
        // A missing cell still takes the width of both columns, 18 characters, or the next others'
        // values would move to the left under the wrong name.
        for (const auto& cell : row.Cells)
            line += cell ? Left_Column(Seconds_Delta_Text(cell->first), Column) +
                               Left_Column(cell->second ? Seconds_Delta_Text(*cell->second) : "", Column)
                         : Left_Column("", 2 * Column);
        text += trimmed(line);
    }

    const TField_Ideal_Lap field = Field_Ideal_Lap(deltas);
    if (!field.Pieces.empty()) {
        text += std::string("\n") + Mini_Sector_Ideal_Lap_Label + ": the best of each of " +
                std::to_string(field.Pieces.size()) + " mini-sectors of lap " +
                std::to_string(field.Line_Lap) +
                "'s line\n(finer than compare's ideal lap of the best sectors; it may not be drivable):\n";
        // A dash means that the delta holds no such ideal lap, which differs from one that exists
        // but has no time.
        const auto ideal_text = [](const TIdeal_Lap* ideal) {
            return ideal ? Ideal_Time_Text(*ideal) : std::string("-");
        };
        text +=
            "  " + Left_Column("reference", 11) + ideal_text(Ideal_Of(first, TIdeal_Lap::Reference)) + "\n";
        for (std::size_t i = 0; i < deltas.size(); ++i)
            text += "  " + Left_Column("other " + std::to_string(i + 1), 11) +
                    Left_Column(ideal_text(Ideal_Of(deltas[i], TIdeal_Lap::Other)), 12) +
                    " with the reference " + ideal_text(Ideal_Of(deltas[i], TIdeal_Lap::Both)) + "\n";
        // The field's time is shown only when every part of it is certain; otherwise the reason
        // stands in its place.
        text += "  " + Left_Column("all", 11) +
                (field.Uncertain ? std::string(No_Ideal_Time_Text) + " (the ideal lap of the field)"
                                 : Left_Column(Time_Text(field.Time), 13) + "the ideal lap of the field") +
                "\n";
        text += "\nThe ideal lap of the field, mini-sector by mini-sector (distances along the reference's "
                "line):\n";
        text += "  " + Left_Column("piece", 7) + Left_Column("from", 10) + Left_Column("to", 10) +
                Left_Column("time", 9) + "whose\n";
        for (std::size_t k = 0; k < field.Pieces.size(); ++k) {
            const TField_Ideal_Lap::TPiece& piece = field.Pieces[k];
            text += "  " + Left_Column(std::to_string(k + 1), 7) + Left_Column(Fixed(piece.From, 1), 10) +
                    Left_Column(Fixed(piece.To, 1), 10) +
                    Left_Column(piece.Lap != 0 ? Fixed(piece.Time, 3) : "-", 9) + Whose_Piece_Text(piece) +
                    "\n";
        }
    }

    // Each other's channels cost about a tenth of its delta: two at a time, as the deltas were made.
    std::vector<TSegment_Table> pieces(deltas.size());
    {
        // This task takes the odd indexes and the loop below the even ones: of five others, 1 and
        // 3 here and 0, 2 and 4 there. The vector has its full size beforehand and each element
        // has one writer, so no lock is needed. The library may also put the task off until get(),
        // which then runs it on this thread with the same result.
        std::future<void> odd = std::async(std::launch::async | std::launch::deferred, [&] {
            for (std::size_t i = 1; i < deltas.size(); i += 2)
                pieces[i] = Pieces_Of(deltas[i]);
        });
        for (std::size_t i = 0; i < deltas.size(); i += 2)
            pieces[i] = Pieces_Of(deltas[i]);
        // Must come before the pieces are read. It waits for the odd ones and throws again here
        // what the task may have thrown.
        odd.get();
    }
    for (const bool gains : {false, true}) {
        text += gains ? "\nWhere each other gains most:\n" : "\nWhere each other loses most:\n";
        for (std::size_t i = 0; i < deltas.size(); ++i) {
            const std::string lines = Piece_Lines(pieces[i], gains, "    ");
            text += "  " + Other_Name(i) + ":" +
                    (lines.empty() ? std::string(" ") + No_Loss_Text + "\n" : "\n" + lines);
        }
    }
    bool uncertain_heading = false;
    for (std::size_t i = 0; i < deltas.size(); ++i) {
        if (deltas[i].Uncertain.empty())
            continue;
        // The exchange writes the heading once, at the first other that has an uncertain stretch;
        // when none has, there is no heading at all.
        if (!std::exchange(uncertain_heading, true))
            text += "\nUncertain (an other off the reference's line, or not moving on along it):\n";
        text += "  " + Other_Name(i) + ":";
        for (const TDistance_Range& range : deltas[i].Uncertain)
            text += " " + Fixed(range.From, 0) + "\u2013" + Fixed(range.To, 0);
        text += "\n";
    }
    return text;
}

void Write_Delta_Json(const TTime_Delta& delta, const std::string& reference, const std::string& other,
                      double step, const std::function<void(std::string_view)>& write) {
    // Lap 0 means that no single lap is meant, which scripts get as null rather than as a lap
    // number.
    const auto lap_or_null = [](int lap) { return lap != 0 ? json(lap) : json(nullptr); };
    json head = {{"reference", reference},
                 {"other", other},
                 {"lap", lap_or_null(delta.Reference_Lap)},
                 {"other_lap", lap_or_null(delta.Other_Lap)},
                 {"length", delta.Length},
                 {"slip_scale", Slip_Scale(delta)},
                 {"anchors", json::array()},
                 {"mini_sectors", json::array()},
                 {"ideal_laps", json::array()},
                 {"losses", json::array()},
                 {"gains", json::array()},
                 {"uncertain", json::array()}};
    TDelta_Anchor before;
    for (const TDelta_Anchor& a : delta.Anchors) {
        // Uses the anchor before this one, as in the text report, so it must run before the
        // assignment at the end of the loop.
        const std::optional<double> own = Sector_Delta(a, before);
        head["anchors"].push_back({{"lap", a.Lap},
                                   {"sector", a.Sector},
                                   {"distance", a.Distance},
                                   {"t_ref", a.Reference_Time},
                                   {"t_other", a.Other_Time},
                                   {"delta", a.Delta},
                                   {"text", Seconds_Delta_Text(Line_Delta(a))},
                                   {"sector_text", own ? Seconds_Delta_Text(*own) : ""},
                                   {"stretch", a.Match_Offset ? json(*a.Match_Offset) : json(nullptr)}});
        before = a;
    }
    for (const TMini_Sector& m : delta.Mini_Sectors)
        head["mini_sectors"].push_back({{"lap", m.Lap},
                                        {"index", m.Index},
                                        {"from", m.From},
                                        {"to", m.To},
                                        {"t_ref", m.Reference_Time},
                                        {"t_other", m.Other_Time},
                                        {"loss", m.Loss},
                                        {"uncertain", m.Uncertain}});
    for (const TIdeal_Lap& ideal : delta.Ideal_Laps)
        head["ideal_laps"].push_back({{"label", Mini_Sector_Ideal_Lap_Label},
                                      {"whose", Whose_Text(ideal.Whose)},
                                      {"time", ideal.Time ? json(*ideal.Time) : json(nullptr)},
                                      {"text", Ideal_Time_Text(ideal)}});
    // One shape for losses and gains, so scripts can read both alike. A corner number of 0 means
    // none and becomes null.
    const auto stretch = [](const TDelta_Loss& loss) {
        const auto corner = [](int number) { return number != 0 ? json(number) : json(nullptr); };
        return json{{"from", loss.From},
                    {"to", loss.To},
                    {"lap", loss.Lap},
                    {"sector", loss.Sector},
                    {"to_lap", loss.To_Lap},
                    {"to_sector", loss.To_Sector},
                    {"loss", loss.Loss},
                    {"first_corner", corner(loss.First_Corner)},
                    {"last_corner", corner(loss.Last_Corner)},
                    {"text", Loss_Text(loss)},
                    {"uncertain", loss.Uncertain}};
    };
    for (const TDelta_Loss& loss : delta.Losses)
        head["losses"].push_back(stretch(loss));
    for (const TDelta_Loss& gain : delta.Gains)
        head["gains"].push_back(stretch(gain));
    for (const TDistance_Range& range : delta.Uncertain)
        head["uncertain"].push_back({{"from", range.From}, {"to", range.To}});
    std::string text = Json_Text(head);
    text.resize(text.rfind('}')); // the rows go on inside the object
    // Takes off the line break and indent left before the brace, so that the comma comes right
    // after the last member.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    write(text + ",\n    \"rows\": [");
    // The CSV's columns as keys, its text as values: the same numbers. The list passes on whole
    // lines, so that each chunk is turned into rows as it comes.
    static constexpr std::array<std::string_view, 16> keys = {
        "distance",  "lap",   "sector", "mini_sector", "t_ref",   "t_other", "delta",   "slip_rate",
        "uncertain", "x_ref", "y_ref",  "z_ref",       "x_other", "y_other", "z_other", "record"};
    // Both flags live outside the sink because it is called once a chunk: the header is skipped
    // only in the first, and only the very first row goes without a comma before it.
    bool header = true, first = true;
    TText_List rows([&](std::string_view csv) {
        std::string chunk;
        for (std::size_t at = 0; at < csv.size();) {
            // Rows end in CR LF, so the line stops at the CR and the next starts two characters
            // on. This needs each chunk to end with a whole line.
            const std::size_t end = csv.find('\r', at);
            const std::string_view line = csv.substr(at, end - at);
            at = end + 2;
            if (std::exchange(header, false))
                continue;
            chunk += first ? "\n        {" : ",\n        {";
            first = false;
            std::size_t field = 0, start = 0;
            // Runs one step past the last character, so that the last field is closed like those
            // before a comma. The line "0,1,2" would give "distance": 0, "lap": 1, "sector": 2. A
            // plain split will do, as the rows hold only numbers, and those are valid JSON as they
            // stand.
            for (std::size_t i = 0; i <= line.size(); ++i)
                if (i == line.size() || line[i] == ',') {
                    // The field's position chooses its key, so the keys must match
                    // Delta_Csv_Header in number and order.
                    chunk += (field ? ", \"" : "\"") + std::string(keys[field]) + "\": ";
                    const std::string_view value = line.substr(start, i - start);
                    // Field 8 is the uncertain flag, 0 or 1 in the CSV and a boolean here; moving
                    // that column means changing this number.
                    chunk += field == 8 ? (value == "1" ? "true" : "false") : std::string(value);
                    ++field, start = i + 1;
                }
            chunk += '}';
        }
        write(chunk);
    });
    Delta_To_Csv(delta, step, rows);
    // Sends the last rows before the bracket that closes them.
    rows.Flush();
    // Without a row the bracket closes at once, which gives an empty array.
    write(first ? "]\n}\n" : "\n    ]\n}\n");
}

void Write_Deltas_Json(std::span<const TTime_Delta> deltas, const std::string& reference,
                       const std::vector<std::string>& others, double step,
                       const std::function<void(std::string_view)>& write) {
    const TField_Ideal_Lap field = Field_Ideal_Lap(deltas);
    // The reference goes first, so that a piece's ghost number is an index into this array.
    json ghosts = json::array({reference});
    for (const std::string& other : others)
        ghosts.push_back(other);
    json pieces = json::array();
    for (std::size_t k = 0; k < field.Pieces.size(); ++k) {
        const TField_Ideal_Lap::TPiece& piece = field.Pieces[k];
        // The index counts from 1, as in the text report. A piece that no lap drove has null for
        // its lap and its time.
        pieces.push_back({{"index", k + 1},
                          {"from", piece.From},
                          {"to", piece.To},
                          {"ghost", piece.Ghost},
                          {"lap", piece.Lap != 0 ? json(piece.Lap) : json(nullptr)},
                          {"time", piece.Lap != 0 ? json(piece.Time) : json(nullptr)}});
    }
    const json head = {{"reference", reference},
                       {"ideal_lap_of_all",
                        {{"label", Mini_Sector_Ideal_Lap_Label},
                         {"line_lap", field.Line_Lap},
                         {"ghosts", ghosts},
                         {"time", field.Uncertain ? json(nullptr) : json(field.Time)},
                         {"text", field.Uncertain ? No_Ideal_Time_Text : Time_Text(field.Time)},
                         {"uncertain", field.Uncertain},
                         {"mini_sectors", pieces}}}};
    std::string text = Json_Text(head);
    // The same cut as in Write_Delta_Json: the last brace in the text is the one that closes the
    // outermost object.
    text.resize(text.rfind('}')); // the others go on inside the object
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    write(text + ",\n    \"others\": [");
    // Each other's object as one other's JSON has it, two levels deeper: a newline is held
    // back until more follows, so that the object's last one does not indent what comes after.
    bool newline = false;
    // Sits between Write_Delta_Json and the real sink and adds eight spaces after each line break.
    // The held newline is kept outside the function, since a chunk may end right at one and the
    // next must then begin with it.
    const auto indented = [&](std::string_view chunk) {
        std::string out;
        // Leaves room for an eighth more, for the added indents; the string still grows if that is
        // too little.
        out.reserve(chunk.size() + chunk.size() / 8);
        for (const char c : chunk) {
            if (std::exchange(newline, false))
                out += "\n        ";
            if (c == '\n')
                newline = true;
            else
                out += c;
        }
        if (!out.empty())
            write(out);
    };
    for (std::size_t i = 0; i < deltas.size(); ++i) {
        // The separators go straight to the real sink, not through the indenting one, as they
        // carry their own indent.
        write(i == 0 ? "\n        " : ",\n        ");
        Write_Delta_Json(deltas[i], reference, i < others.size() ? others[i] : std::string(), step, indented);
        // Drops the newline held back from the object's end; otherwise it would be written before
        // the next object's first character.
        newline = false;
    }
    // Without others the array closes on the same line as it opened.
    write(deltas.empty() ? "]\n}\n" : "\n    ]\n}\n");
}

} // namespace trailscope
