#include "Delta.h"
#include "Ghost_Track.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace trailscope
