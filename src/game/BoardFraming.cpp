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

namespace {
struct View {
    Vector3 centre;
    float pxPerUnit;
};
// Where the board stands along the look, and how many pixels a unit of it takes at its faces.
View ViewOf(Vector3 defPosition, Vector3 farPosition, Vector3 cameraPosition, float h) {
    const Vector3 f = Forward(defPosition, farPosition);
    const Vector3 centre{defPosition.x + f.x * BoardFraming::BoardDistance, cameraPosition.y,
                         defPosition.z + f.z * BoardFraming::BoardDistance};
    // Distance from the camera to the pieces' faces, along the look.
    const Vector3 toCentre = centre - cameraPosition;
    const float depth = toCentre.x * f.x + toCentre.z * f.z + BoardFraming::FrontZ;
    const float halfView = depth * std::tan(BoardFraming::FieldOfView * 0.5f * Mathf::Deg2Rad);
    return View{centre, (h * 0.5f) / halfView};
}
}  // namespace

float BoardFraming::BoardHeight(Vector3 defPosition, Vector3 farPosition, Vector3 cameraPosition, float h) {
    return (Top - Bottom) * ViewOf(defPosition, farPosition, cameraPosition, h).pxPerUnit;
}

Vector3 BoardFraming::BoardPositionBelow(Vector3 defPosition, Vector3 farPosition, Vector3 cameraPosition,
                                         float h, float boardTop) {
    const View v = ViewOf(defPosition, farPosition, cameraPosition, h);
    const float topAboveAxis = (boardTop - h * 0.5f) / v.pxPerUnit;
    return Vector3{v.centre.x, cameraPosition.y + topAboveAxis - Top, v.centre.z};
}
