#pragma once

// The texts that the window and the command line show for one ghost: times, names, car
// parameters, the default layer base name, and their captions.

#include "Base_Structure.h"
#include "Ghost_Race.h"

#include <array>
#include <string>
#include <string_view>

namespace trailscope {

// The captions of the summary's values, as the window and the command line show them.
namespace Summary_Label {
inline constexpr std::string_view Pilot_Name = "Pilot Name :";
inline constexpr std::string_view Used_Car = "Used car :";
inline constexpr std::string_view Car_Parameters = "Car parameters :";
inline constexpr std::string_view Total_Ghost_Time = "Total Ghost Time :";
inline constexpr std::string_view Total_Race_Time = "Total Race Time :";
inline constexpr std::string_view Time_Before_Race = "Time Before Race :";
inline constexpr std::string_view Base_Layer_Name = "Layer-Object base name :";
} // namespace Summary_Label

// The texts that the window shows for one ghost, in UTF-8 (names read as Windows-1252).
struct TGhost_Summary {
    std::string Pilot_Name;
    std::string Used_Car;
    std::string Car_Parameters;
    std::string Total_Ghost_Time;
    std::string Total_Race_Time;
    std::string Time_Before_Race;
    std::array<std::string, 3> Lap_Times;
    std::array<std::array<std::string, 4>, 3> Sector_Times;
    std::string Base_Layer_Name;
};

// "Accelerate : 30 , Brakes : 224 , ..."; empty when any parameter lies beyond the image.
std::string Car_Parameters_Text(const TGhost_Header& header);

// The file name of the path without its folder and its four-character extension, "_", and the
// pilot name with "/", "\" and control characters made "_" so that it cannot name a folder.
std::string Default_Layer_Base_Name(std::string_view file_path, std::string_view pilot_name);

TGhost_Summary Build_Ghost_Summary(const TGhost_Race& race, bool full_time, std::string_view file_path);

} // namespace trailscope
