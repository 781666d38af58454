#pragma once

// The picture description's colours and dashes as Qt takes them: the one place where the
// window converts them, so that the screen and the SVG agree.

#include "Drawing.h"

#include <QColor>
#include <QPen>

#include <array>

namespace trailscope {

inline QColor Qt_Colour(TRgb colour) {
    return QColor(colour.R, colour.G, colour.B);
}
inline QColor Qt_Colour(TRgba colour) {
    return QColor(colour.R, colour.G, colour.B, colour.A);
}
// The colour of a sector number, the same in every lap; light grey outside the race.
QColor Sector_Colour(int sector);
// Slow to fast over [0, 1].
QColor Speed_Colour(double fraction);
// A slip colouring's step (Slip_Step_Rgb).
QColor Slip_Step_QColor(int step, double scale);
// A dash in pixels as a pen of its width draws it (Qt counts dashes in pen widths).
void Set_Dash(QPen& pen, const std::array<double, 2>& pixels);
// A section's dash, given in line widths.
void Set_Dash(QPen& pen, TDash dash);

} // namespace trailscope
