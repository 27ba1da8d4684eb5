/*
 * Holds the layout size and an optional safe area as static values shared by the whole program;
 * until a safe area is set, the full screen stands in for it.
 */
#pragma once
// The screen the game lays itself out for, in pixels, with its safe area (origin bottom-left).
#include "platform/math/Math.h"

class Screen {
public:
    static int width() { return s_width; }
    static int height() { return s_height; }
    static Rect safeArea() {
        return s_hasSafeArea ? s_safeArea
                             : Rect{0, 0, static_cast<float>(s_width), static_cast<float>(s_height)};
    }
    static void SetSize(int w, int h) {
        s_width = w;
        s_height = h;
    }
    // Stays as given when SetSize changes the screen, until it is set again or cleared.
    static void SetSafeArea(Rect r) {
        s_safeArea = r;
        s_hasSafeArea = true;
    }
    static void ClearSafeArea() { s_hasSafeArea = false; }
    static float aspect() {
        // A height of zero gives 1 instead of a division by zero; 750 x 1334 gives about 0.56.
        return s_height > 0 ? static_cast<float>(s_width) / static_cast<float>(s_height) : 1.0f;
    }

private:
    static inline int s_width = 750;
    static inline int s_height = 1334;
    static inline Rect s_safeArea{};
    static inline bool s_hasSafeArea = false;
};
