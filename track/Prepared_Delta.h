#pragma once

// The delta between two ghosts made ready to draw: at a million records the delta takes a third
// of a second and reading its samples for the plot and the map as long again, so a window makes
// all of it at once, off its own thread, with the speed traces and corners of both.

#include "Delta.h"
#include "Delta_Drawing.h"
#include "Field_Ideal_Lap.h"
#include "Prepared_Traces.h"
#include "Slip_Colouring.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trailscope {

struct TPrepared_Delta {
    std::shared_ptr<const TTime_Delta> Delta;
    std::shared_ptr<const TDelta_Curve> Curve;
    std::shared_ptr<const TSlip_Colouring> Slip; // of the reference's track
    // The ghost time on the reference's clock that the delta's lap (or race) begins at.
    std::uint32_t Start = 0;
    // The speed traces and corners of both ghosts, the reference's first.
    std::shared_ptr<const TPrepared_Traces> Traces;
};

// Throws TDelta_Error as Compute_Delta does.
std::shared_ptr<const TPrepared_Delta> Prepare_Delta(std::shared_ptr<const TTrack> reference,
                                                     const TGhost_Race& reference_race,
                                                     std::shared_ptr<const TTrack> other,
                                                     const TGhost_Race& other_race,
                                                     const TDelta_Options& options);

// Several others against one reference, each with its own delta; one of another track is left
// out (its delta null, its reason in Refused) so that the others are still compared.
struct TPrepared_Field {
    std::vector<std::shared_ptr<const TPrepared_Delta>> Deltas; // one an other, in their order
    std::vector<std::string> Refused;               // an other each: why it is left out, empty when compared
    std::shared_ptr<const TPrepared_Traces> Traces; // of them all (Join_Traces)
    // With two others or more whose deltas share the reference's ideal line.
    std::optional<TField_Ideal_Lap> Ideal;
};

struct TField_Other {
    std::shared_ptr<const TTrack> Track;
    TGhost_Race Race;
    TDelta_Options Options; // its laps; Progress is set here
    // Its delta with these options when made before: kept, not made again.
    std::shared_ptr<const TPrepared_Delta> Known;
};

// The deltas not known, in order, progress told over all of them from 0 to 1. Throws what
// Prepare_Delta throws, except that of one other of several that is at fault itself (of another
// track): that one is left out. When every other is, the first one's error is thrown.
std::shared_ptr<const TPrepared_Field> Prepare_Field(std::shared_ptr<const TTrack> reference,
                                                     const TGhost_Race& reference_race,
                                                     std::span<const TField_Other> others,
                                                     const std::function<void(double)>& progress);

// The traces of several others against one reference put together from each one's delta, the
// reference's first: nothing is computed again, so adding a ghost costs only its own delta. An
// other left out (a null delta) keeps its place, with no trace and absent runs, so that each
// ghost keeps its colour. Null when the deltas are not of the same lap of the reference (or none
// is made).
std::shared_ptr<const TPrepared_Traces>
Join_Traces(std::span<const std::shared_ptr<const TPrepared_Delta>> deltas);

} // namespace trailscope
