/*
 * Advances the scaled and unscaled clocks by a clamped frame delta, and resets them.
 */
#include "platform/time/Time.h"

void Time::BeginFrame(float rawDelta, float realNow) {
    // A raw 0.5 s becomes 1/3 s, and a negative delta becomes 0.
    float d = rawDelta < 0.0f ? 0.0f : (rawDelta > MaxDelta ? MaxDelta : rawDelta);
    s_unscaledDeltaTime = d;
    s_deltaTime = d * s_timeScale;
    s_time += s_deltaTime;
    s_unscaledTime += d;
    s_realtime = realNow;
    ++s_frameCount;
}

void Time::Reset() {
    s_deltaTime = s_unscaledDeltaTime = s_time = s_unscaledTime = s_realtime = 0.0f;
    s_timeScale = 1.0f;
    s_frameCount = 0;
    s_targetFrameRate = -1;
    s_vSyncCount = 0;
}
