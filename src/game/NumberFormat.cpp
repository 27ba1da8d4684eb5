/*
 * Rounds on decimal text instead of in binary: the value is printed once with seven digits, cut at
 * the wanted place, rounded by hand and given its point. For 9.87654 with 3 decimals, keep is 4,
 * "9876" is kept, the next digit 5 rounds it to "9877", and the result is "9.877".
 */
#include "game/NumberFormat.h"

#include <cstdio>
#include <cstdlib>

std::string NumberFormat::Fixed(float value, int decimals) {
    if (decimals < 0) decimals = 0;
    // Seven significant digits: d.dddddde±XX.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(value));
    const char* p = buf;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // digits[0] stands for 10^exponent. Keep the digits down to 10^-decimals, rounding on the next one.
    int keep = exponent + 1 + decimals;  // digits before the rounding position
    std::string kept;
    if (keep > 0) {
        kept = digits.substr(
            0, static_cast<size_t>(keep < static_cast<int>(digits.size()) ? keep : digits.size()));
        while (static_cast<int>(kept.size()) < keep) kept += '0';
    }
    // keep may be 0, when the first digit decides alone: 0.06 with one decimal rounds up to 0.1. A
    // negative keep means the value is too small to round up.
    bool roundUp =
        keep >= 0 && keep < static_cast<int>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5';
    if (kept.empty()) kept = "0";
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[static_cast<size_t>(i)] == '9') {
                kept[static_cast<size_t>(i)] = '0';
            } else {
                ++kept[static_cast<size_t>(i)];
                break;
            }
        }
        // The carry ran through every digit, as when 9.96 with one decimal goes from "99" to "00"
        // and then "100", giving 10.0.
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    // kept now holds the value times 10^decimals as a whole number.
    while (static_cast<int>(kept.size()) < decimals + 1) kept.insert(kept.begin(), '0');
    std::string out = kept.substr(0, kept.size() - static_cast<size_t>(decimals));
    size_t firstNonZero = out.find_first_not_of('0');
    out = firstNonZero == std::string::npos ? "0" : out.substr(firstNonZero);
    if (decimals > 0) out += "." + kept.substr(kept.size() - static_cast<size_t>(decimals));
    // The sign is dropped when everything rounded away, so -0.04 with one decimal shows as 0.0.
    bool allZero = kept.find_first_not_of('0') == std::string::npos;
    if (negative && !allZero) out.insert(out.begin(), '-');
    return out;
}
