/*
 * Builds one self-contained HTML page from a ranking that is already sorted and worked out.
 * Ranking_Page appends to a single string from top to bottom: head and style, a summary line, a
 * header row, one row for each ghost, then a legend. The small helpers above it make cells and
 * names fit for markup. Column order is shared between the header row and the ghost rows, so a
 * column changed in one must change in the other.
 */
#include "Ranking_Page.h"

#include "Memory_Tools.h"
#include "Single_Byte_Text.h"

#include <algorithm>
#include <string_view>

namespace trailscope {

namespace {

// Kept beside the table in one file, so that the page opens offline and by mail alike. The page is
// well-formed XML as well (void elements closed), so that any XML tool reads it.
constexpr std::string_view Style = R"(
body { font: 15px/1.4 "Liberation Sans", Arial, sans-serif; color: #1d232a; margin: 24px; }
h1 { font-size: 22px; margin: 0 0 4px; }
p { margin: 4px 0 14px; color: #4a5560; }
table { border-collapse: collapse; }
th, td { padding: 4px 10px; border-bottom: 1px solid #dde2e6; white-space: nowrap; }
th { text-align: left; background: #eef1f4; }
td.time, th.time, td.rank { text-align: right; font-variant-numeric: tabular-nums; }
td.best { background: #e3d4f7; color: #4b1f8c; font-weight: bold; }
tr.me td { background: #fff3c4; }
tr.me td.best { background: #e3d4f7; }
tr.me td.pilot::after { content: " \2605"; color: #b07d00; }
span.best { background: #e3d4f7; color: #4b1f8c; font-weight: bold; padding: 0 4px; }
span.me { background: #fff3c4; padding: 0 4px; }
)";

// Names pass through here before they enter the markup. Text stored in a ghost is Windows-1252 and
// must go through Cp1252_To_Utf8 first.
std::string Html(std::string_view utf8) {
    return Xml_Text(utf8);
}

// A time of 0 means there is none and shows as "-": Time_Cell(0, false) gives <td
// class="time">-</td>.
std::string Time_Cell(std::uint64_t time, bool best) {
    return std::string("<td class=\"time") + (best ? " best" : "") + "\">" +
           (time != 0 ? Long_Time_To_String(time, false) : std::string("-")) + "</td>";
}

// Cuts at either kind of slash, whatever the system: "C:\ghosts\lap7.SEQ" and "/ghosts/lap7.SEQ"
// both give "lap7.SEQ". A name with no slash comes back whole.
std::string Leaf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string Ranking_Page(const TRanking& ranking, const std::string& me) {
    const std::string track = Html(ranking.Track.Name);
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\" />\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n<title>" +
                       track + " - ranking</title>\n<style>" + std::string(Style) +
                       "</style>\n</head>\n<body>\n";
    page += "<h1>" + track + "</h1>\n<p>" + std::to_string(ranking.Ghosts.size()) +
            (ranking.Ghosts.size() == 1 ? " ghost" : " ghosts") + ", " + std::to_string(ranking.Track.Laps) +
            (ranking.Track.Laps == 1 ? " lap" : " laps");
    // An ideal lap of 0 is unknown, so its clause is left out; the full stop that ends the
    // sentence comes with the next piece either way.
    if (ranking.Ideal_Lap != 0)
        page += "; the ideal lap of the field (its best sectors) " +
                Long_Time_To_String(ranking.Ideal_Lap, false);
    page += ".</p>\n<table>\n<thead><tr><th class=\"time\">#</th><th>Pilot</th><th>Car</th>"
            "<th class=\"time\">Race</th><th class=\"time\">Best lap</th>";
    // These headings and the sector cells of the rows walk the same Best_Sectors in the same
    // order, which keeps times under their own sector.
    for (const TRanking::TBest_Sector& b : ranking.Best_Sectors)
        page += "<th class=\"time\">S" + std::to_string(b.Sector) + "</th>";
    page += "<th>Ghost</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < ranking.Ghosts.size(); ++i) {
        const TLibrary_Ghost& g = ranking.Ghosts[i];
        const TGhost_Times& t = g.Header.Times;
        // Compared as stored bytes, before any conversion. The test for an empty me keeps ghosts
        // without a pilot name from being highlighted.
        const bool mine = !me.empty() && g.Header.Pilot_Name == me;
        // The rank is the position in the list, so two ghosts with equal times still get
        // consecutive numbers.
        page += std::string(mine ? "<tr class=\"me\">" : "<tr>") + "<td class=\"rank\">" +
                std::to_string(i + 1) + "</td><td class=\"pilot\">" +
                Html(Cp1252_To_Utf8(g.Header.Pilot_Name)) + "</td><td>" +
                Html(Cp1252_To_Utf8(g.Header.Car_Name)) + "</td>" + Time_Cell(t.Total_Race, false) +
                Time_Cell(Best_Lap(t), false);
        // Ties with the best are the best too.
        for (const TRanking::TBest_Sector& b : ranking.Best_Sectors) {
            // A ghost without a time in this sector has 0, which must not be marked even if the
            // field's best were 0 too.
            const std::uint32_t own = Best_Sector(t, b.Sector);
            page += Time_Cell(own, own != 0 && own == b.Time);
        }
        page += "<td>" + Html(Leaf(g.Path)) + "</td></tr>\n";
    }
    page +=
        "</tbody>\n</table>\n<p>Sectors: each ghost's best over its laps; <span class=\"best\">marked</span> "
        "the best of the field.";
    if (!me.empty())
        page += " <span class=\"me\">" + Html(Cp1252_To_Utf8(me)) + "</span>'s own ghosts are highlighted.";
    page += "</p>\n<p>Made with Trailscope " TRAILSCOPE_VERSION ".</p>\n</body>\n</html>\n";
    return page;
}

} // namespace trailscope
