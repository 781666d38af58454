#include "Delta.h"

#include "Delta_Drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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
// An ideal lap's piece driven in less than this share of the line's length is a cut.
constexpr double Shortest_Piece = 0.8;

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
    const bool close = Seconds_Text(a * Tick) == Seconds_Text(b * Tick);
    return {Seconds_Text(a * Tick, close ? 5 : 3), Seconds_Text(b * Tick, close ? 5 : 3)};
}

double Relative(std::uint32_t time, std::uint32_t start) {
    return (double(time) - double(start)) * Tick;
}

// A buffer written whole before it is read: not cleared first (on a large ghost, clearing costs
// as much as filling).
template <class T> using TBuffer = std::vector<T, TDefault_Init_Allocator<T>>;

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
TVec Unit(const TVec& a) {
    const double length = Norm(a);
    return length > 0 ? a * (1 / length) : TVec{};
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

// ---- Time against distance

// Time through knots of increasing distance, each knot's time that of a record: cubic Hermite
// within each run of moving records, slopes from the neighbours (exact for a constant
// acceleration) limited after Fritsch and Carlson so that time never runs back. Where the
// distance stands still (the car stopped) time jumps; the car's arrival, somewhere between the
// last moving record and the first standing one, is extrapolated at the speed it came with, its
// leaving likewise from the run after. At a stop's place the value is the time of leaving. A gap
// (records left out between two knots) is linear.
class TCurve {
  public:
    // Knot i at distance x[i] and the time of records[record[i]], or of records[i] when record is
    // empty; a gap after each knot listed in gaps.
    void Set(const TTrack_Point* records, std::uint32_t start, TBuffer<double> x,
             std::vector<std::uint32_t> record, const std::vector<std::size_t>& gaps);
    std::size_t Size() const { return x_.size(); }
    double X(std::size_t i) const { return x_[i]; }
    double Y(std::size_t i) const {
        return Relative(records_[record_.empty() ? i : record_[i]].Time, start_);
    }
    std::size_t Record(std::size_t i) const { return record_.empty() ? i : record_[i]; }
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
    double Secant(std::size_t i) const { return (Y(i + 1) - Y(i)) / (x_[i + 1] - x_[i]); }
    double Slope(std::size_t i) const { return m_[i]; }
    double Arrival_Slope(std::size_t i) const;
    double Departure_Slope(std::size_t i) const;
    double Left(std::size_t i) const;
    double Right(std::size_t i) const;
    double Interval_Value(std::size_t i, double x) const;
    double End_Slope(bool at_start) const;

    const TTrack_Point* records_ = nullptr;
    std::uint32_t start_ = 0;
    TBuffer<double> x_;
    std::vector<std::uint32_t> record_; // empty: knot i is record i
    std::vector<float> m_;              // float is ample: a slope's rounding moves time by nanoseconds
    std::vector<std::uint8_t> kind_;    // per interval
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

void TCurve::Set(const TTrack_Point* records, std::uint32_t start, TBuffer<double> x,
                 std::vector<std::uint32_t> record, const std::vector<std::size_t>& gaps) {
    records_ = records;
    start_ = start;
    x_ = std::move(x);
    record_ = std::move(record);
    const std::size_t n = x_.size();
    kind_.assign(n > 0 ? n - 1 : 0, Moving);
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (x_[i + 1] == x_[i])
            kind_[i] = Stop;
    for (const std::size_t g : gaps)
        kind_[g] = Gap;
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
        const double a = m[i] / d, b = m[i + 1] / d, r = a * a + b * b;
        if (r > 9) {
            const double t = 3 / std::sqrt(r);
            m[i] = static_cast<float>(t * a * d);
            m[i + 1] = static_cast<float>(t * b * d);
        }
    }
}

double TCurve::Arrival_Slope(std::size_t i) const {
    const double secant = Secant(i);
    const double m = i > 0 && Core(i - 1) ? std::min(Slope(i), secant) : secant;
    return m > 0 ? m : secant;
}

double TCurve::Departure_Slope(std::size_t i) const {
    const double secant = Secant(i);
    const double m = i + 2 < x_.size() && Core(i + 1) ? std::min(Slope(i + 1), secant) : secant;
    return m > 0 ? m : secant;
}

double TCurve::Left(std::size_t i) const {
    const std::uint8_t k = kind_[i];
    if ((k & Departure) && !(k & Arrival))
        return Y(i + 1) - Departure_Slope(i) * (x_[i + 1] - x_[i]);
    return Y(i);
}

double TCurve::Right(std::size_t i) const {
    const std::uint8_t k = kind_[i];
    if ((k & Arrival) && !(k & Departure))
        return Y(i) + Arrival_Slope(i) * (x_[i + 1] - x_[i]);
    return Y(i + 1);
}

double TCurve::Interval_Value(std::size_t i, double x) const {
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

double TCurve::End_Slope(bool at_start) const {
    const std::size_t i = at_start ? 0 : x_.size() - 2;
    if (!(x_[i + 1] > x_[i])) // a stop, or a gap where the car came back to where it left
        return 0;
    const double m = at_start ? Slope(0) : Slope(x_.size() - 1);
    return m > 0 ? m : Secant(i);
}

double TCurve::Value(double x, std::size_t& hint) const {
    const std::size_t n = x_.size();
    if (n == 0)
        return 0;
    if (n == 1)
        return Y(0);
    if (x < x_[0])
        return Y(0) + (x - x_[0]) * End_Slope(true);
    if (x >= x_[n - 1])
        return Y(n - 1) + (x - x_[n - 1]) * End_Slope(false);
    if (hint + 1 >= n || x_[hint] > x)
        hint = static_cast<std::size_t>(std::upper_bound(x_.begin(), x_.end(), x) - x_.begin()) - 1;
    else if (x_[hint + 1] <= x && x_[++hint + 1] <= x)
        // Beyond the next knot (a fresh hint of 0, a step over many records): a search from there
        // rather than a walk, so that no call costs the whole curve. x < x_[n - 1] keeps it inside.
        hint =
            static_cast<std::size_t>(std::upper_bound(x_.begin() + hint + 1, x_.end(), x) - x_.begin()) - 1;
    return Interval_Value(hint, x);
}

std::optional<std::size_t> TCurve::Interval_At_Time(double y) const {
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
    return lo - 1;
}

double TCurve::Inverse(double y) const {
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
        if (!(next > lo && next < hi))
            next = (lo + hi) / 2;
        if (std::abs(next - u) < 1e-15)
            break;
        u = next;
    }
    return x_[i] + u * h;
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

// The records around a range: the last at or before its start to the first at or after its end,
// with up to Margin more on either side, as [first, end).
std::pair<std::size_t, std::size_t> Records_Around(const TTrack& track, const TRange& range) {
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
    return {first, last + 1};
}

// ---- The reference

struct TLine {
    TRange Range;
    const TTrack_Point* Points = nullptr; // the records around the range
    std::size_t Count = 0;
    TCurve Time; // seconds since the range's start against the distance from its start's place
    double Length = 0;
    std::vector<double> Mark_S;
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

TLine Make_Line(const TTrack& track, const TRange& range) {
    const auto [first, end] = Records_Around(track, range);
    TLine line{.Range = range, .Points = track.Points.data() + first, .Count = end - first};
    TBuffer<double> s(line.Count);
    s[0] = 0;
    for (std::size_t i = 1; i < line.Count; ++i)
        s[i] = s[i - 1] + Norm(line.Place(i) - line.Place(i - 1));
    line.Time.Set(line.Points, range.Start, std::move(s), {}, {});
    const double start = line.Time.Inverse(0);
    line.Time.Shift(-start);
    line.Length = line.Time.Inverse(Relative(range.End, range.Start));
    for (const TMark& m : range.Marks)
        line.Mark_S.push_back(line.Time.Inverse(Relative(m.Time, range.Start)));
    std::size_t repeated = 0;
    for (std::size_t k = 1; k < line.Count; ++k)
        repeated += line.S(k) == line.S(k - 1);
    if (repeated > 0)
        for (std::size_t k = 0; k < line.Count; ++k)
            if (line.Vertices.empty() || line.S(k) > line.S(line.Vertices.back()))
                line.Vertices.push_back(static_cast<std::uint32_t>(k));
    line.Vertex_Count = line.Count - repeated;
    if (!(line.Length > 0) || line.Vertex_Count < 2)
        throw TDelta_Error(TDelta_Role::Reference,
                           "the reference ghost does not move in " + Range_Name(range.Lap));
    return line;
}

// ---- Matching a place to the line

// The line's segments in the cells of a plane grid, for a lookup over the whole line.
class TSegment_Grid {
  public:
    template <class Place> TSegment_Grid(std::size_t vertices, Place&& place, double reach) : reach_(reach) {
        double min_x = Infinity, max_x = -Infinity, min_y = Infinity, max_y = -Infinity;
        for (std::size_t v = 0; v < vertices; ++v) {
            const TVec p = place(v);
            min_x = std::min(min_x, p.X), max_x = std::max(max_x, p.X);
            min_y = std::min(min_y, p.Y), max_y = std::max(max_y, p.Y);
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
            for (std::size_t g = 0; g + 1 < vertices; ++g) {
                const TVec a = place(g), b = place(g + 1);
                const std::size_t c0 = Column(std::min(a.X, b.X)), c1 = Column(std::max(a.X, b.X)),
                                  r0 = Row(std::min(a.Y, b.Y)), r1 = Row(std::max(a.Y, b.Y));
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
// The tangent at a vertex is the mean of the directions to its neighbours.
class TMatcher {
  public:
    TMatcher(const TLine& line, double reach) : line_(line), reach_(reach), last_(line.Vertex_Count - 1) {}

    std::size_t Segment_At(double s) const {
        const std::size_t v = Last_Not_Above(last_ + 1, s, [&](std::size_t i) { return S(i); });
        return v > last_ ? 0 : std::min(v, last_ - 1);
    }

    TFoot Foot(const TVec& q, std::size_t g) const { return Foot(q, g, F(q, g), F(q, g + 1)); }
    // fa, fb: where q lies beyond the planes at the segment's ends.
    TFoot Foot(const TVec& q, std::size_t g, double fa, double fb) const {
        const TVec a = P(g), b = P(g + 1), ta = Tangent(g), tb = Tangent(g + 1);
        TVec foot;
        TFoot result{.Segment = g};
        if (g == 0 && fa < 0) { // before the line: along its first direction
            result.Progress = S(g) + fa;
            foot = a + ta * fa;
        } else if (g + 1 == last_ && fb >= 0) { // beyond it
            result.Progress = S(g + 1) + fb;
            foot = b + tb * fb;
        } else {
            const double u = fa < 0 ? 0 : fb >= 0 ? 1 : Root(q - a, b - a, ta, tb - ta, fa, fb);
            result.Progress = S(g) + u * (S(g + 1) - S(g));
            foot = Between(a, b, u);
        }
        result.Distance = Norm(q - foot);
        return result;
    }

    // On from segment g to the foot nearest along the line, within [lo, hi] of progress.
    TFoot Track(const TVec& q, std::size_t g, double lo, double hi) const {
        double fa = F(q, g), fb = F(q, g + 1);
        const std::size_t from = g;
        while (g + 1 < last_ && S(g + 1) <= hi && fb >= 0) {
            ++g;
            fa = fb;
            fb = F(q, g + 1);
        }
        const bool went_on = g != from; // then q lies beyond the plane at g: no way back
        while (!went_on && g > 0 && S(g) >= lo && fa < 0) {
            --g;
            fb = fa;
            fa = F(q, g);
        }
        return Foot(q, g, fa, fb);
    }

    // Over the whole line: the places within reach whose progress lies in [lo, hi], the one with
    // the least key(progress).
    template <class Key>
    std::optional<TFoot> Reacquire(const TVec& q, double lo, double hi, Key&& key) const {
        if (!grid_)
            grid_ = std::make_unique<TSegment_Grid>(
                last_ + 1, [&](std::size_t v) { return P(v); }, reach_);
        std::optional<TFoot> best;
        double best_key = Infinity;
        grid_->For_Near(q, [&](std::uint32_t g) {
            const TVec a = P(g), d = P(g + 1) - a;
            const double length2 = Dot(d, d);
            const double u = length2 > 0 ? std::clamp(Dot(q - a, d) / length2, 0.0, 1.0) : 0;
            const double distance = Norm(q - (a + d * u));
            const double progress = S(g) + u * (S(g + 1) - S(g));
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
    TVec P(std::size_t v) const { return line_.Place(line_.Vertex(v)); }
    double S(std::size_t v) const { return line_.S(line_.Vertex(v)); }
    // Matches in a row ask for the same few tangents: the last two are kept.
    TVec Tangent(std::size_t v) const {
        for (const auto& [vertex, tangent] : tangents_)
            if (vertex == v)
                return tangent;
        TVec t;
        if (v == 0) {
            t = Unit(P(1) - P(0));
        } else {
            const TVec before = Unit(P(v) - P(v - 1));
            if (v == last_) {
                t = before;
            } else {
                const TVec after = Unit(P(v + 1) - P(v)), sum = before + after;
                const double length = Norm(sum);
                t = length > 1e-9 ? sum * (1 / length) : after;
            }
        }
        tangents_[next_tangent_] = {v, t};
        next_tangent_ ^= 1;
        return t;
    }
    double F(const TVec& q, std::size_t v) const { return Dot(q - P(v), Tangent(v)); }

    // f(u) = (e - u d) . (ta + u turn), from f(0) >= 0 to f(1) < 0.
    static double Root(const TVec& e, const TVec& d, const TVec& ta, const TVec& turn, double fa, double fb) {
        const double c1 = Dot(e, turn) - Dot(d, ta), c2 = -Dot(d, turn);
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

    const TLine& line_;
    double reach_;
    std::size_t last_; // the last vertex
    mutable std::unique_ptr<TSegment_Grid> grid_;
    mutable std::array<std::pair<std::size_t, TVec>, 2> tangents_{{{SIZE_MAX, {}}, {SIZE_MAX, {}}}};
    mutable std::size_t next_tangent_ = 0;
};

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
    const TTrack_Point* Points = nullptr; // the records around the range
    std::size_t Count = 0;
    TCurve Time; // seconds since the range's start against the matched progress (trusted records)
    std::vector<std::pair<double, double>> Map; // (matched progress, line distance), both nondecreasing
    std::vector<TStretch> Uncertain;            // in line distance, in order, apart, within the range
    // Per mark of the line: the follower's mark of the same line, and where its header's time
    // was matched (none where the other was off the line then).
    std::vector<std::optional<std::size_t>> Mark_Of;
    std::vector<std::optional<double>> Mark_Raw;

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
    // Its place at a time since its start.
    TVec Place(double t, std::size_t& hint) const {
        const double at = double(Range.Start) + t / Tick;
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

TFollower Follow(const TLine& line, const TTrack& track, const TRange& range, bool race,
                 const TDelta_Options& o) {
    const auto [window_first, window_end] = Records_Around(track, range);
    TFollower f{
        .Range = range, .Points = track.Points.data() + window_first, .Count = window_end - window_first};
    const TTrack_Point* p = f.Points;
    const std::size_t n = f.Count;
    const TMatcher matcher(line, o.Off_Line);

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

    TBuffer<double> raw(n);
    TBuffer<float> distance(n);
    enum : std::uint8_t { Flagged = 1, Doubtful = 2 };
    std::vector<std::uint8_t> flags(n, 0);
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
    distance[first] = static_cast<float>(start.Distance);
    flags[first] = start.Distance > o.Off_Line ? Flagged : 0;

    // From there on in time, and back to the records before it, each match searched from the
    // last one near the line: direction +1 expects progress to grow, -1 to shrink.
    const auto walk = [&](int direction) {
        std::size_t g = start.Segment;
        double from = start.Progress, best = start.Progress, travel = 0;
        TVec last = Place_Of(p[first]), stall_place = last;
        double stall_progress = start.Progress;
        bool was_off = flags[first] != 0;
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
            distance[i] = static_cast<float>(foot.Distance);
            if (foot.Distance > o.Off_Line) {
                flags[i] = Flagged;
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
            flags[i] = doubtful ? Flagged : 0;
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

    // The records leading into and out of each flagged run, as long as they draw nearer to the
    // line, are doubtful too: a car leaving the line at an angle is already off its place.
    for (std::size_t i = 0; i < n; ++i)
        if (flags[i] & Flagged)
            flags[i] |= Doubtful;
    for (std::size_t a = 0; a < n;) {
        if (!(flags[a] & Flagged)) {
            ++a;
            continue;
        }
        std::size_t b = a;
        while (b + 1 < n && (flags[b + 1] & Flagged))
            ++b;
        if (a > 0) {
            std::size_t k = a - 1;
            while (k > 0 && distance[k - 1] < distance[k] &&
                   std::abs(raw[k - 1] - raw[a - 1]) <= o.Search_Ahead)
                --k;
            for (std::size_t j = k + 1; j < a; ++j)
                flags[j] |= Doubtful;
        }
        if (b + 1 < n) {
            std::size_t k = b + 1;
            while (k + 1 < n && distance[k + 1] < distance[k] &&
                   std::abs(raw[k + 1] - raw[b + 1]) <= o.Search_Ahead)
                ++k;
            for (std::size_t j = b + 1; j < k; ++j)
                flags[j] |= Doubtful;
        }
        a = b + 1;
    }

    // The trusted records, progress never running back; for each gap, the lowest place the car
    // went back to near the line meanwhile (it passed the places from there on more than once).
    std::vector<std::uint32_t> record; // stays empty when every record is trusted
    const bool all_trusted = std::none_of(flags.begin(), flags.end(), [](std::uint8_t x) { return x != 0; });
    std::vector<std::size_t> gaps;
    std::vector<double> lowest; // per gap
    std::size_t knots = 0;
    double progress = -Infinity, low = Infinity;
    bool leading = false, trailing = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (flags[i] & Doubtful) {
            if (distance[i] <= o.Off_Line)
                low = std::min(low, raw[i]);
            (knots == 0 ? leading : trailing) = true;
            continue;
        }
        if (trailing) {
            gaps.push_back(knots - 1);
            lowest.push_back(low);
        }
        trailing = false;
        low = Infinity;
        progress = std::max(progress, raw[i]);
        raw[knots++] = progress;
        if (!all_trusted)
            record.push_back(static_cast<std::uint32_t>(i));
    }
    raw.resize(knots);
    f.Time.Set(p, range.Start, std::move(raw), std::move(record), gaps);

    // Where the header puts the other at each line both have.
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
        return f.Time.Y(k) - line.Time.Value(f.To_Line(f.Time.X(k)));
    };
    if (knots == 0) {
        stretches.push_back({-Infinity, Infinity, Unknown, Unknown});
    } else {
        if (leading)
            stretches.push_back({-Infinity, f.To_Line(f.Time.X(0)), Unknown, delta_at_knot(0)});
        for (std::size_t j = 0; j < gaps.size(); ++j) {
            const std::size_t k = gaps[j];
            TStretch u{f.To_Line(f.Time.X(k)), f.To_Line(f.Time.X(k + 1)), delta_at_knot(k),
                       delta_at_knot(k + 1)};
            if (lowest[j] < f.Time.X(k)) {
                u.From = f.To_Line(lowest[j]);
                u.Delta_From = f.Time.Value(lowest[j]) - line.Time.Value(u.From);
            }
            stretches.push_back(u);
        }
        if (trailing)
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
    std::shared_ptr<const TTrack> Reference_Track, Other_Track; // the records the line and the other use
    TLine Line;
    TFollower Other;
    std::vector<TSection_Start> Sections;
    std::vector<TLap_Span> Laps;
    int Mini_Sectors = 1;
    double Slip_Smoothing = 1;
    // The samples: a knot of the line's curve, or a line (Mark_Sample + its mark), or the start;
    // and Delta there.
    static constexpr std::uint32_t Mark_Sample = 0x80000000u, Start_Sample = 0xFFFFFFFFu;
    std::vector<std::uint32_t> Sample_Of;
    std::vector<double> Sample_Delta;
    std::vector<float> Sample_Smoothed; // the smoothed slip rate, for colouring

    double Sample_S(std::size_t i) const {
        const std::uint32_t k = Sample_Of[i];
        return k == Start_Sample ? 0 : k & Mark_Sample ? Line.Mark_S[k & ~Mark_Sample] : Line.S(k);
    }
    double Sample_Time(std::size_t i) const {
        const std::uint32_t k = Sample_Of[i];
        return k == Start_Sample ? 0
               : k & Mark_Sample ? Relative(Line.Range.Marks[k & ~Mark_Sample].Time, Line.Range.Start)
                                 : Line.Time.Y(k);
    }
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
    // Delta along s, linear between samples (at a distance of several, the last).
    double Delta_Between_Samples(double s) const {
        const std::size_t n = Sample_Of.size();
        const std::size_t j = Last_Not_Above(n, s, [&](std::size_t i) { return Sample_S(i); });
        if (j == n)
            return Sample_Delta.front();
        if (j + 1 == n)
            return Sample_Delta.back();
        const double a = Sample_S(j), b = Sample_S(j + 1);
        return Sample_Delta[j] + (Sample_Delta[j + 1] - Sample_Delta[j]) * (s - a) / (b - a);
    }
    // dDelta/ds at sample i from the samples at the distances before and after its own.
    double Slip_Rate(std::size_t i) const {
        const std::size_t n = Sample_Of.size();
        const double s = Sample_S(i);
        std::size_t a = i, b = i;
        while (a > 0 && Sample_S(a) == s)
            --a;
        while (b + 1 < n && Sample_S(b) == s)
            ++b;
        const double sa = Sample_S(a), sb = Sample_S(b);
        return sb > sa ? 100 * (Sample_Delta[b] - Sample_Delta[a]) / (sb - sa) : 0;
    }
    // The rise of Delta across the smoothing window over its width.
    double Smoothed_Slip(double s) const {
        const double a = std::max(0.0, s - Slip_Smoothing / 2),
                     b = std::min(Line.Length, s + Slip_Smoothing / 2);
        return b > a ? 100 * (Delta_Between_Samples(b) - Delta_Between_Samples(a)) / (b - a) : 0;
    }
    // The same at every sample, walking the window's ends along.
    void Smooth() {
        const std::size_t n = Sample_Of.size();
        Sample_Smoothed.resize(n);
        std::size_t lo = 0, hi = 0;
        const auto delta_at = [&](double s, std::size_t& j) {
            while (j + 1 < n && Sample_S(j + 1) <= s)
                ++j;
            if (j + 1 == n || Sample_S(j) > s)
                return Sample_Delta[j];
            const double a = Sample_S(j), b = Sample_S(j + 1);
            return Sample_Delta[j] + (Sample_Delta[j + 1] - Sample_Delta[j]) * (s - a) / (b - a);
        };
        for (std::size_t i = 0; i < n; ++i) {
            const double s = Sample_S(i);
            const double a = std::max(0.0, s - Slip_Smoothing / 2),
                         b = std::min(Line.Length, s + Slip_Smoothing / 2);
            const double da = delta_at(a, lo), db = delta_at(b, hi);
            Sample_Smoothed[i] = static_cast<float>(b > a ? 100 * (db - da) / (b - a) : 0);
        }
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

// Rises of Delta that fall back less than the hysteresis on the way: the other's losses.
std::vector<TDelta_Loss> Find_Losses(const TDelta_Model& model, double hysteresis) {
    const std::vector<double>& delta = model.Sample_Delta;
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
        TDelta_Loss loss{.From = model.Sample_S(from),
                         .To = model.Sample_S(std::max(to, from)),
                         .Loss = delta[hi] - delta[lo]};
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
        loss.Lap_To = loss.To - lap.From;
        for (const TStretch& u : model.Other.Uncertain)
            loss.Uncertain = loss.Uncertain || (u.From < loss.To && u.To > loss.From);
        losses.push_back(loss);
    };
    bool rising = false;
    std::size_t lo = 0, hi = 0;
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
    if (rising)
        emit(lo, hi);
    std::stable_sort(losses.begin(), losses.end(),
                     [](const TDelta_Loss& a, const TDelta_Loss& b) { return a.Loss > b.Loss; });
    if (losses.size() > Loss_Count)
        losses.resize(Loss_Count);
    return losses;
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

TLap_Pieces Cross_Cuts(const TTrack& track, const TRange& lap, const std::vector<TCut>& cuts, double reach) {
    const auto [first, end] = Records_Around(track, lap);
    const TTrack_Point* p = track.Points.data();
    const std::size_t n = cuts.size();
    TLap_Pieces pieces{std::vector<std::optional<double>>(n), std::vector<std::optional<double>>(n - 1)};
    pieces.Times.front() = 0;
    pieces.Times.back() = Relative(lap.End, lap.Start);
    std::size_t from = first;
    while (from + 1 < end && p[from + 1].Time <= lap.Start)
        ++from;
    double path_at_from = 0;        // the car's path from the lap's start record to record from
    std::vector<double> path(n, 0); // at each cut crossed
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const TCut& cut = cuts[i];
        const auto f = [&](std::size_t j) { return Dot(Place_Of(p[j]) - cut.Place, cut.Normal); };
        double path_here = path_at_from, fa = f(from);
        for (std::size_t j = from; j + 1 < end && p[j].Time <= lap.End; ++j) {
            const double fb = f(j + 1);
            const double step = Norm(Place_Of(p[j + 1]) - Place_Of(p[j]));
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
                        t[m] = Relative(p[k].Time, lap.Start);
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
                    double lo = Relative(p[j].Time, lap.Start), hi = Relative(p[j + 1].Time, lap.Start);
                    double guess = lo + u * (hi - lo);
                    if (distinct && at_time(lo) < 0 && at_time(hi) >= 0)
                        for (int iteration = 0; iteration < 50 && hi - lo > 1e-9; ++iteration) {
                            guess = (lo + hi) / 2;
                            (at_time(guess) < 0 ? lo : hi) = guess;
                        }
                    pieces.Times[i] = guess;
                    path[i] = path_here + u * step;
                    from = j;
                    path_at_from = path_here;
                    break;
                }
            }
            fa = fb;
            path_here += step;
        }
    }
    path.back() = path_at_from;
    for (std::size_t j = from; j + 1 < end && p[j].Time < lap.End; ++j)
        path.back() += Norm(Place_Of(p[j + 1]) - Place_Of(p[j]));
    // A piece much shorter than the line's own is a cut across, not a lap.
    for (std::size_t i = 1; i < n; ++i)
        if (pieces.Times[i - 1] && pieces.Times[i] &&
            path[i] - path[i - 1] >= Shortest_Piece * (cuts[i].S - cuts[i - 1].S))
            pieces.Piece[i - 1] = *pieces.Times[i] - *pieces.Times[i - 1];
    return pieces;
}

std::vector<TIdeal_Lap> Ideal_Laps(const TLine& line, double from, double to, const TTrack& reference,
                                   const TGhost_Race& reference_race, const TTrack& other,
                                   const TGhost_Race& other_race, int count, double reach) {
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
                    {role, lap, Cross_Cuts(track, Make_Range(race, lap, role), cuts, reach)});
            } catch (const TDelta_Error&) {
            }
        }
    }
    std::vector<TIdeal_Lap> ideal;
    for (const auto whose : {TIdeal_Lap::Reference, TIdeal_Lap::Other, TIdeal_Lap::Both}) {
        TIdeal_Lap lap{.Whose = whose};
        for (std::size_t i = 1; i < cuts.size(); ++i) {
            std::optional<TIdeal_Lap::TPiece> best;
            for (const TCandidate& c : candidates) {
                const bool mine = whose == TIdeal_Lap::Both ||
                                  (whose == TIdeal_Lap::Reference) == (c.Ghost == TDelta_Role::Reference);
                const std::optional<double>& t = c.Pieces.Piece[i - 1];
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

void Compute(const TTrack& reference, const TGhost_Race& reference_race, const TTrack& other,
             const TGhost_Race& other_race, const TDelta_Options& options, TDelta_Model& m,
             TTime_Delta& result) {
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

    m.Line = Make_Line(reference, reference_range);
    m.Other = Follow(m.Line, other, other_range, race, options);
    m.Mini_Sectors = options.Mini_Sectors;
    m.Slip_Smoothing = options.Slip_Smoothing;
    const TLine& line = m.Line;
    const TFollower& f = m.Other;
    Lay_Out(m);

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

    // The samples: the start, each record inside, each line, the end; Delta at each.
    const double end_time = Relative(line.Range.End, line.Range.Start);
    std::size_t hint = 0;
    const auto add_sample = [&](std::uint32_t of, double s, double t) {
        m.Sample_Of.push_back(of);
        m.Sample_Delta.push_back(f.Time_At(s, line, hint) - t);
    };
    m.Sample_Of.reserve(line.Count + marks.size() + 1);
    m.Sample_Delta.reserve(line.Count + marks.size() + 1);
    add_sample(TDelta_Model::Start_Sample, 0, 0);
    std::size_t next_mark = 0;
    while (next_mark < marks.size() && marks[next_mark].Time <= line.Range.Start)
        ++next_mark;
    for (std::size_t i = 0; i < line.Count; ++i) {
        const double t = line.Time.Y(i);
        if (t <= 0)
            continue;
        while (next_mark < marks.size() && Relative(marks[next_mark].Time, line.Range.Start) <= t) {
            add_sample(TDelta_Model::Mark_Sample | static_cast<std::uint32_t>(next_mark),
                       line.Mark_S[next_mark], Relative(marks[next_mark].Time, line.Range.Start));
            ++next_mark;
        }
        if (t >= end_time)
            break;
        if (t == m.Sample_Time(m.Sample_Of.size() - 1))
            continue;
        add_sample(static_cast<std::uint32_t>(i), line.S(i), t);
    }

    m.Smooth();

    // Mini-sectors of each lap.
    for (const TLap_Span& lap : m.Laps) {
        std::size_t hint_other = 0, hint_reference = 0;
        double s0 = lap.From, t_ref0 = line.Time.Value(s0, hint_reference),
               t_oth0 = f.Time_At(s0, line, hint_other);
        for (int i = 1; i <= options.Mini_Sectors; ++i) {
            const double s1 = lap.From + (lap.To - lap.From) * i / options.Mini_Sectors;
            const double t_ref1 = line.Time.Value(s1, hint_reference),
                         t_oth1 = f.Time_At(s1, line, hint_other);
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

    // Ideal laps across one lap of the line: the compared lap, or the reference's fastest in a
    // race (by its header, the first of equals).
    const TLap_Span* ideal_line = &m.Laps.front();
    if (race) {
        std::uint32_t fastest = 0xFFFFFFFFu;
        for (const TLap_Span& lap : m.Laps) {
            const TRange r = Make_Range(reference_race, lap.Lap, TDelta_Role::Reference);
            if (r.End - r.Start < fastest) {
                fastest = r.End - r.Start;
                ideal_line = &lap;
            }
        }
    }
    result.Ideal_Line_Lap = ideal_line->Lap;
    result.Ideal_Laps = Ideal_Laps(line, ideal_line->From, ideal_line->To, reference, reference_race, other,
                                   other_race, options.Mini_Sectors, options.Off_Line);

    result.Losses = Find_Losses(m, options.Loss_Hysteresis);
    for (const TStretch& u : f.Uncertain)
        result.Uncertain.push_back({u.From, u.To});

    m.Line.Vertices = {};
}

} // namespace

TTime_Delta Compute_Delta(std::shared_ptr<const TTrack> reference, const TGhost_Race& reference_race,
                          std::shared_ptr<const TTrack> other, const TGhost_Race& other_race,
                          const TDelta_Options& options) {
    auto model = std::make_shared<TDelta_Model>();
    model->Reference_Track = std::move(reference);
    model->Other_Track = std::move(other);
    TTime_Delta result;
    Compute(*model->Reference_Track, reference_race, *model->Other_Track, other_race, options, *model,
            result);
    result.model_ = std::move(model);
    return result;
}

TTime_Delta Compute_Delta(const TGhost_Source& reference, const TGhost_Source& other,
                          const TDelta_Options& options) {
    return Compute_Delta(std::make_shared<const TTrack>(Build_Track(reference)), reference.Race(),
                         std::make_shared<const TTrack>(Build_Track(other)), other.Race(), options);
}

std::size_t TTime_Delta::Sample_Count() const {
    return model_->Sample_Of.size();
}

TDelta_Sample TTime_Delta::Sample(std::size_t index) const {
    const TDelta_Model& m = *model_;
    const std::uint32_t of = m.Sample_Of[index];
    TDelta_Sample x{.Distance = m.Sample_S(index), .Reference_Time = m.Sample_Time(index)};
    const TSection_Start& section = m.Section_At(x.Distance);
    x.Lap = section.Lap;
    x.Sector = section.Sector;
    x.Mini_Sector = m.Mini_Sector_At(x.Distance);
    x.Delta = m.Sample_Delta[index];
    x.Other_Time = x.Reference_Time + x.Delta;
    x.Slip_Rate = m.Slip_Rate(index);
    x.Smoothed_Slip = m.Sample_Smoothed[index];
    x.Uncertain = m.Other.Stretch_At(x.Distance) != nullptr;
    x.On_Line = of & TDelta_Model::Mark_Sample
                    ? of != TDelta_Model::Start_Sample || m.Line.Range.Start_Is_Line
                    : false;
    x.Reference_Place =
        Array_Of(of & TDelta_Model::Mark_Sample ? m.Line.Place_At(x.Distance) : m.Line.Place(of));
    std::size_t hint = 0;
    x.Other_Place = Array_Of(m.Other.Place(x.Other_Time, hint));
    return x;
}

std::vector<TDelta_Sample> TTime_Delta::Samples() const {
    std::vector<TDelta_Sample> all;
    all.reserve(Sample_Count());
    for (std::size_t i = 0; i < Sample_Count(); ++i)
        all.push_back(Sample(i));
    return all;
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
    x.Reference_Place = Array_Of(m.Line.Place_At(s));
    hint = 0;
    x.Other_Place = Array_Of(m.Other.Place(x.Other_Time, hint));
    // The slip rate between the samples around, as they give it.
    const std::size_t n = m.Sample_Of.size();
    const std::size_t j = Last_Not_Above(n, s, [&](std::size_t i) { return m.Sample_S(i); });
    if (j == n || j + 1 == n || m.Sample_S(j) == s) {
        x.Slip_Rate = m.Slip_Rate(j == n ? 0 : j);
    } else {
        const double u = (s - m.Sample_S(j)) / (m.Sample_S(j + 1) - m.Sample_S(j));
        x.Slip_Rate = m.Slip_Rate(j) + (m.Slip_Rate(j + 1) - m.Slip_Rate(j)) * u;
    }
    x.Smoothed_Slip = m.Smoothed_Slip(s);
    return x;
}

double TTime_Delta::Distance_At(double reference_time) const {
    return std::clamp(model_->Line.Time.Inverse(reference_time), 0.0, Length);
}

std::string Loss_Text(const TDelta_Loss& loss) {
    char sectors[64];
    if (loss.To_Lap != loss.Lap)
        std::snprintf(sectors, sizeof sectors, "S%d to lap %d S%d", loss.Sector, loss.To_Lap, loss.To_Sector);
    else if (loss.To_Sector != loss.Sector)
        std::snprintf(sectors, sizeof sectors, "S%d\u2013S%d", loss.Sector, loss.To_Sector);
    else
        std::snprintf(sectors, sizeof sectors, "S%d", loss.Sector);
    char text[160];
    std::snprintf(text, sizeof text, "Lap %d, %s, %.0f\u2013%.0f: ", loss.Lap, sectors, loss.Lap_From,
                  loss.Lap_To);
    return text + Seconds_Delta_Text(loss.Loss) + " s"; // rounded as every delta shown
}

} // namespace trailscope
