#include "game/BoardFraming.h"

#include <cmath>

namespace {
Vector3 Forward(Vector3 defPosition, Vector3 farPosition) {
    Vector3 d = defPosition - farPosition;
    d.y = 0.0f;  // the look stays level: the board's rows stay as tall at its top as at its bottom
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    return len > 0.0f ? d * (1.0f / len) : Vector3{0.0f, 0.0f, 1.0f};
}
}  // namespace

Vector3 BoardFraming::LookEulerAngles(Vector3 defPosition, Vector3 farPosition) {
    const Vector3 f = Forward(defPosition, farPosition);
    return Vector3{0.0f, std::atan2(f.x, f.z) * Mathf::Rad2Deg, 0.0f};
}

Vector3 BoardFraming::BoardPosition(Vector3 defPosition, Vector3 farPosition, Vector3 cameraPosition, float h,
                                    float hudBottom, float bannerTop) {
    const Vector3 f = Forward(defPosition, farPosition);
    const Vector3 centre{defPosition.x + f.x * BoardDistance, cameraPosition.y,
                         defPosition.z + f.z * BoardDistance};
    // Distance from the camera to the pieces' faces, along the look.
    const Vector3 toCentre = centre - cameraPosition;
    const float depth = toCentre.x * f.x + toCentre.z * f.z + FrontZ;
    const float halfView = depth * std::tan(FieldOfView * 0.5f * Mathf::Deg2Rad);  // world units, half height
    const float pxPerUnit = (h * 0.5f) / halfView;
    const float gap = Gap * h / 1334.0f;
    const float boardPx = (Top - Bottom) * pxPerUnit;
    const float top = hudBottom - gap, bottom = bannerTop + gap;
    // Centred in the room when there is more than enough, else just below the HUD.
    const float boardTopPx = top - bottom > boardPx ? (top + bottom + boardPx) * 0.5f : top;
    const float topAboveAxis = (boardTopPx - h * 0.5f) / pxPerUnit;
    return Vector3{centre.x, cameraPosition.y + topAboveAxis - Top, centre.z};
}
