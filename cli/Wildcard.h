#pragma once

// Names matched against a pattern of * and ?, which cmd.exe leaves to the program.

#include <string_view>

namespace trailscope::cli {

// '*' stands for any run of characters, '?' for one; same(a, b) compares the others. Greedy,
// going back only to the last '*' on a mismatch: an earlier '*' never needs to take more once a
// later one has matched, so each '*' costs at most one pass over the name, never the
// exponential search of trying every split.
template <class Char, class Same>
bool Wildcard_Matches(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name, Same&& same) {
    constexpr std::size_t None = std::basic_string_view<Char>::npos;
    std::size_t p = 0, n = 0;
    std::size_t star = None, resume = 0; // the last '*' seen, and where its run ends for now
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == Char('*')) {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == Char('?') || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star != None) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace trailscope::cli
