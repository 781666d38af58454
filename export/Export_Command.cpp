#include "Export_Command.h"

#include "Atomic_File.h"

namespace trailscope {

void Write_Export(const TGhost_Source& ghost, const TExport_Format& format, const TExport_Options& options,
                  TText_List& list) {
    format.Write(ghost, list, options);
    list.Flush();
}

std::string Export_File_Path(const TExport_Format& format, const TExport_Options& options,
                             const std::string& folder) {
    std::string name = options.Base_Name;
    name += format.Suffix;
    if (name.starts_with('/') || folder.empty())
        return name;
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

bool Save_Export(const TGhost_Source& ghost, const TExport_Format& format, const TExport_Options& options,
                 const std::string& file_name) {
    TAtomic_File file(file_name);
    TText_List list([&file](std::string_view chunk) { file.Write(chunk); });
    Write_Export(ghost, format, options, list);
    file.Commit();
    return file.Replaces();
}

} // namespace trailscope
