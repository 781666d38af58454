#pragma once

// The track view's picture on the screen, and what the mouse and keys do to it.

#include "Track_Picture.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace trailscope {

// Draws the picture and takes the mouse and keys: wheel zoom, drag, double-click and F to fit.
class TTrack_View final : public QWidget {
    Q_OBJECT

  public:
    static constexpr double Wheel_Factor = 1.25; // a notch of the wheel
    static constexpr double Hover_Pixels = 12;

    explicit TTrack_View(QWidget* parent = nullptr);
    TTrack_Picture Picture;
    // Fits again and redraws; the view stays fitted through resizes until zoomed or panned.
    void Fit();
    // Shows a box of the ghost's plane, a stretch of the line: as a zoom, not kept through resizes.
    void Fit_Box(const TBox& box);
    // A step of the keys: zoomed about the middle or moved by a part of the view.
    void Step(TView_Step step);
    // Moves the picture so that this place of the ghost's plane is in the middle, at the same
    // scale: the replay following a car.
    void Centre_On(double x, double y);
    // Marks the record under the pointer again, after any change of what is drawn where.
    void Follow_Pointer();
    QSize sizeHint() const override { return {700, 560}; }

  signals:
    void Hover_Changed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void Hover(QPointF at);
    bool fitted_ = true;
    std::optional<QPointF> dragged_from_;
    std::optional<QPointF> pointer_; // where it was last seen over the view
    // The picture without its marks: a pointer that moves redraws the marks over it.
    QImage base_;
    std::optional<TTrack_Picture::TBase_Key> base_key_;
};

} // namespace trailscope
