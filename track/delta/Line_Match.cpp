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
        double u = fa < 0 ? 0 : fb >= 0 ? 1 : Root(q - a, b - a, ta, tb - ta, fa, fb);
        if (u > 0 && u < 1)
            if (const auto knot = Knot(g)) {
                const auto [k, tk] = *knot;
                const TVec at = Between(a, b, k);
                const double fk = Dot(q - at, tk);
                u = fk >= 0 ? k + (1 - k) * Root(q - at, (b - a) * (1 - k), tk, tb - tk, fk, fb)
                            : k * Root(q - a, (b - a) * k, ta, tk - ta, fa, fk);
            }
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

namespace {

TVec Cross(const TVec& a, const TVec& b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

// x turned about the unit axis by the angle whose cosine and sine are given (x normal to it).
TVec Turned(const TVec& x, const TVec& axis, double cosine, double sine) {
    return x * cosine + Cross(axis, x) * sine;
}

// A side whose curvature changes by at most this share of its change across the vertex: steady.
constexpr double Steady_Share = 0.02;
// The mean leans off the tangent by about a quarter of the change of curvature times a step: a
// lean under this (radians) is left to it.
constexpr double Least_Lean = 0.015;
// The cosine of the sharpest turn between two steps around a vertex of a bend: 45 degrees.
constexpr double Sharpest_Turn = 0.7071;

} // namespace

const TPath_Matcher::TShape& TPath_Matcher::Keep_Shape(std::size_t v) const {
    auto& slot = shapes_[next_shape_];
    next_shape_ ^= 1;
    slot = {v, Make_Shape(v)};
    return slot.second;
}

TPath_Matcher::TShape TPath_Matcher::Make_Shape(std::size_t v) const {
    TShape shape;
    if (v == 0) {
        shape.Tangent = Unit(P(1) - P(0));
        return shape;
    }
    const TVec here = P(v), behind = P(v - 1);
    const double c_before = Norm(here - behind);
    const TVec before = c_before > 0 ? (here - behind) * (1 / c_before) : TVec{};
    if (v == last_) {
        shape.Tangent = before;
        return shape;
    }
    const TVec ahead = P(v + 1);
    const double c_after = Norm(ahead - here);
    const TVec after = c_after > 0 ? (ahead - here) * (1 / c_after) : TVec{}, sum = before + after;
    const double length = Norm(sum);
    shape.Tangent = length > 1e-9 ? sum * (1 / length) : after;
    if (v < 3 || v + 3 > last_ || !(c_before > 0 && c_after > 0))
        return shape;

    // Three places either side: the curvature at each of the five inner ones, signed about the
    // way the line turns around here. Most vertices are told apart by the two next places alone:
    // the curvature there cannot change enough for the mean to lean.
    std::array<TVec, 7> p;
    std::array<TVec, 6> e;
    std::array<double, 6> c;
    p[2] = behind, p[3] = here, p[4] = ahead;
    e[2] = before, e[3] = after, c[2] = c_before, c[3] = c_after;
    const auto step = [&](std::size_t k) {
        c[k] = Norm(p[k + 1] - p[k]);
        e[k] = c[k] > 0 ? (p[k + 1] - p[k]) * (1 / c[k]) : TVec{};
        return c[k] > 0;
    };
    p[1] = P(v - 2);
    p[5] = P(v + 2);
    if (!step(1) || !step(4))
        return shape;
    const double most_change =
        2 * Norm(Cross(e[1], e[2])) / (c[1] + c[2]) + 2 * Norm(Cross(e[3], e[4])) / (c[3] + c[4]);
    if (most_change * (c[2] + c[3]) / 8 < Least_Lean)
        return shape;
    p[0] = P(v - 3);
    p[6] = P(v + 3);
    if (!step(0) || !step(5))
        return shape;
    // A step turning by more than this is no bend a circle through three records describes.
    for (std::size_t k = 1; k < 6; ++k)
        if (Dot(e[k - 1], e[k]) < Sharpest_Turn)
            return shape;
    const TVec axis = Unit(Cross(e[1], e[2]) + Cross(e[2], e[3]) + Cross(e[3], e[4]));
    const auto curvature = [&](std::size_t j) {
        return Dot(Cross(e[j - 1], e[j]), axis) * (2 / (c[j - 1] + c[j]));
    };
    const double change_before = std::abs(curvature(2) - curvature(1)),
                 change_after = std::abs(curvature(5) - curvature(4)),
                 change_across = std::abs(curvature(4) - curvature(2));
    if (change_across * (c[2] + c[3]) / 8 < Least_Lean ||
        std::min(change_before, change_after) > Steady_Share * change_across)
        return shape;
    // The tangent here of the circle through the steady side's three places: the step next to
    // it turned by half its share of that circle.
    TVec t;
    if (change_before < change_after) {
        shape.Steady = -1;
        shape.Curvature = curvature(2);
        const TVec chord = Unit(p[3] - p[1]), first = Unit(p[2] - p[1]);
        t = Turned(before, axis, Dot(first, chord), Dot(Cross(first, chord), axis));
    } else {
        shape.Steady = 1;
        shape.Curvature = curvature(4);
        const TVec chord = Unit(p[3] - p[5]), last = Unit(p[4] - p[5]);
        t = Turned(after, axis, Dot(last, chord), Dot(Cross(last, chord), axis));
    }
    shape.Axis = axis;
    // Within the turn from the step before to the step after, in their plane, so that the planes
    // of neighbouring vertices meet no nearer the line than the mean's would.
    const TVec across = Cross(before, after);
    const double turn = std::atan2(Norm(across), Dot(before, after));
    const TVec normal = Unit(across);
    const double angle = std::clamp(std::atan2(Dot(Cross(before, t), normal), Dot(before, t)), 0.0, turn);
    t = Turned(before, normal, std::cos(angle), std::sin(angle));
    shape.Tangent = t;
    return shape;
}

std::optional<std::pair<double, TVec>> TPath_Matcher::Knot(std::size_t g) const {
    if (Shape(g).Steady != -1 || Shape(g + 1).Steady != 1)
        return std::nullopt;
    const TShape a = Shape(g), b = Shape(g + 1);
    // The turn over the segment at the curvature before for a share k of its length, then at the
    // one after, adds up to the turn from one end's tangent to the other's.
    const double c = Norm(P(g + 1) - P(g));
    const double after = Dot(a.Axis, b.Axis) < 0 ? -b.Curvature : b.Curvature;
    const TVec cross = Cross(a.Tangent, b.Tangent);
    const double turn = std::atan2(Dot(cross, a.Axis), Dot(a.Tangent, b.Tangent));
    if (!(std::abs(after - a.Curvature) * c > 1e-9))
        return std::nullopt;
    const double k = (after * c - turn) / ((after - a.Curvature) * c);
    if (!(k > 0 && k < 1))
        return std::nullopt;
    const double angle = a.Curvature * k * c;
    return std::pair(k, Unit(Turned(a.Tangent, a.Axis, std::cos(angle), std::sin(angle))));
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

std::optional<double> Share_Off_Path(const TReference_Path& line, const TTrack_Point* records,
                                     std::size_t count, double reach, double least) {
    // Enough places that a share shows within a few per cent, few enough to cost nothing.
    constexpr std::size_t Probes = 400;
    std::array<TVec, Probes> probe;
    double min_x = Infinity, max_x = -Infinity, min_y = Infinity, max_y = -Infinity;
    for (std::size_t k = 0; k < Probes; ++k) {
        probe[k] = line.Place_At(line.Length * (double(k) + 0.5) / double(Probes));
        min_x = std::min(min_x, probe[k].X), max_x = std::max(max_x, probe[k].X);
        min_y = std::min(min_y, probe[k].Y), max_y = std::max(max_y, probe[k].Y);
    }
    // The places in the cells of a plane grid, a step looking only at the cells it may reach.
    const double cell = std::max({reach, (max_x - min_x) / 64, (max_y - min_y) / 64, 1e-6});
    const std::size_t columns = static_cast<std::size_t>((max_x - min_x) / cell) + 1,
                      rows = static_cast<std::size_t>((max_y - min_y) / cell) + 1;
    const auto index = [&](double v, double min, std::size_t n) {
        const double i = std::floor((v - min) / cell);
        return i <= 0 ? std::size_t(0) : i >= double(n - 1) ? n - 1 : static_cast<std::size_t>(i);
    };
    std::vector<std::uint32_t> starts(columns * rows + 1, 0), in_cell(Probes);
    const auto cell_of = [&](const TVec& p) {
        return index(p.Y, min_y, rows) * columns + index(p.X, min_x, columns);
    };
    for (const TVec& p : probe)
        ++starts[cell_of(p) + 1];
    for (std::size_t c = 1; c < starts.size(); ++c)
        starts[c] += starts[c - 1];
    std::vector<std::uint32_t> filled(starts.begin(), starts.end() - 1);
    for (std::size_t k = 0; k < Probes; ++k)
        in_cell[filled[cell_of(probe[k])]++] = static_cast<std::uint32_t>(k);

    // A place is kept where the other comes near it and near a place beside it: along the line,
    // not only across it (a road crossing the line keeps none of it, as its match keeps none).
    // Once this many places are kept, the share off cannot be above least.
    const std::size_t enough = Probes - static_cast<std::size_t>(std::floor(least * double(Probes)));
    std::array<bool, Probes> near{}, kept{};
    std::size_t kept_count = 0;
    const auto keep = [&](std::size_t k) {
        if (!kept[k])
            kept[k] = true, ++kept_count;
    };
    // Each step from a record to the next (a lone record, a step of its own).
    for (std::size_t i = 0; i == 0 || i + 1 < count; ++i) {
        const TVec a = Place_Of(records[i]), b = i + 1 < count ? Place_Of(records[i + 1]) : a, d = b - a;
        const double x0 = std::min(a.X, b.X) - reach, x1 = std::max(a.X, b.X) + reach,
                     y0 = std::min(a.Y, b.Y) - reach, y1 = std::max(a.Y, b.Y) + reach;
        if (x1 < min_x || x0 > max_x || y1 < min_y || y0 > max_y)
            continue;
        const double length2 = Dot(d, d);
        for (std::size_t r = index(y0, min_y, rows), r1 = index(y1, min_y, rows); r <= r1; ++r)
            for (std::size_t c = index(x0, min_x, columns), c1 = index(x1, min_x, columns); c <= c1; ++c)
                for (std::uint32_t j = starts[r * columns + c]; j < starts[r * columns + c + 1]; ++j) {
                    const std::size_t k = in_cell[j];
                    if (near[k])
                        continue;
                    const TVec q = probe[k];
                    const double u = length2 > 0 ? std::clamp(Dot(q - a, d) / length2, 0.0, 1.0) : 0;
                    if (Norm(q - (a + d * u)) > reach)
                        continue;
                    near[k] = true;
                    for (const std::size_t side : {k - 1, k + 1})
                        if (side < Probes && near[side])
                            keep(side), keep(k);
                    if (kept_count >= enough)
                        return std::nullopt;
                }
    }
    const double share = double(Probes - kept_count) / double(Probes);
    return share > least ? std::optional(share) : std::nullopt;
}

} // namespace trailscope
