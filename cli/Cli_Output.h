#pragma once

// What trailscope-cli prints of a ghost or a comparison, as text and as JSON. Kept apart from
// the command line's parsing so that tests and the fuzzer can check it on its own.

#include "Base_Structure.h"
#include "Delta.h"
#include "Ghost_Compare.h"
#include "Ghost_Source.h"
#include "Ghost_Summary.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace trailscope {

struct TLoaded_Ghost {
    std::string File_Name; // as given, the bytes the system knows it by
    std::unique_ptr<TGhost_Source> Source;
};

// The summary with every name shown readably (see Readable_Text), for a terminal, which would
// obey an escape sequence or a CR in a pilot's name.
TGhost_Summary Readable_Summary(TGhost_Summary summary);

// "File : ...", then a labelled line per value, "\n" after each.
std::string Info_Text(const std::string& file_name, const TGhost_Summary& summary);

nlohmann::json Info_Json(const TLoaded_Ghost& ghost, const TGhost_Summary& summary, bool full_time);

nlohmann::json Compare_Json(const std::string& reference, const std::string& other,
                            const TGhost_Comparison& comparison, bool full_time);

// The delta for people: what was compared, each line both ghosts have with its split delta and
// the sector's own (as compare gives it), the ideal laps from mini-sectors, the five biggest
// losses and the uncertain stretches. Names as given.
std::string Delta_Report(const TTime_Delta& delta, const std::string& reference, const std::string& other);

// The same as JSON, with a row per place as the CSV has them (Delta_To_Csv), streamed to write:
// a million rows need not sit in memory twice.
void Write_Delta_Json(const TTime_Delta& delta, const std::string& reference, const std::string& other,
                      double step, const std::function<void(std::string_view)>& write);

// Indented by four, keys in order, "\n" at the end; text that is not UTF-8 shows U+FFFD.
std::string Json_Text(const nlohmann::json& value);

// An array as Json_Text writes it, one element at a time, so that none waits for the next:
// each element's text, the first one opening the array, then Json_Array_End after the last.
std::string Json_Element_Text(const nlohmann::json& value, bool first);
inline constexpr std::string_view Json_Array_End = "\n]\n";

} // namespace trailscope
