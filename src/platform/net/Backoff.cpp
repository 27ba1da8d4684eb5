#include "platform/net/Backoff.h"

#include <algorithm>
#include <cmath>

double Backoff::BaseDelay(int failures) {
    if (failures <= 0) return 0.0;
    const double d = First * std::pow(2.0, static_cast<double>(std::min(failures, 30) - 1));
    return std::min(d, Max);
}

void Backoff::Failed(double now, double retryAfter) {
    ++_failures;
    // xorshift: the spread needs no quality, only to differ between players' clocks and tries.
    _spread ^= _spread << 13;
    _spread ^= _spread >> 17;
    _spread ^= _spread << 5;
    _spread ^= static_cast<uint32_t>(now * 1000.0);
    const double unit = static_cast<double>(_spread % 1000u) / 1000.0;  // 0..1
    const double delay = BaseDelay(_failures) * (0.75 + 0.5 * unit);
    _next = now + std::max(delay, std::min(retryAfter, 3600.0));
}

void Backoff::Succeeded() {
    _failures = 0;
    _next = 0.0;
}
