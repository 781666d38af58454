#pragma once

// A segment cut to a box (Liang-Barsky): the track view clips in ghost units before its painter
// sees a segment, since a line costs the painter by its length on screen, not by what of it
// shows: a record far off made a line of billions of pixels from a picture zoomed in. Standard
// C++, plain doubles.

#include <optional>

namespace trailscope {

struct TClip_Box {
    double Left = 0, Bottom = 0, Right = 0, Top = 0; // Left <= Right, Bottom <= Top
};

struct TSegment {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

// The part of the segment inside the box, in the segment's direction; nothing when no part of it
// is (a segment along an edge is inside). An end inside the box comes back exactly as it was.
std::optional<TSegment> Clip_Segment(const TSegment& segment, const TClip_Box& box);

} // namespace trailscope
