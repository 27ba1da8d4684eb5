#include "platform/time/StepClock.h"

#include "platform/time/Time.h"

int StepClock::Advance(double seconds) {
    if (seconds > 0.0) _debt += seconds;
    const double cap = static_cast<double>(Time::MaxDelta);
    if (_debt > cap) _debt = cap;
    int steps = static_cast<int>(_debt / Step);
    if (_debt - steps * Step > Step * 0.98) ++steps;
    _debt -= steps * Step;
    // What was taken early is paid back by the next frame, never carried further.
    if (_debt < -Step) _debt = 0.0;
    return steps;
}
