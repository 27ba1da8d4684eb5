#include "game/AutoPlayer.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "board/PuzzleCell.h"
#include "pieces/PuzzlePiece.h"
#include "platform/app/AppRunner.h"
#include "platform/app/Application.h"
#include "platform/io/ProgramOptions.h"
#include "platform/math/Camera.h"
#include "platform/objects/FindObject.h"
#include "platform/objects/GameObject.h"
#include "platform/services/AdsService.h"
#include "platform/services/DesktopAdsService.h"
#include "platform/time/Time.h"
#include "rules/PuzzleConst.h"

namespace {
AutoPlayer* g_current = nullptr;

// Flood fill from every cell; returns how many cells lie in groups of at least PatternMatchCount.
int32_t Matched(const int32_t* p, int32_t numX, int32_t numY) {
    const int32_t total = numX * numY;
    bool seen[AutoPlayer::MaxCells] = {};
    int32_t stack[AutoPlayer::MaxCells];
    int32_t matched = 0;
    for (int32_t start = 0; start < total; ++start) {
        if (seen[start] || p[start] < 0) continue;
        int32_t size = 0, top = 0;
        stack[top++] = start;
        seen[start] = true;
        while (top > 0) {
            const int32_t c = stack[--top];
            ++size;
            const int32_t x = c % numX, y = c / numX;
            const int32_t around[4] = {x > 0 ? c - 1 : -1, y > 0 ? c - numX : -1, x + 1 < numX ? c + 1 : -1,
                                       y + 1 < numY ? c + numX : -1};
            for (int32_t n : around) {
                if (n < 0 || seen[n] || p[n] != p[start]) continue;
                seen[n] = true;
                stack[top++] = n;
            }
        }
        if (size >= PuzzleConst::PatternMatchCount) matched += size;
    }
    return matched;
}

// The signed places of a rotation by `k` towards higher coordinates, as the shorter of the two drags.
int32_t Shortest(int32_t k, int32_t length) { return k * 2 <= length ? k : k - length; }
}  // namespace

int32_t AutoPlayer::CountMatched(const int32_t* patterns, int32_t numX, int32_t numY) {
    if (numX <= 0 || numY <= 0 || numX * numY > MaxCells) return 0;
    return Matched(patterns, numX, numY);
}

AutoPlayer::Move AutoPlayer::FindMove(const int32_t* patterns, int32_t numX, int32_t numY) {
    Move best;
    if (numX <= 0 || numY <= 0 || numX * numY > MaxCells) return best;
    const int32_t total = numX * numY;
    int32_t work[MaxCells];
    auto consider = [&](int32_t ox, int32_t oy, Puzzle::Slide axis, int32_t places) {
        const int32_t matched = Matched(work, numX, numY);
        if (matched == 0) return;
        const bool better = !best.found || matched > best.matched ||
                            (matched == best.matched && std::abs(places) < std::abs(best.places));
        if (better) best = Move{true, ox, oy, axis, places, matched};
    };
    for (int32_t y = 0; y < numY; ++y) {
        for (int32_t k = 1; k < numX; ++k) {
            for (int32_t i = 0; i < total; ++i) work[i] = patterns[i];
            for (int32_t x = 0; x < numX; ++x) work[(x + k) % numX + y * numX] = patterns[x + y * numX];
            consider(0, y, Puzzle::Slide::X, Shortest(k, numX));
        }
    }
    for (int32_t x = 0; x < numX; ++x) {
        for (int32_t k = 1; k < numY; ++k) {
            for (int32_t i = 0; i < total; ++i) work[i] = patterns[i];
            for (int32_t y = 0; y < numY; ++y) work[x + ((y + k) % numY) * numX] = patterns[x + y * numX];
            consider(x, 0, Puzzle::Slide::Y, Shortest(k, numY));
        }
    }
    return best;
}

AutoPlayer::AutoPlayer(uint32_t seed) : _rng(seed ? seed : 0x9E3779B9u) {
    _think = RandomThinkTime();
    g_current = this;
}

AutoPlayer::~AutoPlayer() {
    if (g_current == this) g_current = nullptr;
}

AutoPlayer* AutoPlayer::Current() { return g_current; }

void AutoPlayer::RequestClick(Vector3 screenPoint, float delay) {
    if (g_current) g_current->Enqueue(screenPoint, delay);
}

void AutoPlayer::InstallFromOptions() {
    const ProgramOptions& options = ProgramOptions::current();
    if (!options.bot || g_current) return;
    // Lives for the whole run; the runner keeps a pointer to it.
    static std::unique_ptr<AutoPlayer> bot;
    bot = std::make_unique<AutoPlayer>(options.seed ? *options.seed : 1u);
    bot->_endAfterResult = options.headless && options.frames == 0;
    AppRunner::AddInputSource(bot.get());
}

void AutoPlayer::ReportResult(float readTime) {
    if (g_current && g_current->_endAfterResult && g_current->_quitIn < 0.0f) g_current->_quitIn = readTime;
}

void AutoPlayer::Enqueue(Vector3 point, float delay) {
    if (_clickCountPending >= MaxPendingClicks) return;
    _clicks[_clickCountPending++] = PendingClick{point, delay};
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

void AutoPlayer::Sample(int, InputState& state) {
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
    if (AdsServices::InputTaken()) {
        _clickPoint = DesktopAdsService::CloseButtonRect().center();
        _phase = Phase::Click;
        _step = 0;
        ++_clickCount;
        return true;
    }
    if (_clickCountPending == 0 || _clicks[0].delay > 0.0f) return false;
    _clickPoint = _clicks[0].point;
    for (int i = 1; i < _clickCountPending; ++i) _clicks[i - 1] = _clicks[i];
    --_clickCountPending;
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
    const int32_t numX = board->GetCellNumX(), numY = board->GetCellNumY(), total = board->GetCellNumTotal();
    if (total <= 0 || total > MaxCells) return false;

    int32_t patterns[MaxCells];
    for (int32_t i = 0; i < total; ++i) {
        const PuzzlePiece* piece = board->PeekCell(i)->Piece();
        patterns[i] = piece && piece->IsActive() ? piece->GetPattern() : -1;
    }
    Move move = FindMove(patterns, numX, numY);
    if (move.found) {
        ++_matchingDragCount;
    } else {
        // Nothing breaks anywhere: any drag springs back, so pick one at random.
        move.axis = RandomRange(0, 2) == 0 ? Puzzle::Slide::X : Puzzle::Slide::Y;
        const int32_t length = move.axis == Puzzle::Slide::X ? numX : numY;
        move.originX = RandomRange(0, numX);
        move.originY = RandomRange(0, numY);
        move.places = Shortest(RandomRange(1, length), length);
    }
    // Any cell of the line serves as the origin; starting at the end the line moves away from keeps the
    // pointer over the board.
    if (move.found) {
        if (move.axis == Puzzle::Slide::X)
            move.originX = move.places > 0 ? 0 : numX - 1;
        else
            move.originY = move.places > 0 ? 0 : numY - 1;
    }
    const float distance = static_cast<float>(move.places) * PuzzleConst::PiecePlaceSize;
    _dragFrom = board->PeekCell(move.originX, move.originY)->GetOffset();
    _dragTo = _dragFrom + (move.axis == Puzzle::Slide::X ? Vector3{distance, 0.0f, 0.0f}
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
