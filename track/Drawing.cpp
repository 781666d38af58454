/*
 * Turns track data into drawing decisions: colours, dashes, legend entries, round lengths, the
 * start marker and the legend's place. Section_Legend_Entries takes its styles from Section_Style,
 * and the speed and slip scales both end in 8-bit colours. Start_Marker feeds points in order to a
 * TStart_Finder, which holds the state of that search. Legend_Place is the longest piece: it
 * counts samples of the lines in a grid, then compares candidate boxes by that count.
 */
#include "Drawing.h"

#include <cstdio>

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

std::string Svg_Dash(const std::array<double, 2>& dash) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", dash[0], dash[1]);
    return text;
}

std::span<const double> Dash_Pattern(TDash dash) {
    // Static, because the spans returned point into these arrays after the function has ended.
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
    // The cap at 4 keeps the index inside the five colours. Laps other than 2 and 3 are solid.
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
        // Widening to double lets the difference go negative when y is darker than x; f has to
        // stay within 0 to 1 for the result to fit a byte.
        return static_cast<std::uint8_t>(std::lround(x + (double(y) - x) * f));
    };
    return {channel(a.R, b.R), channel(a.G, b.G), channel(a.B, b.B)};
}

} // namespace

TRgb Speed_Rgb(double fraction) {
    // NaN must be replaced before the clamp, which would let it through. Infinities become 0 as
    // well, and so red.
    const double f = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    // Hue from 0 (red) to 240 degrees (blue), saturation 0.9, value 0.85.
    const double h = f * 4, s = 0.9, v = 0.85;
    // For a fraction of 0.5, h is 2, c is 0.765, x is 0 and m is 0.085, which gives the green 22,
    // 217, 22.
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
    // Slips beyond the range take the full end colour. At half the range on the negative side f is
    // -0.5, and the mix is 125, 188, 152.
    const double f = std::clamp(slip / range, -1.0, 1.0);
    return f < 0 ? Mix(level, gain, -f) : Mix(level, loss, f);
}

std::vector<TLegend_Entry> Section_Legend_Entries(const TTrack& track,
                                                  const std::function<bool(const TTrack_Section&)>& shown) {
    std::vector<TLegend_Entry> entries;
    // Flags rather than entries, so that several sections outside the race still give one line
    // each for grid and finish. They are added after the loop, which lets the grid go in front
    // whatever the order of the sections.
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

// Finds the power of ten at or below longest, then tries 5 and 2 times it: 37 gives power 10, 50
// is too long, so 20. The bound of 1e-12 ends the second loop for zero or a negative length.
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
    // The factor has to reach 2.5 to get from 2 to 5 and stay below 4 so that 5 does not skip 10.
    // With 2.6, the limits for 1, 2 and 5 are 2.6, 5.2 and 13.
    return Round_Length(round * 2.6);
}

bool TStart_Finder::Add(TPlane_Point p) {
    if (settled_)
        return false;
    if (count_++ == 0) {
        start_ = p;
        return true;
    }
    const double d = std::hypot(p.X - start_.X, p.Y - start_.Y);
    // Points equal to the start give no direction, so toward_ keeps the last one that differs, at
    // a finite distance.
    if (d > 0 && std::isfinite(d)) {
        toward_ = p;
        moved_ = true;
    }
    // Needing moved_ matters when reach is 0: a repeated start point would otherwise settle the
    // search without a direction. The point that settles it is already stored when false is
    // returned.
    settled_ = d >= reach_ && moved_;
    return !settled_;
}

std::optional<TStart_Marker> Start_Marker(const TTrack& track, double reach) {
    const auto lap1 = std::find_if(track.Sections.begin(), track.Sections.end(),
                                   [](const TTrack_Section& s) { return s.Lap == 1 && s.First < s.End; });
    if (lap1 == track.Sections.end())
        return std::nullopt;
    TStart_Finder finder(reach);
    // A bounded look ahead: a car standing still for a million records has no direction worth it.
    const std::size_t end = std::min(track.Points.size(), lap1->First + 100000);
    for (std::size_t i = lap1->First; i < end; ++i)
        if (!finder.Add({track.Points[i].X(), track.Points[i].Y()}))
            break;
    const TTrack_Point& start = track.Points[lap1->First];
    TStart_Marker marker{.At = {start.X(), start.Y()}};
    if (finder.Toward()) {
        const TPlane_Point toward = finder.Toward().value();
        const double dx = toward.X - marker.At.X, dy = toward.Y - marker.At.Y, d = std::hypot(dx, dy);
        // No division by zero here, as the finder only keeps a point at a positive distance from
        // the start. Without one, Forward stays at its default.
        marker.Forward = {dx / d, dy / d};
    }
    return marker;
}

TPlane_Point Legend_Place(std::span<const std::vector<TPlane_Point>> lines, double width, double height,
                          double box_width, double box_height, double inset) {
    constexpr double Cell = 4, Clearance = 6; // pixels
    const double right = width - inset - box_width, bottom = height - inset - box_height;
    // The order is the preference, since a later place wins only by hiding strictly less.
    std::vector<TPlane_Point> places{{inset, inset}, {right, inset}, {right, bottom}};
    for (int row = 0; row <= 12; ++row)
        for (const double x : {inset, (width - box_width) / 2, right})
            if (!(row == 12 && x == inset))
                places.push_back({x, inset + (bottom - inset) * row / 12});

    // The lines sampled every half cell into a grid of cells, summed so that a box's share is
    // four look-ups whatever the number of points.
    const auto columns = static_cast<std::size_t>(std::max(width, 0.0) / Cell) + 1;
    const auto rows = static_cast<std::size_t>(std::max(height, 0.0) / Cell) + 1;
    // One extra row and column of zeros at index 0 let the sums and look-ups reach back one cell
    // without a special case at the edges.
    std::vector<std::uint32_t> sums((rows + 1) * (columns + 1), 0);
    const auto at = [&](std::size_t r, std::size_t c) -> std::uint32_t& {
        return sums[r * (columns + 1) + c];
    };
    const TBox picture{0, width, 0, height};
    const auto mark = [&](TPlane_Point p) {
        if (picture.Contains(p))
            ++at(std::min(rows, static_cast<std::size_t>(p.Y / Cell) + 1),
                 std::min(columns, static_cast<std::size_t>(p.X / Cell) + 1));
    };
    for (const std::vector<TPlane_Point>& line : lines) {
        if (!line.empty())
            mark(line.front());
        for (std::size_t k = 1; k < line.size(); ++k) {
            TPlane_Point a = line[k - 1], b = line[k];
            // Most points drawn lie a pixel or so apart: the next one alone is enough.
            if (std::abs(b.X - a.X) <= Cell / 2 && std::abs(b.Y - a.Y) <= Cell / 2) {
                mark(b);
                continue;
            }
            if (!Clip_Segment(a, b, picture))
                continue;
            // Samples at most 2 pixels apart, so no cell is jumped along the line: a piece 15
            // pixels long takes 8 steps and 9 marks. A piece of no length has 0 steps and is
            // marked once.
            const double steps = std::ceil(std::hypot(b.X - a.X, b.Y - a.Y) / (Cell / 2));
            for (double i = 0; i <= steps; ++i) {
                const double u = steps > 0 ? i / steps : 0;
                mark({a.X + (b.X - a.X) * u, a.Y + (b.Y - a.Y) * u});
            }
        }
    }
    // Afterwards at(r, c) counts the marks in the first r rows and c columns. Going down and
    // right, the three neighbours read are already summed.
    for (std::size_t r = 1; r <= rows; ++r)
        for (std::size_t c = 1; c <= columns; ++c)
            at(r, c) += at(r - 1, c) + at(r, c - 1) - at(r - 1, c - 1);
    const auto cell = [](double v, std::size_t count) {
        return static_cast<std::size_t>(std::clamp(std::floor(v / Cell), 0.0, double(count)));
    };
    const auto hidden = [&](TPlane_Point place) -> std::uint32_t {
        // The box grows by the clearance and is rounded out to whole cells. In a wide enough
        // picture, a place at x 10 with a box 100 wide covers 4 to 116, so c0 is 1 and c1 is 30,
        // one past the last cell.
        const std::size_t c0 = cell(place.X - Clearance, columns),
                          c1 = cell(place.X + box_width + Clearance, columns - 1) + 1;
        const std::size_t r0 = cell(place.Y - Clearance, rows),
                          r1 = cell(place.Y + box_height + Clearance, rows - 1) + 1;
        if (c0 >= c1 || r0 >= r1)
            return 0;
        // The corner above and left is subtracted twice, so it is added back. Adding it first
        // keeps the unsigned sum from dipping below zero.
        return at(r1, c1) + at(r0, c0) - at(r0, c1) - at(r1, c0);
    };
    TPlane_Point best = places.front();
    std::uint32_t fewest = hidden(best);
    for (const TPlane_Point place : places)
        if (const std::uint32_t h = hidden(place); h < fewest) {
            fewest = h;
            best = place;
        }
    return best;
}

} // namespace trailscope
