#pragma once

// What a delta keeps once made: the reference's line, the other matched onto it, the laps and
// sectors along the line, and the delta at each sample; read by TTime_Delta and by the losses.

#include "Delta.h"
#include "Other_Match.h"
#include "Reference_Path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace trailscope {

struct TSection_Start {
    double S = 0;
    int Lap = 0, Sector = 0;
};

// Matching a line onto itself leaves differences of 1e-16 s where there are none; a nanosecond
// is far below a tick of the ghost's clock, so anything smaller is no difference at all.
inline double Without_Noise(double delta) {
    return std::abs(delta) < 1e-9 ? 0 : delta;
}

struct TDelta_Model {
    std::shared_ptr<const TTrack> Reference_Track, Other_Track; // the records the line and the other use
    TGhost_Race Other_Race;                                     // for the other's channels, when asked
    TReference_Path Line;
    TMatched_Other Other;
    std::vector<TSection_Start> Sections;
    std::vector<TLap_Span> Laps;
    int Mini_Sectors = 1;
    double Slip_Smoothing = 1;
    // The samples: a knot of the line's curve, or a line (Timing_Line_Sample + its mark), or the start;
    // and Delta there.
    static constexpr std::uint32_t Timing_Line_Sample = 0x80000000u, Start_Sample = 0xFFFFFFFFu;
    std::vector<std::uint32_t> Sample_Of;
    std::vector<double> Sample_Delta;
    std::vector<float> Sample_Smoothed; // the smoothed slip rate, for colouring

    double Sample_S(std::size_t i) const {
        const std::uint32_t k = Sample_Of[i];
        return k == Start_Sample        ? 0
               : k & Timing_Line_Sample ? Line.Timing_Line_S[k & ~Timing_Line_Sample]
                                        : Line.S(k);
    }
    double Sample_Time(std::size_t i) const {
        const std::uint32_t k = Sample_Of[i];
        return k == Start_Sample ? 0
               : k & Timing_Line_Sample
                   ? Seconds_Since(Line.Range.Timing_Lines[k & ~Timing_Line_Sample].Time, Line.Range.Start)
                   : Line.Time.Y(k);
    }
    bool Is_Timing_Line_Sample(std::size_t i) const {
        return Sample_Of[i] != Start_Sample && (Sample_Of[i] & Timing_Line_Sample);
    }
    // The other's time at the reference's timing line k by its own header; none where it has no
    // such line.
    std::optional<double> Other_Time_At_Line(std::size_t k) const {
        if (!Other.Timing_Line_Of[k])
            return std::nullopt;
        return Seconds_Since(Other.Range.Timing_Lines[*Other.Timing_Line_Of[k]].Time, Other.Range.Start);
    }
    // At a line both have, the header's time itself rather than a sum that rounds.
    double Sample_Other_Time(std::size_t i) const {
        if (Is_Timing_Line_Sample(i))
            if (const auto t = Other_Time_At_Line(Sample_Of[i] & ~Timing_Line_Sample))
                return *t;
        return Sample_Time(i) + Sample_Delta[i];
    }
    // The sample at exactly s: a line's where there is one, else the last (at a stop, the leaving).
    std::optional<std::size_t> Sample_At(double s) const {
        const std::size_t n = Sample_Of.size();
        const std::size_t j = Last_Not_Above(n, s, [&](std::size_t i) { return Sample_S(i); });
        if (j == n || Sample_S(j) != s)
            return std::nullopt;
        for (std::size_t i = j + 1; i-- > 0 && Sample_S(i) == s;)
            if (Is_Timing_Line_Sample(i))
                return i;
        return j;
    }
    // The reference's record at a time since the compared start, or the last before it, numbered
    // in its whole ghost.
    std::size_t Record_At(double t) const {
        const std::size_t k = Last_Not_Above(Line.Count, t, [&](std::size_t i) { return Line.Time.Y(i); });
        return static_cast<std::size_t>(Line.Points - Reference_Track->Points.data()) +
               (k == Line.Count ? 0 : k);
    }
    const TSection_Start& Section_At(double s) const {
        const auto it = std::upper_bound(Sections.begin(), Sections.end(), s,
                                         [](double v, const TSection_Start& a) { return v < a.S; });
        return it == Sections.begin() ? Sections.front() : *(it - 1);
    }
    const TLap_Span& Lap_At(double s) const {
        for (const TLap_Span& l : Laps)
            if (s < l.To)
                return l;
        return Laps.back();
    }
    int Mini_Sector_At(double s) const {
        const TLap_Span& l = Lap_At(s);
        const double piece = (l.To - l.From) / Mini_Sectors;
        const int i = piece > 0 ? static_cast<int>(std::floor((s - l.From) / piece)) + 1 : 1;
        return std::clamp(i, 1, Mini_Sectors);
    }
    // Delta along s, linear between samples (at a distance of several, the last).
    double Delta_Between_Samples(double s) const {
        const std::size_t n = Sample_Of.size();
        const std::size_t j = Last_Not_Above(n, s, [&](std::size_t i) { return Sample_S(i); });
        if (j == n)
            return Sample_Delta.front();
        if (j + 1 == n)
            return Sample_Delta.back();
        const double a = Sample_S(j), b = Sample_S(j + 1);
        return Sample_Delta[j] + (Sample_Delta[j + 1] - Sample_Delta[j]) * (s - a) / (b - a);
    }
    // dDelta/ds at sample i from the samples at the distances before and after its own.
    double Slip_Rate(std::size_t i) const {
        const std::size_t n = Sample_Of.size();
        const double s = Sample_S(i);
        std::size_t a = i, b = i;
        while (a > 0 && Sample_S(a) == s)
            --a;
        while (b + 1 < n && Sample_S(b) == s)
            ++b;
        const double sa = Sample_S(a), sb = Sample_S(b);
        return sb > sa ? 100 * (Sample_Delta[b] - Sample_Delta[a]) / (sb - sa) : 0;
    }
    // The rise of Delta across the smoothing window over its width.
    double Smoothed_Slip(double s) const {
        const double a = std::max(0.0, s - Slip_Smoothing / 2),
                     b = std::min(Line.Length, s + Slip_Smoothing / 2);
        return b > a ? 100 * (Delta_Between_Samples(b) - Delta_Between_Samples(a)) / (b - a) : 0;
    }
    // The same at every sample, walking the window's ends along.
    void Smooth() {
        const std::size_t n = Sample_Of.size();
        Sample_Smoothed.resize(n);
        std::size_t lo = 0, hi = 0;
        const auto delta_at = [&](double s, std::size_t& j) {
            while (j + 1 < n && Sample_S(j + 1) <= s)
                ++j;
            if (j + 1 == n || Sample_S(j) > s)
                return Sample_Delta[j];
            const double a = Sample_S(j), b = Sample_S(j + 1);
            return Sample_Delta[j] + (Sample_Delta[j + 1] - Sample_Delta[j]) * (s - a) / (b - a);
        };
        for (std::size_t i = 0; i < n; ++i) {
            const double s = Sample_S(i);
            const double a = std::max(0.0, s - Slip_Smoothing / 2),
                         b = std::min(Line.Length, s + Slip_Smoothing / 2);
            const double da = delta_at(a, lo), db = delta_at(b, hi);
            Sample_Smoothed[i] = static_cast<float>(b > a ? 100 * (db - da) / (b - a) : 0);
        }
    }
};

// The reference's laps and sectors along its distance, into model.Sections and model.Laps.
void Lay_Out(TDelta_Model& model);

} // namespace trailscope
