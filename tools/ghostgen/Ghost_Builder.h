#pragma once

// Synthetic ghost files for tests, samples and benchmarks. It writes the layout from its own
// table of offsets rather than the reader's, so that a wrong offset on one side shows.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ghostgen {

struct TRecord {
    std::uint32_t Time = 0;           // 16.16 seconds
    std::int32_t X = 0, Y = 0, Z = 0; // 1/65536 units
};

struct TGhost_Plan {
    bool Ght = false;
    std::uint32_t Total_Ghost = 0, Total_Race = 0, Before_Race = 0;
    std::array<std::uint32_t, 3> Laps{};
    std::array<std::array<std::uint32_t, 4>, 3> Sectors{};
    std::string Car, Pilot; // stored bytes; cut to 8, zero-padded
    // Accelerate, Brakes, Grip, Handling, Speed as the reader should show them.
    std::array<std::uint8_t, 5> Parameters{};
    std::vector<TRecord> Records;
    std::vector<std::uint8_t> Trailing;     // after the last whole record
    std::optional<std::size_t> Truncate_To; // cut the file to this many bytes
    std::uint32_t Noise_Seed = 1;           // fills the bytes that nothing reads
};

std::vector<std::uint8_t> Build_Ghost(const TGhost_Plan& plan);

// Seconds as a stored ghost time.
std::uint32_t Seconds(double s);
// Units as a stored coordinate.
std::int32_t Units(double u);

// The four-record ghost "LAP7" used for the scripts' worked examples: time before race 1.5 s,
// sectors 1 to 3 of every lap 2 s, fourth sectors 0, pilot "Ann".
TGhost_Plan Lap7_Ghost();

// LAP7's rival, for comparisons: lap 1 sectors 1.5 s, 2.25 s and 2 s, lap 2 with a fourth sector
// of 0.5 s, lap 3 as LAP7 but sector 2 at 1.99 s; pilot "Bob".
TGhost_Plan Lap7_Rival();

// LAP7 as a careless or hostile recorder might leave it: an escape sequence and a CR in the
// pilot's name, and no lap time for laps 1 and 3 although their sectors have times.
TGhost_Plan Odd_Ghost();

// LAP7 cut inside the car parameters: all but Accelerate's byte are there.
TGhost_Plan Cut_Ghost();

// Three laps of a 2.9 km circuit (straights, a hairpin, a fast sweep, a chicane) with three
// sectors a lap, braking into the bends and accelerating out of them, a few seconds on the grid
// before the start and after the finish, sampled ten times a second; each lap a little different.
TGhost_Plan Demo_Ghost();

// Another driver on the demo circuit: slower in some sectors, faster in others.
TGhost_Plan Demo_Rival();
// The demo as a faulty recorder might leave it: record 700 thrown across the map (to -32768,
// 32768, -32768) and the last record, after the finish, stamped 0xFFFFFFFF.
TGhost_Plan Demo_Glitched();
// Two more drivers there, for a field of four: each fastest somewhere.
TGhost_Plan Demo_Third();
TGhost_Plan Demo_Fourth();

// The most seconds a large ghost spans: its rival's times, one per cent later, stay below the
// 65536 s that a ghost time can hold.
inline constexpr double Large_Span = 60000;

// A long ghost for benchmarks: records on a winding line, four sectors a lap, 20 a second up to
// 1.2 million records and spread over Large_Span beyond. Throws std::length_error where records
// would be closer than a tick of the clock.
TGhost_Plan Large_Ghost(std::size_t records);
// The same line a little to the side, one per cent slower: a rival for benchmarks of the delta.
TGhost_Plan Large_Rival(std::size_t records);

// A car's run whose place and time are known exactly everywhere: the fixtures of the time delta.
// p is a place along a course, the same for both cars of a fixture (a line beside the course
// passes p where the course's normal at p meets it), not necessarily the car's own distance.
struct TClosed_Run {
    std::function<std::array<double, 3>(double p)> Place;
    std::function<double(double p)> Time;  // seconds from the start (p = 0) to p; nondecreasing, any p
    std::vector<std::vector<double>> Laps; // per lap, the p at which each of its sectors ends
    double Grid = 2, After = 2;            // seconds of records before the start and after the finish
    double Step = 0.1;                     // seconds between records
    std::uint32_t Jitter_Seed = 0;         // not 0: steps drawn from 1/13 to 1/7 s
    std::string Pilot = "Ann";
};

// Records at each step from 0 (the start at Grid), the header's sector times those of the lines'
// crossings, the sector ends in the stored times so that they add up exactly.
TGhost_Plan Closed_Run_Ghost(const TClosed_Run& run);

// The place a run has reached at a time since its start (where it stands still, that place).
double Run_Place_At(const TClosed_Run& run, double seconds);

// Two runs whose true delta at p is Other.Time(p) - Reference.Time(p), except where the other
// leaves the course (Off_Line, in p): there it has none.
struct TDelta_Fixture {
    std::string Name;
    TClosed_Run Reference, Other;
    std::vector<std::pair<double, double>> Off_Line;
    std::vector<double> Steps; // where the true delta jumps (a stop): either side holds there
};

// One line at two speeds; three laps of a straight whose lines lie between the records; one off
// the line at the start; one corner 0.3 s slower; a wider line through a corner; a figure-eight
// crossing itself; a figure-eight over a bridge of its own road; a stop of 2 s; cars standing on
// the finish line (both ways round); irregular records; a shortcut across the infield; speeds
// that rise and fall (braking and accelerating); a hairpin driven on the parallel line outside
// it, level and a tenth slower.
std::vector<TDelta_Fixture> Delta_Fixtures();
// One of them by its name, made once; throws std::invalid_argument for a name there is not.
const TDelta_Fixture& Delta_Fixture(std::string_view name);

// Seeds for the fuzzer in folder: short, truncated, odd-length, late and large ghosts of both kinds.
void Write_Seeds(const std::string& folder);

void Write_File(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace ghostgen
