#pragma once

// What every trajectory writer is asked for: which objects to write under which name. Shared by
// the writers, the export command and their tests.

#include "Record_Walk.h"

#include <string>

namespace trailscope {

struct TExport_Options {
    bool By_Section = false;            // one object per section instead of one in all
    bool Include_Inter_Sections = true; // by section: repeat a section's last point in the next
    std::string Base_Name;              // single bytes, as the ghost's names are

    TWalk_Options Walk() const {
        return {.By_Section = By_Section, .Include_Inter_Sections = Include_Inter_Sections};
    }
};

} // namespace trailscope
