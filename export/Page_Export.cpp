/*
 * Gathers what the comparison page shows into one JSON value and writes the HTML page around it.
 * Page_Data first computes the deltas of the other ghosts against the first one, drops refused
 * ones, then reads tracks, channels, corners and pieces for those that remain and passes them to
 * the helpers that build the parts. Ghost 0 is the reference, so ghost k goes with deltas[k - 1]
 * and others[k - 1], but with entry k of the corner and segment runs. Write_Page needs no ghost,
 * just that value and the built-in frame, style and script.
 */
#include "Page_Export.h"

#include "Channels.h"
#include "Corner_Export.h"
#include "Corners.h"
#include "Delta_Drawing.h"
#include "Delta_Export.h"
#include "Delta_Text.h"
#include "Drawing.h"
#include "Field_Ideal_Lap.h"
#include "Ghost_Compare.h"
#include "Ghost_Summary.h"
#include "Memory_Tools.h"
#include "Page_Assets.h"
#include "Prepared_Track.h"
#include "Segments.h"
#include "Several_Deltas.h"
#include "Shown_Number.h"
#include "Slip_Colouring.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace trailscope {

using nlohmann::json;

namespace {

// Numbers are rounded before they are written, so that the page is the same bytes wherever it is
// made (a last digit of a C library's mathematics drops out) and no larger than the screen needs.
double Rounded(double value, int decimals) {
    // With two decimals 2.346 becomes 234.6, then 235, then 2.35; -0.004 becomes -0.0, which the
    // last step turns into 0.
    const double scale = std::pow(10.0, decimals);
    const double r = std::round(value * scale) / scale;
    return r == 0 ? 0.0 : r; // no "-0"
}

// JSON has no infinity or NaN, so such a value is written as null and the page has to expect it.
json Number(double value, int decimals) {
    return std::isfinite(value) ? json(Rounded(value, decimals)) : json(nullptr);
}

// A whole number of hundredths of a unit, or of thousandths of a second, each after the one before:
// the replay's long lists stay short.
json Steps_Of(const std::vector<std::int64_t>& values) {
    // 100, 103, 101 is written as 100, 3, -2, and a reader adds up from the start. The values are
    // rounded to whole numbers before the differences are taken, so rounding errors do not pile up
    // along the list.
    json steps = json::array();
    std::int64_t before = 0;
    for (const std::int64_t v : values) {
        steps.push_back(v - before);
        before = v;
    }
    return steps;
}

std::int64_t Hundredths(double units) {
    return std::llround(units * 100);
}

struct TPage_Track {
    std::shared_ptr<const TPrepared_Track> Prepared;
    std::shared_ptr<const TTrack> Track; // the prepared one's
    std::uint32_t Race_Start = 0;
};

TPage_Track Read_Track(const TGhost_Source& source) {
    TPage_Track page;
    page.Prepared = Prepare_Track(Build_Track(source), false);
    // This pointer leads to the track inside the prepared one and shares its ownership, so nothing
    // is copied and the prepared track lives as long as either pointer.
    page.Track = std::shared_ptr<const TTrack>(page.Prepared, &page.Prepared->Track);
    // The map and replay times of this ghost count from here, its own start and not the
    // reference's.
    page.Race_Start = source.Race().Lap_Start(0);
    return page;
}

json Palette() {
    const auto hexes = [](auto colours) {
        json list = json::array();
        for (const TRgb& c : colours)
            list.push_back(c.Hex());
        return list;
    };
    std::vector<TRgb> speed;
    // 33 colours for the steps 0 to 32 that Line_Json writes; the two counts must change together.
    for (int i = 0; i <= 32; ++i)
        speed.push_back(Speed_Rgb(i / 32.0));
    return {{"sectors", hexes(Section_Colours)},
            {"ghosts", hexes(Ghost_Colours)},
            {"speed", hexes(speed)},
            {"paper", Paper_Colour.Hex()},
            {"ink", Ink_Colour.Hex()},
            {"quiet", Quiet_Text_Colour.Hex()},
            {"cursor", Cursor_Colour.Hex()},
            {"uncertain", Uncertain_Colour.Hex()},
            {"frame", Plot_Frame_Colour.Hex()},
            {"grid", Plot_Grid_Colour.Hex()},
            {"zero", Plot_Zero_Colour.Hex()},
            {"mark", Plot_Mark_Colour.Hex()},
            {"band", Plot_Band_Colour.Hex()},
            {"curve", Plot_Curve_Colour.Hex()},
            {"faster", Faster_Colour.Hex()},
            {"slower", Slower_Colour.Hex()},
            {"corner", Corner_Text_Colour.Hex()},
            {"corner_band", Corner_Band_Colour.Hex()},
            {"timing_dash", Svg_Dash(Timing_Line_Dash)},
            {"uncertain_dash", Svg_Dash(Uncertain_Map_Dash)}};
}

// The times of a ghost as the summary shows them.
json Times_Json(const TGhost_Source& source, const std::string& name) {
    const TGhost_Summary s = Build_Ghost_Summary(source.Race(), false, name);
    json laps = json::array();
    for (std::size_t lap = 0; lap < 3; ++lap)
        laps.push_back({{"time", s.Lap_Times[lap]},
                        {"sectors",
                         {s.Sector_Times[lap][0], s.Sector_Times[lap][1], s.Sector_Times[lap][2],
                          s.Sector_Times[lap][3]}}});
    return {{"pilot", s.Pilot_Name},
            {"car", s.Used_Car},
            {"total_race", s.Total_Race_Time},
            {"before_race", s.Time_Before_Race},
            {"laps", laps}};
}

// The line drawn on the map: decimated for a fitted view, each kept point with its section, its
// speed's step on the speed scale (-1 where none is known) and its race time.
json Line_Json(const TPage_Track& page) {
    const TPrepared_Track& prepared = *page.Prepared;
    const TTrack& track = *page.Track;
    // The lists are filled together, so entry n of each is the same kept point.
    std::vector<std::int64_t> x, y, t;
    json lap = json::array(), sector = json::array(), speed = json::array();
    for (const std::uint32_t i : prepared.Coarse.Index) {
        const TTrack_Point& p = track.Points[i];
        x.push_back(Hundredths(p.X()));
        y.push_back(Hundredths(p.Y()));
        t.push_back(std::llround(Seconds_Since(p.Time, page.Race_Start) * 1000));
        lap.push_back(p.Lap);
        sector.push_back(p.Sector);
        const double v = Point_Speed(track, i);
        // With a scale from 100 to 300 a speed of 150 lies at 0.25 and gets step 8. Speeds outside
        // the scale take its end steps, and a negative one stands for unknown.
        speed.push_back(v < 0 ? -1
                              : std::lround(std::clamp((v - prepared.Speed_Low) /
                                                           (prepared.Speed_High - prepared.Speed_Low),
                                                       0.0, 1.0) *
                                            32));
    }
    return {{"x", Steps_Of(x)},
            {"y", Steps_Of(y)},
            {"t", Steps_Of(t)},
            {"lap", lap},
            {"sector", sector},
            {"speed", speed},
            {"speed_low", Number(prepared.Speed_Low, 1)},
            {"speed_high", Number(prepared.Speed_High, 1)}};
}

json Replay_Json(const TPage_Track& page) {
    const TTrack& track = *page.Track;
    std::vector<double> t, x, y;
    t.reserve(track.Points.size());
    x.reserve(track.Points.size());
    y.reserve(track.Points.size());
    // This starts from the full track and not from the coarse points of the map line, because
    // Replay_Points chooses by time as well as by place.
    for (const TTrack_Point& p : track.Points) {
        t.push_back(Seconds_Since(p.Time, page.Race_Start));
        x.push_back(p.X());
        y.push_back(p.Y());
    }
    std::vector<std::int64_t> kept_t, kept_x, kept_y;
    for (const std::size_t i : Replay_Points(t, x, y, Replay_Tolerance)) {
        kept_t.push_back(std::llround(t[i] * 1000));
        kept_x.push_back(Hundredths(x[i]));
        kept_y.push_back(Hundredths(y[i]));
    }
    return {{"t", Steps_Of(kept_t)}, {"x", Steps_Of(kept_x)}, {"y", Steps_Of(kept_y)}};
}

// The reference's timing lines along its distance: the delta's, or the channels' own changes of
// sector where there is no other.
json Lines_Json(const TChannels& reference, const std::vector<TTime_Delta>& deltas) {
    json lines = json::array();
    if (!deltas.empty()) {
        for (const TDelta_Anchor& a : deltas.front().Anchors)
            lines.push_back({{"lap", a.Lap},
                             {"sector", a.Sector},
                             {"distance", Number(a.Distance, 2)},
                             {"name", Line_Name(a)}});
        return lines;
    }
    // A line lies where lap or sector differs from the sample before, so the first sample has no
    // line.
    for (std::size_t i = 1; i < reference.Size(); ++i) {
        const TChannel_Sample before = reference.Sample(i - 1), here = reference.Sample(i);
        if (here.Sector == before.Sector && here.Lap == before.Lap)
            continue;
        // The line is named for the lap and sector it ends, and placed at the first sample of the
        // next.
        const TDelta_Anchor line{.Lap = before.Lap, .Sector = before.Sector};
        lines.push_back({{"lap", line.Lap},
                         {"sector", line.Sector},
                         {"distance", Number(here.Distance, 2)},
                         {"name", Line_Name(line)}});
    }
    return lines;
}

// The plots' places: evenly along the reference, and each timing line exactly.
std::vector<double> Plot_Distances(double length, const std::vector<TTime_Delta>& deltas) {
    std::vector<double> d;
    // One more place than Plot_Places, so that both ends are in: with 4 and a length of 1000 the
    // places are 0, 250, 500, 750 and 1000.
    for (std::size_t k = 0; k <= Plot_Places; ++k)
        d.push_back(length * double(k) / double(Plot_Places));
    if (!deltas.empty())
        for (const TDelta_Anchor& a : deltas.front().Anchors)
            d.push_back(a.Distance);
    // The timing lines were appended behind the even places; unique removes equal neighbours, so
    // the sort has to come first.
    std::sort(d.begin(), d.end());
    d.erase(std::unique(d.begin(), d.end()), d.end());
    return d;
}

// The lists share the places as their index. Speed has the reference's list first and then the
// others', so the speeds of deltas[k] are entry k + 1, while delta, t_other and uncertain use k.
json Plot_Json(const TChannels& reference, const std::vector<TChannels>& others,
               const std::vector<TTime_Delta>& deltas) {
    const std::vector<double> places = Plot_Distances(reference.Length, deltas);
    json d = json::array(), t_ref = json::array(), ref_speed = json::array();
    for (const double place : places) {
        const TChannel_Sample s = reference.At(place);
        d.push_back(Number(place, 2));
        t_ref.push_back(Number(s.Time, 3));
        ref_speed.push_back(Number(s.Speed, 1));
    }
    json speeds = json::array({ref_speed}), delta_lists = json::array(), times = json::array(),
         uncertain = json::array();
    for (std::size_t k = 0; k < deltas.size(); ++k) {
        json delta = json::array(), t_other = json::array(), speed = json::array(), off = json::array();
        for (const double place : places) {
            const TDelta_Sample s = deltas[k].At(place);
            delta.push_back(Number(s.Delta, 3));
            t_other.push_back(Number(s.Other_Time, 3));
            off.push_back(s.Uncertain ? 1 : 0);
            // The delta tells when the other was at this place, and its speed is looked up at that
            // time; its own distance need not match the reference's.
            speed.push_back(Number(others[k].At_Time(s.Other_Time).Speed, 1));
        }
        speeds.push_back(speed);
        delta_lists.push_back(delta);
        times.push_back(t_other);
        uncertain.push_back(off);
    }
    return {{"d", d},           {"t_ref", t_ref},        {"speed", speeds}, {"delta", delta_lists},
            {"t_other", times}, {"uncertain", uncertain}};
}

// As many as the delta's text names.
constexpr std::size_t Pieces_Shown = 5;

// The pieces of the lap where the other lost (gained) most, with why, as the delta's text has them:
// a corner or a straight, not a stretch of a thousand units.
json Pieces_Json(const TSegment_Table& pieces, std::size_t other, bool gains) {
    // Run 0 is the reference, so other counts from 1.
    const std::vector<std::size_t> most = Segments_Most(pieces.Runs[other], Pieces_Shown, gains);
    // The lap is named when the pieces span more than one; the test for empty guards front and
    // back.
    const bool name_lap =
        !pieces.Segments.empty() && pieces.Segments.front().Lap != pieces.Segments.back().Lap;
    json list = json::array();
    for (const std::size_t i : most) {
        const TSegment& piece = pieces.Segments[i];
        list.push_back({{"text", Segment_Text(piece, pieces.Runs[0][i], pieces.Runs[other][i], name_lap)},
                        {"from", Number(piece.From, 2)},
                        {"to", Number(piece.To, 2)}});
    }
    return list;
}

// One other's delta; the slip's colour steps per point of the reference's map line.
json Delta_Json(const TTime_Delta& delta, const TPage_Track& reference, std::uint32_t reference_lap_start) {
    json anchors = json::array();
    // A default anchor stands in as the line before the first; afterwards each line is compared
    // with the one before it.
    TDelta_Anchor before;
    for (const TDelta_Anchor& a : delta.Anchors) {
        const std::optional<double> own = Sector_Delta(a, before);
        anchors.push_back({{"name", Line_Name(a)},
                           {"distance", Shown_Text(a.Distance, TQuantity::Distance)},
                           {"delta", Seconds_Delta_Text(Line_Delta(a))},
                           {"sector", own ? Seconds_Delta_Text(*own) : ""}});
        before = a;
    }
    json minis = json::array();
    // The loss text is taken from the same two times shown beside it, while faster follows the
    // sign of Loss: a positive loss means that the other took longer, so the reference is faster.
    for (const TMini_Sector& m : delta.Mini_Sectors)
        minis.push_back(
            {{"lap", m.Lap},
             {"index", m.Index},
             {"from", Shown_Text(m.From, TQuantity::Distance)},
             {"to", Shown_Text(m.To, TQuantity::Distance)},
             {"at", Number(m.From, 2)},
             {"t_ref", Shown_Text(m.Reference_Time, TQuantity::Seconds)},
             {"t_other", Shown_Text(m.Other_Time, TQuantity::Seconds)},
             {"loss", Shown_Signed(Shown_Difference(m.Other_Time, m.Reference_Time, TQuantity::Seconds),
                                   TQuantity::Seconds)},
             {"faster", m.Loss < 0   ? "other"
                        : m.Loss > 0 ? "reference"
                                     : ""},
             {"uncertain", m.Uncertain}});
    json ideals = json::array();
    for (const TIdeal_Lap& ideal : delta.Ideal_Laps)
        ideals.push_back({{"whose", Whose_Text(ideal.Whose)}, {"time", Ideal_Time_Text(ideal)}});
    // The last sample holds the times at the end of the compared stretch. The delta needs at least
    // one sample, since zero minus one would wrap.
    const TDelta_Sample end = delta.Sample(delta.Sample_Count() - 1);
    const TSlip_Colouring slip = Slip_Colouring(*reference.Track, reference_lap_start, delta);
    json colours = json::array();
    // The list runs from the lowest step to the highest, so step s is at index s + Slip_Steps and
    // zero is in the middle.
    for (int step = -Slip_Steps; step <= Slip_Steps; ++step)
        colours.push_back(Slip_Step_Rgb(step, slip.Scale).Hex());
    json steps = json::array();
    // The same index list as in Line_Json, so step n colours point n of the reference's map line.
    for (const std::uint32_t i : reference.Prepared->Coarse.Index)
        steps.push_back(int(slip.Steps[i]));
    return {{"compared", Compared_Text(delta, TCompared_Wording::Title)},
            {"other_lap", delta.Other_Lap},
            {"end",
             {{"reference", Time_Text(end.Reference_Time)},
              {"other", Time_Text(end.Other_Time)},
              {"delta", Seconds_Delta_Text(end.Delta)}}},
            {"anchors", anchors},
            {"mini_sectors", minis},
            {"ideal_line_lap", delta.Ideal_Line_Lap},
            {"ideal_laps", ideals},
            {"slip_colours", colours},
            {"slip_gains", Slip_Gains_Text(slip.Scale)},
            {"slip_loses", Slip_Loses_Text(slip.Scale)},
            {"slip_steps", steps}};
}

json Field_Json(const std::vector<TTime_Delta>& deltas) {
    // With fewer than two others the field is JSON null, and the page has to allow for that.
    if (deltas.size() < 2)
        return nullptr;
    const TField_Ideal_Lap field = Field_Ideal_Lap(deltas);
    json pieces = json::array();
    for (std::size_t k = 0; k < field.Pieces.size(); ++k) {
        const TField_Ideal_Lap::TPiece& p = field.Pieces[k];
        pieces.push_back({{"index", k + 1},
                          {"from", Shown_Text(p.From, TQuantity::Distance)},
                          {"to", Shown_Text(p.To, TQuantity::Distance)},
                          {"time", Shown_Text(p.Time, TQuantity::Seconds)},
                          {"ghost", p.Ghost},
                          {"whose", Whose_Piece_Text(p)}});
    }
    return {{"line_lap", field.Line_Lap},
            {"time", Time_Text(field.Time)},
            {"uncertain", field.Uncertain},
            {"pieces", pieces}};
}

// This compares the times in the two ghosts' headers, not their driven lines, so it covers the
// race even when a single lap is compared.
json Compare_Json(const TGhost_Source& reference, const TGhost_Source& other) {
    const TGhost_Comparison comparison =
        Compare_Ghosts(reference.Race().Header.Times, other.Race().Header.Times);
    json rows = json::array();
    const auto row_json = [](const TCompare_Row& row) {
        const auto shown = Shown_Delta(row);
        // Leading spaces are cut off the label, which needs some other character, since substr
        // throws at npos. A time of zero becomes empty text, and a negative delta means that the
        // other is faster.
        return json{{"label", row.Label.substr(row.Label.find_first_not_of(' '))},
                    {"sector", row.Sector != 0},
                    {"reference", row.Reference != 0 ? Long_Time_To_String(row.Reference, false) : ""},
                    {"other", row.Other != 0 ? Long_Time_To_String(row.Other, false) : ""},
                    {"delta", Shown_Delta_Text(row)},
                    {"faster", !shown || *shown == 0 ? ""
                               : *shown < 0          ? "other"
                                                     : "reference"}};
    };
    for (const TCompare_Row& row : comparison.Rows)
        rows.push_back(row_json(row));
    json ideal = row_json(comparison.Ideal_Lap);
    ideal["label"] = Sector_Ideal_Lap_Label;
    rows.push_back(ideal);
    return rows;
}

// Runs is indexed by ghost, then by corner, so each run needs an entry for each corner of the
// table. Entry 0 is the reference, which is not compared with itself: its text stays empty and it
// is never marked uncertain.
json Corners_Json(const TCorner_Table& table) {
    json rows = json::array();
    for (std::size_t i = 0; i < table.Corners.size(); ++i) {
        const TCorner& c = table.Corners[i];
        json cells = json::array();
        for (std::size_t g = 0; g < table.Runs.size(); ++g)
            cells.push_back(
                {{"cells", Corner_Cells(table, i, g)},
                 // Where the speed plot marks them.
                 {"braking_at", table.Runs[g][i].Braking_Point
                                    ? json(Number(*table.Runs[g][i].Braking_Point, 2))
                                    : json(nullptr)},
                 {"lift_at", table.Runs[g][i].Lift_Point ? json(Number(*table.Runs[g][i].Lift_Point, 2))
                                                         : json(nullptr)},
                 {"uncertain", g > 0 && table.Runs[g][i].Uncertain},
                 {"text", g > 0 ? Corner_Text(c, table.Runs[0][i], table.Runs[g][i],
                                              table.Corners.back().Lap != table.Corners.front().Lap)
                                : std::string()}});
        rows.push_back({{"number", c.Number},
                        {"lap", c.Lap},
                        {"direction", c.Left ? "left" : "right"},
                        {"radius", Shown_Text(c.Radius, TQuantity::Distance)},
                        {"entry", Shown_Text(c.Entry, TQuantity::Distance)},
                        {"apex", Shown_Text(c.Apex, TQuantity::Distance)},
                        {"exit", Shown_Text(c.Exit, TQuantity::Distance)},
                        {"at", Number(c.Apex, 2)},
                        {"from", Number(c.Entry, 2)},
                        {"to", Number(c.Exit, 2)},
                        {"ghosts", cells}});
    }
    return rows;
}

// Each corner's number on the map, once (a race's later laps have the same numbers at the same
// places): its apex, and the way out of the bend, square to the line there, in which the number is
// set off the line. Square to the line rather than away from the chord between the corner's ends,
// which in a kink of a straight points along the road.
json Corner_Marks_Json(const TChannels& reference, const std::vector<TCorner>& corners) {
    json marks = json::array();
    for (const TCorner& corner : corners) {
        // This relies on the corners being in order of lap: the first one of another lap ends the
        // list.
        if (corner.Lap != corners.front().Lap)
            break;
        // The direction of the line at the apex is taken from the places 2 units before and after
        // it.
        const TChannel_Sample apex = reference.At(corner.Apex), before = reference.At(corner.Apex - 2),
                              after = reference.At(corner.Apex + 2);
        const double dx = after.X - before.X, dy = after.Y - before.Y, length = std::hypot(dx, dy);
        // Outside a left bend is on the driver's right.
        const double side = corner.Left ? 1 : -1;
        // Heading along +Y, dx is 0 and dy positive, so a left bend gives (1, 0), the driver's
        // right, and a right bend (-1, 0). Where the two places coincide there is no direction,
        // and (0, 1) avoids a division by zero.
        const double out_x = length > 0 ? side * dy / length : 0,
                     out_y = length > 0 ? -side * dx / length : 1;
        marks.push_back({{"number", corner.Number},
                         {"x", Number(apex.X, 2)},
                         {"y", Number(apex.Y, 2)},
                         {"out", {Number(out_x, 3), Number(out_y, 3)}}});
    }
    return marks;
}

} // namespace

// Thins a drive to the records a replay needs, with the first and last always kept. The three
// lists must be equally long, and the indices returned are ascending. The error is measured
// against the place at the same moment, not the nearest point of the line: for x of 0, 9, 10 at t
// 0, 1, 2 the middle record is 4 off the expected 5 and is kept at a tolerance of 1, though it
// lies on the straight.
std::vector<std::size_t> Replay_Points(const std::vector<double>& t, const std::vector<double>& x,
                                       const std::vector<double>& y, double tolerance) {
    const std::size_t n = t.size();
    if (n == 0)
        return {};
    std::vector<char> keep(n, 0);
    keep[0] = keep[n - 1] = 1;
    // Split at the record farthest from the straight run between two kept ones until none lies
    // beyond the tolerance; the stack keeps a ghost of millions of records out of recursion.
    std::vector<std::pair<std::size_t, std::size_t>> runs{{0, n - 1}};
    const double limit = tolerance * tolerance;
    while (!runs.empty()) {
        const auto [a, b] = runs.back();
        runs.pop_back();
        if (b <= a + 1)
            continue;
        const double span = t[b] - t[a];
        // Below any squared distance, so the first record in between is taken even at distance 0
        // and at lies strictly inside the run.
        double worst = -1;
        std::size_t at = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            // Records with equal times leave no span to divide by, so they are measured against
            // the place of a.
            const double f = span > 0 ? std::clamp((t[i] - t[a]) / span, 0.0, 1.0) : 0.0;
            const double dx = x[a] + (x[b] - x[a]) * f - x[i], dy = y[a] + (y[b] - y[a]) * f - y[i];
            const double e = dx * dx + dy * dy;
            if (e > worst)
                worst = e, at = i;
        }
        if (worst > limit) {
            keep[at] = 1;
            // Both halves are shorter than the run, as at is neither of its ends, so the loop
            // comes to an end.
            runs.push_back({a, at});
            runs.push_back({at, b});
        }
    }
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i])
            kept.push_back(i);
    return kept;
}

// Needs at least one ghost, the reference; a lap of 0 means the whole race. With a list for
// refused, an other that fails for its own sake is noted there and the page is made without it;
// with null, or for a delta error that is not the other's, TPage_Error is thrown.
json Page_Data(const std::vector<TPage_Ghost>& given, int lap, std::vector<TPage_Error>* refused) {
    TDelta_Options options;
    options.Lap = lap;
    std::vector<const TGhost_Source*> other_sources;
    for (std::size_t k = 1; k < given.size(); ++k)
        other_sources.push_back(given[k].Source);
    // The ghosts on the page, and where each was among those given: an other refused for its own
    // sake is not one of them.
    std::vector<TPage_Ghost> ghosts{given.front()};
    std::vector<std::size_t> given_index{0};
    std::vector<TTime_Delta> deltas;
    if (!other_sources.empty()) {
        // Counts the ghosts as given, in step with the outcomes, which must come in the order of
        // other_sources.
        std::size_t k = 1;
        for (TDelta_Outcome& outcome : Compute_Deltas(*given[0].Source, other_sources, options, 2)) {
            try {
                // Thrown again here so that the handler below sees its type; an exception other
                // than TDelta_Error leaves this function.
                if (outcome.Error)
                    std::rethrow_exception(outcome.Error);
                deltas.push_back(std::move(*outcome.Delta));
                ghosts.push_back(given[k]);
                given_index.push_back(k);
            } catch (const TDelta_Error& error) {
                const std::optional<std::size_t> whose =
                    error.Role() ? std::optional<std::size_t>(*error.Role() == TDelta_Role::Reference ? 0 : k)
                                 : std::nullopt;
                if (refused == nullptr || error.Role() != TDelta_Role::Other)
                    throw TPage_Error(whose, error.what());
                refused->emplace_back(whose, error.what());
            }
            // Outside the try, so that a refused ghost is counted too and the next one keeps its
            // number.
            ++k;
        }
    }
    std::vector<TPage_Track> tracks;
    for (const TPage_Ghost& ghost : ghosts)
        tracks.push_back(Read_Track(*ghost.Source));

    // Errors are reported with the ghost's place among those given: if ghost 1 of three was
    // refused, entry 1 of ghosts is number 2 to the caller.
    const auto channels_of = [&](std::size_t k, int its_lap) {
        try {
            return Compute_Channels(tracks[k].Track, ghosts[k].Source->Race(), its_lap);
        } catch (const TDelta_Error& error) {
            throw TPage_Error(given_index[k], error.what());
        }
    };
    // The deltas hold the reference's channels and corners already.
    const std::shared_ptr<const TChannels> reference_channels =
        deltas.empty() ? std::make_shared<const TChannels>(channels_of(0, lap))
                       : deltas.front().Reference_Channels;
    const TChannels& reference = *reference_channels;
    std::vector<TChannels> others;
    // Each other is read for the lap its delta was made with, which may not be the reference's.
    for (std::size_t k = 1; k < ghosts.size(); ++k)
        others.push_back(channels_of(k, deltas[k - 1].Other_Lap));

    TCorner_Table table;
    table.Lap = lap;
    table.Corners = deltas.empty() ? Find_Corners(reference) : deltas.front().Corners;
    table.Runs.push_back(Reference_Runs(reference, table.Corners));
    for (std::size_t k = 1; k < ghosts.size(); ++k)
        table.Runs.push_back(Other_Runs(others[k - 1], deltas[k - 1], table.Corners));
    const TSegment_Table pieces = Segment_Table(reference, deltas, others);

    json ghost_list = json::array();
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    for (std::size_t k = 0; k < ghosts.size(); ++k) {
        const TTrack& track = *tracks[k].Track;
        const TGhost_Race& race = ghosts[k].Source->Race();
        const int its_lap = k == 0 ? lap : deltas[k - 1].Other_Lap;
        json ghost = Times_Json(*ghosts[k].Source, ghosts[k].Name);
        ghost["name"] = ghosts[k].Name;
        ghost["colour"] = Ghost_Colours[k % Ghost_Colours.size()].Hex();
        // Seconds from this ghost's own race start, the same zero as its line and replay times.
        ghost["lap_start"] = Number(Seconds_Since(race.Lap_Start(its_lap), tracks[k].Race_Start), 3);
        ghost["line"] = Line_Json(tracks[k]);
        ghost["replay"] = Replay_Json(tracks[k]);
        // The key exists only when there is something to say; compare likewise is missing for the
        // reference.
        if (const std::string note = Track_Note(track); !note.empty())
            ghost["note"] = note;
        if (k > 0)
            ghost["compare"] = Compare_Json(*ghosts[0].Source, *ghosts[k].Source);
        ghost_list.push_back(ghost);
        if (!track.Points.empty()) {
            min_x = k == 0 ? track.Min_X : std::min(min_x, track.Min_X);
            max_x = k == 0 ? track.Max_X : std::max(max_x, track.Max_X);
            min_y = k == 0 ? track.Min_Y : std::min(min_y, track.Min_Y);
            max_y = k == 0 ? track.Max_Y : std::max(max_y, track.Max_Y);
        }
    }
    json delta_list = json::array();
    const std::uint32_t reference_lap_start = ghosts[0].Source->Race().Lap_Start(lap);
    for (std::size_t k = 0; k < deltas.size(); ++k) {
        json delta = Delta_Json(deltas[k], tracks[0], reference_lap_start);
        delta["losses"] = Pieces_Json(pieces, k + 1, false);
        delta["gains"] = Pieces_Json(pieces, k + 1, true);
        delta_list.push_back(delta);
    }
    return {{"lap", lap != 0 ? json(lap) : json(nullptr)},
            {"length", Number(reference.Length, 2)},
            {"compared", lap == 0 ? "Whole race" : "Lap " + std::to_string(lap)},
            {"palette", Palette()},
            {"bounds", {Number(min_x, 2), Number(min_y, 2), Number(max_x, 2), Number(max_y, 2)}},
            {"ghosts", ghost_list},
            {"lines", Lines_Json(reference, deltas)},
            {"plot", Plot_Json(reference, others, deltas)},
            {"deltas", delta_list},
            {"field_ideal_lap", Field_Json(deltas)},
            {"corners", Corners_Json(table)},
            {"corner_marks", Corner_Marks_Json(reference, table.Corners)}};
}

namespace {

// Text for HTML: the five characters that mean something there escaped.
std::string Html_Text(std::string_view text) {
    // Input is read once, character by character, so the "&" of an inserted escape is not escaped
    // again: "A & B" becomes "A &amp; B".
    std::string out;
    for (const char c : text)
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    return out;
}

} // namespace

// The page goes out through write in several calls, in order, so it need not be held as one text.
// Data must have the shape Page_Data gives, with a name in each entry of ghosts.
void Write_Page(const json& data, const std::function<void(std::string_view)>& write) {
    // Inside a script element only "</" could end it early: JSON may write "<" as "\u003c".
    std::string blob = data.dump(-1, ' ', false, json::error_handler_t::replace);
    // In JSON "<" can stand only inside a string, where the escape means the same character, so
    // the data read back is unchanged.
    std::string safe;
    safe.reserve(blob.size());
    for (const char c : blob)
        if (c == '<')
            safe += "\\u003c";
        else
            safe += c;
    // Three ghosts A, B and C give "A against B, C", followed by the program's name; without
    // ghosts that name stands alone.
    std::string title = "Trailscope";
    if (!data["ghosts"].empty()) {
        title = data["ghosts"][0]["name"].get<std::string>();
        for (std::size_t k = 1; k < data["ghosts"].size(); ++k)
            title += (k == 1 ? " against " : ", ") + data["ghosts"][k]["name"].get<std::string>();
        title += " \u2014 Trailscope";
    }
    // The frame's marks, each once, in its order: what goes there.
    const std::pair<std::string_view, std::string> parts[] = {{"{{title}}", Html_Text(title)},
                                                              {"{{style}}", std::string(Page_Style)},
                                                              {"{{data}}", safe},
                                                              {"{{script}}", std::string(Page_Script)}};
    // The search goes on in what is left of the frame, never in inserted text, so a ghost named
    // "{{data}}" is not taken for a mark.
    std::string_view frame = Page_Frame;
    for (const auto& [mark, text] : parts) {
        const std::size_t at = frame.find(mark);
        // A mark the frame lacks is passed over, and its text is not written.
        if (at == std::string_view::npos)
            continue;
        write(frame.substr(0, at));
        write(text);
        frame.remove_prefix(at + mark.size());
    }
    write(frame);
}

} // namespace trailscope
