#pragma once

// Time against distance along a ghost's line, between its records and back.
//
// Time through knots of increasing distance, each knot's time that of a record: cubic Hermite
// within each run of moving records, slopes from the neighbours (exact for a constant
// acceleration) limited after Fritsch and Carlson so that time never runs back. Where the
// distance stands still (the car stopped) time jumps; the car's arrival, somewhere between the
// last moving record and the first standing one, is extrapolated at the speed it came with, its
// leaving likewise from the run after. At a stop's place the value is the time of leaving. A gap
// (records left out between two knots) is linear.

#include "Ghost_Race.h"
#include "Track.h"
#include "Vector3.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace trailscope {

class TTime_Curve {
  public:
    TTime_Curve() = default;
    // Knot i at distance x[i] and the time of records[record[i]] in seconds since start, or of
    // records[i] when record is empty; a gap after each knot listed in gaps. The records are
    // not copied: they must outlive the curve.
    TTime_Curve(const TTrack_Point* records, std::uint32_t start, TBuffer<double> x,
                std::vector<std::uint32_t> record, const std::vector<std::size_t>& gaps);

    std::size_t Size() const { return x_.size(); }
    double X(std::size_t i) const { return x_[i]; }
    double Y(std::size_t i) const {
        return Seconds_Since(records_[record_.empty() ? i : record_[i]].Time, start_);
    }
    std::size_t Record(std::size_t i) const { return record_.empty() ? i : record_[i]; }
    void Shift(double dx) {
        for (double& x : x_)
            x += dx;
    }
    double Value(double x) const {
        std::size_t hint = 0;
        return Value(x, hint);
    }
    // hint: where the last call found x, so that a walk in increasing x costs O(1) a call.
    double Value(double x, std::size_t& hint) const;
    // The distance at time y: the first, where time stands still.
    double Inverse(double y) const;
    // When the car reached x and when it left: apart where it stood there (at knots within
    // tolerance of x, for a place found by another way than these knots), else both Value(x).
    std::pair<double, double> Stay(double x, double tolerance) const;
    // The interval holding time y, none beyond the knots.
    std::optional<std::size_t> Interval_At_Time(double y) const;
    bool Is_Gap(std::size_t interval) const { return kind_[interval] & Gap; }
    // The slope dt/dx at knot i, as limited: what the interpolation between knots uses.
    double Slope(std::size_t i) const { return m_[i]; }

  private:
    enum : std::uint8_t { Moving = 0, Stop = 1, Gap = 2, Arrival = 4, Departure = 8 };
    bool Core(std::size_t i) const { return kind_[i] == Moving; }
    double Secant(std::size_t i) const { return (Y(i + 1) - Y(i)) / (x_[i + 1] - x_[i]); }
    double Arrival_Slope(std::size_t i) const;
    double Departure_Slope(std::size_t i) const;
    double Left(std::size_t i) const;
    double Right(std::size_t i) const;
    double Interval_Value(std::size_t i, double x) const;
    double End_Slope(bool at_start) const;

    const TTrack_Point* records_ = nullptr;
    std::uint32_t start_ = 0;
    TBuffer<double> x_;
    std::vector<std::uint32_t> record_; // empty: knot i is record i
    std::vector<float> m_;              // float is ample: a slope's rounding moves time by nanoseconds
    std::vector<std::uint8_t> kind_;    // per interval
};

} // namespace trailscope
