#pragma once

// What a ghost's car did along its own line: distance, time, speed, longitudinal and lateral
// acceleration and curvature at every record of a lap or the race, each derived from the records
// themselves. The speed traces, the corners and the channels command read them. No Qt.
//
// Distance is the one the delta measures along a reference's line (3-D, record to record, from
// the car's place at the start time), so that a channel and a delta at the same distance speak of
// the same place.
//
// Speed and longitudinal acceleration are the first and second derivative of the quadratic
// through the distances of three records: the record itself and the nearest on each side at least
// Span seconds away (one record each side at 20 a second). That is exact for a constant
// acceleration whatever the records' spacing, and the span keeps the clock's and the places'
// rounding from growing into the second derivative where records come close together.
// Curvature (in the ground plane, positive turning left) is that of the circle through the record
// and the nearest records at least Curvature_Span units along the line each side, exact on an arc;
// by distance rather than time, so that a slow or standing car does not turn a few hundredths of
// a unit into a sharp bend. Lateral acceleration is speed squared times curvature.
//
// Two records at one time but apart: one repeats the other's time (a clock that did not tick).
// Their places count for the curvature; their speed is taken from the records around them whose
// times are sure, laid across them by distance.
//
// A value is absent (NaN, an empty field, null) where its records do not give it, never a spike:
// at the ends of the records, where an interval in its span is broken (more than Max_Interval
// seconds between records: the car was not followed; a step in no time of several usual steps:
// the car was put elsewhere), and, for the curvature, where the line within reach does not go far
// enough. A standing car has speed 0 and lateral acceleration 0. No smoothing beyond the span: the
// records are exact.

#include "Ghost_Race.h"
#include "Reference_Path.h"
#include "Track.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

namespace trailscope {

struct TChannel_Options {
    double Span = 0.05;        // seconds
    double Curvature_Span = 2; // units
    double Max_Interval = 1;   // seconds
};

inline constexpr double Absent = std::numeric_limits<double>::quiet_NaN();
inline bool Is_Absent(double value) {
    return std::isnan(value);
}

// Everything at one place of the line.
struct TChannel_Sample {
    double Distance = 0; // units from the start of the lap or race
    double Time = 0;     // seconds since that start
    double Speed = Absent, Long_Accel = Absent, Lat_Accel = Absent, Curvature = Absent;
    double X = 0, Y = 0, Z = 0;
    int Lap = 0, Sector = 0;
    std::size_t Record = 0; // the record at or before this place, numbered in the whole ghost from 0
};

class TChannels {
  public:
    int Lap = 0;       // 0: the race
    double Length = 0; // of the lap or race along the line

    // One sample a record inside the lap or race (from its start to its end), in order.
    std::size_t Size() const { return last_ - first_; }
    TChannel_Sample Sample(std::size_t index) const { return Record_Sample(first_ + index); }

    // At a distance (clamped to 0 to Length): each channel linear between the records around it,
    // absent where either is; the time as the delta's curve gives it.
    TChannel_Sample At(double distance) const;
    // At a time since the start (clamped to the records): each channel linear in time between the
    // records around it, the distance as the time curve gives it.
    TChannel_Sample At_Time(double seconds) const;

    // The records around the lap or race, for a walk beyond its ends (a braking that began before
    // the lap did): Path_Size() of them, the lap's own from First_Inside().
    std::size_t Path_Size() const { return path_.Count; }
    std::size_t First_Inside() const { return first_; }
    TChannel_Sample Record_Sample(std::size_t k) const;

    const TReference_Path& Path() const { return path_; }

  private:
    friend TChannels Compute_Channels(std::shared_ptr<const TTrack>, const TGhost_Race&, int,
                                      const TChannel_Options&);
    struct TValues {
        float Speed, Long_Accel, Curvature;
    };
    std::shared_ptr<const TTrack> track_;
    TReference_Path path_;
    std::vector<TValues> values_; // per record of the path
    std::size_t first_ = 0, last_ = 0;
};

// Lap 1 to 3 or the race (0). Throws TDelta_Error as the delta does for the ghost: no records,
// no time for the lap, records that do not cover it or run back in time, a car that does not move.
TChannels Compute_Channels(std::shared_ptr<const TTrack> track, const TGhost_Race& race, int lap = 0,
                           const TChannel_Options& options = {});

} // namespace trailscope
