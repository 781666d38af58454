/*
 * Turns a finished time delta into CSV rows and into one SVG picture. Both read the delta by
 * sample or by distance and add text to a list that they clear first, so a list serves one output
 * at a time. The CSV path writes a header and then one row a place, with every number in its
 * shortest exact form. The picture stacks a map, a legend and two plots, whose heights are worked
 * out before the first element is written because the root element states the total. Two further
 * functions tell how many rows a step makes and how small a step may be.
 */
#include "Delta_Export.h"

#include "Delta_Drawing.h"
#include "Single_Byte_Text.h"
#include "Traces.h"
#include "Viewport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace trailscope {

namespace {

// The shortest decimal that reads back to the value; "0" for -0. Writes at most 24 bytes.
char* Append_Shortest(char* out, double value) {
    // The comparison also catches -0, which to_chars would write as "-0". An infinity becomes "0"
    // too, since neither CSV readers nor JSON have a common form for it.
    if (value == 0 || !std::isfinite(value)) {
        *out++ = '0'; // the delta never makes a NaN; should one come, a reader still gets a number
        return out;
    }
    // The longest shortest form of a double has 24 characters, such as -2.2250738585072014e-308,
    // so to_chars cannot run out of room and its error code needs no look.
    return std::to_chars(out, out + 24, value).ptr;
}

} // namespace

std::string Shortest_Decimal(double value) {
    // to_chars writes no terminator, so the string is built from the start and the end that
    // Append_Shortest returns.
    char text[24];
    return std::string(text, Append_Shortest(text, value));
}

// Must agree with the loop in Add_Rows. For a length of 1000 and a step of 300 it gives ceil(3.33)
// + 1 = 5, the rows at 0, 300, 600, 900 and 1000; for a length of 900 it gives 4, as the last
// multiple is already the end. The step must be above 0.
double Delta_Row_Count(double length, double step) {
    // Rows at 0, step, 2 step ... and the first place at or beyond the length, which is the end.
    return length > 0 ? std::ceil(length / step) + 1 : 1;
}

double Smallest_Delta_Step(double length) {
    // Written as a negation so that a NaN length leaves here too, before the logarithm below.
    if (!(length > 0))
        return 0;
    // n rows have n - 1 steps between them, hence the 1 taken off. The unit is then one in the
    // second significant digit of that least step, and rounding up to it keeps the count within
    // the bound. A length of 123456 gives a least step of about 0.0012346, a unit of 0.0001 and a
    // step of 0.0013.
    const double least = length / double(Max_Delta_Rows - 1);
    const double unit = std::pow(10.0, std::floor(std::log10(least)) - 1);
    double step = std::ceil(least / unit) * unit;
    while (Delta_Row_Count(length, step) > double(Max_Delta_Rows)) // rounding may leave it a hair short
        step += unit;
    return step;
}

namespace {

// The rows of one delta, each after prefix (none, or an other's number and a comma).
void Add_Rows(const TTime_Delta& delta, double step, std::string_view prefix, TText_List& list) {
    // Every row goes through here, whichever way its place was chosen. The size is an upper bound:
    // 25 for a decimal and its comma, 12 for a whole number and its comma, 2 for the flag and 21
    // for the record. A new column needs its share added, and its key in Write_Delta_Json, which
    // reads these rows back by position.
    const auto add = [&](const TDelta_Sample& s) {
        list.Add_In_Place(prefix.size() + 12 * 25 + 3 * 12 + 2 + 21, [&](char* out) {
            out = std::copy(prefix.begin(), prefix.end(), out);
            out = Append_Shortest(out, s.Distance);
            for (const int whole : {s.Lap, s.Sector, s.Mini_Sector}) {
                *out++ = ',';
                out = std::to_chars(out, out + 12, whole).ptr;
            }
            for (const double value : {s.Reference_Time, s.Other_Time, s.Delta, s.Slip_Rate}) {
                *out++ = ',';
                out = Append_Shortest(out, value);
            }
            *out++ = ',';
            *out++ = s.Uncertain ? '1' : '0';
            for (const TPlace& place : {s.Reference_Place, s.Other_Place})
                for (const double value : place) {
                    *out++ = ',';
                    out = Append_Shortest(out, value);
                }
            *out++ = ',';
            return std::to_chars(out, out + 20, s.Reference_Record).ptr;
        });
    };
    // A step of 0, a negative one or a NaN all lead to the delta's own samples, so the loop below
    // runs only with a step that moves on.
    if (!(step > 0)) {
        for (std::size_t i = 0; i < delta.Sample_Count(); ++i)
            add(delta.Sample(i));
        return;
    }
    // Each place is k times the step rather than a running sum, so rounding errors do not pile up
    // over millions of rows. The place is cut to the length before the test ends the loop, so the
    // end gets exactly one row, also when it is a multiple of the step, and a length of 0 still
    // gives one row.
    for (std::uint64_t k = 0;; ++k) {
        const double at = static_cast<double>(k) * step;
        add(delta.At(std::min(at, delta.Length)));
        if (at >= delta.Length)
            break;
    }
}

} // namespace

void Delta_To_Csv(const TTime_Delta& delta, double step, TText_List& list) {
    list.Clear();
    list.Add(Delta_Csv_Header);
    Add_Rows(delta, step, {}, list);
}

void Deltas_To_Csv(std::span<const TTime_Delta> deltas, double step, TText_List& list) {
    list.Clear();
    list.Add(std::string("other,") + Delta_Csv_Header);
    // The number counts from 1, as the names are listed, so the second delta's rows start with
    // "2,". The joined prefix is a temporary that lives until Add_Rows returns, which is as long
    // as its view is used.
    for (std::size_t i = 0; i < deltas.size(); ++i)
        Add_Rows(deltas[i], step, std::to_string(i + 1) + ",", list);
}

namespace {

// In units of the picture's viewBox. The plot heights include the 30 units that Add_Plot keeps
// below the frame for the axis.
constexpr double Width = 1000, Plot_Height = 300, Speed_Height = 220, Gap = 40, Margin = 30;

// One decimal is a tenth of a pixel at the picture's own size and keeps paths short. A value such
// as -0.04 would print as "-0.0" and is turned into "0.0"; one that is not finite becomes 0, since
// a path with "nan" in it would be invalid.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::isfinite(value) ? value : 0.0);
    return std::string(text) == "-0.0" ? "0.0" : text;
}

// The reference's line, a path a colour: consecutive segments of one colour join, and a
// segment shorter than half a pixel waits for the next, so that a million records make a file
// a reader opens.
void Add_Map(const TTime_Delta& delta, const TViewport& view, double scale, TText_List& list) {
    // One string a colour, so that each colour makes a single path element with many subpaths. The
    // map's order also makes the output the same for the same delta.
    std::map<std::string, std::string> paths; // colour -> d, certain
    std::string uncertain;
    // The end of the last segment drawn, not the last sample seen: skipped samples leave it in
    // place, so short moves add up. Steps of 0.2 pixels along a straight line are skipped at 0.2
    // and 0.4 and drawn at 0.6.
    std::optional<TPlane_Point> last;
    std::string last_key;
    const auto key_of = [&](const TDelta_Sample& s) {
        return s.Uncertain ? std::string("u") : Slip_Step_Colour(s.Smoothed_Slip, scale).Hex();
    };
    for (std::size_t i = 0; i < delta.Sample_Count(); ++i) {
        const TDelta_Sample s = delta.Sample(i);
        const TPlane_Point at = view.To_Screen(s.Reference_Place[0], s.Reference_Place[1]);
        // A place that is not finite is passed over, and the next segment runs on from the last
        // good point.
        if (!std::isfinite(at.X) || !std::isfinite(at.Y))
            continue;
        if (!last) {
            last = at;
            continue;
        }
        // A sample on a timing line is kept however near it is, so the drawn line has a point
        // there.
        if (std::hypot(at.X - last->X, at.Y - last->Y) < 0.5 && !s.At_Timing_Line)
            continue;
        // A segment takes its colour from the sample at its end.
        const std::string key = key_of(s);
        std::string& d = key == "u" ? uncertain : paths[key];
        // When the colour changes, its path must first move to where the last segment ended.
        // Without the move, a colour used again further on would be joined to its earlier stretch
        // by a straight line across the map.
        if (key != last_key || d.empty())
            d += "M" + Number(last->X) + "," + Number(last->Y);
        d += "L" + Number(at.X) + "," + Number(at.Y);
        last = at;
        last_key = key;
    }
    // SVG fills a path with black unless told otherwise, hence the fill of none for the whole
    // group.
    list.Add("<g fill=\"none\" stroke-width=\"3\" stroke-linecap=\"round\" stroke-linejoin=\"round\">");
    for (const auto& [colour, d] : paths)
        list.Add("<path stroke=\"" + colour + "\" d=\"" + d + "\"/>");
    // Written after the coloured paths, so the dashes lie on top where the two meet.
    if (!uncertain.empty())
        list.Add("<path stroke=\"" + Uncertain_Colour.Hex() + "\" stroke-dasharray=\"" +
                 Svg_Dash(Uncertain_Map_Dash) + "\" d=\"" + uncertain + "\"/>");
    list.Add("</g>");
    if (delta.Sample_Count() > 0) {
        const TDelta_Sample start = delta.Sample(0);
        const TPlane_Point at = view.To_Screen(start.Reference_Place[0], start.Reference_Place[1]);
        list.Add("<circle cx=\"" + Number(at.X) + "\" cy=\"" + Number(at.Y) +
                 "\" r=\"5\" fill=\"white\" stroke=\"black\" stroke-width=\"2\"/>");
        list.Add("<text x=\"" + Number(at.X + 8) + "\" y=\"" + Number(at.Y - 8) + "\">start</text>");
    }
    // The corners' numbers beside their apexes, outside the bend (away from the chord between the
    // corner's ends), once: a race's later laps have the same numbers at the same places.
    for (const TCorner& corner : delta.Corners) {
        // Relies on the first lap's corners standing together at the front of the list.
        if (corner.Lap != delta.Corners.front().Lap)
            break;
        const auto screen = [&](double s) {
            const TDelta_Sample x = delta.At(s);
            return view.To_Screen(x.Reference_Place[0], x.Reference_Place[1]);
        };
        const TPlane_Point apex = screen(corner.Apex), entry = screen(corner.Entry),
                           exit = screen(corner.Exit);
        // The label moves 16 units from the apex along the line from the chord's middle to the
        // apex. With the entry at (100,200), the exit at (200,200) and the apex at (150,170) the
        // direction is (0,-1) and the text goes to (150,158). An apex right on the middle has no
        // direction, so its label goes straight up. The 4 added to y lowers the baseline, which is
        // what a text's y sets, to centre the digits.
        double dx = apex.X - (entry.X + exit.X) / 2, dy = apex.Y - (entry.Y + exit.Y) / 2;
        const double length = std::hypot(dx, dy);
        dx = length > 0 ? dx / length : 0;
        dy = length > 0 ? dy / length : -1;
        list.Add("<text x=\"" + Number(apex.X + 16 * dx) + "\" y=\"" + Number(apex.Y + 16 * dy + 4) +
                 "\" text-anchor=\"middle\" font-weight=\"bold\" fill=\"" + Corner_Text_Colour.Hex() +
                 "\">T" + std::to_string(corner.Number) + "</text>");
    }
}

// Draws 2 * Slip_Steps + 1 cells over 240 units, from -scale at the left to +scale at the right.
// It must get the same scale as Add_Map, or the colours would not mean what the legend says.
void Add_Slip_Legend(double scale, double y, TText_List& list) {
    const double x = Width - Margin - 240;
    list.Add("<text x=\"" + Number(x) + "\" y=\"" + Number(y) +
             "\">Slip rate (s per 100 units), the other ghost:</text>");
    for (int step = -Slip_Steps; step <= Slip_Steps; ++step) {
        // The 0.2 added to each width below makes neighbours overlap, so no white hairlines show
        // between them.
        const double cell = 240.0 / (2 * Slip_Steps + 1);
        list.Add("<rect x=\"" + Number(x + (step + Slip_Steps) * cell) + "\" y=\"" + Number(y + 6) +
                 "\" width=\"" + Number(cell + 0.2) + "\" height=\"10\" fill=\"" +
                 Slip_Step_Colour(scale * step / Slip_Steps, scale).Hex() + "\"/>");
    }
    list.Add("<text x=\"" + Number(x) + "\" y=\"" + Number(y + 30) + "\">" +
             Xml_Text(Slip_Gains_Text(scale)) + "</text>");
    list.Add("<text x=\"" + Number(x + 240) + "\" y=\"" + Number(y + 30) + "\" text-anchor=\"end\">" +
             Xml_Text(Slip_Loses_Text(scale)) + "</text>");
    list.Add("<path d=\"M" + Number(x) + "," + Number(y + 44) + "h24\" stroke=\"" + Uncertain_Colour.Hex() +
             "\" stroke-width=\"3\" stroke-dasharray=\"" + Svg_Dash(Uncertain_Map_Dash) + "\"/>");
    list.Add("<text x=\"" + Number(x + 30) + "\" y=\"" + Number(y + 48) +
             "\">uncertain (off the line)</text>");
}

// A plot of that height, its value's ticks as tick_text writes them; by_ghost: each series in its
// ghost's colour, else the one curve in the plot's.
void Add_Plot(const TPlot& plot, double top, double height,
              const std::function<std::string(double)>& tick_text, bool by_ghost, TText_List& list) {
    // Leaves 50 units at the left for the value ticks' text and 30 at the bottom for the distance
    // ticks and the axis label. Later elements cover earlier ones in SVG, so the order here is
    // bands, frame, grid, marks and then the curves.
    const double left = Margin + 50, right = Width - Margin, bottom = top + height - 30;
    // Both axes divide by their range, so Max must differ from Min. With left at 80 and right at
    // 970, the value 500 on an axis from 0 to 1000 lands at 525.
    const auto x_of = [&](double x) {
        return left + (x - plot.X.Min) / (plot.X.Max - plot.X.Min) * (right - left);
    };
    // SVG's y grows downwards, so a larger value is taken off the bottom.
    const auto y_of = [&](double y) {
        return bottom - (y - plot.Y.Min) / (plot.Y.Max - plot.Y.Min) * (bottom - top);
    };
    // A band gets a width of at least 1, so that a very short stretch can still be seen.
    for (const TPlot_Band& band : plot.Bands)
        list.Add("<rect x=\"" + Number(x_of(band.From)) + "\" y=\"" + Number(top) + "\" width=\"" +
                 Number(std::max(x_of(band.To) - x_of(band.From), 1.0)) + "\" height=\"" +
                 Number(bottom - top) + "\" fill=\"" + Plot_Band_Colour.Hex() + "\"/>");
    for (const TPlot_Named_Band& band : plot.Named_Bands) {
        // Cut to the frame, since a corner may begin or end outside the range shown; the label is
        // centred on the part that remains.
        const double from = std::max(x_of(band.From), left), to = std::min(x_of(band.To), right);
        list.Add("<rect x=\"" + Number(from) + "\" y=\"" + Number(top) + "\" width=\"" +
                 Number(std::max(to - from, 1.0)) + "\" height=\"" + Number(bottom - top) + "\" fill=\"" +
                 Corner_Band_Colour.Hex() + "\"/>");
        list.Add("<text x=\"" + Number((from + to) / 2) + "\" y=\"" + Number(bottom - 4) +
                 "\" text-anchor=\"middle\" font-size=\"10\" fill=\"" + Corner_Text_Colour.Hex() + "\">" +
                 Xml_Text(band.Label) + "</text>");
    }
    list.Add("<rect x=\"" + Number(left) + "\" y=\"" + Number(top) + "\" width=\"" + Number(right - left) +
             "\" height=\"" + Number(bottom - top) + "\" fill=\"none\" stroke=\"" + Plot_Frame_Colour.Hex() +
             "\"/>");
    for (const double tick : plot.X.Ticks)
        list.Add("<text x=\"" + Number(x_of(tick)) + "\" y=\"" + Number(bottom + 16) +
                 "\" text-anchor=\"middle\">" + Shortest_Decimal(tick) + "</text>");
    for (const double tick : plot.Y.Ticks) {
        list.Add("<path d=\"M" + Number(left) + "," + Number(y_of(tick)) + "H" + Number(right) +
                 "\" stroke=\"" + (tick == 0 ? Plot_Zero_Colour : Plot_Grid_Colour).Hex() + "\"/>");
        list.Add("<text x=\"" + Number(left - 6) + "\" y=\"" + Number(y_of(tick) + 4) +
                 "\" text-anchor=\"end\">" + Xml_Text(tick_text(tick)) + "</text>");
    }
    list.Add("<text x=\"" + Number((left + right) / 2) + "\" y=\"" + Number(bottom + 30) +
             "\" text-anchor=\"middle\">" + Xml_Text(plot.X.Label) + "</text>");
    for (const TPlot_Mark& mark : plot.Marks) {
        const double x = x_of(mark.X);
        // A minor mark is a stroke of 6 units up from the axis, without a label; a major one
        // crosses the whole plot.
        if (!mark.Major) {
            list.Add("<path d=\"M" + Number(x) + "," + Number(bottom) + "v-6\" stroke=\"" +
                     Plot_Mark_Colour.Hex() + "\"/>");
            continue;
        }
        list.Add("<path d=\"M" + Number(x) + "," + Number(top) + "V" + Number(bottom) + "\" stroke=\"" +
                 Plot_Mark_Colour.Hex() + "\" stroke-dasharray=\"" + Svg_Dash(Timing_Line_Dash) + "\"/>");
        // A label near the right edge stands left of its line.
        const bool last = x > right - 40;
        list.Add("<text x=\"" + Number(last ? x - 3 : x + 3) + "\" y=\"" + Number(top + 12) + "\"" +
                 (last ? " text-anchor=\"end\"" : "") + ">" + Xml_Text(mark.Label) + "</text>");
    }
    // Each run is a path of its own, so a gap between runs stays a gap. Its first point moves and
    // the others draw lines.
    for (const TPlot_Run& run : plot.Runs) {
        std::string d;
        for (const TPlot_Point& p : run.Points)
            d += (d.empty() ? "M" : "L") + Number(x_of(p.X)) + "," + Number(y_of(p.Y));
        // Uncertainty goes before the ghost's colour. That branch closes the stroke attribute
        // itself and opens the dash attribute, whose quote is then closed by the text that follows
        // for all three.
        list.Add("<path fill=\"none\" stroke-width=\"1.5\" stroke=\"" +
                 (run.Uncertain
                      ? Uncertain_Colour.Hex() + "\" stroke-dasharray=\"" + Svg_Dash(Uncertain_Plot_Dash)
                  : by_ghost ? Ghost_Colour(run.Series).Hex()
                             : Plot_Curve_Colour.Hex()) +
                 "\" d=\"" + d + "\"/>");
    }
}

} // namespace

void Delta_To_Svg(const TTime_Delta& delta, const std::string& reference_name, const std::string& other_name,
                  TText_List& list) {
    list.Clear();
    // The map fitted to the reference's line, as high as its shape asks within bounds.
    TBox box{0, 0, 0, 0};
    // The box starts at the first finite place. Growing it from the zeros above would take in the
    // origin and shrink a track that lies far from it.
    bool first = true;
    for (std::size_t i = 0; i < delta.Sample_Count(); ++i) {
        const TDelta_Sample s = delta.Sample(i);
        const double x = s.Reference_Place[0], y = s.Reference_Place[1];
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        box = first ? TBox{x, x, y, y}
                    : TBox{std::min(box.Min_X, x), std::max(box.Max_X, x), std::min(box.Min_Y, y),
                           std::max(box.Max_Y, y)};
        first = false;
    }
    // A box without width counts as square. A track of 2000 by 1000 units gives 0.5 * 940 = 470
    // for the map's height, while one of 2000 by 400 gives 188, which is raised to 300.
    const double aspect = box.Max_X > box.Min_X ? (box.Max_Y - box.Min_Y) / (box.Max_X - box.Min_X) : 1;
    const double map_height = std::clamp(aspect * (Width - 2 * Margin), 300.0, 700.0);
    TViewport view;
    view.Set_Size(Width, map_height);
    view.Fit(box, Margin + 20);
    // One scale for the map and its legend.
    const double scale = Slip_Scale(delta);
    // Room below the plot for its axis's label, descenders and all.
    const double speed_top = 40 + map_height + 60 + Gap + Plot_Height + 12 + Gap;
    // With a map 470 high, the delta's plot starts at 610, the speed's at 962, and the picture is
    // 1194 high.
    const double height = speed_top + Speed_Height + 12;

    list.Add("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
    list.Add("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Number(Width) +
             "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(Width) + " " + Number(height) +
             "\" font-family=\"sans-serif\" font-size=\"12\">");
    list.Add("<title>Time delta: " + Xml_Text(other_name) + " against " + Xml_Text(reference_name) +
             "</title>");
    list.Add("<rect width=\"" + Number(Width) + "\" height=\"" + Number(height) + "\" fill=\"white\"/>");
    list.Add("<text x=\"" + Number(Margin) + "\" y=\"24\" font-size=\"15\">" +
             Xml_Text(Delta_Heading(reference_name, other_name, delta)) + "</text>");
    // The viewport puts the map's top at 0, so the group shifts it below the heading. The legend
    // is outside the group and adds the 40 itself.
    list.Add("<g transform=\"translate(0,40)\">");
    Add_Map(delta, view, scale, list);
    list.Add("</g>");
    Add_Slip_Legend(scale, 40 + map_height + 10, list);
    // The same sum is the first part of speed_top; change both together, or the plots overlap.
    const double plot_top = 40 + map_height + 60 + Gap;
    list.Add("<text x=\"" + Number(Margin) + "\" y=\"" + Number(plot_top - 12) +
             "\">Delta (s): the other's time minus the reference's at each place; above 0 the other is "
             "behind</text>");
    // Keeps the plots' range above 0 for a delta without length, since Add_Plot divides by it.
    const double length = std::max(delta.Length, 1e-9);
    TPlot delta_plot = Delta_Plot(delta, 0, length, static_cast<std::size_t>(Width));
    Add_Corner_Bands(delta_plot, delta.Corners);
    // The distance between neighbouring ticks, taken from the first two; 0 when there are fewer.
    const double step = delta_plot.Y.Ticks.size() > 1 ? delta_plot.Y.Ticks[1] - delta_plot.Y.Ticks[0] : 0;
    Add_Plot(
        delta_plot, plot_top, Plot_Height, [step](double tick) { return Delta_Tick_Text(tick, step); }, false,
        list);
    // Why: each one's speed along the reference's line, the other's where it passed each place.
    const std::array<TTrace, 2> traces = {Reference_Trace(*delta.Reference_Channels),
                                          Other_Trace(delta.Other_Channels(), delta)};
    // Covers the same range as the delta's plot, so a place stands at the same x in both. The
    // reference comes first in the traces, as the caption below gives it the first ghost colour
    // and the other the second.
    TPlot speed = Trace_Plot(traces, TTrace_Channel::Speed, 0, length, static_cast<std::size_t>(Width));
    Add_Corner_Bands(speed, delta.Corners);
    list.Add("<text x=\"" + Number(Margin) + "\" y=\"" + Number(speed_top - 12) +
             "\">Speed (units/s) along the reference's line: <tspan fill=\"" + Ghost_Colour(0).Hex() + "\">" +
             Xml_Text(reference_name) + "</tspan>, <tspan fill=\"" + Ghost_Colour(1).Hex() + "\">" +
             Xml_Text(other_name) + "</tspan></text>");
    Add_Plot(speed, speed_top, Speed_Height, Shortest_Decimal, true, list);
    list.Add("</svg>");
}

} // namespace trailscope
