/*
 * Gathers the six export writers into one constant table and finds a format in it by name. The
 * writers are declared through the function type TExport_Write, so their signatures have to match
 * it.
 */
#include "Export_Formats.h"

#include <algorithm>
#include <array>

namespace trailscope {

// Each writer lives in its own file, <Name>_Export.cpp.
TExport_Write Export_To_Scr, Export_To_Ms, Export_To_Dxf, Export_To_Svg, Export_To_Csv, Export_To_Obj;

namespace {

constexpr std::array<TExport_Format, 6> Table = {{
    {"scr", "_Ght.Scr", "AutoCAD command script", "AutoCAD scripts (*.Scr)", &Export_To_Scr},
    {"ms", "_Ght.Ms", "3ds Max MAXScript", "MAXScript files (*.Ms)", &Export_To_Ms},
    {"dxf", "_Ght.dxf", "DXF drawing for any CAD program", "DXF drawings (*.dxf)", &Export_To_Dxf},
    {"svg", "_Ght.svg", "SVG top view", "SVG pictures (*.svg)", &Export_To_Svg},
    {"csv", "_Ght.csv", "CSV table of the records", "CSV tables (*.csv)", &Export_To_Csv},
    {"obj", "_Ght.obj", "OBJ lines for Blender or MeshLab", "OBJ models (*.obj)", &Export_To_Obj},
}};

} // namespace

// Initialised at compile time, so static initialisers in other source files can already use it.
constinit const std::span<const TExport_Format> Export_Formats = Table;

// The match is exact and case-sensitive: "dxf" is found, "DXF" is not. The pointer leads into the
// static table, so it stays valid and must not be freed.
const TExport_Format* Find_Export_Format(std::string_view name) {
    const auto it = std::find_if(Export_Formats.begin(), Export_Formats.end(),
                                 [&](const TExport_Format& f) { return f.Name == name; });
    return it == Export_Formats.end() ? nullptr : &*it;
}

} // namespace trailscope
