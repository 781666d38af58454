// library-view-bench [FOLDER]: the library view's ranking with a field of 20,000 ghosts, as a
// player meets it: the table filled, a click on each column's header, a filter typed a letter at
// a time and cleared, each with the table redrawn. With FOLDER (made if missing), the field is
// also a real library there: its scan, and the ranking read from it when a track is chosen.

#include "Ghost_Builder.h"
#include "Library.h"
#include "Ranking_Model.h"
#include "Window_Bench.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

using namespace trailscope;

namespace {

// Times the ranking table on a field made in memory and then, if a folder is given, a library scan
// and ranking read from files. main hands the TRanking from Made_Field to one TRanking_Model shown
// in one QTableView, and the steps run in order on that pair, so each starts from the sorting and
// selection left by the one before. Timed table steps end in an immediate repaint, except where
// the model sorts alone. Scan_Library shares only the field's size with the table's part and opens
// a library of its own.
constexpr std::size_t Field = 20000;

// A field of made-up ghosts of one track: laps of 50 to 70 s in three sectors, some without a
// race time, pilots and cars from short lists.
TRanking Made_Field() {
    // The fixed seed gives the same times on every run with the same standard library, so that
    // results can be compared.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> sector(15, 25);
    const char* pilots[] = {"Ann", "Bob", "Carl", "Dana", "Eve", "Frank", "Gus", "Hana"};
    const char* cars[] = {"Corsa", "Spider", "Bullet", "Quintrel"};
    TRanking ranking;
    for (std::size_t k = 0; k < Field; ++k) {
        TLibrary_Ghost g;
        g.Path = "/home/player/ghosts/lap" + std::to_string(k) + ".SEQ";
        // 8 and 97 have no common factor, so the names repeat only every 776 ghosts. Ann3, which
        // main passes to the model, is ghost 488, then 1264 and so on, 26 in all.
        g.Header.Pilot_Name = std::string(pilots[k % 8]) + std::to_string(k % 97);
        g.Header.Car_Name = cars[k % 4];
        std::uint32_t race = 0;
        for (int lap = 0; lap < 3; ++lap) {
            std::uint32_t lap_time = 0;
            // Lap and race times are summed from the sectors, so the three levels agree with each
            // other.
            for (int s = 0; s < 3; ++s)
                lap_time += g.Header.Times.Sectors[lap][s] = ghostgen::Seconds(sector(random));
            race += g.Header.Times.Laps[lap] = lap_time;
        }
        // Every fiftieth ghost gets 0 for its race time, 400 of the 20,000, while its laps and
        // sectors stay filled.
        g.Header.Times.Total_Race = k % 50 == 0 ? 0 : race;
        ranking.Ghosts.push_back(std::move(g));
    }
    // 15 s is the lower end of the random range, so no ghost's sector beats these bests.
    for (int s = 1; s <= 3; ++s)
        ranking.Best_Sectors.push_back({1, s, ghostgen::Seconds(15), ranking.Ghosts[0].Path});
    return ranking;
}

void Scan_Library(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path ghosts = fs::path(folder) / "ghosts";
    // lap0.SEQ stands for the whole field: if it is there, nothing is made again. After a change
    // to Field or to the plans, use a new folder to see its effect.
    if (!fs::exists(ghosts / "lap0.SEQ")) {
        fs::create_directories(ghosts);
        // Four drivers of one circuit, each linked 5,000 times: the scan reads every link.
        const ghostgen::TGhost_Plan plans[] = {ghostgen::Demo_Ghost(), ghostgen::Demo_Rival(),
                                               ghostgen::Demo_Third(), ghostgen::Demo_Fourth()};
        for (int k = 0; k < 4; ++k)
            ghostgen::Write_File((fs::path(folder) / ("driver" + std::to_string(k) + ".SEQ")).string(),
                                 ghostgen::Build_Ghost(plans[k]));
        // A relative link target is resolved from the link's own folder, hence the "..":
        // ghosts/lap5.SEQ leads to driver1.SEQ one level up, even if FOLDER was given as a
        // relative path.
        for (std::size_t k = 0; k < Field; ++k)
            fs::create_symlink(fs::path("..") / ("driver" + std::to_string(k % 4) + ".SEQ"),
                               ghosts / ("lap" + std::to_string(k) + ".SEQ"));
    }
    const std::string file = folder + "/library.sqlite";
    QElapsedTimer timer;
    timer.start();
    TLibrary library(file, true);
    const TScan_Report report = library.Scan({ghosts.string()});
    std::printf("scan of %zu ghosts: %.0f ms (%zu added)\n", Field, bench::Ms(timer), report.Added);
    std::vector<double> times;
    for (int run = 0; run < 10; ++run) {
        timer.restart();
        // Needs at least one track in the library after the scan. The time includes the Tracks()
        // call as well as the ranking.
        const TRanking ranking = library.Ranking(library.Tracks().at(0).Id, {});
        times.push_back(bench::Ms(timer));
    }
    bench::Report("ranking of 20,000 read from the library", times);
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, which picks the platform then; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2) {
        std::fprintf(stderr, "usage: library-view-bench [FOLDER]\n");
        return 64;
    }
    const TRanking ranking = Made_Field();
    TRanking_Model model;
    QTableView table;
    table.setModel(&model);
    table.setSortingEnabled(true);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    // As the library view has it.
    table.verticalHeader()->hide();
    // Rows of one fixed height spare the view from measuring the contents of 20,000 rows.
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
    table.setAlternatingRowColors(true);
    table.resize(1000, 600);
    table.show();
    // Delivers the events of showing the window now, so that the first timed run does not pay for
    // them.
    QApplication::processEvents();

    QElapsedTimer timer;
    std::vector<double> fill;
    for (int run = 0; run < 10; ++run) {
        timer.restart();
        model.Set_Ranking(ranking, "Ann3");
        // repaint paints before it returns; update would only queue the painting, and the timer
        // would miss it.
        table.repaint();
        fill.push_back(bench::Ms(timer));
    }
    bench::Report("table filled with 20,000 ghosts", fill);

    table.selectRow(100);
    std::vector<double> redraw;
    // The cost of painting alone, to set against the steps that also change the model.
    for (int run = 0; run < 10; ++run) {
        timer.restart();
        table.repaint();
        redraw.push_back(bench::Ms(timer));
    }
    bench::Report("the table redrawn, nothing changed", redraw);
    for (const int column : {int(TRanking_Model::Pilot_Column), int(TRanking_Model::Race_Column),
                             int(TRanking_Model::S2_Column), int(TRanking_Model::Ghost_Column)}) {
        std::vector<double> times;
        for (int run = 0; run < 10; ++run) {
            timer.restart();
            // The order flips on each run, so no run asks for the order already in place. Run 9
            // ends descending, so the model's own runs below also begin with a change.
            table.sortByColumn(column, run % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
            table.repaint();
            times.push_back(bench::Ms(timer));
        }
        const std::string what =
            "sort by " + model.headerData(column, Qt::Horizontal).toString().toStdString();
        bench::Report(what.c_str(), times);
        std::vector<double> alone;
        for (int run = 0; run < 10; ++run) {
            timer.restart();
            model.sort(column, run % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
            alone.push_back(bench::Ms(timer));
        }
        bench::Report((what + ", the model alone").c_str(), alone);
    }

    std::vector<double> typed;
    for (int run = 0; run < 5; ++run) {
        QString text;
        // The filter grows as a, an, ann, ann3. With the clearing after it, each of the five runs
        // adds five times to the same list, 25 in all.
        for (const QChar letter : QStringLiteral("ann3")) {
            text += letter;
            timer.restart();
            model.Set_Filter(text);
            table.repaint();
            typed.push_back(bench::Ms(timer));
        }
        timer.restart();
        model.Set_Filter({});
        table.repaint();
        typed.push_back(bench::Ms(timer));
    }
    bench::Report("filter typed a letter at a time, then cleared", typed);

    if (argc == 2)
        Scan_Library(argv[1]);
    return 0;
}
