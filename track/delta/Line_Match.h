#pragma once

// Where a place of the other ghost meets the reference's line: a search on along the line from
// the last match, and a lookup over the whole line through a grid of its segments.

#include "Reference_Path.h"
#include "Vector3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace trailscope {

// The line's segments in the cells of a plane grid, for a lookup over the whole line.
class TSegment_Grid {
  public:
    // Over the vertices 0 to Vertex_Count - 1 of the path.
    TSegment_Grid(const TReference_Path& path, double reach);

    // Visits every segment that may lie within reach of q (some more than once).
    template <class Visit> void For_Near(const TVec& q, Visit&& visit) const {
        for (const std::uint32_t g : long_)
            visit(g);
        if (q.X < min_x_ - reach_ || q.Y < min_y_ - reach_ ||
            q.X > min_x_ + double(columns_) * cell_ + reach_ || q.Y > min_y_ + double(rows_) * cell_ + reach_)
            return;
        const std::size_t c0 = Column(q.X - reach_), c1 = Column(q.X + reach_), r0 = Row(q.Y - reach_),
                          r1 = Row(q.Y + reach_);
        for (std::size_t r = r0; r <= r1; ++r)
            for (std::size_t c = c0; c <= c1; ++c) {
                const std::size_t cell = r * columns_ + c;
                for (std::uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k)
                    visit(segments_[k]);
            }
    }

  private:
    std::size_t Column(double x) const { return Index(x, min_x_, columns_); }
    std::size_t Row(double y) const { return Index(y, min_y_, rows_); }
    std::size_t Index(double v, double min, std::size_t count) const {
        const double i = std::floor((v - min) / cell_);
        return i <= 0 ? 0 : i >= double(count - 1) ? count - 1 : static_cast<std::size_t>(i);
    }
    double reach_, cell_ = 1, min_x_ = 0, min_y_ = 0;
    std::size_t columns_ = 1, rows_ = 1;
    std::vector<std::uint32_t> starts_, segments_, long_;
};

struct TFoot {
    double Progress = 0, Distance = Infinity;
    std::size_t Segment = 0;
};

// Where a place meets the line. The foot on a segment is where the place lies in the plane
// normal to the tangent turned linearly from one end's to the other's: continuous from segment
// to segment, and for a line beside a bend it maps place for place as a circle's radius does.
// The tangent at a vertex is the mean of the directions to its neighbours, except where the
// curvature holds steady on one side and changes on the other (a straight meeting an arc): there
// it is the tangent of the circle through the steady side's places, which the mean would lean
// half a step's turn off. A segment between such a vertex and one steady on the far side holds
// the change of curvature: its tangent turns at the one curvature, then at the other.
class TPath_Matcher {
  public:
    TPath_Matcher(const TReference_Path& line, double reach)
        : line_(line), reach_(reach), last_(line.Vertex_Count - 1) {}

    std::size_t Segment_At(double s) const {
        const std::size_t v = Last_Not_Above(last_ + 1, s, [&](std::size_t i) { return S(i); });
        return v > last_ ? 0 : std::min(v, last_ - 1);
    }

    TFoot Foot(const TVec& q, std::size_t g) const { return Foot(q, g, F(q, g), F(q, g + 1)); }
    // fa, fb: where q lies beyond the planes at the segment's ends.
    TFoot Foot(const TVec& q, std::size_t g, double fa, double fb) const;

    // On from segment g to the foot nearest along the line, within [lo, hi] of progress.
    TFoot Search_From(const TVec& q, std::size_t g, double lo, double hi) const;

    // Over the whole line: the places within reach whose progress lies in [lo, hi], the one with
    // the least key(progress).
    template <class Key>
    std::optional<TFoot> Reacquire(const TVec& q, double lo, double hi, Key&& key) const {
        if (!grid_)
            grid_ = std::make_unique<TSegment_Grid>(line_, reach_);
        std::optional<TFoot> best;
        double best_key = Infinity;
        grid_->For_Near(q, [&](std::uint32_t g) {
            const TVec a = P(g), d = P(g + 1) - a;
            const double length2 = Dot(d, d);
            const double u = length2 > 0 ? std::clamp(Dot(q - a, d) / length2, 0.0, 1.0) : 0;
            const double distance = Norm(q - (a + d * u));
            const double progress = S(g) + u * (S(g + 1) - S(g));
            if (distance > reach_ || progress < lo || progress > hi)
                return;
            const double k = key(progress);
            if (k < best_key) {
                best_key = k;
                best = TFoot{progress, distance, g};
            }
        });
        return best;
    }

  private:
    // A vertex's tangent; Steady: -1 where the curvature holds on the side before it (and changes
    // after), +1 the other way, 0 neither; then Curvature is that side's, about Axis.
    struct TShape {
        TVec Tangent, Axis;
        double Curvature = 0;
        int Steady = 0;
    };
    TVec P(std::size_t v) const { return line_.Place(line_.Vertex(v)); }
    double S(std::size_t v) const { return line_.S(line_.Vertex(v)); }
    // Matches in a row ask for the same few vertices: the last two are kept.
    const TShape& Shape(std::size_t v) const {
        for (const auto& [vertex, shape] : shapes_)
            if (vertex == v)
                return shape;
        return Keep_Shape(v);
    }
    const TShape& Keep_Shape(std::size_t v) const;
    TShape Make_Shape(std::size_t v) const;
    TVec Tangent(std::size_t v) const { return Shape(v).Tangent; }
    // Where in segment g the curvature changes (a share of its length) and the tangent there.
    std::optional<std::pair<double, TVec>> Knot(std::size_t g) const;
    double F(const TVec& q, std::size_t v) const { return Dot(q - P(v), Tangent(v)); }

    // f(u) = (e - u d) . (ta + u turn), from f(0) >= 0 to f(1) < 0.
    static double Root(const TVec& e, const TVec& d, const TVec& ta, const TVec& turn, double fa, double fb);

    const TReference_Path& line_;
    double reach_;
    std::size_t last_; // the last vertex
    mutable std::unique_ptr<TSegment_Grid> grid_;
    mutable std::array<std::pair<std::size_t, TShape>, 2> shapes_{{{SIZE_MAX, {}}, {SIZE_MAX, {}}}};
    mutable std::size_t next_shape_ = 0;
};

// Of places spread evenly along the line, the share that the records (at least one) keep off: no
// step between them comes within reach of the place and of a place beside it. None, as soon as
// the share cannot be above least. One pass over the records at most and no match: what a ghost
// of another track shows before it is matched.
std::optional<double> Share_Off_Path(const TReference_Path& line, const TTrack_Point* records,
                                     std::size_t count, double reach, double least);

} // namespace trailscope
