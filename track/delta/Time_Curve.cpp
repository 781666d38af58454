/*
 * Interpolates time over distance and inverts it. Construction first classes the intervals, then
 * derives a slope at each knot from the moving intervals beside it and limits it; every later
 * reading rests on those classes and slopes. Value finds its interval by distance and Inverse by
 * time, but both take an interval's end times from the same two helpers, so they agree on when a
 * stop begins and ends. Distances and times must both be nondecreasing, since the searches are
 * binary.
 */
#include "Time_Curve.h"

#include <algorithm>
#include <cmath>

namespace trailscope {

namespace {

// The slope at a run's end from its two last intervals (the usual one-sided three-point rule,
// kept to the data's sign and to three times the secant).
double End_Rule(double h0, double d0, double h1, double d1) {
    // With equal steps, secants 2 then 3 give (3 * 2 - 3) / 2 = 1.5, carrying the trend on to the
    // end.
    double m = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
    if (m * d0 <= 0)
        return 0;
    if (d0 * d1 < 0 && std::abs(m) > 3 * std::abs(d0))
        m = 3 * d0;
    return m;
}

} // namespace

TTime_Curve::TTime_Curve(const TTrack_Point* records, std::uint32_t start, TBuffer<double> x,
                         std::vector<std::uint32_t> record, const std::vector<std::size_t>& gaps)
    : records_(records), start_(start), x_(std::move(x)), record_(std::move(record)) {
    const std::size_t n = x_.size();
    kind_.assign(n > 0 ? n - 1 : 0, Moving);
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (x_[i + 1] == x_[i])
            kind_[i] = Stop;
    // Marked after the stops, so a gap whose two knots share a distance counts as a gap and not as
    // a stop.
    for (const std::size_t g : gaps)
        kind_[g] = Gap;
    // A flagged interval is no longer Core and drops out of the slope rules below, because part of
    // its time may have been spent standing. One between two stops gets both flags.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (kind_[i] != Moving)
            continue;
        if (i + 2 < n && kind_[i + 1] == Stop)
            kind_[i] |= Arrival;
        if (i > 0 && kind_[i - 1] == Stop)
            kind_[i] |= Departure;
    }
    std::vector<float>& m = m_;
    m.assign(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const bool left = k >= 1 && Core(k - 1), right = k + 1 < n && Core(k);
        if (left && right) {
            const double h0 = x_[k] - x_[k - 1], h1 = x_[k + 1] - x_[k];
            const double d0 = Secant(k - 1), d1 = Secant(k);
            // Each secant is weighted by the other interval's length, so the shorter interval
            // counts more: lengths 1 and 3 with secants 2 and 4 give (3 * 2 + 1 * 4) / 4 = 2.5.
            m[k] = static_cast<float>(d0 * d1 <= 0 ? 0 : (h1 * d0 + h0 * d1) / (h0 + h1));
        } else if (right) {
            m[k] =
                static_cast<float>(k + 2 < n && Core(k + 1) ? End_Rule(x_[k + 1] - x_[k], Secant(k),
                                                                       x_[k + 2] - x_[k + 1], Secant(k + 1))
                                                            : Secant(k));
        } else if (left) {
            m[k] = static_cast<float>(k >= 2 && Core(k - 2) ? End_Rule(x_[k] - x_[k - 1], Secant(k - 1),
                                                                       x_[k - 1] - x_[k - 2], Secant(k - 2))
                                                            : Secant(k - 1));
        }
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!Core(i))
            continue;
        const double d = Secant(i);
        if (d <= 0) {
            m[i] = m[i + 1] = 0;
            continue;
        }
        // Slopes relative to the secant are kept within a circle of radius 3, which is enough for
        // a monotone cubic: a = b = 3 gives r = 18, and both shrink to about 2.12. Scaling only
        // shrinks a slope, so the interval before, which shares knot i, stays within its own
        // limit.
        const double a = m[i] / d, b = m[i + 1] / d, r = a * a + b * b;
        if (r > 9) {
            const double t = 3 / std::sqrt(r);
            m[i] = static_cast<float>(t * a * d);
            m[i + 1] = static_cast<float>(t * b * d);
        }
    }
}

// A slope is time per distance, so the smaller one is the faster. Capping it at the secant keeps
// the extrapolated arrival no later than the first standing record.
double TTime_Curve::Arrival_Slope(std::size_t i) const {
    const double secant = Secant(i);
    const double m = i > 0 && Core(i - 1) ? std::min(Slope(i), secant) : secant;
    return m > 0 ? m : secant;
}

double TTime_Curve::Departure_Slope(std::size_t i) const {
    const double secant = Secant(i);
    const double m = i + 2 < x_.size() && Core(i + 1) ? std::min(Slope(i + 1), secant) : secant;
    return m > 0 ? m : secant;
}

// The time at which motion over the interval begins. Leaving a stop with records at 10 and 12, 4
// apart, and a slope of 0.25 gives 12 - 0.25 * 4 = 11: the car stood until 11. Between two stops
// no run gives a speed, so the record's time is used.
double TTime_Curve::Left(std::size_t i) const {
    const std::uint8_t k = kind_[i];
    if ((k & Departure) && !(k & Arrival))
        return Y(i + 1) - Departure_Slope(i) * (x_[i + 1] - x_[i]);
    return Y(i);
}

double TTime_Curve::Right(std::size_t i) const {
    const std::uint8_t k = kind_[i];
    if ((k & Arrival) && !(k & Departure))
        return Y(i) + Arrival_Slope(i) * (x_[i + 1] - x_[i]);
    return Y(i + 1);
}

double TTime_Curve::Interval_Value(std::size_t i, double x) const {
    const std::uint8_t k = kind_[i];
    if (k & Stop)
        return Y(i + 1);
    const double h = x_[i + 1] - x_[i];
    if (Core(i)) {
        const double u = (x - x_[i]) / h, u2 = u * u, u3 = u2 * u;
        return (2 * u3 - 3 * u2 + 1) * Y(i) + (u3 - 2 * u2 + u) * h * Slope(i) +
               (-2 * u3 + 3 * u2) * Y(i + 1) + (u3 - u2) * h * Slope(i + 1);
    }
    const double left = Left(i), right = Right(i);
    return left + (right - left) * (x - x_[i]) / h;
}

// Needs two knots or more, which the callers check first. A zero makes Value hold the end time and
// Inverse stay at the end knot.
double TTime_Curve::End_Slope(bool at_start) const {
    const std::size_t i = at_start ? 0 : x_.size() - 2;
    if (!(x_[i + 1] > x_[i])) // a stop, or a gap where the car came back to where it left
        return 0;
    const double m = at_start ? Slope(0) : Slope(x_.size() - 1);
    return m > 0 ? m : Secant(i);
}

double TTime_Curve::Value(double x, std::size_t& hint) const {
    const std::size_t n = x_.size();
    if (n == 0)
        return 0;
    if (n == 1)
        return Y(0);
    if (x < x_[0])
        return Y(0) + (x - x_[0]) * End_Slope(true);
    if (x >= x_[n - 1])
        return Y(n - 1) + (x - x_[n - 1]) * End_Slope(false);
    // The hint must end up with x_[hint] <= x < x_[hint + 1]. The search passes over knots sharing
    // a distance: with 0, 5, 5, 9 and x = 5 it gives interval 2, the one leaving the stop.
    if (hint + 1 >= n || x_[hint] > x)
        hint = static_cast<std::size_t>(std::upper_bound(x_.begin(), x_.end(), x) - x_.begin()) - 1;
    else if (x_[hint + 1] <= x && x_[++hint + 1] <= x)
        // Beyond the next knot (a fresh hint of 0, a step over many records): a search from there
        // rather than a walk, so that no call costs the whole curve. x < x_[n - 1] keeps it inside.
        hint =
            static_cast<std::size_t>(std::upper_bound(x_.begin() + hint + 1, x_.end(), x) - x_.begin()) - 1;
    return Interval_Value(hint, x);
}

std::pair<double, double> TTime_Curve::Stay(double x, double tolerance) const {
    const std::size_t n = x_.size();
    const auto lo =
        static_cast<std::size_t>(std::lower_bound(x_.begin(), x_.end(), x - tolerance) - x_.begin());
    const auto hi =
        static_cast<std::size_t>(std::upper_bound(x_.begin(), x_.end(), x + tolerance) - x_.begin());
    std::optional<std::size_t> first, last; // the stop intervals among those knots
    for (std::size_t i = lo; i + 1 < hi; ++i)
        if (kind_[i] & Stop) {
            first = first ? first : i;
            last = i;
        }
    if (!first) {
        const double t = Value(x);
        return {t, t};
    }
    // Arrival at the end of the interval before, leaving as Value gives it at the place.
    const double arrival = *first > 0 ? Interval_Value(*first - 1, x_[*first]) : Y(*first);
    std::size_t hint = *last + 1;
    // A stop that ends the curve has no interval after it, so the last record's time is the
    // leaving.
    const double leaving = *last + 2 < n ? Value(x_[*last + 1], hint) : Y(*last + 1);
    return {arrival, leaving};
}

std::optional<std::size_t> TTime_Curve::Interval_At_Time(double y) const {
    const std::size_t n = x_.size();
    if (n < 2 || y < Y(0) || y > Y(n - 1))
        return std::nullopt;
    // The first knot from 1 on whose time is not below y ends the interval.
    std::size_t lo = 1, hi = n - 1;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (Y(mid) < y)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Of knots sharing a time the earliest ends the interval: times 0, 1, 1, 2 and y = 1 give
    // interval 0.
    return lo - 1;
}

double TTime_Curve::Inverse(double y) const {
    const std::size_t n = x_.size();
    if (n == 0)
        return 0;
    if (n == 1)
        return x_[0];
    if (y <= Y(0)) {
        const double m = End_Slope(true);
        return m > 0 ? x_[0] + (y - Y(0)) / m : x_[0];
    }
    if (y > Y(n - 1)) {
        const double m = End_Slope(false);
        return m > 0 ? x_[n - 1] + (y - Y(n - 1)) / m : x_[n - 1];
    }
    const std::size_t i = *Interval_At_Time(y);
    if (kind_[i] & Stop)
        return x_[i];
    const double left = Left(i), right = Right(i), h = x_[i + 1] - x_[i];
    // Times spent standing, before left or after right, map to the stop's place at that end of the
    // interval.
    if (y <= left)
        return x_[i];
    if (y >= right)
        return x_[i + 1];
    if (!Core(i))
        return x_[i] + h * (y - left) / (right - left);
    // Monotone on the interval: Newton kept inside a shrinking bracket.
    const double y0 = Y(i), y1 = Y(i + 1), m0 = Slope(i), m1 = Slope(i + 1);
    double lo = 0, hi = 1, u = (y - left) / (right - left);
    for (int iteration = 0; iteration < 60; ++iteration) {
        const double f = Interval_Value(i, x_[i] + u * h) - y;
        if (f == 0)
            break;
        (f < 0 ? lo : hi) = u;
        const double u2 = u * u;
        const double slope = (6 * u2 - 6 * u) * y0 + (3 * u2 - 4 * u + 1) * h * m0 + (-6 * u2 + 6 * u) * y1 +
                             (3 * u2 - 2 * u) * h * m1;
        double next = slope > 0 ? u - f / slope : (lo + hi) / 2;
        // A step leaving the bracket is replaced by its midpoint, so a nearly flat slope cannot
        // throw the search out of the interval.
        if (!(next > lo && next < hi))
            next = (lo + hi) / 2;
        if (std::abs(next - u) < 1e-15)
            break;
        u = next;
    }
    return x_[i] + u * h;
}

} // namespace trailscope
