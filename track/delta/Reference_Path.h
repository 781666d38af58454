#pragma once

// The reference's line: its records around the compared range, the distance along them from
// its place at the start time, and the time at every distance.

#include "Compared_Range.h"
#include "Time_Curve.h"
#include "Vector3.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace trailscope {

struct TReference_Path {
    TCompared_Range Range;
    const TTrack_Point* Points = nullptr; // the records around the range
    std::size_t Count = 0;
    TTime_Curve Time; // seconds since the range's start against the distance from its start's place
    double Length = 0;
    std::vector<double> Timing_Line_S;
    // The records at places of their own, for matching (empty: every record); dropped once the
    // delta is made.
    std::vector<std::uint32_t> Vertices;
    std::size_t Vertex_Count = 0;

    std::size_t Vertex(std::size_t v) const { return Vertices.empty() ? v : Vertices[v]; }
    double S(std::size_t k) const { return Time.X(k); }
    TVec Place(std::size_t k) const { return Place_Of(Points[k]); }
    TVec Place_At(double s) const {
        const std::size_t k = Last_Not_Above(Count, s, [&](std::size_t i) { return S(i); });
        if (k == Count)
            return Place(0);
        if (k + 1 == Count)
            return Place(k);
        const double u = S(k + 1) > S(k) ? (s - S(k)) / (S(k + 1) - S(k)) : 1;
        return Between(Place(k), Place(k + 1), u);
    }
    // The line's direction at s: of the record step it lies on.
    TVec Direction_At(double s) const {
        std::size_t k = Last_Not_Above(Count, s, [&](std::size_t i) { return S(i); });
        k = k == Count ? 0 : std::min(k, Count - 2);
        std::size_t a = k, b = k + 1;
        while (b + 1 < Count && S(b) == S(a))
            ++b;
        while (a > 0 && S(b) == S(a))
            --a;
        return Unit(Place(b) - Place(a));
    }
};

// Throws TDelta_Error when the reference does not move in the range, or its records do not cover it.
TReference_Path Make_Reference_Path(const TTrack& track, const TCompared_Range& range);

// Each lap of the range along the line: from the range's start or the lap line before, to its own
// end line, as distances along the path.
struct TLap_Span {
    int Lap = 0;
    double From = 0, To = 0;
};
std::vector<TLap_Span> Lap_Spans(const TReference_Path& path);

} // namespace trailscope
