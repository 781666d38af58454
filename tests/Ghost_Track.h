#pragma once

// A generated ghost as the track library takes it: its track shared, and its race.

#include "Ghost_Source.h"
#include "Test_Support.h"
#include "Track.h"

#include <memory>

namespace trailscope::test {

struct TTrack_Ghost {
    std::shared_ptr<const TTrack> Track;
    TGhost_Race Race;
};

inline TTrack_Ghost Track_Ghost(const ghostgen::TGhost_Plan& plan) {
    const TFlexible_Byte_Array image = Image_Of(plan);
    const TImage_Source source(image, Kind_Of(plan));
    return {std::make_shared<const TTrack>(Build_Track(source)), source.Race()};
}

} // namespace trailscope::test
