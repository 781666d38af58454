#pragma once

// The ideal lap of the field: a reference compared with several others, the best of each
// mini-sector of the reference's ideal line over every lap of every ghost, and whose it was.

#include "Delta.h"

#include <span>
#include <vector>

namespace trailscope {

struct TField_Ideal_Lap {
    int Line_Lap = 0; // the reference's lap whose line and mini-sectors it uses
    double Time = 0;
    struct TPiece {
        double From = 0, To = 0; // along the reference's line, as the deltas' mini-sectors
        int Ghost = 0;           // 0 the reference, k the k-th other (1 the first)
        int Lap = 0;             // 0 (and Time 0) where no ghost has a trustworthy time
        double Time = 0;
    };
    std::vector<TPiece> Pieces; // one a mini-sector
    // Some piece had no trustworthy time in any lap of any ghost (its Lap 0): then Time is no lap's,
    // and is shown as none.
    bool Uncertain = false;
};

// From the deltas of one reference against each other, in order, made with the same options:
// they share the reference's line and its ideal line's mini-sectors, so that each one's ideal
// lap of both already holds the best of the reference and that other, piece by piece. An equal
// time goes to the reference, then to the first other. Empty for no deltas; throws
// std::invalid_argument when the deltas do not share the ideal line.
TField_Ideal_Lap Field_Ideal_Lap(std::span<const TTime_Delta> deltas);
// The same of deltas kept apart (a window's, shared with its plots).
TField_Ideal_Lap Field_Ideal_Lap_Of(std::span<const TTime_Delta* const> deltas);

} // namespace trailscope
