// make-ghost KIND FILE: writes a synthetic ghost (demo, demo-rival, lap7, rival, odd, cut); a .GHT
// name gives a .GHT ghost. make-ghost large RECORDS FILE: a long ghost for benchmarks (large-rival: its
// rival). make-ghost seeds FOLDER: writes the fuzzer's seed ghosts there.

#include "Ghost_Builder.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <string>

int main(int argc, char** argv) {
    using ghostgen::TGhost_Plan;
    const std::map<std::string, TGhost_Plan (*)()> kinds = {
        {"demo", &ghostgen::Demo_Ghost}, {"demo-rival", &ghostgen::Demo_Rival},
        {"lap7", &ghostgen::Lap7_Ghost}, {"rival", &ghostgen::Lap7_Rival},
        {"odd", &ghostgen::Odd_Ghost},   {"cut", &ghostgen::Cut_Ghost},
    };
    const std::string kind = argc > 1 ? argv[1] : "";
    try {
        if (kind == "seeds" && argc == 3) {
            ghostgen::Write_Seeds(argv[2]);
            return 0;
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
            std::cerr << "usage: make-ghost demo|demo-rival|lap7|rival|odd|cut FILE | large|large-rival "
                         "RECORDS FILE | "
                         "seeds FOLDER\n";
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
