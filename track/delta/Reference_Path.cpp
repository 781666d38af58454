/*
 * Turns records into a line measured by distance. Straight steps between consecutive records are
 * summed, paired with the records' times in a curve, and shifted so that distance zero is the
 * place at the range's start time. Length and timing lines are looked up by time in that curve, so
 * they must come after the shift; lap spans are cut from the results.
 */
#include "Reference_Path.h"

namespace trailscope {

TReference_Path Make_Reference_Path(const TTrack& track, const TCompared_Range& range) {
    const auto [first, end] = Records_Around(track, range);
    TReference_Path line{.Range = range, .Points = track.Points.data() + first, .Count = end - first};
    TBuffer<double> s(line.Count);
    s[0] = 0;
    for (std::size_t i = 1; i < line.Count; ++i)
        s[i] = s[i - 1] + Norm(line.Place(i) - line.Place(i - 1));
    line.Time = TTime_Curve(line.Points, range.Start, std::move(s), {}, {});
    const double start = line.Time.Inverse(0);
    line.Time.Shift(-start);
    line.Length = line.Time.Inverse(Seconds_Since(range.End, range.Start));
    for (const TTiming_Line& m : range.Timing_Lines)
        line.Timing_Line_S.push_back(line.Time.Inverse(Seconds_Since(m.Time, range.Start)));
    // Records standing still share a distance and only the first is kept: distances 0, 5, 5, 9
    // give vertices 0, 1 and 3.
    std::size_t repeated = 0;
    for (std::size_t k = 1; k < line.Count; ++k)
        repeated += line.S(k) == line.S(k - 1);
    if (repeated > 0)
        for (std::size_t k = 0; k < line.Count; ++k)
            if (line.Vertices.empty() || line.S(k) > line.S(line.Vertices.back()))
                line.Vertices.push_back(static_cast<std::uint32_t>(k));
    line.Vertex_Count = line.Count - repeated;
    if (!(line.Length > 0) || line.Vertex_Count < 2)
        throw TDelta_Error(TDelta_Role::Reference,
                           "the reference ghost does not move in " + Range_Name(range.Lap));
    return line;
}

std::vector<TLap_Span> Lap_Spans(const TReference_Path& path) {
    std::vector<TLap_Span> spans;
    double from = 0;
    for (std::size_t i = 0; i < path.Range.Timing_Lines.size(); ++i)
        if (path.Range.Timing_Lines[i].Key == 0) {
            // What follows the last line with key 0 gets no span.
            spans.push_back({path.Range.Timing_Lines[i].Lap, from, path.Timing_Line_S[i]});
            from = path.Timing_Line_S[i];
        }
    return spans;
}

} // namespace trailscope
