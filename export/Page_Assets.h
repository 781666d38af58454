#pragma once

// The page's frame, style and script: the files of export/page/, made into text when the program
// is built (export/page/embed.cmake), so that the page needs nothing beside the program. The
// style and the script lose their comments and blank lines there.

#include <string_view>

namespace trailscope {

extern const std::string_view Page_Frame;  // page.html, with {{title}}, {{style}}, {{data}}, {{script}}
extern const std::string_view Page_Style;  // page.css
extern const std::string_view Page_Script; // page.js

} // namespace trailscope
