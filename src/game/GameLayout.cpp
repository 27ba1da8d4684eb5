#include "game/GameLayout.h"

#include <algorithm>
#include <cmath>

#include "board/Puzzle.h"
#include "game/BoardFrame.h"
#include "game/BoardFraming.h"
#include "game/GameCamera.h"
#include "platform/app/Screen.h"
#include "platform/math/Camera.h"
#include "platform/objects/GameObject.h"
#include "platform/services/DesktopAdsService.h"
#include "platform/ui/RectTransform.h"
#include "services/UISafeAreaBounds.h"

namespace {
// The sky stands this far behind the camera, square to its look.
constexpr float SkyDistance = 45.0f;
}  // namespace

void GameLayout::LateUpdate() {
    if (Screen::generation() != _screenGeneration) Apply();
}

void GameLayout::Apply() {
    _screenGeneration = Screen::generation();
    Camera* camera = _parts.camera;
    GameCamera* gameCamera = _parts.gameCamera;
    if (!camera || !gameCamera) return;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    Transform* cam = camera->transform();
    cam->SetEulerAngles(BoardFraming::LookEulerAngles(gameCamera->_defPosition, gameCamera->_farPosition));
    cam->SetPosition(gameCamera->CalcDesignPosition(w, h));
    if (Transform* sky = _parts.sky) {
        sky->SetPosition(cam->TransformPoint({0.0f, 0.0f, SkyDistance}));
        sky->SetEulerAngles(cam->eulerAngles());
    }

    // The HUD at its resting place first, then moved down by half the spare room.
    RectTransform* hud = _parts.hud;
    if (hud && !_restKnown) {
        _hudRest = hud->anchoredPosition;
        _restKnown = true;
    }
    if (hud) {
        hud->anchoredPosition = _hudRest;
        // The HUD's panel keeps to the safe area; hidden (paused), it has not been fitted to a new one yet.
        for (Transform* t = hud->transform()->parent(); t; t = t->parent())
            if (auto* safe = t->gameObject()->GetComponent<UISafeAreaBounds>()) safe->Refresh();
    }
    _hudShift = 0.0f;
    float hudBottom = _parts.hudLowest ? _parts.hudLowest->GetScreenRect().y : h;
    const float bannerTop = DesktopAdsService::BannerRect({320, 50}, AdPosition::Bottom).yMax();
    const Vector3 def = gameCamera->_defPosition, far = gameCamera->_farPosition;
    const float boardPx = BoardFraming::BoardHeight(def, far, cam->position(), h);
    const float gap = BoardFraming::Gap * h / 1334.0f;
    const float spare = (hudBottom - gap) - (bannerTop + gap) - boardPx;
    if (hud && spare > 0.0f) {
        const float perUnit = std::fabs(hud->GetScreenMapping().sy);
        _hudShift = spare * 0.5f;
        if (perUnit > 0.0f) hud->anchoredPosition.y -= _hudShift / perUnit;
        hudBottom = _parts.hudLowest ? _parts.hudLowest->GetScreenRect().y : hudBottom - _hudShift;
    }

    Puzzle* puzzle = _parts.puzzle;
    if (!puzzle) return;
    Transform* board = puzzle->transform();
    board->SetEulerAngles(cam->eulerAngles());
    board->SetPosition(BoardFraming::BoardPositionBelow(def, far, cam->position(), h, hudBottom - gap));

    const float top =
        camera->WorldToScreenPoint(board->TransformPoint({0.0f, BoardFraming::Top, BoardFraming::FrontZ})).y;
    const float bottom =
        camera->WorldToScreenPoint(board->TransformPoint({0.0f, BoardFraming::Bottom, BoardFraming::FrontZ}))
            .y;
    if (_parts.frame) _parts.frame->SetEdges(top, bottom);
    // Through the camera where it stands, so the cubes sit in the margins on any screen shape.
    for (const Spot& s : _parts.cubes) {
        if (!s.spot) continue;
        const float y = bottom + (top - bottom) * s.where.y;
        s.spot->SetLocalPosition(camera->ScreenToWorldPoint({s.where.x * w, y, s.depth}));
    }
}
