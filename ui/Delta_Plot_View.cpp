/*
 * Draws one or several time deltas against the distance along the reference, filling in the hooks
 * that TDistance_Plot_View calls for painting and for stepping the cursor. The first curve lives
 * in delta_, curve_ and ghost_, the others in extra_; the first alone gives the range's length,
 * the marks, the readout's text and the arrow keys' steps. Plot() merges them all onto one axis
 * and keeps the result until the range, the width or the data changes. Paint_Readout and
 * Next_Place read delta_ unchecked, relying on the base class to ask Has_Data first.
 */
#include "Delta_Plot_View.h"

#include "Delta_Drawing.h"
#include "Drawing.h"
#include "Qt_Palette.h"
#include "Qt_Text.h"
#include "Traces.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace trailscope {

namespace {

// Qt's default square cap would lengthen each dash by half the pen's width at both ends and eat
// into the gaps.
QPen Dashed(QColor colour, double width, const std::array<double, 2>& dash) {
    QPen pen(colour, width);
    Set_Dash(pen, dash);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

TDelta_Plot_View::TDelta_Plot_View(QWidget* parent) : TDistance_Plot_View(parent) {}

// A null delta drops any curve passed with it. Reset comes last: it forgets the plot and the image
// made of the old data, and takes the cursor and the pin away.
void TDelta_Plot_View::Set_Delta(std::shared_ptr<const TTime_Delta> delta,
                                 std::shared_ptr<const TDelta_Curve> curve) {
    delta_ = std::move(delta);
    // The member is tested, not the parameter, which has just been moved from.
    curve_ = !delta_ ? nullptr
             : curve ? std::move(curve)
                     : std::make_shared<const TDelta_Curve>(Delta_Curve(*delta_));
    ghost_ = 0;
    extra_.clear();
    Reset(delta_ ? delta_->Length : 1);
}

// Stands in for whatever was set before, and an empty list clears the plot. The cursor and the pin
// go in any case; only the zoom can survive.
void TDelta_Plot_View::Set_Deltas(std::vector<TCurve> curves) {
    if (curves.empty()) {
        Set_Delta(nullptr);
        return;
    }
    // The same range when the curves are of the same reference's line: hiding or adding a ghost
    // keeps the zoom.
    const bool keep = delta_ && delta_->Length == curves.front().Delta->Length;
    // Read before Reset, which gives the span its new length and with it a new range.
    const double from = From(), to = To();
    delta_ = curves.front().Delta;
    curve_ = curves.front().Curve;
    ghost_ = curves.front().Ghost;
    extra_.assign(curves.begin() + 1, curves.end());
    Reset(delta_->Length);
    if (keep)
        Set_Range(from, to);
}

void TDelta_Plot_View::Set_Note(const QString& note) {
    if (note == note_)
        return;
    note_ = note;
    Redraw();
}

QString TDelta_Plot_View::Note() const {
    return note_.isEmpty() ? tr("Compare with a second ghost to see the delta") : note_;
}

double TDelta_Plot_View::Y_Of(QSizeF size, double delta) const {
    return Y_In(size, Plot(size).Y, delta);
}

// The cache's key is the range and the number of columns: a widget 700 wide has an area of 700 -
// 58 - 14 = 628 pixels, so 628 columns. Forget_Plot sets plot_to_ to -1 to force a new plot. The
// reference returned is to the one cached plot, so a later call with another range or width
// changes what it shows.
const TPlot& TDelta_Plot_View::Plot(QSizeF size) const {
    // A column a pixel: Delta_Plot keeps each column's first, lowest, highest and last points.
    const auto columns = static_cast<std::size_t>(std::max(Plot_Area(size).width(), 1.0));
    if (delta_ && (plot_from_ != From() || plot_to_ != To() || plot_columns_ != columns)) {
        plot_ = Delta_Plot(*delta_, *curve_, From(), To(), columns);
        if (!extra_.empty()) {
            // One axis for every curve: the others' runs, their range too.
            for (TPlot_Run& run : plot_.Runs)
                run.Series = ghost_;
            // The axis must span all the curves: ranges of -0.2 to 0.5 and -0.1 to 1.2 give -0.2
            // to 1.2. The ticks are then made anew, as the first curve's were chosen for its own
            // range alone.
            double low = plot_.Y.Min, high = plot_.Y.Max;
            for (const TCurve& extra : extra_) {
                TPlot theirs = Delta_Plot(*extra.Delta, *extra.Curve, From(), To(), columns);
                for (TPlot_Run& run : theirs.Runs) {
                    run.Series = extra.Ghost;
                    plot_.Runs.push_back(std::move(run));
                }
                low = std::min(low, theirs.Y.Min);
                high = std::max(high, theirs.Y.Max);
            }
            plot_.Y.Min = low;
            plot_.Y.Max = high;
            plot_.Y.Ticks = Axis_Ticks(low, high, 6);
        }
        // The corners become part of the cached plot, which is why Set_Corners in the base class
        // has to forget it.
        Add_Corner_Bands(plot_, Corners());
        plot_from_ = From();
        plot_to_ = To();
        plot_columns_ = columns;
    } else if (!delta_) {
        plot_ = {};
    }
    return plot_;
}

void TDelta_Plot_View::Paint_Plot(QPainter& painter, QSizeF size) const {
    painter.save();
    const QRectF area = Plot_Area(size);
    const QFontMetricsF metrics(painter.font());
    // The note fills the whole size with paper first, because the widget is declared opaque and
    // the image it is painted into starts with undefined pixels.
    if (!delta_) {
        painter.fillRect(QRectF(QPointF(0, 0), size), Qt_Colour(Paper_Colour));
        painter.setPen(Qt_Colour(Plot_Mark_Colour));
        painter.drawText(QRectF(QPointF(0, 0), size).adjusted(8, 8, -8, -8),
                         Qt::AlignCenter | Qt::TextWordWrap, Note());
        painter.restore();
        return;
    }
    const TPlot& plot = Plot(size);
    const auto x_of = [&](double x) { return X_Of(size, x); };

    // Goes before the marks and the curves, since it begins by filling everything with paper.
    Paint_Axes(painter, size, plot,
               tr("Δ (s): the other's time minus the reference's at each place; above 0 the other is behind"),
               [](double tick, double step) { return Utf8_To_QString(Delta_Tick_Text(tick, step)); });

    // Sector lines with the headers' split delta, mini-sector ticks along the bottom.
    double label_end = -1e300;
    for (const TPlot_Mark& mark : plot.Marks) {
        const double x = x_of(mark.X);
        if (!mark.Major) {
            painter.setPen(QPen(Qt_Colour(Plot_Mark_Colour), 1));
            painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() - 6));
            continue;
        }
        painter.setPen(Dashed(Qt_Colour(Plot_Mark_Colour), 1, Timing_Line_Dash));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        const QString label = QString::fromStdString(mark.Label);
        const double w = metrics.horizontalAdvance(label);
        // A label near the right edge stands left of its line; one that would cover the last is
        // left out, the line says where the sector ends.
        const double left = x + 3 + w > area.right() ? x - 3 - w : x + 3;
        // With a label 40 wide at a line at 100, the text runs from 103 to 143; a next line at 140
        // would start its text at 143, short of 147, and stays without one. The second test drops
        // a label that was turned to the left and would run into the tick texts.
        if (left < label_end + 4 || left < area.left())
            continue;
        painter.setPen(Qt_Colour(Ink_Colour));
        painter.drawText(QPointF(left, area.top() + metrics.ascent() + 1), label);
        label_end = left + w;
    }

    // One curve in the plots' ink; several each in its ghost's colour, uncertain runs dashed in it.
    const bool several = !extra_.empty();
    Paint_Runs(painter, size, plot, [several](const TPlot_Run& run) {
        if (several) {
            // Series holds the ghost's place among the others, counted from 0, so the first of
            // them takes colour 1. Plot() sets it only when there are several curves, and only
            // then is it read here.
            QPen pen(Qt_Colour(Ghost_Colour(run.Series + 1)), Curve_Width);
            if (run.Uncertain)
                pen = Dashed(pen.color().lighter(140), Curve_Width, Uncertain_Plot_Dash);
            return pen;
        }
        return run.Uncertain ? Dashed(Qt_Colour(Uncertain_Colour), Curve_Width, Uncertain_Plot_Dash)
                             : QPen(Qt_Colour(Plot_Curve_Colour), Curve_Width);
    });
    painter.restore();
}

// Called with the cursor's line already drawn; the caller restores the painter. Y_Of goes through
// the merged axis, so each dot sits on its own curve.
void TDelta_Plot_View::Paint_Readout(QPainter& painter, QSizeF size, double distance) const {
    const double x = X_Of(size, distance);
    const TDelta_Sample at = delta_->At(distance);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt_Colour(Cursor_Colour), 1));
    painter.setBrush(Qt_Colour(Cursor_Colour));
    painter.drawEllipse(QPointF(x, Y_Of(size, at.Delta)), 3.5, 3.5);
    for (const TCurve& extra : extra_) {
        const TDelta_Sample theirs = extra.Delta->At(distance);
        // Without a finite delta at this place there is no height to put a dot at.
        if (!std::isfinite(theirs.Delta))
            continue;
        painter.setPen(QPen(Qt_Colour(Paper_Colour), 1));
        painter.setBrush(Qt_Colour(Ghost_Colour(extra.Ghost + 1)));
        painter.drawEllipse(QPointF(x, Y_Of(size, theirs.Delta)), 3.5, 3.5);
    }
    // What the line crosses: the place along the reference and the delta there.
    Paint_Label(painter, size, x,
                QString::asprintf("%.0f  ", at.Distance) +
                    QString::fromStdString(Seconds_Delta_Text(at.Delta)) +
                    (at.Uncertain ? tr(" s (uncertain)") : tr(" s")));
}

// A binary search for the first sample beyond from when going ahead, or the first at or beyond it
// when going back, where the sample before that one is the answer. With samples at 0, 5, 5 and 8
// and from at 5, ahead ends at index 3 and gives 8; back ends at index 1 and gives the sample
// before, 0.
std::optional<double> TDelta_Plot_View::Next_Place(double from, bool ahead) const {
    // The samples lie in order of distance; several at one place (a car standing) are one step.
    std::size_t low = 0, high = delta_->Sample_Count();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const double at = delta_->Sample(middle).Distance;
        if (ahead ? at <= from : at < from)
            low = middle + 1;
        else
            high = middle;
    }
    // Nothing lies that way, which also covers a delta without samples; the cursor then stays
    // where it is.
    if (ahead ? low == delta_->Sample_Count() : low == 0)
        return std::nullopt;
    return delta_->Sample(ahead ? low : low - 1).Distance;
}

} // namespace trailscope
