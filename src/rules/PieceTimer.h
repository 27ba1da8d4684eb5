#pragma once
// When one piece of the board is done moving, as the round counts it. The round waits for every piece
// after a slide and through a chain, so these timings are rules: a line glides back onto its cells, a
// broken piece waits out its blast delay, flashes to white and fades, then pauses before it leaves play.
// The pieces on screen animate to the same clock: each step a piece first takes its own step (starting
// a move or a flash), then its animation advances, and an animation started in a step counts its time
// from the next one. Elapsed time is summed in double precision, as the animations sum it.
#include <cstdint>

#include "rules/PuzzleConst.h"

class PieceTimer {
public:
    bool IsIdle() const { return _action == Action::Idle; }
    bool IsBroken() const { return _broken; }
    // Broken and gone from play: its cell is empty until the refill.
    bool IsVanished() const { return _vanished; }
    float BrokenDelay() const { return _brokenDelay; }

    // A new piece: at rest, whole.
    void Reset() { *this = PieceTimer{}; }
    // Starts the glide onto its cell (after a slide, a spring-back or a fall).
    void Move();
    // Marked in a match or a blast; it flashes once its move is over and the delay has passed.
    void Broken(float delay) {
        _broken = true;
        _brokenDelay = delay;
    }

    // One step of `dt` seconds: the piece's step; then its animation's. Pieces do not wait on one another,
    // so each piece takes both at once. True while the piece is still busy.
    bool Step(float dt) {
        if (_action == Action::Idle) return false;
        StepAction(dt);
        StepAnimation(dt);
        return _action != Action::Idle;
    }
    void StepAction(float dt);
    void StepAnimation(float dt);

private:
    enum class Action : uint8_t { Idle, Move, Break, Erase };
    enum class Animation : uint8_t { None, Glide, Flash };

    void SetAction(Action action) {
        _action = action;
        _actionStep = 0;
        _actionTime = 0.0f;
    }

    Action _action = Action::Idle;
    Animation _animation = Animation::None;
    bool _broken = false;
    bool _vanished = false;
    bool _fresh = false;
    uint8_t _actionStep = 0;
    uint8_t _flashPart = 0;
    float _brokenDelay = 0.0f;
    float _actionTime = 0.0f;
    double _elapsed = 0.0;
};

inline void PieceTimer::Move() { SetAction(Action::Move); }

inline void PieceTimer::StepAction(float dt) {
    switch (_action) {
        case Action::Move:
            if (_actionStep != 0) return;
            _animation = Animation::Glide;
            _fresh = true;
            _elapsed = 0.0;
            _actionStep = 1;
            return;
        case Action::Break:
            if (_brokenDelay > 0.0f) {
                _brokenDelay -= dt;
                return;
            }
            if (_actionStep != 0) return;
            _animation = Animation::Flash;
            _fresh = true;
            _flashPart = 0;
            _elapsed = 0.0;
            _actionStep = 1;
            return;
        case Action::Erase:
            if (_actionTime < PuzzleConst::EraseWaitTime) {
                _actionTime += dt;
                return;
            }
            _vanished = true;
            SetAction(Action::Idle);
            return;
        case Action::Idle:
            return;
    }
}

inline void PieceTimer::StepAnimation(float dt) {
    if (_animation == Animation::None) return;
    double left = dt;
    if (_fresh) {
        _fresh = false;
        left = 0.0;
    }
    if (_animation == Animation::Glide) {
        _elapsed += left;
        if (_elapsed < static_cast<double>(PuzzleConst::MoveSlideDuration)) return;
        _animation = Animation::None;
        SetAction(_broken ? Action::Break : Action::Idle);
        return;
    }
    // The flash is two parts in a row; what is left of a step after the first goes to the second.
    const double part = PuzzleConst::BreakFlushDuration;
    while (_flashPart < 2) {
        _elapsed += left;
        if (_elapsed < part) return;
        left = _elapsed - part;
        _elapsed = 0.0;
        ++_flashPart;
    }
    _animation = Animation::None;
    SetAction(Action::Erase);
}
