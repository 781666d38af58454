#pragma once

// What an export is asked for: which objects to write under which name. The same for the window,
// the command line, the writers and their tests.

#include "Record_Walk.h"
#include "Single_Byte_Text.h"

#include <string>

namespace trailscope {

struct TExport_Options {
    bool By_Section = false;            // one object per section instead of one in all
    bool Include_Inter_Sections = true; // by section: repeat a section's last point in the next
    std::string Base_Name;              // as the user typed it (UTF-8), or the ghost's file name

    // The base name as the scripts write it: in single bytes, as the ghost's own names are.
    std::string Name_Bytes() const { return Utf8_To_Cp1252(Base_Name); }

    TWalk_Options Walk() const {
        return {.By_Section = By_Section, .Include_Inter_Sections = Include_Inter_Sections};
    }
};

} // namespace trailscope
