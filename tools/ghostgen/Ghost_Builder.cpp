#include "Ghost_Builder.h"

#include "Course.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>
#include <tuple>

namespace ghostgen {

namespace {

void Put_Dword(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put_Name(std::vector<std::uint8_t>& b, std::size_t at, const std::string& name) {
    for (std::size_t i = 0; i < 8; ++i)
        b[at + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0;
}

} // namespace

std::vector<std::uint8_t> Build_Ghost(const TGhost_Plan& plan) {
    constexpr std::size_t header = 316;
    std::vector<std::uint8_t> seq(header + 64 * plan.Records.size());
    std::mt19937 noise(plan.Noise_Seed);
    for (auto& byte : seq)
        byte = static_cast<std::uint8_t>(noise());

    Put_Dword(seq, 72, plan.Total_Ghost);
    Put_Dword(seq, 104, plan.Total_Race);
    Put_Dword(seq, 108, plan.Before_Race);
    for (std::size_t lap = 0; lap < 3; ++lap) {
        Put_Dword(seq, 112 + 4 * lap, plan.Laps[lap]);
        for (std::size_t sector = 0; sector < 4; ++sector)
            Put_Dword(seq, 124 + 16 * lap + 4 * sector, plan.Sectors[lap][sector]);
    }
    Put_Name(seq, 196, plan.Car);
    Put_Name(seq, 232, plan.Pilot);
    // Offset and mask of Accelerate, Brakes, Grip, Handling, Speed.
    constexpr std::array<std::pair<std::size_t, std::uint8_t>, 5> parameters = {
        {{294, 0x1E}, {293, 0xE0}, {290, 0x7C}, {292, 0x3A}, {291, 0xBD}}};
    for (std::size_t i = 0; i < 5; ++i)
        seq[parameters[i].first] = plan.Parameters[i] ^ parameters[i].second;

    for (std::size_t r = 0; r < plan.Records.size(); ++r) {
        const std::size_t at = header + 64 * r;
        const TRecord& rec = plan.Records[r];
        Put_Dword(seq, at, rec.Time);
        Put_Dword(seq, at + 28, static_cast<std::uint32_t>(rec.X));
        Put_Dword(seq, at + 32, static_cast<std::uint32_t>(rec.Y));
        Put_Dword(seq, at + 36, static_cast<std::uint32_t>(rec.Z));
    }

    // A .GHT ghost is a .SEQ ghost behind 28 more bytes.
    const std::size_t shift = plan.Ght ? 28 : 0;
    std::vector<std::uint8_t> file(shift + seq.size() + plan.Trailing.size());
    for (std::size_t i = 0; i < shift; ++i)
        file[i] = static_cast<std::uint8_t>(noise());
    std::copy(seq.begin(), seq.end(), file.begin() + std::ptrdiff_t(shift));
    std::copy(plan.Trailing.begin(), plan.Trailing.end(), file.begin() + std::ptrdiff_t(shift + seq.size()));
    if (plan.Truncate_To && *plan.Truncate_To < file.size())
        file.resize(*plan.Truncate_To);
    return file;
}

std::uint32_t Seconds(double s) {
    return static_cast<std::uint32_t>(std::llround(s * 65536.0));
}
std::int32_t Units(double u) {
    return static_cast<std::int32_t>(std::llround(u * 65536.0));
}

TGhost_Plan Lap7_Ghost() {
    TGhost_Plan g;
    g.Before_Race = 98304;
    for (std::size_t lap = 0; lap < 3; ++lap) {
        g.Sectors[lap] = {131072, 131072, 131072, 0};
        g.Laps[lap] = 3 * 131072;
    }
    g.Total_Race = 9 * 131072;
    g.Total_Ghost = g.Total_Race + g.Before_Race + 65536;
    g.Car = "Velox";
    g.Pilot = "Ann";
    g.Parameters = {7, 6, 8, 5, 9};
    g.Records = {{32768, 688128, -147456, 0},
                 {65536, 720896, -131073, 8192},
                 {131072, 835584, -98304, 16384},
                 {196608, 917504, -65536, 32768}};
    return g;
}

TGhost_Plan Lap7_Rival() {
    TGhost_Plan g = Lap7_Ghost();
    g.Pilot = "Bob";
    g.Sectors[0] = {98304, 147456, 131072, 0};
    g.Sectors[1] = {131072, 131072, 131072, 32768};
    g.Sectors[2] = {131072, Seconds(1.99), 131072, 0};
    g.Total_Race = 0;
    for (std::size_t lap = 0; lap < 3; ++lap) {
        g.Laps[lap] = g.Sectors[lap][0] + g.Sectors[lap][1] + g.Sectors[lap][2] + g.Sectors[lap][3];
        g.Total_Race += g.Laps[lap];
    }
    return g;
}

TGhost_Plan Odd_Ghost() {
    TGhost_Plan g = Lap7_Ghost();
    g.Pilot = "A\x1B[2J\rB";
    g.Laps[0] = g.Laps[2] = 0;
    g.Sectors[2][3] = Seconds(0.25);
    return g;
}

TGhost_Plan Cut_Ghost() {
    TGhost_Plan g = Lap7_Ghost();
    g.Truncate_To = 294;
    return g;
}

namespace {

// The demo circuit: a rounded rectangle of about 2.9 km with straights, a tight hairpin pushed
// into the back straight, a fast sweep and a chicane, sampled finely along its length.
struct TCircuit {
    std::vector<double> X, Y, Distance, Curvature_Speed; // per sample; the speed its bends allow
    double Length = 0;
};

TCircuit Make_Circuit() {
    constexpr int Samples = 12000;
    TCircuit c;
    for (int i = 0; i < Samples; ++i) {
        const double t = 2 * std::numbers::pi * i / Samples;
        const double ct = std::cos(t), st = std::sin(t);
        double x = 560 * std::copysign(std::pow(std::abs(ct), 0.45), ct);
        double y = 260 * std::copysign(std::pow(std::abs(st), 0.45), st);
        if (y > 0) // the hairpin, pushed into the back straight
            y -= 170 * std::exp(-std::pow((x - 120) / 45, 2));
        if (y < 0) // the chicane on the main straight
            y += 14 * std::sin((x + 150) / 30) * std::exp(-std::pow((x + 150) / 45, 2));
        x += 40 * std::sin(t + 0.7); // a fast sweep instead of a square corner
        c.X.push_back(x);
        c.Y.push_back(y);
    }
    c.Distance.assign(Samples + 1, 0);
    for (int i = 1; i <= Samples; ++i)
        c.Distance[i] =
            c.Distance[i - 1] + std::hypot(c.X[i % Samples] - c.X[i - 1], c.Y[i % Samples] - c.Y[i - 1]);
    c.Length = c.Distance[Samples];
    // The speed a bend allows: sqrt(grip * radius), the radius from three points a few metres apart.
    constexpr int Span = 20;
    for (int i = 0; i < Samples; ++i) {
        const int a = (i + Samples - Span) % Samples, b = (i + Span) % Samples;
        const double ax = c.X[a] - c.X[i], ay = c.Y[a] - c.Y[i], bx = c.X[b] - c.X[i], by = c.Y[b] - c.Y[i];
        const double cross = std::abs(ax * by - ay * bx);
        const double radius = cross < 1e-9 ? 1e9
                                           : std::hypot(ax, ay) * std::hypot(bx, by) *
                                                 std::hypot(bx - ax, by - ay) / (2 * cross);
        c.Curvature_Speed.push_back(std::sqrt(24.0 * radius));
    }
    return c;
}

// How one driver takes the circuit on one lap: how hard in each sector, and a line a little off
// the middle.
struct TLap_Style {
    std::array<double, 3> Pace; // share of the grip and top speed used in each sector
    double Line_Offset;         // metres to the side of the middle, varying along the lap
};

// The speed along the lap: what the bends allow, reached by accelerating out of each bend and
// braking into the next (forward and backward passes over the samples).
std::vector<double> Speed_Profile(const TCircuit& c, const TLap_Style& style) {
    const std::size_t n = c.Curvature_Speed.size();
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double pace =
            style.Pace[std::min<std::size_t>(2, static_cast<std::size_t>(3 * c.Distance[i] / c.Length))];
        v[i] = std::min(78.0 * pace, c.Curvature_Speed[i] * pace);
    }
    for (int pass = 0; pass < 2; ++pass) { // twice, so that the lap's end meets its start
        for (std::size_t k = 1; k <= n; ++k) {
            const std::size_t i = k % n, before = k - 1;
            const double ds = c.Distance[k] - c.Distance[before];
            v[i] = std::min(v[i], std::sqrt(v[before] * v[before] + 2 * 7.0 * ds));
        }
        for (std::size_t k = n; k-- > 0;) {
            const std::size_t after = (k + 1) % n;
            const double ds = c.Distance[k + 1] - c.Distance[k];
            v[k] = std::min(v[k], std::sqrt(v[after] * v[after] + 2 * 22.0 * ds));
        }
    }
    return v;
}

// Three laps of the circuit by a driver of three lap styles, sampled ten times a second, with a
// few seconds on the grid before the start and after the finish. The header's times are those of
// the simulation, so that the section table cuts the records where the car crossed each line.
TGhost_Plan Drive(const std::string& pilot, const std::array<TLap_Style, 3>& laps) {
    const TCircuit c = Make_Circuit();
    const std::size_t n = c.X.size();
    TGhost_Plan g;
    g.Car = "Corsa";
    g.Pilot = pilot;
    g.Parameters = {7, 6, 8, 5, 9};
    const double grid = 3.4, after = 4.0, step = 0.1;

    // The car's place at a distance along the lap, moved sideways by the lap's line.
    const auto place = [&](double distance, double offset) {
        distance = std::fmod(std::fmod(distance, c.Length) + c.Length, c.Length);
        const auto it = std::upper_bound(c.Distance.begin(), c.Distance.end(), distance);
        const std::size_t i = static_cast<std::size_t>(it - c.Distance.begin()) - 1;
        const double f = (distance - c.Distance[i]) / (c.Distance[i + 1] - c.Distance[i]);
        const std::size_t j = (i + 1) % n;
        const double dx = c.X[j] - c.X[i], dy = c.Y[j] - c.Y[i], d = std::hypot(dx, dy);
        const double side = offset * std::sin(2 * std::numbers::pi * 3 * distance / c.Length);
        return std::array<double, 3>{c.X[i] + f * dx - side * dy / d, c.Y[i] + f * dy + side * dx / d,
                                     12 + 6 * std::sin(2 * std::numbers::pi * distance / c.Length)};
    };

    // Distance against time, lap by lap, at a fine step; the moments each sector line is crossed.
    struct TSample {
        double Time, Distance;
        int Lap;
    };
    std::vector<TSample> path;
    std::vector<double> crossings; // the start, then the end of every sector
    double time = grid, distance = 0;
    crossings.push_back(time);
    for (int lap = 0; lap < 3; ++lap) {
        const std::vector<double> v = Speed_Profile(c, laps[lap]);
        for (int sector = 1; sector <= 3; ++sector) {
            const double line = c.Length * (lap + sector / 3.0);
            while (distance < line) {
                const auto it =
                    std::upper_bound(c.Distance.begin(), c.Distance.end(), std::fmod(distance, c.Length));
                const double speed = v[static_cast<std::size_t>(it - c.Distance.begin() - 1) % n];
                const double dt = std::min(0.005, (line - distance) / speed);
                path.push_back({time, distance, lap});
                distance += speed * dt;
                time += dt;
                if (line - distance < 1e-9)
                    distance = line;
            }
            crossings.push_back(time);
        }
    }
    path.push_back({time, distance, 2});

    g.Before_Race = Seconds(grid);
    std::uint32_t race = 0;
    for (std::size_t lap = 0; lap < 3; ++lap) {
        std::uint32_t lap_time = 0;
        for (std::size_t s = 0; s < 3; ++s) {
            // Each sector ends where the stored times say, so that rounding never adds up.
            const std::uint32_t end = Seconds(crossings[3 * lap + s + 1] - grid);
            g.Sectors[lap][s] = end - race - lap_time;
            lap_time += g.Sectors[lap][s];
        }
        g.Laps[lap] = lap_time;
        race += lap_time;
    }
    g.Total_Race = race;
    const double finish = time;
    g.Total_Ghost = Seconds(finish + after);

    std::size_t at = 0;
    for (int i = 0;; ++i) {
        const double t = i * step;
        if (t > finish + after)
            break;
        double d;
        int lap = 0;
        if (t < grid) {
            d = -12 * (grid - t) / grid; // creeping to the line
        } else if (t <= finish) {
            while (at + 1 < path.size() && path[at + 1].Time <= t)
                ++at;
            const TSample& a = path[at];
            const TSample& b = path[std::min(at + 1, path.size() - 1)];
            d = b.Time > a.Time ? a.Distance + (b.Distance - a.Distance) * (t - a.Time) / (b.Time - a.Time)
                                : a.Distance;
            lap = a.Lap;
        } else {
            const double s = t - finish; // coasting down from racing speed after the finish
            d = distance + 30 * s - 3.5 * s * s;
            lap = 2;
        }
        const auto p = place(d, laps[lap].Line_Offset);
        g.Records.push_back({Seconds(t), Units(p[0]), Units(p[1]), Units(p[2])});
    }
    return g;
}

} // namespace

TGhost_Plan Demo_Ghost() {
    return Drive("Ann",
                 {{{{{0.97, 0.96, 0.98}}, 1.5}, {{{0.99, 0.98, 0.99}}, -1.0}, {{{0.98, 0.99, 0.97}}, 0.8}}});
}

TGhost_Plan Demo_Glitched() {
    TGhost_Plan plan = Demo_Ghost();
    plan.Records.at(700).X = INT32_MIN;
    plan.Records.at(700).Y = INT32_MAX;
    plan.Records.at(700).Z = INT32_MIN;
    plan.Records.back().Time = 0xFFFFFFFF;
    return plan;
}

TGhost_Plan Demo_Rival() {
    return Drive("Bob",
                 {{{{{0.95, 0.97, 0.99}}, -2.0}, {{{0.97, 0.99, 1.0}}, 1.2}, {{{0.96, 1.0, 0.98}}, -0.6}}});
}

TGhost_Plan Demo_Third() {
    return Drive("Carl",
                 {{{{{0.96, 0.95, 0.99}}, 0.5}, {{{0.98, 0.97, 0.98}}, -1.5}, {{{0.97, 0.98, 0.99}}, 1.0}}});
}

TGhost_Plan Demo_Fourth() {
    return Drive("Dana",
                 {{{{{0.98, 0.98, 0.96}}, -1.0}, {{{0.96, 1.0, 0.97}}, 0.6}, {{{0.99, 0.96, 0.98}}, -0.3}}});
}

TGhost_Plan Large_Ghost(std::size_t records) {
    TGhost_Plan g;
    g.Car = "Bench";
    g.Pilot = "Bot";
    // 20 records a second, or more where that many would run the 16.16 clock past its 65536 s:
    // the whole ghost spans at most Large_Span, so that its rival's, one per cent slower, fits too.
    const double rate = std::max(20.0, double(std::max<std::size_t>(records, 1)) / Large_Span);
    if (rate > 65536)
        throw std::length_error("more than " + std::to_string(std::llround(Large_Span * 65536)) +
                                " records would share their times");
    // Three laps between a second after the first record and a second before the last, so that
    // the records hold the whole race.
    const double lap = std::max(double(records) / rate - 2, 0.0) / 3;
    g.Before_Race = Seconds(1);
    for (std::size_t l = 0; l < 3; ++l) {
        g.Laps[l] = Seconds(lap);
        for (std::size_t s = 0; s < 4; ++s)
            g.Sectors[l][s] = Seconds(lap / 4);
    }
    g.Total_Race = Seconds(3 * lap);
    g.Total_Ghost = Seconds(double(records) / rate);
    g.Records.reserve(records);
    for (std::size_t i = 0; i < records; ++i) {
        const double a = 2 * std::numbers::pi * 3 * double(i) / double(records);
        g.Records.push_back({Seconds(double(i) / rate), Units(2500 * std::cos(a) + 31.7 * std::sin(17 * a)),
                             Units(1800 * std::sin(a)), Units(40 + 8 * std::cos(5 * a))});
    }
    return g;
}

TGhost_Plan Large_Rival(std::size_t records) {
    TGhost_Plan g = Large_Ghost(records);
    g.Pilot = "Rival";
    // One per cent slower everywhere, a unit and a half to the side: every line and split moves.
    const auto slower = [](std::uint32_t t) { return static_cast<std::uint32_t>(std::llround(t * 1.01)); };
    g.Before_Race = slower(g.Before_Race);
    for (std::size_t l = 0; l < 3; ++l) {
        g.Laps[l] = slower(g.Laps[l]);
        for (auto& sector : g.Sectors[l])
            sector = slower(sector);
    }
    g.Total_Race = slower(g.Total_Race);
    g.Total_Ghost = slower(g.Total_Ghost);
    for (auto& r : g.Records) {
        r.Time = slower(r.Time);
        r.Y += Units(1.5);
    }
    return g;
}

double Run_Place_At(const TClosed_Run& run, double seconds) {
    // The last place whose time is not after the given one: a stop's place while it stands.
    double lo = -1, hi = 1;
    while (run.Time(lo) > seconds)
        lo *= 2;
    while (run.Time(hi) <= seconds)
        hi *= 2;
    for (int i = 0; i < 200 && hi - lo > 1e-11; ++i) {
        const double mid = (lo + hi) / 2;
        (run.Time(mid) <= seconds ? lo : hi) = mid;
    }
    return lo;
}

TGhost_Plan Closed_Run_Ghost(const TClosed_Run& run) {
    TGhost_Plan g;
    g.Car = "Fixture";
    g.Pilot = run.Pilot;
    g.Parameters = {5, 5, 5, 5, 5};
    g.Before_Race = Seconds(run.Grid);
    std::uint32_t end = g.Before_Race, race = 0;
    for (std::size_t lap = 0; lap < run.Laps.size(); ++lap) {
        for (std::size_t s = 0; s < run.Laps[lap].size(); ++s) {
            const std::uint32_t crossing = Seconds(run.Grid + run.Time(run.Laps[lap][s]));
            g.Sectors[lap][s] = crossing - end;
            g.Laps[lap] += crossing - end;
            end = crossing;
        }
        race += g.Laps[lap];
    }
    g.Total_Race = race;
    const double last = end / 65536.0 + run.After;
    std::mt19937 jitter(run.Jitter_Seed);
    std::uniform_real_distribution<double> step(1.0 / 13, 1.0 / 7);
    for (double t = 0; t <= last; t += run.Jitter_Seed != 0 ? step(jitter) : run.Step) {
        // The place at the stored time, so that rounding the time moves nothing.
        const std::uint32_t stored = Seconds(t);
        const auto place = run.Place(Run_Place_At(run, stored / 65536.0 - run.Grid));
        g.Records.push_back({stored, Units(place[0]), Units(place[1]), Units(place[2])});
    }
    g.Total_Ghost = g.Records.back().Time;
    return g;
}

namespace {

// A stadium: two 400-unit straights and two half turns of radius 80 eased over 60 units, starting
// on the lower straight at (0, -80) going +x. Pieces 0 and 4 are the straights.
TCourse Stadium() {
    const double pi = std::numbers::pi;
    return TCourse({0, -80, 0}, Join({{Straight(400)}, Bend(80, pi, 60), {Straight(400)}, Bend(80, pi, 60)}),
                   true, Level(2));
}

// A figure-eight: two loops of radius 60 turning three quarters each way, eased over 40 units,
// joined by straights that cross at the origin at right angles; it starts on the straight going
// up to the right.
TCourse Figure_Eight(std::function<double(double)> height) {
    const double pi = std::numbers::pi;
    const std::vector<TPiece> right = Bend(60, -1.5 * pi, 40), left = Bend(60, 1.5 * pi, 40);
    // The straight's half such that the loop's middle lies on the x axis, the loops mirror
    // images of each other about the y axis.
    TCourse::TPose mid{0, 0, pi / 4};
    double half_loop = 0;
    for (const TPiece& piece : right)
        half_loop += piece.Length / 2;
    for (const TPiece& piece : right) {
        const double t = std::min(piece.Length, half_loop);
        mid = TCourse::Along(mid, piece, t);
        half_loop -= t;
        if (half_loop <= 0)
            break;
    }
    const double half = -mid.Y / std::sin(pi / 4);
    return TCourse({-half * std::cos(pi / 4), -half * std::sin(pi / 4), pi / 4},
                   Join({{Straight(2 * half)}, right, {Straight(2 * half)}, left}), true, std::move(height));
}

// Sector ends at thirds of each lap of a loop, or at given places of each lap.
std::vector<std::vector<double>> Laps_Of(double lap, int laps, std::vector<double> ends = {}) {
    if (ends.empty())
        ends = {lap / 3, 2 * lap / 3, lap};
    std::vector<std::vector<double>> result;
    for (int k = 0; k < laps; ++k) {
        result.emplace_back();
        for (const double e : ends)
            result.back().push_back(k * lap + e);
    }
    return result;
}

TClosed_Run Run_On(const TCourse& course, double w, std::function<double(double)> time,
                   std::vector<std::vector<double>> laps, std::string pilot) {
    return {.Place = [course, w](double p) { return course.Place(p, w); },
            .Time = std::move(time),
            .Laps = std::move(laps),
            .Pilot = std::move(pilot)};
}

// Time at p when 1/speed rises and falls along the way: (1 + a sin(2 pi p / wave)) / speed.
std::function<double(double)> Waves(double speed, double a, double wave) {
    return [=](double p) {
        return (p + a * wave / (2 * std::numbers::pi) * (1 - std::cos(2 * std::numbers::pi * p / wave))) /
               speed;
    };
}

} // namespace

std::vector<TDelta_Fixture> Delta_Fixtures() {
    const double pi = std::numbers::pi;
    std::vector<TDelta_Fixture> fixtures;
    const auto at = [](double speed) { return [speed](double p) { return p / speed; }; };

    const TCourse straight({0, 0, 0}, {Straight(900)}, false, Level(5));
    fixtures.push_back({"two_constant_speeds", Run_On(straight, 0, at(30), {{300, 600, 900}}, "Ann"),
                        Run_On(straight, 0, at(25), {{300, 600, 900}}, "Bob")});

    // Three laps of 601.25 along a straight, their sector lines 200.5 and 401.5 units in: no line
    // of the reference's falls on one of its records (3 units apart), so that the record before a
    // place just past a line lies before the line.
    const double straight_lap = 601.25;
    const TCourse long_straight({0, 0, 0}, {Straight(3 * straight_lap)}, false, Level(5));
    const std::vector<std::vector<double>> straight_laps =
        Laps_Of(straight_lap, 3, {200.5, 401.5, straight_lap});
    fixtures.push_back({"three_laps_on_a_straight", Run_On(long_straight, 0, at(30), straight_laps, "Ann"),
                        Run_On(long_straight, 0, at(25), straight_laps, "Bob")});

    // The other starts 15 units beside the road, off its line, and runs onto it from p = 10 to 30.
    TDelta_Fixture off_at_start{"off_the_line_at_the_start",
                                Run_On(straight, 0, at(30), {{300, 600, 900}}, "Ann"),
                                Run_On(straight, 0, at(29), {{300, 600, 900}}, "Bob"),
                                {{-100, 17}}};
    off_at_start.Other.Place = [straight](double p) {
        return straight.Place(p, 15 * std::clamp((30 - p) / 20, 0.0, 1.0));
    };
    fixtures.push_back(off_at_start);

    const TCourse stadium = Stadium();
    const double lap = stadium.Length(), corner = stadium.Piece_Start(4) - stadium.Piece_Start(1);
    const auto slower_corner = [=](double p) {
        const double u = std::clamp((p - 400) / corner, 0.0, 1.0);
        return p / 30 + 0.3 * (u - std::sin(2 * pi * u) / (2 * pi));
    };
    fixtures.push_back({"one_corner_slower", Run_On(stadium, 0, at(30), Laps_Of(lap, 3), "Ann"),
                        Run_On(stadium, 0, slower_corner, Laps_Of(lap, 3), "Bob")});

    const TCourse bend({0, 0, 0}, Join({{Straight(300)}, Bend(60, pi / 2, 40), {Straight(300)}}), false,
                       Level(0));
    const std::vector<std::vector<double>> bend_laps = {{250, 340, bend.Length()}};
    fixtures.push_back(
        {"wider_line_through_a_corner", Run_On(bend, 0, at(30), bend_laps, "Ann"),
         Run_On(
             bend, -4, [bend](double p) { return bend.Offset_Length(p, -4) / 30; }, bend_laps, "Bob")});

    const TCourse eight = Figure_Eight(Level(3));
    fixtures.push_back({"figure_eight_crossing", Run_On(eight, 0, at(30), Laps_Of(eight.Length(), 3), "Ann"),
                        Run_On(
                            eight, 2, [eight](double p) { return eight.Offset_Length(p, 2) / 29; },
                            Laps_Of(eight.Length(), 3), "Bob")});
    const double eight_lap = eight.Length();
    const TCourse bridge = Figure_Eight(
        [eight_lap](double p) { return 10 * (1 - std::cos(2 * std::numbers::pi * p / eight_lap)); });
    fixtures.push_back({"figure_eight_bridge", Run_On(bridge, 0, at(30), Laps_Of(bridge.Length(), 3), "Ann"),
                        Run_On(
                            bridge, -1.5, [bridge](double p) { return bridge.Offset_Length(p, -1.5) / 28; },
                            Laps_Of(bridge.Length(), 3), "Bob")});

    fixtures.push_back(
        {"stop_of_two_seconds",
         Run_On(stadium, 0, at(30), Laps_Of(lap, 3), "Ann"),
         Run_On(
             stadium, 0, [](double p) { return p / 30 + (p >= 900 ? 2 : 0); }, Laps_Of(lap, 3), "Bob"),
         {},
         {900}});

    // Both cars stand on the finish line for the records after it, one of them slower in a
    // corner; either way round.
    const auto stopping_at_the_finish = [finish = 3 * lap](std::function<double(double)> time) {
        return [=](double p) { return time(p) + (p > finish ? 10 : 0); };
    };
    const TClosed_Run finish_stop =
                          Run_On(stadium, 0, stopping_at_the_finish(at(30)), Laps_Of(lap, 3), "Ann"),
                      slower_finish_stop =
                          Run_On(stadium, 0, stopping_at_the_finish(slower_corner), Laps_Of(lap, 3), "Bob");
    fixtures.push_back({"stop_on_the_finish_line", finish_stop, slower_finish_stop});
    fixtures.push_back({"stop_on_the_finish_line_reversed", slower_finish_stop, finish_stop});

    TDelta_Fixture irregular{"irregular_records",
                             Run_On(stadium, 0, Waves(30, 0.3, lap / 6), Laps_Of(lap, 3), "Ann"),
                             Run_On(stadium, 0, Waves(30, 0.3, lap / 6), Laps_Of(lap, 3), "Bob")};
    irregular.Other.Jitter_Seed = 7;
    fixtures.push_back(irregular);

    // Lap 2: straight up the infield from (350, -80) to the upper straight.
    const TCourse::TPose top = stadium.Pose(stadium.Piece_Start(4));
    const double leave = lap + 350, rejoin = lap + stadium.Piece_Start(4) + top.X - 350, chord = top.Y + 80;
    TClosed_Run cutter = Run_On(stadium, 0, at(30), Laps_Of(lap, 3, {300, 900, lap}), "Bob");
    cutter.Place = [=](double p) {
        if (p <= leave || p >= rejoin)
            return stadium.Place(p);
        return std::array<double, 3>{350, -80 + chord * (p - leave) / (rejoin - leave), 2};
    };
    cutter.Time = [=](double p) {
        if (p <= leave)
            return p / 30;
        if (p >= rejoin)
            return (p - (rejoin - leave) + chord) / 30;
        return (leave + chord * (p - leave) / (rejoin - leave)) / 30;
    };
    fixtures.push_back({"shortcut_across_the_infield",
                        Run_On(stadium, 0, at(30), Laps_Of(lap, 3, {300, 900, lap}), "Ann"),
                        cutter,
                        {{leave, rejoin}}});

    fixtures.push_back({"braking_and_accelerating",
                        Run_On(stadium, 0, Waves(30, 0.35, lap / 5), Laps_Of(lap, 3), "Ann"),
                        Run_On(stadium, 1, Waves(28, 0.25, lap / 7), Laps_Of(lap, 3), "Bob")});

    // A hairpin with no easement, straights before and after; the other drives the parallel line
    // outside it, at each moment at the reference's p: round a radius of 12 four units out (a true
    // delta of 0), and round one of 15 three units out a tenth slower throughout (p / 13.5 against
    // p / 15). Their lines lie on the straights.
    for (const auto& [name, radius, outside, speed] :
         {std::tuple("hairpin_outside_level", 12.0, 4.0, 15.0),
          std::tuple("hairpin_outside_slower", 15.0, 3.0, 13.5)}) {
        const TCourse hairpin({0, 0, 0}, {Straight(200), Arc(radius, pi), Straight(200)}, false, Level(1));
        const std::vector<std::vector<double>> hairpin_laps = {
            {150, 200 + pi * radius + 50, hairpin.Length()}};
        fixtures.push_back({name, Run_On(hairpin, 0, at(15), hairpin_laps, "Ann"),
                            Run_On(hairpin, -outside, at(speed), hairpin_laps, "Bob")});
    }
    return fixtures;
}

const TDelta_Fixture& Delta_Fixture(std::string_view name) {
    static const std::vector<TDelta_Fixture> fixtures = Delta_Fixtures();
    for (const TDelta_Fixture& fixture : fixtures)
        if (fixture.Name == name)
            return fixture;
    throw std::invalid_argument("no delta fixture " + std::string(name));
}

void Write_Seeds(const std::string& folder) {
    const auto write = [&](const std::string& name, const TGhost_Plan& plan) {
        Write_File(folder + "/" + name, Build_Ghost(plan));
    };
    TGhost_Plan lap7 = Lap7_Ghost();
    write("lap7.seq", lap7);
    for (const std::size_t cut : {0, 100, 172, 236, 294, 316, 379, 381}) {
        TGhost_Plan cut_ghost = lap7;
        cut_ghost.Truncate_To = cut;
        write("lap7-cut-" + std::to_string(cut) + ".seq", cut_ghost);
    }
    TGhost_Plan odd = lap7;
    odd.Trailing.assign(33, 0x5A);
    write("lap7-odd.seq", odd);
    TGhost_Plan late = lap7; // records at and past the sentinel, fourth sectors in every lap
    late.Sectors = {{{131072, 131072, 131072, 65536}, {131072, 1, 0, 7}, {0xFFFFFFFF, 2, 3, 4}}};
    late.Records.push_back({0x7FFFFFFF, -2147483647 - 1, 2147483647, -1});
    late.Records.push_back({0xFFFFFFFF, 1, -4, 4});
    write("lap7-late.seq", late);
    lap7.Ght = true;
    write("lap7.ght", lap7);
    TGhost_Plan demo = Demo_Ghost();
    write("demo.seq", demo);
    TGhost_Plan large = Large_Ghost(3000);
    large.Ght = true;
    write("large.ght", large);
}

void Write_File(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

} // namespace ghostgen
