/*
 * Merges the ideal laps that each delta holds for the reference and its other into one for the
 * whole field. Both overloads end in Field_Ideal_Lap_Of, which first checks that the deltas share
 * one ideal line, then picks the fastest time piece by piece and sums them.
 */
#include "Field_Ideal_Lap.h"

#include <algorithm>
#include <stdexcept>

namespace trailscope {

namespace {

const TIdeal_Lap& Both_Of(const TTime_Delta& delta) {
    const auto both = std::find_if(delta.Ideal_Laps.begin(), delta.Ideal_Laps.end(),
                                   [](const TIdeal_Lap& lap) { return lap.Whose == TIdeal_Lap::Both; });
    // The result refers into delta, so a missing entry has nothing to return and throws.
    if (both == delta.Ideal_Laps.end())
        throw std::invalid_argument("a delta without the ideal lap of both ghosts");
    return *both;
}

} // namespace

TField_Ideal_Lap Field_Ideal_Lap(std::span<const TTime_Delta> deltas) {
    std::vector<const TTime_Delta*> kept;
    for (const TTime_Delta& delta : deltas)
        kept.push_back(&delta);
    // The pointers are needed only during this call; the result holds plain values.
    return Field_Ideal_Lap_Of(kept);
}

TField_Ideal_Lap Field_Ideal_Lap_Of(std::span<const TTime_Delta* const> deltas) {
    TField_Ideal_Lap field;
    if (deltas.empty())
        return field;
    const TTime_Delta& first = *deltas.front();
    field.Line_Lap = first.Ideal_Line_Lap;
    const std::size_t count = Both_Of(first).Pieces.size();
    for (const TTime_Delta* each : deltas)
        if (const TTime_Delta& delta = *each; delta.Ideal_Line_Lap != field.Line_Lap ||
                                              Both_Of(delta).Pieces.size() != count ||
                                              delta.Length != first.Length)
            throw std::invalid_argument("the deltas do not share the reference's ideal line");
    // The pieces' places: the ideal line's lap among the mini-sectors.
    std::vector<const TMini_Sector*> places;
    // Only used if there is one mini-sector for each piece; otherwise From and To stay 0.
    for (const TMini_Sector& m : first.Mini_Sectors)
        if (m.Lap == field.Line_Lap)
            places.push_back(&m);
    for (std::size_t k = 0; k < count; ++k) {
        TField_Ideal_Lap::TPiece best;
        if (places.size() == count)
            best.From = places[k]->From, best.To = places[k]->To;
        bool found = false;
        for (std::size_t i = 0; i < deltas.size(); ++i) {
            const std::optional<TIdeal_Lap::TPiece>& piece = Both_Of(*deltas[i]).Pieces[k];
            // Strictly less keeps the earlier delta on a tie. The reference wins ties too, since
            // Ideal_Laps already names it where the other only equals it.
            if (!piece || piece->Lap == 0 || (found && !(piece->Time < best.Time)))
                continue;
            // An other is numbered by its delta's place: deltas[1] gives Ghost 2.
            best.Ghost = piece->Ghost == TDelta_Role::Reference ? 0 : static_cast<int>(i) + 1;
            best.Lap = piece->Lap;
            best.Time = piece->Time;
            found = true;
        }
        // One piece without a time marks the whole lap uncertain, as it adds 0 to the sum.
        field.Uncertain = field.Uncertain || !found;
        field.Time += best.Time;
        field.Pieces.push_back(best);
    }
    return field;
}

} // namespace trailscope
