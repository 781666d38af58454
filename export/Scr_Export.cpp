// AutoCAD command script: a layer and a LINE chain per object.

#include "Ght_Seq_Export.h"

#include "Coordinate_Text.h"
#include "Writer_Support.h"

#include <string>

namespace trailscope {

// Swaps each refused byte for one underscore, so the length stays: "a b/c" becomes "a_b_c", and
// different names can become equal.
std::string Safe_Layer_Name(std::string_view name) {
    static constexpr std::string_view refused = " <>/\\\":;?*|=`";
    std::string safe(name);
    for (char& c : safe)
        if (static_cast<unsigned char>(c) < 32 || c == '\x7F' || refused.find(c) != std::string_view::npos)
            c = '_';
    return safe;
}

void Export_To_Scr(const TGhost_Source& ghost, TText_List& list, const TExport_Options& options) {
    const std::string layer = "_-Layer Make " + Safe_Layer_Name(options.Name_Bytes());
    list.Clear();
    // The walk begins no sections in this mode, so the commands must come before it.
    if (!options.By_Section) {
        list.Add(layer);
        list.Add("");
        list.Add("_line");
    }
    Walk_Records(
        ghost, options.Walk(),
        [&](std::uint32_t section, std::uint32_t) {
            // An empty line acts as Enter and ends the previous section's chain; the first section
            // has none to end.
            if (section > 0)
                list.Add("");
            list.Add(layer + "_" + std::to_string(section));
            list.Add("");
            list.Add("_line");
        },
        [&](const TPoint& p) {
            list.Add_In_Place(Max_Script_Point_Digits,
                              [&](char* out) { return Append_Script_Point(out, p.X, p.Y, p.Z); });
        });
    // Ends the last chain, which no later section does.
    list.Add("");
}

} // namespace trailscope
