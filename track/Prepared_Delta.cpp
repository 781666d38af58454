/*
 * Makes a time delta with all that is drawn from it, and gathers several such deltas against one
 * reference into a field. Prepare_Delta computes the delta first, since the curve, the slip
 * colouring and the traces are all read from it. Prepare_Field calls it for each other without a
 * known delta, then has Join_Traces merge the results and looks for an ideal lap across them.
 * Deltas and Refused keep one entry for each other, in order, so that an index means the same
 * ghost throughout.
 */
#include "Prepared_Delta.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace trailscope {

namespace {

// The share of the progress the delta itself takes; its curve, colouring and traces the rest. Each
// stage reports as it ends, so that a stop (a report that throws) is heard at each, and 100 % is
// told when all is made.
constexpr double Delta_Share = 0.7;
// The share of a field's progress its deltas take; its ideal lap the rest.
constexpr double Deltas_Share = 0.95;

} // namespace

// Both tracks are handed on by copy until the traces, the last step to need them, where they are
// moved. An exception from a stage or from the progress report leaves nothing half made, as the
// result is returned only at the end.
std::shared_ptr<const TPrepared_Delta> Prepare_Delta(std::shared_ptr<const TTrack> reference,
                                                     const TGhost_Race& reference_race,
                                                     std::shared_ptr<const TTrack> other,
                                                     const TGhost_Race& other_race,
                                                     const TDelta_Options& options) {
    const auto progress = [&](double done) {
        if (options.Progress)
            options.Progress(done);
    };
    // The delta reports from 0 to 1 on its own scale, so its copy of the options squeezes that
    // into the first share: 0.5 there is told as 0.35.
    TDelta_Options delta_options = options;
    if (options.Progress)
        delta_options.Progress = [&](double done) { options.Progress(Delta_Share * done); };
    auto delta = std::make_shared<const TTime_Delta>(
        Compute_Delta(reference, reference_race, other, other_race, delta_options));
    auto prepared = std::make_shared<TPrepared_Delta>();
    prepared->Start = reference_race.Lap_Start(delta->Reference_Lap);
    prepared->Curve = std::make_shared<const TDelta_Curve>(Delta_Curve(*delta));
    progress(0.75);
    prepared->Slip =
        std::make_shared<const TSlip_Colouring>(Slip_Colouring(*reference, prepared->Start, *delta));
    progress(0.8);
    // Holds bare pointers to the race and the delta, so both must stay alive until Prepare_Traces
    // returns.
    const TTraced_Ghost traced{std::move(other), &other_race, delta.get()};
    prepared->Traces =
        Prepare_Traces(std::move(reference), reference_race, delta->Reference_Lap, std::span(&traced, 1));
    // Moved last, because the pointer is null afterwards and the steps above still read the lap
    // through it.
    prepared->Delta = std::move(delta);
    progress(1);
    return prepared;
}

std::shared_ptr<const TPrepared_Field> Prepare_Field(std::shared_ptr<const TTrack> reference,
                                                     const TGhost_Race& reference_race,
                                                     std::span<const TField_Other> others,
                                                     const std::function<void(double)>& progress) {
    auto field = std::make_shared<TPrepared_Field>();
    // Known deltas cost nothing and are left out of the progress. When all are known this is 0,
    // but then the division by it below is not reached.
    const auto to_make = static_cast<double>(
        std::count_if(others.begin(), others.end(), [](const TField_Other& other) { return !other.Known; }));
    double made = 0;
    std::optional<TDelta_Error> first_refused;
    for (const TField_Other& other : others) {
        // Added before anything can be skipped or refused, so that back() below is the entry of
        // this other.
        field->Refused.emplace_back();
        if (other.Known) {
            field->Deltas.push_back(other.Known);
            continue;
        }
        TDelta_Options options = other.Options;
        // With two to make, one made and the second half done, this tells 0.95 * (1 + 0.5) / 2 =
        // 0.7125.
        if (progress)
            options.Progress = [&](double done) { progress(Deltas_Share * (made + done) / to_make); };
        try {
            field->Deltas.push_back(
                Prepare_Delta(reference, reference_race, other.Track, other.Race, options));
        } catch (const TDelta_Error& error) {
            // Only TDelta_Error is caught here, so another exception, such as a stop thrown by the
            // progress report, ends the whole field. An error not laid to the other ends it too,
            // as does one with a lone other.
            if (others.size() < 2 || error.Role() != TDelta_Role::Other)
                throw;
            field->Deltas.push_back(nullptr);
            field->Refused.back() = error.what();
            if (!first_refused)
                first_refused = error;
        }
        // A refused other counts as well, so that the progress still reaches the full share of the
        // deltas.
        ++made;
    }
    // A known delta is enough to keep the field, even when each one tried here was refused.
    if (first_refused && std::none_of(field->Deltas.begin(), field->Deltas.end(),
                                      [](const auto& delta) { return delta != nullptr; }))
        throw *first_refused;
    field->Traces = Join_Traces(field->Deltas);
    if (field->Deltas.size() > 1) {
        std::vector<const TTime_Delta*> deltas;
        // Refused others are skipped, so positions in this list can differ from those in Deltas.
        for (const std::shared_ptr<const TPrepared_Delta>& delta : field->Deltas)
            if (delta)
                deltas.push_back(delta->Delta.get());
        try {
            field->Ideal = Field_Ideal_Lap_Of(deltas);
        } catch (const std::invalid_argument&) {
            // Laps of different lines: each ghost's own ideal lap still stands.
        }
    }
    if (progress)
        progress(1);
    return field;
}

// The first delta that was made supplies the reference's part: its line, corners, segments and own
// runs. From each delta, that one included, only the other's entry is then added.
std::shared_ptr<const TPrepared_Traces>
Join_Traces(std::span<const std::shared_ptr<const TPrepared_Delta>> deltas) {
    const auto made =
        std::find_if(deltas.begin(), deltas.end(), [](const auto& delta) { return delta != nullptr; });
    if (made == deltas.end())
        return nullptr;
    const TPrepared_Traces& first = *(*made)->Traces;
    // Handed back as it is, with no copy; its Left_Out is empty, which reads as none left out.
    if (deltas.size() == 1)
        return deltas.front()->Traces;
    auto joined = std::make_shared<TPrepared_Traces>();
    joined->Length = first.Length;
    joined->Reference = first.Reference;
    joined->Corners.Lap = first.Corners.Lap;
    joined->Corners.Corners = first.Corners.Corners;
    joined->Segments.Lap = first.Segments.Lap;
    joined->Segments.Segments = first.Segments.Segments;
    joined->Traces.push_back(first.Traces.front());
    joined->Corners.Runs.push_back(first.Corners.Runs.front());
    joined->Segments.Runs.push_back(first.Segments.Runs.front());
    joined->Left_Out.push_back(false);
    // A ghost left out: nothing it did is known.
    TCorner_Run no_corner;
    no_corner.Entry_Speed = no_corner.Min_Speed = no_corner.Min_Speed_At = no_corner.Exit_Speed = Absent;
    no_corner.Time = no_corner.Delta = no_corner.Delta_Before_Apex = no_corner.Delta_After_Apex = Absent;
    TSegment_Run no_piece;
    no_piece.Time = no_piece.Delta = Absent;
    // Entry 0 is the reference, so the other at position k lands at k + 1. With the second of
    // three refused, Left_Out reads false, false, true, false.
    for (const std::shared_ptr<const TPrepared_Delta>& delta : deltas) {
        joined->Left_Out.push_back(!delta);
        if (!delta) {
            joined->Traces.emplace_back();
            // As many absent runs as the reference has corners, so that a table can look up any
            // corner for this ghost too.
            joined->Corners.Runs.emplace_back(first.Corners.Corners.size(), no_corner);
            joined->Segments.Runs.emplace_back(first.Segments.Segments.size(), no_piece);
            continue;
        }
        const TPrepared_Traces& theirs = *delta->Traces;
        // Each delta must bring exactly the reference and one other, as Prepare_Delta makes it.
        // Laps are compared by number alone, so the caller must pass deltas against the same
        // reference.
        if (theirs.Corners.Lap != first.Corners.Lap || theirs.Traces.size() != 2 ||
            theirs.Corners.Runs.size() != 2 || theirs.Segments.Runs.size() != 2)
            return nullptr;
        joined->Traces.push_back(theirs.Traces[1]);
        joined->Corners.Runs.push_back(theirs.Corners.Runs[1]);
        joined->Segments.Runs.push_back(theirs.Segments.Runs[1]);
    }
    return joined;
}

} // namespace trailscope
