#pragma once

// What trailscope-cli prints of a ghost or a comparison, as text and as JSON. Kept apart from
// the command line's parsing so that tests and the fuzzer can check it on its own.

#include "Base_Structure.h"
#include "Ghost_Compare.h"
#include "Ghost_Source.h"
#include "Ghost_Summary.h"
#include "Json_Text.h"

#include <memory>
#include <string>

namespace trailscope {

struct TLoaded_Ghost {
    std::string File_Name; // as given, the bytes the system knows it by
    std::unique_ptr<TGhost_Source> Source;
};

// The summary with every name shown readably (see Readable_Text), for a terminal, which would
// obey an escape sequence or a CR in a pilot's name.
TGhost_Summary Readable_Summary(TGhost_Summary summary);

// "File : ...", then a labelled line per value, "\n" after each; "Note : ..." last when there
// is one (records cut short).
std::string Info_Text(const std::string& file_name, const TGhost_Summary& summary,
                      const std::string& note = {});

nlohmann::json Info_Json(const TLoaded_Ghost& ghost, const TGhost_Summary& summary, bool full_time);

nlohmann::json Compare_Json(const std::string& reference, const std::string& other,
                            const TGhost_Comparison& comparison, bool full_time);

} // namespace trailscope
