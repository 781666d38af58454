#include "Delta.h"
#include "Ghost_Track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace trailscope {
namespace {

struct TStopped {};

// A long ghost's delta tells how far it has come, rising to the end, and stops where its progress
// throws: a window's cancel takes effect within the matching, not after it.
TEST(Delta_Progress, rises_to_the_end_and_stops_where_it_throws) {
    const test::TTrack_Ghost reference = test::Track_Ghost(ghostgen::Large_Ghost(300'000)),
                             other = test::Track_Ghost(ghostgen::Large_Rival(300'000));
    std::vector<double> told;
    TDelta_Options options;
    options.Progress = [&](double done) { told.push_back(done); };
    Compute_Delta(reference.Track, reference.Race, other.Track, other.Race, options);
    ASSERT_GT(told.size(), 6u); // within the matching too, not only between its steps
    EXPECT_EQ(told.front(), 0);
    EXPECT_EQ(told.back(), 1);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));

    for (const double stop_at : {0.0, 0.3, 0.95}) {
        SCOPED_TRACE(stop_at);
        std::size_t calls = 0;
        options.Progress = [&](double done) {
            ++calls;
            if (done >= stop_at)
                throw TStopped{};
        };
        EXPECT_THROW(Compute_Delta(reference.Track, reference.Race, other.Track, other.Race, options),
                     TStopped);
        EXPECT_LE(calls, told.size());
    }
}

// A ghost of another track is refused before the match, which for a long ghost far from the line
// is most of the work: nothing is told beyond the reference's line (0.1), and the refusal is the
// one the match would give, naming the other ghost.
TEST(Delta_Progress, another_track_is_refused_before_the_match) {
    const test::TTrack_Ghost demo = test::Track_Ghost(ghostgen::Demo_Ghost()),
                             winding = test::Track_Ghost(ghostgen::Large_Ghost(150'000));
    struct {
        const char* what;
        const test::TTrack_Ghost *reference, *other;
        int lap;
        std::string message;
    } cases[] = {
        {"the demo against a long ghost of another circuit", &demo, &winding, 0,
         "the other ghost is off the reference's line over 100% of the race: it is of another track or "
         "route, "
         "and the two cannot be compared"},
        {"a lap of each", &demo, &winding, 2, "off the reference's line over 100% of lap 2"},
        {"the long ghost against the demo", &winding, &demo, 0,
         "off the reference's line over 100% of the race"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double most = 0;
        TDelta_Options options;
        options.Lap = c.lap;
        options.Progress = [&](double done) { most = std::max(most, done); };
        try {
            Compute_Delta(c.reference->Track, c.reference->Race, c.other->Track, c.other->Race, options);
            ADD_FAILURE() << "compared";
        } catch (const TDelta_Error& e) {
            EXPECT_EQ(e.Role(), TDelta_Role::Other);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(most, 0.1) << "told beyond the reference's line";
    }
}

} // namespace
} // namespace trailscope
