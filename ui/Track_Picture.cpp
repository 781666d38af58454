#include "Track_Picture.h"

#include "Delta_Drawing.h"
#include "Drawing.h"
#include "Qt_Palette.h"
#include "Qt_Text.h"
#include "Viewport.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace trailscope {

namespace {

constexpr double Line_Width = 2;
constexpr int Speed_Steps = 32; // a colour a step: one drawLines call each
const QColor Other_Colour = Qt_Colour(Compared_Colour);
const QColor Cursor = Qt_Colour(Cursor_Colour);
const QColor Paper = Qt_Colour(Paper_Colour);
const QColor Ink = Qt_Colour(Ink_Colour);

// The sections' point ranges within a sorted list of kept indices.
std::pair<std::size_t, std::size_t> Kept_Range(const std::vector<std::uint32_t>& kept,
                                               const TTrack_Section& section) {
    const auto first = std::lower_bound(kept.begin(), kept.end(), section.First);
    const auto end = std::lower_bound(first, kept.end(), section.End);
    return {static_cast<std::size_t>(first - kept.begin()), static_cast<std::size_t>(end - kept.begin())};
}

} // namespace

TTrack_Layer Layer_Of(int lap, bool finished) {
    if (lap == 0)
        return finished ? Finish_Layer : Grid_Layer;
    return static_cast<TTrack_Layer>(std::min<int>(lap, Lap3_Layer));
}

TTrack_Picture::TTrack_Picture() : track_(Prepare_Track({}, true)), other_(Prepare_Track({}, false)) {}

void TTrack_Picture::Set_Track(std::shared_ptr<const TPrepared_Track> track) {
    ++revision_;
    track_ = std::move(track);
    drawn_[0].Clear();
    Hovered.reset();
}

void TTrack_Picture::Set_Slip(std::shared_ptr<const TSlip_Colouring> slip) {
    slip_ = std::move(slip);
    ++revision_;
}

void TTrack_Picture::Set_Other(std::shared_ptr<const TPrepared_Track> track, QString label) {
    ++revision_;
    other_ = std::move(track);
    other_label_ = std::move(label);
    has_other_ = true;
    drawn_[1].Clear();
}

void TTrack_Picture::Clear_Other() {
    ++revision_;
    other_ = Prepare_Track({}, false);
    other_label_.clear();
    has_other_ = false;
    drawn_[1].Clear();
}

void TTrack_Picture::Fit(QSizeF size) {
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    bool any = false;
    for (const TTrack* t : {&Track(), &Other()}) {
        if (t->Points.empty())
            continue;
        min_x = any ? std::min(min_x, t->Min_X) : t->Min_X;
        max_x = any ? std::max(max_x, t->Max_X) : t->Max_X;
        min_y = any ? std::min(min_y, t->Min_Y) : t->Min_Y;
        max_y = any ? std::max(max_y, t->Max_Y) : t->Max_Y;
        any = true;
    }
    // Fitted, the line leaves the legend a column of its own on the left, when the view is wide
    // enough to spare it.
    QFont font;
    font.setPixelSize(11);
    const double legend = Legend_Width(font) + 8;
    const double room = size.width() > 2.5 * legend ? legend : 0;
    view_.Set_Size(size.width() - room, size.height());
    view_.Fit({min_x, max_x, min_y, max_y}, Margin);
    view_.Set_Size(size.width(), size.height());
    view_.Pan(room / 2, 0);
}

void TTrack_Picture::Fit_Box(QSizeF size, const TBox& box) {
    view_.Set_Size(size.width(), size.height());
    view_.Fit(box, Margin);
}

TViewport TTrack_Picture::View(QSizeF size) const {
    // The view keeps its centre and scale; the picture's size is the one painted now.
    TViewport view = view_;
    view.Set_Size(size.width(), size.height());
    return view;
}

void TTrack_Picture::Zoom(QSizeF size, QPointF pointer, double factor) {
    view_ = View(size);
    view_.Zoom({pointer.x(), pointer.y()}, factor);
}

void TTrack_Picture::Pan(QPointF pixels) {
    view_.Pan(pixels.x(), pixels.y());
}

void TTrack_Picture::Step(QSizeF size, TView_Step step) {
    view_ = View(size);
    view_.Step(step);
}

QPointF TTrack_Picture::To_Screen(QSizeF size, double x, double y) const {
    const TPlane_Point at = View(size).To_Screen(x, y);
    return {at.X, at.Y};
}

QPointF TTrack_Picture::To_Ghost(QSizeF size, QPointF screen) const {
    const TPlane_Point at = View(size).To_Ghost({screen.x(), screen.y()});
    return {at.X, at.Y};
}

std::optional<std::size_t> TTrack_Picture::Point_At(QSizeF size, QPointF screen, double pixels) const {
    if (!track_->Index)
        return std::nullopt;
    const QPointF place = To_Ghost(size, screen);
    // Each point knows its lap, so its layer.
    const auto shown = [&](std::size_t i) {
        const TTrack_Point& p = Track().Points[i];
        return Shown[Layer_Of(p.Lap, p.Finished)];
    };
    const auto find = [&](const std::function<bool(std::size_t)>& accept) {
        return track_->Index->Find(place.x(), place.y(), pixels / view_.Scale(), accept);
    };
    if (Preferred_Times)
        if (const auto found = find([&](std::size_t i) {
                const double t = Track().Points[i].Time;
                return t >= Preferred_Times->From && t <= Preferred_Times->To && shown(i);
            }))
            return found;
    return find(shown);
}

void TTrack_Picture::Paint(QPainter& painter, QSizeF size) const {
    Paint_Base(painter, size);
    Paint_Marks(painter, size);
}

TTrack_Picture::TBase_Key TTrack_Picture::Base_Key(QSizeF size) const {
    return {revision_, view_.Scale(), view_.Centre().X, view_.Centre().Y, size.width(), size.height(),
            Colouring, Shown,         Empty_Text,       other_label_};
}

void TTrack_Picture::Paint_Marks(QPainter& painter, QSizeF size) const {
    if (Track().Points.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (Hovered && *Hovered < Track().Points.size()) {
        const TTrack_Point& p = Track().Points[*Hovered];
        painter.setPen(QPen(Ink, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(To_Screen(size, p.X(), p.Y()), 5, 5);
    }
    if (Cars) {
        // A thin line between them shows which way the other is off, the marks where each is.
        const QPointF reference = To_Screen(size, Cars->Reference.X, Cars->Reference.Y);
        const QPointF other = To_Screen(size, Cars->Other.X, Cars->Other.Y);
        painter.setPen(QPen(Cursor, 1));
        painter.drawLine(reference, other);
        // A ring round the reference and a dot for the other: both show where they meet.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Paper, 5));
        painter.drawEllipse(reference, 8, 8);
        painter.setPen(QPen(Cursor, 2.5));
        painter.drawEllipse(reference, 8, 8);
        painter.setPen(QPen(Paper, 1.5));
        painter.setBrush(Other_Colour);
        painter.drawEllipse(other, 4, 4);
    }
    painter.restore();
}

void TTrack_Picture::Paint_Base(QPainter& painter, QSizeF size) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), size), Paper);
    if (Track().Points.empty()) {
        painter.setPen(Qt_Colour(Quiet_Text_Colour));
        painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, Empty_Text);
        painter.restore();
        return;
    }
    // By slip the compared line goes under the coloured one, which is the point of the picture.
    const bool by_delta = Colouring == TColouring::Delta && slip_;
    if (has_other_ && by_delta)
        Paint_Line(painter, size, true);
    Paint_Line(painter, size, false);
    if (has_other_ && !by_delta)
        Paint_Line(painter, size, true);
    Paint_Start(painter, size);
    Paint_Legend(painter, size);
    Paint_Scale_Bar(painter, size);
    painter.restore();
}

void TTrack_Picture::Paint_Line(QPainter& painter, QSizeF size, bool other) const {
    const TTrack& track = other ? Other() : Track();
    const std::vector<std::uint32_t>& kept = Drawn_Points(other, size);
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
                    painter.setBrush(other ? Other_Colour
                                           : Sector_Colour(section.Lap == 0 ? 0 : section.Sector));
                    painter.drawEllipse(screen(kept[first]), 3, 3);
                }
                continue;
            }
            if (!by_speed) {
                pen.setColor(other ? Other_Colour : Sector_Colour(section.Lap == 0 ? 0 : section.Sector));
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

void TTrack_Picture::Paint_Start(QPainter& painter, QSizeF size) const {
    // The marker stands a dozen pixels long, so the direction is taken that far along.
    const std::optional<TStart_Marker> marker = Start_Marker(Track(), 12 / view_.Scale());
    if (!marker)
        return;
    const QPointF at = To_Screen(size, marker->At.X, marker->At.Y);
    // Off the picture, its marker is not drawn at all, however far off.
    if (!QRectF(QPointF(0, 0), size).adjusted(-24, -24, 24, 24).contains(at))
        return;
    // On the screen y grows downward.
    const QPointF forward(marker->Forward.X, -marker->Forward.Y);
    const QPointF across(-forward.y(), forward.x());

    painter.save();
    // A chequered bar across the line.
    for (int square = -2; square < 2; ++square) {
        for (int row = 0; row < 2; ++row) {
            const QPointF corner = at + across * (square * 4.0) + forward * (row * 4.0 - 4);
            QPolygonF cell{corner, corner + across * 4.0, corner + across * 4.0 + forward * 4.0,
                           corner + forward * 4.0};
            painter.setPen(Qt::NoPen);
            painter.setBrush((square + row) % 2 == 0 ? Ink : Paper);
            painter.drawPolygon(cell);
        }
    }
    painter.setPen(QPen(Ink, 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF{at - across * 8.0 - forward * 4.0, at + across * 8.0 - forward * 4.0,
                                  at + across * 8.0 + forward * 4.0, at - across * 8.0 + forward * 4.0});
    // The arrow beside the line, pointing the way the car goes.
    const QPointF base = at + across * 16.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Ink);
    painter.drawPolygon(QPolygonF{base + forward * 9.0, base - forward * 3.0 + across * 5.0,
                                  base - forward * 3.0 - across * 5.0});
    painter.restore();
}

std::vector<TTrack_Picture::TLegend_Row> TTrack_Picture::Legend_Rows() const {
    std::vector<TLegend_Row> rows;
    if (Colouring == TColouring::Sector)
        for (const TLegend_Entry& entry : Section_Legend_Entries(
                 Track(), [&](const TTrack_Section& section) { return Is_Shown(section); }))
            rows.push_back({Utf8_To_QString(entry.Text), Qt_Colour(entry.Style.Colour)});
    const bool by_delta = Colouring == TColouring::Delta && slip_;
    if (by_delta)
        rows.insert(rows.begin(),
                    {{QStringLiteral("Uncertain: off the line"), Qt_Colour(Uncertain_Colour), true},
                     {QStringLiteral("Outside the compared laps"), Sector_Colour(0)}});
    if (has_other_)
        rows.push_back({other_label_, Other_Colour, true});
    if (by_delta) {
        rows.push_back({QStringLiteral("The reference at the plot's cursor"), Cursor, false, true});
        rows.push_back({QStringLiteral("The other there"), Other_Colour, false, true});
    }
    return rows;
}

double TTrack_Picture::Legend_Width(const QFont& font) const {
    const QFontMetricsF metrics(font);
    double text_width =
        Colouring == TColouring::Speed || (Colouring == TColouring::Delta && slip_) ? 150.0 : 0.0;
    for (const TLegend_Row& row : Legend_Rows())
        text_width = std::max(text_width, metrics.horizontalAdvance(row.Text));
    return text_width > 0 ? Legend_Swatch + 3 * Legend_Gap + text_width : 0;
}

void TTrack_Picture::Paint_Legend(QPainter& painter, QSizeF size) const {
    using TEntry = TLegend_Row;
    const std::vector<TEntry> entries = Legend_Rows();

    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double line = metrics.height() + 2, swatch = Legend_Swatch, gap = Legend_Gap;
    double text_width = 0;
    for (const TEntry& entry : entries)
        text_width = std::max(text_width, metrics.horizontalAdvance(entry.Text));
    const bool by_delta = Colouring == TColouring::Delta && slip_;
    const double speed_height = Colouring == TColouring::Speed || by_delta ? 2 * line + 10 : 0;
    const double column_width = swatch + gap + std::max(text_width, speed_height > 0 ? 150.0 : 0.0);
    // Entries that do not fit the height go on in a further column.
    const int per_column =
        std::max(1, static_cast<int>((size.height() - 2 * gap - speed_height - 40) / line));
    const int columns =
        entries.empty() ? 1 : (static_cast<int>(entries.size()) + per_column - 1) / per_column;
    const double box_width = columns * (column_width + gap) + gap;
    const double box_height =
        speed_height + std::min<double>(per_column, static_cast<double>(entries.size())) * line + 2 * gap;
    if (entries.empty() && speed_height == 0)
        return;

    // Where it hides the least of the lines, top left when that is free, as the fitted line
    // leaves it.
    const TViewport view = View(size);
    std::vector<std::vector<TPlane_Point>> lines;
    for (const bool other : {false, true}) {
        if (other && !has_other_)
            continue;
        const TTrack& track = other ? Other() : Track();
        // Some thousands of points along the line tell where it runs well enough, and the
        // lines between them are followed: a redraw stays quick however many are drawn.
        const std::vector<std::uint32_t>& kept = Drawn_Points(other, size);
        const std::size_t stride = kept.size() / 16384 + 1;
        std::vector<TPlane_Point>& line = lines.emplace_back();
        line.reserve(kept.size() / stride + 2);
        for (std::size_t k = 0; k < kept.size(); k += stride)
            line.push_back(view.To_Screen(track.Points[kept[k]].X(), track.Points[kept[k]].Y()));
        if (!kept.empty() && (kept.size() - 1) % stride != 0)
            line.push_back(view.To_Screen(track.Points[kept.back()].X(), track.Points[kept.back()].Y()));
    }
    const TPlane_Point place = Legend_Place(lines, size.width(), size.height(), box_width, box_height, 8);
    const QPointF corner(place.X, place.Y);
    const double left = corner.x(), top = corner.y();
    painter.save();
    painter.setPen(QPen(Qt_Colour(Legend_Frame_Colour), 1));
    painter.setBrush(Qt_Colour(Legend_Fill));
    painter.drawRect(QRectF(left, top, box_width, box_height));
    double y = top + gap;
    if (Colouring == TColouring::Speed) {
        painter.setPen(Ink);
        painter.drawText(QPointF(left + gap, y + metrics.ascent()), QStringLiteral("Speed (units/s)"));
        y += line;
        const QRectF bar(left + gap, y, column_width, 8);
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        for (int i = 0; i <= 8; ++i)
            gradient.setColorAt(i / 8.0, Speed_Colour(i / 8.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRect(bar);
        y += 10;
        painter.setPen(Ink);
        painter.drawText(QPointF(bar.left(), y + metrics.ascent()),
                         QString::number(track_->Speed_Low, 'f', 1));
        const QString top = QString::number(track_->Speed_High, 'f', 1);
        painter.drawText(QPointF(bar.right() - metrics.horizontalAdvance(top), y + metrics.ascent()), top);
        y += line;
    } else if (by_delta) {
        // The symmetric scale in its steps: the other gains on the left, loses on the right.
        painter.setPen(Ink);
        painter.drawText(QPointF(left + gap, y + metrics.ascent()),
                         QStringLiteral("Slip rate (s per 100 units)"));
        y += line;
        const double cell = column_width / (2 * Slip_Steps + 1);
        painter.setPen(Qt::NoPen);
        for (int step = -Slip_Steps; step <= Slip_Steps; ++step) {
            painter.setBrush(Slip_Step_QColor(step, slip_->Scale));
            painter.drawRect(QRectF(left + gap + (step + Slip_Steps) * cell, y, cell + 0.3, 8));
        }
        y += 10;
        painter.setPen(Ink);
        const QString gains = Utf8_To_QString(Seconds_Delta_Text(-slip_->Scale)) + QStringLiteral(" gains");
        const QString loses = QStringLiteral("loses ") + Utf8_To_QString(Seconds_Delta_Text(slip_->Scale));
        painter.drawText(QPointF(left + gap, y + metrics.ascent()), gains);
        painter.drawText(
            QPointF(left + gap + column_width - metrics.horizontalAdvance(loses), y + metrics.ascent()),
            loses);
        y += line;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double x =
            left + gap + static_cast<double>(static_cast<int>(i) / per_column) * (column_width + gap);
        const double row_y = y + (static_cast<int>(i) % per_column) * line;
        const TEntry& entry = entries[i];
        if (entry.Dot) {
            const bool ring = entry.Colour == Cursor;
            painter.setPen(ring ? QPen(Cursor, 2) : QPen(Paper, 1));
            painter.setBrush(ring ? QBrush(Qt::NoBrush) : QBrush(entry.Colour));
            painter.drawEllipse(QPointF(x + swatch / 2, row_y + line / 2), ring ? 5.5 : 4, ring ? 5.5 : 4);
        } else {
            QPen pen(entry.Colour, entry.Dashed ? 1.5 : 3, Qt::SolidLine, Qt::FlatCap);
            if (entry.Dashed)
                Set_Dash(pen, TDash::Compared);
            painter.setPen(pen);
            painter.drawLine(QPointF(x, row_y + line / 2), QPointF(x + swatch, row_y + line / 2));
        }
        painter.setPen(Ink);
        painter.drawText(QPointF(x + swatch + gap, row_y + metrics.ascent() + 1), entry.Text);
    }
    painter.restore();
}

void TTrack_Picture::Paint_Scale_Bar(QPainter& painter, QSizeF size) const {
    const double length = Round_Length(120 / view_.Scale()); // within 120 pixels
    const double pixels = length * view_.Scale();
    const QPointF left(12, size.height() - 14);
    painter.save();
    painter.setPen(QPen(Ink, 1.5));
    painter.drawLine(left, left + QPointF(pixels, 0));
    painter.drawLine(left + QPointF(0, -4), left + QPointF(0, 4));
    painter.drawLine(left + QPointF(pixels, -4), left + QPointF(pixels, 4));
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(left + QPointF(0, -6), QString::number(length, 'g', 6) + QStringLiteral(" units"));
    painter.restore();
}

} // namespace trailscope
