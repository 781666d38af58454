/*
 * Writes the ghost's position records as DXF, SVG, CSV or OBJ text and looks up an export format
 * by name. The four writers share Walk_Records, which reports sections and points to their
 * callbacks, and they write coordinates from whole 1/65536 units without rounding. DXF and SVG
 * need the bounds and the number of objects ahead of the points, so they pass over the records
 * with Bounds_Of before the walk that writes. In these two an open polyline is closed by the next
 * one or after the walk.
 */
#include "Open_Formats.h"

#include "Coordinate_Text.h"
#include "Export_Formats.h"
#include "Record_Walk.h"
#include "Single_Byte_Text.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace trailscope {

namespace {

// The name of an object: the base name made safe as for AutoCAD layers, "_" and the section's
// number by section; "0" (the default layer) for one object without a name.
std::string Object_Name(std::string_view base_name, bool by_section, std::uint32_t section) {
    std::string name = Safe_Layer_Name(base_name);
    // With section 2, "my run" gives "my_run_2"; the fallback to "0" is for the single object, so
    // an empty name by section gives "_2".
    if (by_section)
        return name + "_" + std::to_string(section);
    return name.empty() ? "0" : name;
}

// Takes 1/65536 units: 98304 gives "1.5".
std::string Exact(std::int64_t units) { return Exact_Decimal(units); }

// Limits in 1/65536 units, held in 64 bits so that differences and margins have room; they stay
// zero when there is no record.
struct TBounds {
    std::int64_t Min_X = 0, Max_X = 0, Min_Y = 0, Max_Y = 0, Min_Z = 0, Max_Z = 0;
};

TBounds Bounds_Of(const TFlexible_Byte_Array& image, bool is_ght) {
    TBounds b;
    bool first = true;
    Walk_Records(image, false, false, is_ght, [](std::uint32_t, std::uint32_t) {}, [&](const TPoint& p) {
        // The first point sets both ends of each range. Starting from the zeros instead would
        // stretch X values of 5 to 9 into 0 to 9.
        if (first) {
            b = {p.X, p.X, p.Y, p.Y, p.Z, p.Z};
            first = false;
        }
        b.Min_X = std::min<std::int64_t>(b.Min_X, p.X), b.Max_X = std::max<std::int64_t>(b.Max_X, p.X);
        b.Min_Y = std::min<std::int64_t>(b.Min_Y, p.Y), b.Max_Y = std::max<std::int64_t>(b.Max_Y, p.Y);
        b.Min_Z = std::min<std::int64_t>(b.Min_Z, p.Z), b.Max_Z = std::max<std::int64_t>(b.Max_Z, p.Z);
    });
    return b;
}

// Three exact numbers joined by sep.
std::string_view Point_Text(char* buffer, std::int64_t a, std::int64_t b, std::int64_t c, char sep) {
    char* out = Append_Exact_Decimal(buffer, a);
    *out++ = sep;
    out = Append_Exact_Decimal(out, b);
    *out++ = sep;
    out = Append_Exact_Decimal(out, c);
    return std::string_view(buffer, static_cast<std::size_t>(out - buffer));
}

// --- DXF ---

constexpr std::array<int, 12> Dxf_Colours = {1, 5, 3, 30, 6, 4, 2, 140, 200, 40, 160, 230};

// A DXF pair is two lines: the group code, padded on the left to three places (0 as "  0", 70 as "
// 70"), then its value.
void Dxf_Pair(TText_List& list, int code, std::string_view value) {
    std::string c = std::to_string(code);
    list.Add(std::string(c.size() < 3 ? 3 - c.size() : 0, ' ') + c);
    list.Add(value);
}

} // namespace

void Export_To_Dxf(const TFlexible_Byte_Array& image, TText_List& list, bool by_section,
                   bool include_inter_sections, bool is_ght, std::string_view base_name, std::string_view) {
    list.Clear();
    const TBounds b = Bounds_Of(image, is_ght);
    const std::uint32_t objects = Count_Sections(image, by_section, is_ght);
    const auto pair = [&](int code, std::string_view value) { Dxf_Pair(list, code, value); };

    pair(0, "SECTION"), pair(2, "HEADER");
    pair(9, "$ACADVER"), pair(1, "AC1009");
    pair(9, "$DWGCODEPAGE"), pair(3, "ANSI_1252");
    pair(9, "$INSBASE"), pair(10, "0"), pair(20, "0"), pair(30, "0");
    pair(9, "$EXTMIN"), pair(10, Exact(b.Min_X)), pair(20, Exact(b.Min_Y)), pair(30, Exact(b.Min_Z));
    pair(9, "$EXTMAX"), pair(10, Exact(b.Max_X)), pair(20, Exact(b.Max_Y)), pair(30, Exact(b.Max_Z));
    pair(0, "ENDSEC");

    pair(0, "SECTION"), pair(2, "TABLES");
    // The layers below refer to this line type by name, so it is defined first.
    pair(0, "TABLE"), pair(2, "LTYPE"), pair(70, "1");
    pair(0, "LTYPE"), pair(2, "CONTINUOUS"), pair(70, "0"), pair(3, "Solid line"), pair(72, "65"), pair(73, "0"),
        pair(40, "0");
    pair(0, "ENDTAB");
    std::vector<std::string> layers;
    for (std::uint32_t s = 0; s < objects; ++s)
        layers.push_back(Object_Name(base_name, by_section, s));
    const bool has_layer_0 = std::find(layers.begin(), layers.end(), "0") != layers.end();
    // Layer "0" is counted here and written below when no object uses that name: three sections
    // give 4 layers, a single unnamed object gives 1.
    pair(0, "TABLE"), pair(2, "LAYER"), pair(70, std::to_string(layers.size() + (has_layer_0 ? 0 : 1)));
    const auto layer_entry = [&](const std::string& name, int colour) {
        pair(0, "LAYER"), pair(2, name), pair(70, "0"), pair(62, std::to_string(colour)), pair(6, "CONTINUOUS");
    };
    if (!has_layer_0)
        layer_entry("0", 7);
    for (std::size_t s = 0; s < layers.size(); ++s)
        layer_entry(layers[s], Dxf_Colours[s % Dxf_Colours.size()]);
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");

    pair(0, "SECTION"), pair(2, "ENTITIES");
    // Shared by the callbacks: a polyline, its vertices and its SEQEND carry the same layer.
    std::string layer;
    const auto begin_polyline = [&](std::uint32_t s) {
        layer = Object_Name(base_name, by_section, s);
        pair(0, "POLYLINE"), pair(8, layer), pair(66, "1");
        pair(10, "0"), pair(20, "0"), pair(30, "0");
        pair(70, "8"); // a 3D polyline
    };
    const auto end_polyline = [&] { pair(0, "SEQEND"), pair(8, layer); };
    if (!by_section && objects > 0)
        begin_polyline(0);
    char buffer[3 * Max_Exact_Digits];
    const std::uint32_t begun = Walk_Records(
        image, by_section, include_inter_sections, is_ght,
        [&](std::uint32_t s, std::uint32_t) {
            // The end needs the old layer name, so it comes before begin_polyline replaces it.
            if (s > 0)
                end_polyline();
            begin_polyline(s);
        },
        [&](const TPoint& p) {
            pair(0, "VERTEX"), pair(8, layer);
            pair(10, std::string_view(buffer, static_cast<std::size_t>(Append_Exact_Decimal(buffer, p.X) - buffer)));
            pair(20, std::string_view(buffer, static_cast<std::size_t>(Append_Exact_Decimal(buffer, p.Y) - buffer)));
            pair(30, std::string_view(buffer, static_cast<std::size_t>(Append_Exact_Decimal(buffer, p.Z) - buffer)));
            pair(70, "32"); // a 3D polyline vertex
        });
    // The same cases in which a polyline was begun; a SEQEND without one would break the entity
    // structure.
    if ((by_section && begun > 0) || (!by_section && objects > 0))
        end_polyline();
    pair(0, "ENDSEC");
    pair(0, "EOF");
}

namespace {

// --- SVG ---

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
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            if (byte >= 32 && byte < 127) {
                out += c;
            } else if (byte < 32) {
                out += ' '; // XML 1.0 has no control characters but tab, CR and LF
            } else {
                // Windows-1252 byte 233 becomes "&#233;" and byte 128 "&#8364;": the reference
                // names the Unicode code point, not the byte.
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

void Export_To_Svg(const TFlexible_Byte_Array& image, TText_List& list, bool by_section,
                   bool include_inter_sections, bool is_ght, std::string_view base_name, std::string_view) {
    list.Clear();
    const TBounds b = Bounds_Of(image, is_ght);
    const bool empty = Record_Count(image, is_ght) == 0;
    // Everything in 1/65536 units, written exactly; y grows downward in SVG, so it is negated.
    const std::int64_t extent = std::max<std::int64_t>({b.Max_X - b.Min_X, b.Max_Y - b.Min_Y, 65536});
    const std::int64_t margin = extent / 20;
    const std::int64_t font = std::max<std::int64_t>(extent / 40, 1);
    const std::int64_t legend_width = font * 20;
    const std::int64_t legend_line = font * 3 / 2;
    const std::uint32_t objects = Count_Sections(image, by_section, is_ght);
    // The top edge is the greatest Y negated: Y from 10 to 30 is drawn from -30 down to -10.
    const std::int64_t x0 = b.Min_X - margin, y0 = -b.Max_Y - margin;
    const std::int64_t width = b.Max_X - b.Min_X + 2 * margin + legend_width;
    const std::int64_t height = std::max<std::int64_t>(b.Max_Y - b.Min_Y + 2 * margin, legend_line * (objects + 2));
    // The longer side becomes 1000 pixels: 150 by 100 units gives 1000 by 667, the added 0.5
    // rounding before the cast cuts.
    const double longest = static_cast<double>(std::max(width, height));

    list.Add("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
    list.Add("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
             std::to_string(static_cast<long>(1000.0 * width / longest + 0.5)) + "\" height=\"" +
             std::to_string(static_cast<long>(1000.0 * height / longest + 0.5)) + "\" viewBox=\"" +
             (empty ? std::string("0 0 1 1") : Exact(x0) + " " + Exact(y0) + " " + Exact(width) + " " + Exact(height)) +
             "\">");
    list.Add("<title>" + Xml_Text(base_name) + " (top view)</title>");
    list.Add("<rect x=\"" + Exact(x0) + "\" y=\"" + Exact(y0) + "\" width=\"" + Exact(width) + "\" height=\"" +
             Exact(height) + "\" fill=\"white\"/>");
    list.Add("<g fill=\"none\" stroke-width=\"" + Exact(std::max<std::int64_t>(extent / 400, 1)) +
             "\" stroke-linejoin=\"round\" stroke-linecap=\"round\">");

    std::vector<std::pair<std::string, std::uint32_t>> legend; // name and start time per object
    bool open = false;
    // Serves the walk as its section callback and the point callback for a single object. It
    // leaves the points attribute open; the points follow as lines of their own, and the next
    // polyline or the end of the walk closes the quote and tag.
    const auto begin_polyline = [&](std::uint32_t s, std::uint32_t time) {
        if (open)
            list.Add("\"/>");
        legend.emplace_back(Object_Name(base_name, by_section, s), time);
        list.Add(std::string("<polyline stroke=\"") + Svg_Colours[s % Svg_Colours.size()] + "\" points=\"");
        open = true;
    };
    char buffer[2 * Max_Exact_Digits + 2];
    Walk_Records(image, by_section, include_inter_sections, is_ght, begin_polyline, [&](const TPoint& p) {
        // A single object begins at its first point, which gives the legend its start time; with
        // no record nothing is opened.
        if (!open)
            begin_polyline(0, p.Time);
        char* out = Append_Exact_Decimal(buffer, p.X);
        *out++ = ',';
        // Widened before the sign changes, since the lowest value of a narrower type has no
        // positive counterpart.
        out = Append_Exact_Decimal(out, -std::int64_t(p.Y));
        list.Add(std::string_view(buffer, static_cast<std::size_t>(out - buffer)));
    });
    if (open)
        list.Add("\"/>");
    list.Add("</g>");

    list.Add("<g font-family=\"sans-serif\" font-size=\"" + Exact(font) + "\">");
    const std::int64_t legend_x = b.Max_X + margin;
    // Legend entries are in the order of the polylines, so the same remainder picks the matching
    // colour; the height above leaves room for two more lines than objects.
    for (std::size_t i = 0; i < legend.size(); ++i)
        list.Add("<text x=\"" + Exact(legend_x) + "\" y=\"" + Exact(y0 + legend_line * std::int64_t(i + 1)) +
                 "\" fill=\"" + Svg_Colours[i % Svg_Colours.size()] + "\">" + Xml_Text(legend[i].first) + " " +
                 Xml_Text(Svg_Time(legend[i].second)) + "</text>");
    list.Add("</g>");
    list.Add("</svg>");
}

// Inter-section points are switched off whatever the caller asks, since a repeated point would
// give a record two rows. For one object the section column stays 0.
void Export_To_Csv(const TFlexible_Byte_Array& image, TText_List& list, bool by_section, bool, bool is_ght,
                   std::string_view, std::string_view) {
    list.Clear();
    list.Add("record,section,time_raw,time_s,x,y,z");
    std::uint32_t section = 0;
    std::string row;
    char buffer[3 * Max_Exact_Digits + 3];
    Walk_Records(
        image, by_section, false, is_ght, [&](std::uint32_t s, std::uint32_t) { section = s; },
        [&](const TPoint& p) {
            // The time stands twice, raw and in seconds: 98304 is followed by 1.5.
            row = std::to_string(p.Record) + "," + std::to_string(section) + "," + std::to_string(p.Time) + "," +
                  Exact(p.Time) + ",";
            row += Point_Text(buffer, p.X, p.Y, p.Z, ',');
            list.Add(row);
        });
}

void Export_To_Obj(const TFlexible_Byte_Array& image, TText_List& list, bool by_section,
                   bool include_inter_sections, bool is_ght, std::string_view base_name, std::string_view) {
    list.Clear();
    list.Add("# ghost trajectory: an object per section, its points chained by two-point lines");
    // Counts through the whole file, as OBJ numbers its vertices from 1 across objects: objects of
    // 3 and 2 points give "l 1 2", "l 2 3" and "l 4 5".
    std::uint64_t vertices = 0;
    bool object_has_vertex = false;
    const auto begin_object = [&](std::uint32_t s) {
        list.Add("o " + Object_Name(base_name, by_section, s));
        // Without this reset a line would join the last point of the object before to the first of
        // this one.
        object_has_vertex = false;
    };
    if (!by_section && Record_Count(image, is_ght) > 0)
        begin_object(0);
    char buffer[3 * Max_Exact_Digits + 4] = {'v', ' '};
    Walk_Records(
        image, by_section, include_inter_sections, is_ght, [&](std::uint32_t s, std::uint32_t) { begin_object(s); },
        [&](const TPoint& p) {
            list.Add(std::string_view(buffer, 2 + Point_Text(buffer + 2, p.X, p.Y, p.Z, ' ').size()));
            ++vertices;
            if (object_has_vertex)
                list.Add("l " + std::to_string(vertices - 1) + " " + std::to_string(vertices));
            object_has_vertex = true;
        });
}

// The name must match exactly, case included. The pointer leads into Export_Formats, and is null
// when no entry matches.
const TExport_Format* Find_Export_Format(std::string_view name) {
    const auto it = std::find_if(Export_Formats.begin(), Export_Formats.end(),
                                 [&](const TExport_Format& f) { return f.Name == name; });
    return it == Export_Formats.end() ? nullptr : &*it;
}

} // namespace trailscope
