#pragma once

// The track picture's pens, shared by the files that paint its parts.

#include "Drawing.h"
#include "Qt_Palette.h"

#include <QColor>

namespace trailscope::track_picture {

inline constexpr double Line_Width = 2;
// A compared ghost's dashed line: one pixel, which the painter dashes and strokes itself. A wider
// dashed line it outlines vertex by vertex, at about a microsecond each, and eight of thousands
// of vertices would take a redraw past a frame.
inline constexpr double Compared_Line_Width = 1;
inline constexpr int Speed_Steps = 32; // a colour a step: one drawLines call each
inline const QColor Other_Colour = Qt_Colour(Compared_Colour);
inline const QColor Cursor = Qt_Colour(Cursor_Colour);
inline const QColor Paper = Qt_Colour(Paper_Colour);
inline const QColor Ink = Qt_Colour(Ink_Colour);

} // namespace trailscope::track_picture
