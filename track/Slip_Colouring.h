#pragma once

// The reference's line on the map coloured by where the other ghost gains and loses: the slip
// step of each record of the reference's track, as the delta's SVG colours its line, and the
// distance along the line at a record, which links the map's pointer to the plot.

#include "Delta.h"
#include "Drawing.h"
#include "Track.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace trailscope {

struct TSlip_Colouring {
    // A step of the colour scale, -Slip_Steps (gains most) to Slip_Steps (loses most), or these.
    static constexpr std::int8_t Outside = -128; // before the compared lap or race, or after it
    static constexpr std::int8_t Uncertain = 127;

    double Scale = 0.01; // Slip_Scale: the slip rate of the last step, seconds per 100 units
    // Per point of the track: the step of the stretch of line from the point before to this one.
    std::vector<std::int8_t> Steps;
};

// The steps of every point in one walk over the points and the samples together: each record
// inside the compared range is a sample of the delta at its own time. start: the ghost time the
// delta's lap (or race) begins at on the reference, which its samples count from.
TSlip_Colouring Slip_Colouring(const TTrack& reference, std::uint32_t start, const TTime_Delta& delta);

// The colour of a step (Uncertain: Uncertain_Colour; Outside: the grid's).
TRgb Slip_Step_Rgb(int step, double scale);

// The distance along the reference's line of a record of its track; none outside the range.
std::optional<double> Point_Distance(const TTime_Delta& delta, std::uint32_t start,
                                     const TTrack_Point& point);

} // namespace trailscope
