// make-ghost KIND FILE: writes a synthetic ghost (demo, demo-rival, demo-third, demo-fourth, lap7, rival,
// odd, cut); a .GHT name gives a .GHT ghost. make-ghost large RECORDS FILE: a long ghost for benchmarks
// (large-rival: its rival). make-ghost seeds FOLDER: writes the fuzzer's seed ghosts there. make-ghost delta
// NAME REFERENCE OTHER: the two ghosts of a closed-form delta fixture (make-ghost delta list names them).

#include "Ghost_Builder.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <string>

int main(int argc, char** argv) {
    using ghostgen::TGhost_Plan;
    const std::map<std::string, TGhost_Plan (*)()> kinds = {
        {"demo", &ghostgen::Demo_Ghost},
        {"demo-rival", &ghostgen::Demo_Rival},
        {"demo-third", &ghostgen::Demo_Third},
        {"demo-fourth", &ghostgen::Demo_Fourth},
        {"lap7", &ghostgen::Lap7_Ghost},
        {"rival", &ghostgen::Lap7_Rival},
        {"odd", &ghostgen::Odd_Ghost},
        {"cut", &ghostgen::Cut_Ghost},
        {"demo-glitched", &ghostgen::Demo_Glitched},
    };
    const std::string kind = argc > 1 ? argv[1] : "";
    try {
        if (kind == "seeds" && argc == 3) {
            ghostgen::Write_Seeds(argv[2]);
            return 0;
        }
        if (kind == "delta" && (argc == 5 || (argc == 3 && std::string(argv[2]) == "list"))) {
            for (const ghostgen::TDelta_Fixture& f : ghostgen::Delta_Fixtures()) {
                if (argc == 3) {
                    std::cout << f.Name << "\n";
                } else if (f.Name == argv[2]) {
                    for (const auto& [run, file] :
                         {std::pair(&f.Reference, argv[3]), std::pair(&f.Other, argv[4])}) {
                        TGhost_Plan plan = ghostgen::Closed_Run_Ghost(*run);
                        plan.Ght = std::string(file).ends_with(".GHT") || std::string(file).ends_with(".ght");
                        ghostgen::Write_File(file, ghostgen::Build_Ghost(plan));
                    }
                    return 0;
                }
            }
            if (argc == 3)
                return 0;
            std::cerr << "make-ghost: no delta fixture " << argv[2] << " (make-ghost delta list)\n";
            return 64;
        }
        TGhost_Plan plan;
        std::string path;
        if ((kind == "large" || kind == "large-rival") && argc == 4) {
            const std::size_t records = std::strtoull(argv[2], nullptr, 10);
            plan = kind == "large" ? ghostgen::Large_Ghost(records) : ghostgen::Large_Rival(records);
            path = argv[3];
        } else if (kinds.contains(kind) && argc == 3) {
            plan = kinds.at(kind)();
            path = argv[2];
        } else {
            std::cerr << "usage: make-ghost "
                         "demo|demo-rival|demo-third|demo-fourth|demo-glitched|lap7|rival|odd|cut FILE | "
                         "large|large-rival "
                         "RECORDS FILE | "
                         "seeds FOLDER | delta NAME REFERENCE OTHER | delta list\n";
            return 64;
        }
        plan.Ght = path.ends_with(".GHT") || path.ends_with(".ght");
        ghostgen::Write_File(path, ghostgen::Build_Ghost(plan));
    } catch (const std::exception& e) {
        std::cerr << "make-ghost: " << e.what() << "\n";
        return 74;
    }
    return 0;
}
