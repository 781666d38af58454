// Wavefront OBJ: an "o" per object, "v" per point, and the chain as two-index "l" elements.

#include "Export_Formats.h"

#include "Coordinate_Text.h"
#include "Record_Walk.h"
#include "Single_Byte_Text.h"

#include <algorithm>
#include <string>

namespace trailscope {

void Export_To_Obj(const TFlexible_Byte_Array& image, TText_List& list, const TExport_Options& options) {
    list.Clear();
    list.Add("# ghost trajectory: an object per section, its points chained by two-point lines");
    std::uint64_t vertices = 0;
    bool object_has_vertex = false;
    const auto begin_object = [&](std::uint32_t s) {
        // OBJ readers expect UTF-8, and many take "#" anywhere as the start of a comment.
        std::string name = Cp1252_To_Utf8(Object_Name(options, s));
        std::replace(name.begin(), name.end(), '#', '_');
        list.Add("o " + name);
        object_has_vertex = false;
    };
    if (!options.By_Section && Record_Count(image, options.Is_Ght) > 0)
        begin_object(0);
    char buffer[3 * Max_Exact_Digits + 4] = {'v', ' '};
    Walk_Records(
        image, options, [&](std::uint32_t s, std::uint32_t) { begin_object(s); },
        [&](const TPoint& p) {
            list.Add(std::string_view(buffer, Append_Exact_Point(buffer + 2, p.X, p.Y, p.Z, ' ')));
            ++vertices;
            if (object_has_vertex)
                list.Add("l " + std::to_string(vertices - 1) + " " + std::to_string(vertices));
            object_has_vertex = true;
        });
}

} // namespace trailscope
