#pragma once
// Frame timing, as the game reads it. The engine writes these once per frame.
class Time {
public:
    static float deltaTime() { return s_deltaTime; }                  // scaled, capped
    static float unscaledDeltaTime() { return s_unscaledDeltaTime; }  // capped
    static float time() { return s_time; }                            // scaled game time since start
    static float unscaledTime() { return s_unscaledTime; }
    static float realtimeSinceStartup() { return s_realtime; }  // wall clock (fixed steps when headless)
    static float timeScale() { return s_timeScale; }
    static void SetTimeScale(float s) { s_timeScale = s < 0.0f ? 0.0f : s; }
    static int frameCount() { return s_frameCount; }

    // Frame pacing requests (the window honours them; headless runs use a fixed step).
    static int targetFrameRate() { return s_targetFrameRate; }
    static void SetTargetFrameRate(int fps) { s_targetFrameRate = fps; }
    static int vSyncCount() { return s_vSyncCount; }
    static void SetVSyncCount(int n) { s_vSyncCount = n; }

    // Engine side.
    static constexpr float MaxDelta = 1.0f / 3.0f;  // a hitch never advances the game by more than this
    static void BeginFrame(float rawDelta, float realNow);
    static void Reset();

private:
    static inline float s_deltaTime = 0.0f;
    static inline float s_unscaledDeltaTime = 0.0f;
    static inline float s_time = 0.0f;
    static inline float s_unscaledTime = 0.0f;
    static inline float s_realtime = 0.0f;
    static inline float s_timeScale = 1.0f;
    static inline int s_frameCount = 0;
    static inline int s_targetFrameRate = -1;
    static inline int s_vSyncCount = 0;
};
