#include "Field_Ideal_Lap.h"
#include "Several_Deltas.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace trailscope {
namespace {

using test::Millisecond;

// A delta whose only ideal lap of both is given piece by piece: (ghost, lap, time), ghost 'r' the
// reference and 'o' the other; lap 0 where no lap had a trustworthy time.
struct TPiece_Row {
    char Ghost;
    int Lap;
    double Time;
};
TTime_Delta Delta_With_Both(const std::vector<TPiece_Row>& pieces, int line_lap = 1) {
    TTime_Delta delta;
    delta.Ideal_Line_Lap = line_lap;
    TIdeal_Lap both{.Whose = TIdeal_Lap::Both};
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const TPiece_Row& p = pieces[k];
        // A piece no lap drove is none.
        if (p.Lap == 0)
            both.Pieces.push_back(std::nullopt);
        else
            both.Pieces.push_back(TIdeal_Lap::TPiece{
                p.Ghost == 'r' ? TDelta_Role::Reference : TDelta_Role::Other, p.Lap, p.Time});
        delta.Mini_Sectors.push_back({.Lap = line_lap,
                                      .Index = static_cast<int>(k) + 1,
                                      .From = 100.0 * static_cast<double>(k),
                                      .To = 100.0 * static_cast<double>(k + 1)});
    }
    delta.Ideal_Laps = {TIdeal_Lap{.Whose = TIdeal_Lap::Reference}, TIdeal_Lap{.Whose = TIdeal_Lap::Other},
                        both};
    return delta;
}

// Each piece of the field goes to the fastest ghost there, an equal time to the reference and
// then to the first other named; a piece that no ghost has is uncertain and counts 0.
TEST(Field_Ideal_Lap, takes_the_best_piece_of_any_ghost_and_names_it) {
    struct TExpected {
        int Ghost, Lap;
        double Time;
    };
    struct {
        const char* name;
        std::vector<std::vector<TPiece_Row>> deltas; // one a other, its ideal lap of both
        std::vector<TExpected> field;
        bool uncertain;
    } cases[] = {
        {"one other: its ideal lap of both", {{{'r', 1, 5}, {'o', 2, 4}}}, {{0, 1, 5}, {1, 2, 4}}, false},
        {"each piece from another ghost",
         {{{'r', 2, 5}, {'o', 1, 5.75}, {'o', 3, 7.5}}, {{'r', 2, 5}, {'r', 1, 6}, {'o', 2, 7}}},
         {{0, 2, 5}, {1, 1, 5.75}, {2, 2, 7}},
         false},
        {"the later other faster than the earlier",
         {{{'o', 1, 4}}, {{'o', 3, 3.5}}, {{'o', 2, 3.75}}},
         {{2, 3, 3.5}},
         false},
        {"equal times: the reference, then the first other",
         {{{'r', 1, 5}, {'o', 1, 4}}, {{'o', 2, 5}, {'o', 3, 4}}},
         {{0, 1, 5}, {1, 1, 4}},
         false},
        {"a piece only a later other has",
         {{{'r', 0, 0}, {'r', 1, 2}}, {{'o', 3, 9}, {'r', 1, 2}}},
         {{2, 3, 9}, {0, 1, 2}},
         false},
        {"a piece no ghost has",
         {{{'r', 0, 0}, {'r', 1, 2}}, {{'r', 0, 0}, {'o', 1, 1}}},
         {{0, 0, 0}, {2, 1, 1}},
         true},
    };
    for (const auto& c : cases) {
        std::vector<TTime_Delta> deltas;
        for (const auto& pieces : c.deltas)
            deltas.push_back(Delta_With_Both(pieces, 2));
        const TField_Ideal_Lap field = Field_Ideal_Lap(deltas);
        EXPECT_EQ(field.Line_Lap, 2) << c.name;
        EXPECT_EQ(field.Uncertain, c.uncertain) << c.name;
        ASSERT_EQ(field.Pieces.size(), c.field.size()) << c.name;
        double total = 0;
        for (std::size_t k = 0; k < c.field.size(); ++k) {
            const TField_Ideal_Lap::TPiece& got = field.Pieces[k];
            EXPECT_EQ(got.Ghost, c.field[k].Ghost) << c.name << ", piece " << k + 1;
            EXPECT_EQ(got.Lap, c.field[k].Lap) << c.name << ", piece " << k + 1;
            EXPECT_EQ(got.Time, c.field[k].Time) << c.name << ", piece " << k + 1;
            EXPECT_EQ(got.From, 100.0 * static_cast<double>(k)) << c.name << ", piece " << k + 1;
            EXPECT_EQ(got.To, 100.0 * static_cast<double>(k + 1)) << c.name << ", piece " << k + 1;
            total += c.field[k].Time;
        }
        EXPECT_EQ(field.Time, total) << c.name;
    }
}

TEST(Field_Ideal_Lap, refuses_deltas_of_another_ideal_line) {
    EXPECT_TRUE(Field_Ideal_Lap({}).Pieces.empty());
    const std::vector<TTime_Delta> other_lap = {Delta_With_Both({{'r', 1, 5}}, 1),
                                                Delta_With_Both({{'r', 2, 5}}, 2)};
    EXPECT_THROW(Field_Ideal_Lap(other_lap), std::invalid_argument);
    const std::vector<TTime_Delta> other_count = {Delta_With_Both({{'r', 1, 5}}),
                                                  Delta_With_Both({{'r', 1, 5}, {'r', 1, 5}})};
    EXPECT_THROW(Field_Ideal_Lap(other_count), std::invalid_argument);
}

// Ghosts on one course whose places and times are known: the reference at 30 units a second,
// each other as fast except where it gains a known time over a stretch in one of its laps.
struct TGain {
    int Lap;
    double From, To, Seconds;
};
ghostgen::TClosed_Run Run_With_Gain(const ghostgen::TClosed_Run& reference, std::optional<TGain> gain) {
    ghostgen::TClosed_Run run = reference;
    const double lap = reference.Laps[0].back();
    if (gain)
        run.Time = [lap, g = *gain](double p) {
            const double from = (g.Lap - 1) * lap + g.From;
            const double u = std::clamp((p - from) / (g.To - g.From), 0.0, 1.0);
            return p / 30 - g.Seconds * (u - std::sin(2 * std::numbers::pi * u) / (2 * std::numbers::pi));
        };
    run.Pilot = "Bob";
    return run;
}

struct TImage_Ghost {
    explicit TImage_Ghost(const ghostgen::TClosed_Run& run)
        : Image(test::Image_Of(ghostgen::Closed_Run_Ghost(run))), Source(Image, TGhost_Kind::Seq) {}
    TFlexible_Byte_Array Image;
    TImage_Source Source;
};

const ghostgen::TClosed_Run& Stadium_Reference() {
    static const std::vector<ghostgen::TDelta_Fixture> fixtures = ghostgen::Delta_Fixtures();
    for (const ghostgen::TDelta_Fixture& f : fixtures)
        if (f.Name == "one_corner_slower")
            return f.Reference; // three laps of a stadium at 30 units a second
    throw std::logic_error("no stadium fixture");
}

// The field's ideal lap is the reference's lap less what each other gains where it is best,
// and names that other and its lap in the mini-sectors that lie inside its stretch.
TEST(Field_Ideal_Lap, of_closed_forms_is_the_lap_less_every_gain) {
    const ghostgen::TClosed_Run& reference_run = Stadium_Reference();
    const double lap = reference_run.Laps[0].back(), lap_time = lap / 30;
    const std::vector<TGain> gains = {{2, 400, 700, 0.2}, {3, 100, 300, 0.15}};
    const TImage_Ghost reference(reference_run);
    std::vector<std::unique_ptr<TImage_Ghost>> others;
    std::vector<const TGhost_Source*> sources;
    for (const TGain& gain : gains) {
        others.push_back(std::make_unique<TImage_Ghost>(Run_With_Gain(reference_run, gain)));
        sources.push_back(&others.back()->Source);
    }
    const TDelta_Options options{.Mini_Sectors = 20};
    std::vector<TTime_Delta> deltas;
    for (TDelta_Outcome& outcome : Compute_Deltas(reference.Source, sources, options)) {
        ASSERT_TRUE(outcome.Delta);
        deltas.push_back(std::move(*outcome.Delta));
    }
    const TField_Ideal_Lap field = Field_Ideal_Lap(deltas);
    EXPECT_EQ(field.Line_Lap, 1) << "of equal laps, the first";
    EXPECT_FALSE(field.Uncertain);
    EXPECT_NEAR(field.Time, lap_time - 0.2 - 0.15, Millisecond);
    ASSERT_EQ(field.Pieces.size(), 20u);
    double total = 0;
    std::vector<int> inside(gains.size());
    for (const TField_Ideal_Lap::TPiece& piece : field.Pieces) {
        total += piece.Time;
        for (std::size_t g = 0; g < gains.size(); ++g)
            if (piece.From >= gains[g].From && piece.To <= gains[g].To) {
                ++inside[g];
                EXPECT_EQ(piece.Ghost, static_cast<int>(g) + 1) << piece.From;
                EXPECT_EQ(piece.Lap, gains[g].Lap) << piece.From;
                EXPECT_LT(piece.Time, (piece.To - piece.From) / 30) << piece.From;
            }
    }
    EXPECT_NEAR(total, field.Time, 1e-9);
    for (const int count : inside)
        EXPECT_GE(count, 1) << "a stretch holds a mini-sector whole";
    for (const TTime_Delta& delta : deltas)
        EXPECT_LT(field.Time, *delta.Ideal_Laps[2].Time - 0.1) << "better than any pair's";
}

// The deltas made side by side are those made one by one, in the order given; a failure keeps
// its error and names no other than the ghost to blame.
TEST(Compute_Deltas, gives_each_others_delta_in_order_or_its_error) {
    const ghostgen::TClosed_Run& reference_run = Stadium_Reference();
    const TImage_Ghost reference(reference_run);
    const TImage_Ghost slower(Run_With_Gain(reference_run, TGain{1, 400, 700, -0.3}));
    const TImage_Ghost faster(Run_With_Gain(reference_run, TGain{2, 100, 300, 0.2}));
    const TImage_Ghost same(Run_With_Gain(reference_run, std::nullopt));
    const TFlexible_Byte_Array no_records = test::Image_Of(ghostgen::Cut_Ghost());
    const TImage_Source broken(no_records, TGhost_Kind::Seq);

    const std::vector<const TGhost_Source*> all = {&slower.Source, &faster.Source, &same.Source};
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
        const std::vector<TDelta_Outcome> outcomes = Compute_Deltas(reference.Source, all, {}, threads);
        ASSERT_EQ(outcomes.size(), all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            ASSERT_TRUE(outcomes[i].Delta) << threads << " threads, other " << i;
            const TTime_Delta alone = Compute_Delta(reference.Source, *all[i]);
            const TTime_Delta& d = *outcomes[i].Delta;
            ASSERT_EQ(d.Sample_Count(), alone.Sample_Count()) << threads << " threads, other " << i;
            for (std::size_t k = 0; k < d.Sample_Count(); k += 97)
                ASSERT_EQ(d.Sample(k).Delta, alone.Sample(k).Delta) << threads << " threads, other " << i;
            EXPECT_EQ(d.Ideal_Laps[2].Time, alone.Ideal_Laps[2].Time) << threads << " threads, other " << i;
        }
        EXPECT_NEAR(outcomes[0].Delta->Sample(outcomes[0].Delta->Sample_Count() - 1).Delta, 0.3, Millisecond);
        EXPECT_NEAR(outcomes[1].Delta->Sample(outcomes[1].Delta->Sample_Count() - 1).Delta, -0.2,
                    Millisecond);
    }

    const std::vector<const TGhost_Source*> with_broken = {&slower.Source, &broken, &same.Source};
    for (const unsigned threads : {1u, 2u}) {
        const std::vector<TDelta_Outcome> outcomes =
            Compute_Deltas(reference.Source, with_broken, {}, threads);
        ASSERT_EQ(outcomes.size(), 3u);
        EXPECT_TRUE(outcomes[0].Delta && !outcomes[0].Error) << threads << " threads";
        ASSERT_TRUE(outcomes[1].Error && !outcomes[1].Delta) << threads << " threads";
        try {
            std::rethrow_exception(outcomes[1].Error);
        } catch (const TDelta_Error& error) {
            EXPECT_EQ(error.Role(), TDelta_Role::Other) << threads << " threads";
        }
        // That other's own failure stops none after it.
        EXPECT_TRUE(outcomes[2].Delta && !outcomes[2].Error) << threads << " threads";
    }
    EXPECT_TRUE(Compute_Deltas(reference.Source, {}, {}).empty());
}

} // namespace
} // namespace trailscope
