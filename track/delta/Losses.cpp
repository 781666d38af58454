/*
 * Follows the sampled delta from turning point to turning point, cuts each large enough rise down
 * to where it really happens and describes it by section, lap and uncertainty, then ranks the
 * results. Gains take the same path over a negated copy, and the sign is restored when the loss is
 * stored. Corners are added to finished stretches in a separate pass.
 */
#include "Losses.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace trailscope {

namespace {

constexpr std::size_t Loss_Count = 5;

} // namespace

std::vector<TDelta_Loss> Find_Losses(const TDelta_Model& model, double hysteresis, bool gains) {
    // A gain is a loss of the delta turned upside down.
    std::vector<double> turned;
    if (gains)
        for (const double d : model.Sample_Delta)
            turned.push_back(-d);
    const std::vector<double>& delta = gains ? turned : model.Sample_Delta;
    std::vector<TDelta_Loss> losses;
    const auto emit = [&](std::size_t lo, std::size_t hi) {
        // From the last place where it had not begun to the first where it was complete, to a
        // millisecond: the lowest point of a flat stretch is anywhere along it.
        constexpr double Settled = 0.001;
        std::size_t from = hi, to = lo;
        while (from > lo && delta[from] > delta[lo] + Settled)
            --from;
        while (to < hi && delta[to] < delta[hi] - Settled)
            ++to;
        // A delta that nearly reaches its top and sinks nearly back can put to before from; the
        // max keeps the stretch from running backwards.
        TDelta_Loss loss{.From = model.Sample_S(from),
                         .To = model.Sample_S(std::max(to, from)),
                         .Loss = (delta[hi] - delta[lo]) * (gains ? -1 : 1)};
        const TSection_Start& section = model.Section_At(loss.From);
        loss.Lap = section.Lap;
        loss.Sector = section.Sector;
        // A section that begins just where the loss ends has none of it.
        const TSection_Start& last =
            loss.To > loss.From ? model.Section_At(std::nextafter(loss.To, loss.From)) : section;
        loss.To_Lap = last.Lap;
        loss.To_Sector = last.Sector;
        const TLap_Span& lap = model.Lap_At(loss.From);
        loss.Lap_From = loss.From - lap.From;
        // Measured from the lap the loss begins in, even when it ends in a later one.
        loss.Lap_To = loss.To - lap.From;
        for (const TUncertain_Stretch& u : model.Other.Uncertain)
            loss.Uncertain = loss.Uncertain || (u.From < loss.To && u.To > loss.From);
        losses.push_back(loss);
    };
    bool rising = false;
    std::size_t lo = 0, hi = 0;
    // With hysteresis 0.1, the deltas 0, -0.05, 0.2, 0.15, 0.3, 0.1 give one rise from -0.05 to
    // 0.3: the dip to 0.15 is too small to end it, the drop to 0.1 does.
    for (std::size_t i = 1; i < delta.size(); ++i) {
        const double d = delta[i];
        if (!rising) {
            if (d < delta[lo]) {
                lo = i;
            } else if (d - delta[lo] >= hysteresis) {
                rising = true;
                hi = i;
            }
        } else if (d > delta[hi]) {
            hi = i;
        } else if (delta[hi] - d >= hysteresis) {
            emit(lo, hi);
            rising = false;
            lo = i;
        }
    }
    // A rise still open at the last sample has no fall to close it.
    if (rising)
        emit(lo, hi);
    std::stable_sort(losses.begin(), losses.end(), [](const TDelta_Loss& a, const TDelta_Loss& b) {
        return std::abs(a.Loss) > std::abs(b.Loss);
    });
    if (losses.size() > Loss_Count)
        losses.resize(Loss_Count);
    return losses;
}

void Name_Corners(std::vector<TDelta_Loss>& stretches, const std::vector<TCorner>& corners) {
    for (TDelta_Loss& stretch : stretches)
        for (const TCorner& corner : corners)
            if (corner.Entry < stretch.To && corner.Exit > stretch.From) {
                // Zero means no corner yet, and the last overlap overwrites Last_Corner, so
                // corners must come in track order.
                if (stretch.First_Corner == 0)
                    stretch.First_Corner = corner.Number;
                stretch.Last_Corner = corner.Number;
            }
}

} // namespace trailscope
