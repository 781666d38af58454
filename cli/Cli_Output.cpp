#include "Cli_Output.h"

#include "Delta_Drawing.h"
#include "Delta_Export.h"
#include "Ghost_Layout.h"
#include "Memory_Tools.h"
#include "Single_Byte_Text.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace trailscope {

namespace {

using nlohmann::json;

json Time_Json(std::uint64_t raw, bool full_time) {
    return {{"raw", raw}, {"text", Long_Time_To_String(raw, full_time)}};
}

json Compare_Row_Json(const TCompare_Row& row, bool full_time) {
    const auto delta = Delta(row);
    const auto number_or_null = [](int n) { return n != 0 ? json(n) : json(nullptr); };
    return {
        {"label", row.Label.substr(row.Label.find_first_not_of(' '))},
        {"lap", number_or_null(row.Lap)},
        {"sector", number_or_null(row.Sector)},
        {"reference", Time_Json(row.Reference, full_time)},
        {"other", Time_Json(row.Other, full_time)},
        {"delta", {{"raw", delta ? json(*delta) : json(nullptr)}, {"text", Shown_Delta_Text(row)}}},
    };
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

} // namespace

TGhost_Summary Readable_Summary(TGhost_Summary summary) {
    for (std::string* name : {&summary.Pilot_Name, &summary.Used_Car, &summary.Base_Layer_Name})
        *name = Readable_Text(*name);
    return summary;
}

std::string Info_Text(const std::string& file_name, const TGhost_Summary& s) {
    std::string text;
    const auto line = [&](std::string_view label, const std::string& value) {
        text.append(label).append(" ").append(value).append("\n");
    };
    line("File :", file_name);
    line(Summary_Label::Pilot_Name, s.Pilot_Name);
    line(Summary_Label::Used_Car, s.Used_Car);
    line(Summary_Label::Car_Parameters, s.Car_Parameters);
    line(Summary_Label::Total_Ghost_Time, s.Total_Ghost_Time);
    line(Summary_Label::Time_Before_Race, s.Time_Before_Race);
    line(Summary_Label::Total_Race_Time, s.Total_Race_Time);
    for (std::size_t lap = 0; lap < 3; ++lap) {
        line("Lap " + std::to_string(lap + 1) + " :", s.Lap_Times[lap]);
        for (std::size_t sector = 0; sector < 4; ++sector)
            line("  Sector " + std::to_string(sector + 1) + " :", s.Sector_Times[lap][sector]);
    }
    line(Summary_Label::Base_Layer_Name, s.Base_Layer_Name);
    return text;
}

json Info_Json(const TLoaded_Ghost& ghost, const TGhost_Summary& s, bool full_time) {
    const TGhost_Source& source = *ghost.Source;
    const TGhost_Header& header = source.Race().Header;
    const TGhost_Times& t = header.Times;
    json parameters = json::object();
    for (std::size_t i = 0; i < Car_Parameters.size(); ++i)
        parameters[Lower(Car_Parameters[i].Label)] =
            header.Parameters[i] ? json(*header.Parameters[i]) : json(nullptr);
    json laps = json::array();
    for (std::size_t lap = 0; lap < 3; ++lap) {
        json entry = Time_Json(t.Laps[lap], full_time);
        json sectors = json::array();
        for (const std::uint32_t sector : t.Sectors[lap])
            sectors.push_back(Time_Json(sector, full_time));
        entry["sectors"] = sectors;
        laps.push_back(entry);
    }
    return {
        {"file", Readable_Text(ghost.File_Name)},
        {"kind", source.Kind() == TGhost_Kind::Ght ? "GHT" : "SEQ"},
        {"pilot", s.Pilot_Name},
        {"car", s.Used_Car},
        {"car_parameters", parameters},
        {"car_parameters_text", s.Car_Parameters},
        {"times",
         {{"total_ghost", Time_Json(t.Total_Ghost, full_time)},
          {"total_race", Time_Json(t.Total_Race, full_time)},
          {"before_race", Time_Json(t.Before_Race, full_time)},
          {"laps", laps}}},
        {"layer_base_name", s.Base_Layer_Name},
        {"records", source.Record_Count()},
        {"section_times", source.Race().Section_Times()},
    };
}

json Compare_Json(const std::string& reference, const std::string& other, const TGhost_Comparison& comparison,
                  bool full_time) {
    json rows = json::array();
    for (const TCompare_Row& row : comparison.Rows)
        rows.push_back(Compare_Row_Json(row, full_time));
    return {
        {"reference", Readable_Text(reference)},
        {"other", Readable_Text(other)},
        {"rows", rows},
        {"ideal_lap", Compare_Row_Json(comparison.Ideal_Lap, full_time)},
    };
}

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
            text += "  " + Pad(Whose_Text(ideal.Whose), 11) + Time_Text(ideal.Time) +
                    (ideal.Uncertain ? "  (uncertain)" : "") + "\n";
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
                                      {"time", ideal.Time},
                                      {"text", Time_Text(ideal.Time)},
                                      {"uncertain", ideal.Uncertain}});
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

std::string Json_Text(const json& value) {
    return value.dump(4, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string Json_Element_Text(const json& value, bool first) {
    const std::string text = value.dump(4, ' ', false, json::error_handler_t::replace);
    // One level deeper; a string holds no raw line end, so every one starts a line.
    std::string element = first ? "[\n    " : ",\n    ";
    element.reserve(element.size() + text.size() + text.size() / 8);
    for (const char c : text) {
        element += c;
        if (c == '\n')
            element += "    ";
    }
    return element;
}

} // namespace trailscope
