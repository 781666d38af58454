/*
 * Holds what the track view shows and paints it: the reference's line, the compared ghosts, the
 * view's scale and centre, and the marks on top. Paint_Base draws the lines, legend and scale bar,
 * and Paint_Marks what changes with the pointer or the cars, so a caller can keep the base as an
 * image while Base_Key compares equal. Setters of tracks and slip colours therefore raise the
 * revision, while the public fields that the base uses are part of the key themselves. Screen
 * sizes are passed in by the caller, and View applies them to a copy of the view.
 */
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
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace trailscope {

using namespace track_picture;

TTrack_Layer Layer_Of(int lap, bool finished) {
    // Lap 0 stands for both ends of the race, told apart by the finished flag; for other laps the
    // flag is ignored. Laps above 3 share the last lap's layer, so lap 5 gives Lap3_Layer.
    if (lap == 0)
        return finished ? Finish_Layer : Grid_Layer;
    return static_cast<TTrack_Layer>(std::min<int>(lap, Lap3_Layer));
}

// Empty tracks instead of null, so Track() and Other() can be read before anything is set. Only
// the reference gets an index, as only its points are searched by Point_At.
TTrack_Picture::TTrack_Picture() : track_(Prepare_Track({}, true)), empty_(Prepare_Track({}, false)) {}

void TTrack_Picture::Set_Track(std::shared_ptr<const TPrepared_Track> track) {
    ++revision_;
    track_ = std::move(track);
    drawn_.Clear();
    // The hovered index belongs to the old track's points.
    Hovered.reset();
}

void TTrack_Picture::Set_Slip(std::shared_ptr<const TSlip_Colouring> slip) {
    slip_ = std::move(slip);
    ++revision_;
}

void TTrack_Picture::Set_Other(std::shared_ptr<const TPrepared_Track> track, QString label) {
    Clear_Other();
    Add_Other(std::move(track), std::move(label));
}

void TTrack_Picture::Clear_Other() {
    ++revision_;
    others_.clear();
}

std::size_t TTrack_Picture::Add_Other(std::shared_ptr<const TPrepared_Track> track, QString label) {
    ++revision_;
    // A null track becomes the empty one and still takes its place, so the indices and colours of
    // the others hold. The index returned shifts down when an earlier ghost is removed.
    others_.push_back({track ? std::move(track) : empty_, std::move(label), true, {}});
    return others_.size() - 1;
}

void TTrack_Picture::Set_Other_Track(std::size_t other, std::shared_ptr<const TPrepared_Track> track) {
    ++revision_;
    others_[other].Track = track ? std::move(track) : empty_;
    // The points kept for drawing were made from the track just replaced.
    others_[other].Drawn.Clear();
}

void TTrack_Picture::Remove_Other(std::size_t other) {
    ++revision_;
    others_.erase(others_.begin() + static_cast<std::ptrdiff_t>(other));
}

void TTrack_Picture::Show_Other(std::size_t other, bool shown) {
    ++revision_;
    others_[other].Shown = shown;
}

QString TTrack_Picture::Other_Labels() const {
    QStringList labels;
    for (const TOther_Line& other : others_)
        labels << (other.Shown ? other.Label : QString());
    return labels.join(QLatin1Char('\n'));
}

void TTrack_Picture::Fit(QSizeF size) {
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    bool any = false;
    std::vector<const TTrack*> tracks{&Track()};
    for (const TOther_Line& other : others_)
        if (other.Shown)
            tracks.push_back(&other.Track->Track);
    for (const TTrack* t : tracks) {
        if (t->Points.empty())
            continue;
        // The first track with points sets the box and later ones widen it; starting from the
        // zeros would pull the origin into every fit. With no points at all the box stays at zero.
        min_x = any ? std::min(min_x, t->Min_X) : t->Min_X;
        max_x = any ? std::max(max_x, t->Max_X) : t->Max_X;
        min_y = any ? std::min(min_y, t->Min_Y) : t->Min_Y;
        max_y = any ? std::max(max_y, t->Max_Y) : t->Max_Y;
        any = true;
    }
    // Fitted, the line leaves the legend a column of its own on the left (in as many columns as
    // the height needs) when that costs the line less than a third of its size: a map as wide as
    // the line is long spares it, so does a wide one of few rows.
    QFont font;
    font.setPixelSize(11);
    const double legend = Legend_Box(QFontMetricsF(font), size).Width + 8;
    const TBox box{min_x, max_x, min_y, max_y};
    view_.Set_Size(size.width(), size.height());
    // Three fits: at full width for the scale to compare with, beside the legend to see the cost,
    // then with the room decided.
    view_.Fit(box, Margin);
    const double whole = view_.Scale();
    view_.Set_Size(std::max(size.width() - legend, 1.0), size.height());
    view_.Fit(box, Margin);
    // With a full scale of 3, a scale of 2.4 beside the legend keeps the column, as it is at least
    // 2; a scale of 1.8 gives it up and the line may run under the legend.
    const double room = legend < size.width() && view_.Scale() >= 2.0 / 3 * whole ? legend : 0;
    view_.Set_Size(size.width() - room, size.height());
    view_.Fit(box, Margin);
    view_.Set_Size(size.width(), size.height());
    // The last fit centred the line in the narrower width. With 160 pixels of room in a width of
    // 800, half the room moves its centre from 400 to 480, the middle of what the legend leaves.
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
    // The current size is stored first, because the place under the pointer depends on it;
    // painting never writes the size back.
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
    // Tracks prepared without an index cannot be searched, so nothing is found.
    if (!track_->Index)
        return std::nullopt;
    const QPointF place = To_Ghost(size, screen);
    // Each point knows its lap, so its layer.
    const auto shown = [&](std::size_t i) {
        const TTrack_Point& p = Track().Points[i];
        return Shown[Layer_Of(p.Lap, p.Finished)];
    };
    const auto find = [&](const std::function<bool(std::size_t)>& accept) {
        // The reach is given in pixels but the index works in ghost units: 8 pixels at a scale of
        // 2 are 4 units.
        return track_->Index->Find(place.x(), place.y(), pixels / view_.Scale(), accept);
    };
    // Two searches: first among records in the preferred span, then among all shown. A record in
    // the span wins even over a nearer one outside it, as long as it is within reach.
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
    // The values follow the order of TBase_Key's members. Whatever else Paint_Base comes to depend
    // on must be added here or raise the revision, or a kept image would go stale.
    return {revision_, view_.Scale(), view_.Centre().X, view_.Centre().Y, size.width(), size.height(),
            Colouring, Shown,         Empty_Text,       Other_Labels()};
}

void TTrack_Picture::Paint_Marks(QPainter& painter, QSizeF size) const {
    if (Track().Points.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The index is checked because Hovered is a public field that can be set from outside.
    if (Hovered && *Hovered < Track().Points.size()) {
        const TTrack_Point& p = Track().Points[*Hovered];
        painter.setPen(QPen(Ink, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(To_Screen(size, p.X(), p.Y()), 5, 5);
    }
    Paint_Corner_Labels(painter, size);
    if (Cars) {
        // A thin line to each other shows which way it is off, the marks where each is.
        const QPointF reference = To_Screen(size, Cars->Reference.X, Cars->Reference.Y);
        // Drawn before the ring and the dots, so that these cover the ends of the lines.
        painter.setPen(QPen(Cursor, 1));
        for (const TPlane_Point& other : Cars->Others)
            painter.drawLine(reference, To_Screen(size, other.X, other.Y));
        // When only some of the ghosts have a place, Ghosts maps each back to its number among
        // those compared. The 1 added below skips colour 0, the reference's.
        const auto ghost = [&](std::size_t k) { return k < Cars->Ghosts.size() ? Cars->Ghosts[k] : k; };
        // A ring round the reference and a dot for each other: both show where they meet.
        painter.setBrush(Qt::NoBrush);
        // The paper ring is 5 wide under one of 2.5, which leaves a rim of 1.25 pixels on either
        // side to set it off from the line.
        painter.setPen(QPen(Paper, 5));
        painter.drawEllipse(reference, 8, 8);
        painter.setPen(QPen(Cursor, 2.5));
        painter.drawEllipse(reference, 8, 8);
        for (std::size_t k = 0; k < Cars->Others.size(); ++k) {
            painter.setPen(QPen(Paper, 1.5));
            painter.setBrush(Qt_Colour(Ghost_Colour(ghost(k) + 1)));
            painter.drawEllipse(To_Screen(size, Cars->Others[k].X, Cars->Others[k].Y), 4, 4);
        }
    }
    Paint_Replay(painter, size);
    painter.restore();
}

void TTrack_Picture::Paint_Corner_Labels(QPainter& painter, QSizeF size) const {
    // Each number a little outside its apex, with a halo of paper so that it reads over whatever
    // it lies on; those off the picture are left out.
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QRectF frame(QPointF(0, 0), size);
    for (const TCorner_Label& label : Corner_Labels) {
        const QPointF apex = To_Screen(size, label.At.X, label.At.Y);
        if (!frame.contains(apex))
            continue;
        // On the screen y grows downward.
        const QPointF outward(label.Outward.X, -label.Outward.Y);
        const QSizeF box(metrics.horizontalAdvance(label.Text), metrics.ascent());
        // The box's middle far enough out that its nearest corner stays clear of a thick line.
        const QPointF middle = apex + outward * (8 + std::abs(outward.x()) * box.width() / 2 +
                                                 std::abs(outward.y()) * box.height() / 2);
        QPainterPath path;
        // addText takes the left end of the baseline, hence half the width left of the middle and
        // half the height below it.
        path.addText(middle + QPointF(-box.width() / 2, box.height() / 2), font, label.Text);
        painter.setBrush(Qt::NoBrush);
        // The halo is stroked first and the text filled over it, which hides the inner half of the
        // stroke and keeps the letters their full weight.
        painter.setPen(QPen(Paper, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt_Colour(Corner_Text_Colour));
        painter.drawPath(path);
    }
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
    const auto paint_others = [&] {
        for (std::size_t k = 0; k < others_.size(); ++k)
            if (others_[k].Shown)
                Paint_Line(painter, size, k);
    };
    if (by_delta)
        paint_others();
    Paint_Line(painter, size, std::nullopt);
    if (!by_delta)
        paint_others();
    // The start marker, legend and scale bar come after every line, so none of the lines can cover
    // them.
    Paint_Start(painter, size);
    Paint_Legend(painter, size);
    Paint_Scale_Bar(painter, size);
    painter.restore();
}

} // namespace trailscope
