#pragma once

// One HTML page that shows a reference and its others as the window does (the map, the delta and
// speed plots, the corners, the mini-sectors and ideal laps, the losses and gains, the times) and
// replays the race, opened from disk in any browser without a network. The numbers are the
// library's, as every other output has them: the lines decimated for the screen, the replay
// within Replay_Tolerance of the records, the tables' numbers in the words and digits that the
// command line prints. The page's script, style and frame are files of export/page/, built in.
// No Qt.

#include "Ghost_Source.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trailscope {

// How far a car of the replay may lie from where its records put it, in ghost units.
inline constexpr double Replay_Tolerance = 0.1;
// Places along the reference's line that the plots are drawn from, besides its timing lines.
inline constexpr std::size_t Plot_Places = 2000;

struct TPage_Ghost {
    std::string Name; // shown on the page, UTF-8
    const TGhost_Source* Source = nullptr;
};

// What kept the page from being made: the message of the delta or the channels, and the ghost to
// blame (0 the reference, k the k-th other), when one is.
class TPage_Error : public std::runtime_error {
  public:
    TPage_Error(std::optional<std::size_t> ghost, const std::string& message)
        : std::runtime_error(message), ghost_(ghost) {}
    std::optional<std::size_t> Ghost() const { return ghost_; }

  private:
    std::optional<std::size_t> ghost_;
};

// Everything the page shows, the reference first: lap 1 to 3 of every ghost, or 0 for the race.
// An other that cannot be compared for its own sake (another track, no records) is left off the
// page and its error added to refused, when given, as the delta and the corners leave it out;
// without refused it ends the page as any other failure does. Throws TPage_Error.
nlohmann::json Page_Data(const std::vector<TPage_Ghost>& ghosts, int lap,
                         std::vector<TPage_Error>* refused = nullptr);

// The page around the data, written in pieces.
void Write_Page(const nlohmann::json& data, const std::function<void(std::string_view)>& write);

// The replay's track of one ghost: the records kept so that a car moved on in a straight line
// from one kept record to the next, in time, lies within tolerance of every record between.
// Indices into points, the first and last always kept. Times in seconds, places in units.
std::vector<std::size_t> Replay_Points(const std::vector<double>& t, const std::vector<double>& x,
                                       const std::vector<double>& y, double tolerance);

} // namespace trailscope
