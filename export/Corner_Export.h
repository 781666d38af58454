#pragma once

// A ghost's channels and a reference's corners written out: CSV and JSON rows of the channels,
// and the corner table as text for people, CSV and JSON for scripts.

#include "Channels.h"
#include "Corners.h"
#include "Text_List.h"

#include <string>
#include <vector>

namespace trailscope {

inline constexpr const char* Channels_Csv_Header =
    "distance,time,speed,long_accel,lat_accel,curvature,x,y,z,lap,sector";

// A row a record inside the lap or race (step 0), or every step units from 0 and at the end;
// an absent value is an empty field (CSV) or null (JSON). Streamed to write.
void Write_Channels(const TChannels& channels, const std::string& ghost, bool json, double step,
                    const TText_List::TSink& write);

// A ghost's cells in a corner as every table shows them: lift point, braking point, entry speed,
// slowest, where, exit speed and time; for another ghost then the delta, before the apex and
// after it.
enum TCorner_Cell {
    Lift_Cell,
    Braking_Cell,
    Entry_Cell,
    Slowest_Cell,
    Slowest_At_Cell,
    Exit_Cell,
    Time_Cell,
    Delta_Cell,
    Before_Apex_Cell,
    After_Apex_Cell
};
std::vector<std::string> Corner_Cells(const TCorner_Table& table, std::size_t corner, std::size_t ghost);

// Names[0] the reference's, then the others' in order, as given.
std::string Corners_Text(const TCorner_Table& table, const std::vector<std::string>& names);
std::string Corners_Csv(const TCorner_Table& table, const std::vector<std::string>& names);
std::string Corners_Json(const TCorner_Table& table, const std::vector<std::string>& names);

} // namespace trailscope
