// ASCII DXF R12: a layer per object, each a 3D POLYLINE of VERTEX entities closed by SEQEND.

#include "Export_Formats.h"

#include "Coordinate_Text.h"
#include "Writer_Support.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace trailscope {

namespace {

// Layers take these colour numbers in turn and start over after twelve, so the layer at index 12
// gets 1 again, as index 0 does.
constexpr std::array<int, 12> Dxf_Colours = {1, 5, 3, 30, 6, 4, 2, 140, 200, 40, 160, 230};

// Copies the text without a terminator and returns the position just past it, so calls can be
// chained. It checks no bounds: the caller must have reserved the room.
char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// Adds a group as two lines, the code padded on the left to three characters, then the value: 0
// becomes "  0" and 70 becomes " 70". The vertex text in Export_To_Dxf spells out the same padding
// by hand, so the two must agree.
void Dxf_Pair(TText_List& list, int code, std::string_view value) {
    std::string c = std::to_string(code);
    list.Add(std::string(c.size() < 3 ? 3 - c.size() : 0, ' ') + c);
    list.Add(value);
}

} // namespace

void Export_To_Dxf(const TGhost_Source& ghost, TText_List& list, const TExport_Options& options) {
    list.Clear();
    // Measured before anything is written, because the header's extents and the layer table come
    // ahead of the entities.
    const TRecord_Extent b = Measure_Records(ghost, options);
    const std::uint32_t objects = b.Objects;
    const auto pair = [&](int code, std::string_view value) { Dxf_Pair(list, code, value); };

    pair(0, "SECTION"), pair(2, "HEADER");
    pair(9, "$ACADVER"), pair(1, "AC1009");
    pair(9, "$DWGCODEPAGE"), pair(3, "ANSI_1252");
    pair(9, "$INSBASE"), pair(10, "0"), pair(20, "0"), pair(30, "0");
    pair(9, "$EXTMIN"), pair(10, Exact_Decimal(b.Min_X)), pair(20, Exact_Decimal(b.Min_Y)),
        pair(30, Exact_Decimal(b.Min_Z));
    pair(9, "$EXTMAX"), pair(10, Exact_Decimal(b.Max_X)), pair(20, Exact_Decimal(b.Max_Y)),
        pair(30, Exact_Decimal(b.Max_Z));
    pair(0, "ENDSEC");

    pair(0, "SECTION"), pair(2, "TABLES");
    pair(0, "TABLE"), pair(2, "LTYPE"), pair(70, "1");
    pair(0, "LTYPE"), pair(2, "CONTINUOUS"), pair(70, "0"), pair(3, "Solid line"), pair(72, "65"),
        pair(73, "0"), pair(40, "0");
    pair(0, "ENDTAB");
    std::vector<std::string> layers;
    for (std::uint32_t s = 0; s < objects; ++s)
        layers.push_back(Object_Name(options, s));
    // An object may itself be named "0". Its own entry then serves as layer 0, so that the table
    // does not define the layer twice.
    const bool has_layer_0 = std::find(layers.begin(), layers.end(), "0") != layers.end();
    // The count must match the entries that follow: three objects give 4 with the added layer 0,
    // or 3 if one of them is named "0".
    pair(0, "TABLE"), pair(2, "LAYER"), pair(70, std::to_string(layers.size() + (has_layer_0 ? 0 : 1)));
    const auto layer_entry = [&](const std::string& name, int colour) {
        pair(0, "LAYER"), pair(2, name), pair(70, "0"), pair(62, std::to_string(colour)),
            pair(6, "CONTINUOUS");
    };
    if (!has_layer_0)
        layer_entry("0", 7);
    for (std::size_t s = 0; s < layers.size(); ++s)
        layer_entry(layers[s], Dxf_Colours[s % Dxf_Colours.size()]);
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");

    pair(0, "SECTION"), pair(2, "ENTITIES");
    std::string layer;
    std::string vertex_head; // a vertex's lines up to its x
    const auto begin_polyline = [&](std::uint32_t s) {
        layer = Object_Name(options, s);
        // Built once per polyline, so that each point only has its numbers to format. It ends
        // after the code 10, ready for x.
        vertex_head = "  0\r\nVERTEX\r\n  8\r\n" + layer + "\r\n 10\r\n";
        pair(0, "POLYLINE"), pair(8, layer), pair(66, "1");
        pair(10, "0"), pair(20, "0"), pair(30, "0");
        pair(70, "8"); // a 3D polyline
    };
    const auto end_polyline = [&] { pair(0, "SEQEND"), pair(8, layer); };
    // Without By_Section the polyline is opened before the walk and closed after it on the same
    // condition, so POLYLINE and SEQEND stay paired even if no point arrives.
    if (!options.By_Section && objects > 0)
        begin_polyline(0);
    const std::uint32_t begun = Walk_Records(
        ghost, options.Walk(),
        [&](std::uint32_t s, std::uint32_t) {
            // Each new section closes the one before it; section 0 has none before it, and the
            // last is closed after the walk.
            if (s > 0)
                end_polyline();
            begin_polyline(s);
        },
        [&](const TPoint& p) {
            // Twelve lines, the pairs 0 VERTEX, 8 layer, 10 x, 20 y, 30 z and 70 32 (a 3D vertex).
            constexpr std::string_view to_y = "\r\n 20\r\n", to_z = "\r\n 30\r\n", flags = "\r\n 70\r\n32";
            // The size is an upper bound for what the lambda writes. One to_y.size() also stands
            // for to_z, which is equally long, so a change to either text must keep this sum large
            // enough. The 12 must match the lines written: five from vertex_head, then x, 20, y,
            // 30, z, 70 and 32.
            list.Add_In_Place(
                vertex_head.size() + 3 * Max_Exact_Digits + 2 * to_y.size() + flags.size(),
                [&](char* out) {
                    out = Put(out, vertex_head);
                    out = Put(Append_Exact_Decimal(out, p.X), to_y);
                    out = Put(Append_Exact_Decimal(out, p.Y), to_z);
                    return Put(Append_Exact_Decimal(out, p.Z), flags);
                },
                12);
        });
    if ((options.By_Section && begun > 0) || (!options.By_Section && objects > 0))
        end_polyline();
    pair(0, "ENDSEC");
    pair(0, "EOF");
}

} // namespace trailscope
