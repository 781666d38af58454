// The time against distance between records, apart from the delta that uses it: exact where a
// car drives at constant speed or acceleration, never running back, a stop a jump of time.

#include "Time_Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace trailscope {
namespace {

// Records at these times (seconds, whole ticks) and a curve through them at these distances.
struct TCurve_Fixture {
    std::vector<TTrack_Point> Records;
    TTime_Curve Curve;

    TCurve_Fixture(const std::vector<double>& times, const std::vector<double>& distances) {
        for (const double t : times)
            Records.push_back({.Time = static_cast<std::uint32_t>(std::llround(t * 65536))});
        TBuffer<double> x(distances.size());
        std::copy(distances.begin(), distances.end(), x.begin());
        Curve = TTime_Curve(Records.data(), 0, std::move(x), {}, {});
    }
};

// Every 1/8 s (whole ticks) from 0 to 4 s, the place of a car starting at v0 with acceleration a.
TCurve_Fixture Accelerating(double v0, double a) {
    std::vector<double> times, places;
    for (int k = 0; k <= 32; ++k) {
        const double t = k / 8.0;
        times.push_back(t);
        places.push_back(v0 * t + a * t * t / 2);
    }
    return TCurve_Fixture(times, places);
}

TEST(Time_Curve, constant_speed_and_constant_acceleration_between_records) {
    const struct { double v0, a, tolerance; } rows[] = {{30, 0, 1e-9}, {20, 4, 1e-4}, {40, -8, 1e-4}};
    // Records 1/8 s apart; a straight line between them would be off by up to a millisecond.
    for (const auto& row : rows) {
        const TCurve_Fixture f = Accelerating(row.v0, row.a);
        // The end intervals take a one-sided slope; the interior ones both neighbours'.
        for (double x = f.Curve.X(1); x < f.Curve.X(f.Curve.Size() - 2); x += 0.37) {
            const double exact =
                row.a == 0 ? x / row.v0 : (-row.v0 + std::sqrt(row.v0 * row.v0 + 2 * row.a * x)) / row.a;
            EXPECT_NEAR(f.Curve.Value(x), exact, row.tolerance)
                << "v0 " << row.v0 << " a " << row.a << " at " << x;
            EXPECT_NEAR(f.Curve.Inverse(f.Curve.Value(x)), x, 1e-6);
        }
    }
}

// Sparse records with an abrupt change of speed: slow, very fast, slow, each a unit of distance.
// Interior slopes are the means of the secants around (1 + 1/64) / 2; on the fast interval both
// exceed three times its secant d = 1/64, so both are cut to 3 d / sqrt 2 (Fritsch and Carlson):
// the cubic Hermite there from (1, 1) to (2, 1 + d) with that slope at both ends.
TEST(Time_Curve, an_abrupt_change_of_speed_is_limited_to_a_monotone_cubic) {
    const double d = 1.0 / 64;
    const TCurve_Fixture f({0, 1, 1 + d, 2 + d}, {0, 1, 2, 3});
    const double m = 3 * d / std::sqrt(2.0);
    for (const double u : {0.1, 0.25, 0.5, 0.8}) {
        const double u2 = u * u, u3 = u2 * u;
        const double hermite =
            (2 * u3 - 3 * u2 + 1) * 1 + (u3 - 2 * u2 + u) * m + (-2 * u3 + 3 * u2) * (1 + d) + (u3 - u2) * m;
        EXPECT_NEAR(f.Curve.Value(1 + u), hermite, 1e-7) << u;
    }
    double last = -1;
    for (double x = -0.5; x < 3.5; x += 0.001) {
        const double t = f.Curve.Value(x);
        EXPECT_GE(t, last) << "time runs back at " << x;
        last = t;
    }
}

TEST(Time_Curve, a_stop_is_a_jump_of_time_at_its_place) {
    // At 10 units a second to 20, two seconds standing there, then on at 10 a second.
    const TCurve_Fixture f({0, 1, 2, 3, 4, 5, 6}, {0, 10, 20, 20, 20, 30, 40});
    EXPECT_NEAR(f.Curve.Value(15), 1.5, 1e-9);
    EXPECT_NEAR(f.Curve.Value(20), 4, 1e-9) << "at the stop's place, the time of leaving";
    EXPECT_NEAR(f.Curve.Value(25), 4.5, 1e-9);
    EXPECT_EQ(f.Curve.Inverse(3), 20) << "while standing, the place of the stop";
    EXPECT_NEAR(f.Curve.Inverse(1.5), 15, 1e-9);
}

} // namespace
} // namespace trailscope
