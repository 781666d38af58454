#pragma once

// A circuit whose corners and speeds are known in closed form: straights and pure arcs, driven
// with a profile of constant braking, a constant speed through each arc's middle and constant
// acceleration out, so that the speed, the acceleration, the time and every corner's braking
// point are exact numbers to test the channels and the corners against.

#include "Ghost_Builder.h"

#include <functional>
#include <string>
#include <vector>

namespace ghostgen {

// A corner as the circuit makes it: places along the line from the start line.
struct TTrue_Corner {
    double Entry = 0, Apex = 0, Exit = 0, Radius = 0;
    bool Left = true;
};

// One car's drive round the circuit, the same every lap (it crosses the start line at speed).
struct TCorner_Drive {
    TClosed_Run Run;
    // At any place p along the line (laps repeat).
    std::function<double(double p)> Speed, Accel;
    std::vector<double> Braking_Points; // of each corner of the first lap: where braking begins
    std::vector<double> Lift_Points;    // where a coast before the braking begins; NaN: none
    std::vector<double> Apex_Speeds;
    std::vector<double> Kinks; // places in the first lap where the acceleration jumps
};

struct TCorner_Fixture {
    std::string Name;
    double Lap = 0;
    std::vector<TTrue_Corner> Corners; // of the first lap; lap k's are Lap (k - 1) further
    TCorner_Drive Reference, Rival;
};

// A rectangle of 600 by 400 units with corners of radius 30, 80, 50 and 120 turning a quarter
// each, driven at 50 units/s on the straights, braking at 12 units/s^2 to sqrt(12 r) through each
// arc's middle third and accelerating out at 6. The reference coasts at 2 units/s^2 for 100 units
// before braking into T2. The rival brakes later and harder (18) into T1, takes T2 at seven tenths
// of the reference's speed (losing over a second), and drifts at 0.3 units/s^2 for 250 units
// before braking into T3, through which it carries a tenth more speed. Mirrored (every corner a right-hander)
// and sampled irregularly (steps of 1/13 to 1/7 s) for the second fixture, at ten records a second for the
// first.
std::vector<TCorner_Fixture> Corner_Fixtures();

} // namespace ghostgen
