#include "Delta.h"

#include "Compared_Range.h"
#include "Delta_Model.h"
#include "Ideal_Laps.h"
#include "Line_Match.h"
#include "Losses.h"
#include "Other_Match.h"
#include "Reference_Path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace trailscope {

namespace {

void Check_Options(const TDelta_Options& o) {
    const auto lap_range = [](int lap, TDelta_Role role) {
        if (lap < 0 || lap > 3)
            throw TDelta_Error(role, std::string("lap ") + std::to_string(lap) + " of the " +
                                         Role_Name(role) +
                                         " ghost is out of range: 1 to 3, or 0 for the whole race");
    };
    lap_range(o.Lap, TDelta_Role::Reference);
    lap_range(o.Other_Lap, TDelta_Role::Other);
    if (o.Lap == 0 && o.Other_Lap != 0)
        throw TDelta_Error(TDelta_Role::Other,
                           "a lap of the other ghost is compared with a lap of the reference, "
                           "not with the whole race");
    if (o.Mini_Sectors < 1 || o.Mini_Sectors > 1000)
        throw TDelta_Error(std::nullopt, "mini-sectors: 1 to 1000 a lap");
    for (const double distance : {o.Off_Line, o.Search_Ahead, o.Line_Tolerance, o.Back_Tolerance,
                                  o.Slip_Smoothing, o.Loss_Hysteresis})
        if (!(distance > 0) || !std::isfinite(distance))
            throw TDelta_Error(std::nullopt, "the delta's thresholds must be above 0");
    if (!(o.Stall_Ratio >= 0 && o.Stall_Ratio < 1))
        throw TDelta_Error(std::nullopt, "the stall ratio lies from 0 to under 1");
}

// More than this share of the line with the other off it: most of it, another track or route.
constexpr double Most_Of_The_Line = 0.5;

// Off the line over off of its length.
TDelta_Error Another_Track(const TReference_Path& line, double off, double length) {
    return TDelta_Error(TDelta_Role::Other,
                        "the other ghost is off the reference's line over " +
                            std::to_string(static_cast<int>(std::floor(100 * off / length))) + "% of " +
                            Range_Name(line.Range.Lap) +
                            ": it is of another track or route, and the two cannot be compared");
}

// Another track shows before the match, which for a long ghost far from the line costs the most:
// nearly all of the reference's line kept off by the other, no step of it near a place and a
// place beside it. Near reaches as far as a match may stray from the line (off it, a line's
// tolerance, a search's step), so that a place kept off is one the match leaves uncertain too,
// and the margin above most of the line covers what a sample of places misses: what this lets
// through, the full check after the match still refuses. Looked at from the line, not from the
// other's records: a car that waited far off the line for most of its race kept off little of it.
constexpr double Nearly_All_Of_The_Line = 0.9;

std::optional<TDelta_Error> Far_From_Line(const TReference_Path& line, const TTrack& other,
                                          const TCompared_Range& range, const TDelta_Options& o) {
    const auto [first, end] = Records_Around(other, range);
    if (const auto off =
            Share_Off_Path(line, other.Points.data() + first, end - first,
                           o.Off_Line + o.Line_Tolerance + o.Search_Ahead, Nearly_All_Of_The_Line))
        return Another_Track(line, *off, 1);
    return std::nullopt;
}

// Two ghosts of different tracks still give a number at every place (the headers' splits at the
// lines, straight across between them): refused rather than shown as if it meant something.
std::optional<TDelta_Error> Not_Comparable(const TReference_Path& line, const TMatched_Other& f,
                                           const TDelta_Options& o) {
    double off = 0;
    for (const TUncertain_Stretch& u : f.Uncertain)
        off += u.To - u.From;
    if (off > Most_Of_The_Line * line.Length)
        return Another_Track(line, off, line.Length);
    const std::vector<TTiming_Line>& marks = line.Range.Timing_Lines;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        if (!f.Timing_Line_Progress[k])
            continue;
        const double offset = *f.Timing_Line_Progress[k] - line.Timing_Line_S[k];
        if (std::abs(offset) > o.Line_Tolerance) {
            char units[32];
            std::snprintf(units, sizeof units, "%.0f", std::abs(offset));
            const std::string name = marks[k].Ends_Sector != 0
                                         ? "the end of lap " + std::to_string(marks[k].Lap) + "'s sector " +
                                               std::to_string(marks[k].Ends_Sector)
                                         : "the start of lap " + std::to_string(marks[k].Lap);
            return TDelta_Error(TDelta_Role::Other,
                                "by its header the other ghost crosses " + name + " " + units + " units " +
                                    (offset < 0 ? "before" : "past") +
                                    " the reference's place of it: their lines do not match (another "
                                    "track?), and the two cannot be compared");
        }
    }
    return std::nullopt;
}

void Compute(const TTrack& reference, const TGhost_Race& reference_race, const TTrack& other,
             const TGhost_Race& other_race, const TDelta_Options& options, TDelta_Model& m,
             TTime_Delta& result) {
    Check_Options(options);
    const auto progress = [&](double done) {
        if (options.Progress)
            options.Progress(done);
    };
    progress(0);
    Check_Records(reference, TDelta_Role::Reference);
    Check_Records(other, TDelta_Role::Other);
    const bool race = options.Lap == 0;
    const int other_lap = options.Other_Lap != 0 ? options.Other_Lap : options.Lap;
    const TCompared_Range reference_range =
        Compared_Range(reference_race, options.Lap, TDelta_Role::Reference);
    const TCompared_Range other_range = Compared_Range(other_race, other_lap, TDelta_Role::Other);
    if (race && reference_range.Laps != other_range.Laps)
        throw TDelta_Error(TDelta_Role::Other,
                           "the reference ghost's race has " + std::to_string(reference_range.Laps.size()) +
                               (reference_range.Laps.size() == 1 ? " lap" : " laps") +
                               " with times, the other's " + std::to_string(other_range.Laps.size()) +
                               ": compare them lap by lap");

    m.Line = Make_Reference_Path(reference, reference_range);
    progress(0.1);
    if (auto far = Far_From_Line(m.Line, other, other_range, options))
        throw *far;
    m.Other = Match_Other(m.Line, other, other_range, race, options);
    if (auto apart = Not_Comparable(m.Line, m.Other, options))
        throw *apart;
    progress(0.7);
    m.Mini_Sectors = options.Mini_Sectors;
    m.Slip_Smoothing = options.Slip_Smoothing;
    const TReference_Path& line = m.Line;
    const TMatched_Other& f = m.Other;
    Lay_Out(m);

    result.Reference_Lap = options.Lap;
    result.Other_Lap = race ? 0 : other_lap;
    result.Length = line.Length;

    // The anchors.
    const std::vector<TTiming_Line>& marks = line.Range.Timing_Lines;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        if (!f.Timing_Line_Of[k])
            continue;
        TDelta_Anchor a{
            .Lap = marks[k].Lap, .Sector = marks[k].Ends_Sector, .Distance = line.Timing_Line_S[k]};
        a.Reference_Time = Seconds_Since(marks[k].Time, line.Range.Start);
        a.Other_Time = Seconds_Since(f.Range.Timing_Lines[*f.Timing_Line_Of[k]].Time, f.Range.Start);
        a.Delta = a.Other_Time - a.Reference_Time;
        if (f.Timing_Line_Progress[k])
            a.Match_Offset = *f.Timing_Line_Progress[k] - line.Timing_Line_S[k];
        result.Anchors.push_back(a);
    }

    // The samples: the start, each record inside, each line, the end; Delta at each.
    const double end_time = Seconds_Since(line.Range.End, line.Range.Start);
    std::size_t hint = 0;
    const auto add_sample = [&](std::uint32_t of, double delta) {
        m.Sample_Of.push_back(of);
        m.Sample_Delta.push_back(Without_Noise(delta));
    };
    m.Sample_Of.reserve(line.Count + marks.size() + 1);
    m.Sample_Delta.reserve(line.Count + marks.size() + 1);
    // The other's time at the reference's place s when the reference was there at t. Where the
    // reference stood, the place alone has no one time: each moment of its stay is matched to the
    // same share of the other's stay there (none, when the other drove through), so that a ghost
    // against itself is 0 throughout.
    const auto other_time = [&](double s, double t, bool standing) {
        if (!standing)
            return f.Time_At(s, line, hint);
        const auto [arrival, leaving] = line.Time.Stay(s, 0);
        const auto [other_arrival, other_leaving] = f.Stay_At(s, line);
        if (!(leaving > arrival))
            return other_leaving;
        const double share = std::clamp((t - arrival) / (leaving - arrival), 0.0, 1.0);
        return other_arrival + (other_leaving - other_arrival) * share;
    };
    // A start both cross as a line (a lap after the first) is where both clocks read 0. Elsewhere
    // the clock may start while the reference stands on the grid: the start is a moment of that
    // stay, not its leaving.
    const bool common_start = line.Range.Start_Is_Timing_Line && f.Range.Start_Is_Timing_Line;
    const auto [start_arrival, start_leaving] = line.Time.Stay(0, 0);
    add_sample(TDelta_Model::Start_Sample,
               common_start ? 0 : other_time(0, 0, start_leaving > start_arrival));
    std::size_t next_mark = 0;
    while (next_mark < marks.size() && marks[next_mark].Time <= line.Range.Start)
        ++next_mark;
    for (std::size_t i = 0; i < line.Count; ++i) {
        const double t = line.Time.Y(i);
        if (t <= 0)
            continue;
        while (next_mark < marks.size() && Seconds_Since(marks[next_mark].Time, line.Range.Start) <= t) {
            const double at = Seconds_Since(marks[next_mark].Time, line.Range.Start);
            const auto other_at = m.Other_Time_At_Line(next_mark);
            add_sample(TDelta_Model::Timing_Line_Sample | static_cast<std::uint32_t>(next_mark),
                       (other_at ? *other_at : f.Time_At(line.Timing_Line_S[next_mark], line, hint)) - at);
            ++next_mark;
        }
        if (t >= end_time)
            break;
        if (t == m.Sample_Time(m.Sample_Of.size() - 1))
            continue;
        const double s = line.S(i);
        const bool standing = (i > 0 && line.S(i - 1) == s) || (i + 1 < line.Count && line.S(i + 1) == s);
        add_sample(static_cast<std::uint32_t>(i), other_time(s, t, standing) - t);
    }

    m.Smooth();

    // Mini-sectors of each lap.
    for (const TLap_Span& lap : m.Laps) {
        std::size_t hint_other = 0, hint_reference = 0;
        // Both times at s: at the lap's lines the samples' (the headers'), and no difference
        // where there is none.
        const auto times_at = [&](double s) -> std::pair<double, double> {
            if (s == lap.From || s == lap.To)
                if (const auto j = m.Sample_At(s))
                    return {m.Sample_Time(*j), m.Sample_Other_Time(*j)};
            const double t_ref = line.Time.Value(s, hint_reference);
            return {t_ref, t_ref + Without_Noise(f.Time_At(s, line, hint_other) - t_ref)};
        };
        double s0 = lap.From;
        auto [t_ref0, t_oth0] = times_at(s0);
        for (int i = 1; i <= options.Mini_Sectors; ++i) {
            const double s1 = i == options.Mini_Sectors
                                  ? lap.To
                                  : lap.From + (lap.To - lap.From) * i / options.Mini_Sectors;
            const auto [t_ref1, t_oth1] = times_at(s1);
            TMini_Sector piece{.Lap = lap.Lap, .Index = i, .From = s0, .To = s1};
            piece.Reference_Time = t_ref1 - t_ref0;
            piece.Other_Time = t_oth1 - t_oth0;
            piece.Loss = piece.Other_Time - piece.Reference_Time;
            for (const TUncertain_Stretch& u : f.Uncertain)
                piece.Uncertain = piece.Uncertain || (u.From < s1 && u.To > s0);
            result.Mini_Sectors.push_back(piece);
            s0 = s1, t_ref0 = t_ref1, t_oth0 = t_oth1;
        }
    }

    // Ideal laps across one lap of the line: the compared lap, or the reference's fastest in a
    // race (by its header, the first of equals).
    const TLap_Span* ideal_line = &m.Laps.front();
    if (race) {
        std::uint32_t fastest = 0xFFFFFFFFu;
        for (const TLap_Span& lap : m.Laps) {
            const TCompared_Range r = Compared_Range(reference_race, lap.Lap, TDelta_Role::Reference);
            if (r.End - r.Start < fastest) {
                fastest = r.End - r.Start;
                ideal_line = &lap;
            }
        }
    }
    result.Ideal_Line_Lap = ideal_line->Lap;
    progress(0.8);
    result.Ideal_Laps = Ideal_Laps(line, ideal_line->From, ideal_line->To, reference, reference_race, other,
                                   other_race, options.Mini_Sectors, options.Off_Line);

    result.Losses = Find_Losses(m, options.Loss_Hysteresis);
    result.Gains = Find_Losses(m, options.Loss_Hysteresis, true);

    for (const TUncertain_Stretch& u : f.Uncertain)
        result.Uncertain.push_back({u.From, u.To});

    m.Line.Vertices = {};
}

} // namespace

TReference_Corners Make_Reference_Corners(std::shared_ptr<const TTrack> reference,
                                          const TGhost_Race& reference_race, int lap) {
    auto channels =
        std::make_shared<const TChannels>(Compute_Channels(std::move(reference), reference_race, lap));
    std::vector<TCorner> corners = Find_Corners(*channels);
    return {std::move(channels), std::move(corners)};
}

TTime_Delta Compute_Delta(std::shared_ptr<const TTrack> reference, const TGhost_Race& reference_race,
                          std::shared_ptr<const TTrack> other, const TGhost_Race& other_race,
                          const TDelta_Options& options) {
    auto model = std::make_shared<TDelta_Model>();
    model->Reference_Track = std::move(reference);
    model->Other_Track = std::move(other);
    model->Other_Race = other_race;
    TTime_Delta result;
    Compute(*model->Reference_Track, reference_race, *model->Other_Track, other_race, options, *model,
            result);
    if (options.Progress)
        options.Progress(0.9);
    // The corners the losses and gains are named by, from the reference's own channels.
    TReference_Corners made = options.Reference_Corners ? options.Reference_Corners()
                                                        : Make_Reference_Corners(model->Reference_Track,
                                                                                 reference_race, options.Lap);
    result.Reference_Channels = std::move(made.Channels);
    result.Corners = std::move(made.Corners);
    Name_Corners(result.Losses, result.Corners);
    Name_Corners(result.Gains, result.Corners);
    if (options.Progress)
        options.Progress(1);
    result.model_ = std::move(model);
    return result;
}

std::optional<TDelta_Error> Another_Track_Of(const TTrack& reference, const TGhost_Race& reference_race,
                                             const TTrack& other, const TGhost_Race& other_race, int lap) {
    TDelta_Options o;
    o.Lap = lap;
    Check_Options(o);
    Check_Records(reference, TDelta_Role::Reference);
    Check_Records(other, TDelta_Role::Other);
    const TCompared_Range reference_range = Compared_Range(reference_race, lap, TDelta_Role::Reference);
    const TCompared_Range other_range = Compared_Range(other_race, lap, TDelta_Role::Other);
    const TReference_Path line = Make_Reference_Path(reference, reference_range);
    if (auto far = Far_From_Line(line, other, other_range, o))
        return far;
    return Not_Comparable(line, Match_Other(line, other, other_range, lap == 0, o), o);
}

TTime_Delta Compute_Delta(const TGhost_Source& reference, const TGhost_Source& other,
                          const TDelta_Options& options) {
    return Compute_Delta(std::make_shared<const TTrack>(Build_Track(reference)), reference.Race(),
                         std::make_shared<const TTrack>(Build_Track(other)), other.Race(), options);
}

const TTrack& TTime_Delta::Reference_Track() const {
    return *model_->Reference_Track;
}

const TTrack& TTime_Delta::Other_Track() const {
    return *model_->Other_Track;
}

TChannels TTime_Delta::Other_Channels() const {
    return Compute_Channels(model_->Other_Track, model_->Other_Race, Other_Lap);
}

std::size_t TTime_Delta::Sample_Count() const {
    return model_->Sample_Of.size();
}

TDelta_Sample TTime_Delta::Sample(std::size_t index) const {
    const TDelta_Model& m = *model_;
    const std::uint32_t of = m.Sample_Of[index];
    TDelta_Sample x{.Distance = m.Sample_S(index), .Reference_Time = m.Sample_Time(index)};
    const TSection_Start& section = m.Section_At(x.Distance);
    x.Lap = section.Lap;
    x.Sector = section.Sector;
    x.Mini_Sector = m.Mini_Sector_At(x.Distance);
    x.Delta = m.Sample_Delta[index];
    x.Other_Time = m.Sample_Other_Time(index);
    x.Slip_Rate = m.Slip_Rate(index);
    x.Smoothed_Slip = m.Sample_Smoothed[index];
    x.Uncertain = m.Other.Stretch_At(x.Distance) != nullptr;
    x.At_Timing_Line = of & TDelta_Model::Timing_Line_Sample
                           ? of != TDelta_Model::Start_Sample || m.Line.Range.Start_Is_Timing_Line
                           : false;
    x.Reference_Place =
        Array_Of(of & TDelta_Model::Timing_Line_Sample ? m.Line.Place_At(x.Distance) : m.Line.Place(of));
    x.Reference_Record =
        of & TDelta_Model::Timing_Line_Sample
            ? m.Record_At(x.Reference_Time)
            : static_cast<std::size_t>(m.Line.Points - m.Reference_Track->Points.data()) + of;
    std::size_t hint = 0;
    x.Other_Place = Array_Of(m.Other.Place(x.Other_Time, hint));
    return x;
}

std::vector<TDelta_Sample> TTime_Delta::Samples() const {
    std::vector<TDelta_Sample> all;
    all.reserve(Sample_Count());
    for (std::size_t i = 0; i < Sample_Count(); ++i)
        all.push_back(Sample(i));
    return all;
}

TDelta_Sample TTime_Delta::At(double distance) const {
    const TDelta_Model& m = *model_;
    const double s = std::clamp(distance, 0.0, Length);
    TDelta_Sample x{.Distance = s};
    const TSection_Start& section = m.Section_At(s);
    x.Lap = section.Lap;
    x.Sector = section.Sector;
    x.Mini_Sector = m.Mini_Sector_At(s);
    std::size_t hint = 0;
    if (const auto j = m.Sample_At(s)) { // a line's place, the start, the end: as exact as the samples
        x.Reference_Time = m.Sample_Time(*j);
        x.Delta = m.Sample_Delta[*j];
        x.Other_Time = m.Sample_Other_Time(*j);
    } else {
        x.Reference_Time = m.Line.Time.Value(s);
        x.Delta = Without_Noise(m.Other.Time_At(s, m.Line, hint) - x.Reference_Time);
        x.Other_Time = x.Reference_Time + x.Delta;
    }
    x.Uncertain = m.Other.Stretch_At(s) != nullptr;
    x.Reference_Place = Array_Of(m.Line.Place_At(s));
    x.Reference_Record = m.Record_At(x.Reference_Time);
    hint = 0;
    x.Other_Place = Array_Of(m.Other.Place(x.Other_Time, hint));
    // The slip rate between the samples around, as they give it.
    const std::size_t n = m.Sample_Of.size();
    const std::size_t j = Last_Not_Above(n, s, [&](std::size_t i) { return m.Sample_S(i); });
    if (j == n || j + 1 == n || m.Sample_S(j) == s) {
        x.Slip_Rate = m.Slip_Rate(j == n ? 0 : j);
    } else {
        const double u = (s - m.Sample_S(j)) / (m.Sample_S(j + 1) - m.Sample_S(j));
        x.Slip_Rate = m.Slip_Rate(j) + (m.Slip_Rate(j + 1) - m.Slip_Rate(j)) * u;
    }
    x.Smoothed_Slip = m.Smoothed_Slip(s);
    return x;
}

double TTime_Delta::Distance_At(double reference_time) const {
    return std::clamp(model_->Line.Time.Inverse(reference_time), 0.0, Length);
}

} // namespace trailscope
