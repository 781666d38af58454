#include "Json_Text.h"

namespace trailscope {

std::string Json_Text(const nlohmann::json& value) {
    return value.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string Json_Element_Text(const nlohmann::json& value, bool first) {
    const std::string text = value.dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
    // One level deeper; a string holds no raw line end, so every one starts a line.
    std::string element = first ? "[\n    " : ",\n    ";
    element.reserve(element.size() + text.size() + text.size() / 8);
    for (const char c : text) {
        element += c;
        if (c == '\n')
            element += "    ";
    }
    return element;
}

} // namespace trailscope
