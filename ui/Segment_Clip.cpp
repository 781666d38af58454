#include "Segment_Clip.h"

namespace trailscope {

std::optional<TSegment> Clip_Segment(const TSegment& segment, const TClip_Box& box) {
    const double dx = segment.X1 - segment.X0, dy = segment.Y1 - segment.Y0;
    // Where along the segment (0 at its start, 1 at its end) it enters and leaves the box: for
    // each edge, p is the segment's step across it, q the room on the inner side of the start.
    double enter = 0, leave = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {segment.X0 - box.Left, box.Right - segment.X0, segment.Y0 - box.Bottom,
                         box.Top - segment.Y0};
    for (int edge = 0; edge < 4; ++edge) {
        if (p[edge] == 0) {
            if (q[edge] < 0)
                return std::nullopt; // parallel to the edge and outside it
            continue;
        }
        const double at = q[edge] / p[edge];
        if (p[edge] < 0) {
            if (at > leave)
                return std::nullopt;
            if (at > enter)
                enter = at;
        } else {
            if (at < enter)
                return std::nullopt;
            if (at < leave)
                leave = at;
        }
    }
    TSegment inside = segment;
    if (enter > 0)
        inside.X0 = segment.X0 + enter * dx, inside.Y0 = segment.Y0 + enter * dy;
    if (leave < 1)
        inside.X1 = segment.X0 + leave * dx, inside.Y1 = segment.Y0 + leave * dy;
    return inside;
}

} // namespace trailscope
