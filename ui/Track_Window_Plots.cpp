// The track view's plots and their cursor: the delta they read, the place pointed at on the map
// and the plots, a corner or a stretch shown in both.

#include "Application.h"
#include "Compare_Model.h"
#include "Delta_Drawing.h"
#include "Delta_Panel.h"
#include "Delta_Plot_View.h"
#include "Delta_Text.h"
#include "Flow_Layout.h"
#include "Ghost_File.h"
#include "Ghost_Layout.h"
#include "Memory_Tools.h"
#include "Mini_Sector_Model.h"
#include "Picture_File.h"
#include "Qt_Palette.h"
#include "Qt_Text.h"
#include "Replay_Panel.h"
#include "Trace_Panel.h"
#include "Trace_Plot_View.h"
#include "Track_Loader.h"
#include "Track_Window.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

namespace trailscope {

// Ties the map, the delta plot and the two trace plots to one measure, the distance along the
// reference. Start_Delta decides what they read: a delta over all compared ghosts once each has
// its track, otherwise the reference's own traces. The other methods make the same choice by
// asking Delta() first and Trace_Panel->Traces() second. Point_At and Show_Cars mark a single
// distance, while Show_Corner and Show_Stretch set a range on the plots, pass it to the picture as
// times and then fit the map to it.
void TTrack_Window::Start_Delta() {
    // Once every compared ghost is read: until then the reference's own traces, as without.
    const bool read = !others_.empty() && std::all_of(others_.begin(), others_.end(),
                                                      [](const TOther& o) { return o.Track != nullptr; });
    if (has_ghost_ && reference_track_ && read) {
        std::vector<TDelta_Panel::TCompared> compared;
        for (const TOther& other : others_)
            compared.push_back({other.Track, other.Race, other.Name, other.Shown});
        Delta_Panel->Set_Field(reference_track_, race_, std::move(compared));
        return;
    }
    Delta_Panel->Clear();
    // Until a delta is made, the reference's own traces: those shown with the delta where they are
    // of its race.
    if (!has_ghost_ || !reference_track_)
        Trace_Panel->Clear();
    else if (!Trace_Panel->Keep_Reference_Alone())
        Trace_Panel->Make_Alone(reference_track_, race_, file_name_.Leaf().Shown);
}

// Marks the place on the map and describes it in the information line. With neither a delta nor
// traces the line keeps its text.
void TTrack_Window::Point_At(double distance) {
    Show_Cars(distance);
    if (!Delta()) {
        const std::shared_ptr<const TPrepared_Traces>& traces = Trace_Panel->Traces();
        if (!traces)
            return;
        const TChannel_Sample at = traces->Reference->At(distance);
        Info_Line->setText(QStringLiteral("At %1 (Lap %2 · S%3): %4 units/s, %5 s into the race")
                               .arg(at.Distance, 0, 'f', 0)
                               .arg(at.Lap)
                               .arg(at.Sector)
                               .arg(Is_Absent(at.Speed) ? QStringLiteral("speed unknown")
                                                        : QString::number(at.Speed, 'f', 1))
                               .arg(at.Time, 0, 'f', 3));
        return;
    }
    const TDelta_Sample at = Delta()->Delta->At(distance);
    // The times count from each one's start of what is compared, not from the recording's
    // start as the records' own times on the map do: said so.
    Info_Line->setText(
        QStringLiteral("At %1 (Lap %2 · S%3): delta %4 s%5 · the reference %6 s into %8, the other %7 s")
            .arg(at.Distance, 0, 'f', 0)
            .arg(at.Lap)
            .arg(at.Sector)
            .arg(Utf8_To_QString(Seconds_Delta_Text(at.Delta)))
            .arg(at.Uncertain ? QStringLiteral(" (uncertain)") : QString())
            .arg(at.Reference_Time, 0, 'f', 3)
            .arg(at.Other_Time, 0, 'f', 3)
            .arg(Delta()->Delta->Reference_Lap == 0 ? QStringLiteral("the race")
                                                    : QStringLiteral("its lap")));
    // The others' deltas there too, each by its name.
    const auto& deltas = Delta_Panel->Deltas();
    // With a single delta there is nothing to tell apart, so no names are added.
    if (deltas.size() < 2)
        return;
    QString text = Info_Line->text() + QStringLiteral(" (%1)").arg(others_[Delta_Panel->Chosen_Other()].Name);
    // The chosen ghost is passed over, its delta being in the text already, as are hidden ghosts
    // and those without a delta. Name and delta go into one arg call, so a percent sign and digit
    // in a ghost's name are not filled in as a marker.
    for (std::size_t k = 0; k < deltas.size() && k < others_.size(); ++k)
        if (k != Delta_Panel->Chosen_Other() && others_[k].Shown && deltas[k])
            text += QStringLiteral(" · %1 %2 s")
                        .arg(others_[k].Name,
                             Utf8_To_QString(Seconds_Delta_Text(deltas[k]->Delta->At(distance).Delta)));
    Info_Line->setText(text);
}

// The plots that share one range and one cursor: whatever sets either goes through this list, so
// that they stay in step.
std::vector<TDistance_Plot_View*> TTrack_Window::Plots() const {
    return {Delta_Panel->Plot, Trace_Panel->Speed_Plot, Trace_Panel->Channel_Plot};
}

void TTrack_Window::Show_Cars(std::optional<double> distance) {
    const std::shared_ptr<const TPrepared_Traces>& traces = Trace_Panel->Traces();
    if ((!Delta() && !traces) || !distance) {
        // Clearing redraws the map only if marks were there, so repeated calls without a place
        // cost nothing.
        if (View->Picture.Cars) {
            View->Picture.Cars.reset();
            View->update();
        }
        return;
    }
    if (Delta()) {
        const TDelta_Sample at = Delta()->Delta->At(*distance);
        // The reference is placed by the delta Delta() gives, each other ghost by its own delta at
        // the same distance.
        TTrack_Picture::TCars cars{{at.Reference_Place[0], at.Reference_Place[1]}, {}, {}};
        const auto& deltas = Delta_Panel->Deltas();
        for (std::size_t k = 0; k < deltas.size(); ++k) {
            if ((k < others_.size() && !others_[k].Shown) || !deltas[k])
                continue;
            const TDelta_Sample theirs = deltas[k]->Delta->At(*distance);
            cars.Others.push_back({theirs.Other_Place[0], theirs.Other_Place[1]});
            // Keeps the ghost's place in the list beside its mark, since skipped ghosts would
            // shift the count: with ghost 0 hidden and ghost 1 shown there is one mark, and its
            // number is 1.
            cars.Ghosts.push_back(k);
        }
        View->Picture.Cars = std::move(cars);
    } else {
        const TChannel_Sample at = traces->Reference->At(*distance);
        View->Picture.Cars = TTrack_Picture::TCars{{at.X, at.Y}, {}};
    }
    View->update();
}

// An index that is negative or past the last corner is ignored, as is any index before the traces
// are made.
void TTrack_Window::Show_Corner(int index) {
    const std::shared_ptr<const TPrepared_Traces>& traces = Trace_Panel->Traces();
    if (!traces || index < 0 || static_cast<std::size_t>(index) >= traces->Corners.Corners.size())
        return;
    const TCorner& corner = traces->Corners.Corners[static_cast<std::size_t>(index)];
    // The corner with a little of the way in and out of it, the cursor pinned at its apex.
    const double room = std::max((corner.Exit - corner.Entry) * 0.5, 20.0);
    // Kept within the track. A corner from 100 to 180 gets 40 on each side and shows 60 to 220;
    // one from 100 to 120 gets the minimum of 20 and shows 80 to 140; one from 10 to 110 starts at
    // 0 instead of -40.
    const double from = std::max(0.0, corner.Entry - room), to = std::min(traces->Length, corner.Exit + room);
    for (TDistance_Plot_View* plot : Plots()) {
        plot->Set_Range(from, to);
        plot->Set_Cursor(corner.Apex);
        plot->Set_Pinned(true);
    }
    // Only after the loop, because it reads the range back from a plot.
    Prefer_Plot_Range();
    Fit_Map_To(from, to);
    Point_At(corner.Apex);
    // Takes an active replay to the apex as well; without one this does nothing.
    Jump_Replay(corner.Apex);
}

// The distance of the map point under the pointer, for a delta only: traces alone give none. The
// hovered index is checked against the present track's points before it is used.
std::optional<double> TTrack_Window::Hovered_Distance() const {
    const TTrack& track = View->Picture.Track();
    if (!Delta() || !View->Picture.Hovered || *View->Picture.Hovered >= track.Points.size())
        return std::nullopt;
    return Point_Distance(*Delta()->Delta, Delta()->Start, track.Points[*View->Picture.Hovered]);
}

// Unlike Show_Corner this leaves the cursor and the pin alone, and it needs a delta.
void TTrack_Window::Show_Stretch(double from, double to) {
    if (!Delta())
        return;
    for (TDistance_Plot_View* plot : Plots())
        plot->Set_Range(from, to);
    Prefer_Plot_Range();
    Fit_Map_To(from, to);
}

void TTrack_Window::Fit_Map_To(double from, double to) {
    const std::shared_ptr<const TPrepared_Traces>& traces = Trace_Panel->Traces();
    if (!Delta() && !traces)
        return;
    // The reference's records between the times it passed both ends, and the ends themselves.
    const auto place = [&](double distance) -> TPlane_Point {
        if (Delta()) {
            const TDelta_Sample at = Delta()->Delta->At(distance);
            return {at.Reference_Place[0], at.Reference_Place[1]};
        }
        const TChannel_Sample at = traces->Reference->At(distance);
        return {at.X, at.Y};
    };
    const TPlane_Point a = place(std::min(from, to)), b = place(std::max(from, to));
    // Starts from the two ends, so a stretch that falls between two records still has a box. The
    // ends may come in either order.
    TBox box{std::min(a.X, b.X), std::max(a.X, b.X), std::min(a.Y, b.Y), std::max(a.Y, b.Y)};
    const std::vector<TTrack_Point>& points = View->Picture.Track().Points;
    const auto [t_from, t_to] = Reference_Times(from, to);
    // Relies on the points being in order of time: the search finds the first record at or after
    // the start, and the loop stops at the first one past the end. With records at 100, 110, 120
    // and 130 and times from 105 to 122, those at 110 and 120 widen the box.
    auto i = std::lower_bound(points.begin(), points.end(), t_from,
                              [](const TTrack_Point& p, double t) { return p.Time < t; });
    for (; i != points.end() && i->Time <= t_to; ++i) {
        box.Min_X = std::min(box.Min_X, i->X()), box.Max_X = std::max(box.Max_X, i->X());
        box.Min_Y = std::min(box.Min_Y, i->Y()), box.Max_Y = std::max(box.Max_Y, i->Y());
    }
    View->Fit_Box(box);
}

// Turns two distances into the ghost's own times, the earlier distance first. Without a delta the
// traces must exist: this method does not check, its callers do.
std::pair<double, double> TTrack_Window::Reference_Times(double from, double to) const {
    // Without a delta the traces are the reference's over its race.
    const auto ghost_time = [&](double distance) {
        // The samples count seconds from the start of what they cover; divided by the tick's
        // length and added to that start they are in the unit of the points' Time. Were a tick
        // 0.01 s, 2.5 s would lie 250 after the start.
        if (!Delta())
            return static_cast<double>(race_.Lap_Start(0)) +
                   Trace_Panel->Traces()->Reference->At(distance).Time / Ghost_Tick;
        return static_cast<double>(Delta()->Start) + Delta()->Delta->At(distance).Reference_Time / Ghost_Tick;
    };
    return {ghost_time(std::min(from, to)), ghost_time(std::max(from, to))};
}

// Hands the picture the plots' range as a span of times, and takes the span away when there is
// nothing to convert distances with.
void TTrack_Window::Prefer_Plot_Range() {
    if (!Delta() && !Trace_Panel->Traces()) {
        View->Picture.Preferred_Times.reset();
        return;
    }
    // The plot read is one that has data: the delta's if there is a delta, else the speed plot.
    // The cast gives both branches one pointer type.
    const TDistance_Plot_View* plot =
        Delta() ? static_cast<TDistance_Plot_View*>(Delta_Panel->Plot) : Trace_Panel->Speed_Plot;
    const auto [from, to] = Reference_Times(plot->From(), plot->To());
    View->Picture.Preferred_Times = TTrack_Picture::TTime_Span{from, to};
}

} // namespace trailscope
