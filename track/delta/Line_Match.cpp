#include "Line_Match.h"

namespace trailscope {

TSegment_Grid::TSegment_Grid(const TReference_Path& path, double reach) : reach_(reach) {
    const std::size_t vertices = path.Vertex_Count;
    const auto place = [&](std::size_t v) { return path.Place(path.Vertex(v)); };
    double min_x = Infinity, max_x = -Infinity, min_y = Infinity, max_y = -Infinity;
    for (std::size_t v = 0; v < vertices; ++v) {
        const TVec p = place(v);
        min_x = std::min(min_x, p.X), max_x = std::max(max_x, p.X);
        min_y = std::min(min_y, p.Y), max_y = std::max(max_y, p.Y);
    }
    min_x_ = min_x, min_y_ = min_y;
    cell_ = std::max({reach, (max_x - min_x) / 1024, (max_y - min_y) / 1024, 1e-6});
    columns_ = static_cast<std::size_t>((max_x - min_x) / cell_) + 1;
    rows_ = static_cast<std::size_t>((max_y - min_y) / cell_) + 1;
    starts_.assign(columns_ * rows_ + 1, 0);
    // Twice: count, then fill. A segment spanning many cells (a jump) is kept aside.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uint32_t> filled;
        if (pass == 1) {
            for (std::size_t c = 1; c < starts_.size(); ++c)
                starts_[c] += starts_[c - 1];
            segments_.resize(starts_.back());
            filled.assign(starts_.begin(), starts_.end() - 1);
        }
        for (std::size_t g = 0; g + 1 < vertices; ++g) {
            const TVec a = place(g), b = place(g + 1);
            const std::size_t c0 = Column(std::min(a.X, b.X)), c1 = Column(std::max(a.X, b.X)),
                              r0 = Row(std::min(a.Y, b.Y)), r1 = Row(std::max(a.Y, b.Y));
            if ((c1 - c0 + 1) * (r1 - r0 + 1) > 64) {
                if (pass == 0)
                    long_.push_back(static_cast<std::uint32_t>(g));
                continue;
            }
            for (std::size_t r = r0; r <= r1; ++r)
                for (std::size_t c = c0; c <= c1; ++c) {
                    if (pass == 0)
                        ++starts_[r * columns_ + c + 1];
                    else
                        segments_[filled[r * columns_ + c]++] = static_cast<std::uint32_t>(g);
                }
        }
    }
}

TFoot TPath_Matcher::Foot(const TVec& q, std::size_t g, double fa, double fb) const {
    const TVec a = P(g), b = P(g + 1), ta = Tangent(g), tb = Tangent(g + 1);
    TVec foot;
    TFoot result{.Segment = g};
    if (g == 0 && fa < 0) { // before the line: along its first direction
        result.Progress = S(g) + fa;
        foot = a + ta * fa;
    } else if (g + 1 == last_ && fb >= 0) { // beyond it
        result.Progress = S(g + 1) + fb;
        foot = b + tb * fb;
    } else {
        const double u = fa < 0 ? 0 : fb >= 0 ? 1 : Root(q - a, b - a, ta, tb - ta, fa, fb);
        result.Progress = S(g) + u * (S(g + 1) - S(g));
        foot = Between(a, b, u);
    }
    result.Distance = Norm(q - foot);
    return result;
}

TFoot TPath_Matcher::Search_From(const TVec& q, std::size_t g, double lo, double hi) const {
    double fa = F(q, g), fb = F(q, g + 1);
    const std::size_t from = g;
    while (g + 1 < last_ && S(g + 1) <= hi && fb >= 0) {
        ++g;
        fa = fb;
        fb = F(q, g + 1);
    }
    const bool went_on = g != from; // then q lies beyond the plane at g: no way back
    while (!went_on && g > 0 && S(g) >= lo && fa < 0) {
        --g;
        fb = fa;
        fa = F(q, g);
    }
    return Foot(q, g, fa, fb);
}

TVec TPath_Matcher::Tangent(std::size_t v) const {
    for (const auto& [vertex, tangent] : tangents_)
        if (vertex == v)
            return tangent;
    TVec t;
    if (v == 0) {
        t = Unit(P(1) - P(0));
    } else {
        const TVec before = Unit(P(v) - P(v - 1));
        if (v == last_) {
            t = before;
        } else {
            const TVec after = Unit(P(v + 1) - P(v)), sum = before + after;
            const double length = Norm(sum);
            t = length > 1e-9 ? sum * (1 / length) : after;
        }
    }
    tangents_[next_tangent_] = {v, t};
    next_tangent_ ^= 1;
    return t;
}

double TPath_Matcher::Root(const TVec& e, const TVec& d, const TVec& ta, const TVec& turn, double fa,
                           double fb) {
    const double c1 = Dot(e, turn) - Dot(d, ta), c2 = -Dot(d, turn);
    double lo = 0, hi = 1, u = fa / (fa - fb);
    for (int iteration = 0; iteration < 50; ++iteration) {
        const double f = fa + u * (c1 + c2 * u);
        (f > 0 ? lo : hi) = u;
        const double slope = c1 + 2 * c2 * u;
        double next = slope != 0 ? u - f / slope : (lo + hi) / 2;
        if (!(next > lo && next < hi))
            next = (lo + hi) / 2;
        if (std::abs(next - u) < 1e-14)
            return next;
        u = next;
    }
    return u;
}

} // namespace trailscope
