#pragma once

// The delta in words, as every output shows it: a delta in seconds, a loss, what is compared.

#include "Delta.h"

#include <optional>
#include <string>

namespace trailscope {

// "+0.37": a delta in seconds as the comparison writes it (hundredths, half away from zero).
std::string Seconds_Delta_Text(double seconds);

// The delta at a line, and a sector's own (from the line before to this one; none at a lap's
// start, sector 0), as compare shows them beside the ghosts' times: the difference of the two
// times each shown in hundredths, so that all agree (a rounded difference of the unrounded times
// may be 0.01 off). At the first line both are that of its sector's times; at a lap's last, that
// of the laps' times; at the race's end, that of the race times.
double Line_Delta(const TDelta_Anchor& line);
std::optional<double> Sector_Delta(const TDelta_Anchor& line, const TDelta_Anchor& before);

// A tick of a delta plot's axis whose ticks are step apart: as Seconds_Delta_Text, with as many
// more decimals as the step needs for no two ticks to read alike ("+0.005" at a step of 0.005).
std::string Delta_Tick_Text(double tick, double step);

// "Lap 2, S1, 310–420: +0.21 s (T3–T4)" (UTF-8 dash; distances within the lap, rounded to
// units; the corners it overlaps); one that runs on past a line names both ends' sectors,
// "Lap 1, S1–S2, 29–1154: +0.30 s". A gain: "-0.21 s".
std::string Loss_Text(const TDelta_Loss& loss);

// The delta's ideal lap where it is shown: compare's is of whole sectors.
inline constexpr const char* Mini_Sector_Ideal_Lap_Label = "Ideal lap (best mini-sectors)";

// What a list of the losses says when the other loses time nowhere.
inline constexpr const char* No_Loss_Text = "nowhere";

// What a delta compares. Brief: "the whole race", "lap 2 against lap 3"; full: "the whole race,
// start line to finish", "lap 2 of the reference against lap 3 of the other"; a title: "Whole
// race", "Lap 2 against lap 3".
enum class TCompared_Wording { Brief, Full, Title };
std::string Compared_Text(const TTime_Delta& delta, TCompared_Wording wording);

// The heading of a picture of the delta: "Where Rival.SEQ gains and loses against Demo.SEQ, lap 2
// against lap 3" (the names as given, UTF-8).
std::string Delta_Heading(const std::string& reference_name, const std::string& other_name,
                          const TTime_Delta& delta);

} // namespace trailscope
