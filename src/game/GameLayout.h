#pragma once
// Lays the game scene out for the screen it is shown on, and again whenever that screen changes shape (a
// page's phone turned back, its window resized): the camera's place, the sky behind it, the board below
// the HUD, the bands that frame the board and the decor cubes in the margins beside it.
//
// Up and down, the HUD and the board are one group: the board stands just below the HUD's read-outs, and
// on a screen taller than the group needs, the group is centred in the room between the top of the
// screen and the banner, so the spare room goes above the score card and below the board instead of
// opening a gap between them.
#include <vector>

#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class BoardFrame;
class Camera;
class GameCamera;
class Puzzle;
class RectTransform;
class Transform;

class GameLayout : public Component {
public:
    // Where a decor cube bobs: x as a share of the screen's width, y as a share of the board's height
    // from its bottom edge, and its distance in front of the camera.
    struct Spot {
        Transform* spot = nullptr;
        Vector2 where;
        float depth = 0.0f;
    };
    struct Parts {
        Camera* camera = nullptr;
        GameCamera* gameCamera = nullptr;
        Transform* sky = nullptr;
        Puzzle* puzzle = nullptr;
        RectTransform* hud = nullptr;        // holds every read-out; moved down as one
        RectTransform* hudLowest = nullptr;  // the read-out whose bottom edge is the HUD's
        BoardFrame* frame = nullptr;
        std::vector<Spot> cubes;
    };
    void SetParts(Parts parts) { _parts = std::move(parts); }
    const Parts& GetParts() const { return _parts; }

    // Lays everything out for the screen as it is now.
    void Apply();
    // How far the HUD was moved down for the spare room, in screen pixels.
    float GetHudShift() const { return _hudShift; }

protected:
    // Laid out once every object of the scene is made and awake (the HUD's panel has its safe area).
    void Awake() override { Apply(); }
    // After every Update of the frame, so the HUD's panel has been fitted to a changed screen first.
    void LateUpdate() override;

private:
    Parts _parts;
    Vector2 _hudRest{};
    bool _restKnown = false;
    float _hudShift = 0.0f;
    int _screenGeneration = -1;
};
