#include "Delta.h"
#include "Ghost_Track.h"
#include "Prepared_Delta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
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

// What the window makes beyond the delta (its curve, its colouring, the traces; the field's ideal
// lap) takes as long again at a million records: each stage hears a stop, and 100 % is told only
// when all is made, never before, so that a stop once the window shows 100 % leaves nothing
// running.
TEST(Delta_Progress, every_stage_of_what_the_window_makes_hears_a_stop) {
    const test::TTrack_Ghost reference = test::Track_Ghost(ghostgen::Demo_Ghost()),
                             rival = test::Track_Ghost(ghostgen::Demo_Rival()),
                             third = test::Track_Ghost(ghostgen::Demo_Third());
    const auto prepare_delta = [&](const std::function<void(double)>& progress) {
        TDelta_Options options;
        options.Progress = progress;
        Prepare_Delta(reference.Track, reference.Race, rival.Track, rival.Race, options);
    };
    const auto prepare_field = [&](const std::function<void(double)>& progress) {
        const std::vector<TField_Other> others = {{rival.Track, rival.Race, {}, nullptr},
                                                  {third.Track, third.Race, {}, nullptr}};
        Prepare_Field(reference.Track, reference.Race, others, progress);
    };
    std::vector<double> delta_alone;
    TDelta_Options options;
    options.Progress = [&](double done) { delta_alone.push_back(done); };
    Compute_Delta(reference.Track, reference.Race, rival.Track, rival.Race, options);

    const struct {
        const char* name;
        std::function<void(const std::function<void(double)>&)> make;
        std::size_t beyond; // reports a stage beyond the deltas' own at least
    } cases[] = {{"delta", prepare_delta, 3}, {"field", prepare_field, 2 * 3 + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> told;
        c.make([&](double done) { told.push_back(done); });
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), 1);
        EXPECT_EQ(std::count(told.begin(), told.end(), 1.0), 1) << "100 % before the end";
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        const std::size_t deltas = std::string(c.name) == "field" ? 2 : 1;
        EXPECT_GE(told.size(), deltas * delta_alone.size() + c.beyond);
        // A stop asked for after any report but the last is heard at the next: no result.
        for (std::size_t k = 0; k + 1 < told.size(); ++k) {
            bool asked = false;
            std::size_t calls = 0;
            EXPECT_THROW(c.make([&](double) {
                if (std::exchange(asked, asked || calls++ == k))
                    throw TStopped{};
            }),
                         TStopped)
                << "a stop after report " << k;
        }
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
