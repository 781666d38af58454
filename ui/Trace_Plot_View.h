#pragma once

// A channel of several ghosts along the reference's line on the screen, each in its colour: the
// speed traces under the delta plot, or their accelerations or elevation (Trace_Plot in
// track/Traces). Its range, cursor and keys are those of every plot along the line; the arrow
// keys step the cursor from record to record of the reference.

#include "Distance_Plot_View.h"
#include "Prepared_Traces.h"
#include "Traces.h"

#include <memory>
#include <optional>

namespace trailscope {

class TTrace_Plot_View final : public TDistance_Plot_View {
    Q_OBJECT

  public:
    explicit TTrace_Plot_View(TTrace_Channel channel, QWidget* parent = nullptr);

    // The traces to draw, shared with whoever made them; null clears the plot. The range fits
    // them whole and the cursor goes.
    void Set_Traces(std::shared_ptr<const TPrepared_Traces> traces);
    // The ghosts left out (by their place in the traces, the reference's 0): their curves and
    // values are not drawn. Nothing is made again.
    void Set_Hidden(std::vector<bool> hidden);
    const std::shared_ptr<const TPrepared_Traces>& Traces() const { return traces_; }
    // The channel shown; the range and cursor stay.
    void Set_Channel(TTrace_Channel channel);
    TTrace_Channel Channel() const { return channel_; }
    // What the plot says without traces.
    void Set_Empty_Text(const QString& text);

    double Y_Of(QSizeF size, double value) const;
    // The plot of the range at that width, made once for each range, width and channel.
    const TPlot& Plot(QSizeF size) const;

    QSize sizeHint() const override { return {700, 170}; }

  protected:
    bool Has_Data() const override { return traces_ != nullptr; }
    void Paint_Plot(QPainter& painter, QSizeF size) const override;
    void Paint_Readout(QPainter& painter, QSizeF size, double distance) const override;
    void Paint_Braking(QPainter& painter, QSizeF size) const;
    std::optional<double> Next_Place(double from, bool ahead) const override;
    void Forget_Plot() override { plot_to_ = -1; }

  private:
    bool Hidden(std::size_t ghost) const { return ghost < hidden_.size() && hidden_[ghost]; }
    std::vector<bool> hidden_;
    std::shared_ptr<const TPrepared_Traces> traces_;
    TTrace_Channel channel_;
    QString empty_text_;
    mutable TPlot plot_;
    mutable double plot_from_ = 0, plot_to_ = -1;
    mutable std::size_t plot_columns_ = 0;
};

} // namespace trailscope
