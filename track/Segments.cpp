/*
 * Cuts the reference's laps into pieces and measures what the ghosts did in them, down to the
 * words shown for a piece. Segment_Table drives the work: it cuts the pieces once, from the
 * reference, then fills one list of runs per ghost over them, so that index i means the same piece
 * in Segments and in each list of Runs. The reference's times come from its own time curve,
 * another's from the delta at the piece's two ends. Segments_Most and Segment_Text work on
 * finished runs and read no channels.
 */
#include "Segments.h"

#include "Delta_Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trailscope {

namespace {

// A ghost's speeds over the moments [from, to] since its start: at both ends, and the lowest and
// highest of those and of its records between them.
void Speeds_Between(const TChannels& c, double from, double to, TSegment_Run& run) {
    run.Entry_Speed = c.At_Time(from).Speed;
    run.Exit_Speed = c.At_Time(to).Speed;
    // Started the wrong way round: when neither an end nor a record between has a speed, low stays
    // above high, the test at the end fails and the run keeps Absent for both.
    double low = Infinity, high = -Infinity;
    const auto take = [&](double v) {
        if (!Is_Absent(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    };
    take(run.Entry_Speed);
    take(run.Exit_Speed);
    const TTime_Curve& time = c.Path().Time;
    const std::size_t n = c.Path_Size();
    // Searching just below from skips back past a record exactly at from, so the loop takes it in:
    // with records at 9.9, 10.0 and 10.1 and from 10.0, it starts at 10.0. A result of n means
    // that no record is earlier, and the loop starts at 0.
    const std::size_t before =
        Last_Not_Above(n, std::nextafter(from, -Infinity), [&](std::size_t k) { return time.Y(k); });
    for (std::size_t k = before == n ? 0 : before + 1; k < n && time.Y(k) <= to; ++k)
        take(c.Record_Sample(k).Speed);
    if (low <= high) {
        run.Min_Speed = low;
        run.Top_Speed = high;
    }
}

} // namespace

std::vector<TSegment> Cut_Into_Segments(const TChannels& reference, const std::vector<TCorner>& corners) {
    std::vector<TSegment> segments;
    for (const TLap_Span& lap : Lap_Spans(reference.Path())) {
        // How far the lap has been cut; it moves only forward and not past lap.To, which the
        // clamps below need, as their lower bound may not exceed the upper.
        double at = lap.From;
        int after = 0;
        const auto straight_to = [&](double to, int before) {
            if (to > at)
                segments.push_back({.Lap = lap.Lap, .After = after, .Before = before, .From = at, .To = to});
            at = std::max(at, to);
        };
        for (const TCorner& corner : corners) {
            if (corner.Lap != lap.Lap)
                continue;
            // With T1 from 100 to 200 and T2 from 180 to 300, T2's entry is clamped to 200: no
            // straight comes between and T2 gets 200 to 300. This relies on a lap's corners coming
            // in order of distance.
            straight_to(std::clamp(corner.Entry, at, lap.To), corner.Number);
            const double exit = std::clamp(corner.Exit, at, lap.To);
            // Unlike a straight, a corner gets its piece even when clamping leaves it no length.
            segments.push_back({.Kind = TSegment_Kind::Corner,
                                .Lap = lap.Lap,
                                .Corner = corner.Number,
                                .From = at,
                                .To = exit});
            at = exit;
            after = corner.Number;
        }
        straight_to(lap.To, 0);
    }
    return segments;
}

std::vector<TSegment_Run> Reference_Segment_Runs(const TChannels& reference,
                                                 const std::vector<TSegment>& segments) {
    std::vector<TSegment_Run> runs;
    runs.reserve(segments.size());
    for (const TSegment& segment : segments) {
        TSegment_Run run;
        const double from = reference.Path().Time.Value(segment.From),
                     to = reference.Path().Time.Value(segment.To);
        run.Time = to - from;
        Speeds_Between(reference, from, to, run);
        runs.push_back(run);
    }
    return runs;
}

std::vector<TSegment_Run> Other_Segment_Runs(const TChannels& other, const TTime_Delta& delta,
                                             const std::vector<TSegment>& segments) {
    std::vector<TSegment_Run> runs;
    runs.reserve(segments.size());
    const TTime_Curve& reference_time = delta.Reference_Channels->Path().Time;
    for (const TSegment& segment : segments) {
        TSegment_Run run;
        // Neighbouring pieces share an end, so the inner deltas cancel: 0.00, 0.05 and 0.02 s at
        // three ends give +0.05 and -0.03, together 0.02.
        const TDelta_Sample from = delta.At(segment.From), to = delta.At(segment.To);
        // Both from the one delta function, so that a lap's pieces add up to its delta.
        run.Delta = to.Delta - from.Delta;
        run.Time = reference_time.Value(segment.To) - reference_time.Value(segment.From) + run.Delta;
        Speeds_Between(other, from.Other_Time, to.Other_Time, run);
        // The comparisons are strict, so a range that merely touches a piece does not mark it: 200
        // to 250 leaves a piece from 100 to 200 certain.
        run.Uncertain =
            std::any_of(delta.Uncertain.begin(), delta.Uncertain.end(),
                        [&](const TDistance_Range& r) { return r.From < segment.To && r.To > segment.From; });
        runs.push_back(run);
    }
    return runs;
}

TSegment_Table Segment_Table(const TChannels& reference, std::span<const TTime_Delta> deltas,
                             std::span<const TChannels> others) {
    TSegment_Table table;
    table.Lap = reference.Lap;
    // The first delta's corners serve for the whole table; they are searched for here only when
    // there is no delta.
    table.Segments =
        Cut_Into_Segments(reference, deltas.empty() ? Find_Corners(reference) : deltas[0].Corners);
    table.Runs.push_back(Reference_Segment_Runs(reference, table.Segments));
    // Pairs deltas and channels by index and stops at the shorter list; other k lands in Runs[k +
    // 1].
    for (std::size_t k = 0; k < deltas.size() && k < others.size(); ++k)
        table.Runs.push_back(Other_Segment_Runs(others[k], deltas[k], table.Segments));
    return table;
}

std::string Segment_Name(const TSegment& segment) {
    const auto corner = [](int number) { return "T" + std::to_string(number); };
    if (segment.Kind == TSegment_Kind::Corner)
        return corner(segment.Corner);
    if (segment.After == 0 && segment.Before == 0)
        return "Whole lap";
    return (segment.After == 0 ? std::string("Lap start") : corner(segment.After) + " exit") + " to " +
           (segment.Before == 0 ? std::string("lap end") : corner(segment.Before));
}

// Returns indexes into runs. A delta of -0.004 s rounds to zero hundredths and is left out; a NaN
// fails both comparisons, so it does not reach the sort, whose order it would break.
std::vector<std::size_t> Segments_Most(const std::vector<TSegment_Run>& runs, std::size_t count, bool gains) {
    std::vector<std::size_t> most;
    for (std::size_t i = 0; i < runs.size(); ++i)
        // What rounds to no hundredth is neither a loss nor a gain as the words show it.
        if (const double hundredths = std::round(runs[i].Delta * 100);
            gains ? hundredths < 0 : hundredths > 0)
            most.push_back(i);
    // Sorted by the unrounded deltas; equal ones stay in the order of the lap.
    std::stable_sort(most.begin(), most.end(), [&](std::size_t a, std::size_t b) {
        return gains ? runs[a].Delta < runs[b].Delta : runs[a].Delta > runs[b].Delta;
    });
    if (most.size() > count)
        most.resize(count);
    return most;
}

namespace {

// ", exit 1.0 faster", ", exit as fast"; nothing where either speed is absent.
std::string Faster(const std::string& what, double other, double reference) {
    if (Is_Absent(other) || Is_Absent(reference))
        return {};
    // Rounded before the sign is read, so that 0.04 becomes "as fast" rather than "0.0 faster";
    // -0.26 becomes "0.3 slower".
    const double tenths = std::round((other - reference) * 10) / 10;
    if (tenths == 0)
        return ", " + what + " as fast";
    char text[32];
    std::snprintf(text, sizeof text, " %.1f %s", std::abs(tenths), tenths > 0 ? "faster" : "slower");
    return ", " + what + text;
}

// ", top speed +0.7"; nothing where either is absent.
std::string Signed_Speed(const std::string& what, double other, double reference) {
    if (Is_Absent(other) || Is_Absent(reference))
        return {};
    const double tenths = std::round((other - reference) * 10) / 10;
    char text[32];
    // A small loss such as -0.04 rounds to negative zero, which would print as "-0.0"; the plain
    // 0.0 replaces it.
    std::snprintf(text, sizeof text, tenths > 0 ? "+%.1f" : "%.1f", tenths == 0 ? 0.0 : tenths);
    return ", " + what + " " + text;
}

} // namespace

std::string Segment_Text(const TSegment& segment, const TSegment_Run& reference, const TSegment_Run& other,
                         bool name_lap) {
    std::string text = name_lap ? "Lap " + std::to_string(segment.Lap) + ", " : std::string();
    text += Segment_Name(segment) + ": " + Seconds_Delta_Text(other.Delta) + " s";
    if (segment.Kind == TSegment_Kind::Corner) {
        text += Faster("entry", other.Entry_Speed, reference.Entry_Speed);
        text += Signed_Speed("slowest", other.Min_Speed, reference.Min_Speed);
        text += Faster("exit", other.Exit_Speed, reference.Exit_Speed);
    } else {
        // A straight's entry is the exit of the corner it leaves, and is named so. Its own exit
        // speed is not told: where a corner follows, that corner's entry is the same place.
        text += Faster(segment.After == 0 ? std::string("at the start")
                                          : "exit of T" + std::to_string(segment.After),
                       other.Entry_Speed, reference.Entry_Speed);
        text += Signed_Speed("top speed", other.Top_Speed, reference.Top_Speed);
    }
    if (other.Uncertain)
        text += " (uncertain)";
    return text;
}

} // namespace trailscope
