#pragma once

// The stretch of distance a plot along the line shows: kept within the line's length, zoomed
// about a held distance, moved, fitted. Plain numbers, as the map's viewport is, so that every
// plot along the distance shares one behaviour and the widget only forwards its events.

namespace trailscope {

class TDistance_Span {
  public:
    // The narrowest span reached, in units: a few records of a fast car.
    static constexpr double Min_Span = 1;

    // A line of that length (at least Min_Span), shown whole.
    void Set_Length(double length);
    double Length() const { return length_; }

    // Each of these keeps the span within the length and says whether it changed. A range beyond
    // an end slides back inside, keeping its width.
    bool Set(double from, double to);
    bool Fit() { return Set(0, length_); }
    // factor above 1 zooms in, keeping held where it is.
    bool Zoom(double held, double factor);
    bool Pan(double distance) { return Set(from_ + distance, to_ + distance); }

    double From() const { return from_; }
    double To() const { return to_; }
    double Width() const { return to_ - from_; }
    // 0 at From, 1 at To.
    double Fraction_Of(double distance) const { return (distance - from_) / (to_ - from_); }
    double At_Fraction(double fraction) const { return from_ + fraction * (to_ - from_); }

  private:
    double length_ = 1, from_ = 0, to_ = 1;
};

} // namespace trailscope
