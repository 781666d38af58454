#pragma once

// JSON as every output writes it: the summaries, the comparison and the delta look alike.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace trailscope {

// Indented by four, keys in order, "\n" at the end; text that is not UTF-8 shows U+FFFD.
std::string Json_Text(const nlohmann::json& value);

// An array as Json_Text writes it, one element at a time, so that none waits for the next:
// each element's text, the first one opening the array, then Json_Array_End after the last.
std::string Json_Element_Text(const nlohmann::json& value, bool first);
inline constexpr std::string_view Json_Array_End = "\n]\n";

} // namespace trailscope
