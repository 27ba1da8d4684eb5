#pragma once
// When to try again after a request failed: the wait doubles from First up to Max with each failure in a
// row, spread by up to a quarter either way so that many players coming back online at once do not knock
// together; a success starts over. A server's Retry-After, when it gave one, is waited out in full.
// Every retry of the game's online traffic waits through one of these.
#include <cstdint>

class Backoff {
public:
    static constexpr double First = 2.0;  // seconds
    static constexpr double Max = 300.0;

    // Called after a failure at time `now` (seconds, any clock that only goes forward).
    void Failed(double now, double retryAfter = 0.0);
    void Succeeded();
    // Whether a new try may start at `now`.
    bool Ready(double now) const { return now >= _next; }
    double NextTry() const { return _next; }
    int Failures() const { return _failures; }
    // The wait after `failures` failures in a row, before the spread (tests, the README).
    static double BaseDelay(int failures);

private:
    int _failures = 0;
    double _next = 0.0;
    uint32_t _spread = 0x9e3779b9u;
};
