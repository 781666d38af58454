#include "Corners.h"

#include "Compared_Range.h"
#include "Shown_Number.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace trailscope {

namespace {

double Record_S(const TChannels& c, std::size_t k) {
    return c.Path().S(k);
}
double Record_T(const TChannels& c, std::size_t k) {
    return c.Path().Time.Y(k);
}

// The records [first, end) whose key (rising with the record) lies in [from, to].
template <class Key>
std::pair<std::size_t, std::size_t> Records_Between(const TChannels& c, double from, double to, Key&& key) {
    const std::size_t n = c.Path_Size();
    const std::size_t before = Last_Not_Above(n, std::nextafter(from, -Infinity), key);
    const std::size_t first = before == n ? 0 : before + 1;
    const std::size_t last = Last_Not_Above(n, to, key);
    return {first, last == n ? first : std::max(first, last + 1)};
}
// By distance along the line, and by time since the start.
std::pair<std::size_t, std::size_t> Records_Within(const TChannels& c, double from, double to) {
    return Records_Between(c, from, to, [&](std::size_t i) { return Record_S(c, i); });
}
std::pair<std::size_t, std::size_t> Records_In_Time(const TChannels& c, double from, double to) {
    return Records_Between(c, from, to, [&](std::size_t i) { return Record_T(c, i); });
}

double Absolute_Curvature(const TChannels& c, std::size_t k) {
    const double kappa = c.Record_Sample(k).Curvature;
    return Is_Absent(kappa) ? 0 : std::abs(kappa);
}

// Where the slowest stretch of records [first, end) lies.
struct TSlowest {
    double Speed = Absent;
    std::size_t First = 0, Last = 0; // the records within the tolerance of it, around its lowest
    bool Inside = false;             // neither at the first record nor at the last
};
TSlowest Slowest(const TChannels& c, std::size_t first, std::size_t end, double tolerance) {
    TSlowest slowest;
    std::size_t lowest = end;
    for (std::size_t k = first; k < end; ++k) {
        const double v = c.Record_Sample(k).Speed;
        if (!Is_Absent(v) && (lowest == end || v < slowest.Speed)) {
            slowest.Speed = v;
            lowest = k;
        }
    }
    if (lowest == end)
        return slowest;
    const double limit = slowest.Speed * (1 + tolerance) + 1e-9;
    const auto within = [&](std::size_t k) {
        const double v = c.Record_Sample(k).Speed;
        return !Is_Absent(v) && v <= limit;
    };
    slowest.First = slowest.Last = lowest;
    while (slowest.First > first && within(slowest.First - 1))
        --slowest.First;
    while (slowest.Last + 1 < end && within(slowest.Last + 1))
        ++slowest.Last;
    slowest.Inside = slowest.First > first && slowest.Last + 1 < end;
    return slowest;
}

// The corner's apex, direction and radius on the reference's records of it.
void Shape_Corner(const TChannels& c, TCorner& corner, const TCorner_Options& options) {
    const auto [first, end] = Records_Within(c, corner.Entry, corner.Exit);
    double turn = 0;
    std::size_t sharpest = first;
    for (std::size_t k = first; k < end; ++k) {
        const double kappa = c.Record_Sample(k).Curvature;
        if (!Is_Absent(kappa))
            turn += kappa;
        if (Absolute_Curvature(c, k) > Absolute_Curvature(c, sharpest))
            sharpest = k;
    }
    corner.Left = turn > 0;
    const TSlowest slowest = Slowest(c, first, end, options.Apex_Tolerance);
    corner.Apex = slowest.Inside ? (Record_S(c, slowest.First) + Record_S(c, slowest.Last)) / 2
                  : first < end  ? Record_S(c, sharpest)
                                 : (corner.Entry + corner.Exit) / 2;
    const double kappa = c.At(corner.Apex).Curvature;
    corner.Radius = Is_Absent(kappa) || kappa == 0 ? Absent : 1 / std::abs(kappa);
}

struct TBend {
    double Entry = 0, Exit = 0, Turn = 0;
};

// The bends of one lap: runs of records above the curvature, their ends where it crosses it.
std::vector<TBend> Bends(const TChannels& c, const TLap_Span& lap, const TCorner_Options& options) {
    const auto [first, end] = Records_Within(c, lap.From, lap.To);
    std::vector<TBend> bends;
    const auto crossing = [&](std::size_t a, std::size_t b) {
        const double ka = Absolute_Curvature(c, a), kb = Absolute_Curvature(c, b);
        const double u = kb != ka ? (options.Curvature - ka) / (kb - ka) : 0.5;
        return Record_S(c, a) + std::clamp(u, 0.0, 1.0) * (Record_S(c, b) - Record_S(c, a));
    };
    bool inside = false;
    for (std::size_t k = first; k < end; ++k) {
        const bool above = Absolute_Curvature(c, k) >= options.Curvature;
        if (above && !inside)
            bends.push_back({k == first ? lap.From : crossing(k - 1, k), 0, 0});
        if (!above && inside)
            bends.back().Exit = crossing(k - 1, k);
        if (above && k > first && inside)
            bends.back().Turn += std::abs(c.Record_Sample(k).Curvature + c.Record_Sample(k - 1).Curvature) /
                                 2 * (Record_S(c, k) - Record_S(c, k - 1));
        inside = above;
    }
    if (inside)
        bends.back().Exit = lap.To;
    std::vector<TBend> merged;
    for (const TBend& bend : bends)
        if (!merged.empty() && bend.Entry - merged.back().Exit < options.Merge_Gap) {
            merged.back().Exit = bend.Exit;
            merged.back().Turn += bend.Turn;
        } else {
            merged.push_back(bend);
        }
    std::erase_if(merged, [&](const TBend& bend) { return bend.Turn < options.Min_Turn; });
    return merged;
}

// The distance in [from, to] where the line passes nearest to place.
double Nearest_On(const TChannels& c, const TChannel_Sample& place, double from, double to) {
    const auto [first, end] = Records_Within(c, from, to);
    const TVec p{place.X, place.Y, place.Z};
    const TReference_Path& path = c.Path();
    double best_s = from, best = Infinity;
    for (std::size_t k = first; k + 1 < end || (k == first && k < end); ++k) {
        const TVec a = path.Place(k), b = k + 1 < path.Count ? path.Place(k + 1) : a;
        const double length2 = Dot(b - a, b - a);
        const double u = length2 > 0 ? std::clamp(Dot(p - a, b - a) / length2, 0.0, 1.0) : 0;
        const double distance = Norm(Between(a, b, u) - p);
        if (distance < best) {
            best = distance;
            best_s = path.S(k) + u * (k + 1 < path.Count ? path.S(k + 1) - path.S(k) : 0);
        }
    }
    return std::clamp(best_s, from, to);
}

// The average speed between two records whose times are sure.
struct TInterval {
    double From = 0, To = 0, Speed = 0;
    double Middle() const { return (From + To) / 2; }
};

// Where a ghost slowed into a corner, as times on its own clock.
struct TBraking {
    std::optional<double> Lift, Braking;
};

// The two lines, joined at Time, that fit the speeds best (least squares): a lift or coast and
// the braking after it, or the braking alone where both slopes are alike.
struct THinge {
    double Time = 0, Speed = 0, Before = 0, After = 0; // the speed at the joint, the slopes either side
    double Cost = Infinity;
};

double Determinant(const std::array<std::array<double, 3>, 3>& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

THinge Fit_Hinge(const std::vector<TInterval>& intervals) {
    // Sums over the intervals from each one to the last, on times from the first (for precision).
    const std::size_t n = intervals.size();
    const double origin = intervals.front().Middle();
    struct TSums {
        double N = 0, X = 0, XX = 0, U = 0, UX = 0, UU = 0;
    };
    std::vector<TSums> from(n + 1);
    for (std::size_t i = n; i-- > 0;) {
        const double x = intervals[i].Middle() - origin, u = intervals[i].Speed;
        const TSums& r = from[i + 1];
        from[i] = {r.N + 1, r.X + x, r.XX + x * x, r.U + u, r.UX + u * x, r.UU + u * u};
    }
    const TSums& all = from[0];
    THinge best;
    // Joints at each middle and half-way to the next, two intervals at least either side: within
    // half a record of the best joint.
    for (std::size_t i = 1; i + 2 < n; ++i)
        for (const double joint :
             {intervals[i].Middle(), (intervals[i].Middle() + intervals[i + 1].Middle()) / 2}) {
            const double t = joint - origin;
            const TSums& r = from[intervals[i].Middle() > joint ? i : i + 1];
            // u = a + b (x - t) + c max(0, x - t): its normal equations, solved by Cramer's rule.
            const double a13 = r.X - r.N * t, a33 = r.XX - 2 * t * r.X + r.N * t * t;
            const std::array<std::array<double, 3>, 3> m = {
                {{all.N, all.X - all.N * t, a13},
                 {all.X - all.N * t, all.XX - 2 * t * all.X + all.N * t * t, a33},
                 {a13, a33, a33}}};
            const std::array<double, 3> y = {all.U, all.UX - t * all.U, r.UX - t * r.U};
            const double det = Determinant(m);
            if (!(std::abs(det) > 0))
                continue;
            std::array<double, 3> p{};
            for (std::size_t k = 0; k < 3; ++k) {
                auto column = m;
                for (std::size_t row = 0; row < 3; ++row)
                    column[row][k] = y[row];
                p[k] = Determinant(column) / det;
            }
            const double cost = all.UU - (p[0] * y[0] + p[1] * y[1] + p[2] * y[2]);
            if (cost < best.Cost)
                best = {joint, p[0], p[1], p[1] + p[2], cost};
        }
    return best;
}

// Going back from record lowest (where the ghost was slowest, at lowest_speed), the fall of its
// speed into it: its start the end of the fastest interval before, a rise of less than the lift
// on the way not ending it; none where it fell by less than the lift. Within the fall, the
// braking is the deceleration that brings the car down to the slowest: where it starts is the
// joint of the two lines that fit the speeds best, up to where the braking eases to half its
// peak. A lift, coast or drift slows the car at under Braking_Share of that braking's rate; it
// has a lift point where the fall begins, if it lost at least the lift's worth of speed there.
TBraking Braking_Into(const TChannels& c, std::size_t lowest, std::size_t stop, double lowest_speed,
                      const TCorner_Options& options) {
    // The intervals between records whose times are sure (a record that repeats the time of the
    // one before is not), latest first, back to the fastest.
    std::vector<TInterval> intervals;
    double top = -Infinity;
    std::size_t fastest = 0;
    for (std::size_t i = lowest, j = lowest; j > stop;) {
        --j;
        if (j > stop && Record_T(c, j) <= Record_T(c, j - 1))
            continue;
        const double dt = Record_T(c, i) - Record_T(c, j);
        if (dt > TChannel_Options{}.Max_Interval)
            break;
        if (dt <= 0)
            continue;
        const double v = (Record_S(c, i) - Record_S(c, j)) / dt;
        if (v < top - options.Lift)
            break;
        intervals.push_back({Record_T(c, j), Record_T(c, i), v});
        // A rise of the clock's and the places' rounding is none.
        if (v > top + 0.01 + 1e-4 * std::abs(v)) {
            top = v;
            fastest = intervals.size();
        }
        i = j;
    }
    if (fastest == 0 || Is_Absent(lowest_speed) || top - lowest_speed < options.Lift)
        return {};
    intervals.resize(fastest);
    std::reverse(intervals.begin(), intervals.end());
    // The fall begins after the fastest interval.
    TBraking braking{.Lift = std::nullopt, .Braking = intervals.front().To};
    // The braking's peak rate, and on to where it eases to half of that.
    const auto rate = [&](std::size_t i) {
        return (intervals[i - 1].Speed - intervals[i].Speed) /
               (intervals[i].Middle() - intervals[i - 1].Middle());
    };
    double peak = 0;
    std::size_t end = 0;
    for (std::size_t i = 1; i < intervals.size(); ++i)
        if (rate(i) > peak) {
            peak = rate(i);
            end = i;
        }
    for (const std::size_t at_least = end + 3;
         end < intervals.size() && (end < at_least || rate(end) >= peak / 2);)
        ++end;
    if (end < 5)
        return braking;
    intervals.resize(end);
    const THinge hinge = Fit_Hinge(intervals);
    if (!(hinge.After < 0) || -hinge.Before >= options.Braking_Share * -hinge.After)
        return braking;
    braking.Braking = hinge.Time;
    if (top - hinge.Speed >= options.Lift)
        braking.Lift = intervals.front().To;
    return braking;
}

} // namespace

std::vector<TCorner> Find_Corners(const TChannels& reference, const TCorner_Options& options) {
    const std::vector<TLap_Span> laps = Lap_Spans(reference.Path());
    std::vector<TCorner> corners;
    if (laps.empty())
        return corners;
    const std::vector<TBend> bends = Bends(reference, laps.front(), options);
    for (const TLap_Span& lap : laps) {
        int number = 0;
        for (const TBend& bend : bends) {
            TCorner corner{.Number = ++number, .Lap = lap.Lap, .Entry = bend.Entry, .Exit = bend.Exit};
            if (&lap != &laps.front()) {
                // The same bend of this lap: the nearest place within a tenth of a lap of where it
                // lies as far into the lap.
                const double shift = lap.From - laps.front().From, reach = 0.1 * (lap.To - lap.From) + 50;
                const double entry = bend.Entry + shift, exit = bend.Exit + shift;
                corner.Entry = Nearest_On(reference, reference.At(bend.Entry),
                                          std::max(lap.From, entry - reach), std::min(lap.To, entry + reach));
                corner.Exit =
                    Nearest_On(reference, reference.At(bend.Exit), std::max(corner.Entry, exit - reach),
                               std::min(lap.To, exit + reach));
            }
            Shape_Corner(reference, corner, options);
            corners.push_back(corner);
        }
    }
    return corners;
}

namespace {

// A ghost's run through a corner on its own records: times since its start of the moments it
// passed the corner's entry, apex and exit, and where it passed the previous apex.
struct TPassing {
    double Entry = 0, Apex = 0, Exit = 0, Previous_Apex = 0;
};

template <class To_Distance>
TCorner_Run Run_Through(const TChannels& c, const TPassing& at, const TCorner_Options& options,
                        To_Distance&& to_distance) {
    TCorner_Run run;
    run.Entry_Speed = c.At_Time(at.Entry).Speed;
    run.Exit_Speed = c.At_Time(at.Exit).Speed;
    run.Time = at.Exit - at.Entry;
    const auto [first, end] = Records_In_Time(c, at.Entry, at.Exit);
    const TSlowest slowest = Slowest(c, first, end, options.Apex_Tolerance);
    run.Min_Speed = slowest.Speed;
    if (Is_Absent(slowest.Speed)) {
        run.Min_Speed_At = Absent;
        return run;
    }
    run.Min_Speed_At = to_distance((Record_T(c, slowest.First) + Record_T(c, slowest.Last)) / 2);
    const std::size_t stop = Records_In_Time(c, at.Previous_Apex, at.Previous_Apex).first;
    const TBraking braking =
        Braking_Into(c, slowest.First, std::min(stop, slowest.First), slowest.Speed, options);
    if (braking.Braking)
        run.Braking_Point = to_distance(*braking.Braking);
    if (braking.Lift)
        run.Lift_Point = to_distance(*braking.Lift);
    return run;
}

} // namespace

std::vector<TCorner_Run> Reference_Runs(const TChannels& reference, const std::vector<TCorner>& corners,
                                        const TCorner_Options& options) {
    std::vector<TCorner_Run> runs;
    const auto time = [&](double s) { return reference.Path().Time.Value(s); };
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const TCorner& corner = corners[i];
        const TPassing at{time(corner.Entry), time(corner.Apex), time(corner.Exit),
                          i > 0 ? time(corners[i - 1].Apex) : -Infinity};
        runs.push_back(
            Run_Through(reference, at, options, [&](double t) { return reference.Path().Time.Inverse(t); }));
    }
    return runs;
}

std::vector<TCorner_Run> Other_Runs(const TChannels& other, const TTime_Delta& delta,
                                    const std::vector<TCorner>& corners, const TCorner_Options& options) {
    // The reference's distance at the other's time: its passing times rise with the distance.
    const auto to_distance = [&](double t) {
        double lo = 0, hi = delta.Length;
        if (delta.At(lo).Other_Time >= t)
            return lo;
        if (delta.At(hi).Other_Time <= t)
            return hi;
        for (int i = 0; i < 60 && hi - lo > 1e-9 * (1 + delta.Length); ++i) {
            const double mid = (lo + hi) / 2;
            (delta.At(mid).Other_Time < t ? lo : hi) = mid;
        }
        return (lo + hi) / 2;
    };
    std::vector<TCorner_Run> runs;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const TCorner& corner = corners[i];
        const TDelta_Sample entry = delta.At(corner.Entry), apex = delta.At(corner.Apex),
                            exit = delta.At(corner.Exit);
        const TPassing at{entry.Other_Time, apex.Other_Time, exit.Other_Time,
                          i > 0 ? delta.At(corners[i - 1].Apex).Other_Time : -Infinity};
        TCorner_Run run = Run_Through(other, at, options, to_distance);
        run.Delta = exit.Delta - entry.Delta;
        run.Delta_Before_Apex = apex.Delta - entry.Delta;
        run.Delta_After_Apex = exit.Delta - apex.Delta;
        run.Uncertain =
            std::any_of(delta.Uncertain.begin(), delta.Uncertain.end(), [&](const TDistance_Range& r) {
                return r.From < corner.Exit && r.To > corner.Entry;
            });
        runs.push_back(run);
    }
    return runs;
}

std::string Corner_Text(const TCorner& corner, const TCorner_Run& reference, const TCorner_Run& other,
                        bool name_lap) {
    // Each number the difference of the values the corner table shows beside it.
    std::string text = "T" + std::to_string(corner.Number);
    if (name_lap)
        text += " (lap " + std::to_string(corner.Lap) + ")";
    text += ": ";
    if (other.Lift_Point && other.Braking_Point)
        text += "lifts " +
                Shown_Text(Shown_Difference(*other.Braking_Point, *other.Lift_Point, TQuantity::Distance),
                           TQuantity::Distance) +
                " units before braking, ";
    if (other.Braking_Point && reference.Braking_Point) {
        const double units =
            Shown_Difference(*other.Braking_Point, *reference.Braking_Point, TQuantity::Distance);
        text += units == 0 ? "brakes at the same place"
                           : "brakes " + Shown_Text(std::abs(units), TQuantity::Distance) +
                                 (units > 0 ? " units later" : " units earlier");
    } else if (other.Braking_Point) {
        text += "brakes where the reference does not";
    } else if (reference.Braking_Point) {
        text += "does not brake";
    } else {
        text += "neither brakes";
    }
    if (!Is_Absent(other.Min_Speed) && !Is_Absent(reference.Min_Speed)) {
        const double difference = Shown_Difference(other.Min_Speed, reference.Min_Speed, TQuantity::Speed);
        text += difference == 0 ? ", as fast at the apex"
                                : ", " + Shown_Text(std::abs(difference), TQuantity::Speed) + " units/s " +
                                      (difference > 0 ? "faster" : "slower") + " at the apex";
    }
    const double seconds = Shown_Difference(other.Time, reference.Time, TQuantity::Seconds);
    text += seconds == 0 ? ", even"
                         : std::string(seconds < 0 ? ", gains " : ", loses ") +
                               Shown_Text(std::abs(seconds), TQuantity::Seconds) + " s";
    if (other.Uncertain)
        text += " (uncertain)";
    return text;
}

} // namespace trailscope
