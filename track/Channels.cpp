#include "Channels.h"

#include "Compared_Range.h"

#include <algorithm>

namespace trailscope {

namespace {

double Value_Of(float v) {
    return static_cast<double>(v);
}

double Linear(double a, double b, double u) {
    return a + (b - a) * u; // NaN in, NaN out: an absent end leaves the value absent
}

} // namespace

TChannels Compute_Channels(std::shared_ptr<const TTrack> track, const TGhost_Race& race, int lap,
                           const TChannel_Options& options) {
    Check_Records(*track, TDelta_Role::Reference);
    TChannels c;
    c.Lap = lap;
    c.path_ = Make_Reference_Path(*track, Compared_Range(race, lap, TDelta_Role::Reference));
    c.track_ = std::move(track);
    c.Length = c.path_.Length;
    const TReference_Path& path = c.path_;
    const std::size_t n = path.Count;
    const auto t = [&](std::size_t k) { return path.Time.Y(k); };
    const auto s = [&](std::size_t k) { return path.S(k); };

    // broken[i]: the intervals before record i that cannot be differentiated across (more than
    // Max_Interval seconds: the car was not followed; a jump: it was put elsewhere). in_doubt: the two
    // records of a step that moves in no time, one of whose times is a repeat of the other's (a clock that
    // did not tick). Their places stand, so the curvature uses them; their times do not, so the speed is
    // taken from the records around them and laid across them by distance.
    std::vector<std::uint32_t> broken(n, 0);
    std::vector<bool> in_doubt(n, false);
    for (std::size_t i = 1; i < n; ++i) {
        const double dt = t(i) - t(i - 1);
        broken[i] = broken[i - 1] +
                    (dt > options.Max_Interval || Is_Jump(*c.track_, path.Points[i - 1], path.Points[i]));
        if (dt == 0 && s(i) > s(i - 1))
            in_doubt[i - 1] = in_doubt[i] = true;
    }
    const auto next_sure = [&](std::size_t i) {
        while (i < n && in_doubt[i])
            ++i;
        return i;
    };

    c.values_.assign(n, {NAN, NAN, NAN});
    // Speed and acceleration at the records whose time is sure, from sure records around them.
    std::size_t j = next_sure(0), l = 0;
    for (std::size_t k = next_sure(0); k < n; k = next_sure(k + 1)) {
        auto& v = c.values_[k];
        for (std::size_t after = next_sure(j + 1); after < k && t(k) - t(after) >= options.Span;
             after = next_sure(after + 1))
            j = after;
        l = next_sure(std::max(l, k + 1));
        while (l < n && t(l) - t(k) < options.Span)
            l = next_sure(l + 1);
        if (j < k && t(k) - t(j) >= options.Span && l < n && broken[l] == broken[j]) {
            const double h0 = t(k) - t(j), h1 = t(l) - t(k);
            const double d0 = s(k) - s(j), d1 = s(l) - s(k);
            const double denominator = h0 * h1 * (h0 + h1);
            v.Speed = static_cast<float>((h0 * h0 * d1 + h1 * h1 * d0) / denominator);
            v.Long_Accel = static_cast<float>(2 * (h0 * d1 - h1 * d0) / denominator);
        }
    }
    // Across the records in doubt, straight by distance between the sure ones around them.
    for (std::size_t a = next_sure(0); a < n;) {
        const std::size_t b = next_sure(a + 1);
        if (b < n && b > a + 1 && broken[b] == broken[a]) {
            const auto& from = c.values_[a];
            const auto& to = c.values_[b];
            const double span = s(b) - s(a);
            for (std::size_t i = a + 1; i < b; ++i) {
                const double u = span > 0 ? (s(i) - s(a)) / span : 0;
                c.values_[i].Speed = static_cast<float>(Linear(from.Speed, to.Speed, u));
                c.values_[i].Long_Accel = static_cast<float>(Linear(from.Long_Accel, to.Long_Accel, u));
            }
        }
        a = b;
    }
    // Curvature from the places alone.
    std::size_t jc = 0, lc = 0;
    for (std::size_t k = 0; k < n; ++k) {
        auto& v = c.values_[k];
        while (jc + 1 < k && s(k) - s(jc + 1) >= options.Curvature_Span)
            ++jc;
        lc = std::max(lc, k + 1);
        while (lc < n && s(lc) - s(k) < options.Curvature_Span)
            ++lc;
        if (k > 0 && s(k) - s(jc) >= options.Curvature_Span && lc < n && broken[lc] == broken[jc]) {
            const TVec p0 = path.Place(jc), p1 = path.Place(k), p2 = path.Place(lc);
            const double ax = p1.X - p0.X, ay = p1.Y - p0.Y, bx = p2.X - p1.X, by = p2.Y - p1.Y;
            const double product = std::hypot(ax, ay) * std::hypot(bx, by) * std::hypot(ax + bx, ay + by);
            if (product > 0)
                v.Curvature = static_cast<float>(2 * (ax * by - ay * bx) / product);
        }
    }
    const double end = Seconds_Since(path.Range.End, path.Range.Start);
    c.first_ = 0;
    while (c.first_ < n && t(c.first_) < 0)
        ++c.first_;
    c.last_ = c.first_;
    while (c.last_ < n && t(c.last_) <= end)
        ++c.last_;
    return c;
}

TChannel_Sample TChannels::Record_Sample(std::size_t k) const {
    const TTrack_Point& p = path_.Points[k];
    TChannel_Sample sample{.Distance = path_.S(k),
                           .Time = path_.Time.Y(k),
                           .Speed = Value_Of(values_[k].Speed),
                           .Long_Accel = Value_Of(values_[k].Long_Accel),
                           .Curvature = Value_Of(values_[k].Curvature),
                           .X = p.X(),
                           .Y = p.Y(),
                           .Z = p.Z(),
                           .Lap = p.Lap,
                           .Sector = p.Sector,
                           .Record = static_cast<std::size_t>(path_.Points - track_->Points.data()) + k};
    sample.Lat_Accel = sample.Speed * sample.Speed * sample.Curvature;
    return sample;
}

namespace {

// a's channels moved toward b's by u; the rest stays a's.
TChannel_Sample Between_Samples(TChannel_Sample a, const TChannel_Sample& b, double u) {
    a.Speed = Linear(a.Speed, b.Speed, u);
    a.Long_Accel = Linear(a.Long_Accel, b.Long_Accel, u);
    a.Curvature = Linear(a.Curvature, b.Curvature, u);
    a.Lat_Accel = a.Speed * a.Speed * a.Curvature;
    return a;
}

} // namespace

TChannel_Sample TChannels::At(double distance) const {
    distance = std::clamp(distance, 0.0, Length);
    const std::size_t n = path_.Count;
    std::size_t k = Last_Not_Above(n, distance, [&](std::size_t i) { return path_.S(i); });
    k = k == n ? 0 : std::min(k, n - 2);
    const double span = path_.S(k + 1) - path_.S(k);
    TChannel_Sample sample =
        Between_Samples(Record_Sample(k), Record_Sample(k + 1),
                        span > 0 ? std::clamp((distance - path_.S(k)) / span, 0.0, 1.0) : 0);
    const TVec place = path_.Place_At(distance);
    sample.Distance = distance;
    // The ends are the headers' times exactly, not the curve's rounding of them.
    const double end = Seconds_Since(path_.Range.End, path_.Range.Start);
    sample.Time = distance == 0 ? 0 : distance == Length ? end : path_.Time.Value(distance);
    // The lap and sector of the place, not of the record before it (which may be the lap before).
    for (const TTiming_Line& line : path_.Range.Timing_Lines)
        if (line.Ends_Sector != 0 && Seconds_Since(line.Time, path_.Range.Start) >= sample.Time) {
            sample.Lap = line.Lap;
            sample.Sector = line.Ends_Sector;
            break;
        }
    sample.X = place.X;
    sample.Y = place.Y;
    sample.Z = place.Z;
    return sample;
}

TChannel_Sample TChannels::At_Time(double seconds) const {
    const std::size_t n = path_.Count;
    seconds = std::clamp(seconds, path_.Time.Y(0), path_.Time.Y(n - 1));
    std::size_t k = Last_Not_Above(n, seconds, [&](std::size_t i) { return path_.Time.Y(i); });
    k = k == n ? 0 : std::min(k, n - 2);
    const double t0 = path_.Time.Y(k), t1 = path_.Time.Y(k + 1);
    TChannel_Sample sample = Between_Samples(Record_Sample(k), Record_Sample(k + 1),
                                             t1 > t0 ? std::clamp((seconds - t0) / (t1 - t0), 0.0, 1.0) : 0);
    sample.Distance = path_.Time.Inverse(seconds);
    const TVec place = path_.Place_At(sample.Distance);
    sample.Time = seconds;
    sample.X = place.X;
    sample.Y = place.Y;
    sample.Z = place.Z;
    return sample;
}

} // namespace trailscope
