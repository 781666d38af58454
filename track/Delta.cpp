#include "Delta.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace trailscope {

namespace {

constexpr double Tick = 1.0 / 65536;
constexpr double Infinity = std::numeric_limits<double>::infinity();
// Records kept beyond each end of the compared times, so that a match near the start or the
// finish finds the line on both sides of it.
constexpr std::uint32_t Margin = 2 * 65536;
constexpr std::size_t Loss_Count = 5;

const char* Role_Name(TDelta_Role role) {
    return role == TDelta_Role::Reference ? "reference" : "other";
}

std::string Seconds_Text(double seconds, int decimals = 3) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f s", decimals, seconds);
    return text;
}

// Two ghost times for a message, with the decimals that tell them apart.
std::pair<std::string, std::string> Seconds_Texts(std::uint32_t a, std::uint32_t b) {
    const bool close = Seconds_Text(a * (1.0 / 65536)) == Seconds_Text(b * (1.0 / 65536));
    return {Seconds_Text(a * (1.0 / 65536), close ? 5 : 3), Seconds_Text(b * (1.0 / 65536), close ? 5 : 3)};
}

// ---- Places

struct TVec {
    double X = 0, Y = 0, Z = 0;
};
TVec operator+(const TVec& a, const TVec& b) {
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
TVec operator-(const TVec& a, const TVec& b) {
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
TVec operator*(const TVec& a, double k) {
    return {a.X * k, a.Y * k, a.Z * k};
}
double Dot(const TVec& a, const TVec& b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
double Norm(const TVec& a) {
    return std::sqrt(Dot(a, a));
}
TVec Place_Of(const TTrack_Point& p) {
    return {p.X(), p.Y(), p.Z()};
}
TPlace Array_Of(const TVec& v) {
    return {v.X, v.Y, v.Z};
}
TVec Between(const TVec& a, const TVec& b, double u) {
    return a + (b - a) * u;
}

// ---- Time against distance

// Time through knots of increasing distance: cubic Hermite within each run of moving records,
// slopes from the neighbours (exact for a constant acceleration) limited after Fritsch and
// Carlson so that time never runs back. Where the distance stands still (the car stopped) time
// jumps; the car's arrival, somewhere between the last moving record and the first standing one,
// is extrapolated at the speed it came with, its leaving likewise from the run after. At a stop's
// place the value is the time of leaving. A gap (records left out between two knots) is linear.
class TCurve {
  public:
    void Add(double x, double y, bool after_gap = false) {
        if (!x_.empty())
            kind_.push_back(after_gap ? Gap : x == x_.back() ? Stop : Moving);
        x_.push_back(x);
        y_.push_back(y);
    }
    void Finish();
    std::size_t Size() const { return x_.size(); }
    double X(std::size_t i) const { return x_[i]; }
    double Y(std::size_t i) const { return y_[i]; }
    void Shift(double dx) {
        for (double& x : x_)
            x += dx;
    }
    double Value(double x) const {
        std::size_t hint = 0;
        return Value(x, hint);
    }
    // hint: where the last call found x, so that a walk in increasing x costs O(1) a call.
    double Value(double x, std::size_t& hint) const;
    // The distance at time y: the first, where time stands still.
    double Inverse(double y) const;
    // The interval holding time y, none beyond the knots.
    std::optional<std::size_t> Interval_At_Time(double y) const;
    bool Is_Gap(std::size_t interval) const { return kind_[interval] & Gap; }

  private:
    enum : std::uint8_t { Moving = 0, Stop = 1, Gap = 2, Arrival = 4, Departure = 8 };
    bool Core(std::size_t i) const { return kind_[i] == Moving; }
    double Secant(std::size_t i) const { return (y_[i + 1] - y_[i]) / (x_[i + 1] - x_[i]); }
    double Arrival_Slope(std::size_t i) const;
    double Departure_Slope(std::size_t i) const;
    double Left(std::size_t i) const;
    double Right(std::size_t i) const;
    double Interval_Value(std::size_t i, double x) const;
    double End_Slope(bool at_start) const;

    std::vector<double> x_, y_, m_;
    std::vector<std::uint8_t> kind_; // per interval
};

// The slope at a run's end from its two last intervals (the usual one-sided three-point rule,
// kept to the data's sign and to three times the secant).
double End_Rule(double h0, double d0, double h1, double d1) {
    double m = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
    if (m * d0 <= 0)
        return 0;
    if (d0 * d1 < 0 && std::abs(m) > 3 * std::abs(d0))
        m = 3 * d0;
    return m;
}

void TCurve::Finish() {
    const std::size_t n = x_.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (kind_[i] != Moving)
            continue;
        if (i + 2 < n && kind_[i + 1] == Stop)
            kind_[i] |= Arrival;
        if (i > 0 && kind_[i - 1] == Stop)
            kind_[i] |= Departure;
    }
    m_.assign(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const bool left = k >= 1 && Core(k - 1), right = k + 1 < n && Core(k);
        if (left && right) {
            const double h0 = x_[k] - x_[k - 1], h1 = x_[k + 1] - x_[k];
            const double d0 = Secant(k - 1), d1 = Secant(k);
            m_[k] = d0 * d1 <= 0 ? 0 : (h1 * d0 + h0 * d1) / (h0 + h1);
        } else if (right) {
            m_[k] = k + 2 < n && Core(k + 1)
                        ? End_Rule(x_[k + 1] - x_[k], Secant(k), x_[k + 2] - x_[k + 1], Secant(k + 1))
                        : Secant(k);
        } else if (left) {
            m_[k] = k >= 2 && Core(k - 2)
                        ? End_Rule(x_[k] - x_[k - 1], Secant(k - 1), x_[k - 1] - x_[k - 2], Secant(k - 2))
                        : Secant(k - 1);
        }
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!Core(i))
            continue;
        const double d = Secant(i);
        if (d <= 0) {
            m_[i] = m_[i + 1] = 0;
            continue;
        }
        const double a = m_[i] / d, b = m_[i + 1] / d, r = a * a + b * b;
        if (r > 9) {
            const double t = 3 / std::sqrt(r);
            m_[i] = t * a * d;
            m_[i + 1] = t * b * d;
        }
    }
}

double TCurve::Arrival_Slope(std::size_t i) const {
    const double secant = Secant(i);
    const double m = i > 0 && Core(i - 1) ? std::min(m_[i], secant) : secant;
    return m > 0 ? m : secant;
}

double TCurve::Departure_Slope(std::size_t i) const {
    const double secant = Secant(i);
    const double m = i + 2 < x_.size() && Core(i + 1) ? std::min(m_[i + 1], secant) : secant;
    return m > 0 ? m : secant;
}

double TCurve::Left(std::size_t i) const {
    const std::uint8_t k = kind_[i];
    if ((k & Departure) && !(k & Arrival))
        return y_[i + 1] - Departure_Slope(i) * (x_[i + 1] - x_[i]);
    return y_[i];
}

double TCurve::Right(std::size_t i) const {
    const std::uint8_t k = kind_[i];
    if ((k & Arrival) && !(k & Departure))
        return y_[i] + Arrival_Slope(i) * (x_[i + 1] - x_[i]);
    return y_[i + 1];
}

double TCurve::Interval_Value(std::size_t i, double x) const {
    const std::uint8_t k = kind_[i];
    if (k & Stop)
        return y_[i + 1];
    const double h = x_[i + 1] - x_[i];
    if (Core(i)) {
        const double u = (x - x_[i]) / h, u2 = u * u, u3 = u2 * u;
        return (2 * u3 - 3 * u2 + 1) * y_[i] + (u3 - 2 * u2 + u) * h * m_[i] +
               (-2 * u3 + 3 * u2) * y_[i + 1] + (u3 - u2) * h * m_[i + 1];
    }
    const double left = Left(i), right = Right(i);
    return left + (right - left) * (x - x_[i]) / h;
}

double TCurve::End_Slope(bool at_start) const {
    const std::size_t i = at_start ? 0 : x_.size() - 2;
    if (kind_[i] & Stop)
        return 0;
    const double m = at_start ? m_[0] : m_[x_.size() - 1];
    return m > 0 ? m : Secant(i);
}

double TCurve::Value(double x, std::size_t& hint) const {
    const std::size_t n = x_.size();
    if (n == 0)
        return 0;
    if (n == 1)
        return y_[0];
    if (x < x_[0])
        return y_[0] + (x - x_[0]) * End_Slope(true);
    if (x >= x_[n - 1])
        return y_[n - 1] + (x - x_[n - 1]) * End_Slope(false);
    if (hint + 1 >= n || x_[hint] > x)
        hint = static_cast<std::size_t>(std::upper_bound(x_.begin(), x_.end(), x) - x_.begin()) - 1;
    else
        while (x_[hint + 1] <= x)
            ++hint;
    return Interval_Value(hint, x);
}

std::optional<std::size_t> TCurve::Interval_At_Time(double y) const {
    const std::size_t n = y_.size();
    if (n < 2 || y < y_[0] || y > y_[n - 1])
        return std::nullopt;
    const auto it = std::lower_bound(y_.begin() + 1, y_.end(), y);
    return static_cast<std::size_t>(it - y_.begin()) - 1;
}

double TCurve::Inverse(double y) const {
    const std::size_t n = x_.size();
    if (n == 0)
        return 0;
    if (n == 1)
        return x_[0];
    if (y <= y_[0]) {
        const double m = End_Slope(true);
        return m > 0 ? x_[0] + (y - y_[0]) / m : x_[0];
    }
    if (y > y_[n - 1]) {
        const double m = End_Slope(false);
        return m > 0 ? x_[n - 1] + (y - y_[n - 1]) / m : x_[n - 1];
    }
    const std::size_t i = *Interval_At_Time(y);
    if (kind_[i] & Stop)
        return x_[i];
    const double left = Left(i), right = Right(i), h = x_[i + 1] - x_[i];
    if (y <= left)
        return x_[i];
    if (y >= right)
        return x_[i + 1];
    if (!Core(i))
        return x_[i] + h * (y - left) / (right - left);
    // Monotone on the interval: Newton kept inside a shrinking bracket.
    double lo = 0, hi = 1, u = (y - left) / (right - left);
    for (int iteration = 0; iteration < 60; ++iteration) {
        const double x = x_[i] + u * h;
        const double f = Interval_Value(i, x) - y;
        if (f == 0)
            break;
        (f < 0 ? lo : hi) = u;
        const double u2 = u * u;
        const double slope = (6 * u2 - 6 * u) * y_[i] + (3 * u2 - 4 * u + 1) * h * m_[i] +
                             (-6 * u2 + 6 * u) * y_[i + 1] + (3 * u2 - 2 * u) * h * m_[i + 1];
        double next = slope > 0 ? u - f / slope : (lo + hi) / 2;
        if (!(next > lo && next < hi))
            next = (lo + hi) / 2;
        if (std::abs(next - u) < 1e-15)
            break;
        u = next;
    }
    return x_[i] + u * h;
}

// ---- The reference's line for matching

struct TVertex {
    TVec P, Tangent;
    double S = 0;
};

// The line's segments in the cells of a plane grid, for a lookup over the whole line.
class TSegment_Grid {
  public:
    TSegment_Grid(const std::vector<TVertex>& v, double reach) : reach_(reach) {
        double min_x = Infinity, max_x = -Infinity, min_y = Infinity, max_y = -Infinity;
        for (const TVertex& p : v) {
            min_x = std::min(min_x, p.P.X), max_x = std::max(max_x, p.P.X);
            min_y = std::min(min_y, p.P.Y), max_y = std::max(max_y, p.P.Y);
        }
        min_x_ = min_x, min_y_ = min_y;
        cell_ = std::max({reach, (max_x - min_x) / 1024, (max_y - min_y) / 1024, 1e-6});
        columns_ = static_cast<std::size_t>((max_x - min_x) / cell_) + 1;
        rows_ = static_cast<std::size_t>((max_y - min_y) / cell_) + 1;
        starts_.assign(columns_ * rows_ + 1, 0);
        // Twice: count, then fill. A segment spanning many cells (a jump) is kept aside.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<std::uint32_t> filled;
            if (pass == 1) {
                for (std::size_t c = 1; c < starts_.size(); ++c)
                    starts_[c] += starts_[c - 1];
                segments_.resize(starts_.back());
                filled.assign(starts_.begin(), starts_.end() - 1);
            }
            for (std::size_t g = 0; g + 1 < v.size(); ++g) {
                const std::size_t c0 = Column(std::min(v[g].P.X, v[g + 1].P.X)),
                                  c1 = Column(std::max(v[g].P.X, v[g + 1].P.X)),
                                  r0 = Row(std::min(v[g].P.Y, v[g + 1].P.Y)),
                                  r1 = Row(std::max(v[g].P.Y, v[g + 1].P.Y));
                if ((c1 - c0 + 1) * (r1 - r0 + 1) > 64) {
                    if (pass == 0)
                        long_.push_back(static_cast<std::uint32_t>(g));
                    continue;
                }
                for (std::size_t r = r0; r <= r1; ++r)
                    for (std::size_t c = c0; c <= c1; ++c) {
                        if (pass == 0)
                            ++starts_[r * columns_ + c + 1];
                        else
                            segments_[filled[r * columns_ + c]++] = static_cast<std::uint32_t>(g);
                    }
            }
        }
    }

    // Visits every segment that may lie within reach of q (some more than once).
    template <class Visit> void For_Near(const TVec& q, Visit&& visit) const {
        for (const std::uint32_t g : long_)
            visit(g);
        if (q.X < min_x_ - reach_ || q.Y < min_y_ - reach_ ||
            q.X > min_x_ + double(columns_) * cell_ + reach_ || q.Y > min_y_ + double(rows_) * cell_ + reach_)
            return;
        const std::size_t c0 = Column(q.X - reach_), c1 = Column(q.X + reach_), r0 = Row(q.Y - reach_),
                          r1 = Row(q.Y + reach_);
        for (std::size_t r = r0; r <= r1; ++r)
            for (std::size_t c = c0; c <= c1; ++c) {
                const std::size_t cell = r * columns_ + c;
                for (std::uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k)
                    visit(segments_[k]);
            }
    }

  private:
    std::size_t Column(double x) const { return Index(x, min_x_, columns_); }
    std::size_t Row(double y) const { return Index(y, min_y_, rows_); }
    std::size_t Index(double v, double min, std::size_t count) const {
        const double i = std::floor((v - min) / cell_);
        return i <= 0 ? 0 : i >= double(count - 1) ? count - 1 : static_cast<std::size_t>(i);
    }
    double reach_, cell_ = 1, min_x_ = 0, min_y_ = 0;
    std::size_t columns_ = 1, rows_ = 1;
    std::vector<std::uint32_t> starts_, segments_, long_;
};

struct TFoot {
    double Progress = 0, Distance = Infinity;
    std::size_t Segment = 0;
};

// Where a place meets the line. The foot on a segment is where the place lies in the plane
// normal to the tangent turned linearly from one end's to the other's: continuous from segment
// to segment, and for a line beside a bend it maps place for place as a circle's radius does.
class TMatcher {
  public:
    TMatcher(const std::vector<TVertex>& v, double reach) : v_(v), reach_(reach) {}

    std::size_t Segment_At(double s) const {
        const auto it =
            std::upper_bound(v_.begin(), v_.end(), s, [](double a, const TVertex& b) { return a < b.S; });
        const std::size_t i = it == v_.begin() ? 0 : static_cast<std::size_t>(it - v_.begin()) - 1;
        return std::min(i, v_.size() - 2);
    }

    TFoot Foot(const TVec& q, std::size_t g) const {
        const TVertex &a = v_[g], &b = v_[g + 1];
        const double fa = F(q, g), fb = F(q, g + 1);
        TVec foot;
        TFoot result{.Segment = g};
        if (g == 0 && fa < 0) { // before the line: along its first direction
            result.Progress = a.S + fa;
            foot = a.P + a.Tangent * fa;
        } else if (g + 2 == v_.size() && fb >= 0) { // beyond it
            result.Progress = b.S + fb;
            foot = b.P + b.Tangent * fb;
        } else {
            const double u = fa < 0 ? 0 : fb >= 0 ? 1 : Root(q, g, fa, fb);
            result.Progress = a.S + u * (b.S - a.S);
            foot = Between(a.P, b.P, u);
        }
        result.Distance = Norm(q - foot);
        return result;
    }

    // On from segment g to the foot nearest along the line, within [lo, hi] of progress.
    TFoot Track(const TVec& q, std::size_t g, double lo, double hi) const {
        const std::size_t segments = v_.size() - 1;
        while (g + 1 < segments && v_[g + 1].S <= hi && F(q, g + 1) >= 0)
            ++g;
        while (g > 0 && v_[g].S >= lo && F(q, g) < 0)
            --g;
        return Foot(q, g);
    }

    // Over the whole line: the places within reach whose progress lies in [lo, hi], the one with
    // the least key(progress).
    template <class Key>
    std::optional<TFoot> Reacquire(const TVec& q, double lo, double hi, Key&& key) const {
        if (!grid_)
            grid_ = std::make_unique<TSegment_Grid>(v_, reach_);
        std::optional<TFoot> best;
        double best_key = Infinity;
        grid_->For_Near(q, [&](std::uint32_t g) {
            const TVertex &a = v_[g], &b = v_[g + 1];
            const TVec d = b.P - a.P;
            const double length2 = Dot(d, d);
            const double u = length2 > 0 ? std::clamp(Dot(q - a.P, d) / length2, 0.0, 1.0) : 0;
            const double distance = Norm(q - Between(a.P, b.P, u));
            const double progress = a.S + u * (b.S - a.S);
            if (distance > reach_ || progress < lo || progress > hi)
                return;
            const double k = key(progress);
            if (k < best_key) {
                best_key = k;
                best = TFoot{progress, distance, g};
            }
        });
        return best;
    }

  private:
    double F(const TVec& q, std::size_t k) const { return Dot(q - v_[k].P, v_[k].Tangent); }

    // f(u) = (q - a - u d) . (ta + u (tb - ta)), from f(0) >= 0 to f(1) < 0.
    double Root(const TVec& q, std::size_t g, double fa, double fb) const {
        const TVertex &a = v_[g], &b = v_[g + 1];
        const TVec e = q - a.P, d = b.P - a.P, turn = b.Tangent - a.Tangent;
        const double c1 = Dot(e, turn) - Dot(d, a.Tangent), c2 = -Dot(d, turn);
        double lo = 0, hi = 1, u = fa / (fa - fb);
        for (int iteration = 0; iteration < 50; ++iteration) {
            const double f = fa + u * (c1 + c2 * u);
            (f > 0 ? lo : hi) = u;
            const double slope = c1 + 2 * c2 * u;
            double next = slope != 0 ? u - f / slope : (lo + hi) / 2;
            if (!(next > lo && next < hi))
                next = (lo + hi) / 2;
            if (std::abs(next - u) < 1e-14)
                return next;
            u = next;
        }
        return u;
    }

    const std::vector<TVertex>& v_;
    double reach_;
    mutable std::unique_ptr<TSegment_Grid> grid_;
};

// The places a ghost moved through, with the tangents between its neighbours; a record at the
// place of the one before adds nothing.
std::vector<TVertex> Line_Vertices(const std::vector<TTrack_Point>& points, const std::vector<double>& s) {
    std::vector<TVertex> v;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (v.empty() || s[i] > v.back().S)
            v.push_back({Place_Of(points[i]), {}, s[i]});
    const auto direction = [&](std::size_t g) {
        const TVec d = v[g + 1].P - v[g].P;
        const double length = Norm(d);
        return length > 0 ? d * (1 / length) : TVec{};
    };
    for (std::size_t k = 0; k < v.size() && v.size() >= 2; ++k) {
        if (k == 0) {
            v[k].Tangent = direction(0);
        } else if (k + 1 == v.size()) {
            v[k].Tangent = direction(k - 1);
        } else {
            const TVec sum = direction(k - 1) + direction(k);
            const double length = Norm(sum);
            v[k].Tangent = length > 1e-9 ? sum * (1 / length) : direction(k);
        }
    }
    return v;
}

// ---- What the headers say

// A line of a ghost's range: the start of a lap (Key 1) or of a sector (Key 2 to 4), or a lap's
// end (Key 0).
struct TMark {
    int Lap = 0, Key = 0;
    int Ends_Sector = 0; // the sector ending here; 0 at a lap's start
    std::uint32_t Time = 0;
};

struct TRange {
    TDelta_Role Role = TDelta_Role::Reference;
    int Lap = 0; // 0: the race
    std::uint32_t Start = 0, End = 0;
    bool Start_Is_Line = false; // crossed at speed, not the race's start
    std::vector<int> Laps;      // inside it, in order
    std::vector<TMark> Marks;   // in time order, the last one at End
};

std::string Range_Name(int lap) {
    return lap == 0 ? "the race" : "lap " + std::to_string(lap);
}

TRange Make_Range(const TGhost_Race& race, int lap, TDelta_Role role) {
    const std::string ghost = std::string("the ") + Role_Name(role) + " ghost";
    struct TLap_Sectors {
        std::vector<TRace_Section> Sectors;
        std::uint64_t Start = 0, Time = 0;
    };
    std::array<TLap_Sectors, 4> laps;
    // The race model's starts wrap at 32 bits; counted again here, a header whose times run past
    // the clock is refused rather than folded back.
    std::uint64_t at = race.Header.Times.Before_Race;
    for (const TRace_Section& section : race.Sections) {
        if (!section.In_Race())
            continue;
        TLap_Sectors& l = laps[section.Lap];
        if (l.Sectors.empty())
            l.Start = at;
        l.Sectors.push_back(section);
        l.Time += section.Length;
        at += section.Length;
    }
    if (at > 0xFFFFFFFFu)
        throw TDelta_Error(role, ghost + "'s header has times beyond the end of its clock");

    TRange range{.Role = role, .Lap = lap};
    const auto add_lap = [&](int k) {
        const TLap_Sectors& l = laps[static_cast<std::size_t>(k)];
        std::uint64_t t = l.Start;
        for (std::size_t j = 0; j < l.Sectors.size(); ++j) {
            t += l.Sectors[j].Length;
            const bool last = j + 1 == l.Sectors.size();
            range.Marks.push_back(
                {k, last ? 0 : l.Sectors[j + 1].Sector, l.Sectors[j].Sector, static_cast<std::uint32_t>(t)});
        }
        range.Laps.push_back(k);
    };
    if (lap == 0) {
        range.Start = race.Header.Times.Before_Race;
        for (int k = 1; k <= 3; ++k)
            if (laps[static_cast<std::size_t>(k)].Time != 0)
                add_lap(k);
        if (range.Laps.empty())
            throw TDelta_Error(role, ghost + "'s header has no race time");
    } else {
        const TLap_Sectors& l = laps[static_cast<std::size_t>(lap)];
        if (l.Time == 0)
            throw TDelta_Error(role, ghost + "'s header has no time for lap " + std::to_string(lap));
        range.Start = static_cast<std::uint32_t>(l.Start);
        for (int k = 1; k < lap; ++k)
            range.Start_Is_Line = range.Start_Is_Line || laps[static_cast<std::size_t>(k)].Time != 0;
        if (range.Start_Is_Line)
            range.Marks.push_back({lap, 1, 0, range.Start});
        add_lap(lap);
    }
    range.End = range.Marks.back().Time;
    return range;
}

// The same line in two ranges: in a race, the same lap's; lap against lap, the same kind.
bool Same_Line(const TMark& a, const TMark& b, bool race) {
    return a.Key == b.Key && (!race || a.Lap == b.Lap);
}

void Check_Records(const TTrack& track, TDelta_Role role) {
    if (track.Points.empty())
        throw TDelta_Error(role, std::string("the ") + Role_Name(role) + " ghost has no records");
    for (std::size_t i = 1; i < track.Points.size(); ++i)
        if (track.Points[i].Time < track.Points[i - 1].Time)
            throw TDelta_Error(role, std::string("the ") + Role_Name(role) +
                                         " ghost's record times run back at record " + std::to_string(i));
}

// The records around the range: the last at or before its start to the first at or after its
// end, with up to Margin more on either side.
std::vector<TTrack_Point> Records_Around(const TTrack& track, const TRange& range) {
    const std::string ghost = std::string("the ") + Role_Name(range.Role) + " ghost";
    const auto& p = track.Points;
    const auto by_time = [](const TTrack_Point& a, std::uint32_t t) { return a.Time < t; };
    const auto time_by = [](std::uint32_t t, const TTrack_Point& a) { return t < a.Time; };
    const std::size_t after_start =
        static_cast<std::size_t>(std::upper_bound(p.begin(), p.end(), range.Start, time_by) - p.begin());
    if (after_start == 0) {
        const auto [first, start] = Seconds_Texts(p.front().Time, range.Start);
        throw TDelta_Error(range.Role, ghost + "'s records begin at " + first + ", after the start of " +
                                           Range_Name(range.Lap) + " at " + start);
    }
    const std::size_t at_end =
        static_cast<std::size_t>(std::lower_bound(p.begin(), p.end(), range.End, by_time) - p.begin());
    if (at_end == p.size()) {
        const auto [last, end] = Seconds_Texts(p.back().Time, range.End);
        throw TDelta_Error(range.Role, ghost + "'s records end at " + last + ", before the end of " +
                                           Range_Name(range.Lap) + " at " + end);
    }
    const std::uint32_t early = range.Start > Margin ? range.Start - Margin : 0;
    const std::uint32_t late = range.End < 0xFFFFFFFFu - Margin ? range.End + Margin : 0xFFFFFFFFu;
    const std::size_t first =
        std::min(after_start - 1,
                 static_cast<std::size_t>(std::lower_bound(p.begin(), p.end(), early, by_time) - p.begin()));
    const std::size_t last = std::max(
        at_end,
        static_cast<std::size_t>(std::upper_bound(p.begin(), p.end(), late, time_by) - p.begin()) - 1);
    return {p.begin() + std::ptrdiff_t(first), p.begin() + std::ptrdiff_t(last) + 1};
}

double Relative(std::uint32_t time, std::uint32_t start) {
    return (double(time) - double(start)) * Tick;
}

// ---- The reference

struct TLine {
    TRange Range;
    std::vector<TTrack_Point> Points;
    std::vector<double> S; // per point, from the place at the range's start
    TCurve Time;           // seconds since the range's start against S
    double Length = 0;
    std::vector<double> Mark_S;
    std::vector<TVertex> Vertices; // for matching; dropped once the delta is made
};

TLine Make_Line(const TTrack& track, const TRange& range) {
    TLine line{.Range = range, .Points = Records_Around(track, range)};
    const std::vector<TTrack_Point>& p = line.Points;
    line.S.resize(p.size());
    for (std::size_t i = 1; i < p.size(); ++i)
        line.S[i] = line.S[i - 1] + Norm(Place_Of(p[i]) - Place_Of(p[i - 1]));
    for (std::size_t i = 0; i < p.size(); ++i)
        line.Time.Add(line.S[i], Relative(p[i].Time, range.Start));
    line.Time.Finish();
    const double start = line.Time.Inverse(0);
    for (double& s : line.S)
        s -= start;
    line.Time.Shift(-start);
    line.Length = line.Time.Inverse(Relative(range.End, range.Start));
    for (const TMark& m : range.Marks)
        line.Mark_S.push_back(line.Time.Inverse(Relative(m.Time, range.Start)));
    line.Vertices = Line_Vertices(p, line.S);
    if (!(line.Length > 0) || line.Vertices.size() < 2)
        throw TDelta_Error(TDelta_Role::Reference,
                           "the reference ghost does not move in " + Range_Name(range.Lap));
    return line;
}

// ---- The other, matched to the line

struct TStretch {
    double From = 0, To = 0;
    double Delta_From = 0, Delta_To = 0;
};

double Delta_In(const TStretch& u, double s) {
    if (!(u.To > u.From) || !std::isfinite(u.From) || !std::isfinite(u.To))
        return std::isfinite(u.From) ? u.Delta_From : u.Delta_To;
    return u.Delta_From + (u.Delta_To - u.Delta_From) * (s - u.From) / (u.To - u.From);
}

struct TFollower {
    TRange Range;
    std::vector<TTrack_Point> Points;
    TCurve Time; // seconds since the range's start against the matched progress (trusted records)
    std::vector<std::pair<double, double>> Map; // (matched progress, line distance), both nondecreasing
    std::vector<TStretch> Uncertain;            // in line distance, in order, apart, within the range
    // Per mark of the line: the follower's mark of the same line, and where its header's time
    // was matched (none where the other was off the line then).
    std::vector<std::optional<std::size_t>> Mark_Of;
    std::vector<std::optional<double>> Mark_Raw;

    double To_Line(double raw) const {
        if (Map.empty())
            return raw;
        if (raw <= Map.front().first)
            return Map.front().second + raw - Map.front().first;
        if (raw >= Map.back().first)
            return Map.back().second + raw - Map.back().first;
        const auto it =
            std::upper_bound(Map.begin(), Map.end(), raw,
                             [](double r, const std::pair<double, double>& m) { return r < m.first; });
        const auto& a = *(it - 1);
        const auto& b = *it;
        return a.second + (b.second - a.second) * (raw - a.first) / (b.first - a.first);
    }
    double To_Raw(double s) const {
        if (Map.empty())
            return s;
        if (s <= Map.front().second)
            return Map.front().first + s - Map.front().second;
        if (s >= Map.back().second)
            return Map.back().first + s - Map.back().second;
        const auto it =
            std::upper_bound(Map.begin(), Map.end(), s,
                             [](double v, const std::pair<double, double>& m) { return v < m.second; });
        const auto& a = *(it - 1);
        const auto& b = *it;
        return a.first + (b.first - a.first) * (s - a.second) / (b.second - a.second);
    }
    const TStretch* Stretch_At(double s) const {
        const auto it = std::upper_bound(Uncertain.begin(), Uncertain.end(), s,
                                         [](double v, const TStretch& u) { return v < u.From; });
        if (it == Uncertain.begin())
            return nullptr;
        const TStretch& u = *(it - 1);
        return s > u.From && s < u.To ? &u : nullptr;
    }
    // Seconds since the follower's start when it passed the line's place s.
    double Time_At(double s, const TLine& line, std::size_t& hint) const {
        if (const TStretch* u = Stretch_At(s))
            return line.Time.Value(s) + Delta_In(*u, s);
        return Time.Value(To_Raw(s), hint);
    }
};

TFollower Follow(const TLine& line, const TTrack& track, const TRange& range, bool race,
                 const TDelta_Options& o) {
    TFollower f{.Range = range, .Points = Records_Around(track, range)};
    const std::vector<TTrack_Point>& p = f.Points;
    const std::size_t n = p.size();
    const TMatcher matcher(line.Vertices, o.Off_Line);

    // The lines both have, and where the header puts the other at each time: no match over the
    // whole line may leave the stretch between the lines before and after (a lap ahead, where
    // the line passes the same place again, is no place the other can be).
    const std::vector<TMark>& line_marks = line.Range.Marks;
    f.Mark_Of.assign(line_marks.size(), std::nullopt);
    for (std::size_t m = 0; m < line_marks.size(); ++m)
        for (std::size_t k = 0; k < range.Marks.size(); ++k)
            if (Same_Line(line_marks[m], range.Marks[k], race))
                f.Mark_Of[m] = k;
    const bool common_start = line.Range.Start_Is_Line && range.Start_Is_Line;
    std::vector<std::pair<double, double>> guide; // (time since the start, line distance)
    if (!common_start)
        guide.emplace_back(0, 0);
    for (std::size_t m = 0; m < line_marks.size(); ++m)
        if (f.Mark_Of[m])
            guide.emplace_back(Relative(range.Marks[*f.Mark_Of[m]].Time, range.Start), line.Mark_S[m]);
    const auto plausible = [&](std::size_t i) {
        const double t = Relative(p[i].Time, range.Start);
        const auto after =
            std::upper_bound(guide.begin(), guide.end(), t,
                             [](double v, const std::pair<double, double>& g) { return v < g.first; });
        return std::pair(after == guide.begin() ? -Infinity : (after - 1)->second - o.Search_Ahead,
                         after == guide.end() ? Infinity : after->second + o.Search_Ahead);
    };

    std::vector<double> raw(n), distance(n);
    std::vector<std::uint8_t> flagged(n, 0);
    std::size_t first = 0;
    while (first + 1 < n && p[first + 1].Time <= range.Start)
        ++first;

    // The record at the start, near the line's start.
    TFoot start = matcher.Track(Place_Of(p[first]), matcher.Segment_At(0), -o.Search_Ahead, o.Search_Ahead);
    if (start.Distance > o.Off_Line) {
        const auto [lo, hi] = plausible(first);
        if (const auto found = matcher.Reacquire(Place_Of(p[first]), lo, hi,
                                                 [](double progress) { return std::abs(progress); }))
            start = matcher.Track(Place_Of(p[first]), found->Segment, found->Progress - o.Search_Ahead,
                                  found->Progress + o.Search_Ahead);
    }
    raw[first] = start.Progress;
    distance[first] = start.Distance;
    flagged[first] = start.Distance > o.Off_Line;

    // From there on in time, and back to the records before it, each match searched from the
    // last one near the line: direction +1 expects progress to grow, -1 to shrink.
    const auto walk = [&](int direction) {
        std::size_t g = start.Segment;
        double from = start.Progress, best = start.Progress, travel = 0;
        TVec last = Place_Of(p[first]), stall_place = last;
        double stall_progress = start.Progress;
        bool was_off = flagged[first];
        for (std::size_t i = direction > 0 ? first + 1 : first - 1; i < n; i += std::size_t(direction)) {
            const TVec q = Place_Of(p[i]);
            travel += Norm(q - last);
            last = q;
            const double ahead = o.Search_Ahead + 2 * travel;
            const double lo = from - (direction > 0 ? o.Search_Ahead : ahead);
            const double hi = from + (direction > 0 ? ahead : o.Search_Ahead);
            TFoot foot = matcher.Track(q, g, lo, hi);
            if (foot.Distance > o.Off_Line) {
                // The first place ahead near the car, within the header's stretch.
                const auto key = [direction](double progress) { return direction * progress; };
                auto [lo_header, hi_header] = plausible(i);
                if (direction > 0)
                    lo_header = std::max(lo_header, from - o.Search_Ahead);
                else
                    hi_header = std::min(hi_header, from + o.Search_Ahead);
                if (const auto found = matcher.Reacquire(q, lo_header, hi_header, key)) {
                    const TFoot refined = matcher.Track(q, found->Segment, found->Progress - o.Search_Ahead,
                                                        found->Progress + o.Search_Ahead);
                    if (refined.Distance <= o.Off_Line)
                        foot = refined;
                }
            }
            raw[i] = foot.Progress;
            distance[i] = foot.Distance;
            if (foot.Distance > o.Off_Line) {
                flagged[i] = 1;
                was_off = true;
                continue;
            }
            if (was_off) {
                stall_place = q;
                stall_progress = foot.Progress;
                was_off = false;
            }
            bool doubtful = direction * (foot.Progress - best) < -o.Back_Tolerance;
            const double moved = Norm(q - stall_place);
            if (moved >= o.Back_Tolerance) {
                doubtful = doubtful || direction * (foot.Progress - stall_progress) < o.Stall_Ratio * moved;
                stall_place = q;
                stall_progress = foot.Progress;
            }
            flagged[i] = doubtful;
            if (!doubtful)
                best = direction > 0 ? std::max(best, foot.Progress) : std::min(best, foot.Progress);
            g = foot.Segment;
            from = foot.Progress;
            travel = 0;
        }
    };
    walk(+1);
    if (first > 0)
        walk(-1);

    // The records leading into and out of each doubtful run, as long as they draw nearer to the
    // line, are doubtful too: a car leaving the line at an angle is already off its place.
    std::vector<std::uint8_t> doubtful = flagged;
    for (std::size_t a = 0; a < n;) {
        if (!flagged[a]) {
            ++a;
            continue;
        }
        std::size_t b = a;
        while (b + 1 < n && flagged[b + 1])
            ++b;
        if (a > 0) {
            std::size_t k = a - 1;
            while (k > 0 && distance[k - 1] < distance[k] &&
                   std::abs(raw[k - 1] - raw[a - 1]) <= o.Search_Ahead)
                --k;
            for (std::size_t j = k + 1; j < a; ++j)
                doubtful[j] = 1;
        }
        if (b + 1 < n) {
            std::size_t k = b + 1;
            while (k + 1 < n && distance[k + 1] < distance[k] &&
                   std::abs(raw[k + 1] - raw[b + 1]) <= o.Search_Ahead)
                ++k;
            for (std::size_t j = b + 1; j < k; ++j)
                doubtful[j] = 1;
        }
        a = b + 1;
    }

    // The trusted records, progress never running back.
    std::vector<std::size_t> knot_record;
    double progress = -Infinity;
    bool gap = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (doubtful[i]) {
            gap = !knot_record.empty();
            continue;
        }
        progress = std::max(progress, raw[i]);
        f.Time.Add(progress, Relative(p[i].Time, range.Start), gap);
        knot_record.push_back(i);
        gap = false;
    }
    f.Time.Finish();

    // The lines both have, where the other's header puts it.
    const auto trusted_at = [&](double t) -> std::optional<double> {
        const auto interval = f.Time.Interval_At_Time(t);
        if (!interval || f.Time.Is_Gap(*interval))
            return std::nullopt;
        return f.Time.Inverse(t);
    };
    f.Mark_Raw.assign(line_marks.size(), std::nullopt);
    for (std::size_t m = 0; m < line_marks.size(); ++m)
        if (f.Mark_Of[m])
            f.Mark_Raw[m] = trusted_at(Relative(range.Marks[*f.Mark_Of[m]].Time, range.Start));

    // Progress onto the line: stretched between the lines both have; from a start that is no
    // common line the match stands as it is.
    if (!common_start)
        if (const auto at_start = trusted_at(0))
            f.Map.emplace_back(*at_start, *at_start);
    for (std::size_t m = 0; m < line_marks.size(); ++m)
        if (f.Mark_Raw[m] && (f.Map.empty() || *f.Mark_Raw[m] >= f.Map.back().first) &&
            (f.Map.empty() || line.Mark_S[m] >= f.Map.back().second))
            f.Map.emplace_back(*f.Mark_Raw[m], line.Mark_S[m]);

    // Uncertain stretches, with Delta known at their trusted ends.
    constexpr double Unknown = std::numeric_limits<double>::quiet_NaN();
    std::vector<TStretch> stretches;
    const auto delta_at_knot = [&](std::size_t k) {
        const double s = f.To_Line(f.Time.X(k));
        return f.Time.Y(k) - line.Time.Value(s);
    };
    const std::size_t knots = knot_record.size();
    if (knots == 0) {
        stretches.push_back({-Infinity, Infinity, Unknown, Unknown});
    } else {
        if (knot_record.front() > 0)
            stretches.push_back({-Infinity, f.To_Line(f.Time.X(0)), Unknown, delta_at_knot(0)});
        for (std::size_t k = 0; k + 1 < knots; ++k) {
            if (knot_record[k + 1] == knot_record[k] + 1)
                continue;
            TStretch u{f.To_Line(f.Time.X(k)), f.To_Line(f.Time.X(k + 1)), delta_at_knot(k),
                       delta_at_knot(k + 1)};
            // Back over the places the car went back to, near the line: it passed them more than
            // once.
            double lowest = f.Time.X(k);
            for (std::size_t i = knot_record[k] + 1; i < knot_record[k + 1]; ++i)
                if (distance[i] <= o.Off_Line)
                    lowest = std::min(lowest, raw[i]);
            if (lowest < f.Time.X(k)) {
                u.From = f.To_Line(lowest);
                u.Delta_From = f.Time.Value(lowest) - line.Time.Value(u.From);
            }
            stretches.push_back(u);
        }
        if (knot_record.back() + 1 < n)
            stretches.push_back(
                {f.To_Line(f.Time.X(knots - 1)), Infinity, delta_at_knot(knots - 1), Unknown});
    }
    std::vector<std::pair<double, double>> anchors; // (line distance, header delta)
    for (std::size_t m = 0; m < line_marks.size(); ++m)
        if (f.Mark_Of[m])
            anchors.emplace_back(line.Mark_S[m], Relative(range.Marks[*f.Mark_Of[m]].Time, range.Start) -
                                                     Relative(line_marks[m].Time, line.Range.Start));
    for (std::size_t k = 0; k + 1 < f.Map.size(); ++k)
        if (f.Map[k + 1].first == f.Map[k].first && f.Map[k + 1].second > f.Map[k].second)
            stretches.push_back({f.Map[k].second, f.Map[k + 1].second, Unknown, Unknown});
    std::sort(stretches.begin(), stretches.end(),
              [](const TStretch& a, const TStretch& b) { return a.From < b.From; });
    std::vector<TStretch> merged;
    for (const TStretch& u : stretches) {
        if (!merged.empty() && u.From <= merged.back().To) {
            if (u.To > merged.back().To) {
                merged.back().To = u.To;
                merged.back().Delta_To = u.Delta_To;
            }
        } else {
            merged.push_back(u);
        }
    }
    // Split at the lines inside, whose delta the headers give; an end still unknown takes the
    // other end's.
    std::vector<TStretch> split;
    for (TStretch u : merged) {
        for (const auto& [s, delta] : anchors) {
            if (s == u.From)
                u.Delta_From = delta;
            if (s == u.To)
                u.Delta_To = delta;
            if (s > u.From && s < u.To) {
                split.push_back({u.From, s, u.Delta_From, delta});
                u.From = s;
                u.Delta_From = delta;
            }
        }
        split.push_back(u);
    }
    for (TStretch& u : split) {
        if (std::isnan(u.Delta_From))
            u.Delta_From = std::isnan(u.Delta_To) ? 0 : u.Delta_To;
        if (std::isnan(u.Delta_To))
            u.Delta_To = u.Delta_From;
        if (u.To <= 0 || u.From >= line.Length)
            continue;
        TStretch clamped = u;
        if (u.From < 0) {
            clamped.From = 0;
            clamped.Delta_From = Delta_In(u, 0);
        }
        if (u.To > line.Length) {
            clamped.To = line.Length;
            clamped.Delta_To = Delta_In(u, line.Length);
        }
        if (clamped.To > clamped.From)
            f.Uncertain.push_back(clamped);
    }
    return f;
}

// ---- Along the reference

struct TSection_Start {
    double S = 0;
    int Lap = 0, Sector = 0;
};

struct TLap_Span {
    int Lap = 0;
    double From = 0, To = 0;
};

} // namespace

struct TDelta_Model {
    TLine Line;
    TFollower Other;
    std::vector<TSection_Start> Sections;
    std::vector<TLap_Span> Laps;
    int Mini_Sectors = 1;
    // Per sample: its distance and slip rates, for At().
    std::vector<double> Sample_S, Slip, Smoothed;

    const TSection_Start& Section_At(double s) const {
        const auto it = std::upper_bound(Sections.begin(), Sections.end(), s,
                                         [](double v, const TSection_Start& a) { return v < a.S; });
        return it == Sections.begin() ? Sections.front() : *(it - 1);
    }
    const TLap_Span& Lap_At(double s) const {
        for (const TLap_Span& l : Laps)
            if (s < l.To)
                return l;
        return Laps.back();
    }
    int Mini_Sector_At(double s) const {
        const TLap_Span& l = Lap_At(s);
        const double piece = (l.To - l.From) / Mini_Sectors;
        const int i = piece > 0 ? static_cast<int>(std::floor((s - l.From) / piece)) + 1 : 1;
        return std::clamp(i, 1, Mini_Sectors);
    }
    TVec Reference_Place(double s) const {
        const std::vector<double>& S = Line.S;
        const auto it = std::upper_bound(S.begin(), S.end(), s);
        if (it == S.begin())
            return Place_Of(Line.Points.front());
        if (it == S.end())
            return Place_Of(Line.Points.back());
        const std::size_t i = static_cast<std::size_t>(it - S.begin()) - 1;
        const double u = S[i + 1] > S[i] ? (s - S[i]) / (S[i + 1] - S[i]) : 1;
        return Between(Place_Of(Line.Points[i]), Place_Of(Line.Points[i + 1]), u);
    }
    // The other's place at a time since its start.
    TVec Other_Place(double t, std::size_t& hint) const {
        const std::vector<TTrack_Point>& p = Other.Points;
        const double at = double(Other.Range.Start) + t / Tick;
        if (at <= p.front().Time)
            return Place_Of(p.front());
        if (at >= p.back().Time)
            return Place_Of(p.back());
        if (hint + 1 >= p.size() || p[hint].Time > at)
            hint = static_cast<std::size_t>(
                       std::upper_bound(p.begin(), p.end(), at,
                                        [](double v, const TTrack_Point& q) { return v < double(q.Time); }) -
                       p.begin()) -
                   1;
        else
            while (double(p[hint + 1].Time) <= at)
                ++hint;
        const double u = (at - p[hint].Time) / (double(p[hint + 1].Time) - double(p[hint].Time));
        return Between(Place_Of(p[hint]), Place_Of(p[hint + 1]), u);
    }
};

namespace {

// The reference's laps and sectors along its distance.
void Lay_Out(TDelta_Model& model) {
    const TLine& line = model.Line;
    const std::vector<TMark>& marks = line.Range.Marks;
    model.Sections.push_back({-Infinity, line.Range.Laps.front(), 1});
    double lap_from = 0;
    for (std::size_t m = 0; m < marks.size(); ++m) {
        const TMark& mark = marks[m];
        if (mark.Key >= 2)
            model.Sections.push_back({line.Mark_S[m], mark.Lap, mark.Key});
        if (mark.Key != 0)
            continue;
        model.Laps.push_back({mark.Lap, lap_from, line.Mark_S[m]});
        lap_from = line.Mark_S[m];
        if (m + 1 < marks.size())
            model.Sections.push_back({line.Mark_S[m], marks[m + 1].Lap, 1});
    }
}

// Slip rates of the samples: dDelta/ds from the neighbours at other distances, and its mean over
// the smoothing window (the rise of Delta across the window over its width).
void Slip_Rates(std::vector<TDelta_Sample>& samples, double window) {
    const std::size_t n = samples.size();
    std::vector<std::size_t> run_first(n), run_last(n);
    for (std::size_t i = 0; i < n; ++i)
        run_first[i] = i > 0 && samples[i].Distance == samples[i - 1].Distance ? run_first[i - 1] : i;
    for (std::size_t i = n; i-- > 0;)
        run_last[i] = i + 1 < n && samples[i].Distance == samples[i + 1].Distance ? run_last[i + 1] : i;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t first = run_first[i], last = run_last[i];
        const bool before = first > 0, after = last + 1 < n;
        const TDelta_Sample& a = before ? samples[first - 1] : samples[first];
        const TDelta_Sample& b = after ? samples[last + 1] : samples[last];
        samples[i].Slip_Rate =
            b.Distance > a.Distance ? 100 * (b.Delta - a.Delta) / (b.Distance - a.Distance) : 0;
    }
    // Delta along s, linear between samples, the last of a run at its distance.
    const auto delta_at = [&](double s, std::size_t& j) {
        while (j + 1 < n && samples[j + 1].Distance <= s)
            ++j;
        if (j + 1 == n || samples[j].Distance > s)
            return samples[j].Delta;
        const TDelta_Sample &a = samples[j], &b = samples[j + 1];
        return a.Delta + (b.Delta - a.Delta) * (s - a.Distance) / (b.Distance - a.Distance);
    };
    if (n == 0)
        return;
    const double from = samples.front().Distance, to = samples.back().Distance;
    std::size_t lo = 0, hi = 0;
    for (TDelta_Sample& sample : samples) {
        const double a = std::max(from, sample.Distance - window / 2),
                     b = std::min(to, sample.Distance + window / 2);
        const double da = delta_at(a, lo), db = delta_at(b, hi);
        sample.Smoothed_Slip = b > a ? 100 * (db - da) / (b - a) : sample.Slip_Rate;
    }
}

// Rises of Delta that fall back less than the hysteresis on the way: the other's losses.
std::vector<TDelta_Loss> Find_Losses(const std::vector<TDelta_Sample>& samples, const TDelta_Model& model,
                                     double hysteresis) {
    std::vector<TDelta_Loss> losses;
    const auto emit = [&](std::size_t lo, std::size_t hi) {
        // From the last place where it had not begun to the first where it was complete, to a
        // millisecond: the lowest point of a flat stretch is anywhere along it.
        constexpr double Settled = 0.001;
        std::size_t from = hi, to = lo;
        while (from > lo && samples[from].Delta > samples[lo].Delta + Settled)
            --from;
        while (to < hi && samples[to].Delta < samples[hi].Delta - Settled)
            ++to;
        TDelta_Loss loss{.From = samples[from].Distance,
                         .To = samples[std::max(to, from)].Distance,
                         .Loss = samples[hi].Delta - samples[lo].Delta};
        const TSection_Start& section = model.Section_At(loss.From);
        loss.Lap = section.Lap;
        loss.Sector = section.Sector;
        const TLap_Span& lap = model.Lap_At(loss.From);
        loss.Lap_From = loss.From - lap.From;
        loss.Lap_To = loss.To - lap.From;
        for (const TStretch& u : model.Other.Uncertain)
            loss.Uncertain = loss.Uncertain || (u.From < loss.To && u.To > loss.From);
        losses.push_back(loss);
    };
    bool rising = false;
    std::size_t lo = 0, hi = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double d = samples[i].Delta;
        if (!rising) {
            if (d < samples[lo].Delta) {
                lo = i;
            } else if (d - samples[lo].Delta >= hysteresis) {
                rising = true;
                hi = i;
            }
        } else if (d > samples[hi].Delta) {
            hi = i;
        } else if (samples[hi].Delta - d >= hysteresis) {
            emit(lo, hi);
            rising = false;
            lo = i;
        }
    }
    if (rising)
        emit(lo, hi);
    std::stable_sort(losses.begin(), losses.end(),
                     [](const TDelta_Loss& a, const TDelta_Loss& b) { return a.Loss > b.Loss; });
    if (losses.size() > Loss_Count)
        losses.resize(Loss_Count);
    return losses;
}

// The times of one lap at the ideal laps' mini-sector lines; none for a piece without a
// trustworthy time.
std::vector<std::optional<double>> Piece_Times(const TLine& lap_line, const std::vector<double>& cuts,
                                               const TFollower* follower) {
    std::vector<double> t(cuts.size());
    std::size_t hint = 0;
    for (std::size_t i = 0; i < cuts.size(); ++i)
        t[i] = follower ? follower->Time_At(cuts[i], lap_line, hint) : lap_line.Time.Value(cuts[i], hint);
    std::vector<std::optional<double>> pieces;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        bool uncertain = false;
        if (follower)
            for (const TStretch& u : follower->Uncertain)
                uncertain = uncertain || (u.From < cuts[i + 1] && u.To > cuts[i]);
        pieces.push_back(uncertain ? std::nullopt : std::optional<double>(t[i + 1] - t[i]));
    }
    return pieces;
}

std::vector<TIdeal_Lap> Ideal_Laps(const TLine& lap_line, const TTrack& reference,
                                   const TGhost_Race& reference_race, const TTrack& other,
                                   const TGhost_Race& other_race, int pieces, const TDelta_Options& o) {
    std::vector<double> cuts;
    for (int i = 0; i <= pieces; ++i)
        cuts.push_back(lap_line.Length * i / pieces);
    struct TCandidate {
        TDelta_Role Ghost;
        int Lap;
        std::vector<std::optional<double>> Pieces;
    };
    std::vector<TCandidate> candidates;
    for (const TDelta_Role role : {TDelta_Role::Reference, TDelta_Role::Other}) {
        const TTrack& track = role == TDelta_Role::Reference ? reference : other;
        const TGhost_Race& race = role == TDelta_Role::Reference ? reference_race : other_race;
        for (int lap = 1; lap <= 3; ++lap) {
            if (role == TDelta_Role::Reference && lap == lap_line.Range.Lap) {
                candidates.push_back({role, lap, Piece_Times(lap_line, cuts, nullptr)});
                continue;
            }
            // A lap without time, or whose records do not cover it, has no pieces to offer.
            try {
                const TFollower f = Follow(lap_line, track, Make_Range(race, lap, role), false, o);
                candidates.push_back({role, lap, Piece_Times(lap_line, cuts, &f)});
            } catch (const TDelta_Error&) {
            }
        }
    }
    std::vector<TIdeal_Lap> ideal;
    for (const auto whose : {TIdeal_Lap::Reference, TIdeal_Lap::Other, TIdeal_Lap::Both}) {
        TIdeal_Lap lap{.Whose = whose};
        for (int i = 0; i < pieces; ++i) {
            std::optional<TIdeal_Lap::TPiece> best;
            for (const TCandidate& c : candidates) {
                const bool mine = whose == TIdeal_Lap::Both ||
                                  (whose == TIdeal_Lap::Reference) == (c.Ghost == TDelta_Role::Reference);
                const auto& t = c.Pieces[static_cast<std::size_t>(i)];
                if (mine && t && (!best || *t < best->Time))
                    best = TIdeal_Lap::TPiece{c.Ghost, c.Lap, *t};
            }
            if (!best) {
                lap.Uncertain = true;
                best = TIdeal_Lap::TPiece{
                    whose == TIdeal_Lap::Other ? TDelta_Role::Other : TDelta_Role::Reference, 0, 0};
            }
            lap.Time += best->Time;
            lap.Pieces.push_back(*best);
        }
        ideal.push_back(lap);
    }
    return ideal;
}

void Check_Options(const TDelta_Options& o) {
    const auto lap_range = [](int lap, TDelta_Role role) {
        if (lap < 0 || lap > 3)
            throw TDelta_Error(role, std::string("lap ") + std::to_string(lap) + " of the " +
                                         Role_Name(role) +
                                         " ghost is out of range: 1 to 3, or 0 for the whole race");
    };
    lap_range(o.Lap, TDelta_Role::Reference);
    lap_range(o.Other_Lap, TDelta_Role::Other);
    if (o.Lap == 0 && o.Other_Lap != 0)
        throw TDelta_Error(TDelta_Role::Other,
                           "a lap of the other ghost is compared with a lap of the reference, "
                           "not with the whole race");
    if (o.Mini_Sectors < 1 || o.Mini_Sectors > 1000)
        throw TDelta_Error(std::nullopt, "mini-sectors: 1 to 1000 a lap");
    for (const double distance :
         {o.Off_Line, o.Search_Ahead, o.Back_Tolerance, o.Slip_Smoothing, o.Loss_Hysteresis})
        if (!(distance > 0) || !std::isfinite(distance))
            throw TDelta_Error(std::nullopt, "the delta's thresholds must be above 0");
    if (!(o.Stall_Ratio >= 0 && o.Stall_Ratio < 1))
        throw TDelta_Error(std::nullopt, "the stall ratio lies from 0 to under 1");
}

} // namespace

TTime_Delta Compute_Delta(const TTrack& reference, const TGhost_Race& reference_race, const TTrack& other,
                          const TGhost_Race& other_race, const TDelta_Options& options) {
    Check_Options(options);
    Check_Records(reference, TDelta_Role::Reference);
    Check_Records(other, TDelta_Role::Other);
    const bool race = options.Lap == 0;
    const int other_lap = options.Other_Lap != 0 ? options.Other_Lap : options.Lap;
    const TRange reference_range = Make_Range(reference_race, options.Lap, TDelta_Role::Reference);
    const TRange other_range = Make_Range(other_race, other_lap, TDelta_Role::Other);
    if (race && reference_range.Laps != other_range.Laps)
        throw TDelta_Error(TDelta_Role::Other,
                           "the reference ghost's race has " + std::to_string(reference_range.Laps.size()) +
                               (reference_range.Laps.size() == 1 ? " lap" : " laps") +
                               " with times, the other's " + std::to_string(other_range.Laps.size()) +
                               ": compare them lap by lap");

    auto model = std::make_shared<TDelta_Model>();
    model->Line = Make_Line(reference, reference_range);
    model->Other = Follow(model->Line, other, other_range, race, options);
    model->Mini_Sectors = options.Mini_Sectors;
    TDelta_Model& m = *model;
    const TLine& line = m.Line;
    const TFollower& f = m.Other;
    Lay_Out(m);

    TTime_Delta result;
    result.Reference_Lap = options.Lap;
    result.Other_Lap = race ? 0 : other_lap;
    result.Length = line.Length;

    // The anchors.
    const std::vector<TMark>& marks = line.Range.Marks;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        if (!f.Mark_Of[k])
            continue;
        TDelta_Anchor a{.Lap = marks[k].Lap, .Sector = marks[k].Ends_Sector, .Distance = line.Mark_S[k]};
        a.Reference_Time = Relative(marks[k].Time, line.Range.Start);
        a.Other_Time = Relative(f.Range.Marks[*f.Mark_Of[k]].Time, f.Range.Start);
        a.Delta = a.Other_Time - a.Reference_Time;
        if (f.Mark_Raw[k])
            a.Stretch = *f.Mark_Raw[k] - line.Mark_S[k];
        result.Anchors.push_back(a);
    }

    // The samples: the start, each record inside, each line, the end.
    const double end_time = Relative(line.Range.End, line.Range.Start);
    std::size_t hint_other = 0, hint_place = 0;
    const auto add_sample = [&](double s, double t, bool on_line, const TVec& place) {
        TDelta_Sample x{.Distance = s, .Reference_Time = t, .On_Line = on_line};
        const TSection_Start& section = m.Section_At(s);
        x.Lap = section.Lap;
        x.Sector = section.Sector;
        x.Mini_Sector = m.Mini_Sector_At(s);
        x.Other_Time = f.Time_At(s, line, hint_other);
        x.Delta = x.Other_Time - t;
        x.Uncertain = f.Stretch_At(s) != nullptr;
        x.Reference_Place = Array_Of(place);
        x.Other_Place = Array_Of(m.Other_Place(x.Other_Time, hint_place));
        result.Samples.push_back(x);
    };
    result.Samples.reserve(line.Points.size() + marks.size() + 1);
    add_sample(0, 0, line.Range.Start_Is_Line, m.Reference_Place(0));
    std::size_t next_mark = 0;
    while (next_mark < marks.size() && marks[next_mark].Time <= line.Range.Start)
        ++next_mark;
    for (std::size_t i = 0; i < line.Points.size(); ++i) {
        const double t = Relative(line.Points[i].Time, line.Range.Start);
        if (t <= 0)
            continue;
        while (next_mark < marks.size() && Relative(marks[next_mark].Time, line.Range.Start) <= t) {
            add_sample(line.Mark_S[next_mark], Relative(marks[next_mark].Time, line.Range.Start), true,
                       m.Reference_Place(line.Mark_S[next_mark]));
            ++next_mark;
        }
        if (t >= end_time)
            break;
        if (t == result.Samples.back().Reference_Time)
            continue;
        add_sample(line.S[i], t, false, Place_Of(line.Points[i]));
    }
    Slip_Rates(result.Samples, options.Slip_Smoothing);
    for (const TDelta_Sample& x : result.Samples) {
        m.Sample_S.push_back(x.Distance);
        m.Slip.push_back(x.Slip_Rate);
        m.Smoothed.push_back(x.Smoothed_Slip);
    }

    // Mini-sectors of each lap.
    for (const TLap_Span& lap : m.Laps) {
        std::size_t hint = 0, hint_reference = 0;
        double s0 = lap.From, t_ref0 = line.Time.Value(s0, hint_reference),
               t_oth0 = f.Time_At(s0, line, hint);
        for (int i = 1; i <= options.Mini_Sectors; ++i) {
            const double s1 = lap.From + (lap.To - lap.From) * i / options.Mini_Sectors;
            const double t_ref1 = line.Time.Value(s1, hint_reference), t_oth1 = f.Time_At(s1, line, hint);
            TMini_Sector piece{.Lap = lap.Lap, .Index = i, .From = s0, .To = s1};
            piece.Reference_Time = t_ref1 - t_ref0;
            piece.Other_Time = t_oth1 - t_oth0;
            piece.Loss = piece.Other_Time - piece.Reference_Time;
            for (const TStretch& u : f.Uncertain)
                piece.Uncertain = piece.Uncertain || (u.From < s1 && u.To > s0);
            result.Mini_Sectors.push_back(piece);
            s0 = s1, t_ref0 = t_ref1, t_oth0 = t_oth1;
        }
    }

    // Ideal laps on one lap's line: the compared lap, or the reference's fastest in a race (by its
    // header, the first of equals).
    int line_lap = options.Lap;
    if (race) {
        std::uint32_t fastest = 0xFFFFFFFFu;
        for (const int lap : line.Range.Laps) {
            const TRange r = Make_Range(reference_race, lap, TDelta_Role::Reference);
            if (r.End - r.Start < fastest) {
                fastest = r.End - r.Start;
                line_lap = lap;
            }
        }
    }
    result.Ideal_Line_Lap = line_lap;
    if (race) {
        const TLine lap_line =
            Make_Line(reference, Make_Range(reference_race, line_lap, TDelta_Role::Reference));
        result.Ideal_Laps =
            Ideal_Laps(lap_line, reference, reference_race, other, other_race, options.Mini_Sectors, options);
    } else {
        result.Ideal_Laps =
            Ideal_Laps(line, reference, reference_race, other, other_race, options.Mini_Sectors, options);
    }

    result.Losses = Find_Losses(result.Samples, m, options.Loss_Hysteresis);
    for (const TStretch& u : f.Uncertain)
        result.Uncertain.push_back({u.From, u.To});

    m.Line.Vertices = {};
    result.model_ = std::move(model);
    return result;
}

TTime_Delta Compute_Delta(const TGhost_Source& reference, const TGhost_Source& other,
                          const TDelta_Options& options) {
    return Compute_Delta(Build_Track(reference), reference.Race(), Build_Track(other), other.Race(), options);
}

TDelta_Sample TTime_Delta::At(double distance) const {
    const TDelta_Model& m = *model_;
    const double s = std::clamp(distance, 0.0, Length);
    TDelta_Sample x{.Distance = s};
    const TSection_Start& section = m.Section_At(s);
    x.Lap = section.Lap;
    x.Sector = section.Sector;
    x.Mini_Sector = m.Mini_Sector_At(s);
    x.Reference_Time = m.Line.Time.Value(s);
    std::size_t hint = 0;
    x.Other_Time = m.Other.Time_At(s, m.Line, hint);
    x.Delta = x.Other_Time - x.Reference_Time;
    x.Uncertain = m.Other.Stretch_At(s) != nullptr;
    x.Reference_Place = Array_Of(m.Reference_Place(s));
    x.Other_Place = Array_Of(m.Other_Place(x.Other_Time, hint = 0));
    const auto it = std::upper_bound(m.Sample_S.begin(), m.Sample_S.end(), s);
    const std::size_t j =
        it == m.Sample_S.begin() ? 0 : static_cast<std::size_t>(it - m.Sample_S.begin()) - 1;
    if (j + 1 < m.Sample_S.size() && m.Sample_S[j + 1] > m.Sample_S[j]) {
        const double u = (s - m.Sample_S[j]) / (m.Sample_S[j + 1] - m.Sample_S[j]);
        x.Slip_Rate = m.Slip[j] + (m.Slip[j + 1] - m.Slip[j]) * u;
        x.Smoothed_Slip = m.Smoothed[j] + (m.Smoothed[j + 1] - m.Smoothed[j]) * u;
    } else if (!m.Slip.empty()) {
        x.Slip_Rate = m.Slip[j];
        x.Smoothed_Slip = m.Smoothed[j];
    }
    return x;
}

double TTime_Delta::Distance_At(double reference_time) const {
    return std::clamp(model_->Line.Time.Inverse(reference_time), 0.0, Length);
}

std::string Loss_Text(const TDelta_Loss& loss) {
    char text[128];
    std::snprintf(text, sizeof text, "Lap %d, S%d, %.0f\u2013%.0f: %+.2f s", loss.Lap, loss.Sector,
                  loss.Lap_From, loss.Lap_To, loss.Loss);
    return text;
}

} // namespace trailscope
