/*
 * Lays the reference's timing marks out as sector starts, in mark order, which Section_At's binary
 * search relies on.
 */
#include "Delta_Model.h"

namespace trailscope {

void Lay_Out(TDelta_Model& model) {
    const TReference_Path& line = model.Line;
    const std::vector<TTiming_Line>& marks = line.Range.Timing_Lines;
    model.Sections.push_back({-Infinity, line.Range.Laps.front(), 1});
    model.Laps = Lap_Spans(line);
    for (std::size_t m = 0; m < marks.size(); ++m) {
        const TTiming_Line& mark = marks[m];
        if (mark.Key >= 2)
            model.Sections.push_back({line.Timing_Line_S[m], mark.Lap, mark.Key});
        if (mark.Key != 0)
            continue;
        // Key 0 starts sector 1 of the lap the next mark belongs to; with no next mark, nothing
        // starts.
        if (m + 1 < marks.size())
            model.Sections.push_back({line.Timing_Line_S[m], marks[m + 1].Lap, 1});
    }
}

} // namespace trailscope
