#include "Delta_Formats.h"

#include "Delta_Export.h"
#include "Single_Byte_Text.h"
#include "System_File.h"

#include <algorithm>
#include <array>

namespace trailscope {

namespace {

void Write_Text(const TTime_Delta& delta, const TDelta_Names& names, double, const TText_List::TSink& write) {
    if (names.For_Terminal)
        write(Delta_Report(delta, Readable_Text(names.Reference), Readable_Text(names.Other)));
    else
        write(Delta_Report(delta, names.Reference, names.Other));
}

void Write_Csv(const TTime_Delta& delta, const TDelta_Names&, double step, const TText_List::TSink& write) {
    TText_List list(write);
    Delta_To_Csv(delta, step, list);
    list.Flush();
}

void Write_Json(const TTime_Delta& delta, const TDelta_Names& names, double step,
                const TText_List::TSink& write) {
    Write_Delta_Json(delta, names.Reference, names.Other, step, write);
}

// The picture's title names the files without their folders, in UTF-8.
std::string Title_Name(const std::string& path) {
    return Cp1252_To_Utf8(path.substr(sys::Last_Separator(path) + 1));
}

void Write_Svg(const TTime_Delta& delta, const TDelta_Names& names, double, const TText_List::TSink& write) {
    TText_List list(write);
    Delta_To_Svg(delta, Title_Name(names.Reference), Title_Name(names.Other), list);
    list.Flush();
}

constexpr std::array<TDelta_Format, 4> Table = {{
    {"text", "text", false, &Write_Text},
    {"csv", "a table of rows", true, &Write_Csv},
    {"json", "JSON", true, &Write_Json},
    {"svg", "a picture", false, &Write_Svg},
}};

} // namespace

constinit const std::span<const TDelta_Format> Delta_Formats = Table;

const TDelta_Format* Find_Delta_Format(std::string_view name) {
    const auto it = std::find_if(Delta_Formats.begin(), Delta_Formats.end(),
                                 [&](const TDelta_Format& f) { return f.Name == name; });
    return it == Delta_Formats.end() ? nullptr : &*it;
}

} // namespace trailscope
