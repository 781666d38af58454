#pragma once

// The track's picture as data: how each part of the line is drawn (colour and dash), the legend,
// the start marker, the scale bar and the colour scales. The SVG writer draws in exact ghost
// units and the window in pixels, each from these same decisions, so that the two pictures
// agree.

#include "Track.h"
#include "Viewport.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trailscope {

struct TRgb {
    std::uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const TRgb&, const TRgb&) = default;
    std::string Hex() const; // "#1f77b4"
};

// The grid and the cool-down (0), then each sector number (1 to 4): sector 1 of every lap alike.
inline constexpr std::array<TRgb, 5> Section_Colours = {
    {{0xc8, 0xc8, 0xc8}, {0x1f, 0x77, 0xb4}, {0xe6, 0x78, 0x14}, {0x2c, 0xa0, 0x2c}, {0x96, 0x5a, 0xbe}}};
inline constexpr TRgb One_Object_Colour{0x33, 0x33, 0x33};
inline constexpr TRgb Compared_Colour{0x1e, 0x1e, 0x1e}; // the compared ghost's line and car
inline constexpr TRgb Uncertain_Colour{0xa0, 0xa0, 0xa0};

// The rest of the pictures' palette.
struct TRgba {
    std::uint8_t R = 0, G = 0, B = 0, A = 255;
};
inline constexpr TRgb Paper_Colour{0xff, 0xff, 0xff};
inline constexpr TRgb Ink_Colour{0x00, 0x00, 0x00};        // text, frames, the start line
inline constexpr TRgb Quiet_Text_Colour{0xa0, 0xa0, 0xa4}; // what an empty picture says
inline constexpr TRgb Cursor_Colour{0x15, 0x65, 0xc0};     // a plot's cursor and the reference's car there
inline constexpr TRgb Legend_Frame_Colour{0xa0, 0xa0, 0xa0};
inline constexpr TRgba Legend_Fill{0xff, 0xff, 0xff, 225};  // over the line, which shows through a little
inline constexpr TRgba Readout_Fill{0xff, 0xff, 0xff, 230}; // a plot's readout at the cursor
inline constexpr TRgb Plot_Frame_Colour{0x99, 0x99, 0x99};
inline constexpr TRgb Plot_Grid_Colour{0xdd, 0xdd, 0xdd};
inline constexpr TRgb Plot_Zero_Colour{0x55, 0x55, 0x55};
inline constexpr TRgb Plot_Mark_Colour{0x77, 0x77, 0x77}; // the timing lines
inline constexpr TRgb Plot_Band_Colour{0xee, 0xee, 0xee}; // uncertain stretches
inline constexpr TRgb Plot_Curve_Colour{0x22, 0x22, 0x22};
// A corner of the reference's line: its band on the plots, its number there and on the map.
inline constexpr TRgb Corner_Band_Colour{0xf6, 0xee, 0xdc};
inline constexpr TRgb Corner_Text_Colour{0x8a, 0x55, 0x00};
// Each ghost's curve on the plots and its car on the map and in a page's replay: the reference's first (as
// its car at the cursor), then the others' in the order they were compared, the first as its dashed line.
inline constexpr std::array<TRgb, 9> Ghost_Colours = {{Cursor_Colour,
                                                       Compared_Colour,
                                                       {0xd6, 0x27, 0x28},
                                                       {0x2c, 0xa0, 0x2c},
                                                       {0x94, 0x67, 0xbd},
                                                       {0xe6, 0x78, 0x14},
                                                       {0x17, 0xa5, 0xb8},
                                                       {0x8c, 0x56, 0x4b},
                                                       {0xc0, 0x3a, 0x9c}}};
inline TRgb Ghost_Colour(std::size_t ghost) {
    return Ghost_Colours[ghost % Ghost_Colours.size()];
}
// A time or delta where the other ghost is faster, and where it is slower.
inline constexpr TRgb Faster_Colour{0x00, 0x82, 0x00};
inline constexpr TRgb Slower_Colour{0xc8, 0x00, 0x00};

// Dashes in pixels, of the pictures drawn in pixels (the delta's map and plot).
inline constexpr std::array<double, 2> Timing_Line_Dash{3, 3};
inline constexpr std::array<double, 2> Uncertain_Map_Dash{6, 4};  // on a line 3 pixels wide
inline constexpr std::array<double, 2> Uncertain_Plot_Dash{4, 3}; // on a curve 1 or 1.5 pixels wide
// "6,4", as SVG writes a dash.
std::string Svg_Dash(const std::array<double, 2>& dash);

// The dashes of a line through these points, on for `on` of its length and off for `off` in
// turn from its first point, each as the straight pieces it is made of: segment(from, to) is
// called for each piece, in order. A painter strokes plain pieces far quicker than it dashes a
// line of thousands of points itself.
template <class Segment>
void Dash_Line(std::span<const TPlane_Point> line, double on, double off, const Segment& segment) {
    if (!(on > 0) || !(off > 0))
        return;
    bool drawing = true;
    double left = on; // of the dash or the gap under way
    for (std::size_t i = 1; i < line.size(); ++i) {
        const TPlane_Point a = line[i - 1], b = line[i];
        const double length = std::hypot(b.X - a.X, b.Y - a.Y);
        const auto at = [&](double d) {
            const double u = d / length;
            return TPlane_Point{a.X + (b.X - a.X) * u, a.Y + (b.Y - a.Y) * u};
        };
        double done = 0; // along this step
        while (length - done > left) {
            if (drawing)
                segment(done == 0 ? a : at(done), at(done + left));
            done += left;
            drawing = !drawing;
            left = drawing ? on : off;
        }
        if (drawing && length > done)
            segment(done == 0 ? a : at(done), b);
        left -= length - done;
    }
}

// Laps over one another stay apart by their dashes.
enum class TDash : std::uint8_t { Solid, Long, Short, Compared };

struct TLine_Style {
    TRgb Colour;
    TDash Dash = TDash::Solid;
    friend bool operator==(const TLine_Style&, const TLine_Style&) = default;
};

// Dash and gap lengths in line widths; empty for a solid line.
std::span<const double> Dash_Pattern(TDash dash);

// A section's colour by its sector, grey outside the race; lap 2 in long dashes, lap 3 in short.
TLine_Style Section_Style(const TRace_Section& section);

// Slow to fast over [0, 1]: red through yellow to blue, dark enough to show on white.
TRgb Speed_Rgb(double fraction);

// A slip rate on a symmetric scale of +-range: green where the compared ghost gains (negative),
// red where it loses, white-grey at 0.
TRgb Slip_Rgb(double slip, double range);

struct TLegend_Entry {
    std::string Text; // UTF-8
    TLine_Style Style;
};

// The sections of the track that shown() keeps, in race order: the grid first and after the
// finish last, each once; every lap's sectors with their times.
std::vector<TLegend_Entry> Section_Legend_Entries(const TTrack& track,
                                                  const std::function<bool(const TTrack_Section&)>& shown);

// The longest length of 1, 2 or 5 times a power of ten that is at most the given one (positive).
double Round_Length(double longest);
// The next such length above a round one: 1 -> 2 -> 5 -> 10.
double Next_Round_Length(double round);

// Where the race starts and which way the car goes: the first point of lap 1, and the unit
// vector towards the first later point at least reach away (or the last one that moves).
struct TStart_Marker {
    TPlane_Point At;
    TPlane_Point Forward{1, 0};
};
std::optional<TStart_Marker> Start_Marker(const TTrack& track, double reach);
// The same rule over points given one by one from the start on, for a writer that streams the
// records: the start, and the point the direction of travel points to.
class TStart_Finder {
  public:
    explicit TStart_Finder(double reach) : reach_(reach) {}
    // False once the direction is settled: no further point changes it.
    bool Add(TPlane_Point p);
    std::optional<TPlane_Point> Start() const { return count_ > 0 ? std::optional(start_) : std::nullopt; }
    std::optional<TPlane_Point> Toward() const { return moved_ ? std::optional(toward_) : std::nullopt; }

  private:
    double reach_;
    TPlane_Point start_, toward_;
    std::size_t count_ = 0;
    bool moved_ = false, settled_ = false;
};

// Where a legend's box of that size goes in a picture of that size (pixels, y down), so that it
// hides the least of the drawn lines (polylines in pixels), a point closer than a few pixels to
// the box counting as hidden. The places, the first of equals taken: the top left corner, the
// other top corner, the bottom right, then rows down the left side, the middle and the right
// side, as inside a loop; never the bottom left, the scale bar's. Returns the box's top left.
TPlane_Point Legend_Place(std::span<const std::vector<TPlane_Point>> lines, double width, double height,
                          double box_width, double box_height, double inset);

} // namespace trailscope
