/*
 * Turns the race's header into display texts: formatted times, names in UTF-8, the car parameters
 * on one line and a default layer name. Build_Ghost_Summary calls the other two functions and
 * converts the pilot name first, so the layer name is built from its UTF-8 form.
 */
#include "Ghost_Summary.h"

#include "Memory_Tools.h"
#include "Single_Byte_Text.h"
#include "System_File.h"

namespace trailscope {

std::string Car_Parameters_Text(const TGhost_Header& header) {
    std::string text;
    for (std::size_t i = 0; i < Car_Parameters.size(); ++i) {
        if (!header.Parameters[i])
            return {};
        if (i > 0)
            text += " , ";
        text += Car_Parameters[i].Label;
        text += " : ";
        text += std::to_string(*header.Parameters[i]);
    }
    return text;
}

std::string Default_Layer_Base_Name(std::string_view file_path, std::string_view pilot_name) {
    std::string_view name = file_path.substr(sys::Last_Separator(file_path) + 1);
    // Removing more characters than the view holds would be undefined, hence the limit for names
    // shorter than four. "runs/lap.seq" with the pilot "A/B" becomes "lap_A_B".
    name.remove_suffix(std::min<std::size_t>(4, name.size()));
    std::string base(name);
    base += '_';
    // The cast to unsigned keeps the bytes of UTF-8 letters: as signed chars they would be
    // negative, count as below 32 and become "_".
    for (const char c : pilot_name)
        base += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) ? '_' : c;
    return base;
}

TGhost_Summary Build_Ghost_Summary(const TGhost_Race& race, bool full_time, std::string_view file_path) {
    const TGhost_Header& header = race.Header;
    const TGhost_Times& t = header.Times;
    TGhost_Summary s;
    s.Total_Ghost_Time = Ghost_Time_To_String(t.Total_Ghost, full_time);
    s.Total_Race_Time = Ghost_Time_To_String(t.Total_Race, full_time);
    s.Time_Before_Race = Ghost_Time_To_String(t.Before_Race, full_time);
    for (std::size_t lap = 0; lap < 3; ++lap) {
        s.Lap_Times[lap] = Ghost_Time_To_String(t.Laps[lap], full_time);
        for (std::size_t sector = 0; sector < 4; ++sector)
            s.Sector_Times[lap][sector] = Ghost_Time_To_String(t.Sectors[lap][sector], full_time);
    }
    s.Used_Car = Cp1252_To_Utf8(header.Car_Name);
    s.Pilot_Name = Cp1252_To_Utf8(header.Pilot_Name);
    s.Car_Parameters = Car_Parameters_Text(header);
    s.Base_Layer_Name = Default_Layer_Base_Name(file_path, s.Pilot_Name);
    return s;
}

} // namespace trailscope
