#pragma once

// A track's ranking as one HTML file a player can share: plain HTML and CSS, no script, nothing
// fetched. No Qt: the command line writes it, and the window may.

#include "Library.h"

#include <string>

namespace trailscope {

// The ghosts in the ranking's order with their race, best lap and best of each sector over the
// laps; the field's best of each sector marked, and the ghosts of the pilot me (stored bytes,
// none when empty). Ghosts are named by their file's name alone: a shared page does not tell
// where the player keeps them.
std::string Ranking_Page(const TRanking& ranking, const std::string& me);

} // namespace trailscope
