/*
 * Draws one channel of several ghosts' traces over the distance range that the base view holds.
 * Plot turns the shared traces into curves, a value axis and corner bands and keeps the result, so
 * that painting, Y_Of and the readout work from the same plot. The setters change the state and
 * ask for a redraw. Without traces Paint_Plot shows a text only; the braking marks, the readout
 * and the cursor's steps need traces to be set.
 */
#include "Trace_Plot_View.h"

#include "Drawing.h"
#include "Qt_Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace trailscope {

namespace {

// As many decimals as the ticks' step needs.
QString Value_Tick_Text(double tick, double step) {
    // A step of 0.02 gives -log10 = 1.7, so two decimals. The 1e-9 keeps an exact power of ten
    // from rounding up: 0.1 must give one decimal even if its logarithm comes out a hair above 1.
    const int decimals =
        step >= 1 ? 0 : std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 1, 6);
    return QString::number(tick, 'f', decimals);
}

} // namespace

TTrace_Plot_View::TTrace_Plot_View(TTrace_Channel channel, QWidget* parent)
    : TDistance_Plot_View(parent), channel_(channel) {}

void TTrace_Plot_View::Set_Traces(std::shared_ptr<const TPrepared_Traces> traces) {
    traces_ = std::move(traces);
    // Without traces the length is 1, so the range is never empty.
    Reset(traces_ ? traces_->Length : 1);
}

void TTrace_Plot_View::Set_Hidden(std::vector<bool> hidden) {
    if (hidden == hidden_)
        return;
    hidden_ = std::move(hidden);
    // Plot does not compare the hidden flags, and it has removed the hidden curves from what it
    // keeps; without this a ghost shown again would stay missing.
    Forget_Plot();
    Redraw();
}

void TTrace_Plot_View::Set_Channel(TTrace_Channel channel) {
    if (channel == channel_)
        return;
    channel_ = channel;
    Redraw();
}

void TTrace_Plot_View::Set_Empty_Text(const QString& text) {
    empty_text_ = text;
    Redraw();
}

const TPlot& TTrace_Plot_View::Plot(QSizeF size) const {
    const auto columns = static_cast<std::size_t>(std::max(Plot_Area(size).width(), 1.0));
    // Remade only when the range or the whole number of pixel columns differs. The reference
    // returned is to the kept plot, so a call with another size changes what an earlier caller
    // holds.
    if (traces_ && (plot_from_ != From() || plot_to_ != To() || plot_columns_ != columns)) {
        plot_ = Trace_Plot(traces_->Traces, channel_, From(), To(), columns);
        // Removed after Trace_Plot has seen all the traces, so the value axis does not jump when a
        // ghost is hidden.
        std::erase_if(plot_.Runs, [&](const TPlot_Run& run) { return Hidden(run.Series); });
        Add_Corner_Bands(plot_, Corners());
        plot_from_ = From();
        plot_to_ = To();
        plot_columns_ = columns;
    } else if (!traces_) {
        plot_ = {};
    }
    return plot_;
}

double TTrace_Plot_View::Y_Of(QSizeF size, double value) const {
    return Y_In(size, Plot(size).Y, value);
}

void TTrace_Plot_View::Paint_Plot(QPainter& painter, QSizeF size) const {
    painter.save();
    if (!traces_) {
        painter.fillRect(QRectF(QPointF(0, 0), size), Qt_Colour(Paper_Colour));
        painter.setPen(Qt_Colour(Plot_Mark_Colour));
        painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, empty_text_);
        painter.restore();
        return;
    }
    const TPlot& plot = Plot(size);
    Paint_Axes(painter, size, plot, QString::fromStdString(plot.Y.Label), Value_Tick_Text);
    // The reference's last, over the others: theirs are read against it.
    Paint_Runs(
        painter, size, plot,
        [](const TPlot_Run& run) { return QPen(Qt_Colour(Ghost_Colour(run.Series)), Curve_Width); }, true);
    // The marks sit at speed values, which mean nothing on another channel's axis.
    if (channel_ == TTrace_Channel::Speed)
        Paint_Braking(painter, size);
    painter.restore();
}

void TTrace_Plot_View::Paint_Braking(QPainter& painter, QSizeF size) const {
    // On each ghost's speed, where it lifted (a ring) and where it began to brake (a triangle
    // pointing down), in its colour: the corner table's points, seen on the curves they are read from.
    const QRectF area = Plot_Area(size);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto mark = [&](std::size_t g, const std::optional<double>& at, bool braking) {
        if (!at || *at < From() || *at > To())
            return;
        const double value = Trace_Value_At(traces_->Traces[g], TTrace_Channel::Speed, *at);
        if (std::isnan(value))
            return;
        // Held inside the plot area, so that a speed beyond the axis still leaves its mark at the
        // edge.
        const QPointF p(X_Of(size, *at), std::clamp(Y_Of(size, value), area.top(), area.bottom()));
        painter.setPen(QPen(Qt_Colour(Ghost_Colour(g)), 1.5));
        if (braking) {
            painter.setBrush(Qt_Colour(Ghost_Colour(g)));
            painter.drawPolygon(QPolygonF({p + QPointF(-4.5, -9), p + QPointF(4.5, -9), p}));
        } else {
            painter.setBrush(Qt::NoBrush);
            // The centre lies 6 pixels above the curve and the radius is 3.5, so the ring clears
            // the point by 2.5; the triangle's tip touches it.
            painter.drawEllipse(p - QPointF(0, 6), 3.5, 3.5);
        }
    };
    const TCorner_Table& table = traces_->Corners;
    for (std::size_t g = 0; g < table.Runs.size() && g < traces_->Traces.size(); ++g)
        if (!Hidden(g))
            for (const TCorner_Run& run : table.Runs[g]) {
                mark(g, run.Lift_Point, false);
                mark(g, run.Braking_Point, true);
            }
}

void TTrace_Plot_View::Paint_Readout(QPainter& painter, QSizeF size, double distance) const {
    const double x = X_Of(size, distance);
    const TPlot& plot = Plot(size);
    // The readout formats with a tenth of this step, so it can be finer than the ticks: ticks 5
    // apart give one decimal, ticks 20 apart none.
    const double step = plot.Y.Ticks.size() > 1 ? plot.Y.Ticks[1] - plot.Y.Ticks[0] : 1;
    QString text = QString::asprintf("%.0f ", distance);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each ghost's value where the line crosses its curve, in its colour, and all of them in the
    // label in the same order.
    for (std::size_t g = 0; g < traces_->Traces.size(); ++g) {
        if (Hidden(g))
            continue;
        const double value = Trace_Value_At(traces_->Traces[g], channel_, distance);
        text += g == 0 ? QStringLiteral(" ") : QStringLiteral(" / ");
        if (std::isnan(value)) {
            // A ghost without a value here keeps its place in the label, so the values after it
            // can still be told apart by order.
            text += QStringLiteral("–");
            continue;
        }
        text += Value_Tick_Text(value, step / 10);
        painter.setPen(QPen(Qt_Colour(Paper_Colour), 1));
        painter.setBrush(Qt_Colour(Ghost_Colour(g)));
        painter.drawEllipse(QPointF(x, Y_Of(size, value)), 3.5, 3.5);
    }
    Paint_Label(painter, size, x, text);
}

std::optional<double> TTrace_Plot_View::Next_Place(double from, bool ahead) const {
    const std::vector<double>& places = traces_->Traces.front().Distance;
    // Both searches pass over a record exactly at the cursor, or a key press would not move it.
    // With records at 0, 10 and 20 and the cursor at 10, ahead gives 20 and back gives 0.
    const auto i = ahead ? std::upper_bound(places.begin(), places.end(), from)
                         : std::lower_bound(places.begin(), places.end(), from);
    if (ahead ? i == places.end() : i == places.begin())
        return std::nullopt;
    return ahead ? *i : *(i - 1);
}

} // namespace trailscope
