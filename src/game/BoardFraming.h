#pragma once
// Where the board stands in the game scene so that the camera sees it straight on. The camera keeps its
// places (GameCamera: the default one, and further back on narrow screens); both lie on one line, and the
// camera looks along that line. The board is turned to face along it and stands on it, so from either
// place (or any between) the board is centred across the screen and every column is as wide as the next.
// Up and down, the board is moved (not the look turned) to where its top edge should be (GameLayout puts
// it just below the HUD).
#include "platform/math/Math.h"

class BoardFraming {
public:
    // The camera's vertical field of view: the board takes about 86 % of the width on the design shape
    // and on the tallest phones alike.
    static constexpr float FieldOfView = 60.0f;
    // How far along the look the board stands from the default camera place.
    static constexpr float BoardDistance = 11.64f;
    // The pieces' outline in the board's own space: columns at -2.625..2.625, rows at 0..6.3, blocks of 1.
    static constexpr float Left = -3.125f, Right = 3.125f, Bottom = -0.5f, Top = 6.8f;
    // The pieces' faces towards the camera, in the board's own space.
    static constexpr float FrontZ = -0.5f;
    // Gap between the board and the HUD above it or the banner below it, in screen pixels per 1334.
    static constexpr float Gap = 24.0f;

    // The camera's (and the board's) rotation: looking from the far place towards the default one.
    static Vector3 LookEulerAngles(Vector3 defPosition, Vector3 farPosition);
    // The board's height on a screen `h` pixels high, seen from `cameraPosition`, in pixels.
    static float BoardHeight(Vector3 defPosition, Vector3 farPosition, Vector3 cameraPosition, float h);
    // The board's position for a camera at `cameraPosition` on a screen `h` pixels high, with its top edge
    // at `boardTop` (screen pixels from the bottom).
    static Vector3 BoardPositionBelow(Vector3 defPosition, Vector3 farPosition, Vector3 cameraPosition,
                                      float h, float boardTop);
};
