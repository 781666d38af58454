#pragma once

// The race replayed: every car's place at a moment of the race, for a reference and any number of
// others, as the track view's replay and its tests read them. No Qt.
//
// Time: seconds of race time, each ghost counted from its own race start (after its time before
// the race), so that 0 puts every car on its start line; before 0 the cars stand on the grid.
//
// Two ways to line the cars up:
// - by time: each car where it was at that moment of its own race, the gap to the reference
//   along the reference's line (units, above 0 behind) and in seconds (the delta at the other's
//   own place: how long after the reference it got there);
// - by place: the others where they were when the reference passed its current place, the
//   delta's own view, so that the gap is the delta there.
// Gaps need a delta and a moment inside its compared lap or race; by place outside it the others
// are shown by time.
//
// A place is straight between the records around its moment (the records are exact, the car's
// way between them is not known). Each look-up is a binary search: O(log n) a car.

#include "Delta.h"
#include "Track.h"
#include "Viewport.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trailscope {

class TChannels;

enum class TReplay_Mode { By_Time, By_Place };

struct TReplay_Ghost {
    std::shared_ptr<const TTrack> Track;
    TGhost_Race Race;
};

// Another ghost and its delta against the reference (null: no delta, the car by time alone).
struct TReplay_Other : TReplay_Ghost {
    std::shared_ptr<const TTime_Delta> Delta;
};

struct TReplay_Car {
    bool Shown = false; // a ghost without records has no place
    TPlane_Point Place;
    double Race_Time = 0;   // the moment of its own race it stands for
    std::size_t Record = 0; // the record at or before that moment, numbered from 0
    // Others only, where known: along the reference's line, and in seconds.
    std::optional<double> Gap_Units, Gap_Seconds;
};

struct TReplay_Frame {
    double Time = 0;
    // The reference's distance along its line inside the compared lap or race: the plots' cursor.
    std::optional<double> Distance;
    std::vector<TReplay_Car> Cars; // the reference first, then the others in their order
};

class TReplay {
  public:
    // The reference's channels place it along its line when no other has a delta (may be null).
    TReplay(TReplay_Ghost reference, std::vector<TReplay_Other> others,
            std::shared_ptr<const TChannels> reference_channels = nullptr);

    // The earliest record (0 at the latest) and the last of any car.
    double Start() const { return start_; }
    double End() const { return end_; }
    std::size_t Car_Count() const { return 1 + others_.size(); }

    TReplay_Frame At(double time, TReplay_Mode mode) const;
    // Where one car (0 the reference) was over the span before time, oldest first: points evenly
    // spaced in time, the last at time itself.
    std::vector<TPlane_Point> Trail(std::size_t car, double time, TReplay_Mode mode, double span = 1.5,
                                    int points = 24) const;
    // The race time of the reference's record after time (direction > 0) or before it; time itself
    // when there is none.
    double Step(double time, int direction) const;
    // The race time at which the reference passed a distance along its line (a plot's place), or
    // none without a line.
    std::optional<double> Time_At(double distance) const;

  private:
    struct TCar_Place {
        bool Shown = false;
        TPlane_Point Place;
        std::size_t Record = 0;
    };
    TCar_Place Place_At(const TReplay_Ghost& ghost, double time) const;
    std::optional<double> Reference_Distance(double time) const;
    // When other k passed distance d of the reference's line: race time, and the delta there.
    std::optional<double> Other_Time_At(std::size_t k, double distance) const;
    // Other k's distance along the reference's line at a race time, inside its compared range.
    std::optional<double> Other_Distance(std::size_t k, double time) const;
    const TTime_Delta* Line_Delta() const;

    TReplay_Ghost reference_;
    std::vector<TReplay_Other> others_;
    std::shared_ptr<const TChannels> channels_;
    double start_ = 0, end_ = 0;
    // Seconds from each one's race start to the start of its compared lap (0 for the race).
    double reference_offset_ = 0;
    std::vector<double> other_offsets_;
};

// A race time as the game shows it: 01' 02" 35, with a minus before the start.
std::string Race_Clock_Text(double seconds);

} // namespace trailscope
