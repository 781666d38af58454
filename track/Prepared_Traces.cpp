/*
 * Gathers the speed traces, corner runs and segment runs of a reference lap and of the ghosts
 * compared with it. Corners and segments are cut once, from the reference's channels, and each
 * other ghost is then measured over that same cut. The reference goes into each list first and the
 * others follow in order, so one index means the same ghost in all three.
 */
#include "Prepared_Traces.h"

namespace trailscope {

std::shared_ptr<const TPrepared_Traces> Prepare_Traces(std::shared_ptr<const TTrack> reference,
                                                       const TGhost_Race& reference_race, int lap,
                                                       std::span<const TTraced_Ghost> others) {
    auto made = std::make_shared<TPrepared_Traces>();
    // A delta over that lap already holds the reference's channels and corners.
    const TTime_Delta* delta = others.empty() ? nullptr : others.front().Delta;
    // The channels are shared with the delta only when it covers the lap asked for; otherwise they
    // are computed, which uses up reference.
    const bool known = delta && delta->Reference_Lap == lap && delta->Reference_Channels;
    std::shared_ptr<const TChannels> channels =
        known
            ? delta->Reference_Channels
            : std::make_shared<const TChannels>(Compute_Channels(std::move(reference), reference_race, lap));
    made->Length = channels->Length;
    made->Corners.Lap = lap;
    made->Corners.Corners = known ? delta->Corners : Find_Corners(*channels);
    made->Corners.Runs.push_back(Reference_Runs(*channels, made->Corners.Corners));
    made->Traces.push_back(Reference_Trace(*channels));
    made->Segments.Lap = lap;
    made->Segments.Segments = Cut_Into_Segments(*channels, made->Corners.Corners);
    made->Segments.Runs.push_back(Reference_Segment_Runs(*channels, made->Segments.Segments));
    for (const TTraced_Ghost& other : others) {
        // Computed over the other's own lap, which may differ in number from the reference's. Race
        // and Delta must both be set for each other.
        const TChannels theirs = Compute_Channels(other.Track, *other.Race, other.Delta->Other_Lap);
        made->Corners.Runs.push_back(Other_Runs(theirs, *other.Delta, made->Corners.Corners));
        made->Traces.push_back(Other_Trace(theirs, *other.Delta));
        made->Segments.Runs.push_back(Other_Segment_Runs(theirs, *other.Delta, made->Segments.Segments));
    }
    made->Reference = std::move(channels);
    return made;
}

} // namespace trailscope
