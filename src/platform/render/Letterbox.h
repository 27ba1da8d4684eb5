#pragma once
// Where the game Screen lands in an output of another size: scaled to fit, centred, bars around it.
// Game points have their origin at the bottom-left; output pixels at the top-left.
#include <algorithm>
#include <cmath>

#include "platform/math/Math.h"

struct Letterbox {
    float x = 0.0f, y = 0.0f;  // output pixel of the Screen's top-left corner
    float scale = 1.0f;        // output pixels per game pixel
    int screenWidth = 1, screenHeight = 1;

    static Letterbox Fit(int screenWidth, int screenHeight, int outWidth, int outHeight) {
        Letterbox lb;
        lb.screenWidth = std::max(1, screenWidth);
        lb.screenHeight = std::max(1, screenHeight);
        float sx = static_cast<float>(outWidth) / static_cast<float>(lb.screenWidth);
        float sy = static_cast<float>(outHeight) / static_cast<float>(lb.screenHeight);
        lb.scale = std::max(0.0f, std::min(sx, sy));
        // Whole-pixel offsets keep text and rectangles crisp.
        lb.x =
            std::floor((static_cast<float>(outWidth) - static_cast<float>(lb.screenWidth) * lb.scale) * 0.5f);
        lb.y = std::floor((static_cast<float>(outHeight) - static_cast<float>(lb.screenHeight) * lb.scale) *
                          0.5f);
        return lb;
    }
    float width() const { return static_cast<float>(screenWidth) * scale; }
    float height() const { return static_cast<float>(screenHeight) * scale; }
    Vector2 ToOutput(Vector2 p) const {
        return {x + p.x * scale, y + (static_cast<float>(screenHeight) - p.y) * scale};
    }
    Vector2 ToScreen(Vector2 out) const {
        if (scale <= 0.0f) return {};
        return {(out.x - x) / scale, static_cast<float>(screenHeight) - (out.y - y) / scale};
    }
};
