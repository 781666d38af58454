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
#include <QPainterPath>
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
    const std::vector<std::uint32_t>& kept = Drawn_Points(which, size);
    const QColor other_colour = other ? Qt_Colour(Ghost_Colour(*which + 1)) : Other_Colour;
    // What the picture shows, in ghost units, with a line's width to spare.
    const QPointF a = To_Ghost(size, {-Line_Width, -Line_Width});
    const QPointF b = To_Ghost(size, {size.width() + Line_Width, size.height() + Line_Width});
    const double left = a.x(), right = b.x(), top = a.y(), bottom = b.y();
    const auto visible = [&](const TTrack_Point& p) {
        return p.X() >= left && p.X() <= right && p.Y() >= bottom && p.Y() <= top;
    };
    const auto screen = [&](std::uint32_t i) {
        return To_Screen(size, track.Points[i].X(), track.Points[i].Y());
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
    std::vector<QPolygonF> uncertain;
    const bool by_speed = (!other && Colouring == TColouring::Speed) || by_delta;
    QPen pen(Ink,
             other      ? 1.5
             : by_delta ? Line_Width * 1.5
                        : Line_Width,
             Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (other)
        Set_Dash(pen, TDash::Compared);
    QPolygonF run;
    const auto flush = [&] {
        if (run.size() > 1)
            painter.drawPolyline(run);
        run.clear();
    };
    // The grid and the cool-down first, so that the race's line lies over them where they meet.
    for (const bool race : {false, true})
        for (const TTrack_Section& section : track.Sections) {
            if (!Is_Shown(section) || section.First == section.End || (section.Lap != 0) != race)
                continue;
            auto [first, end] = Kept_Range(kept, section);
            // The step from the section before belongs to this one, so that sections join.
            std::optional<std::uint32_t> last;
            if (section.First > 0 && first > 0)
                last = kept[first - 1];
            // A section that stays in one place is a dot, not a line of no length.
            const auto one_place = [&] {
                const TTrack_Point& p = track.Points[kept[first]];
                return std::all_of(kept.begin() + first, kept.begin() + end, [&](std::uint32_t k) {
                    return track.Points[k].X() == p.X() && track.Points[k].Y() == p.Y();
                });
            };
            if (!last && one_place()) {
                const TTrack_Point& p = track.Points[kept[first]];
                if (visible(p)) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(other ? other_colour
                                           : Sector_Colour(section.Lap == 0 ? 0 : section.Sector));
                    painter.drawEllipse(screen(kept[first]), 3, 3);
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
                    last = i;
                    continue;
                }
                const TTrack_Point& p = track.Points[*last];
                const TTrack_Point& q = track.Points[i];
                last = i;
                TPlane_Point shown_from{p.X(), p.Y()}, shown_to{q.X(), q.Y()};
                if (!Clip_Segment(shown_from, shown_to, box)) {
                    flush();
                    continue;
                }
                const QPointF from = To_Screen(size, shown_from.X, shown_from.Y),
                              to = To_Screen(size, shown_to.X, shown_to.Y);
                if (by_delta) {
                    const int step = slip_->Steps[i];
                    if (step == TSlip_Colouring::Uncertain) {
                        if (uncertain.empty() || uncertain.back().back() != from)
                            uncertain.push_back(QPolygonF{from});
                        uncertain.back() << to;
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
                if (shown_from.X != p.X() || shown_from.Y != p.Y())
                    flush();
                if (run.isEmpty())
                    run << from;
                run << to;
                if (shown_to.X != q.X() || shown_to.Y != q.Y())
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
        QPen dashed(Qt_Colour(Uncertain_Colour), Line_Width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        Set_Dash(dashed, Uncertain_Map_Dash);
        painter.setPen(dashed);
        for (const QPolygonF& run : uncertain)
            painter.drawPolyline(run);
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
