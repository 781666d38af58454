#include "Drawing.h"

#include <algorithm>
#include <cmath>

namespace trailscope {

std::string TRgb::Hex() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex = "#";
    for (const std::uint8_t c : {R, G, B}) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::span<const double> Dash_Pattern(TDash dash) {
    static constexpr double long_dashes[] = {8, 4}, short_dashes[] = {2, 3}, compared[] = {4, 3};
    switch (dash) {
    case TDash::Long:
        return long_dashes;
    case TDash::Short:
        return short_dashes;
    case TDash::Compared:
        return compared;
    case TDash::Solid:
        break;
    }
    return {};
}

TLine_Style Section_Style(const TRace_Section& section) {
    if (!section.In_Race())
        return {Section_Colours[0]};
    return {Section_Colours[std::min<std::size_t>(section.Sector, 4)], section.Lap == 2   ? TDash::Long
                                                                       : section.Lap == 3 ? TDash::Short
                                                                                          : TDash::Solid};
}

namespace {

TRgb From_Unit(double r, double g, double b) {
    const auto byte = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return {byte(r), byte(g), byte(b)};
}

TRgb Mix(TRgb a, TRgb b, double f) {
    const auto channel = [&](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (double(y) - x) * f));
    };
    return {channel(a.R, b.R), channel(a.G, b.G), channel(a.B, b.B)};
}

} // namespace

TRgb Speed_Rgb(double fraction) {
    const double f = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    // Hue from 0 (red) to 240 degrees (blue), saturation 0.9, value 0.85.
    const double h = f * 4, s = 0.9, v = 0.85;
    const double c = v * s, x = c * (1 - std::abs(std::fmod(h, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    if (h < 1)
        r = c, g = x;
    else if (h < 2)
        r = x, g = c;
    else if (h < 3)
        g = c, b = x;
    else
        g = x, b = c;
    return From_Unit(r + m, g + m, b + m);
}

TRgb Slip_Rgb(double slip, double range) {
    static constexpr TRgb gain{0x1a, 0x98, 0x50}, level{0xe0, 0xe0, 0xe0}, loss{0xd7, 0x30, 0x27};
    if (!std::isfinite(slip) || !(range > 0))
        return level;
    const double f = std::clamp(slip / range, -1.0, 1.0);
    return f < 0 ? Mix(level, gain, -f) : Mix(level, loss, f);
}

std::vector<TLegend_Entry> Section_Legend_Entries(const TTrack& track,
                                                  const std::function<bool(const TTrack_Section&)>& shown) {
    std::vector<TLegend_Entry> entries;
    bool grid = false, finish = false;
    for (const TTrack_Section& section : track.Sections) {
        if (!shown(section) || section.First == section.End)
            continue;
        if (!section.In_Race())
            (section.Finished ? finish : grid) = true;
        else
            entries.push_back({Section_Legend(section), Section_Style(section)});
    }
    if (grid)
        entries.insert(entries.begin(), {Section_Legend({}), Section_Style({})});
    if (finish)
        entries.push_back({Section_Legend({.Finished = true}), Section_Style({})});
    return entries;
}

double Round_Length(double longest) {
    double power = 1;
    while (power * 10 <= longest)
        power *= 10;
    while (power > longest && power > 1e-12)
        power /= 10;
    for (const double step : {5.0, 2.0})
        if (step * power <= longest)
            return step * power;
    return power;
}

double Next_Round_Length(double round) {
    return Round_Length(round * 2.6);
}

std::optional<TStart_Marker> Start_Marker(const TTrack& track, double reach) {
    const auto lap1 = std::find_if(track.Sections.begin(), track.Sections.end(),
                                   [](const TTrack_Section& s) { return s.Lap == 1 && s.First < s.End; });
    if (lap1 == track.Sections.end())
        return std::nullopt;
    const TTrack_Point& s = track.Points[lap1->First];
    TStart_Marker marker{.At = {s.X(), s.Y()}};
    // A bounded look ahead: a car standing still for a million records has no direction worth it.
    const std::size_t end = std::min(track.Points.size(), lap1->First + 100000);
    std::optional<TPlane_Point> along;
    for (std::size_t i = lap1->First + 1; i < end; ++i) {
        const TTrack_Point& p = track.Points[i];
        const double dx = p.X() - s.X(), dy = p.Y() - s.Y(), d = std::hypot(dx, dy);
        if (d > 0 && std::isfinite(d))
            along = TPlane_Point{dx / d, dy / d};
        if (d >= reach && along)
            break;
    }
    if (along)
        marker.Forward = *along;
    return marker;
}

TCorner Legend_Corner(const TTrack& track, const std::vector<std::uint32_t>& drawn, const TViewport& view,
                      double box_width, double box_height, double inset) {
    // Each corner's box on the screen (y down), and the length of line inside it.
    const double w = view.Width(), h = view.Height();
    const std::array<TBox, 4> boxes = {
        {{inset, inset + box_width, inset, inset + box_height},
         {w - inset - box_width, w - inset, inset, inset + box_height},
         {inset, inset + box_width, h - inset - box_height, h - inset},
         {w - inset - box_width, w - inset, h - inset - box_height, h - inset}}};
    std::array<double, 4> covered{};
    for (std::size_t k = 1; k < drawn.size(); ++k) {
        const TTrack_Point &p = track.Points[drawn[k - 1]], &q = track.Points[drawn[k]];
        for (std::size_t c = 0; c < boxes.size(); ++c) {
            TPlane_Point a = view.To_Screen(p.X(), p.Y()), b = view.To_Screen(q.X(), q.Y());
            if (Clip_Segment(a, b, boxes[c]))
                covered[c] += std::hypot(b.X - a.X, b.Y - a.Y) + 1; // a point counts too
        }
    }
    return static_cast<TCorner>(std::min_element(covered.begin(), covered.end()) - covered.begin());
}

} // namespace trailscope
