#pragma once

// The text reports' columns and the JSON outputs' numbers, one rule for every report.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <string>

namespace trailscope {

// Padded with spaces to width characters (UTF-8: "·" is one), before the text, or after it where
// left.
inline std::string Pad(std::string text, std::size_t width, bool left = false) {
    std::size_t shown = 0;
    for (const char c : text)
        shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (shown >= width)
        return text;
    return left ? text + std::string(width - shown, ' ') : std::string(width - shown, ' ') + text;
}

// A value, or null where it is absent (NaN).
inline nlohmann::json Json_Number(double value) {
    return std::isnan(value) ? nlohmann::json(nullptr) : nlohmann::json(value);
}

} // namespace trailscope
