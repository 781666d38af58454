#pragma once

// Machine formats that open without AutoCAD or 3ds Max, with the same objects as the scripts:
// one, or one per section, with or without the inter-section points. Numbers use "." and are
// exact: a stored value n / 65536 is written in its shortest decimal form.

#include "Base_Structure.h"

#include <string_view>

namespace trailscope {

// ASCII DXF R12: a layer per object, each a 3D POLYLINE of VERTEX entities closed by SEQEND.
void Export_To_Dxf(const TFlexible_Byte_Array& image, TText_List& list, bool by_section,
                   bool include_inter_sections, bool is_ght, std::string_view base_name, std::string_view);

// SVG 1.1 top view (x right, y up): a polyline per object in a palette colour, and a legend.
void Export_To_Svg(const TFlexible_Byte_Array& image, TText_List& list, bool by_section,
                   bool include_inter_sections, bool is_ght, std::string_view base_name, std::string_view);

// CSV (RFC 4180): record,section,time_raw,time_s,x,y,z, a row per position record.
void Export_To_Csv(const TFlexible_Byte_Array& image, TText_List& list, bool by_section,
                   bool include_inter_sections, bool is_ght, std::string_view base_name, std::string_view);

// Wavefront OBJ: an "o" per object, "v" per point, and the chain as two-index "l" elements.
void Export_To_Obj(const TFlexible_Byte_Array& image, TText_List& list, bool by_section,
                   bool include_inter_sections, bool is_ght, std::string_view base_name, std::string_view);

} // namespace trailscope
