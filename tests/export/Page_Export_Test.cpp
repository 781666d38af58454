#include "Ghost_Source.h"
#include "Page_Export.h"
#include "Slip_Colouring.h"
#include "Test_Support.h"
#include "Track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace trailscope {
namespace {

using nlohmann::json;

// A list of steps, each from the value before, back as values.
std::vector<double> Summed(const json& steps, double scale) {
    std::vector<double> values;
    double value = 0;
    for (const json& step : steps)
        values.push_back((value += step.get<double>()) / scale);
    return values;
}

// Straight between the two values around x, as the page's script reads its lists.
double Between(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
    if (x <= xs.front())
        return ys.front();
    if (x >= xs.back())
        return ys.back();
    const std::size_t i = std::upper_bound(xs.begin(), xs.end(), x) - xs.begin();
    return xs[i] > xs[i - 1] ? ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1])
                             : ys[i];
}

// The records kept for the replay: a run the car covers in a straight line at one pace needs its
// ends only; a bend, a change of pace or a stop keep what shows it.
TEST(Replay_Points, keep_what_a_straight_run_in_time_would_miss) {
    struct TRow {
        const char* name;
        std::vector<double> t, x, y;
        std::vector<std::size_t> kept;
    } rows[] = {
        {"straight_at_one_pace", {0, 1, 2, 3, 4}, {0, 10, 20, 30, 40}, {0, 0, 0, 0, 0}, {0, 4}},
        // The same places, but the car waits at the third: the straight line in time misses it.
        {"standing_still_a_while", {0, 1, 2, 5, 6}, {0, 10, 20, 20, 30}, {0, 0, 0, 0, 0}, {0, 2, 3, 4}},
        {"a_corner", {0, 1, 2, 3, 4}, {0, 10, 20, 20, 20}, {0, 0, 0, 10, 20}, {0, 2, 4}},
        // Within the tolerance: a wobble of a twentieth of a unit is no corner.
        {"a_wobble_within_tolerance", {0, 1, 2}, {0, 10, 20}, {0, 0.05, 0}, {0, 2}},
        {"one_record", {0}, {5}, {5}, {0}},
        {"two_records_at_one_time", {0, 1, 1, 2}, {0, 10, 12, 22}, {0, 0, 0, 0}, {0, 1, 2, 3}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Replay_Points(row.t, row.x, row.y, Replay_Tolerance), row.kept);
    }
}

class Page_Data_Test : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        reference_image_ = new TFlexible_Byte_Array(test::Image_Of(ghostgen::Demo_Ghost()));
        other_image_ = new TFlexible_Byte_Array(test::Image_Of(ghostgen::Demo_Rival()));
    }
    static void TearDownTestSuite() {
        delete reference_image_;
        delete other_image_;
    }
    static TFlexible_Byte_Array *reference_image_, *other_image_;
};
TFlexible_Byte_Array *Page_Data_Test::reference_image_, *Page_Data_Test::other_image_;

// Every car of the replay lies within the tolerance of every record, at the record's race time.
TEST_F(Page_Data_Test, the_replay_passes_every_record) {
    const TImage_Source reference(*reference_image_, TGhost_Kind::Seq),
        other(*other_image_, TGhost_Kind::Seq);
    const json data = Page_Data({{"ref", &reference}, {"other", &other}}, 0);
    const TGhost_Source* sources[] = {&reference, &other};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const json& replay = data["ghosts"][k]["replay"];
        const std::vector<double> t = Summed(replay["t"], 1000), x = Summed(replay["x"], 100),
                                  y = Summed(replay["y"], 100);
        ASSERT_EQ(t.size(), x.size());
        const TTrack track = Build_Track(*sources[k]);
        const std::uint32_t start = sources[k]->Race().Lap_Start(0);
        double worst = 0;
        for (const TTrack_Point& p : track.Points) {
            const double when = Seconds_Since(p.Time, start);
            worst = std::max(worst, std::hypot(Between(t, x, when) - p.X(), Between(t, y, when) - p.Y()));
        }
        // The lists' hundredths and thousandths round the places a little beyond the tolerance.
        EXPECT_LT(worst, Replay_Tolerance + 0.02);
    }
}

// Each list that the map draws from has a value per point of the line it colours, for the
// reference against each other and for a lap as for the race.
TEST_F(Page_Data_Test, the_map_has_a_value_a_point_in_every_list) {
    const TImage_Source reference(*reference_image_, TGhost_Kind::Seq),
        other(*other_image_, TGhost_Kind::Seq);
    for (const int lap : {0, 2}) {
        SCOPED_TRACE(lap);
        const json data = Page_Data({{"ref", &reference}, {"other", &other}, {"again", &other}}, lap);
        for (const json& ghost : data["ghosts"]) {
            const json& line = ghost["line"];
            const std::size_t points = line["x"].size();
            EXPECT_GT(points, 100u);
            for (const char* list : {"y", "t", "lap", "sector", "speed"})
                EXPECT_EQ(line[list].size(), points) << list;
        }
        ASSERT_EQ(data["deltas"].size(), 2u);
        for (const json& delta : data["deltas"])
            EXPECT_EQ(delta["slip_steps"].size(), data["ghosts"][0]["line"]["x"].size());
        const json& plot = data["plot"];
        for (const char* list : {"t_ref"})
            EXPECT_EQ(plot[list].size(), plot["d"].size());
        for (const char* lists : {"speed", "delta", "t_other", "uncertain"})
            for (const json& list : plot[lists])
                EXPECT_EQ(list.size(), plot["d"].size()) << lists;
        EXPECT_EQ(plot["speed"].size(), 3u);
        EXPECT_FALSE(data["field_ideal_lap"].is_null());
    }
}

// A ghost's name is the user's text: none can end the page's data or title early.
TEST_F(Page_Data_Test, names_cannot_break_out_of_the_page) {
    const TImage_Source reference(*reference_image_, TGhost_Kind::Seq);
    const std::string name = "a</script><script>alert(1)</script>&\"'";
    const json data = Page_Data({{name, &reference}}, 0);
    std::string page;
    Write_Page(data, [&](std::string_view bytes) { page += bytes; });
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_NE(page.find("<title>a&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;&amp;&quot;&#39;"),
              std::string::npos);
    // The data reads back whole, the name as it was.
    const std::size_t from = page.find("id=\"page-data\">") + 15, to = page.find("</script>", from);
    EXPECT_EQ(json::parse(page.substr(from, to - from))["ghosts"][0]["name"], name);
    EXPECT_TRUE(page.ends_with("</html>\n"));
    EXPECT_EQ(page.find("{{"), std::string::npos) << "every mark of the frame filled";
}

// A generated ghost's image and its source, as the page reads a file.
struct TPlan_Ghost {
    explicit TPlan_Ghost(const ghostgen::TClosed_Run& run)
        : Plan(ghostgen::Closed_Run_Ghost(run)), Image(test::Image_Of(Plan)),
          Source(Image, TGhost_Kind::Seq) {}
    ghostgen::TGhost_Plan Plan;
    TFlexible_Byte_Array Image;
    TImage_Source Source;
};

struct TPage_Lines {
    const char* Name;
    int Lap;
    bool With_Other;
    // Each line's name and place along the reference's line.
    std::vector<std::pair<std::string, double>> Lines;
    double Beyond; // how far past its place a line may be drawn: the record after it, alone
};

void PrintTo(const TPage_Lines& c, std::ostream* out) {
    *out << c.Name;
}

class Page_Lines : public testing::TestWithParam<TPage_Lines> {};

// Each timing line is named after the sector that ends there: with an other the delta's lines,
// alone the changes of sector between the reference's records.
TEST_P(Page_Lines, each_line_is_named_after_the_sector_ending_there) {
    const TPage_Lines& c = GetParam();
    const ghostgen::TDelta_Fixture& f = ghostgen::Delta_Fixture("three_laps_on_a_straight");
    const TPlan_Ghost reference(f.Reference), other(f.Other);
    std::vector<TPage_Ghost> ghosts = {{"ref", &reference.Source}};
    if (c.With_Other)
        ghosts.push_back({"other", &other.Source});
    const json lines = Page_Data(ghosts, c.Lap)["lines"];
    ASSERT_EQ(lines.size(), c.Lines.size()) << lines.dump();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& [name, place] = c.Lines[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(lines[i]["name"], name);
        EXPECT_GE(lines[i]["distance"].get<double>(), place - 0.01);
        EXPECT_LE(lines[i]["distance"].get<double>(), place + c.Beyond + 0.01);
    }
}

// Three laps of 601.25 along a straight, each with lines 200.5 and 401.5 units in, a record of the
// reference every 3 units.
INSTANTIATE_TEST_SUITE_P(
    Laps, Page_Lines,
    testing::Values(
        TPage_Lines{"race_alone",
                    0,
                    false,
                    {{"Lap 1 · S1", 200.5},
                     {"Lap 1 · S2", 401.5},
                     {"Lap 1 · S3", 601.25},
                     {"Lap 2 · S1", 801.75},
                     {"Lap 2 · S2", 1002.75},
                     {"Lap 2 · S3", 1202.5},
                     {"Lap 3 · S1", 1403},
                     {"Lap 3 · S2", 1604}},
                    3},
        TPage_Lines{"lap_2_alone", 2, false, {{"Lap 2 · S1", 200.5}, {"Lap 2 · S2", 401.5}}, 3},
        TPage_Lines{
            "lap_2_with_an_other",
            2,
            true,
            {{"Lap 2 start", 0}, {"Lap 2 · S1", 200.5}, {"Lap 2 · S2", 401.5}, {"Lap 2 · S3", 601.25}},
            0},
        TPage_Lines{
            "lap_3_with_an_other",
            3,
            true,
            {{"Lap 3 start", 0}, {"Lap 3 · S1", 200.5}, {"Lap 3 · S2", 401.5}, {"Lap 3 · S3", 601.25}},
            0}),
    [](const auto& info) { return std::string(info.param.Name); });

// With a lap of the race and an other, the map's slip colouring covers the points of that lap of
// the reference's line, by their race time against the header's laps, and leaves every other
// point outside.
TEST(Page_Slip, colours_the_compared_lap_and_no_other_point) {
    const ghostgen::TDelta_Fixture& f = ghostgen::Delta_Fixture("one_corner_slower");
    const TPlan_Ghost reference(f.Reference), other(f.Other);
    for (const int lap : {2, 3}) {
        SCOPED_TRACE(lap);
        const json data = Page_Data({{"ref", &reference.Source}, {"other", &other.Source}}, lap);
        double from = 0;
        for (int k = 0; k + 1 < lap; ++k)
            from += reference.Plan.Laps[static_cast<std::size_t>(k)] / 65536.0;
        const double to = from + reference.Plan.Laps[static_cast<std::size_t>(lap - 1)] / 65536.0;
        const std::vector<double> t = Summed(data["ghosts"][0]["line"]["t"], 1000);
        const json& steps = data["deltas"][0]["slip_steps"];
        ASSERT_EQ(steps.size(), t.size());
        std::size_t inside = 0, outside = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            // A point's time is written to the thousandth.
            if (std::abs(t[i] - from) < 0.002 || std::abs(t[i] - to) < 0.002)
                continue;
            const bool in_lap = t[i] > from && t[i] < to;
            EXPECT_EQ(steps[i].get<int>() != TSlip_Colouring::Outside, in_lap)
                << "point " << i << " at " << t[i] << " s";
            ++(in_lap ? inside : outside);
        }
        EXPECT_GT(inside, 50u);
        EXPECT_GT(outside, 100u);
    }
}

// An other of another track is left off the page, named with its reason, and the page is that of
// the rest as without it; not asked to, the page is refused.
TEST(Page_Refusal, an_other_of_another_track_is_left_off_alone) {
    const ghostgen::TDelta_Fixture &stadium = ghostgen::Delta_Fixture("one_corner_slower"),
                                   &eight = ghostgen::Delta_Fixture("figure_eight_bridge");
    const TPlan_Ghost reference(stadium.Reference), other(stadium.Other), elsewhere(eight.Reference);
    const std::vector<TPage_Ghost> ghosts = {
        {"ref", &reference.Source}, {"elsewhere", &elsewhere.Source}, {"other", &other.Source}};
    std::vector<TPage_Error> refused;
    const json data = Page_Data(ghosts, 0, &refused);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Ghost(), std::optional<std::size_t>(1));
    EXPECT_NE(std::string(refused[0].what()).find("another track"), std::string::npos) << refused[0].what();
    EXPECT_EQ(data, Page_Data({ghosts[0], ghosts[2]}, 0)) << "the page of the others as without it";

    try {
        Page_Data(ghosts, 0);
        ADD_FAILURE() << "no refusal asked for: the page is refused";
    } catch (const TPage_Error& error) {
        EXPECT_EQ(error.Ghost(), std::optional<std::size_t>(1));
    }
    // Against a reference of another track every other is refused, each for its own sake.
    refused.clear();
    EXPECT_EQ(Page_Data({ghosts[1], ghosts[0], ghosts[2]}, 0, &refused)["ghosts"].size(), 1u);
    EXPECT_EQ(refused.size(), 2u);
}

// The style's and the script's comments are notes for us: no page carries them, nor a comment
// after code, which the build would keep.
TEST_F(Page_Data_Test, a_written_page_holds_no_comment) {
    const TImage_Source reference(*reference_image_, TGhost_Kind::Seq);
    std::string page;
    Write_Page(Page_Data({{"ref", &reference}}, 0), [&](std::string_view bytes) { page += bytes; });
    ASSERT_NE(page.find("'use strict';"), std::string::npos) << "the script is in the page";
    std::istringstream lines(page);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::string_view bare =
            std::string_view(line).substr(std::min(line.find_first_not_of(" \t"), line.size()));
        EXPECT_FALSE(bare.starts_with("//") || bare.starts_with("/*") ||
                     line.find(" // ") != std::string::npos)
            << "line " << number << ": " << line;
    }
}

} // namespace
} // namespace trailscope
