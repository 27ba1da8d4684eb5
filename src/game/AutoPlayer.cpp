#include "game/AutoPlayer.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/PuzzleCell.h"
#include "platform/app/Application.h"
#include "platform/math/Camera.h"
#include "platform/objects/FindObject.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/Scene.h"
#include "platform/objects/SceneManager.h"
#include "platform/services/AdsService.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"
#include "rules/PuzzleConst.h"
#include "services/ViewBehaviour.h"
#include "services/ViewController.h"

namespace {
// The signed places of a rotation by `k` towards higher coordinates, as the shorter of the two drags.
int32_t Shortest(int32_t k, int32_t length) { return k * 2 <= length ? k : k - length; }

bool HasAncestor(const GameObject& object, const char* name) {
    for (const Transform* t = object.transform()->parent(); t; t = t->parent())
        if (t->gameObject()->name() == name) return true;
    return false;
}

// The views whose buttons the bot presses, as shown now: one look at the shown views a frame.
struct ShownViews {
    bool title = false, howTo = false, result = false;
};
ShownViews LookAtViews() {
    ShownViews shown;
    for (const ViewBehaviour* view : ViewController::Instance().GetVisibleViews()) {
        const std::string& name = view->gameObject()->name();
        shown.title = shown.title || name == "TitleView";
        shown.howTo = shown.howTo || name == "HowToPlayView";
        shown.result = shown.result || name == "ResultView";
    }
    return shown;
}

// The first button of that name (and under that ancestor, if given) that can be pressed now, while the
// view it belongs to is shown.
Button* PressableButton(bool viewShown, const char* name, const char* ancestor) {
    if (!viewShown) return nullptr;
    for (int s = 0; s < SceneManager::SceneCount(); ++s)
        for (auto& o : SceneManager::ObjectsOf(*SceneManager::SceneAt(s))) {
            if (!o || o->IsDestroyed() || o->name() != name || !o->activeInHierarchy()) continue;
            auto* button = o->GetComponent<Button>();
            if (!button || !button->isActiveAndEnabled() || !button->interactable) continue;
            if (ancestor && !HasAncestor(*o, ancestor)) continue;
            return button;
        }
    return nullptr;
}

Vector3 ScreenCentre(const Button& button) {
    const auto* rt = button.gameObject()->GetComponent<RectTransform>();
    return rt ? rt->GetScreenRect().center() : Vector3{};
}
}  // namespace

AutoPlayer::Move AutoPlayer::FindMove(const Board& board) {
    Move best;
    // Each try moves only the cells' bits, not the board.
    const Board::PatternMasks cells = board.PatternCells();
    auto consider = [&](Slide::Axis axis, int32_t line, int32_t places) {
        const Slide slide{axis, line, places};
        int32_t matched = 0;
        for (Board::Mask m : cells) matched += std::popcount(Board::Grouped(Board::Apply(m, slide)));
        if (matched == 0) return;
        const bool better = !best.found || matched > best.matched ||
                            (matched == best.matched && std::abs(places) < std::abs(best.slide.places));
        if (better) best = Move{true, slide, matched};
    };
    for (int32_t y = 0; y < Board::Height; ++y)
        for (int32_t k = 1; k < Board::Width; ++k) consider(Slide::Axis::X, y, Shortest(k, Board::Width));
    for (int32_t x = 0; x < Board::Width; ++x)
        for (int32_t k = 1; k < Board::Height; ++k) consider(Slide::Axis::Y, x, Shortest(k, Board::Height));
    return best;
}

AutoPlayer::AutoPlayer(uint32_t seed, bool endAfterResult)
    : _rng(seed ? seed : 0x9E3779B9u), _endAfterResult(endAfterResult) {
    _think = RandomThinkTime();
}

void AutoPlayer::RequestClick(Vector3 screenPoint, float delay) { Enqueue(screenPoint, delay, nullptr); }

void AutoPlayer::Enqueue(Vector3 point, float delay, Button* button) {
    if (_clickCountPending >= MaxPendingClicks) return;
    _clicks[_clickCountPending++] = PendingClick{point, delay, WeakRef<Button>(button)};
}

void AutoPlayer::WatchButtons() {
    // Each button once per showing: pressed when it turns pressable, not again while it stays so.
    const ShownViews shown = LookAtViews();
    Button* start = PressableButton(shown.title, "ButtonStart", nullptr);
    if (start && !_startShown) Enqueue(ScreenCentre(*start), StartDelay, start);
    _startShown = start != nullptr;

    // How to play, before a first round: read for a moment, then its button starts the round.
    Button* howTo = PressableButton(shown.howTo, "ButtonHowToClose", nullptr);
    if (howTo && !_howToShown) Enqueue(ScreenCentre(*howTo), HowToPlayReadTime, howTo);
    _howToShown = howTo != nullptr;

    Button* retry = PressableButton(shown.result, "ButtonRetry", "ResultPanel");
    if (retry && !_retryShown) {
        // A headless run with no frame limit has no other end: it ends once the result has been read.
        if (_endAfterResult && _quitIn < 0.0f) _quitIn = ResultReadTime;
        Enqueue(ScreenCentre(*retry), ResultReadTime, retry);
    }
    _retryShown = retry != nullptr;
}

uint32_t AutoPlayer::NextRandom() {
    // xorshift32: the bot's own stream, so its choices never shift the board's draws.
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    return _rng;
}

int32_t AutoPlayer::RandomRange(int32_t lo, int32_t hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int32_t>(NextRandom() % static_cast<uint32_t>(hi - lo));
}

float AutoPlayer::RandomThinkTime() {
    const float u = static_cast<float>(NextRandom() >> 8) / 16777216.0f;
    return MinThinkTime + (MaxThinkTime - MinThinkTime) * u;
}

Puzzle* AutoPlayer::FindBoard() {
    if (!_board.IsAlive()) _board = WeakRef<Puzzle>(FindFirstActive<Puzzle>());
    Puzzle* board = _board.Get();
    return board && board->gameObject()->activeInHierarchy() ? board : nullptr;
}

void AutoPlayer::Sample(int frame, InputState& state) {
    // A player beside the bot: the pointer came in pressed, or moved while pressed, where the bot did not
    // leave it (an earlier source, the window's, changed it), or the player's press is still held. Their
    // gesture goes through untouched; a gesture of the bot's own under way is dropped, and the bot rests
    // a moment after they let go. A pointer only moving over the window takes nothing from the bot.
    const bool changed = _sampled && (state.pointerDown != _outDown || state.pointer != _outPointer);
    bool player = _playerDown;
    if (changed && (state.pointerDown || _playerDown)) {
        player = true;  // pressed, moved or let go this frame
        _playerDown = state.pointerDown;
    }
    if (player) {
        WatchButtons();
        _phase = Phase::Idle;
        _down = false;
        _cooldown = RestFrames;
    } else {
        SampleOwn(frame, state);
    }
    _sampled = true;
    _outDown = state.pointerDown;
    _outPointer = state.pointer;
}

void AutoPlayer::SampleOwn(int, InputState& state) {
    WatchButtons();
    if (_phase == Phase::Drag) {
        StepDrag(state);
        return;
    }
    if (_phase == Phase::Click) {
        StepClick(state);
        return;
    }

    const float dt = Time::unscaledDeltaTime();
    if (_quitIn >= 0.0f) {
        _quitIn -= dt;
        if (_quitIn < 0.0f) Application::Quit();
        state.pointerDown = false;
        state.pointer = _pointer;
        return;
    }
    for (int i = 0; i < _clickCountPending; ++i) _clicks[i].delay -= dt;
    Puzzle* board = FindBoard();
    // The board's clock moved since the last look: the round is in play and touches are read.
    const float time = board ? board->GetTime() : -1.0f;
    const bool clockRuns = board && time < _lastTime;
    _lastTime = time;
    if (clockRuns) _think -= Time::deltaTime();

    _down = false;
    if (_cooldown > 0) {
        --_cooldown;
    } else if (StartClick()) {
        StepClick(state);
        return;
    } else if (clockRuns && _think <= 0.0f && StartDrag()) {
        _think = RandomThinkTime();
        StepDrag(state);
        return;
    }
    state.pointerDown = _down;
    state.pointer = _pointer;
}

bool AutoPlayer::StartClick() {
    // A full-screen ad in front takes every press, so a player closes it first; the clicks asked for
    // stay queued for the screen underneath.
    Rect close;
    if (AdsServices::CloseControl(close)) {
        _clickPoint = close.center();
        _phase = Phase::Click;
        _step = 0;
        ++_clickCount;
        return true;
    }
    if (_clickCountPending == 0 || _clicks[0].delay > 0.0f) return false;
    const Button* button = _clicks[0].button.Get();
    _clickPoint = button ? ScreenCentre(*button) : _clicks[0].point;
    for (int i = 1; i < _clickCountPending; ++i) _clicks[i - 1] = _clicks[i];
    --_clickCountPending;
    _clicks[_clickCountPending] = PendingClick{};
    _phase = Phase::Click;
    _step = 0;
    ++_clickCount;
    return true;
}

// The pointer of this gesture step goes out; a released pointer ends the gesture and rests a moment.
void AutoPlayer::EndStep(InputState& state) {
    if (!_down) {
        _phase = Phase::Idle;
        _cooldown = RestFrames;
    }
    ++_step;
    state.pointerDown = _down;
    state.pointer = _pointer;
}

void AutoPlayer::StepClick(InputState& state) {
    _pointer = Vector3{_clickPoint.x, _clickPoint.y, 0.0f};
    _down = _step < 2;  // press, hold a frame, release
    EndStep(state);
}

bool AutoPlayer::StartDrag() {
    Puzzle* board = _board.Get();
    if (!board || board->GetState() != Puzzle::State::Playable || board->IsTouching() || !Camera::main())
        return false;
    const int32_t numX = board->GetCellNumX(), numY = board->GetCellNumY();
    if (numX != Board::Width || numY != Board::Height) return false;

    Move move = FindMove(board->GetBoard());
    int32_t originX = 0, originY = 0;
    if (move.found) {
        ++_matchingDragCount;
        // Any cell of the line serves as the origin; starting at the end the line moves away from keeps
        // the pointer over the board.
        if (move.slide.axis == Slide::Axis::X) {
            originX = move.slide.places > 0 ? 0 : numX - 1;
            originY = move.slide.line;
        } else {
            originX = move.slide.line;
            originY = move.slide.places > 0 ? 0 : numY - 1;
        }
    } else {
        // Nothing breaks anywhere: any drag springs back, so pick one at random.
        const Slide::Axis axis = RandomRange(0, 2) == 0 ? Slide::Axis::X : Slide::Axis::Y;
        const int32_t length = axis == Slide::Axis::X ? numX : numY;
        originX = RandomRange(0, numX);
        originY = RandomRange(0, numY);
        move.slide =
            Slide{axis, axis == Slide::Axis::X ? originY : originX, Shortest(RandomRange(1, length), length)};
    }
    const float distance = static_cast<float>(move.slide.places) * PuzzleConst::PiecePlaceSize;
    _dragFrom = board->PeekCell(originX, originY)->GetOffset();
    _dragTo = _dragFrom + (move.slide.axis == Slide::Axis::X ? Vector3{distance, 0.0f, 0.0f}
                                                             : Vector3{0.0f, -distance, 0.0f});
    _dragMoveFrames = static_cast<int>(std::ceil(std::fabs(distance) / DragSpeed));
    if (_dragMoveFrames < 1) _dragMoveFrames = 1;
    _phase = Phase::Drag;
    _step = 0;
    ++_dragCount;
    return true;
}

void AutoPlayer::StepDrag(InputState& state) {
    Puzzle* board = _board.Get();
    Camera* camera = Camera::main();
    const int releaseStep = _dragMoveFrames + HoldFrames + 1;
    if (!board || !camera) {
        _step = releaseStep;  // the board went away under the drag: let go where the pointer is
    } else {
        Vector3 point = _dragTo;
        if (_step <= _dragMoveFrames)
            point = _dragFrom +
                    (_dragTo - _dragFrom) * (static_cast<float>(_step) / static_cast<float>(_dragMoveFrames));
        const Vector3 screen = camera->WorldToScreenPoint(board->transform()->TransformPoint(point));
        _pointer = Vector3{screen.x, screen.y, 0.0f};
    }
    _down = _step < releaseStep;
    EndStep(state);
}
