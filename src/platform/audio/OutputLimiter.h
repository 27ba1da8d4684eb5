#pragma once
// Keeps the sum of every playing sound under Ceiling, 1 dB below full scale, between the samples too.
// OpenAL mixes on a thread of its own and shows the game none of its output, so the limiter looks
// ahead instead: once a frame it adds up the loudest stretch each playing voice has coming (from the
// peaks of its clip at its place, times its gain) and, where that sum would pass the ceiling, lowers the
// listener's gain, which OpenAL ramps over its next period, before the sound gets there; the gain comes
// back up over Release. The mix itself leaves room, so this acts only where many loud sounds pile up.
// OpenAL Soft's own output limiter, behind it, holds samples at full scale only.
class OutputLimiter {
public:
    static constexpr float Ceiling = 0.891f;  // -1 dBFS
    // How far a signal can rise between its samples over its highest sample (0.5 dB; a tone at a
    // quarter of the rate, the worst a game's sound has, rises 0.7 dB only when its samples miss every
    // crest evenly).
    static constexpr float TruePeakMargin = 1.06f;
    // How far ahead each voice is looked at: a frame of a slow machine, the period OpenAL takes a new gain
    // at and the period it ramps it over.
    static constexpr float Lookahead = 0.05f;
    static constexpr float Release = 0.3f;  // seconds for the gain to come back up by half

    // Called once a frame with the sum of the voices' coming peaks (linear); sets the listener's gain.
    static void Step(float comingPeak, float dt);
    static float gain() { return s_gain; }
    // Measuring the mix as it is: off, the gain stays at 1.
    static void SetEnabled(bool enabled);
    static bool enabled() { return s_enabled; }

private:
    static inline float s_gain = 1.0f;
    static inline bool s_enabled = true;
};
