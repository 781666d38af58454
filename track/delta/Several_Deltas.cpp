#include "Several_Deltas.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace trailscope {

std::vector<TDelta_Outcome> Compute_Deltas(const TGhost_Source& reference,
                                           std::span<const TGhost_Source* const> others,
                                           const TDelta_Options& options, unsigned threads) {
    std::vector<TDelta_Outcome> outcomes(others.size());
    if (others.empty())
        return outcomes;
    const auto reference_track = std::make_shared<const TTrack>(Build_Track(reference));
    // One reference, so one set of its channels and corners for every delta: the first delta to
    // reach them makes them, the others wait. A failure is not kept, so each delta meets it as
    // its own, as when each made them.
    std::mutex reference_mutex;
    std::optional<TReference_Corners> reference_corners;
    TDelta_Options shared = options;
    if (!shared.Reference_Corners)
        shared.Reference_Corners = [&] {
            const std::lock_guard lock(reference_mutex);
            if (!reference_corners)
                reference_corners = Make_Reference_Corners(reference_track, reference.Race(), options.Lap);
            return *reference_corners;
        };
    // Each worker takes the next other in order. A failure of that other's own (no records,
    // another track) leaves the rest to be compared; any other failure stops the taking.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        while (!failed) {
            const std::size_t i = next++;
            if (i >= others.size())
                return;
            try {
                outcomes[i].Delta = Compute_Delta(reference_track, reference.Race(),
                                                  std::make_shared<const TTrack>(Build_Track(*others[i])),
                                                  others[i]->Race(), shared);
            } catch (const TDelta_Error& error) {
                outcomes[i].Error = std::current_exception();
                if (error.Role() != TDelta_Role::Other)
                    failed = true;
            } catch (...) {
                outcomes[i].Error = std::current_exception();
                failed = true;
            }
        }
    };
    const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u), others.size()) - 1;
    std::vector<std::jthread> pool;
    for (std::size_t k = 0; k < helpers; ++k) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no room for its stack: the threads already there take its share
        }
    }
    work();
    return outcomes;
}

} // namespace trailscope
