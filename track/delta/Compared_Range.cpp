/*
 * Turns a lap or a whole race of a header into a start, an end and the timing lines between, and
 * finds the records that cover it. Compared_Range works from the header alone; Records_Around then
 * looks up its times among the records by binary search, so the record times must already be in
 * order, which Check_Records makes sure of. What cannot be compared ends in a TDelta_Error that
 * carries the ghost's role and names the ghost in its text.
 */
#include "Compared_Range.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace trailscope {

namespace {

// Two seconds of ghost time.
constexpr std::uint32_t Margin = 2 * 65536;

std::string Seconds_Text(double seconds, int decimals = 3) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f s", decimals, seconds);
    return text;
}

// Two ghost times for a message, with the decimals that tell them apart.
std::pair<std::string, std::string> Seconds_Texts(std::uint32_t a, std::uint32_t b) {
    // The texts are compared, not the times: 65536 and 65540 both read "1.000 s", so both are
    // given five decimals, "1.00000 s" and "1.00006 s".
    const bool close = Seconds_Text(a * Ghost_Tick) == Seconds_Text(b * Ghost_Tick);
    return {Seconds_Text(a * Ghost_Tick, close ? 5 : 3), Seconds_Text(b * Ghost_Tick, close ? 5 : 3)};
}

std::string Ghost_Name(TDelta_Role role) {
    return std::string("the ") + Role_Name(role) + " ghost";
}

} // namespace

const char* Role_Name(TDelta_Role role) {
    return role == TDelta_Role::Reference ? "reference" : "other";
}

std::string Range_Name(int lap) {
    return lap == 0 ? "the race" : "lap " + std::to_string(lap);
}

TCompared_Range Compared_Range(const TGhost_Race& race, int lap, TDelta_Role role) {
    const std::string ghost = Ghost_Name(role);
    // A header whose times run past the clock is refused rather than folded back.
    if (race.Beyond_Clock)
        throw TDelta_Error(role, ghost + "'s header has times beyond the end of its clock");
    std::array<std::vector<TRace_Section>, 4> laps;
    for (const TRace_Section& section : race.Sections)
        if (section.In_Race())
            laps[section.Lap].push_back(section);
    const auto lap_time = [&](int k) {
        // Summed in 64 bits so that the lengths cannot wrap to 0 and pass for a missing time.
        std::uint64_t time = 0;
        for (const TRace_Section& section : laps[static_cast<std::size_t>(k)])
            time += section.Length;
        return time;
    };

    TCompared_Range range{.Role = role, .Lap = lap};
    const auto add_lap = [&](int k) {
        const std::vector<TRace_Section>& sectors = laps[static_cast<std::size_t>(k)];
        for (std::size_t j = 0; j < sectors.size(); ++j) {
            // A line carries the number of the sector it opens, or 0 when it closes the lap:
            // sectors 1 to 4 give the keys 2, 3, 4 and 0.
            const bool last = j + 1 == sectors.size();
            range.Timing_Lines.push_back({k, last ? 0 : sectors[j + 1].Sector, sectors[j].Sector,
                                          sectors[j].Start + sectors[j].Length});
        }
        range.Laps.push_back(k);
    };
    if (lap == 0) {
        range.Start = race.Lap_Start(0);
        // Laps without a time are skipped, and Laps records which ones count, so that two races
        // can be checked for the same laps.
        for (int k = 1; k <= 3; ++k)
            if (lap_time(k) != 0)
                add_lap(k);
        if (range.Laps.empty())
            throw TDelta_Error(role, ghost + "'s header has no race time");
    } else {
        if (lap_time(lap) == 0)
            throw TDelta_Error(role, ghost + "'s header has no time for lap " + std::to_string(lap));
        range.Start = race.Lap_Start(lap);
        // The start is a line crossed at speed once any earlier lap has a time. For lap 1 the loop
        // does not run, and the start stays an ordinary one.
        for (int k = 1; k < lap; ++k)
            range.Start_Is_Timing_Line = range.Start_Is_Timing_Line || lap_time(k) != 0;
        // Added before the lap's own lines to keep the list in time order.
        if (range.Start_Is_Timing_Line)
            range.Timing_Lines.push_back({lap, 1, 0, range.Start});
        add_lap(lap);
    }
    // The list cannot be empty here: a lap with a time has at least one sector, and ranges without
    // a time have thrown.
    range.End = range.Timing_Lines.back().Time;
    return range;
}

bool Same_Timing_Line(const TTiming_Line& a, const TTiming_Line& b, bool race) {
    // Lap 2 against lap 3 matches on the key alone; in a race the end of lap 2 must not match the
    // end of lap 3.
    return a.Key == b.Key && (!race || a.Lap == b.Lap);
}

void Check_Records(const TTrack& track, TDelta_Role role) {
    if (track.Points.empty())
        throw TDelta_Error(role, Ghost_Name(role) + " has no records");
    // Equal times are allowed; only a step back is refused.
    for (std::size_t i = 1; i < track.Points.size(); ++i)
        if (track.Points[i].Time < track.Points[i - 1].Time)
            throw TDelta_Error(role,
                               Ghost_Name(role) + "'s record times run back at record " + std::to_string(i));
}

std::pair<std::size_t, std::size_t> Records_Around(const TTrack& track, const TCompared_Range& range) {
    const std::string ghost = Ghost_Name(range.Role);
    const auto& p = track.Points;
    const auto by_time = [](const TTrack_Point& a, std::uint32_t t) { return a.Time < t; };
    const auto time_by = [](std::uint32_t t, const TTrack_Point& a) { return t < a.Time; };
    // The first record later than the start, so the one before it is the last at or before the
    // start. None before it means the records begin too late.
    const std::size_t after_start =
        static_cast<std::size_t>(std::upper_bound(p.begin(), p.end(), range.Start, time_by) - p.begin());
    if (after_start == 0) {
        const auto [first, start] = Seconds_Texts(p.front().Time, range.Start);
        throw TDelta_Error(range.Role, ghost + "'s records begin at " + first + ", after the start of " +
                                           Range_Name(range.Lap) + " at " + start);
    }
    const std::size_t at_end =
        static_cast<std::size_t>(std::lower_bound(p.begin(), p.end(), range.End, by_time) - p.begin());
    if (at_end == p.size()) {
        const auto [last, end] = Seconds_Texts(p.back().Time, range.End);
        throw TDelta_Error(range.Role, ghost + "'s records end at " + last + ", before the end of " +
                                           Range_Name(range.Lap) + " at " + end);
    }
    // Clamped to the clock's two ends, where unsigned arithmetic would wrap around.
    const std::uint32_t early = range.Start > Margin ? range.Start - Margin : 0;
    const std::uint32_t late = range.End < 0xFFFFFFFFu - Margin ? range.End + Margin : 0xFFFFFFFFu;
    // With a gap in the records longer than the margin, the search could land past the start; the
    // minimum keeps the record at or before it.
    const std::size_t first =
        std::min(after_start - 1,
                 static_cast<std::size_t>(std::lower_bound(p.begin(), p.end(), early, by_time) - p.begin()));
    // Likewise keeps the first record at or after the end, even when it lies beyond the margin.
    const std::size_t last = std::max(
        at_end,
        static_cast<std::size_t>(std::upper_bound(p.begin(), p.end(), late, time_by) - p.begin()) - 1);
    // With a record each second from 0 and a range from 10 to 90 s, this gives [8, 93): records 8
    // to 92.
    return {first, last + 1};
}

} // namespace trailscope
