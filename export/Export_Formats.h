#pragma once

#include "Base_Structure.h"
#include "Ght_Seq_Export.h"
#include "Open_Formats.h"

#include <array>
#include <string_view>

namespace trailscope {

// Every writer takes the image, the list to fill, by section, include inter-sections, is GHT, the
// base name and the decimal separator (which the machine formats do not use: they write ".").
using TExport_Writer = void (*)(const TFlexible_Byte_Array&, TText_List&, bool, bool, bool, std::string_view,
                                std::string_view);

// Every output format, by the name the command line knows it by and the suffix of its file.
struct TExport_Format {
    std::string_view Name;
    std::string_view Suffix;
    TExport_Writer Write;
};
inline constexpr std::array<TExport_Format, 6> Export_Formats = {{
    {"scr", "_Ght.Scr", &Export_To_Scr},
    {"ms", "_Ght.Ms", &Export_To_Ms},
    {"dxf", "_Ght.dxf", &Export_To_Dxf},
    {"svg", "_Ght.svg", &Export_To_Svg},
    {"csv", "_Ght.csv", &Export_To_Csv},
    {"obj", "_Ght.obj", &Export_To_Obj},
}};

// nullptr when no format has that name.
const TExport_Format* Find_Export_Format(std::string_view name);

} // namespace trailscope
