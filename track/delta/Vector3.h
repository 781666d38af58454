#pragma once

// Places and directions in 3-D for the delta's geometry, and the search its curves share.

#include "Base_Structure.h"
#include "Track.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace trailscope {

using TPlace = std::array<double, 3>; // x, y, z in units

inline constexpr double Infinity = std::numeric_limits<double>::infinity();

struct TVec {
    double X = 0, Y = 0, Z = 0;
};
inline TVec operator+(const TVec& a, const TVec& b) {
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
inline TVec operator-(const TVec& a, const TVec& b) {
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
inline TVec operator*(const TVec& a, double k) {
    return {a.X * k, a.Y * k, a.Z * k};
}
inline double Dot(const TVec& a, const TVec& b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
inline double Norm(const TVec& a) {
    return std::sqrt(Dot(a, a));
}
inline TVec Unit(const TVec& a) {
    const double length = Norm(a);
    return length > 0 ? a * (1 / length) : TVec{};
}
inline TVec Place_Of(const TTrack_Point& p) {
    return {p.X(), p.Y(), p.Z()};
}
inline TPlace Array_Of(const TVec& v) {
    return {v.X, v.Y, v.Z};
}
inline TVec Between(const TVec& a, const TVec& b, double u) {
    return a + (b - a) * u;
}

// The last index in [0, n) whose value is not above v, by a binary search over value(i); none
// (n) when the first is above it.
template <class Value> std::size_t Last_Not_Above(std::size_t n, double v, Value&& value) {
    std::size_t lo = 0, hi = n; // the answer + 1 lies in [lo, hi]
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (value(mid) <= v)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo == 0 ? n : lo - 1;
}

// A buffer written whole before it is read: not cleared first (on a large ghost, clearing costs
// as much as filling).
template <class T> using TBuffer = std::vector<T, TDefault_Init_Allocator<T>>;

} // namespace trailscope
