/*
 * Converts the drawing's colours and dash patterns into Qt's types.
 */
#include "Qt_Palette.h"

#include "Slip_Colouring.h"

namespace trailscope {

QColor Sector_Colour(int sector) {
    // Numbers outside 1 to 4 take entry 0.
    return Qt_Colour(Section_Colours[sector >= 1 && sector <= 4 ? sector : 0]);
}

QColor Speed_Colour(double fraction) {
    return Qt_Colour(Speed_Rgb(fraction));
}

QColor Slip_Step_QColor(int step, double scale) {
    return Qt_Colour(Slip_Step_Rgb(step, scale));
}

void Set_Dash(QPen& pen, const std::array<double, 2>& pixels) {
    // A dash of 6 and 3 pixels on a pen 2 wide becomes 3 and 1.5. Width 0 is Qt's one-pixel
    // cosmetic pen, so it counts as 1 and avoids dividing by zero.
    const double width = pen.widthF() > 0 ? pen.widthF() : 1;
    pen.setDashPattern({pixels[0] / width, pixels[1] / width});
}

void Set_Dash(QPen& pen, TDash dash) {
    const std::span<const double> pattern = Dash_Pattern(dash);
    pen.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
}

} // namespace trailscope
