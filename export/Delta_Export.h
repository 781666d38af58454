#pragma once

// The time delta between two ghosts written out: as CSV rows along the reference's distance and
// as an SVG picture (the reference's line coloured by the slip rate, beside the delta's plot).

#include "Delta.h"
#include "Text_List.h"

#include <string>

namespace trailscope {

// "distance,lap,sector,mini_sector,t_ref,t_other,delta,slip_rate,uncertain,x_ref,..."
inline constexpr const char* Delta_Csv_Header =
    "distance,lap,sector,mini_sector,t_ref,t_other,delta,slip_rate,"
    "uncertain,x_ref,y_ref,z_ref,x_other,y_other,z_other";

// Every step units from 0, and the end; none for a step of 0, where the rows are the delta's own
// samples (each reference record, each line, both ends).
std::vector<TDelta_Sample> Delta_Rows(const TTime_Delta& delta, double step);

// A row per place, numbers in the shortest form that reads back to the same double.
void Delta_To_Csv(const TTime_Delta& delta, double step, TText_List& list);

// The picture, titled with the two ghosts' names (UTF-8).
void Delta_To_Svg(const TTime_Delta& delta, const std::string& reference_name, const std::string& other_name,
                  TText_List& list);

// The shortest decimal that reads back to the value ("0.1", "1e-07"); "0" for -0.
std::string Shortest_Decimal(double value);

} // namespace trailscope
