// The track picture's line: by sector, by speed or by the compared ghost's slip, the compared
// line dashed, only what the view shows.

#include "Track_Picture.h"

#include "Delta_Drawing.h"
#include "Drawing.h"
#include "Qt_Palette.h"
#include "Qt_Text.h"
#include "Track_Picture_Style.h"
#include "Viewport.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace trailscope {

using namespace track_picture;

namespace {

// The sections' point ranges within a sorted list of kept indices.
std::pair<std::size_t, std::size_t> Kept_Range(const std::vector<std::uint32_t>& kept,
                                               const TTrack_Section& section) {
    const auto first = std::lower_bound(kept.begin(), kept.end(), section.First);
    const auto end = std::lower_bound(first, kept.end(), section.End);
    return {static_cast<std::size_t>(first - kept.begin()), static_cast<std::size_t>(end - kept.begin())};
}

} // namespace

void TTrack_Picture::Paint_Line(QPainter& painter, QSizeF size, std::optional<std::size_t> which) const {
    const bool other = which.has_value();
    const TTrack& track = other ? Other(*which) : Track();
    const TDrawn_Line& drawn = Drawn_Points(which, size);
    const std::vector<std::uint32_t>& kept = drawn.Index;
    const QColor other_colour = other ? Qt_Colour(Ghost_Colour(*which + 1)) : Other_Colour;
    // What the picture shows, in ghost units, with a line's width to spare.
    const QPointF a = To_Ghost(size, {-Line_Width, -Line_Width});
    const QPointF b = To_Ghost(size, {size.width() + Line_Width, size.height() + Line_Width});
    const double left = a.x(), right = b.x(), top = a.y(), bottom = b.y();
    const auto visible = [&](const TPlane_Point& p) {
        return p.X >= left && p.X <= right && p.Y >= bottom && p.Y <= top;
    };
    // Cut to the picture before the painter sees a step: it works through a line by its length.
    const TBox box{.Min_X = left, .Max_X = right, .Min_Y = bottom, .Max_Y = top};

    std::array<QList<QLineF>, Speed_Steps> steps;
    const bool by_delta =
        !other && Colouring == TColouring::Delta && slip_ && slip_->Steps.size() == track.Points.size();
    // By slip: a list of lines a step, the grid's grey outside the compared laps, and the
    // uncertain stretches as runs, so that their dashes carry on from one record to the next.
    std::array<QList<QLineF>, 2 * Slip_Steps + 2> slip_steps;
    constexpr std::size_t Outside_List = 2 * Slip_Steps + 1;
    std::vector<std::vector<TPlane_Point>> uncertain;
    const bool by_speed = (!other && Colouring == TColouring::Speed) || by_delta;
    // Coloured step by step, each step is a line of its own: the painter strokes plain lines with
    // square caps itself, where it outlines round ones, at about a microsecond each.
    QPen pen(Ink,
             other      ? Compared_Line_Width
             : by_delta ? Line_Width * 1.5
                        : Line_Width,
             Qt::SolidLine, by_speed ? Qt::SquareCap : Qt::RoundCap, Qt::RoundJoin);
    if (other)
        Set_Dash(pen, TDash::Compared);
    QPolygonF run;
    const auto flush = [&] {
        // A dashed line whole, so that its dashes carry on from one step to the next; a solid one
        // in pieces: the painter's outline of a polyline costs more than the sum of its pieces'.
        const qsizetype piece = other ? run.size() : 64;
        for (qsizetype k = 0; k + 1 < run.size(); k += piece)
            painter.drawPolyline(run.constData() + k, static_cast<int>(std::min(piece + 1, run.size() - k)));
        run.clear();
    };
    // The grid and the cool-down first, so that the race's line lies over them where they meet.
    for (const bool race : {false, true})
        for (const TTrack_Section& section : track.Sections) {
            if (!Is_Shown(section) || section.First == section.End || (section.Lap != 0) != race)
                continue;
            auto [first, end] = Kept_Range(kept, section);
            // The step from the section before belongs to this one, so that sections join: last
            // is the place in the drawn line of the step's start.
            std::optional<std::size_t> last;
            if (section.First > 0 && first > 0)
                last = first - 1;
            // A section that stays in one place is a dot, not a line of no length.
            const auto one_place = [&] {
                return std::all_of(drawn.Place.begin() + first, drawn.Place.begin() + end,
                                   [&](const TPlane_Point& p) { return p == drawn.Place[first]; });
            };
            if (!last && one_place()) {
                const TPlane_Point& p = drawn.Place[first];
                if (visible(p)) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(other ? other_colour
                                           : Sector_Colour(section.Lap == 0 ? 0 : section.Sector));
                    painter.drawEllipse(To_Screen(size, p.X, p.Y), 3, 3);
                }
                continue;
            }
            if (!by_speed) {
                pen.setColor(other ? other_colour : Sector_Colour(section.Lap == 0 ? 0 : section.Sector));
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
            }
            for (std::size_t k = first; k < end; ++k) {
                const std::uint32_t i = kept[k];
                if (!last) {
                    last = k;
                    continue;
                }
                const TPlane_Point& p = drawn.Place[*last];
                const TPlane_Point& q = drawn.Place[k];
                last = k;
                TPlane_Point shown_from = p, shown_to = q;
                if (!Clip_Segment(shown_from, shown_to, box)) {
                    flush();
                    continue;
                }
                const QPointF from = To_Screen(size, shown_from.X, shown_from.Y),
                              to = To_Screen(size, shown_to.X, shown_to.Y);
                if (by_delta) {
                    const int step = slip_->Steps[i];
                    if (step == TSlip_Colouring::Uncertain) {
                        const TPlane_Point start{from.x(), from.y()};
                        if (uncertain.empty() || uncertain.back().back() != start)
                            uncertain.push_back({start});
                        uncertain.back().push_back({to.x(), to.y()});
                    } else if (step == TSlip_Colouring::Outside) {
                        slip_steps[Outside_List].append(QLineF(from, to));
                    } else {
                        slip_steps[static_cast<std::size_t>(step + Slip_Steps)].append(QLineF(from, to));
                    }
                    continue;
                }
                if (by_speed) {
                    if (const double speed = Point_Speed(track, i); speed >= 0) {
                        const double f =
                            (speed - track_->Speed_Low) / (track_->Speed_High - track_->Speed_Low);
                        const int step =
                            std::clamp(static_cast<int>(f * (Speed_Steps - 1) + 0.5), 0, Speed_Steps - 1);
                        steps[step].append(QLineF(from, to));
                    }
                    continue;
                }
                // A run goes on only through the points themselves, not through where a step was cut.
                if (shown_from != p)
                    flush();
                if (run.isEmpty())
                    run << from;
                run << to;
                if (shown_to != q)
                    flush();
            }
            flush();
        }
    if (by_delta) {
        painter.setBrush(Qt::NoBrush);
        // The grey first: the compared laps lie over the others where they meet.
        pen.setColor(Sector_Colour(0));
        painter.setPen(pen);
        painter.drawLines(slip_steps[Outside_List]);
        for (int step = -Slip_Steps; step <= Slip_Steps; ++step) {
            const QList<QLineF>& lines = slip_steps[static_cast<std::size_t>(step + Slip_Steps)];
            if (lines.isEmpty())
                continue;
            pen.setColor(Slip_Step_QColor(step, slip_->Scale));
            painter.setPen(pen);
            painter.drawLines(lines);
        }
        painter.setPen(QPen(Qt_Colour(Uncertain_Colour), Line_Width, Qt::SolidLine, Qt::FlatCap));
        QList<QLineF> dashes;
        for (const std::vector<TPlane_Point>& run : uncertain)
            Dash_Line(run, Uncertain_Map_Dash[0], Uncertain_Map_Dash[1],
                      [&](TPlane_Point from, TPlane_Point to) {
                          dashes.append(QLineF(from.X, from.Y, to.X, to.Y));
                      });
        painter.drawLines(dashes);
        return;
    }
    if (by_speed) {
        painter.setBrush(Qt::NoBrush);
        for (int step = 0; step < Speed_Steps; ++step) {
            if (steps[step].isEmpty())
                continue;
            pen.setColor(Speed_Colour(double(step) / (Speed_Steps - 1)));
            painter.setPen(pen);
            painter.drawLines(steps[step]);
        }
    }
}

} // namespace trailscope
