#include "Delta_Export.h"

#include "Delta_Drawing.h"
#include "Delta_Text.h"
#include "Json_Text.h"
#include "Memory_Tools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace trailscope {

using nlohmann::json;

namespace {

std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::isfinite(value) ? value : 0.0);
    return text;
}

// "+0.31", "-1.20", "0.00": a distance in units with its sign, none on what rounds to 0.
std::string Signed(double value) {
    const std::string text = Fixed(value, 2);
    if (text == "0.00" || text == "-0.00")
        return "0.00";
    return value > 0 ? "+" + text : text;
}

std::string Pad(std::string text, std::size_t width) {
    // Widths count characters: "·" takes two bytes.
    std::size_t shown = 0;
    for (const char c : text)
        shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (shown < width)
        text.append(width - shown, ' ');
    return text;
}

std::string Line_Name(const TDelta_Anchor& anchor) {
    if (anchor.Sector == 0)
        return "Lap " + std::to_string(anchor.Lap) + " start";
    return "Lap " + std::to_string(anchor.Lap) + " \u00B7 S" + std::to_string(anchor.Sector);
}

std::string Time_Text(double seconds) {
    return Long_Time_To_String(static_cast<std::uint64_t>(std::llround(std::max(seconds, 0.0) * 65536)),
                               false);
}

// What an ideal lap shows without a time, so that a missing time never reads as a short one.
constexpr const char* No_Ideal_Time_Text =
    "no time: some mini-sector has no lap driven through it on the line";

std::string Ideal_Time_Text(const TIdeal_Lap& ideal) {
    return ideal.Time ? Time_Text(*ideal.Time) : No_Ideal_Time_Text;
}

const char* Whose_Text(TIdeal_Lap::TWhose whose) {
    return whose == TIdeal_Lap::Reference ? "reference" : whose == TIdeal_Lap::Other ? "other" : "both";
}

} // namespace

std::string Delta_Report(const TTime_Delta& delta, const std::string& reference, const std::string& other) {
    std::string text = "Reference: " + reference + "\nOther:     " + other +
                       "\nCompared:  " + Compared_Text(delta, TCompared_Wording::Full) +
                       "\nLength:    " + Fixed(delta.Length, 1) + " units along the reference's line\n\n";
    text += "Delta is the other's time minus the reference's at the same place, in seconds: above 0\n"
            "the other is behind. At each line both ghosts have it is the headers' split difference.\n\n";
    text += Pad("Line", 14) + Pad("distance", 12) + Pad("delta", 10) + Pad("sector", 10) + "line match\n";
    double before = 0;
    for (const TDelta_Anchor& anchor : delta.Anchors) {
        std::string sector;
        if (anchor.Sector != 0)
            sector = Seconds_Delta_Text(anchor.Delta - before);
        before = anchor.Delta;
        text +=
            Pad(Line_Name(anchor), 14) + Pad(Fixed(anchor.Distance, 1), 12) +
            Pad(Seconds_Delta_Text(anchor.Delta), 10) + Pad(sector, 10) +
            (anchor.Match_Offset ? Signed(*anchor.Match_Offset) + " units" : std::string("off the line")) +
            "\n";
    }
    if (!delta.Ideal_Laps.empty()) {
        text += std::string("\n") + Mini_Sector_Ideal_Lap_Label + ": the best of each of " +
                std::to_string(delta.Mini_Sectors.empty() ? 0 : delta.Mini_Sectors.back().Index) +
                " mini-sectors of lap " + std::to_string(delta.Ideal_Line_Lap) +
                "'s line\n(finer than compare's ideal lap of the best sectors; it may not be drivable):\n";
        for (const TIdeal_Lap& ideal : delta.Ideal_Laps)
            text += "  " + Pad(Whose_Text(ideal.Whose), 11) + Ideal_Time_Text(ideal) + "\n";
    }
    text += "\nWhere the other loses most:\n";
    if (delta.Losses.empty())
        text += std::string("  ") + No_Loss_Text + "\n";
    for (const TDelta_Loss& loss : delta.Losses)
        text += "  " + Loss_Text(loss) + (loss.Uncertain ? "  (uncertain)" : "") + "\n";
    if (!delta.Uncertain.empty()) {
        text += "\nUncertain (the other off the reference's line, or not moving on along it):\n ";
        for (const TDistance_Range& range : delta.Uncertain)
            text += " " + Fixed(range.From, 0) + "\u2013" + Fixed(range.To, 0);
        text += "\n";
    }
    return text;
}

void Write_Delta_Json(const TTime_Delta& delta, const std::string& reference, const std::string& other,
                      double step, const std::function<void(std::string_view)>& write) {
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
                 {"uncertain", json::array()}};
    double before = 0;
    for (const TDelta_Anchor& a : delta.Anchors) {
        head["anchors"].push_back({{"lap", a.Lap},
                                   {"sector", a.Sector},
                                   {"distance", a.Distance},
                                   {"t_ref", a.Reference_Time},
                                   {"t_other", a.Other_Time},
                                   {"delta", a.Delta},
                                   {"text", Seconds_Delta_Text(a.Delta)},
                                   {"sector_text", a.Sector != 0 ? Seconds_Delta_Text(a.Delta - before) : ""},
                                   {"stretch", a.Match_Offset ? json(*a.Match_Offset) : json(nullptr)}});
        before = a.Delta;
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
    for (const TDelta_Loss& loss : delta.Losses)
        head["losses"].push_back({{"from", loss.From},
                                  {"to", loss.To},
                                  {"lap", loss.Lap},
                                  {"sector", loss.Sector},
                                  {"to_lap", loss.To_Lap},
                                  {"to_sector", loss.To_Sector},
                                  {"loss", loss.Loss},
                                  {"text", Loss_Text(loss)},
                                  {"uncertain", loss.Uncertain}});
    for (const TDistance_Range& range : delta.Uncertain)
        head["uncertain"].push_back({{"from", range.From}, {"to", range.To}});
    std::string text = Json_Text(head);
    text.resize(text.rfind('}')); // the rows go on inside the object
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    write(text + ",\n    \"rows\": [");
    // The CSV's columns as keys, its text as values: the same numbers. The list passes on whole
    // lines, so that each chunk is turned into rows as it comes.
    static constexpr std::array<std::string_view, 16> keys = {
        "distance",  "lap",   "sector", "mini_sector", "t_ref",   "t_other", "delta",   "slip_rate",
        "uncertain", "x_ref", "y_ref",  "z_ref",       "x_other", "y_other", "z_other", "record"};
    bool header = true, first = true;
    TText_List rows([&](std::string_view csv) {
        std::string chunk;
        for (std::size_t at = 0; at < csv.size();) {
            const std::size_t end = csv.find('\r', at);
            const std::string_view line = csv.substr(at, end - at);
            at = end + 2;
            if (std::exchange(header, false))
                continue;
            chunk += first ? "\n        {" : ",\n        {";
            first = false;
            std::size_t field = 0, start = 0;
            for (std::size_t i = 0; i <= line.size(); ++i)
                if (i == line.size() || line[i] == ',') {
                    chunk += (field ? ", \"" : "\"") + std::string(keys[field]) + "\": ";
                    const std::string_view value = line.substr(start, i - start);
                    chunk += field == 8 ? (value == "1" ? "true" : "false") : std::string(value);
                    ++field, start = i + 1;
                }
            chunk += '}';
        }
        write(chunk);
    });
    Delta_To_Csv(delta, step, rows);
    rows.Flush();
    write(first ? "]\n}\n" : "\n    ]\n}\n");
}

} // namespace trailscope
