/*
 * Turns a ghost's position records into the text of an AutoCAD command script or a MAXScript. Both
 * writers clean the name first, then give Walk_Records two callbacks, one that starts an object
 * for a section and one that writes a point, and close the last object after the walk. A single
 * object has its opening lines written before the walk instead. Point text goes through a reused
 * buffer sized by Point_Text_Size. Get_Section_Times stands apart and reads the section boundaries
 * from the ghost's header.
 */
#include "Ght_Seq_Export.h"

#include "Coordinate_Text.h"
#include "Record_Walk.h"
#include "Ghost_Layout.h"
#include "Memory_Tools.h"

#include <algorithm>
#include <string>

namespace trailscope {

// The entries are running totals, not durations: a time before the race of 500 and sectors of 1000
// and 1100 give 0, 500, 1500, 2600.
TTime_Dword_Array Get_Section_Times(const TFlexible_Byte_Array& image, bool is_ght) {
    TTime_Dword_Array table{0};
    TCursor cursor = Header_Offset(Seq_Offset::Time_Before_Race, is_ght);
    table.push_back(Read_Dword(image, cursor) + table.back());
    cursor = Header_Offset(Seq_Offset::First_Sector_Time, is_ght);
    for (int lap = 0; lap < 3; ++lap) {
        for (int sector = 1; sector <= 4; ++sector) {
            const std::uint32_t time = Read_Dword(image, cursor);
            // A zero fourth sector adds no entry, while a zero in the first three repeats the
            // total before it.
            if (sector < 4 || time != 0)
                table.push_back(time + table.back());
        }
    }
    table.push_back(Section_Sentinel);
    return table;
}

namespace {

// The three coordinates joined by commas.
char* Put_Point(char* out, const TPoint& p, std::string_view separator) {
    out = Append_Coordinate(out, p.X, separator);
    *out++ = ',';
    out = Append_Coordinate(out, p.Y, separator);
    *out++ = ',';
    return Append_Coordinate(out, p.Z, separator);
}

std::size_t Point_Text_Size(std::string_view separator) {
    return 3 * (Max_Coordinate_Digits + separator.size()) + 2;
}

} // namespace

// One byte replaces one byte, so the length stays: "A<B 1" becomes "A_B_1". The cast keeps bytes
// from 128 up from counting as negative, and so as control characters, where char is signed.
std::string Safe_Layer_Name(std::string_view name) {
    static constexpr std::string_view refused = " <>/\\\":;?*|=`";
    std::string safe(name);
    for (char& c : safe)
        if (static_cast<unsigned char>(c) < 32 || refused.find(c) != std::string_view::npos)
            c = '_';
    return safe;
}

std::string Safe_Max_Name(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (const char c : name) {
        if (c == '\\' || c == '"')
            safe += '\\', safe += c;
        else
            safe += static_cast<unsigned char>(c) < 32 ? '_' : c;
    }
    return safe;
}

void Export_To_Scr(const TFlexible_Byte_Array& image, TText_List& list, bool by_section,
                   bool include_inter_sections, bool is_ght, std::string_view base_name,
                   std::string_view decimal_separator) {
    const std::string layer = "_-Layer Make " + Safe_Layer_Name(base_name);
    list.Clear();
    if (!by_section) {
        list.Add(layer);
        // The empty line acts as Enter and leaves the layer command, so that the next line is read
        // as a new command.
        list.Add("");
        list.Add("_line");
    }
    std::string line(Point_Text_Size(decimal_separator), '\0');
    Walk_Records(
        image, by_section, include_inter_sections, is_ght,
        [&](std::uint32_t section, std::uint32_t) {
            // Enter ends the LINE chain of the section before; section 0 has none to end.
            if (section > 0)
                list.Add("");
            list.Add(layer + "_" + std::to_string(section));
            list.Add("");
            list.Add("_line");
        },
        [&](const TPoint& p) {
            char* end = Put_Point(line.data(), p, decimal_separator);
            list.Add(std::string_view(line.data(), static_cast<std::size_t>(end - line.data())));
        });
    list.Add("");
}

void Export_To_Ms(const TFlexible_Byte_Array& image, TText_List& list, bool by_section,
                  bool include_inter_sections, bool is_ght, std::string_view base_name,
                  std::string_view decimal_separator) {
    const std::string name = Safe_Max_Name(base_name);
    list.Clear();
    list.Add("max create mode");
    std::string shape = "Ghost_0";
    if (!by_section) {
        list.Add(shape + " = splineShape isSelected:false steps:1 adaptive:false");
        list.Add(shape + ".Name =  \"" + name + "\"");
        list.Add("addNewSpline " + shape);
    }
    std::string line;
    std::size_t knot_prefix = 0;
    const auto set_knot_prefix = [&] {
        line = "addKnot " + shape + " 1 #corner #line [";
        knot_prefix = line.size();
        // Room for the longest point and the closing bracket, which the point callback writes
        // behind the prefix.
        line.resize(knot_prefix + Point_Text_Size(decimal_separator) + 1);
    };
    set_knot_prefix();
    const std::uint32_t sections = Walk_Records(
        image, by_section, include_inter_sections, is_ght,
        [&](std::uint32_t section, std::uint32_t) {
            // This must come before shape changes, since it names the spline just finished.
            if (section > 0) {
                list.Add("UpdateShape " + shape);
                list.Add("");
            }
            const std::string number = std::to_string(section);
            shape = "Ghost_" + number;
            list.Add(shape + " = splineShape isSelected:false steps:1 adaptive:false");
            list.Add(shape + ".Name = \"" + name + "_" + number + "\"");
            list.Add("addNewSpline " + shape);
            set_knot_prefix();
        },
        [&](const TPoint& p) {
            char* end = Put_Point(line.data() + knot_prefix, p, decimal_separator);
            *end++ = ']';
            list.Add(std::string_view(line.data(), static_cast<std::size_t>(end - line.data())));
        });
    // By section with no record no shape exists to update.
    if (!by_section || sections > 0)
        list.Add("UpdateShape " + shape);
}

} // namespace trailscope
