#include "Shown_Number.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace trailscope {

namespace {

double Scale(TQuantity quantity) {
    return std::pow(10.0, Decimals(quantity));
}

// In units of the last decimal shown, as a whole number.
double Steps(double value, TQuantity quantity) {
    return std::round(value * Scale(quantity));
}

} // namespace

int Decimals(TQuantity quantity) {
    switch (quantity) {
    case TQuantity::Distance:
    case TQuantity::Speed:
        return 1;
    case TQuantity::Seconds:
        return 3;
    case TQuantity::Delta:
        return 2;
    }
    return 3;
}

double Shown(double value, TQuantity quantity) {
    return Steps(value, quantity) / Scale(quantity);
}

std::string Shown_Text(double value, TQuantity quantity) {
    if (!std::isfinite(value))
        return "-";
    char text[64];
    // From the whole number of steps, so that the text is the value shown and never "-0.0".
    const double steps = Steps(value, quantity);
    std::snprintf(text, sizeof text, "%.*f", Decimals(quantity),
                  (steps == 0 ? 0.0 : steps) / Scale(quantity));
    return text;
}

std::string Shown_Signed(double value, TQuantity quantity) {
    const std::string text = Shown_Text(value, quantity);
    return std::isfinite(value) && Steps(value, quantity) > 0 ? "+" + text : text;
}

double Shown_Difference(double a, double b, TQuantity quantity) {
    return (Steps(a, quantity) - Steps(b, quantity)) / Scale(quantity);
}

std::vector<double> Shown_Parts(const std::vector<double>& parts, double whole, TQuantity quantity) {
    const double scale = Scale(quantity);
    std::vector<double> steps(parts.size());
    std::vector<std::size_t> order(parts.size());
    double left = Steps(whole, quantity);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A part already on a step stays there, whatever its binary value's last bit.
        steps[i] = std::floor(parts[i] * scale + 1e-6);
        left -= steps[i];
    }
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return parts[a] * scale - steps[a] > parts[b] * scale - steps[b];
    });
    // The parts' floors fall short of the whole by at most one step a part when they add up to it;
    // where they do not (the whole is not their sum), the last part takes what is left over.
    for (std::size_t k = 0; k < order.size() && left > 0; ++k, --left)
        steps[order[k]] += 1;
    if (!steps.empty())
        steps.back() += left;
    std::vector<double> shown(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
        shown[i] = steps[i] / scale;
    return shown;
}

} // namespace trailscope
