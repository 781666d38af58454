// Proves the coordinate texts against the reference version on every stored value: all 2^32
// coordinates for the scripts, and every fraction with wholes across the range for the exact
// decimals. Prints the first difference and exits 1, or says how many values agreed.

#include "Coordinate_Reference.h"
#include "Coordinate_Text.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace trailscope;

// Splits the 2^32 stored values among worker threads, each stepping by the number of workers, then
// checks the exact decimals on the main thread. One atomic flag ties the two parts together: a
// mismatch sets it, the other loops stop at their next test, and the second part checks nothing if
// the first has failed. The line that reports agreement is reached only with the flag unset.
int main() {
    const auto start = std::chrono::steady_clock::now();
    // hardware_concurrency may return 0 when the count is unknown; a step of 0 would never
    // advance, so at least one worker runs.
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<bool> differs = false;
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            char ours[64], theirs[64];
            // The counter has 64 bits because a 32-bit one would wrap to 0 after the last value
            // and the loop would not end.
            for (std::uint64_t v = w; v <= 0xFFFFFFFFull && !differs; v += workers) {
                // The upper half of the patterns becomes the negative coordinates: 0xFFFFFFFF is
                // stored as -1.
                const auto stored = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
                const char* end = Append_Coordinate(ours, stored);
                const char* reference_end = reference::Reference_Coordinate(theirs, stored);
                if (std::string_view(ours, end) != std::string_view(theirs, reference_end)) {
                    differs = true;
                    std::printf("coordinate %d: %.*s, reference %.*s\n", stored, int(end - ours), ours,
                                int(reference_end - theirs), theirs);
                }
            }
        });
    for (auto& t : threads)
        t.join();
    std::uint64_t exact = 0;
    char ours[64], theirs[64];
    // The largest whole, 2^46, times 65536 is 2^62, which still fits a signed 64-bit value in both
    // signs.
    for (const std::int64_t whole : {0ll, 1ll, 9ll, 10ll, 65535ll, 65536ll, 99999ll, 1ll << 31, 1ll << 46})
        for (std::int64_t fraction = 0; fraction < 65536 && !differs; ++fraction)
            for (const std::int64_t units : {whole * 65536 + fraction, -(whole * 65536 + fraction)}) {
                const char* end = Append_Exact_Decimal(ours, units);
                const char* reference_end = reference::Reference_Exact_Decimal(theirs, units);
                ++exact;
                if (std::string_view(ours, end) != std::string_view(theirs, reference_end)) {
                    differs = true;
                    std::printf("exact %lld: %.*s, reference %.*s\n", static_cast<long long>(units),
                                int(end - ours), ours, int(reference_end - theirs), theirs);
                }
            }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (differs)
        return 1;
    std::printf("coordinate text: all 4294967296 stored values and %llu exact decimals agree with the "
                "reference (%.0f s, %u threads)\n",
                static_cast<unsigned long long>(exact), seconds, workers);
    return 0;
}
