#include "SoakPresser.h"

#include <vector>

#include "board/Puzzle.h"
#include "game/AutoPlayer.h"
#include "platform/FindObject.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

uint32_t SoakPresser::Next() {
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    return _rng;
}

void SoakPresser::Step() {
    if (_interval <= 0.0f || !AutoPlayer::Current()) return;
    // Is a round being played right now (its clock went down since last frame)?
    Puzzle* board = FindFirstActive<Puzzle>();
    if (board != _board) {
        _board = board;
        _boardPressed = false;
        _boardTime = board ? board->GetTime() : 0.0f;
    }
    bool playing = board && board->GetTime() < _boardTime;
    if (board) _boardTime = board->GetTime();

    float now = Time::unscaledTime();  // a paused game still gets its resume pressed
    if (now < _next || (playing && _boardPressed)) return;
    _next = now + _interval * (0.5f + static_cast<float>(Next() % 1000u) / 1000.0f);

    std::vector<Vector3> targets;
    const Rect screen{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    for (int s = 0; s < SceneManager::SceneCount(); ++s)
        for (auto& o : SceneManager::ObjectsOf(*SceneManager::SceneAt(s))) {
            if (!o || o->IsDestroyed() || !o->activeInHierarchy()) continue;
            auto* button = o->GetComponent<Button>();
            auto* rt = o->GetComponent<RectTransform>();
            if (!button || !rt || !button->isActiveAndEnabled() || !button->interactable) continue;
            Rect r = rt->GetScreenRect();
            Vector3 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f};
            if (screen.Contains(Vector2{centre.x, centre.y})) targets.push_back(centre);
        }
    if (targets.empty()) return;
    AutoPlayer::RequestClick(targets[Next() % targets.size()], 0.0f);
    if (playing) _boardPressed = true;
    ++_clicks;
}
