#pragma once

// A plot along the reference's line on the screen: a span of distance of its own (TDistance_Span)
// that the wheel, a drag, a double-click and the keys change, a cursor at a distance that a click
// pins and the arrow keys step, and the corners of the line as numbered bands. What it plots (the
// delta, a speed trace) is the subclass's; several such plots are linked to share one range, one
// cursor and one pin (Link_Plots), as one axis drawn several times.

#include "Corners.h"
#include "Distance_Span.h"
#include "Plot.h"

#include <QImage>
#include <QPen>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace trailscope {

class TDistance_Plot_View : public QWidget {
    Q_OBJECT

  public:
    static constexpr double Wheel_Factor = 1.25; // a notch of the wheel

    explicit TDistance_Plot_View(QWidget* parent = nullptr);

    // The distances shown, kept within the line's length. Setting them from outside sends no
    // Range_Changed, so that two views can follow each other without echoing.
    void Set_Range(double from, double to);
    void Fit();
    double From() const { return span_.From(); }
    double To() const { return span_.To(); }

    // A vertical line at a distance; none hides it. Sends nothing.
    void Set_Cursor(std::optional<double> distance);
    std::optional<double> Cursor() const { return cursor_; }
    // A pinned cursor stays where it is when the pointer moves on or leaves; a second click or
    // Escape lets it go. Setting it from outside sends nothing.
    bool Pinned() const { return pinned_; }
    void Set_Pinned(bool pinned);

    // The corners of the reference's line, banded and numbered over the plot.
    void Set_Corners(std::vector<TCorner> corners);
    const std::vector<TCorner>& Corners() const { return corners_; }

    // Where the curve's area lies in a picture of that size, and the mapping into it: the same
    // in every such plot, so that linked plots stacked in one column share their distances' x.
    static QRectF Plot_Area(QSizeF size);
    double X_Of(QSizeF size, double distance) const;
    double Distance_Of(QSizeF size, double x) const;

    // The whole picture, cursor included, in vectors: for the screen's cache and a saved file.
    void Paint(QPainter& painter, QSizeF size) const;

    QSize minimumSizeHint() const override { return {240, 110}; }

  signals:
    // The pointer over the curve's area, at that distance; and gone from it.
    void Cursor_Moved(double distance);
    void Cursor_Left();
    // The user zoomed, dragged or fitted the range.
    void Range_Changed(double from, double to);
    // The user pinned the cursor or let it go.
    void Pin_Changed(bool pinned);

  protected:
    // Whether there is anything to plot: without, the plot only says why.
    virtual bool Has_Data() const = 0;
    virtual void Paint_Plot(QPainter& painter, QSizeF size) const = 0;
    // What the cursor crosses at that distance, over the cursor's line.
    virtual void Paint_Readout(QPainter& painter, QSizeF size, double distance) const = 0;
    // The place of the next record after (or before) that distance, if any.
    virtual std::optional<double> Next_Place(double from, bool ahead) const = 0;

    // New data of that length: the range fits it whole and the cursor goes.
    void Reset(double length);
    // The data or its look changed: drawn again, the subclass's plot made anew (Forget_Plot).
    void Redraw();
    virtual void Forget_Plot() {}
    // The frame of a plot: paper, plain and named bands, the value's grid and ticks (0 darker),
    // the distance's ticks and label, a caption above.
    void Paint_Axes(QPainter& painter, QSizeF size, const TPlot& plot, const QString& caption,
                    const std::function<QString(double tick, double step)>& tick_text) const;
    // The value's y in the area for the plot's axis.
    static double Y_In(QSizeF size, const TPlot_Axis& axis, double value);
    // A readout box beside the cursor's line at x, in the area's lower part.
    void Paint_Label(QPainter& painter, QSizeF size, double x, const QString& text) const;
    // The width of a plot's pen: one pixel is the rasterizer's fast stroke, where a wider pen is
    // outlined and filled at 20 to 50 times the cost for a curve of thousands of points, and
    // nine such curves to a plot would take a redraw past a frame. Paint_Runs strokes each curve
    // twice to draw it thicker.
    static constexpr double Curve_Width = 1;
    // The plot's runs in its area, each in the pen pen_of gives it (last to first when reversed:
    // the first drawn over the rest), then the area's frame over them.
    void Paint_Runs(QPainter& painter, QSizeF size, const TPlot& plot,
                    const std::function<QPen(const TPlot_Run&)>& pen_of, bool reversed = false) const;

    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void Paint_Cursor(QPainter& painter, QSizeF size) const;
    void Hover(QPointF at);
    void Clear_Hover();
    void Changed_By_User();
    // Whether the plot takes that key itself, before any shortcut of its window.
    bool Own_Key(const QKeyEvent& event) const;
    // The cursor on the record after (or before) the one it is on, pinned and kept in view.
    void Step_Cursor(bool ahead);
    void Unpin();
    void Pin(bool pinned);

    TDistance_Span span_;
    std::vector<TCorner> corners_;
    std::optional<double> cursor_;
    std::optional<QPointF> dragged_from_;
    std::optional<QPointF> pressed_at_; // a press not yet released: a click if it did not move
    bool pinned_ = false;
    // The picture without the cursor, for one range and size: a moving cursor redraws a line and
    // a label over an image.
    mutable QImage image_;
    mutable double image_from_ = 0, image_to_ = -1;
};

// The plots share one range, one cursor and one pin from then on: what the user does to one, the
// others follow.
void Link_Plots(const std::vector<TDistance_Plot_View*>& plots);

} // namespace trailscope
