#include "Page_Command.h"

#include "Atomic_File.h"
#include "Command_Support.h"
#include "Export_Command.h"
#include "Ghost_Summary.h"
#include "Page_Export.h"
#include "Single_Byte_Text.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

namespace trailscope::cli {

int Run_Page(const TArguments& arguments, TStandard_Output& out) {
    const TCommand& command = Command_Named("page");
    if (arguments.Operands.size() > 1 + Most_Others)
        return Usage_Error("page takes a reference and at most " + std::to_string(Most_Others) + " others",
                           &command);
    const int lap = Lap_Option(arguments, "lap");
    if (lap < 0)
        return Usage_Error("a lap is 1, 2 or 3", &command);

    std::vector<TLoaded_Ghost> ghosts(arguments.Operands.size());
    for (std::size_t i = 0; i < ghosts.size(); ++i)
        if (const int code = Load(arguments.Operands[i], ghosts[i]); code != 0)
            return code;
    // Named as export names its files, after the reference; tried before the page is made, which
    // may take long on large ghosts.
    const TExport_Format page_format{.Name = "page", .Suffix = "_Ght.html"};
    TExport_Options options;
    options.Base_Name =
        Build_Ghost_Summary(ghosts[0].Source->Race(), false, ghosts[0].File_Name).Base_Layer_Name;
    const std::string path = arguments.Value("output", Export_File_Path(page_format, options, ""));
    std::optional<TAtomic_File> file;
    if (path != "-") {
        for (const TLoaded_Ghost& ghost : ghosts)
            if (const int refused = Refuse_Own_Ghost({&ghost}, path))
                return refused;
        file.emplace(path);
    }

    std::vector<TPage_Ghost> page_ghosts;
    for (const TLoaded_Ghost& ghost : ghosts)
        page_ghosts.push_back({Readable_Text(ghost.File_Name), ghost.Source.get()});
    // An other that cannot be compared for its own sake (another track, no records) is named and
    // left off, the page made of the rest as without it, the status its failure has; when no other
    // is left, no page, as the delta and the corners show none.
    nlohmann::json data;
    std::vector<TPage_Error> refused;
    const auto blamed = [&](const TPage_Error& error) {
        return error.Ghost() ? Readable_Text(ghosts[*error.Ghost()].File_Name) + ": " : std::string();
    };
    try {
        data = Page_Data(page_ghosts, lap, &refused);
    } catch (const TPage_Error& error) {
        std::cerr << "trailscope-cli: " << blamed(error) << error.what() << "\n";
        return Exit_Data;
    }
    for (const TPage_Error& error : refused)
        std::cerr << "trailscope-cli: " << blamed(error) << error.what() << "\n";
    if (!refused.empty() && refused.size() + 1 == ghosts.size())
        return Exit_Data;
    std::vector<const TLoaded_Ghost*> shown;
    for (std::size_t k = 0; k < ghosts.size(); ++k)
        if (std::none_of(refused.begin(), refused.end(),
                         [&](const TPage_Error& e) { return e.Ghost() == k; }))
            shown.push_back(&ghosts[k]);
    for (std::size_t k = 0; k < shown.size(); ++k)
        Tell_Note(shown[k]->File_Name, data["ghosts"][k].value("note", std::string()));
    Write_Page(data, [&](std::string_view bytes) {
        if (file)
            file->Write(bytes);
        else
            out.Write(bytes);
    });
    if (file)
        file->Commit();
    return out.Error() != 0 ? Exit_Io : refused.empty() ? 0 : Exit_Data;
}

} // namespace trailscope::cli
