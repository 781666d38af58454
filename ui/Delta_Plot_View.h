#pragma once

// The delta against the distance on the screen: the plot that the SVG draws (Delta_Plot in
// track/Delta_Drawing), with the cursor, the range and the keys of every plot along the line
// (TDistance_Plot_View); the arrow keys step the cursor from sample to sample of the delta.

#include "Delta.h"
#include "Delta_Drawing.h"
#include "Distance_Plot_View.h"
#include "Plot.h"

#include <memory>
#include <optional>

namespace trailscope {

class TDelta_Plot_View final : public TDistance_Plot_View {
    Q_OBJECT

  public:
    explicit TDelta_Plot_View(QWidget* parent = nullptr);

    // The delta to draw, shared with whoever made it, and its curve (made here when not given:
    // a tenth of a second at a million records, which the window spends off its thread); null
    // clears the plot. The range fits it whole and the cursor goes.
    void Set_Delta(std::shared_ptr<const TTime_Delta> delta, std::shared_ptr<const TDelta_Curve> curve = {});
    // Several others' deltas against one reference, a curve each in its ghost's colour; the
    // first gives the sector lines, the readout and the steps of the arrow keys. Each curve must
    // be given.
    struct TCurve {
        std::shared_ptr<const TTime_Delta> Delta;
        std::shared_ptr<const TDelta_Curve> Curve;
        std::size_t Ghost = 0; // its place among the others compared
    };
    void Set_Deltas(std::vector<TCurve> curves);
    const std::shared_ptr<const TTime_Delta>& Delta() const { return delta_; }
    std::size_t Curve_Count() const { return delta_ ? 1 + extra_.size() : 0; }
    // What the plot says while it has no delta: that it is being made, why there is none, or
    // (empty) how to get one.
    void Set_Note(const QString& note);
    QString Note() const;

    double Y_Of(QSizeF size, double delta) const;

    // The plot of the range at that width, made once for each range and width.
    const TPlot& Plot(QSizeF size) const;

    QSize sizeHint() const override { return {700, 220}; }
    QSize minimumSizeHint() const override { return {240, 140}; }

  protected:
    bool Has_Data() const override { return delta_ != nullptr; }
    void Paint_Plot(QPainter& painter, QSizeF size) const override;
    void Paint_Readout(QPainter& painter, QSizeF size, double distance) const override;
    std::optional<double> Next_Place(double from, bool ahead) const override;
    void Forget_Plot() override { plot_to_ = -1; }

  private:
    std::shared_ptr<const TTime_Delta> delta_;
    std::shared_ptr<const TDelta_Curve> curve_;
    std::size_t ghost_ = 0;
    std::vector<TCurve> extra_; // the others' after the first
    QString note_;
    mutable TPlot plot_;
    mutable double plot_from_ = 0, plot_to_ = -1;
    mutable std::size_t plot_columns_ = 0;
};

} // namespace trailscope
