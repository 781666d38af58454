// 3ds Max MAXScript: a spline shape of corner knots per object.

#include "Ght_Seq_Export.h"

#include "Coordinate_Text.h"
#include "Writer_Support.h"

#include <cstring>
#include <string>

namespace trailscope {

// A backslash or quote gets a backslash before it, so a"b becomes a\"b and cannot end the literal
// early; control bytes and DEL become "_", and bytes from 128 up pass unchanged.
std::string Safe_Max_Name(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (const char c : name) {
        if (c == '\\' || c == '"')
            safe += '\\', safe += c;
        else
            safe += static_cast<unsigned char>(c) < 32 || c == '\x7F' ? '_' : c;
    }
    return safe;
}

void Export_To_Ms(const TGhost_Source& ghost, TText_List& list, const TExport_Options& options) {
    const std::string name = Safe_Max_Name(options.Name_Bytes());
    list.Clear();
    list.Add("max create mode");
    std::string shape = "Ghost_0";
    if (!options.By_Section) {
        list.Add(shape + " = splineShape isSelected:false steps:1 adaptive:false");
        list.Add(shape + ".Name =  \"" + name + "\"");
        list.Add("addNewSpline " + shape);
    }
    // Each knot line starts with this text, which names the shape, so it is rebuilt whenever shape
    // changes.
    std::string knot = "addKnot " + shape + " 1 #corner #line [";
    const std::uint32_t sections = Walk_Records(
        ghost, options.Walk(),
        [&](std::uint32_t section, std::uint32_t) {
            // The finished shape is updated while shape still holds its name; section 0 has no
            // shape before it.
            if (section > 0) {
                list.Add("UpdateShape " + shape);
                list.Add("");
            }
            const std::string number = std::to_string(section);
            shape = "Ghost_" + number;
            list.Add(shape + " = splineShape isSelected:false steps:1 adaptive:false");
            list.Add(shape + ".Name = \"" + name + "_" + number + "\"");
            list.Add("addNewSpline " + shape);
            knot = "addKnot " + shape + " 1 #corner #line [";
        },
        [&](const TPoint& p) {
            // The size is an upper limit: the prefix, the longest point and one byte for the
            // bracket. The callback returns the end of what it really wrote.
            list.Add_In_Place(knot.size() + Max_Script_Point_Digits + 1, [&](char* out) {
                std::memcpy(out, knot.data(), knot.size());
                out = Append_Script_Point(out + knot.size(), p.X, p.Y, p.Z);
                *out++ = ']';
                return out;
            });
        });
    // By section with no record no shape exists to update.
    if (!options.By_Section || sections > 0)
        list.Add("UpdateShape " + shape);
}

} // namespace trailscope
