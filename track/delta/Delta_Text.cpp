/*
 * Turns the numbers of a time delta into the words shown for it. Loss_Text and coarse axis ticks
 * go through Seconds_Delta_Text, so they round alike. Line_Delta and Sector_Delta instead subtract
 * two times already in hundredths, and Delta_Heading builds on Compared_Text. No state is kept
 * between calls.
 */
#include "Delta_Text.h"

#include "Ghost_Compare.h"
#include "Memory_Tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trailscope {

std::string Seconds_Delta_Text(double seconds) {
    // Deltas from the headers are whole 1/65536 s, exactly as compare rounds them.
    return Delta_Text(std::llround(seconds * 65536));
}

namespace {

// other - reference as two header times (whole 1/65536 s) shown in hundredths, as compare does.
double Shown_Time_Difference(double other, double reference) {
    // The time must not be negative, as the cast to unsigned would wrap; for Sector_Delta this
    // means line may not come before its predecessor.
    const auto shown = [](double seconds) {
        return static_cast<double>(
            Shown_Hundredths(static_cast<std::uint64_t>(std::llround(seconds * 65536))));
    };
    // Whole hundredths are subtracted before dividing: 6012 - 5975 = 37 gives 0.37.
    return (shown(other) - shown(reference)) / 100;
}

} // namespace

double Line_Delta(const TDelta_Anchor& line) {
    return Shown_Time_Difference(line.Other_Time, line.Reference_Time);
}

std::optional<double> Sector_Delta(const TDelta_Anchor& line, const TDelta_Anchor& before) {
    if (line.Sector == 0)
        return std::nullopt;
    // Each ghost's sector time is taken unrounded and only then shown in hundredths, so this can
    // differ from the step between two Line_Delta values.
    return Shown_Time_Difference(line.Other_Time - before.Other_Time,
                                 line.Reference_Time - before.Reference_Time);
}

std::string Delta_Tick_Text(double tick, double step) {
    // Decimals enough for the step's last digit: a tick is a whole number of steps.
    const int decimals =
        step > 0 ? std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 2, 9) : 2;
    // The 1e-9 keeps rounding noise from adding a digit at powers of ten: a step of 0.001 gives 3,
    // 0.005 gives ceil(2.30) = 3, and 0.5 gives 1, raised to 2.
    if (decimals == 2)
        return Seconds_Delta_Text(tick);
    const double unit = std::pow(10.0, -decimals);
    // A tick that would print as all zeros becomes exactly 0, so it gets no sign: "0.000", not
    // "-0.000".
    if (std::abs(tick) < unit / 2)
        tick = 0;
    char text[32];
    std::snprintf(text, sizeof text, tick == 0 ? "%.*f" : "%+.*f", decimals, tick);
    return text;
}

std::string Loss_Text(const TDelta_Loss& loss) {
    char sectors[64];
    if (loss.To_Lap != loss.Lap)
        std::snprintf(sectors, sizeof sectors, "S%d to lap %d S%d", loss.Sector, loss.To_Lap, loss.To_Sector);
    else if (loss.To_Sector != loss.Sector)
        std::snprintf(sectors, sizeof sectors, "S%d\u2013S%d", loss.Sector, loss.To_Sector);
    else
        std::snprintf(sectors, sizeof sectors, "S%d", loss.Sector);
    char text[160];
    std::snprintf(text, sizeof text, "Lap %d, %s, %.0f\u2013%.0f: ", loss.Lap, sectors, loss.Lap_From,
                  loss.Lap_To);
    std::string corners;
    // First_Corner 0 means no corner is overlapped; a single corner is written once, as "(T3)".
    if (loss.First_Corner != 0)
        corners =
            " (T" + std::to_string(loss.First_Corner) +
            (loss.Last_Corner != loss.First_Corner ? "\u2013T" + std::to_string(loss.Last_Corner) : "") + ")";
    return text + Seconds_Delta_Text(loss.Loss) + " s" + corners; // rounded as every delta shown
}

std::string Compared_Text(const TTime_Delta& delta, TCompared_Wording wording) {
    const bool full = wording == TCompared_Wording::Full, title = wording == TCompared_Wording::Title;
    // Lap 0 stands for the whole race, so Other_Lap is not read.
    if (delta.Reference_Lap == 0)
        return title ? "Whole race" : full ? "the whole race, start line to finish" : "the whole race";
    return (title ? "Lap " : "lap ") + std::to_string(delta.Reference_Lap) +
           (full ? " of the reference" : "") + " against lap " + std::to_string(delta.Other_Lap) +
           (full ? " of the other" : "");
}

std::string Delta_Heading(const std::string& reference_name, const std::string& other_name,
                          const TTime_Delta& delta) {
    return "Where " + other_name + " gains and loses against " + reference_name + ", " +
           Compared_Text(delta, TCompared_Wording::Brief);
}

} // namespace trailscope
