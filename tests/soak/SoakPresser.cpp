#include "SoakPresser.h"

#include <vector>

#include "board/Puzzle.h"
#include "game/AutoPlayer.h"
#include "platform/app/Screen.h"
#include "platform/objects/FindObject.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/Scene.h"
#include "platform/objects/SceneManager.h"
#include "platform/services/DesktopAdsService.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

uint32_t SoakPresser::Next() {
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    return _rng;
}

void SoakPresser::Step() {
    if (_interval <= 0.0f || !_bot) return;
    float now = Time::unscaledTime();  // a paused game still gets its resume pressed
    // Is a round being played (the board shows and its clock moved in the last 10 s; it stands while a
    // combo breaks, and for good once the round is over)? The board hides while the pause view shows; it
    // is the same round until another board appears.
    Puzzle* board = FindFirstActive<Puzzle>();
    auto seen = _boardAlive.lock();
    if (board && (board != _board || !seen || !*seen)) {
        _board = board;
        _boardAlive = board->aliveToken();
        _boardPressed = false;
        _boardTime = board->GetTime();
        _clockMoved = -1.0f;
    }
    if (board && board->GetTime() != _boardTime) {
        _boardTime = board->GetTime();
        _clockMoved = now;
    }
    bool playing = board && _clockMoved >= 0.0f && now - _clockMoved < 10.0f;
    if (now < _next || (playing && _boardPressed)) return;
    _next = now + _interval * (0.5f + static_cast<float>(Next() % 1000u) / 1000.0f);

    std::vector<Vector3> targets;
    // A full-screen ad in front takes every press: a player closes it first.
    if (auto* ads = FindFirstActive<DesktopAdsService>(); ads && ads->IsFullScreenShowing()) {
        _bot->RequestClick(DesktopAdsService::CloseButtonRect().center(), 0.0f);
        ++_clicks;
        return;
    }
    const Rect screen{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    for (int s = 0; s < SceneManager::SceneCount(); ++s)
        for (auto& o : SceneManager::ObjectsOf(*SceneManager::SceneAt(s))) {
            if (!o || o->IsDestroyed() || !o->activeInHierarchy()) continue;
            auto* button = o->GetComponent<Button>();
            auto* rt = o->GetComponent<RectTransform>();
            if (!button || !rt || !button->isActiveAndEnabled() || !button->interactable) continue;
            const Vector3 centre = rt->GetScreenRect().center();
            if (screen.Contains(Vector2{centre.x, centre.y})) targets.push_back(centre);
        }
    if (targets.empty()) return;
    _bot->RequestClick(targets[Next() % targets.size()], 0.0f);
    if (playing) _boardPressed = true;
    ++_clicks;
}
