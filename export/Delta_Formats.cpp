/*
 * Holds the table of output formats for a delta and looks one up by name. Each writer adapts the
 * same call to what its format needs: it chooses between the form for one other and that for
 * several, and treats the names to suit where the output goes. The CSV and SVG writers put a text
 * list in front of the sink and flush it at the end, while the text and JSON writers hand the sink
 * on or call it themselves.
 */
#include "Delta_Formats.h"

#include "Delta_Export.h"
#include "Single_Byte_Text.h"
#include "System_File.h"

#include <algorithm>
#include <array>

namespace trailscope {

namespace {

std::vector<std::string> Readable_Names(const std::vector<std::string>& names) {
    std::vector<std::string> readable;
    for (const std::string& name : names)
        readable.push_back(Readable_Text(name));
    return readable;
}

void Write_Text(std::span<const TTime_Delta> deltas, const TDelta_Names& names, double,
                const TText_List::TSink& write) {
    // Only output for a terminal has its names made readable; otherwise the bytes stay as given.
    const std::string reference = names.For_Terminal ? Readable_Text(names.Reference) : names.Reference;
    const std::vector<std::string> others = names.For_Terminal ? Readable_Names(names.Others) : names.Others;
    // The count of deltas decides the form, not that of the names. A single delta without a name
    // throws here, as at() checks the index.
    if (deltas.size() == 1)
        write(Delta_Report(deltas.front(), reference, others.at(0)));
    else
        write(Delta_Report(deltas, reference, others));
}

void Write_Csv(std::span<const TTime_Delta> deltas, const TDelta_Names&, double step,
               const TText_List::TSink& write) {
    TText_List list(write);
    if (deltas.size() == 1)
        Delta_To_Csv(deltas.front(), step, list);
    else
        Deltas_To_Csv(deltas, step, list);
    // Passes on the rows the list still holds; without it the end of the output could be lost.
    list.Flush();
}

void Write_Json(std::span<const TTime_Delta> deltas, const TDelta_Names& names, double step,
                const TText_List::TSink& write) {
    if (deltas.size() == 1)
        Write_Delta_Json(deltas.front(), names.Reference, names.Others.at(0), step, write);
    else
        Write_Deltas_Json(deltas, names.Reference, names.Others, step, write);
}

// The picture's title names the files without their folders, as the text and the page show them.
std::string Title_Name(const std::string& path) {
    return Readable_Text(path.substr(sys::Last_Separator(path) + 1));
}

// One other only (the table says so).
void Write_Svg(std::span<const TTime_Delta> deltas, const TDelta_Names& names, double,
               const TText_List::TSink& write) {
    // Draws the first delta only, so there must be at least one.
    TText_List list(write);
    Delta_To_Svg(deltas.front(), Title_Name(names.Reference), Title_Name(names.Others.at(0)), list);
    list.Flush();
}

// The two flags are Has_Rows and Takes_Several, in that order. Text stands first and so is the
// default.
constexpr std::array<TDelta_Format, 4> Table = {{
    {"text", "text", false, true, &Write_Text},
    {"csv", "a table of rows", true, true, &Write_Csv},
    {"json", "JSON", true, true, &Write_Json},
    {"svg", "a picture", false, false, &Write_Svg},
}};

} // namespace

// Set at compile time, so code that runs before main can already read the table.
constinit const std::span<const TDelta_Format> Delta_Formats = Table;

const TDelta_Format* Find_Delta_Format(std::string_view name) {
    // The match is exact, case included. The pointer leads into the static table and stays valid
    // while the program runs.
    const auto it = std::find_if(Delta_Formats.begin(), Delta_Formats.end(),
                                 [&](const TDelta_Format& f) { return f.Name == name; });
    return it == Delta_Formats.end() ? nullptr : &*it;
}

} // namespace trailscope
