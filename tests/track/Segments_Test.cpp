/*
 * Checks how a lap or a whole race is cut into corners and straights, and what times, deltas,
 * speeds and words come out for the pieces. The parameterized tests turn two runs with known time
 * and speed functions into tracks, compute channels from them, cut or tabulate the segments and
 * compare the results with the runs' own functions. In a segment table, row 0 of Runs is the
 * reference and row 1 the rival, both indexed like Segments. The last test feeds hand-made corners
 * straight to the cutter.
 */
#include "Channels.h"
#include "Corner_Circuit.h"
#include "Corners.h"
#include "Ghost_Track.h"
#include "Segments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ghostgen {
// GoogleTest finds this by argument-dependent lookup when it prints a test parameter, so it has to
// stand in the namespace of TCorner_Fixture.
void PrintTo(const TCorner_Fixture& fixture, std::ostream* out);
} // namespace ghostgen

namespace trailscope {
namespace {

using ghostgen::TCorner_Fixture;

using TGhost = test::TTrack_Ghost;

// GoogleTest builds a new object for each test and parameter, so both tracks are made afresh in
// SetUp and no test sees another's.
class Segments_Closed_Form : public testing::TestWithParam<TCorner_Fixture> {
  protected:
    void SetUp() override {
        const TCorner_Fixture& f = GetParam();
        reference_ = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference.Run));
        rival_ = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Rival.Run));
    }
    TGhost reference_, rival_;
};

// Over the race and over one lap: the pieces follow one another from the start to the end of each
// lap, a straight before, between and after the corners.
TEST_P(Segments_Closed_Form, the_pieces_tile_each_lap_corner_by_straight) {
    const TCorner_Fixture& f = GetParam();
    const std::size_t corners = f.Corners.size();
    // Lap 0 asks for the whole race, which has three laps here; lap 2 starts away from the first
    // lap line. With three corners that makes 21 pieces and 7.
    for (const int lap : {0, 2}) {
        SCOPED_TRACE(lap == 0 ? "the race" : "lap 2");
        const TChannels channels = Compute_Channels(reference_.Track, reference_.Race, lap);
        const std::vector<TSegment> segments = Cut_Into_Segments(channels, Find_Corners(channels));
        const std::size_t laps = lap == 0 ? 3 : 1;
        // A lap of n corners has n + 1 straights around them. The check must stop the test, since
        // front() and back() need a non-empty vector.
        ASSERT_EQ(segments.size(), laps * (2 * corners + 1));
        EXPECT_EQ(segments.front().From, 0);
        EXPECT_EQ(segments.back().To, channels.Length);
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const TSegment& s = segments[i];
            // Place within the lap: even for straights, odd for corners. With three corners, i = 9
            // gives lap 9 / 7 + 1 = 2 and place 2, "T1 exit to T2".
            const std::size_t in_lap = i % (2 * corners + 1);
            SCOPED_TRACE(Segment_Name(s) + " of lap " + std::to_string(s.Lap));
            EXPECT_EQ(s.Lap, lap == 0 ? static_cast<int>(i / (2 * corners + 1)) + 1 : lap);
            EXPECT_LT(s.From, s.To);
            // Compared exactly, and across lap lines too: the last piece of a lap ends on the same
            // number where the next lap's first piece starts.
            if (i > 0) {
                EXPECT_EQ(s.From, segments[i - 1].To);
            }
            EXPECT_EQ(s.Kind, in_lap % 2 ? TSegment_Kind::Corner : TSegment_Kind::Straight);
            // The first and last places are both even, so they have to be picked out before the
            // parity decides between a corner and an inner straight.
            const std::string name =
                in_lap == 0             ? "Lap start to T1"
                : in_lap == 2 * corners ? "T" + std::to_string(corners) + " exit to lap end"
                : in_lap % 2
                    ? "T" + std::to_string(in_lap / 2 + 1)
                    : "T" + std::to_string(in_lap / 2) + " exit to T" + std::to_string(in_lap / 2 + 1);
            EXPECT_EQ(Segment_Name(s), name);
        }
    }
}

// Each piece's time and delta within a millisecond of the profiles', its speeds as they say, and
// each lap's pieces adding up to the lap's delta.
TEST_P(Segments_Closed_Form, times_deltas_and_speeds_are_the_profiles_and_add_up_to_the_lap) {
    const TCorner_Fixture& f = GetParam();
    const TChannels reference = Compute_Channels(reference_.Track, reference_.Race);
    const TChannels rival = Compute_Channels(rival_.Track, rival_.Race);
    const TTime_Delta delta = Compute_Delta(reference_.Track, reference_.Race, rival_.Track, rival_.Race);
    const TSegment_Table table = Segment_Table(reference, std::span(&delta, 1), std::span(&rival, 1));
    ASSERT_EQ(table.Runs.size(), 2u);
    // The true place of a distance: where the reference was at its time there.
    const auto place = [&](double s) {
        return ghostgen::Run_Place_At(f.Reference.Run, reference.At(s).Time);
    };
    struct TLap {
        // Starting values that the lap's first piece replaces, whatever its bounds.
        double From = Infinity, To = 0, Sum = 0;
    };
    // Indexed by lap number, which counts from 1 to 3, so slot 0 stays untouched.
    std::vector<TLap> laps(4);
    for (std::size_t i = 0; i < table.Segments.size(); ++i) {
        const TSegment& s = table.Segments[i];
        // Segment bounds are distances of the reference track, while the drives' functions take
        // places of the run, so bounds are converted before any comparison.
        const double from = place(s.From), to = place(s.To);
        TLap& lap = laps[s.Lap];
        lap.From = std::min(lap.From, s.From);
        lap.To = std::max(lap.To, s.To);
        lap.Sum += table.Runs[1][i].Delta;
        // The flag doubles as the row index: false is row 0, the reference, and true row 1, the
        // rival.
        for (const bool is_rival : {false, true}) {
            const ghostgen::TCorner_Drive& drive = is_rival ? f.Rival : f.Reference;
            const TSegment_Run& run = table.Runs[is_rival][i];
            SCOPED_TRACE(std::string(is_rival ? "rival " : "reference ") + Segment_Name(s) + " of lap " +
                         std::to_string(s.Lap));
            EXPECT_NEAR(run.Time, drive.Run.Time(to) - drive.Run.Time(from), 0.001);
            // Drive less reference, so negative means time gained, and the reference's own delta
            // must come out near 0. A rival 0.10 behind at the start of a piece and 0.04 behind at
            // its end has -0.06 there.
            const auto true_delta = [&](double p) { return drive.Run.Time(p) - f.Reference.Run.Time(p); };
            EXPECT_NEAR(run.Delta, true_delta(to) - true_delta(from), 0.001);
            EXPECT_NEAR(run.Entry_Speed, drive.Speed(from), 0.005 * drive.Speed(from));
            EXPECT_NEAR(run.Exit_Speed, drive.Speed(to), 0.005 * drive.Speed(to));
            double low = Infinity, high = 0;
            // Samples both ends as well, because the slowest or fastest point of a piece may be
            // its entry or exit.
            for (int k = 0; k <= 1000; ++k) {
                const double v = drive.Speed(from + (to - from) * k / 1000);
                low = std::min(low, v);
                high = std::max(high, v);
            }
            EXPECT_NEAR(run.Min_Speed, low, 0.005 * low);
            EXPECT_NEAR(run.Top_Speed, high, 0.005 * high);
            EXPECT_FALSE(run.Uncertain);
        }
    }
    // Exactly (but for the sum's rounding): each piece's delta is a difference of the one delta
    // function, which at each lap line is the headers' split difference.
    for (int lap = 1; lap <= 3; ++lap) {
        SCOPED_TRACE("lap " + std::to_string(lap));
        const TLap& l = laps[lap];
        // The inner bounds cancel in the sum, leaving the delta at the lap's end less that at its
        // start.
        EXPECT_NEAR(l.Sum, delta.At(l.To).Delta - delta.At(l.From).Delta, 1e-12);
        // The anchor is sought by exact distance, so a lap's last bound must be the very number
        // the delta holds for that lap line.
        const auto line = std::find_if(delta.Anchors.begin(), delta.Anchors.end(),
                                       [&](const TDelta_Anchor& a) { return a.Distance == l.To; });
        ASSERT_NE(line, delta.Anchors.end());
        EXPECT_EQ(delta.At(l.To).Delta, line->Delta);
        const double from = place(l.From), to = place(l.To);
        // The same sum against the closed form, independent of the computed delta and therefore
        // only to a millisecond.
        EXPECT_NEAR(l.Sum,
                    f.Rival.Run.Time(to) - f.Rival.Run.Time(from) -
                        (f.Reference.Run.Time(to) - f.Reference.Run.Time(from)),
                    0.001);
    }
}

// In words: the rival brakes later into T1 and carries more speed through T3.
TEST_P(Segments_Closed_Form, the_words_give_the_reasons_of_each_piece) {
    const TCorner_Fixture& f = GetParam();
    const TChannels reference = Compute_Channels(reference_.Track, reference_.Race, 1);
    const TChannels rival = Compute_Channels(rival_.Track, rival_.Race, 1);
    // Limited to lap 1 like both channels, so that the table's three inputs describe the same lap.
    const TTime_Delta delta =
        Compute_Delta(reference_.Track, reference_.Race, rival_.Track, rival_.Race, {.Lap = 1});
    const TSegment_Table table = Segment_Table(reference, std::span(&delta, 1), std::span(&rival, 1));
    ASSERT_EQ(table.Segments.size(), 2 * f.Corners.size() + 1);
    const auto text = [&](std::size_t i, bool name_lap) {
        return Segment_Text(table.Segments[i], table.Runs[0][i], table.Runs[1][i], name_lap);
    };
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(text(0, false).rfind("Lap start to T1: -0.", 0), 0u) << text(0, false);
    EXPECT_NE(text(0, false).find(" s, at the start as fast, top speed 0.0"), std::string::npos)
        << text(0, false);
    // Index 5 is the third corner (5 / 2 + 1) and index 6 the straight after it, so the fixtures
    // need three corners.
    EXPECT_EQ(text(5, true).rfind("Lap 1, T3: -0.", 0), 0u) << text(5, true);
    EXPECT_NE(text(5, true).find(" faster, slowest +"), std::string::npos) << text(5, true);
    EXPECT_NE(text(6, false).find("exit of T3 "), std::string::npos) << text(6, false);
    // The most gained first, then by less; the rival loses only where it takes T2 slower: in it,
    // braking into it and accelerating out of it.
    const std::vector<std::size_t> gains = Segments_Most(table.Runs[1], 3, true);
    ASSERT_FALSE(gains.empty());
    for (std::size_t k = 1; k < gains.size(); ++k)
        EXPECT_LE(table.Runs[1][gains[k - 1]].Delta, table.Runs[1][gains[k]].Delta);
    // Fewer than three results means the limit cut nothing off, so a piece left out must not round
    // to a gain of a hundredth: -0.004 may be missing, -0.006 may not.
    for (std::size_t i = 0; i < table.Segments.size(); ++i)
        if (std::find(gains.begin(), gains.end(), i) == gains.end() && gains.size() < 3) {
            EXPECT_GT(std::round(table.Runs[1][i].Delta * 100), -1) << Segment_Name(table.Segments[i]);
        }
    const std::vector<std::size_t> losses = Segments_Most(table.Runs[1], 5, false);
    ASSERT_FALSE(losses.empty());
    // Matches the corner and both its neighbours, "T1 exit to T2" and "T2 exit to T3".
    for (const std::size_t i : losses)
        EXPECT_NE(Segment_Name(table.Segments[i]).find("T2"), std::string::npos)
            << Segment_Name(table.Segments[i]);
    EXPECT_EQ(Segment_Name(table.Segments[losses.front()]), "T2");
}

// The fixture's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Circuits, Segments_Closed_Form, testing::ValuesIn(ghostgen::Corner_Fixtures()),
                         [](const auto& info) { return info.param.Name; });

// Corners as a later lap may find them: one on the lap line, one running into the next, one past
// the lap's end. The pieces still tile the lap, none of no length, none overlapping.
TEST(Segments, odd_corners_still_tile_the_lap_once) {
    const TGhost ghost =
        test::Track_Ghost(ghostgen::Closed_Run_Ghost(ghostgen::Corner_Fixtures().front().Reference.Run));
    const TChannels channels = Compute_Channels(ghost.Track, ghost.Race, 1);
    const double length = channels.Length;
    struct TCase {
        const char* Name;
        std::vector<TCorner> Corners;
        std::vector<std::string> Names;
    };
    const auto corner = [](int number, double entry, double exit) {
        return TCorner{.Number = number, .Lap = 1, .Entry = entry, .Exit = exit};
    };
    // A straight that would have no length is left out: a corner from 0 has none before it, and
    // one reaching 40 past the end has none after it. Overlapping corners meet at one bound with
    // nothing between. A corner of lap 2 is ignored in lap 1, though its 10 to 20 would fit there.
    const std::vector<TCase> cases = {
        {"none", {}, {"Whole lap"}},
        {"on the lap line", {corner(1, 0, 50)}, {"T1", "T1 exit to lap end"}},
        {"overlapping",
         {corner(1, 100, 200), corner(2, 150, 300)},
         {"Lap start to T1", "T1", "T2", "T2 exit to lap end"}},
        {"to the lap's end", {corner(1, 100, length + 40)}, {"Lap start to T1", "T1"}},
        {"of another lap",
         {corner(1, 100, 200), TCorner{.Number = 1, .Lap = 2, .Entry = 10, .Exit = 20}},
         {"Lap start to T1", "T1", "T1 exit to lap end"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TSegment> segments = Cut_Into_Segments(channels, c.Corners);
        std::vector<std::string> names;
        // End of the pieces so far. Starting at 0, matching each From and finishing on the length
        // together rule out gaps and overlaps.
        double at = 0;
        for (const TSegment& s : segments) {
            names.push_back(Segment_Name(s));
            EXPECT_EQ(s.From, at);
            EXPECT_LT(s.From, s.To);
            at = s.To;
        }
        EXPECT_EQ(at, length);
        EXPECT_EQ(names, c.Names);
    }
}

} // namespace
} // namespace trailscope
