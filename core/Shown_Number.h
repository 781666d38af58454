#pragma once

// The digits a player reads, one rule for the text, the page and the window: a quantity is shown
// with the same decimals everywhere; a difference shown beside the values it is taken of is the
// difference of the values as shown, so that the reader's own subtraction agrees; parts shown
// beside their whole add up to it as shown. The JSON and CSV keep full precision. No Qt.

#include <string>
#include <vector>

namespace trailscope {

// How many decimals each quantity is shown with.
enum class TQuantity {
    Distance, // units along a line: 1
    Speed,    // units a second: 1
    Seconds,  // a time, or a time's difference, in a table: 3
    Delta,    // a delta where it stands alone (a plot, a list of losses): 2
};
int Decimals(TQuantity quantity);

// The value as shown: rounded half away from zero to the quantity's decimals.
double Shown(double value, TQuantity quantity);

// "12.3", "-" where the value is not a number; never "-0.0".
std::string Shown_Text(double value, TQuantity quantity);
// As Shown_Text, with "+" before a value above 0: "+0.021", "0.000".
std::string Shown_Signed(double value, TQuantity quantity);

// a - b as the reader would work it out from a and b as shown.
double Shown_Difference(double a, double b, TQuantity quantity);

// Parts shown so that they add up to whole as shown: each rounded down to the quantity's
// decimals, the units left over given to the parts that lost most (largest remainders).
std::vector<double> Shown_Parts(const std::vector<double>& parts, double whole, TQuantity quantity);

} // namespace trailscope
