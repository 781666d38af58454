#pragma once

// The delta against the distance on the screen: the plot that the SVG draws (Delta_Plot in
// track/Delta_Drawing), with a cursor at a distance that the map and the plot share, and a span
// of distance of its own (TDistance_Span) that the wheel, a drag, a double-click and the keys
// change. A click pins the cursor where it is, the arrow keys step it record by record.

#include "Delta.h"
#include "Delta_Drawing.h"
#include "Distance_Span.h"
#include "Plot.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

namespace trailscope {

class TDelta_Plot_View final : public QWidget {
    Q_OBJECT

  public:
    static constexpr double Wheel_Factor = 1.25; // a notch of the wheel

    explicit TDelta_Plot_View(QWidget* parent = nullptr);

    // The delta to draw, shared with whoever made it, and its curve (made here when not given:
    // a tenth of a second at a million records, which the window spends off its thread); null
    // clears the plot. The range fits it whole and the cursor goes.
    void Set_Delta(std::shared_ptr<const TTime_Delta> delta, std::shared_ptr<const TDelta_Curve> curve = {});
    const std::shared_ptr<const TTime_Delta>& Delta() const { return delta_; }
    // What the plot says while it has no delta: that it is being made, why there is none, or
    // (empty) how to get one.
    void Set_Note(const QString& note);
    QString Note() const;

    // The distances shown, kept within the delta's length. Setting them from outside sends no
    // Range_Changed, so that two views can follow each other without echoing.
    void Set_Range(double from, double to);
    void Fit();
    double From() const { return span_.From(); }
    double To() const { return span_.To(); }

    // A vertical line at a distance; none hides it. Sends nothing.
    void Set_Cursor(std::optional<double> distance);
    std::optional<double> Cursor() const { return cursor_; }
    // A pinned cursor stays where it is when the pointer moves on or leaves; a second click or
    // Escape lets it go.
    bool Pinned() const { return pinned_; }

    // Where the curve's area lies in a picture of that size, and the mapping into it.
    static QRectF Plot_Area(QSizeF size);
    double X_Of(QSizeF size, double distance) const;
    double Distance_Of(QSizeF size, double x) const;
    double Y_Of(QSizeF size, double delta) const;

    // The plot of the range at that width, made once for each range and width.
    const TPlot& Plot(QSizeF size) const;
    // The whole picture, cursor included, in vectors: for the screen's cache and a saved file.
    void Paint(QPainter& painter, QSizeF size) const;

    QSize sizeHint() const override { return {700, 220}; }
    QSize minimumSizeHint() const override { return {240, 140}; }

  signals:
    // The pointer over the curve's area, at that distance; and gone from it.
    void Cursor_Moved(double distance);
    void Cursor_Left();
    // The user zoomed, dragged or fitted the range.
    void Range_Changed(double from, double to);

  protected:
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
    void Paint_Plot(QPainter& painter, QSizeF size) const;
    void Paint_Cursor(QPainter& painter, QSizeF size) const;
    void Hover(QPointF at);
    void Clear_Hover();
    void Changed_By_User();
    // Whether the plot takes that key itself, before any shortcut of its window.
    bool Own_Key(const QKeyEvent& event) const;
    // The cursor on the sample after (or before) the one it is on, pinned and kept in view.
    void Step_Cursor(bool ahead);
    void Unpin();

    std::shared_ptr<const TTime_Delta> delta_;
    std::shared_ptr<const TDelta_Curve> curve_;
    QString note_;
    TDistance_Span span_;
    std::optional<double> cursor_;
    std::optional<QPointF> dragged_from_;
    std::optional<QPointF> pressed_at_; // a press not yet released: a click if it did not move
    bool pinned_ = false;
    // The plot for one range and width, and its picture without the cursor: a moving cursor
    // redraws a line and a label over an image.
    mutable TPlot plot_;
    mutable double plot_from_ = 0, plot_to_ = -1;
    mutable std::size_t plot_columns_ = 0;
    mutable QImage image_;
    mutable double image_from_ = 0, image_to_ = -1;
};

} // namespace trailscope
