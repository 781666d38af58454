#include "Prepared_Delta.h"

namespace trailscope {

std::shared_ptr<const TPrepared_Delta> Prepare_Delta(std::shared_ptr<const TTrack> reference,
                                                     const TGhost_Race& reference_race,
                                                     std::shared_ptr<const TTrack> other,
                                                     const TGhost_Race& other_race,
                                                     const TDelta_Options& options) {
    auto delta = std::make_shared<const TTime_Delta>(
        Compute_Delta(reference, reference_race, other, other_race, options));
    auto prepared = std::make_shared<TPrepared_Delta>();
    prepared->Start = reference_race.Lap_Start(delta->Reference_Lap);
    prepared->Curve = std::make_shared<const TDelta_Curve>(Delta_Curve(*delta));
    prepared->Slip =
        std::make_shared<const TSlip_Colouring>(Slip_Colouring(*reference, prepared->Start, *delta));
    const TTraced_Ghost traced{std::move(other), &other_race, delta.get()};
    prepared->Traces =
        Prepare_Traces(std::move(reference), reference_race, delta->Reference_Lap, std::span(&traced, 1));
    prepared->Delta = std::move(delta);
    return prepared;
}

} // namespace trailscope
