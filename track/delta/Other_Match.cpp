#include "Other_Match.h"

#include "Line_Match.h"

#include <limits>

namespace trailscope {

namespace {

enum : std::uint8_t { Flagged = 1, Doubtful = 2 };

// Each record of the other as matched: its progress along the line, its distance from it, and
// whether it is off the line or doubtful.
struct TRecord_Matches {
    TBuffer<double> Progress;
    TBuffer<float> Distance;
    std::vector<std::uint8_t> Flags;
};

TRecord_Matches Match_Records(const TReference_Path& line, const TMatched_Other& f, bool common_start,
                              const TDelta_Options& o) {
    const TCompared_Range& range = f.Range;
    const TTrack_Point* p = f.Points;
    const std::size_t n = f.Count;
    const TPath_Matcher matcher(line, o.Off_Line);
    const std::vector<TTiming_Line>& line_marks = line.Range.Timing_Lines;

    // No match over the whole line may leave the stretch between the timing lines before and
    // after the header's time (a lap ahead, where the line passes the same place again, is no
    // place the other can be).
    std::vector<std::pair<double, double>> guide; // (time since the start, line distance)
    if (!common_start)
        guide.emplace_back(0, 0);
    for (std::size_t m = 0; m < line_marks.size(); ++m)
        if (f.Timing_Line_Of[m])
            guide.emplace_back(Seconds_Since(range.Timing_Lines[*f.Timing_Line_Of[m]].Time, range.Start),
                               line.Timing_Line_S[m]);
    const auto plausible = [&](std::size_t i) {
        const double t = Seconds_Since(p[i].Time, range.Start);
        const auto after =
            std::upper_bound(guide.begin(), guide.end(), t,
                             [](double v, const std::pair<double, double>& g) { return v < g.first; });
        return std::pair(after == guide.begin() ? -Infinity : (after - 1)->second - o.Search_Ahead,
                         after == guide.end() ? Infinity : after->second + o.Search_Ahead);
    };

    TRecord_Matches r{TBuffer<double>(n), TBuffer<float>(n), std::vector<std::uint8_t>(n, 0)};
    TBuffer<double>& raw = r.Progress;
    TBuffer<float>& distance = r.Distance;
    std::vector<std::uint8_t>& flags = r.Flags;
    std::size_t first = 0;
    while (first + 1 < n && p[first + 1].Time <= range.Start)
        ++first;

    // The record at the start, near the line's start.
    TFoot start =
        matcher.Search_From(Place_Of(p[first]), matcher.Segment_At(0), -o.Search_Ahead, o.Search_Ahead);
    if (start.Distance > o.Off_Line) {
        const auto [lo, hi] = plausible(first);
        if (const auto found = matcher.Reacquire(Place_Of(p[first]), lo, hi,
                                                 [](double progress) { return std::abs(progress); }))
            start = matcher.Search_From(Place_Of(p[first]), found->Segment, found->Progress - o.Search_Ahead,
                                        found->Progress + o.Search_Ahead);
    }
    raw[first] = start.Progress;
    distance[first] = static_cast<float>(start.Distance);
    flags[first] = start.Distance > o.Off_Line ? Flagged : 0;

    // From there on in time, and back to the records before it, each match searched from the
    // last one near the line: direction +1 expects progress to grow, -1 to shrink.
    const auto walk = [&](int direction) {
        std::size_t g = start.Segment;
        double from = start.Progress, best = start.Progress, travel = 0;
        TVec last = Place_Of(p[first]), stall_place = last;
        double stall_progress = start.Progress;
        bool was_off = flags[first] != 0;
        for (std::size_t i = direction > 0 ? first + 1 : first - 1; i < n; i += std::size_t(direction)) {
            // The matching is most of a delta's work: its share, 0.1 to 0.7, told as it goes.
            if (o.Progress && (i & 0xFFFF) == 0)
                o.Progress(0.1 + 0.6 * double(direction > 0 ? i - first : n - i) / double(n));
            const TVec q = Place_Of(p[i]);
            travel += Norm(q - last);
            last = q;
            const double ahead = o.Search_Ahead + 2 * travel;
            const double lo = from - (direction > 0 ? o.Search_Ahead : ahead);
            const double hi = from + (direction > 0 ? ahead : o.Search_Ahead);
            TFoot foot = matcher.Search_From(q, g, lo, hi);
            if (foot.Distance > o.Off_Line) {
                // The first place ahead near the car, within the header's stretch.
                const auto key = [direction](double progress) { return direction * progress; };
                auto [lo_header, hi_header] = plausible(i);
                if (direction > 0)
                    lo_header = std::max(lo_header, from - o.Search_Ahead);
                else
                    hi_header = std::min(hi_header, from + o.Search_Ahead);
                if (const auto found = matcher.Reacquire(q, lo_header, hi_header, key)) {
                    const TFoot refined =
                        matcher.Search_From(q, found->Segment, found->Progress - o.Search_Ahead,
                                            found->Progress + o.Search_Ahead);
                    if (refined.Distance <= o.Off_Line)
                        foot = refined;
                }
            }
            raw[i] = foot.Progress;
            distance[i] = static_cast<float>(foot.Distance);
            if (foot.Distance > o.Off_Line) {
                flags[i] = Flagged;
                was_off = true;
                continue;
            }
            if (was_off) {
                stall_place = q;
                stall_progress = foot.Progress;
                was_off = false;
            }
            bool doubtful = direction * (foot.Progress - best) < -o.Back_Tolerance;
            const double moved = Norm(q - stall_place);
            if (moved >= o.Back_Tolerance) {
                doubtful = doubtful || direction * (foot.Progress - stall_progress) < o.Stall_Ratio * moved;
                stall_place = q;
                stall_progress = foot.Progress;
            }
            flags[i] = doubtful ? Flagged : 0;
            if (!doubtful)
                best = direction > 0 ? std::max(best, foot.Progress) : std::min(best, foot.Progress);
            g = foot.Segment;
            from = foot.Progress;
            travel = 0;
        }
    };
    walk(+1);
    if (first > 0)
        walk(-1);
    return r;
}

// The records leading into and out of each flagged run, as long as they draw nearer to the
// line, are doubtful too: a car leaving the line at an angle is already off its place.
void Mark_Approaches(TRecord_Matches& r, double search_ahead) {
    const TBuffer<double>& raw = r.Progress;
    const TBuffer<float>& distance = r.Distance;
    std::vector<std::uint8_t>& flags = r.Flags;
    const std::size_t n = flags.size();
    for (std::size_t i = 0; i < n; ++i)
        if (flags[i] & Flagged)
            flags[i] |= Doubtful;
    for (std::size_t a = 0; a < n;) {
        if (!(flags[a] & Flagged)) {
            ++a;
            continue;
        }
        std::size_t b = a;
        while (b + 1 < n && (flags[b + 1] & Flagged))
            ++b;
        if (a > 0) {
            std::size_t k = a - 1;
            while (k > 0 && distance[k - 1] < distance[k] &&
                   std::abs(raw[k - 1] - raw[a - 1]) <= search_ahead)
                --k;
            for (std::size_t j = k + 1; j < a; ++j)
                flags[j] |= Doubtful;
        }
        if (b + 1 < n) {
            std::size_t k = b + 1;
            while (k + 1 < n && distance[k + 1] < distance[k] &&
                   std::abs(raw[k + 1] - raw[b + 1]) <= search_ahead)
                ++k;
            for (std::size_t j = b + 1; j < k; ++j)
                flags[j] |= Doubtful;
        }
        a = b + 1;
    }
}

// The trusted records' curve and where it leaves out the others.
struct TTrusted_Knots {
    std::size_t Knots = 0;
    std::vector<std::size_t> Gaps;
    // Per gap, the lowest place the car went back to near the line meanwhile (it passed the
    // places from there on more than once).
    std::vector<double> Lowest;
    bool Leading = false, Trailing = false; // doubtful records before the first, after the last
};

// The trusted records, progress never running back, as the other's time curve.
TTrusted_Knots Trust_Records(TMatched_Other& f, TRecord_Matches&& r, double off_line) {
    TBuffer<double>& raw = r.Progress;
    const TBuffer<float>& distance = r.Distance;
    const std::vector<std::uint8_t>& flags = r.Flags;
    const std::size_t n = flags.size();
    TTrusted_Knots t;
    std::size_t& knots = t.Knots;
    std::vector<std::size_t>& gaps = t.Gaps;
    std::vector<double>& lowest = t.Lowest;
    bool &leading = t.Leading, &trailing = t.Trailing;
    std::vector<std::uint32_t> record; // stays empty when every record is trusted
    const bool all_trusted = std::none_of(flags.begin(), flags.end(), [](std::uint8_t x) { return x != 0; });
    double progress = -Infinity, low = Infinity;
    for (std::size_t i = 0; i < n; ++i) {
        if (flags[i] & Doubtful) {
            if (distance[i] <= off_line)
                low = std::min(low, raw[i]);
            (knots == 0 ? leading : trailing) = true;
            continue;
        }
        if (trailing) {
            gaps.push_back(knots - 1);
            lowest.push_back(low);
        }
        trailing = false;
        low = Infinity;
        progress = std::max(progress, raw[i]);
        raw[knots++] = progress;
        if (!all_trusted)
            record.push_back(static_cast<std::uint32_t>(i));
    }
    raw.resize(knots);
    f.Time = TTime_Curve(f.Points, f.Range.Start, std::move(raw), std::move(record), gaps);
    return t;
}

// Where the header puts the other at each timing line both have, and its progress stretched
// onto the line between them.
void Stretch_Onto_Line(TMatched_Other& f, const TReference_Path& line, bool common_start) {
    const TCompared_Range& range = f.Range;
    const std::vector<TTiming_Line>& line_marks = line.Range.Timing_Lines;
    const auto trusted_at = [&](double t) -> std::optional<double> {
        const auto interval = f.Time.Interval_At_Time(t);
        if (!interval || f.Time.Is_Gap(*interval))
            return std::nullopt;
        return f.Time.Inverse(t);
    };
    f.Timing_Line_Progress.assign(line_marks.size(), std::nullopt);
    for (std::size_t m = 0; m < line_marks.size(); ++m)
        if (f.Timing_Line_Of[m])
            f.Timing_Line_Progress[m] =
                trusted_at(Seconds_Since(range.Timing_Lines[*f.Timing_Line_Of[m]].Time, range.Start));

    // Progress onto the line: stretched between the lines both have; from a start that is no
    // common line the match stands as it is.
    if (!common_start)
        if (const auto at_start = trusted_at(0))
            f.Map.emplace_back(*at_start, *at_start);
    for (std::size_t m = 0; m < line_marks.size(); ++m)
        if (f.Timing_Line_Progress[m] &&
            (f.Map.empty() || *f.Timing_Line_Progress[m] >= f.Map.back().first) &&
            (f.Map.empty() || line.Timing_Line_S[m] >= f.Map.back().second))
            f.Map.emplace_back(*f.Timing_Line_Progress[m], line.Timing_Line_S[m]);
}

// Uncertain stretches, with Delta known at their trusted ends.
void Find_Uncertain(TMatched_Other& f, const TReference_Path& line, const TTrusted_Knots& t) {
    const TCompared_Range& range = f.Range;
    const std::vector<TTiming_Line>& line_marks = line.Range.Timing_Lines;
    const std::size_t knots = t.Knots;
    const std::vector<std::size_t>& gaps = t.Gaps;
    const std::vector<double>& lowest = t.Lowest;
    const bool leading = t.Leading, trailing = t.Trailing;
    constexpr double Unknown = std::numeric_limits<double>::quiet_NaN();
    std::vector<TUncertain_Stretch> stretches;
    const auto delta_at_knot = [&](std::size_t k) {
        return f.Time.Y(k) - line.Time.Value(f.To_Line(f.Time.X(k)));
    };
    if (knots == 0) {
        stretches.push_back({-Infinity, Infinity, Unknown, Unknown});
    } else {
        if (leading)
            stretches.push_back({-Infinity, f.To_Line(f.Time.X(0)), Unknown, delta_at_knot(0)});
        for (std::size_t j = 0; j < gaps.size(); ++j) {
            const std::size_t k = gaps[j];
            TUncertain_Stretch u{f.To_Line(f.Time.X(k)), f.To_Line(f.Time.X(k + 1)), delta_at_knot(k),
                                 delta_at_knot(k + 1)};
            if (lowest[j] < f.Time.X(k)) {
                u.From = f.To_Line(lowest[j]);
                u.Delta_From = f.Time.Value(lowest[j]) - line.Time.Value(u.From);
            }
            stretches.push_back(u);
        }
        if (trailing)
            stretches.push_back(
                {f.To_Line(f.Time.X(knots - 1)), Infinity, delta_at_knot(knots - 1), Unknown});
    }
    std::vector<std::pair<double, double>> anchors; // (line distance, header delta)
    for (std::size_t m = 0; m < line_marks.size(); ++m)
        if (f.Timing_Line_Of[m])
            anchors.emplace_back(line.Timing_Line_S[m],
                                 Seconds_Since(range.Timing_Lines[*f.Timing_Line_Of[m]].Time, range.Start) -
                                     Seconds_Since(line_marks[m].Time, line.Range.Start));
    for (std::size_t k = 0; k + 1 < f.Map.size(); ++k)
        if (f.Map[k + 1].first == f.Map[k].first && f.Map[k + 1].second > f.Map[k].second)
            stretches.push_back({f.Map[k].second, f.Map[k + 1].second, Unknown, Unknown});
    std::sort(stretches.begin(), stretches.end(),
              [](const TUncertain_Stretch& a, const TUncertain_Stretch& b) { return a.From < b.From; });
    std::vector<TUncertain_Stretch> merged;
    for (const TUncertain_Stretch& u : stretches) {
        if (!merged.empty() && u.From <= merged.back().To) {
            if (u.To > merged.back().To) {
                merged.back().To = u.To;
                merged.back().Delta_To = u.Delta_To;
            }
        } else {
            merged.push_back(u);
        }
    }
    // Split at the lines inside, whose delta the headers give; an end still unknown takes the
    // other end's.
    std::vector<TUncertain_Stretch> split;
    for (TUncertain_Stretch u : merged) {
        for (const auto& [s, delta] : anchors) {
            if (s == u.From)
                u.Delta_From = delta;
            if (s == u.To)
                u.Delta_To = delta;
            if (s > u.From && s < u.To) {
                split.push_back({u.From, s, u.Delta_From, delta});
                u.From = s;
                u.Delta_From = delta;
            }
        }
        split.push_back(u);
    }
    for (TUncertain_Stretch& u : split) {
        if (std::isnan(u.Delta_From))
            u.Delta_From = std::isnan(u.Delta_To) ? 0 : u.Delta_To;
        if (std::isnan(u.Delta_To))
            u.Delta_To = u.Delta_From;
        if (u.To <= 0 || u.From >= line.Length)
            continue;
        TUncertain_Stretch clamped = u;
        if (u.From < 0) {
            clamped.From = 0;
            clamped.Delta_From = Delta_Across(u, 0);
            clamped.Holds_From = true;
        }
        if (u.To > line.Length) {
            clamped.To = line.Length;
            clamped.Delta_To = Delta_Across(u, line.Length);
        }
        if (clamped.To > clamped.From)
            f.Uncertain.push_back(clamped);
    }
}

} // namespace

TMatched_Other Match_Other(const TReference_Path& line, const TTrack& track, const TCompared_Range& range,
                           bool race, const TDelta_Options& options) {
    const auto [first, end] = Records_Around(track, range);
    TMatched_Other f{.Range = range, .Points = track.Points.data() + first, .Count = end - first};
    const std::vector<TTiming_Line>& line_marks = line.Range.Timing_Lines;
    f.Timing_Line_Of.assign(line_marks.size(), std::nullopt);
    for (std::size_t m = 0; m < line_marks.size(); ++m)
        for (std::size_t k = 0; k < range.Timing_Lines.size(); ++k)
            if (Same_Timing_Line(line_marks[m], range.Timing_Lines[k], race))
                f.Timing_Line_Of[m] = k;
    const bool common_start = line.Range.Start_Is_Timing_Line && range.Start_Is_Timing_Line;

    TRecord_Matches matches = Match_Records(line, f, common_start, options);
    Mark_Approaches(matches, options.Search_Ahead);
    const TTrusted_Knots trusted = Trust_Records(f, std::move(matches), options.Off_Line);
    Stretch_Onto_Line(f, line, common_start);
    Find_Uncertain(f, line, trusted);
    return f;
}

} // namespace trailscope
