#pragma once

// The other ghost matched onto the reference's line: where each of its records meets the line,
// which of them can be trusted, its time against the line's distance, and the stretches where
// the line gives no true answer (uncertain), with the delta drawn straight across them.

#include "Reference_Path.h"
#include "Time_Curve.h"
#include "Vector3.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace trailscope {

struct TUncertain_Stretch {
    double From = 0, To = 0;
    double Delta_From = 0, Delta_To = 0;
    // It reaches back beyond the range's start: the start itself is uncertain (elsewhere an end
    // is a trusted place).
    bool Holds_From = false;
};

// The delta across a stretch at s: straight from one end's to the other's.
inline double Delta_Across(const TUncertain_Stretch& u, double s) {
    if (!(u.To > u.From) || !std::isfinite(u.From) || !std::isfinite(u.To))
        return std::isfinite(u.From) ? u.Delta_From : u.Delta_To;
    return u.Delta_From + (u.Delta_To - u.Delta_From) * (s - u.From) / (u.To - u.From);
}

struct TMatched_Other {
    TCompared_Range Range;
    const TTrack_Point* Points = nullptr; // the records around the range
    std::size_t Count = 0;
    TTime_Curve Time; // seconds since the range's start against the matched progress (trusted records)
    std::vector<std::pair<double, double>> Map; // (matched progress, line distance), both nondecreasing
    std::vector<TUncertain_Stretch> Uncertain;  // in line distance, in order, apart, within the range
    // Per timing line of the reference: the other's of the same line, and where its header's
    // time was matched (none where the other was off the line then).
    std::vector<std::optional<std::size_t>> Timing_Line_Of;
    std::vector<std::optional<double>> Timing_Line_Progress;

    double To_Line(double raw) const {
        return Through(raw, &std::pair<double, double>::first, &std::pair<double, double>::second);
    }
    double To_Raw(double s) const {
        return Through(s, &std::pair<double, double>::second, &std::pair<double, double>::first);
    }
    // The map read one way or the other: piecewise linear between its pairs, a step of one for
    // one beyond its ends.
    double Through(double value, double std::pair<double, double>::*from,
                   double std::pair<double, double>::*to) const {
        if (Map.empty())
            return value;
        if (value <= Map.front().*from)
            return Map.front().*to + value - Map.front().*from;
        if (value >= Map.back().*from)
            return Map.back().*to + value - Map.back().*from;
        const auto it =
            std::upper_bound(Map.begin(), Map.end(), value,
                             [&](double v, const std::pair<double, double>& m) { return v < m.*from; });
        const auto& a = *(it - 1);
        const auto& b = *it;
        return a.*to + (b.*to - a.*to) * (value - a.*from) / (b.*from - a.*from);
    }
    const TUncertain_Stretch* Stretch_At(double s) const {
        const auto it = std::upper_bound(Uncertain.begin(), Uncertain.end(), s,
                                         [](double v, const TUncertain_Stretch& u) { return v < u.From; });
        if (it == Uncertain.begin())
            return nullptr;
        const TUncertain_Stretch& u = *(it - 1);
        return (s > u.From || (u.Holds_From && s == u.From)) && s < u.To ? &u : nullptr;
    }
    // Seconds since the other's start when it passed the line's place s.
    double Time_At(double s, const TReference_Path& line, std::size_t& hint) const {
        if (const TUncertain_Stretch* u = Stretch_At(s))
            return line.Time.Value(s) + Delta_Across(*u, s);
        return Time.Value(To_Raw(s), hint);
    }
    // When it reached the line's place s and when it left it: apart where it stood there.
    std::pair<double, double> Stay_At(double s, const TReference_Path& line) const {
        if (Stretch_At(s)) {
            std::size_t hint = 0;
            const double t = Time_At(s, line, hint);
            return {t, t};
        }
        // The map's arithmetic may put a place its knots share a few ulps beside them.
        const double raw = To_Raw(s);
        return Time.Stay(raw, 1e-9 * (1 + std::abs(raw)));
    }
    // Its place at a time since its start.
    TVec Place(double t, std::size_t& hint) const {
        const double at = double(Range.Start) + t / Ghost_Tick;
        if (at <= Points[0].Time)
            return Place_Of(Points[0]);
        if (at >= Points[Count - 1].Time)
            return Place_Of(Points[Count - 1]);
        if (hint + 1 >= Count || Points[hint].Time > at || Points[hint + 1].Time <= at)
            hint = Last_Not_Above(Count, at, [&](std::size_t i) { return double(Points[i].Time); });
        const double u =
            (at - Points[hint].Time) / (double(Points[hint + 1].Time) - double(Points[hint].Time));
        return Between(Place_Of(Points[hint]), Place_Of(Points[hint + 1]), u);
    }
};

// Throws TDelta_Error when the other's records do not cover its range.
TMatched_Other Match_Other(const TReference_Path& line, const TTrack& track, const TCompared_Range& range,
                           bool race, const TDelta_Options& options);

} // namespace trailscope
