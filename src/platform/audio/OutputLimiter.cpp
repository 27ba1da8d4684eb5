#include "platform/audio/OutputLimiter.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDevice.h"

namespace {
uint32_t g_appliedGeneration = 0;
float g_applied = 1.0f;  // the gain the open device's listener has
}  // namespace

void OutputLimiter::Step(float comingPeak, float dt) {
    float target = 1.0f;
    if (s_enabled && comingPeak * TruePeakMargin > Ceiling) target = Ceiling / (comingPeak * TruePeakMargin);
    if (target < s_gain)
        s_gain = target;  // at once: OpenAL spreads it over a period that has not been mixed yet
    else if (s_gain < 1.0f)
        s_gain = std::min(target, s_gain * std::pow(2.0f, std::max(dt, 0.0f) / Release));
    if (!AudioDevice::isOpen()) return;
    if (g_appliedGeneration != AudioDevice::generation()) g_applied = 1.0f;  // a new device starts at 1
    g_appliedGeneration = AudioDevice::generation();
    if (s_gain == g_applied) return;
    g_applied = s_gain;
    alListenerf(AL_GAIN, s_gain);
}

void OutputLimiter::SetEnabled(bool enabled) {
    s_enabled = enabled;
    if (enabled) return;
    s_gain = 1.0f;
    Step(0.0f, 0.0f);
}
