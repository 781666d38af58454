#pragma once

// The time delta between two ghosts written out: a report for people, JSON, CSV rows along the
// reference's distance and an SVG picture (the reference's line coloured by the slip rate, beside
// the delta's plot). Delta_Formats.h puts them in a table.

#include "Delta.h"
#include "Field_Ideal_Lap.h"
#include "Text_List.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trailscope {

// What was compared, each line both ghosts have with its split delta and the sector's own (as
// compare gives it), the ideal laps from mini-sectors, the five pieces of the laps (corners and
// the straights between them, as Segments.h cuts them) where the other loses most and the five
// where it gains most, each with why, and the uncertain stretches. Names as given.
std::string Delta_Report(const TTime_Delta& delta, const std::string& reference, const std::string& other);

// Several others against one reference (their deltas and names in the order named): who is
// compared, each one's time at the end, each line with a column of delta and sector's own per
// other, the ideal laps with the field's piece by piece, and each other's pieces where it loses
// and gains most and its uncertain stretches.
std::string Delta_Report(std::span<const TTime_Delta> deltas, const std::string& reference,
                         const std::vector<std::string>& others);

// The same as JSON, with a row per place as the CSV has them (Delta_To_Csv), streamed to write:
// a million rows need not sit in memory twice.
void Write_Delta_Json(const TTime_Delta& delta, const std::string& reference, const std::string& other,
                      double step, const std::function<void(std::string_view)>& write);

// Several others: {"ideal_lap_of_all": the field's (its pieces name their ghost by number, 0 the
// reference and 1 the first other, as "ghosts" lists them), "reference": name, "others": [what
// Write_Delta_Json writes of each other, in order]}.
void Write_Deltas_Json(std::span<const TTime_Delta> deltas, const std::string& reference,
                       const std::vector<std::string>& others, double step,
                       const std::function<void(std::string_view)>& write);

// "distance,lap,sector,mini_sector,t_ref,t_other,delta,slip_rate,uncertain,x_ref,...,record".
// t_ref and t_other count from each ghost's start of the compared lap or race; record is the
// reference's record at that moment or the last before it, the row of the export's CSV, whose
// time_s is the ghost's own clock: the two files join on it.
inline constexpr const char* Delta_Csv_Header =
    "distance,lap,sector,mini_sector,t_ref,t_other,delta,slip_rate,"
    "uncertain,x_ref,y_ref,z_ref,x_other,y_other,z_other,record";

// The most rows a step may ask for: some 15 GB of CSV, more than a reader of it takes in.
inline constexpr std::uint64_t Max_Delta_Rows = 100'000'000;

// The rows that a step of step units makes over length units (a double: it may pass any integer).
double Delta_Row_Count(double length, double step);

// The smallest step, in two significant digits, whose rows stay within Max_Delta_Rows.
double Smallest_Delta_Step(double length);

// A row per place, numbers in the shortest form that reads back to the same double: every step
// units from 0, and the end; for a step of 0 the delta's own samples (each reference record, each
// line, both ends). Each row is made as the walk reaches it and passed on to the list, so that
// none waits for the others.
void Delta_To_Csv(const TTime_Delta& delta, double step, TText_List& list);
// Several others: a first column "other" (1 for the first named), then each other's rows in turn.
void Deltas_To_Csv(std::span<const TTime_Delta> deltas, double step, TText_List& list);

// The picture, titled with the two ghosts' names (UTF-8).
void Delta_To_Svg(const TTime_Delta& delta, const std::string& reference_name, const std::string& other_name,
                  TText_List& list);

// The words and times that the report shows, for other outputs that show them alike.
// "Lap 2 · S1" or "Lap 2 start" (UTF-8).
std::string Line_Name(const TDelta_Anchor& anchor);
// "01' 02\" 35": seconds as the game shows a time; 0 below 0.
std::string Time_Text(double seconds);
// "reference", "other" or "both".
const char* Whose_Text(TIdeal_Lap::TWhose whose);
// An ideal lap's time, or that it has none, so that a missing time never reads as a short one.
std::string Ideal_Time_Text(const TIdeal_Lap& ideal);
// "other 2, lap 3", "reference, lap 1", or that no lap of any ghost drove it.
std::string Whose_Piece_Text(const TField_Ideal_Lap::TPiece& piece);

// The shortest decimal that reads back to the value ("0.1", "1e-07"); "0" for -0.
std::string Shortest_Decimal(double value);

} // namespace trailscope
