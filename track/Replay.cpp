/*
 * Places the cars of a replay at a moment and converts between race time and distance along the
 * reference's line. Times passed in and out are seconds from a ghost's own race start, while
 * deltas and channels count from the start of their lap; the offsets worked out in the constructor
 * bridge the two. Conversions use the first delta there is, or else the reference's channels. At
 * and Trail first settle which time each car is to be shown at, then Place_At finds the spot
 * between its records.
 */
#include "Replay.h"

#include "Channels.h"
#include "Memory_Tools.h"

#include <algorithm>
#include <cmath>

namespace trailscope {

namespace {

double Race_Start(const TGhost_Race& race) {
    return race.Lap_Start(0);
}

// Seconds from the race start to the start of a lap (0: the race).
double Lap_Offset(const TGhost_Race& race, int lap) {
    return Seconds_Since(race.Lap_Start(lap), race.Lap_Start(0));
}

// Worked out in double, so that a record from before the start gives a negative time instead of
// wrapping round.
double Race_Time_Of(const TGhost_Race& race, std::uint32_t ghost_time) {
    return (double(ghost_time) - Race_Start(race)) * Ghost_Tick;
}

} // namespace

TReplay::TReplay(TReplay_Ghost reference, std::vector<TReplay_Other> others,
                 std::shared_ptr<const TChannels> reference_channels)
    : reference_(std::move(reference)), others_(std::move(others)), channels_(std::move(reference_channels)) {
    double first = 0, last = 0;
    bool any = false;
    // Looks at the first and last record only, which relies on the points being in order of time,
    // as do the searches in Place_At and Step.
    const auto span = [&](const TReplay_Ghost& ghost) {
        if (!ghost.Track || ghost.Track->Points.empty())
            return;
        const double a = Race_Time_Of(ghost.Race, ghost.Track->Points.front().Time),
                     b = Race_Time_Of(ghost.Race, ghost.Track->Points.back().Time);
        first = any ? std::min(first, a) : a;
        last = any ? std::max(last, b) : b;
        any = true;
    };
    span(reference_);
    for (const TReplay_Other& other : others_)
        span(other);
    // The range takes in the race start and any records before it: records from -3 to 90 s give -3
    // to 90, records from 2 to 90 s give 0 to 90. With no records at all, both ends are 0.
    start_ = std::min(0.0, first);
    end_ = std::max(start_, last);
    const TTime_Delta* line = Line_Delta();
    // If the lap compared begins 65 s into the race, distance 0 on its line belongs to race time
    // 65.
    reference_offset_ = line        ? Lap_Offset(reference_.Race, line->Reference_Lap)
                        : channels_ ? Lap_Offset(reference_.Race, channels_->Lap)
                                    : 0;
    // One entry for each other, 0 where there is no delta, so that k indexes both lists.
    for (const TReplay_Other& other : others_)
        other_offsets_.push_back(other.Delta ? Lap_Offset(other.Race, other.Delta->Other_Lap) : 0);
}

// Any delta's reference side is taken to describe the same lap, so the first one found serves for
// the whole replay.
const TTime_Delta* TReplay::Line_Delta() const {
    for (const TReplay_Other& other : others_)
        if (other.Delta)
            return other.Delta.get();
    return nullptr;
}

TReplay::TCar_Place TReplay::Place_At(const TReplay_Ghost& ghost, double time) const {
    if (!ghost.Track || ghost.Track->Points.empty())
        return {};
    const std::vector<TTrack_Point>& points = ghost.Track->Points;
    const double at = Race_Start(ghost.Race) + time / Ghost_Tick;
    // Finds the first record later than the moment; the one before it is then the last at or
    // before it, also where several share a time.
    const auto after = std::upper_bound(points.begin(), points.end(), at,
                                        [](double t, const TTrack_Point& p) { return t < p.Time; });
    // Before the first record and after the last the car stands where they put it.
    if (after == points.begin())
        return {true, {points.front().X(), points.front().Y()}, 0};
    const std::size_t i = static_cast<std::size_t>(after - points.begin()) - 1;
    const TTrack_Point& a = points[i];
    if (after == points.end() || after->Time == a.Time)
        return {true, {a.X(), a.Y()}, i};
    const TTrack_Point& b = *after;
    // Between records at ticks 1000 and 1100, tick 1025 gives u = 0.25, a quarter of the way along
    // the straight line between them.
    const double u = (at - a.Time) / (double(b.Time) - a.Time);
    return {true, {a.X() + (b.X() - a.X()) * u, a.Y() + (b.Y() - a.Y()) * u}, i};
}

// Gives nothing before the lap begins or after it ends, so that a car outside it is not pinned to
// an end of the line.
std::optional<double> TReplay::Reference_Distance(double time) const {
    const double local = time - reference_offset_;
    if (const TTime_Delta* line = Line_Delta()) {
        if (local < 0 || local > line->At(line->Length).Reference_Time)
            return std::nullopt;
        return line->Distance_At(local);
    }
    if (channels_ && channels_->Size() > 0) {
        if (local < 0 || local > channels_->At(channels_->Length).Time)
            return std::nullopt;
        return channels_->At_Time(local).Distance;
    }
    return std::nullopt;
}

// The way back from Reference_Distance, but with no range check here: the distance goes to the
// delta or channels as it is.
std::optional<double> TReplay::Time_At(double distance) const {
    if (const TTime_Delta* line = Line_Delta())
        return line->At(distance).Reference_Time + reference_offset_;
    if (channels_ && channels_->Size() > 0)
        return channels_->At(distance).Time + reference_offset_;
    return std::nullopt;
}

// The delta counts from the start of the other's own lap; the offset makes it that ghost's race
// time, as Place_At expects. k must be below the number of others.
std::optional<double> TReplay::Other_Time_At(std::size_t k, double distance) const {
    const TTime_Delta* delta = others_[k].Delta.get();
    if (!delta)
        return std::nullopt;
    return delta->At(distance).Other_Time + other_offsets_[k];
}

// Inverts Other_Time_At by search, since the delta is looked up by distance and not by the other's
// time.
std::optional<double> TReplay::Other_Distance(std::size_t k, double time) const {
    const TTime_Delta* delta = others_[k].Delta.get();
    if (!delta || delta->Sample_Count() < 2)
        return std::nullopt;
    const double local = time - other_offsets_[k];
    const std::size_t n = delta->Sample_Count();
    const auto other_time = [&](std::size_t i) { return delta->Sample(i).Other_Time; };
    if (local < other_time(0) || local > other_time(n - 1))
        return std::nullopt;
    // The samples around that moment, then the curve between them: the delta's times run on
    // with distance, so a secant from both ends closes in on it in a few steps.
    std::size_t lo = 0, hi = n - 1;
    // Keeps the time at lo at or before the moment and the time at hi at or after it, until the
    // two are neighbours.
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        (other_time(mid) <= local ? lo : hi) = mid;
    }
    double s0 = delta->Sample(lo).Distance, s1 = delta->Sample(hi).Distance;
    double t0 = other_time(lo), t1 = other_time(hi);
    for (int step = 0; step < 8 && s1 - s0 > 1e-9; ++step) {
        // Two ends at the same time would divide by zero below; the start of the stretch is the
        // answer then.
        if (t1 <= t0)
            break;
        // With 100 to 110 units spanning 10.0 to 10.4 s, a moment of 10.1 s tries 102.5. If the
        // curve reads 10.08 s there, that point becomes the new lower end and the next try lies
        // beyond it.
        const double s = std::clamp(s0 + (s1 - s0) * (local - t0) / (t1 - t0), s0, s1);
        const double t = delta->At(s).Other_Time;
        if (std::abs(t - local) < 1e-9)
            return s;
        (t < local ? s0 : s1) = s;
        (t < local ? t0 : t1) = t;
    }
    return t1 > t0 ? s0 + (s1 - s0) * (local - t0) / (t1 - t0) : s0;
}

// Car 0 is the reference and car k + 1 is the other k. A gap stays unset where no distance or
// delta gives one.
TReplay_Frame TReplay::At(double time, TReplay_Mode mode) const {
    TReplay_Frame frame;
    frame.Time = time;
    frame.Distance = Reference_Distance(time);
    const TCar_Place reference = Place_At(reference_, time);
    frame.Cars.push_back({reference.Shown, reference.Place, time, reference.Record, {}, {}});
    for (std::size_t k = 0; k < others_.size(); ++k) {
        TReplay_Car car;
        car.Race_Time = time;
        // Shows the other at the time it passed the reference's present distance: if the reference
        // is at 500 units after 20 s and the other got there after 20.4 s, it is drawn from its
        // records at 20.4 s. Without such a time it stays on the common clock.
        if (mode == TReplay_Mode::By_Place && frame.Distance)
            if (const std::optional<double> when = Other_Time_At(k, *frame.Distance)) {
                car.Race_Time = *when;
                car.Gap_Seconds = others_[k].Delta->At(*frame.Distance).Delta;
            }
        // Both cars share the clock here, so the gap is in distance: 500 against 480 gives 20,
        // positive with the reference ahead. The seconds are read where the other is, not where
        // the reference is.
        if (mode == TReplay_Mode::By_Time && frame.Distance)
            if (const std::optional<double> own = Other_Distance(k, time)) {
                car.Gap_Units = *frame.Distance - *own;
                car.Gap_Seconds = others_[k].Delta->At(*own).Delta;
            }
        const TCar_Place place = Place_At(others_[k], car.Race_Time);
        car.Shown = place.Shown;
        car.Place = place.Place;
        car.Record = place.Record;
        frame.Cars.push_back(car);
    }
    return frame;
}

std::vector<TPlane_Point> TReplay::Trail(std::size_t car, double time, TReplay_Mode mode, double span,
                                         int points) const {
    std::vector<TPlane_Point> trail;
    // Two points at least, as the spacing below divides by points - 1.
    if (car >= Car_Count() || points < 2)
        return trail;
    const TReplay_Ghost& ghost = car == 0 ? reference_ : others_[car - 1];
    trail.reserve(static_cast<std::size_t>(points));
    for (int i = points - 1; i >= 0; --i) {
        // Runs from oldest to newest: a span of 2 s in 5 points up to 10 s gives 8, 8.5, 9, 9.5
        // and 10. Moments before the replay's start are held at it, so the first places may
        // repeat.
        const double t = std::max(start_, time - span * i / (points - 1));
        double when = t;
        // Each past moment is converted on its own, by the same rule as in At, so that the trail
        // passes through the places where the car was shown.
        if (car > 0 && mode == TReplay_Mode::By_Place)
            if (const std::optional<double> distance = Reference_Distance(t))
                when = Other_Time_At(car - 1, *distance).value_or(t);
        const TCar_Place place = Place_At(ghost, when);
        if (place.Shown)
            trail.push_back(place.Place);
    }
    return trail;
}

// Gives the time of the reference's next record, or of the previous one when direction is 0 or
// less. At either end the time comes back unchanged, and records sharing a time count as one step.
double TReplay::Step(double time, int direction) const {
    if (!reference_.Track || reference_.Track->Points.empty())
        return time;
    const std::vector<TTrack_Point>& points = reference_.Track->Points;
    // A hair either side of the moment, so that a time on a record steps off it.
    const double at = Race_Start(reference_.Race) + time / Ghost_Tick;
    if (direction > 0) {
        const auto next = std::upper_bound(points.begin(), points.end(), at + 1e-6,
                                           [](double t, const TTrack_Point& p) { return t < p.Time; });
        return next == points.end() ? time : Race_Time_Of(reference_.Race, next->Time);
    }
    const auto next = std::lower_bound(points.begin(), points.end(), at - 1e-6,
                                       [](const TTrack_Point& p, double t) { return p.Time < t; });
    return next == points.begin() ? time : Race_Time_Of(reference_.Race, std::prev(next)->Time);
}

std::string Race_Clock_Text(double seconds) {
    // The tick count is unsigned, so the size is rounded here and the sign put back in front at
    // the end.
    const auto ticks = static_cast<std::uint64_t>(std::llround(std::abs(seconds) / Ghost_Tick));
    // What rounds to 0 on the clock is the start, with no sign.
    if (Shown_Hundredths(ticks) == 0)
        return "00' 00\" 00";
    return (seconds < 0 ? "-" : "") + Long_Time_To_String(ticks, false);
}

} // namespace trailscope
