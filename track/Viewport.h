#pragma once

// What part of the ghost's plane a picture shows: a centre and a scale, fitted to a box, zoomed
// around a place, moved by pixels or a keyboard step. Plain numbers, so that the track view, its
// tests and its benchmark share one geometry and the window only forwards its events.

#include <algorithm>

namespace trailscope {

// A place on the screen (pixels, y down) or in the ghost's plane (units, y up).
struct TPlane_Point {
    double X = 0, Y = 0;
    friend bool operator==(const TPlane_Point&, const TPlane_Point&) = default;
};

// A box in the ghost's plane.
struct TBox {
    double Min_X = 0, Max_X = 0, Min_Y = 0, Max_Y = 0;
    bool Contains(TPlane_Point p) const {
        return p.X >= Min_X && p.X <= Max_X && p.Y >= Min_Y && p.Y <= Max_Y;
    }
};

// Cuts the segment from a to b to the part inside the box (Liang-Barsky); false when none of it
// is. A segment drawn clipped costs the same wherever its ends lie.
bool Clip_Segment(TPlane_Point& a, TPlane_Point& b, const TBox& box);

enum class TView_Step { Left, Right, Up, Down, Zoom_In, Zoom_Out };

class TViewport {
  public:
    static constexpr double Zoom_Factor = 1.25; // a wheel notch or a key press
    static constexpr double Pan_Fraction = 0.1; // an arrow key moves a tenth of the view
    // Far enough for a single record among millions, near enough for doubles to stay exact.
    static constexpr double Min_Scale = 1e-7, Max_Scale = 1e7;

    // The picture's size in pixels; the centre stays where it is.
    void Set_Size(double width, double height) {
        width_ = std::max(width, 1.0);
        height_ = std::max(height, 1.0);
    }
    double Width() const { return width_; }
    double Height() const { return height_; }

    // The whole box in view with margin pixels around it. A line along one axis fits by its
    // length; a single place keeps one pixel a unit.
    void Fit(const TBox& box, double margin);
    // Keeps the ghost place under the pointer where it is.
    void Zoom(TPlane_Point pointer, double factor);
    void Pan(double dx_pixels, double dy_pixels);
    void Step(TView_Step step);

    double Scale() const { return scale_; } // pixels a unit
    TPlane_Point Centre() const { return {centre_x_, centre_y_}; }
    TPlane_Point To_Screen(double x, double y) const {
        return {width_ / 2 + (x - centre_x_) * scale_, height_ / 2 - (y - centre_y_) * scale_};
    }
    TPlane_Point To_Ghost(TPlane_Point screen) const {
        return {centre_x_ + (screen.X - width_ / 2) / scale_, centre_y_ - (screen.Y - height_ / 2) / scale_};
    }
    // The part of the plane in view, widened by a margin in pixels.
    TBox Visible(double margin_pixels = 0) const;

  private:
    double width_ = 1, height_ = 1;
    double scale_ = 1, centre_x_ = 0, centre_y_ = 0;
};

} // namespace trailscope
