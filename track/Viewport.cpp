/*
 * Holds the geometry between the ghost's plane and the screen: cutting a segment to a box, and
 * moving the view's centre and scale. Fit sets both from a box, while Zoom and Pan change them
 * from where they stand, and Step turns a key into one of those two. The plane's y runs up and the
 * screen's down, so the vertical terms carry the opposite sign to the horizontal ones throughout.
 */
#include "Viewport.h"

#include <cmath>

namespace trailscope {

bool Clip_Segment(TPlane_Point& a, TPlane_Point& b, const TBox& box) {
    // Comparisons with NaN are false, so without this test such a segment could pass as visible.
    if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y))
        return false;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    // The visible part as shares of the way from a to b; each side can only narrow it.
    double enter = 0, leave = 1;
    // Each side: p the segment's speed towards the outside, q how far inside its start lies.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.X - box.Min_X, box.Max_X - a.X, a.Y - box.Min_Y, box.Max_Y - a.Y};
    for (int side = 0; side < 4; ++side) {
        // A segment parallel to a side never crosses it: it is wholly outside, or this side cuts
        // nothing. Lying on the edge counts as inside.
        if (p[side] == 0) {
            if (q[side] < 0)
                return false;
            continue;
        }
        // From X -5 to 15 in a box from 0 to 10, the left side gives -5 / -20 = 0.25 and the right
        // 15 / 20 = 0.75, which cuts the segment to 0 and 10.
        const double t = q[side] / p[side];
        if (p[side] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return false;
    }
    // The cut of b is measured from the old start, which the next lines may overwrite. Ends that
    // need no cut keep their exact values.
    const TPlane_Point from = a;
    if (enter > 0)
        a = {from.X + enter * dx, from.Y + enter * dy};
    if (leave < 1)
        b = {from.X + leave * dx, from.Y + leave * dy};
    return true;
}

void TViewport::Fit(const TBox& box, double margin) {
    centre_x_ = (box.Min_X + box.Max_X) / 2;
    centre_y_ = (box.Min_Y + box.Max_Y) / 2;
    const double width = std::max(width_ - 2 * margin, 1.0), height = std::max(height_ - 2 * margin, 1.0);
    // Stays 0 while neither axis has a length, which picks the scale of 1 below.
    double scale = 0;
    if (box.Max_X - box.Min_X > 0)
        scale = width / (box.Max_X - box.Min_X);
    // The smaller scale wins so that both axes fit: 800 by 600 pixels around a box of 400 by 100
    // gives 2, not 6.
    if (box.Max_Y - box.Min_Y > 0)
        scale =
            scale > 0 ? std::min(scale, height / (box.Max_Y - box.Min_Y)) : height / (box.Max_Y - box.Min_Y);
    scale_ = scale > 0 ? std::clamp(scale, Min_Scale, Max_Scale) : 1;
}

void TViewport::Zoom(TPlane_Point pointer, double factor) {
    // Must be read before the scale changes, since To_Ghost uses it.
    const TPlane_Point held = To_Ghost(pointer);
    scale_ = std::clamp(scale_ * factor, Min_Scale, Max_Scale);
    // To_Ghost solved for the centre at the new scale. At a scale limit nothing changes, and the
    // centre comes out where it was.
    centre_x_ = held.X - (pointer.X - width_ / 2) / scale_;
    centre_y_ = held.Y + (pointer.Y - height_ / 2) / scale_;
}

void TViewport::Pan(double dx_pixels, double dy_pixels) {
    centre_x_ -= dx_pixels / scale_;
    centre_y_ += dy_pixels / scale_;
}

void TViewport::Step(TView_Step step) {
    // Zooming around the middle leaves the centre in place.
    const TPlane_Point middle{width_ / 2, height_ / 2};
    switch (step) {
    case TView_Step::Left: // the picture moves right: the view looks further left
        return Pan(width_ * Pan_Fraction, 0);
    case TView_Step::Right:
        return Pan(-width_ * Pan_Fraction, 0);
    case TView_Step::Up:
        return Pan(0, height_ * Pan_Fraction);
    case TView_Step::Down:
        return Pan(0, -height_ * Pan_Fraction);
    case TView_Step::Zoom_In:
        return Zoom(middle, Zoom_Factor);
    case TView_Step::Zoom_Out:
        return Zoom(middle, 1 / Zoom_Factor);
    }
}

TBox TViewport::Visible(double margin_pixels) const {
    const TPlane_Point a = To_Ghost({-margin_pixels, -margin_pixels});
    const TPlane_Point b = To_Ghost({width_ + margin_pixels, height_ + margin_pixels});
    // The screen's top left has the largest y in the plane, so a gives the box's Max_Y and b its
    // Min_Y.
    return {a.X, b.X, b.Y, a.Y};
}

} // namespace trailscope
