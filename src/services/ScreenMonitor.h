#pragma once
// The design screen (portrait 750 x 1334) and the real screen's figures, measured at start-up: size, safe
// area and the ratios between them. Reading a figure before Initialize measures it then. When the screen
// changes (a page's phone turned back, its window resized) it is measured again, at the next Update or
// read, so the layouts made from these figures can be made again for the new shape. Every measurement
// writes the figures to the trace as a "screen" line.
#include "platform/math/Math.h"

class ScreenMonitor {
public:
    static constexpr Vector2 DesignResolution{750.0f, 1334.0f};
    static constexpr float DesignAspectRatio = 750.0f / 1334.0f;
    // Half the design height in world units at 100 design pixels per unit.
    static constexpr float DesignOrthographicSize = 1334.0f * 0.5f / 100.0f;

    // Measures the screen (again, when called again: tests and the program's start-up).
    static void Initialize();
    // Measures the screen again when it changed since the last measurement.
    static void Update();
    static Rect CalculateSafeArea();

    static Vector2 ScreenSize();
    static Rect SafeArea();
    // The screen in design pixels when the design area is fitted inside it.
    static Vector2 VisibleSize();
    static float SafeAreaScreenScaleRatio();
    // Design pixels per screen pixel, height-matched.
    static float ReferenceScreenScaleRatio();
    // From the live screen size; a square screen is neither.
    static bool IsPortrait();
    static bool IsLandscape();

    // The design visible size for a screen of w x h pixels.
    static Vector2 CalculateVisibleSize(float w, float h);

private:
    static void EnsureMeasured();
    static inline bool s_measured = false;
    static inline int s_generation = -1;  // Screen::generation() when measured
    static inline Vector2 s_screenSize{};
    static inline Rect s_safeArea{};
    static inline Vector2 s_visibleSize{};
    static inline float s_safeAreaScreenScaleRatio = 1.0f;
    static inline float s_referenceScreenScaleRatio = 1.0f;
};
