#pragma once

// What a reader of each export format needs of our output, checked line by line, independently
// of how the writers produce it. Each returns false on the first thing a reader would refuse.

#include <string_view>
#include <vector>

namespace trailscope::fuzz {

// The lines of a text that ends every line with CR LF and holds no other CR or LF.
bool Split_Crlf_Lines(std::string_view text, std::vector<std::string_view>& lines);

// A name that AutoCAD takes as one layer: no space, control or reserved character. An empty one
// answers the name prompt with Enter, which keeps the current layer.
bool Layer_Name_Ok(std::string_view name);

// Well-formed XML with only the five references SVG readers need and numeric ones; ASCII only.
bool Xml_Well_Formed(std::string_view text);

using TFormat_Check = bool(std::string_view text);

// The check of the format of that name (Export_Formats' names); nullptr for an unknown one.
TFormat_Check* Check_Of_Format(std::string_view format_name);

} // namespace trailscope::fuzz
