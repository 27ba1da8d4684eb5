#include "rules/PieceTimer.h"

#include "rules/PuzzleConst.h"

void PieceTimer::Move() { SetAction(Action::Move); }

void PieceTimer::StepAction(float dt) {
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

void PieceTimer::StepAnimation(float dt) {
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
