/*
 * Lays out a summary's finished texts as report lines, gathered in a list and returned as one
 * string.
 */
#include "Timing_Report.h"

#include "Text_List.h"

namespace trailscope {

std::string Build_Timing_Report(const TGhost_Summary& shown) {
    TText_List report;
    report.Add(shown.Pilot_Name + " , " + shown.Used_Car);
    report.Add(shown.Car_Parameters);
    report.Add("Total : " + shown.Total_Race_Time);
    for (std::size_t lap = 0; lap < 3; ++lap) {
        const std::string l = std::to_string(lap + 1);
        report.Add("  Tour" + l + " : " + shown.Lap_Times[lap]);
        for (std::size_t sector = 0; sector < 4; ++sector) {
            const std::string& text = shown.Sector_Times[lap][sector];
            // Sectors keep their own numbers: if sector 2 of lap 1 is empty, "T1S1" is followed by
            // "T1S3".
            if (sector == 0 || !text.empty())
                report.Add("    T" + l + "S" + std::to_string(sector + 1) + " : " + text);
        }
    }
    return std::string(report.Text());
}

} // namespace trailscope
