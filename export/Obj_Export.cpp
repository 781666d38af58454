// Wavefront OBJ: an "o" per object, "v" per point, and the chain as two-index "l" elements.

#include "Export_Formats.h"

#include "Coordinate_Text.h"
#include "Single_Byte_Text.h"
#include "Writer_Support.h"

#include <algorithm>
#include <string>

namespace trailscope {

void Export_To_Obj(const TGhost_Source& ghost, TText_List& list, const TExport_Options& options) {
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
    if (!options.By_Section && ghost.Record_Count() > 0)
        begin_object(0);
    Walk_Records(
        ghost, options.Walk(), [&](std::uint32_t s, std::uint32_t) { begin_object(s); },
        [&](const TPoint& p) {
            ++vertices;
            // "v x y z", and "l previous this" from an object's second vertex on.
            list.Add_In_Place(
                2 + 3 * Max_Exact_Digits + 2 + 4 + 2 * 20,
                [&](char* out) {
                    *out++ = 'v', *out++ = ' ';
                    out = Append_Exact_Point(out, p.X, p.Y, p.Z, ' ');
                    if (object_has_vertex) {
                        *out++ = '\r', *out++ = '\n', *out++ = 'l', *out++ = ' ';
                        out = Append_Integer(out, vertices - 1);
                        *out++ = ' ';
                        out = Append_Integer(out, vertices);
                    }
                    return out;
                },
                object_has_vertex ? 2 : 1);
            object_has_vertex = true;
        });
}

} // namespace trailscope
