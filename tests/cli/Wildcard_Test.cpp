/*
 * Runs a table of patterns and names through Wildcard_Matches and checks both the answer and the
 * effort. The caller supplies character equality, so the test passes one that ignores ASCII case
 * and counts its calls, throwing once a per-case bound is passed.
 */
#include "Wildcard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace trailscope::cli {
namespace {

bool Same_Ignoring_Ascii_Case(char a, char b) {
    // Folds only A to Z, so the result does not depend on the locale and bytes outside that range
    // compare exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

TEST(Wildcard, matches_as_cmd_users_expect) {
    const std::string many_a(60, 'a');
    const struct {
        std::string pattern, name;
        bool matches;
    } cases[] = {
        {"*.SEQ", "LAP7.SEQ", true},
        {"*.SEQ", "a.SEQUENCE", false},
        {"l*7.s?q", "LAP7.SEQ", true},
        {"l*7.s?q", "LAP7.SQ", false},
        {"*", "", true},
        {"", "", true},
        {"?", "", false},
        {"*?", "", false},
        {"**", "x", true},
        {"a*", "a", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbYcZ", false},
        {"a*b*c", "abcbc", true},
        {"*ab", "aab", true},
        {"*a*a*a*a*b.SEQ", many_a + ".SEQ", false},
        {"*a*a*a*a*a.SEQ", many_a + ".SEQ", true},
        {"*a*a*a*a*a*a*a*a*a*a*a*b", many_a, false},
    };
    for (const auto& c : cases) {
        // Each '*' may pass over the name once: a bound that an exponential search breaks at once.
        const std::size_t bound = (c.pattern.size() + 1) * (c.name.size() + 1);
        // Starts at zero for each case; for "a*b*c" against "aXbYcZ" the bound is 6 * 7 = 42
        // comparisons.
        std::size_t compared = 0;
        const auto same = [&](char a, char b) {
            if (++compared > bound)
                throw std::runtime_error("more than one pass over the name for each '*'");
            return Same_Ignoring_Ascii_Case(a, b);
        };
        EXPECT_EQ(Wildcard_Matches<char>(c.pattern, c.name, same), c.matches) << c.pattern << " " << c.name;
    }
}

} // namespace
} // namespace trailscope::cli
