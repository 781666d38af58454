/*
 * Turns a delta into colour steps for the reference's track points, and steps back into colours.
 * Slip_Colouring stores the scale beside the steps, and Slip_Step_Rgb needs that same scale to
 * undo the division. Point times become seconds since start, the clock the delta's samples run on.
 */
#include "Slip_Colouring.h"

#include "Delta_Drawing.h"
#include "Drawing.h"

#include <algorithm>
#include <cmath>

namespace trailscope {

TSlip_Colouring Slip_Colouring(const TTrack& reference, std::uint32_t start, const TTime_Delta& delta) {
    TSlip_Colouring colouring;
    colouring.Scale = Slip_Scale(delta);
    colouring.Steps.assign(reference.Points.size(), TSlip_Colouring::Outside);
    const std::size_t count = delta.Sample_Count();
    if (count == 0)
        return colouring;
    const double end = delta.Sample(count - 1).Reference_Time;
    std::size_t k = 0;
    TDelta_Sample sample = delta.Sample(0);
    for (std::size_t i = 0; i < reference.Points.size(); ++i) {
        const double t = Seconds_Since(reference.Points[i].Time, start);
        // A record at 0 stays Outside, as the stretch leading to it lies before the start;
        // Point_Distance does accept 0.
        if (t <= 0 || t > end)
            continue;
        // Both run in time order: the sample at this record's time, or the first after it.
        while (k + 1 < count && sample.Reference_Time < t)
            sample = delta.Sample(++k);
        if (sample.Uncertain) {
            colouring.Steps[i] = TSlip_Colouring::Uncertain;
            continue;
        }
        // A slip that is not finite takes the middle step, since lround has no defined result for
        // NaN. At scale 0.01, a slip of 0.02 is clamped to 1 and gets the last step; Slip_Steps
        // must stay below 127 to keep clear of Uncertain.
        const double slip = std::isfinite(sample.Smoothed_Slip) ? sample.Smoothed_Slip : 0.0;
        colouring.Steps[i] =
            static_cast<std::int8_t>(std::lround(std::clamp(slip / colouring.Scale, -1.0, 1.0) * Slip_Steps));
    }
    return colouring;
}

TRgb Slip_Step_Rgb(int step, double scale) {
    // The two markers are tested first, as the formula below would take them for slips.
    if (step == TSlip_Colouring::Uncertain)
        return Uncertain_Colour;
    if (step == TSlip_Colouring::Outside)
        return Section_Colours[0];
    return Slip_Step_Colour(scale * step / Slip_Steps, scale);
}

std::optional<double> Point_Distance(const TTime_Delta& delta, std::uint32_t start,
                                     const TTrack_Point& point) {
    const double t = Seconds_Since(point.Time, start);
    if (delta.Sample_Count() == 0 || t < 0 || t > delta.Sample(delta.Sample_Count() - 1).Reference_Time)
        return std::nullopt;
    return delta.Distance_At(t);
}

} // namespace trailscope
