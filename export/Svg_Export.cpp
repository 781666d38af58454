// SVG 1.1 top view (x right, y up): a polyline per object in a palette colour, and a legend.

#include "Export_Formats.h"

#include "Coordinate_Text.h"
#include "Ght_Seq_Export.h"
#include "Memory_Tools.h"
#include "Record_Walk.h"
#include "Single_Byte_Text.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace trailscope {

namespace {

constexpr std::array<const char*, 12> Svg_Colours = {"#d62728", "#1f77b4", "#2ca02c", "#ff7f0e",
                                                     "#9467bd", "#8c564b", "#e377c2", "#17becf",
                                                     "#7f7f7f", "#bcbd22", "#393b79", "#637939"};

// Single-byte text as XML character data: markup characters escaped, every byte outside
// printable ASCII as a character reference, so that the file is plain ASCII.
std::string Xml_Text(std::string_view single_bytes) {
    std::string out;
    for (const char c : single_bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (byte >= 32 && byte < 127) {
                out += c;
            } else if (byte < 32) {
                out += ' '; // XML 1.0 has no control characters but tab, CR and LF
            } else {
                out += "&#" + std::to_string(static_cast<std::uint32_t>(Cp1252_Code_Point(byte))) + ";";
            }
        }
    }
    return out;
}

std::string Svg_Time(std::uint32_t time) {
    const std::string text = Ghost_Time_To_String(time, false);
    return text.empty() ? "00' 00\" 00" : text;
}

} // namespace

void Export_To_Svg(const TGhost_Source& ghost, TText_List& list, const TExport_Options& options) {
    list.Clear();
    const TSurvey b = Survey(ghost, options);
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

    list.Add("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
    list.Add("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
             std::to_string(static_cast<long>(1000.0 * width / longest + 0.5)) + "\" height=\"" +
             std::to_string(static_cast<long>(1000.0 * height / longest + 0.5)) + "\" viewBox=\"" +
             (empty ? std::string("0 0 1 1")
                    : Exact_Decimal(x0) + " " + Exact_Decimal(y0) + " " + Exact_Decimal(width) + " " +
                          Exact_Decimal(height)) +
             "\">");
    list.Add("<title>" + Xml_Text(options.Base_Name) + " (top view)</title>");
    list.Add("<rect x=\"" + Exact_Decimal(x0) + "\" y=\"" + Exact_Decimal(y0) + "\" width=\"" +
             Exact_Decimal(width) + "\" height=\"" + Exact_Decimal(height) + "\" fill=\"white\"/>");
    list.Add("<g fill=\"none\" stroke-width=\"" + Exact_Decimal(std::max<std::int64_t>(extent / 400, 1)) +
             "\" stroke-linejoin=\"round\" stroke-linecap=\"round\">");

    // Each object's start is its section's entry in the table (the recording's start for one
    // object), not the time of its first record, which comes a step later.
    const TTime_Dword_Array starts = Get_Section_Times(ghost.Header(), ghost.Is_Ght());
    std::vector<std::pair<std::string, std::uint32_t>> legend; // name and start time per object
    bool open = false;
    const auto begin_polyline = [&](std::uint32_t s) {
        if (open)
            list.Add("\"/>");
        legend.emplace_back(Object_Name(options, s), starts[s]);
        list.Add(std::string("<polyline stroke=\"") + Svg_Colours[s % Svg_Colours.size()] + "\" points=\"");
        open = true;
    };
    Walk_Records(
        ghost, options, [&](std::uint32_t s, std::uint32_t) { begin_polyline(s); },
        [&](const TPoint& p) {
            if (!open)
                begin_polyline(0);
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
    const std::int64_t legend_x = b.Max_X + margin;
    for (std::size_t i = 0; i < legend.size(); ++i)
        list.Add("<text x=\"" + Exact_Decimal(legend_x) + "\" y=\"" +
                 Exact_Decimal(y0 + legend_line * std::int64_t(i + 1)) + "\" fill=\"" +
                 Svg_Colours[i % Svg_Colours.size()] + "\">" + Xml_Text(legend[i].first) + " " +
                 Xml_Text(Svg_Time(legend[i].second)) + "</text>");
    list.Add("</g>");
    list.Add("</svg>");
}

} // namespace trailscope
