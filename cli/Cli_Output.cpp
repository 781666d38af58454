/*
 * Turns a loaded ghost's summary, or a comparison of two ghosts, into labelled text lines or JSON,
 * and returns the result without printing it. The JSON gives a time as its raw number next to its
 * shown text, so that a script can calculate while a reader sees the usual form. Info_Text and
 * Info_Json take the names in the summary as they come, so a caller that wants them readable
 * passes it through Readable_Summary first; file names in the JSON are made readable here.
 */
#include "Cli_Output.h"

#include "Ghost_Layout.h"
#include "Memory_Tools.h"
#include "Single_Byte_Text.h"

namespace trailscope {

namespace {

using nlohmann::json;

// A list of pairs that each start with a string becomes a JSON object; full_time changes the text
// only, not raw.
json Time_Json(std::uint64_t raw, bool full_time) {
    return {{"raw", raw}, {"text", Long_Time_To_String(raw, full_time)}};
}

json Compare_Row_Json(const TCompare_Row& row, bool full_time) {
    // A delta of 0 is still written as a number: null is for a row that has none.
    const auto delta = Delta(row);
    // A lap or sector of 0 stands for none and becomes null, while 2 stays 2.
    const auto number_or_null = [](int n) { return n != 0 ? json(n) : json(nullptr); };
    // The label loses its leading spaces, so "  Sector 1" gives "Sector 1"; it needs at least one
    // other character, or substr throws on npos.
    return {
        {"label", row.Label.substr(row.Label.find_first_not_of(' '))},
        {"lap", number_or_null(row.Lap)},
        {"sector", number_or_null(row.Sector)},
        {"reference", Time_Json(row.Reference, full_time)},
        {"other", Time_Json(row.Other, full_time)},
        {"delta", {{"raw", delta ? json(*delta) : json(nullptr)}, {"text", Shown_Delta_Text(row)}}},
    };
}

// Changes ASCII letters only, whatever the locale, so the bytes of a UTF-8 character pass through.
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

std::string Info_Text(const std::string& file_name, const TGhost_Summary& s, const std::string& note) {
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
    if (!note.empty())
        line("Note :", note);
    return text;
}

json Info_Json(const TLoaded_Ghost& ghost, const TGhost_Summary& s, bool full_time) {
    const TGhost_Source& source = *ghost.Source;
    const TGhost_Header& header = source.Race().Header;
    const TGhost_Times& t = header.Times;
    json parameters = json::object();
    // One index pairs label with value, so both arrays must keep the same order; a parameter
    // without a value keeps its key, with null.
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
        {"cut_short", Cut_Short_Text(source).empty() ? json(nullptr) : json(Cut_Short_Text(source))},
        {"section_times", source.Race().Section_Times()},
    };
}

json Compare_Json(const std::string& reference, const std::string& other, const TGhost_Comparison& comparison,
                  bool full_time) {
    // Starts as an array, so a comparison without rows gives [] and not null.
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

} // namespace trailscope
