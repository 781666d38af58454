#pragma once

// Courses for the generator's closed-form runs: straights, arcs and easements, with the place
// and heading known in closed form on straights and arcs and by quadrature on easements.

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ghostgen {

// A course of straights, arcs and easements between them (curvature turning linearly, as a car's
// line does: a jump of curvature would be no place any car drives), open (going on straight
// beyond its ends) or a loop. Its heading is known in closed form everywhere, its place in
// closed form on straights and arcs and by quadrature on easements.
struct TPiece {
    double Length = 0, Curvature_From = 0, Curvature_To = 0;
};
inline TPiece Straight(double length) {
    return {length, 0, 0};
}
// A bend of radius r turning by turn (+ left), easing in and out over ease units.
inline std::vector<TPiece> Bend(double r, double turn, double ease) {
    const double k = std::copysign(1 / r, turn);
    return {{ease, 0, k}, {(std::abs(turn) - ease / r) * r, k, k}, {ease, k, 0}};
}

// An arc of radius r turning by turn (+ left) with no easement: its ends are exact places.
inline TPiece Arc(double r, double turn) {
    const double k = std::copysign(1 / r, turn);
    return {std::abs(turn) * r, k, k};
}

class TCourse {
  public:
    struct TPose {
        double X = 0, Y = 0, Heading = 0;
    };

    TCourse(TPose start, std::vector<TPiece> pieces, bool loop, std::function<double(double)> height)
        : pieces_(std::move(pieces)), loop_(loop), height_(std::move(height)) {
        TPose pose = start;
        for (const TPiece& piece : pieces_) {
            starts_.push_back({length_, pose});
            pose = Along(pose, piece, piece.Length);
            length_ += piece.Length;
        }
        end_ = pose;
        turn_ = end_.Heading - start.Heading;
        if (loop_ && std::hypot(end_.X - start.X, end_.Y - start.Y) > 1e-6)
            throw std::logic_error("a loop course that does not close");
    }
    double Length() const { return length_; }
    TPose Pose(double p) const {
        double laps = 0;
        if (loop_) {
            laps = std::floor(p / length_);
            p -= laps * length_;
        } else if (p < 0) {
            return Along(starts_[0].second, Straight(1), p);
        } else if (p >= length_) {
            return Along(end_, Straight(1), p - length_);
        }
        std::size_t i = pieces_.size() - 1;
        while (i > 0 && starts_[i].first > p)
            --i;
        TPose pose = Along(starts_[i].second, pieces_[i], p - starts_[i].first);
        pose.Heading += laps * turn_;
        return pose;
    }
    // p along the middle, w to its left.
    std::array<double, 3> Place(double p, double w = 0) const {
        const TPose pose = Pose(p);
        return {pose.X - w * std::sin(pose.Heading), pose.Y + w * std::cos(pose.Heading), height_(p)};
    }
    // The length of the line w to the left of the middle, from the start to p: p minus w times
    // the turn so far.
    double Offset_Length(double p, double w) const {
        return p - w * (Pose(p).Heading - starts_[0].second.Heading);
    }
    double Piece_Start(std::size_t i) const { return starts_[i].first; }

    static TPose Along(const TPose& from, const TPiece& piece, double t) {
        const double k0 = piece.Curvature_From,
                     dk = (piece.Curvature_To - piece.Curvature_From) / piece.Length;
        const auto heading = [&](double u) { return from.Heading + k0 * u + dk * u * u / 2; };
        if (dk == 0 && k0 == 0)
            return {from.X + t * std::cos(from.Heading), from.Y + t * std::sin(from.Heading), from.Heading};
        if (dk == 0) {
            const double h = heading(t);
            return {from.X + (std::sin(h) - std::sin(from.Heading)) / k0,
                    from.Y - (std::cos(h) - std::cos(from.Heading)) / k0, h};
        }
        // Gauss-Legendre, eight points on each unit or less of the way.
        static constexpr std::array<double, 4> nodes = {0.1834346424956498, 0.5255324099163290,
                                                        0.7966664774136267, 0.9602898564975363};
        static constexpr std::array<double, 4> weights = {0.3626837833783620, 0.3137066458778873,
                                                          0.2223810344533745, 0.1012285362903763};
        const int parts = std::max(1, static_cast<int>(std::ceil(std::abs(t))));
        const double h = t / parts;
        double x = from.X, y = from.Y;
        for (int part = 0; part < parts; ++part) {
            const double mid = (part + 0.5) * h;
            for (std::size_t j = 0; j < 4; ++j)
                for (const double side : {-1.0, 1.0}) {
                    const double a = heading(mid + side * nodes[j] * h / 2);
                    x += weights[j] * h / 2 * std::cos(a);
                    y += weights[j] * h / 2 * std::sin(a);
                }
        }
        return {x, y, heading(t)};
    }

  private:
    std::vector<TPiece> pieces_;
    std::vector<std::pair<double, TPose>> starts_;
    TPose end_;
    double length_ = 0, turn_ = 0;
    bool loop_;
    std::function<double(double)> height_;
};

inline std::function<double(double)> Level(double z) {
    return [z](double) { return z; };
}

inline std::vector<TPiece> Join(std::initializer_list<std::vector<TPiece>> parts) {
    std::vector<TPiece> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace ghostgen
