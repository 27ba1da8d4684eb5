#pragma once
// The number formats the game shows. Fixed decimals are rounded half away from zero on the float's own
// seven significant digits, so 1.25 shows as 1.3 and 9.87654 as 9.877, as players read them.
#include <string>

class NumberFormat {
public:
    // `value` with exactly `decimals` digits after the point and at least one before it.
    static std::string Fixed(float value, int decimals);
};
