// SVG 1.1 top view (x right, y up), as the window's track view draws it: by section, each
// sector in its colour (the same for sector 1 of every lap), laps told apart by their dashes, the
// grid and the cool-down in light grey, with a legend of the laps' sectors and their times, the
// start/finish line and a scale bar. The line's points are written exactly.

#include "Export_Formats.h"

#include "Coordinate_Text.h"
#include "Drawing.h"
#include "Single_Byte_Text.h"
#include "Track.h"
#include "Writer_Support.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace trailscope {

namespace {

// The scale bar in whole units: a round length within a fifth of the width, at least one unit.
std::int64_t Scale_Bar_Units(std::int64_t width) {
    return static_cast<std::int64_t>(Round_Length(std::max<double>(1, double(width / 5 / 65536))));
}

} // namespace

void Export_To_Svg(const TGhost_Source& ghost, TText_List& list, const TExport_Options& options) {
    list.Clear();
    const TRecord_Extent b = Measure_Records(ghost, options);
    const bool empty = ghost.Record_Count() == 0;
    // Everything in 1/65536 units, written exactly; y grows downward in SVG, so it is negated.
    const std::int64_t extent = std::max<std::int64_t>({b.Max_X - b.Min_X, b.Max_Y - b.Min_Y, 65536});
    const std::int64_t margin = extent / 20;
    const std::int64_t font = std::max<std::int64_t>(extent / 40, 1);
    const std::int64_t legend_width = font * 20;
    const std::int64_t legend_line = font * 3 / 2;
    const std::uint32_t objects = b.Objects;
    const std::int64_t x0 = b.Min_X - margin, y0 = -b.Max_Y - margin;
    const std::int64_t width = b.Max_X - b.Min_X + 2 * margin + legend_width;
    const std::int64_t height =
        std::max<std::int64_t>(b.Max_Y - b.Min_Y + 2 * margin, legend_line * (objects + 2));
    const double longest = static_cast<double>(std::max(width, height));
    const std::int64_t stroke = std::max<std::int64_t>(extent / 400, 1);

    list.Add("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
    list.Add("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
             std::to_string(static_cast<long>(1000.0 * width / longest + 0.5)) + "\" height=\"" +
             std::to_string(static_cast<long>(1000.0 * height / longest + 0.5)) + "\" viewBox=\"" +
             (empty ? std::string("0 0 1 1")
                    : Exact_Decimal(x0) + " " + Exact_Decimal(y0) + " " + Exact_Decimal(width) + " " +
                          Exact_Decimal(height)) +
             "\">");
    list.Add("<title>" + Xml_Text(Cp1252_To_Utf8(options.Name_Bytes())) + " (top view)</title>");
    list.Add("<rect x=\"" + Exact_Decimal(x0) + "\" y=\"" + Exact_Decimal(y0) + "\" width=\"" +
             Exact_Decimal(width) + "\" height=\"" + Exact_Decimal(height) + "\" fill=\"white\"/>");
    list.Add("<g fill=\"none\" stroke-width=\"" + Exact_Decimal(stroke) +
             "\" stroke-linejoin=\"round\" stroke-linecap=\"round\">");

    // Each object's start is its section's entry in the table (the recording's start for one
    // object), not the time of its first record, which comes a step later.
    const std::vector<TRace_Section>& kinds = ghost.Race().Sections;
    std::vector<std::pair<std::string, TRgb>> legend; // text (UTF-8) and colour per object
    bool open = false;
    const auto begin_polyline = [&](std::uint32_t s) {
        if (open)
            list.Add("\"/>");
        TLine_Style style{One_Object_Colour};
        if (!options.By_Section) {
            legend.emplace_back(Cp1252_To_Utf8(Object_Name(options, s)), style.Colour);
        } else {
            style = Section_Style(kinds[s]);
            legend.emplace_back(Section_Legend(kinds[s]), style.Colour);
        }
        std::string dashes;
        for (const double length : Dash_Pattern(style.Dash))
            dashes += (dashes.empty() ? "\" stroke-dasharray=\"" : ",") +
                      Exact_Decimal(static_cast<std::int64_t>(length) * stroke);
        list.Add("<polyline stroke=\"" + style.Colour.Hex() + dashes + "\" points=\"");
        open = true;
    };
    // Where the car crosses the start line, and its next place for the direction of the line (as
    // the window finds them, in stored units here: exact).
    TStart_Finder start_finder(0);
    Walk_Records(
        ghost, options.Walk(), [&](std::uint32_t s, std::uint32_t) { begin_polyline(s); },
        [&](const TPoint& p) {
            if (!open)
                begin_polyline(0);
            if (!p.Inter_Section && kinds.size() > 1 && p.Time >= kinds[1].Start)
                start_finder.Add({double(p.X), double(p.Y)});
            list.Add_In_Place(2 * Max_Exact_Digits + 1, [&](char* out) {
                out = Append_Exact_Decimal(out, p.X);
                *out++ = ',';
                return Append_Exact_Decimal(out, -std::int64_t(p.Y));
            });
        });
    if (open)
        list.Add("\"/>");
    list.Add("</g>");

    list.Add("<g font-family=\"sans-serif\" font-size=\"" + Exact_Decimal(font) + "\">");
    if (start_finder.Toward()) {
        // The start/finish line across the track, two and a half fonts long.
        const TPlane_Point start = *start_finder.Start(), toward = *start_finder.Toward();
        const auto sx = static_cast<std::int64_t>(start.X), sy = static_cast<std::int64_t>(start.Y);
        const double dx = toward.X - start.X, dy = toward.Y - start.Y;
        const double length = std::hypot(dx, dy);
        const auto half_x = static_cast<std::int64_t>(std::llround(-dy / length * double(font) * 5 / 4));
        const auto half_y = static_cast<std::int64_t>(std::llround(dx / length * double(font) * 5 / 4));
        list.Add("<line x1=\"" + Exact_Decimal(sx - half_x) + "\" y1=\"" + Exact_Decimal(half_y - sy) +
                 "\" x2=\"" + Exact_Decimal(sx + half_x) + "\" y2=\"" + Exact_Decimal(-sy - half_y) +
                 "\" stroke=\"black\" stroke-width=\"" + Exact_Decimal(2 * stroke) + "\"/>");
        // The label stands on the side of the track's middle, clear of the legend.
        const bool right_half = 2 * sx > b.Min_X + b.Max_X;
        const std::int64_t label_x =
            right_half ? sx - std::abs(half_x) - font / 2 : sx + std::abs(half_x) + font / 2;
        list.Add("<text x=\"" + Exact_Decimal(label_x) + "\" y=\"" +
                 Exact_Decimal(-sy - std::abs(half_y) - font / 2) + "\"" +
                 (right_half ? " text-anchor=\"end\"" : "") + ">Start / Finish</text>");
    }
    if (!empty) {
        const std::int64_t bar = Scale_Bar_Units(b.Max_X - b.Min_X + 2 * margin) * 65536;
        const std::int64_t bar_y = -b.Min_Y + margin * 3 / 4;
        list.Add("<path d=\"M" + Exact_Decimal(b.Min_X) + "," + Exact_Decimal(bar_y - font / 2) + "V" +
                 Exact_Decimal(bar_y) + "H" + Exact_Decimal(b.Min_X + bar) + "V" +
                 Exact_Decimal(bar_y - font / 2) + "\" fill=\"none\" stroke=\"black\" stroke-width=\"" +
                 Exact_Decimal(stroke) + "\"/>");
        list.Add("<text x=\"" + Exact_Decimal(b.Min_X + bar + font / 2) + "\" y=\"" + Exact_Decimal(bar_y) +
                 "\">" + std::to_string(bar / 65536) + " units</text>");
    }
    const std::int64_t legend_x = b.Max_X + margin;
    for (std::size_t i = 0; i < legend.size(); ++i)
        list.Add("<text x=\"" + Exact_Decimal(legend_x) + "\" y=\"" +
                 Exact_Decimal(y0 + legend_line * std::int64_t(i + 1)) + "\" fill=\"" +
                 legend[i].second.Hex() + "\">" + Xml_Text(legend[i].first) + "</text>");
    list.Add("</g>");
    list.Add("</svg>");
}

} // namespace trailscope
