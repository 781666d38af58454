/*
 * Holds a visible range inside a line's length. Zooming, like panning and fitting, ends in Set,
 * which settles the width first, then the position.
 */
#include "Distance_Span.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace trailscope {

void TDistance_Span::Set_Length(double length) {
    length_ = std::isfinite(length) ? std::max(length, Min_Span) : Min_Span;
    from_ = 0;
    to_ = length_;
}

bool TDistance_Span::Set(double from, double to) {
    if (!std::isfinite(from) || !std::isfinite(to))
        return false;
    if (to < from)
        std::swap(from, to);
    const double span = std::clamp(to - from, std::min(Min_Span, length_), length_);
    const double centre = (from + to) / 2;
    // With length 100, Set(90, 130) has span 40 and centre 110, so from becomes 60.
    from = std::clamp(centre - span / 2, 0.0, length_ - span);
    if (from == from_ && from + span == to_)
        return false;
    from_ = from;
    to_ = from + span;
    return true;
}

bool TDistance_Span::Zoom(double held, double factor) {
    if (!(factor > 0) || !std::isfinite(factor))
        return false;
    // Both sides shrink alike: 0 to 100 held at 25, factor 2, gives 12.5 to 62.5.
    return Set(held - (held - from_) / factor, held + (to_ - held) / factor);
}

} // namespace trailscope
