#include "Ghost_Builder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>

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

TGhost_Plan Demo_Ghost() {
    TGhost_Plan g;
    g.Car = "Corsa";
    g.Pilot = "Ann";
    g.Parameters = {7, 6, 8, 5, 9};
    const double before = 3.42;
    const double after = 4.0;
    const std::array<std::array<double, 3>, 3> sectors = {
        {{21.37, 19.84, 22.05}, {20.66, 19.12, 21.48}, {20.91, 19.40, 21.73}}};
    g.Before_Race = Seconds(before);
    double race = 0;
    std::array<double, 3> laps{};
    for (std::size_t lap = 0; lap < 3; ++lap) {
        for (std::size_t s = 0; s < 3; ++s) {
            g.Sectors[lap][s] = Seconds(sectors[lap][s]);
            laps[lap] += sectors[lap][s];
        }
        g.Laps[lap] = Seconds(laps[lap]);
        race += laps[lap];
    }
    g.Total_Race = Seconds(race);
    g.Total_Ghost = Seconds(before + race + after);

    // The track: a loop of 2.4 km with a chicane, climbing and falling a little. Each lap covers
    // one turn, its sectors one third each, the car going at a steady pace within a sector.
    const auto track = [](double turn) {
        const double a = 2 * std::numbers::pi * turn;
        return std::array<double, 3>{420 * std::cos(a) + 60 * std::cos(3 * a),
                                     260 * std::sin(a) - 40 * std::sin(2 * a), 12 + 6 * std::sin(a)};
    };
    const double end = before + race + after;
    for (int i = 0;; ++i) {
        const double t = i / 10.0;
        if (t > end)
            break;
        double turn;
        if (t < before) {
            turn = -0.002 * (before - t) / before; // creeping to the line
        } else {
            double left = t - before;
            turn = 0;
            for (std::size_t lap = 0; lap < 3 && left > 0; ++lap)
                for (std::size_t s = 0; s < 3 && left > 0; ++s) {
                    const double part = std::min(left, sectors[lap][s]);
                    turn += part / sectors[lap][s] / 3;
                    left -= part;
                }
            turn += left / 60.0 * (1 - left / (2 * after)); // slowing down after the finish
        }
        const auto p = track(turn);
        g.Records.push_back({Seconds(t), Units(p[0]), Units(p[1]), Units(p[2])});
    }
    return g;
}

TGhost_Plan Large_Ghost(std::size_t records) {
    TGhost_Plan g;
    g.Car = "Bench";
    g.Pilot = "Bot";
    const double lap = records / 3.0 / 20.0; // 20 records a second, three laps
    g.Before_Race = Seconds(5);
    for (std::size_t l = 0; l < 3; ++l) {
        g.Laps[l] = Seconds(lap);
        for (std::size_t s = 0; s < 4; ++s)
            g.Sectors[l][s] = Seconds(lap / 4);
    }
    g.Total_Race = Seconds(3 * lap);
    g.Total_Ghost = Seconds(records / 20.0);
    g.Records.reserve(records);
    for (std::size_t i = 0; i < records; ++i) {
        const double a = 2 * std::numbers::pi * 3 * double(i) / double(records);
        g.Records.push_back({Seconds(i / 20.0), Units(2500 * std::cos(a) + 31.7 * std::sin(17 * a)),
                             Units(1800 * std::sin(a)), Units(40 + 8 * std::cos(5 * a))});
    }
    return g;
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
