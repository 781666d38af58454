#include "Export_Command.h"

#include "Atomic_File.h"
#include "Single_Byte_Text.h"

namespace trailscope {

TExport_Options Export_Options_Of(const TExport_Settings& settings) {
    return {.By_Section = settings.By_Section,
            .Include_Inter_Sections = settings.Include_Inter_Sections,
            .Base_Name = Utf8_To_Cp1252(settings.Base_Name)};
}

void Write_Export(const TGhost_Source& ghost, const TExport_Settings& settings, TText_List& list) {
    settings.Format->Write(ghost, list, Export_Options_Of(settings));
    list.Flush();
}

TText_List Build_Export(const TGhost_Source& ghost, const TExport_Settings& settings) {
    TText_List list;
    Write_Export(ghost, settings, list);
    return list;
}

std::string Export_File_Path(const TExport_Settings& settings, const std::string& folder) {
    std::string name = settings.Base_Name;
    name += settings.Format->Suffix;
    if (name.starts_with('/') || folder.empty())
        return name;
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

bool Save_Export(const TGhost_Source& ghost, const TExport_Settings& settings, const std::string& file_name) {
    TAtomic_File file(file_name);
    TText_List list([&file](std::string_view chunk) { file.Write(chunk); });
    Write_Export(ghost, settings, list);
    file.Commit();
    return file.Replaces();
}

} // namespace trailscope
