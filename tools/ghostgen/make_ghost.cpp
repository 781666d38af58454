// make-ghost demo|lap7|rival|odd|cut|large N FILE: writes a synthetic ghost; a .GHT name gives a .GHT ghost.
// make-ghost seeds FOLDER: writes the fuzzer's seed ghosts there.

#include "Ghost_Builder.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind == "seeds" && argc == 3) {
        try {
            ghostgen::Write_Seeds(argv[2]);
        } catch (const std::exception& e) {
            std::cerr << "make-ghost: " << e.what() << "\n";
            return 74;
        }
        return 0;
    }
    const int file_arg = kind == "large" ? 3 : 2;
    if (argc != file_arg + 1 || (kind != "demo" && kind != "lap7" && kind != "rival" && kind != "odd" &&
                                 kind != "cut" && kind != "large")) {
        std::cerr << "usage: make-ghost demo FILE | lap7 FILE | rival FILE | odd FILE | cut FILE | large "
                     "RECORDS FILE | seeds FOLDER\n";
        return 64;
    }
    const std::string path = argv[file_arg];
    ghostgen::TGhost_Plan plan = kind == "demo"    ? ghostgen::Demo_Ghost()
                                 : kind == "lap7"  ? ghostgen::Lap7_Ghost()
                                 : kind == "rival" ? ghostgen::Lap7_Rival()
                                 : kind == "odd"   ? ghostgen::Odd_Ghost()
                                 : kind == "cut"   ? ghostgen::Cut_Ghost()
                                                 : ghostgen::Large_Ghost(std::strtoull(argv[2], nullptr, 10));
    plan.Ght = path.size() >= 4 && (path.ends_with(".GHT") || path.ends_with(".ght"));
    try {
        ghostgen::Write_File(path, ghostgen::Build_Ghost(plan));
    } catch (const std::exception& e) {
        std::cerr << "make-ghost: " << e.what() << "\n";
        return 74;
    }
    return 0;
}
