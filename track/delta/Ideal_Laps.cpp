#include "Ideal_Laps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace trailscope {

namespace {

// An ideal lap's piece driven in less than this share of the line's length is a cut.
constexpr double Shortest_Piece = 0.8;
// Per step of the records [first, end): how many of the steps before it are jumps (a reset, a
// glitch), which no piece is driven across.
std::vector<std::uint32_t> Jumps_Before(const TTrack& track, std::size_t first, std::size_t end) {
    const TTrack_Point* p = track.Points.data();
    std::vector<std::uint32_t> before(end - first + 1, 0);
    for (std::size_t j = first; j + 1 < end; ++j)
        before[j - first + 1] = before[j - first] + (Is_Jump(track, p[j], p[j + 1]) ? 1 : 0);
    return before;
}

// A mini-sector line of the ideal laps: a plane across the reference's line.
struct TCut {
    TVec Place, Normal;
    double S = 0;
};

// One lap of a ghost through the cuts: its time at each (since its lap's start; the first and
// last are its lap's lines, as its header says), none where it did not pass near the line's
// place; and the time of each piece, none where a cut was missed or the piece was driven much
// shorter than the line's.
struct TLap_Pieces {
    std::vector<std::optional<double>> Times, Piece;
};

TLap_Pieces Cross_Cuts(const TTrack& track, const TCompared_Range& lap, const std::vector<TCut>& cuts,
                       double reach) {
    const auto [first, end] = Records_Around(track, lap);
    const TTrack_Point* p = track.Points.data();
    const std::size_t n = cuts.size();
    TLap_Pieces pieces{std::vector<std::optional<double>>(n), std::vector<std::optional<double>>(n - 1)};
    pieces.Times.front() = 0;
    pieces.Times.back() = Seconds_Since(lap.End, lap.Start);
    std::size_t from = first;
    while (from + 1 < end && p[from + 1].Time <= lap.Start)
        ++from;
    double path_at_from = 0;                // the car's path from the lap's start record to record from
    std::vector<double> path(n, 0);         // at each cut crossed
    std::vector<std::size_t> step(n, from); // the step it crossed each cut in
    const std::vector<std::uint32_t> jumps = Jumps_Before(track, first, end);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const TCut& cut = cuts[i];
        const auto f = [&](std::size_t j) { return Dot(Place_Of(p[j]) - cut.Place, cut.Normal); };
        double path_here = path_at_from, fa = f(from);
        for (std::size_t j = from; j + 1 < end && p[j].Time <= lap.End; ++j) {
            const double fb = f(j + 1);
            const double length = Norm(Place_Of(p[j + 1]) - Place_Of(p[j]));
            if (fa < 0 && fb >= 0) {
                const double u = fa / (fa - fb);
                const TVec at = Between(Place_Of(p[j]), Place_Of(p[j + 1]), u);
                if (Norm(at - cut.Place) <= reach) {
                    // The moment from a cubic through the four records around it (the plane's
                    // distance is smooth in time), kept inside the step.
                    const std::size_t a = j > first ? j - 1 : j, d = std::min(j + 2, end - 1);
                    std::array<double, 4> t{}, v{};
                    std::size_t m = 0;
                    bool distinct = true;
                    for (std::size_t k = a; k <= d; ++k, ++m) {
                        t[m] = Seconds_Since(p[k].Time, lap.Start);
                        v[m] = f(k);
                        distinct = distinct && (m == 0 || t[m] > t[m - 1]);
                    }
                    const auto at_time = [&](double x) {
                        double sum = 0;
                        for (std::size_t r = 0; r < m; ++r) {
                            double term = v[r];
                            for (std::size_t c = 0; c < m; ++c)
                                if (c != r)
                                    term *= (x - t[c]) / (t[r] - t[c]);
                            sum += term;
                        }
                        return sum;
                    };
                    double lo = Seconds_Since(p[j].Time, lap.Start),
                           hi = Seconds_Since(p[j + 1].Time, lap.Start);
                    double guess = lo + u * (hi - lo);
                    if (distinct && at_time(lo) < 0 && at_time(hi) >= 0)
                        for (int iteration = 0; iteration < 50 && hi - lo > 1e-9; ++iteration) {
                            guess = (lo + hi) / 2;
                            (at_time(guess) < 0 ? lo : hi) = guess;
                        }
                    pieces.Times[i] = guess;
                    path[i] = path_here + u * length;
                    step[i] = j;
                    from = j;
                    path_at_from = path_here;
                    break;
                }
            }
            fa = fb;
            path_here += length;
        }
    }
    path.back() = path_at_from;
    std::size_t last = from;
    for (; last + 1 < end && p[last].Time < lap.End; ++last)
        path.back() += Norm(Place_Of(p[last + 1]) - Place_Of(p[last]));
    step.back() = last > from ? last - 1 : from;
    // A piece much shorter than the line's own is a cut across, not a lap; one with a jump in
    // it (the steps it was crossed in included) was not driven.
    for (std::size_t i = 1; i < n; ++i)
        if (pieces.Times[i - 1] && pieces.Times[i] &&
            path[i] - path[i - 1] >= Shortest_Piece * (cuts[i].S - cuts[i - 1].S) &&
            jumps[step[i] + 1 - first] == jumps[step[i - 1] - first])
            pieces.Piece[i - 1] = *pieces.Times[i] - *pieces.Times[i - 1];
    return pieces;
}

} // namespace

std::vector<TIdeal_Lap> Ideal_Laps(const TReference_Path& line, double from, double to,
                                   const TTrack& reference, const TGhost_Race& reference_race,
                                   const TTrack& other, const TGhost_Race& other_race, int count,
                                   double reach) {
    std::vector<TCut> cuts;
    for (int i = 0; i <= count; ++i) {
        const double s = from + (to - from) * i / count;
        cuts.push_back({line.Place_At(s), line.Direction_At(s), s});
    }
    struct TCandidate {
        TDelta_Role Ghost;
        int Lap;
        TLap_Pieces Pieces;
    };
    std::vector<TCandidate> candidates;
    for (const TDelta_Role role : {TDelta_Role::Reference, TDelta_Role::Other}) {
        const TTrack& track = role == TDelta_Role::Reference ? reference : other;
        const TGhost_Race& race = role == TDelta_Role::Reference ? reference_race : other_race;
        for (int lap = 1; lap <= 3; ++lap) {
            // A lap without time, or whose records do not cover it, has no pieces to offer.
            try {
                candidates.push_back(
                    {role, lap, Cross_Cuts(track, Compared_Range(race, lap, role), cuts, reach)});
            } catch (const TDelta_Error&) {
            }
        }
    }
    std::vector<TIdeal_Lap> ideal;
    for (const auto whose : {TIdeal_Lap::Reference, TIdeal_Lap::Other, TIdeal_Lap::Both}) {
        TIdeal_Lap lap{.Whose = whose, .Time = 0.0};
        for (std::size_t i = 1; i < cuts.size(); ++i) {
            std::optional<TIdeal_Lap::TPiece> best;
            for (const TCandidate& c : candidates) {
                const bool mine = whose == TIdeal_Lap::Both ||
                                  (whose == TIdeal_Lap::Reference) == (c.Ghost == TDelta_Role::Reference);
                const std::optional<double>& t = c.Pieces.Piece[i - 1];
                if (mine && t && (!best || *t < best->Time))
                    best = TIdeal_Lap::TPiece{c.Ghost, c.Lap, *t};
            }
            if (best && lap.Time)
                *lap.Time += best->Time;
            else
                lap.Time.reset();
            lap.Pieces.push_back(best);
        }
        ideal.push_back(lap);
    }
    return ideal;
}

} // namespace trailscope
