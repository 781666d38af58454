#include "Corner_Export.h"
#include "Delta_Export.h"
#include "Export_Command.h"
#include "Ghost_Source.h"
#include "Ghost_Track.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace trailscope {
namespace {

TTime_Delta Delta_Of(const ghostgen::TGhost_Plan& reference_plan, const ghostgen::TGhost_Plan& other_plan,
                     const TDelta_Options& options = {}) {
    const TFlexible_Byte_Array reference = test::Image_Of(reference_plan);
    const TFlexible_Byte_Array other = test::Image_Of(other_plan);
    return Compute_Delta(TImage_Source(reference, TGhost_Kind::Seq), TImage_Source(other, TGhost_Kind::Seq),
                         options);
}

TTime_Delta Demo_Delta() {
    return Delta_Of(ghostgen::Demo_Ghost(), ghostgen::Demo_Rival());
}

// A CSV's rows, each field by its column's name.
std::vector<std::map<std::string, std::string>> Csv_Rows(std::string_view text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, ',');)
            fields.push_back(field);
        lines.push_back(fields);
    }
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::map<std::string, std::string>& row = rows.emplace_back();
        for (std::size_t k = 0; k < lines[0].size() && k < lines[i].size(); ++k)
            row[lines[0][k]] = lines[i][k];
    }
    return rows;
}

std::vector<std::map<std::string, std::string>> Csv_Rows(const TTime_Delta& delta, double step) {
    TText_List list;
    Delta_To_Csv(delta, step, list);
    return Csv_Rows(list.Text());
}

// The header's time at the end of a sector, in seconds since the start of the race or of lap
// from_lap.
double Split(const ghostgen::TGhost_Plan& plan, int lap, int sector, int from_lap = 1) {
    std::uint32_t t = 0;
    for (int l = from_lap; l <= lap; ++l)
        for (int s = 1; s <= 4; ++s)
            if (l < lap || s <= sector)
                t += plan.Sectors[static_cast<std::size_t>(l - 1)][static_cast<std::size_t>(s - 1)];
    return t / 65536.0;
}

// The first column of each row after the header.
std::vector<double> Row_Distances(std::string_view csv) {
    std::vector<double> distances;
    for (std::size_t at = csv.find("\r\n") + 2; at < csv.size(); at = csv.find("\r\n", at) + 2) {
        double d = 0;
        std::from_chars(csv.data() + at, csv.data() + csv.find(',', at), d);
        distances.push_back(d);
    }
    return distances;
}

// A step that does not divide the length still ends on it; each row is a step on from the last.
TEST(Delta_Csv, stepped_rows_run_from_the_start_to_the_end) {
    const TTime_Delta delta = Demo_Delta();
    for (const double step : {delta.Length / 4, delta.Length / 4.5, 1000.0, delta.Length * 2}) {
        TText_List list;
        Delta_To_Csv(delta, step, list);
        const std::vector<double> rows = Row_Distances(list.Text());
        ASSERT_GE(rows.size(), 2u) << step;
        EXPECT_EQ(double(rows.size()), Delta_Row_Count(delta.Length, step)) << step;
        EXPECT_EQ(rows.front(), 0) << step;
        EXPECT_EQ(rows.back(), delta.Length) << step;
        for (std::size_t i = 1; i + 1 < rows.size(); ++i)
            EXPECT_NEAR(rows[i] - rows[i - 1], step, 1e-9 * delta.Length) << step << " row " << i;
        EXPECT_LE(rows.back() - rows[rows.size() - 2], step) << step;
    }
}

// The smallest step allowed keeps within the bound, and a step a little finer would not.
TEST(Delta_Csv, the_smallest_step_allowed_is_the_bound_of_rows) {
    for (const double length : {1.0, 0.003, 2937.25, 8693.5, 123456789.0}) {
        const double smallest = Smallest_Delta_Step(length);
        EXPECT_LE(Delta_Row_Count(length, smallest), double(Max_Delta_Rows)) << length;
        EXPECT_GT(Delta_Row_Count(length, smallest * 0.9), double(Max_Delta_Rows)) << length;
    }
    EXPECT_EQ(Delta_Row_Count(0, 5e-324), 1) << "a length of 0 has its one row, whatever the step";
}

// Rows at the lines carry the headers' times as they are, whatever the rounding between; a
// start both cross as a line reads 0 on both clocks.
TEST(Delta_Csv, rows_at_the_lines_carry_the_headers_times) {
    const ghostgen::TGhost_Plan reference = ghostgen::Demo_Ghost(), other = ghostgen::Demo_Rival();
    struct {
        int lap;
        double step; // 0: the samples; else stepped rows, which have the ends' lines only
    } cases[] = {{0, 0}, {2, 0}, {0, 7}, {2, 7}};
    for (const auto& c : cases) {
        const TTime_Delta delta = Delta_Of(reference, other, {.Lap = c.lap});
        const auto rows = Csv_Rows(delta, c.step);
        const int first_lap = c.lap == 0 ? 1 : c.lap, last_lap = c.lap == 0 ? 3 : c.lap;
        for (int lap = first_lap; lap <= last_lap; ++lap)
            for (int sector = 1; sector <= 3; ++sector) {
                const bool end = lap == last_lap && sector == 3;
                if (c.step > 0 && !end)
                    continue;
                const double t_ref = Split(reference, lap, sector, first_lap),
                             t_other = Split(other, lap, sector, first_lap);
                const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) {
                    return r.at("t_ref") == Shortest_Decimal(t_ref);
                });
                ASSERT_NE(row, rows.end()) << "lap " << lap << " sector " << sector;
                EXPECT_EQ(row->at("t_other"), Shortest_Decimal(t_other))
                    << c.lap << " " << lap << " " << sector;
                EXPECT_EQ(row->at("delta"), Shortest_Decimal(t_other - t_ref))
                    << c.lap << " " << lap << " " << sector;
            }
        EXPECT_EQ(rows.front().at("t_ref"), "0") << c.lap << " " << c.step;
        if (c.lap > 1) {
            EXPECT_EQ(rows.front().at("t_other"), "0") << c.step;
            EXPECT_EQ(rows.front().at("delta"), "0") << c.step;
        }
    }
}

// A ghost against itself: no row anywhere says it differs from itself.
TEST(Delta_Csv, a_ghost_against_itself_is_zero_in_every_row) {
    const ghostgen::TGhost_Plan demo = ghostgen::Demo_Ghost();
    for (const int lap : {0, 2})
        for (const double step : {0.0, 3.7}) {
            const TTime_Delta delta = Delta_Of(demo, demo, {.Lap = lap});
            for (const auto& row : Csv_Rows(delta, step)) {
                ASSERT_EQ(row.at("delta"), "0") << lap << " " << step << " at " << row.at("distance");
                ASSERT_EQ(row.at("slip_rate"), "0") << lap << " " << step << " at " << row.at("distance");
                ASSERT_EQ(row.at("t_other"), row.at("t_ref")) << lap << " " << step;
            }
        }
}

// Each row names the reference's record at its moment or the last before it, the export CSV's
// row: the two files join, the ghost's own clock beside the time since the compared start.
TEST(Delta_Csv, each_row_joins_the_export_by_the_reference_record) {
    const ghostgen::TGhost_Plan reference = ghostgen::Demo_Ghost();
    const TFlexible_Byte_Array image = test::Image_Of(reference);
    TText_List export_csv;
    Write_Export(TImage_Source(image, TGhost_Kind::Seq), *Find_Export_Format("csv"), {}, export_csv);
    const auto records = Csv_Rows(export_csv.Text());
    for (const int lap : {0, 2})
        for (const double step : {0.0, 7.0}) {
            const TTime_Delta delta = Delta_Of(reference, ghostgen::Demo_Rival(), {.Lap = lap});
            const double start = reference.Before_Race / 65536.0 + (lap == 2 ? Split(reference, 1, 4) : 0);
            std::size_t at_records = 0;
            for (const auto& row : Csv_Rows(delta, step)) {
                const std::size_t r = std::stoul(row.at("record"));
                ASSERT_LT(r, records.size());
                ASSERT_EQ(records[r].at("record"), row.at("record"));
                const double clock = std::stod(row.at("t_ref")) + start;
                ASSERT_LE(std::stod(records[r].at("time_s")), clock) << lap << " " << step << " record " << r;
                if (r + 1 < records.size()) {
                    ASSERT_GT(std::stod(records[r + 1].at("time_s")), clock)
                        << lap << " " << step << " " << r;
                }
                if (std::stod(records[r].at("time_s")) == clock) {
                    ++at_records;
                    for (const char* axis : {"x", "y", "z"})
                        EXPECT_NEAR(std::stod(row.at(std::string(axis) + "_ref")),
                                    std::stod(records[r].at(axis)), 1e-6);
                }
            }
            if (step == 0) {
                EXPECT_GT(at_records, 100u) << lap; // the samples are the reference's records
            }
        }
}

// The field's ideal lap in JSON: its time is its pieces' sum, each piece names a ghost of the
// list (0 the reference) and a lap, the pieces run on from each other, and it is no slower than
// any other's ideal lap with the reference.
TEST(Delta_Json, the_ideal_lap_of_all_adds_its_pieces_and_names_their_ghosts) {
    const std::vector<TTime_Delta> deltas = {Demo_Delta(),
                                             Delta_Of(ghostgen::Demo_Ghost(), ghostgen::Demo_Ghost())};
    std::string text;
    Write_Deltas_Json(deltas, "ref.SEQ", {"rival.SEQ", "self.SEQ"}, 1000,
                      [&](std::string_view chunk) { text += chunk; });
    const nlohmann::json json = nlohmann::json::parse(text);
    const nlohmann::json& field = json.at("ideal_lap_of_all");
    EXPECT_EQ(field.at("ghosts"), nlohmann::json({"ref.SEQ", "rival.SEQ", "self.SEQ"}));
    EXPECT_EQ(field.at("line_lap"), deltas[0].Ideal_Line_Lap);
    ASSERT_EQ(field.at("mini_sectors").size(), 25u);
    double sum = 0, to = field.at("mini_sectors")[0].at("from");
    std::set<int> whose;
    for (const nlohmann::json& piece : field.at("mini_sectors")) {
        sum += piece.at("time").get<double>();
        EXPECT_EQ(piece.at("from").get<double>(), to);
        to = piece.at("to");
        whose.insert(piece.at("ghost").get<int>());
        EXPECT_GE(piece.at("lap").get<int>(), 1);
        EXPECT_LE(piece.at("lap").get<int>(), 3);
    }
    EXPECT_NEAR(field.at("time").get<double>(), sum, 1e-9);
    EXPECT_EQ(whose, (std::set<int>{0, 1}))
        << "the rival's and the reference's best; the copy never beats them";
    ASSERT_EQ(json.at("others").size(), 2u);
    for (const nlohmann::json& other : json.at("others")) {
        EXPECT_EQ(other.at("reference"), "ref.SEQ");
        EXPECT_LE(field.at("time").get<double>(), other.at("ideal_laps")[2].at("time").get<double>());
    }
    EXPECT_EQ(json.at("others")[1].at("other"), "self.SEQ");
}

struct TChannel_Row {
    double Distance;
    int Lap, Sector;
};

struct TStepped_Channels {
    const char* Name;
    int Lap;
    double Step;
    std::vector<TChannel_Row> Rows;
};

void PrintTo(const TStepped_Channels& c, std::ostream* out) {
    *out << c.Name;
}

class Channels_Csv : public testing::TestWithParam<TStepped_Channels> {};

// A row at every multiple of the step below the length, the last one too, then one at the end;
// each row's lap and sector those of its place, a row just past a line in the sector after it.
TEST_P(Channels_Csv, stepped_rows_and_their_sectors) {
    const TStepped_Channels& c = GetParam();
    const test::TTrack_Ghost ghost = test::Track_Ghost(
        ghostgen::Closed_Run_Ghost(ghostgen::Delta_Fixture("three_laps_on_a_straight").Reference));
    std::string csv;
    Write_Channels(Compute_Channels(ghost.Track, ghost.Race, c.Lap), "straight.SEQ", false, c.Step,
                   [&](std::string_view text) { csv += text; });
    const auto rows = Csv_Rows(csv);
    ASSERT_EQ(rows.size(), c.Rows.size());
    const double start = c.Lap == 0 ? 0 : (c.Lap - 1) * 601.25;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TChannel_Row& want = c.Rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " at " << want.Distance);
        EXPECT_NEAR(std::stod(rows[i].at("distance")), want.Distance, 1e-3);
        EXPECT_NEAR(std::stod(rows[i].at("time")), want.Distance / 30, 1e-4);
        EXPECT_NEAR(std::stod(rows[i].at("x")), start + want.Distance, 1e-3);
        EXPECT_EQ(rows[i].at("lap"), std::to_string(want.Lap));
        EXPECT_EQ(rows[i].at("sector"), std::to_string(want.Sector));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Channels_Csv,
    testing::Values(
        // Three laps of 601.25 along x at 30 units/s, their lines 200.5 and 401.5 units in, a record
        // every 3 units: lap 2 begins at 601.25.
        TStepped_Channels{
            "lap_2_just_past_each_line", 2, 201, {{0, 2, 1}, {201, 2, 2}, {402, 2, 3}, {601.25, 2, 3}}},
        TStepped_Channels{"lap_2_just_before_each_line",
                          2,
                          200,
                          {{0, 2, 1}, {200, 2, 1}, {400, 2, 2}, {600, 2, 3}, {601.25, 2, 3}}},
        TStepped_Channels{"lap_3", 3, 201, {{0, 3, 1}, {201, 3, 2}, {402, 3, 3}, {601.25, 3, 3}}},
        // The race: rows just past the ends of laps 1 and 2.
        TStepped_Channels{"race", 0, 601.5, {{0, 1, 1}, {601.5, 2, 1}, {1203, 3, 1}, {1803.75, 3, 3}}}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace trailscope
