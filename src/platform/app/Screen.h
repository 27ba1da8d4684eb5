#pragma once
// The screen the game lays itself out for, in pixels, with its safe area (origin bottom-left). It may
// change while the game runs (a page's phone turned, its window resized): `generation` counts the
// changes, so a layout made once can tell that it was made for another shape.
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
        if (w == s_width && h == s_height) return;
        s_width = w;
        s_height = h;
        ++s_generation;
    }
    static void SetSafeArea(Rect r) {
        if (s_hasSafeArea && r.x == s_safeArea.x && r.y == s_safeArea.y && r.width == s_safeArea.width &&
            r.height == s_safeArea.height)
            return;
        s_safeArea = r;
        s_hasSafeArea = true;
        ++s_generation;
    }
    static void ClearSafeArea() {
        if (!s_hasSafeArea) return;
        s_hasSafeArea = false;
        ++s_generation;
    }
    static int generation() { return s_generation; }
    static float aspect() {
        return s_height > 0 ? static_cast<float>(s_width) / static_cast<float>(s_height) : 1.0f;
    }

private:
    static inline int s_width = 750;
    static inline int s_height = 1334;
    static inline Rect s_safeArea{};
    static inline bool s_hasSafeArea = false;
    static inline int s_generation = 0;
};
