/*
 * Builds two versions of one test circuit, each driven by a reference and a rival whose speed,
 * time and acceleration have exact formulas. The course gives the corners' places, and these with
 * a style per corner make a speed profile, which is then wrapped in the functions of a drive. The
 * profile treats v^2 as linear in distance, so every limit on the speed is a straight line and the
 * lap is their lower envelope. That envelope is worked out once, on construction; the drive's
 * functions share it and only read it.
 */
#include "Corner_Circuit.h"

#include "Course.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace ghostgen {

namespace {

// The kinks of the profile lie away from the arcs' ends, where the corners' entry and exit
// speeds are read.
constexpr double Top_Speed = 50, Braking = 12, Accelerating = 6, Lateral = 12;

// v^2 = A + B x over [From, To]: constant speed (B = 0), constant braking or acceleration
// (B = 2 a). Its time and acceleration are closed forms.
struct TProfile_Piece {
    double From = 0, To = 0, A = 0, B = 0;
    double Speed(double x) const { return std::sqrt(A + B * x); }
    // With B = 2 a the time is the change of speed over a: from 50 to 38 at B = -24 it is 2 * -12
    // / -24 = 1 s. B = 0 needs its own branch, as it would divide by zero.
    double Time(double x0, double x1) const {
        return B == 0 ? (x1 - x0) / std::sqrt(A) : 2 * (Speed(x1) - Speed(x0)) / B;
    }
};

// Coasting (or lifting, or drifting) at Coast units/s^2 for Coast_Length units before braking.
struct TCorner_Style {
    double Apex_Speed = 0, Braking = 0, Coast = 0, Coast_Length = 0;
};

// The speed everywhere in a lap: the lowest of the top speed and of each corner's braking, apex
// and acceleration curves (of this lap's corners and the neighbouring laps' too).
class TProfile {
  public:
    // Corners and styles are matched by index, so there must be a style for each corner, with
    // Braking above zero.
    TProfile(double lap, const std::vector<TTrue_Corner>& corners, const std::vector<TCorner_Style>& styles)
        : lap_(lap) {
        std::vector<TProfile_Piece> candidates = {{-Infinity(), Infinity(), Top_Speed * Top_Speed, 0}};
        // The copies one lap back and one lap ahead let a curve that crosses the start line limit
        // this lap too.
        for (int shift = -1; shift <= 1; ++shift)
            for (std::size_t i = 0; i < corners.size(); ++i) {
                // q is half of the arc's middle third, so the apex speed holds from c - q to c +
                // q.
                const double c = corners[i].Apex + shift * lap, q = (corners[i].Exit - corners[i].Entry) / 6;
                const TCorner_Style& style = styles[i];
                const double v2 = style.Apex_Speed * style.Apex_Speed, b = style.Braking;
                // Where the braking begins, at the speed the coast has left.
                const double braking_v2 = Top_Speed * Top_Speed - 2 * style.Coast * style.Coast_Length;
                // For the reference's T2 (radius 80) v2 is 960 and the coast leaves 2500 - 2 * 2 *
                // 100 = 2100, so braking starts (2100 - 960) / 24 = 47.5 units before c - q. This
                // counts on the car being at top speed before it lifts or brakes.
                const double braking = c - q - (braking_v2 - v2) / (2 * b);
                const bool coasts = style.Coast_Length > 0;
                candidates.push_back({coasts ? braking : -Infinity(), c - q, v2 + 2 * b * (c - q), -2 * b});
                // Followed backwards, the coast's v^2 climbs to the top speed's exactly
                // Coast_Length before the braking, where the top speed becomes the lower of the
                // two.
                if (coasts)
                    candidates.push_back(
                        {-Infinity(), braking, braking_v2 + 2 * style.Coast * braking, -2 * style.Coast});
                candidates.push_back({c - q, c + q, v2, 0});
                candidates.push_back({c + q, Infinity(), v2 - 2 * Accelerating * (c + q), 2 * Accelerating});
                // Only this lap's own copy is recorded, which leaves one entry per corner in the
                // corners' order.
                if (shift == 0) {
                    braking_.push_back(braking);
                    lifts_.push_back(coasts ? braking - style.Coast_Length : std::nan(""));
                }
            }
        // Every place where the lowest may change: the pieces' ends and where two cross.
        std::vector<double> breaks = {0, lap};
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            breaks.push_back(candidates[i].From);
            breaks.push_back(candidates[i].To);
            // Two lines A + B x meet at (Aj - Ai) / (Bi - Bj); parallel ones never cross. A
            // crossing outside either piece's range only adds a needless break, which the merging
            // below removes.
            for (std::size_t j = 0; j < i; ++j)
                if (candidates[i].B != candidates[j].B)
                    breaks.push_back((candidates[j].A - candidates[i].A) /
                                     (candidates[i].B - candidates[j].B));
        }
        // The infinite ends of the pieces go here as well.
        std::erase_if(breaks, [&](double x) { return !(x >= 0 && x <= lap); });
        std::sort(breaks.begin(), breaks.end());
        breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
        // No two limits cross between neighbouring breaks, so the lowest at the middle is the
        // lowest throughout. The range is tested before the speed because a curve carried past its
        // end can have a negative v^2. The top speed spans everything, so a lowest is always
        // found.
        for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
            const double mid = (breaks[k] + breaks[k + 1]) / 2;
            const TProfile_Piece* lowest = nullptr;
            for (const TProfile_Piece& piece : candidates)
                if (mid >= piece.From && mid <= piece.To &&
                    (lowest == nullptr || piece.Speed(mid) < lowest->Speed(mid)))
                    lowest = &piece;
            TProfile_Piece piece = *lowest;
            piece.From = breaks[k];
            piece.To = breaks[k + 1];
            // Joining neighbours with the same formula leaves a boundary only where the limit
            // changes, which Kinks relies on.
            if (!pieces_.empty() && pieces_.back().A == piece.A && pieces_.back().B == piece.B)
                pieces_.back().To = piece.To;
            else
                pieces_.push_back(piece);
        }
        // One entry more than there are pieces: the last is the time of a whole lap.
        starts_.assign(pieces_.size() + 1, 0);
        for (std::size_t k = 0; k < pieces_.size(); ++k)
            starts_[k + 1] = starts_[k] + pieces_[k].Time(pieces_[k].From, pieces_[k].To);
    }
    double Time(double p) const {
        // Rounding down keeps x within the lap for places before the start too: p = -10 is lap -1
        // at x = lap - 10, and its time comes out negative.
        const double laps = std::floor(p / lap_);
        const double x = p - laps * lap_;
        const std::size_t k = Piece(x);
        return laps * starts_.back() + starts_[k] + pieces_[k].Time(pieces_[k].From, x);
    }
    double Speed(double p) const {
        const double x = p - std::floor(p / lap_) * lap_;
        return pieces_[Piece(x)].Speed(x);
    }
    double Accel(double p) const {
        const double x = p - std::floor(p / lap_) * lap_;
        // The slope of v^2 over distance is twice the acceleration.
        return pieces_[Piece(x)].B / 2;
    }
    std::vector<double> Kinks() const {
        std::vector<double> kinks;
        for (std::size_t k = 1; k < pieces_.size(); ++k)
            kinks.push_back(pieces_[k].From);
        return kinks;
    }
    const std::vector<double>& Braking_Points() const { return braking_; }
    const std::vector<double>& Lift_Points() const { return lifts_; }

  private:
    static double Infinity() { return std::numeric_limits<double>::infinity(); }
    // A place on a boundary belongs to the piece after it, so at a kink Accel gives the new value.
    // The last piece also takes x equal to the lap.
    std::size_t Piece(double x) const {
        std::size_t k = 0;
        while (k + 1 < pieces_.size() && pieces_[k].To <= x)
            ++k;
        return k;
    }
    double lap_;
    std::vector<TProfile_Piece> pieces_;
    std::vector<double> starts_; // the time at each piece's start
    std::vector<double> braking_, lifts_;
};

TCorner_Drive Drive_Round(const TCourse& course, bool mirrored, const std::vector<TTrue_Corner>& corners,
                          const std::vector<TCorner_Style>& styles, const std::string& pilot,
                          std::uint32_t jitter_seed) {
    const double lap = course.Length();
    // Shared by the three functions below, which keep it alive after this call returns; the course
    // is copied into Place for the same reason.
    const auto profile = std::make_shared<const TProfile>(lap, corners, styles);
    TCorner_Drive drive;
    drive.Run.Place = [course, mirrored](double p) {
        auto place = course.Place(p);
        // Only the place is reflected: the profile depends on distance alone, so speeds and times
        // stay the same.
        if (mirrored)
            place[1] = -place[1];
        return place;
    };
    drive.Run.Time = [profile](double p) { return profile->Time(p); };
    // Sector ends at thirds of each of three laps, counted on from the first start line.
    for (int k = 0; k < 3; ++k)
        drive.Run.Laps.push_back({k * lap + lap / 3, k * lap + 2 * lap / 3, (k + 1) * lap});
    drive.Run.Jitter_Seed = jitter_seed;
    drive.Run.Pilot = pilot;
    drive.Speed = [profile](double p) { return profile->Speed(p); };
    drive.Accel = [profile](double p) { return profile->Accel(p); };
    drive.Braking_Points = profile->Braking_Points();
    drive.Lift_Points = profile->Lift_Points();
    for (const TCorner_Style& style : styles)
        drive.Apex_Speeds.push_back(style.Apex_Speed);
    drive.Kinks = profile->Kinks();
    return drive;
}

} // namespace

std::vector<TCorner_Fixture> Corner_Fixtures() {
    const double quarter = std::numbers::pi / 2, width = 600, height = 400;
    const std::vector<double> radii = {30, 80, 50, 120};
    // From the middle of the lower straight, anticlockwise.
    const double lead = 100;
    // The straights are what the radii leave of each side: the lower one is 600 - 120 - 30 = 450,
    // split into 350 before T1 and the 100 of lead that closes the loop. TCourse throws if the
    // ends do not meet.
    const TCourse course({radii[3] + lead, 0, 0},
                         {Straight(width - radii[3] - radii[0] - lead), Arc(radii[0], quarter),
                          Straight(height - radii[0] - radii[1]), Arc(radii[1], quarter),
                          Straight(width - radii[1] - radii[2]), Arc(radii[2], quarter),
                          Straight(height - radii[2] - radii[3]), Arc(radii[3], quarter), Straight(lead)},
                         true, Level(4));
    std::vector<TCorner_Fixture> fixtures;
    for (const bool mirrored : {false, true}) {
        TCorner_Fixture f{mirrored ? "mirrored_irregular" : "regular", course.Length(), {}, {}, {}};
        for (std::size_t i = 0; i < radii.size(); ++i) {
            // Straights and arcs alternate, so corner i is piece 2 i + 1 and ends where the next
            // straight starts. For T4 that is the closing lead, piece 8.
            const double entry = course.Piece_Start(2 * i + 1), exit = course.Piece_Start(2 * i + 2);
            f.Corners.push_back({entry, (entry + exit) / 2, exit, radii[i], !mirrored});
        }
        std::vector<TCorner_Style> styles;
        for (const double r : radii)
            styles.push_back({std::sqrt(Lateral * r), Braking});
        // The reference coasts into T2; the rival drifts gently into T3, and loses a second or more
        // in T2 so that its delta is large from there on.
        styles[1].Coast = 2;
        styles[1].Coast_Length = 100;
        // Copied after T2's coast is set, so the rival starts out with it.
        std::vector<TCorner_Style> rival = styles;
        rival[0].Braking = 18;
        // Replacing the whole style also clears the copied coast: the rival brakes into T2
        // straight from top speed.
        rival[1] = {0.7 * styles[1].Apex_Speed, Braking};
        rival[2].Apex_Speed *= 1.1;
        rival[2].Coast = 0.3;
        rival[2].Coast_Length = 250;
        // Seed 0 makes Closed_Run_Ghost record at a fixed step. The mirrored pair gets 11 and 12,
        // so that the two cars' irregular steps differ.
        const std::uint32_t seed = mirrored ? 11 : 0;
        f.Reference = Drive_Round(course, mirrored, f.Corners, styles, "Ann", seed);
        f.Rival = Drive_Round(course, mirrored, f.Corners, rival, "Bob", seed == 0 ? 0 : seed + 1);
        fixtures.push_back(f);
    }
    return fixtures;
}

} // namespace ghostgen
