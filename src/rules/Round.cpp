#include "rules/Round.h"

#include <limits>

namespace {
// A log takes a round's commands without growing during play; a longer round grows it now and then.
constexpr size_t ReservedCommands = 4096;
}  // namespace

Round::Round(uint32_t seed) : _random(seed) {
    _time = _timeMax = PuzzleConst::PlayTime;
    _respawnCycle = PuzzleConst::BombRespawnCycleStart;
    // Each cell in index order draws once and takes the first pattern no dealt neighbour shows.
    for (int32_t i = 0; i < Board::Size; ++i)
        _board.Set(i, Board::Cell{_board.ChoosePattern(i, DrawRange(0, PuzzleConst::PatternMax)), false});
    _log.reserve(ReservedCommands);
}

void Round::SetBoard(const Board& board) {
    _board = board;
    for (PieceTimer& timer : _timers) timer.Reset();
    _busy = false;
}

void Round::MoveAll() {
    for (PieceTimer& timer : _timers) timer.Move();
    _busy = true;
}

Board Round::GetBoard() const {
    Board board = _board;
    for (int32_t i = 0; i < Board::Size; ++i)
        if (IsGone(i)) board.Set(i, Board::Cell{});
    return board;
}

bool Round::IsBusy() const { return _busy; }

void Round::Step(ICommandSource* source) {
    switch (_state) {
        case State::Playable:
            StatePlayable(source);
            break;
        case State::Back:
            StateBack();
            break;
        case State::Break:
            StateBreak();
            break;
        case State::Idle:
            break;
    }
    // Most steps of a round nothing moves: the pieces' clocks are stepped only while one runs.
    if (_busy) {
        bool busy = false;
        for (PieceTimer& timer : _timers) busy = timer.Step(StepSeconds) || busy;
        _busy = busy;
    }
    if (_begun && _steps < std::numeric_limits<int32_t>::max()) ++_steps;
}

// ---------------------------------------------------------------------------------------------------------
// The states.

void Round::StatePlayable(ICommandSource* source) {
    if (!UpdateTime()) return;
    switch (TakeCommand(source)) {
        case Result::Match:
            _state = State::Break;
            break;
        case Result::NoMatch:
            _state = State::Back;
            break;
        case Result::None:
            break;
    }
}

void Round::StateBack() {
    UpdateTime();  // the spring-back goes on even in the step the time runs out
    if (!IsBusy()) _state = State::Playable;
}

void Round::StateBreak() {
    // The chain runs to its end and costs no play time.
    if (IsBusy()) return;
    Refill();
    if (MatchBreak()) {
        AddCombo();
        return;
    }
    EndCombo();
    _state = State::Playable;
}

bool Round::UpdateTime() {
    if (!IsActive()) return false;
    _time = _time - StepSeconds * _timeScale;
    if (_time <= 0.0f) _time = 0.0f;
    if (_listener) _listener->OnUpdateTime(_time, _timeMax);
    return _time > 0.0f;
}

// ---------------------------------------------------------------------------------------------------------
// Commands and the slide.

Round::Result Round::TakeCommand(ICommandSource* source) {
    RoundCommand command;
    if (!source || !source->Next(command)) return Result::None;
    _log.push_back(LoggedCommand{_steps, command});
    switch (command.kind) {
        case RoundCommand::Kind::Grab:
            // A grab while a line is held goes on with that line.
            if (_touching || command.x < 0 || command.x >= Board::Width || command.y < 0 ||
                command.y >= Board::Height)
                return Result::None;
            _touching = true;
            _originX = command.x;
            _originY = command.y;
            _axis = Slide::Axis::None;
            _offset = 0;
            return Result::None;
        case RoundCommand::Kind::Move:
            if (!_touching) return Result::None;
            _axis = command.axis;
            _offset = command.offset;
            return Result::None;
        case RoundCommand::Kind::Release: {
            if (!_touching) return Result::None;
            _axis = command.axis;
            _offset = command.offset;
            const Slide slide = Slide::FromHundredths(_axis, _originX, _originY, _offset);
            _touching = false;
            const Result result = TouchEnded(slide);
            _axis = Slide::Axis::None;
            _offset = 0;
            return result;
        }
    }
    return Result::None;
}

Round::Result Round::TouchEnded(const Slide& slide) {
    ApplySlide(slide);
    if (MatchBreak()) {
        AddCombo();
        // The slid line settles on the cells it now occupies.
        MoveAll();
        if (_listener) _listener->OnSettle(true);
        return Result::Match;
    }
    ApplySlide(slide.Reversed());
    MoveAll();
    if (_listener) _listener->OnSettle(false);
    return Result::NoMatch;
}

void Round::ApplySlide(const Slide& slide) {
    if (slide.axis == Slide::Axis::None || slide.places == 0) return;
    const Board before = _board;
    const std::array<PieceTimer, Board::Size> timers = _timers;
    for (int32_t i = 0; i < Board::Size; ++i) {
        const int32_t from = slide.Source(i);
        _board.Set(i, before.At(from));
        _timers[static_cast<size_t>(i)] = timers[static_cast<size_t>(from)];
    }
    if (_listener) _listener->OnSlide(slide);
}

// ---------------------------------------------------------------------------------------------------------
// The refill and matching.

Board::Sources Round::FallPieces() {
    // Every broken piece has gone by now: its cell is empty, and the fall closes the gaps.
    _board = GetBoard();
    const Board::Sources from = _board.FallSources();
    const std::array<PieceTimer, Board::Size> timers = _timers;
    for (int32_t i = 0; i < Board::Size; ++i)
        _timers[static_cast<size_t>(i)] = timers[static_cast<size_t>(from[static_cast<size_t>(i)])];
    _board.Fall();
    return from;
}

void Round::Refill() {
    const Board::Sources from = FallPieces();
    Board::Mask fresh = 0;
    for (int32_t i = 0; i < Board::Size; ++i)
        if (_board.At(i).IsEmpty()) fresh |= Board::Mask{1} << i;
    _board.Refill([this](int32_t lo, int32_t hi) { return DrawRange(lo, hi); }, _respawnStep, _respawnCycle);
    for (int32_t i = 0; i < Board::Size; ++i) {
        PieceTimer& timer = _timers[static_cast<size_t>(i)];
        if (fresh & (Board::Mask{1} << i)) timer.Reset();
    }
    // Fallen pieces glide into their new cells; new ones drop in from above.
    MoveAll();
    if (_listener) _listener->OnRefill(from, fresh);
}

bool Round::MatchBreak() {
    // Breaking leaves a piece in play, so the groups found before the walk hold for all of it.
    const Board::Groups groups = GetBoard().FindGroups();
    int32_t matched = 0;
    for (int32_t i = 0; i < Board::Size; ++i) {
        if (!groups[static_cast<size_t>(i)]) continue;
        MatchAttribute(i, 0.0f);
        if (!_timers[static_cast<size_t>(i)].IsBroken()) {
            MarkBroken(i, 0.0f);
            AddScore(i);
        }
        ++matched;
    }
    return matched > 0;
}

void Round::MatchAttribute(int32_t cell, float delay) {
    if (!_board.At(cell).bomb) return;
    MatchAttributeBomb(cell, delay);
    const int32_t x = cell % Board::Width, y = cell / Board::Width;
    int32_t nx = 0, ny = 0;
    if (Board::Neighbour(x, y, Board::Joint::Top, false, nx, ny))
        MatchAttributeBomb(nx + ny * Board::Width, delay);
    if (Board::Neighbour(x, y, Board::Joint::Bottom, false, nx, ny))
        MatchAttributeBomb(nx + ny * Board::Width, delay);
}

void Round::MatchAttributeBomb(int32_t cell, float delay) {
    const int32_t x = cell % Board::Width, y = cell / Board::Width;
    int32_t targets[3] = {cell, -1, -1};
    int32_t nx = 0, ny = 0;
    if (Board::Neighbour(x, y, Board::Joint::Left, false, nx, ny)) targets[1] = nx + ny * Board::Width;
    if (Board::Neighbour(x, y, Board::Joint::Right, false, nx, ny)) targets[2] = nx + ny * Board::Width;
    for (int32_t target : targets) {
        if (target < 0) continue;
        if (IsGone(target) || _timers[static_cast<size_t>(target)].IsBroken()) continue;
        MarkBroken(target, delay);
        AddBurst(target);
        // A bomb caught in the blast goes off in turn, one ring later.
        MatchAttribute(target, delay + PuzzleConst::BombDelayTime);
    }
}

void Round::MarkBroken(int32_t cell, float delay) {
    _timers[static_cast<size_t>(cell)].Broken(delay);
    if (_listener) _listener->OnBroken(cell, delay, _combo);
}

// ---------------------------------------------------------------------------------------------------------
// Score, combo, burst and time.

float Round::CalcTimeScale(int32_t score) {
    const int32_t steps = score / PuzzleConst::TimeStepScore;
    const float value = static_cast<float>(steps) * PuzzleConst::TimeStepTime + 1.0f;
    return value < PuzzleConst::TimeStepTimeLimit ? value : PuzzleConst::TimeStepTimeLimit;
}

void Round::RaiseTimeScale() {
    const float s = CalcTimeScale(_score);
    if (_timeScale < s) {
        _timeScale = s;
        if (_listener) _listener->OnChangeTimeScale(s);
    }
}

void Round::AddScore(int32_t cell) {
    // The scale as it stood before this piece's own points.
    const int32_t base = PuzzleConst::ScorePoint + _combo * PuzzleConst::ScoreComboBonus;
    const int32_t point = static_cast<int32_t>(_timeScale * static_cast<float>(base));
    _score += point;
    if (_listener) _listener->OnUpdateScore(_score, point, cell);
    RaiseTimeScale();
}

void Round::AddBurst(int32_t cell) {
    if (!_board.At(cell).bomb) {
        AddScore(cell);
        return;
    }
    // Bomb points are flat; the time scale catches up with them when the chain ends.
    ++_burst;
    _score += PuzzleConst::ScoreBombPoint;
    if (_listener) _listener->OnUpdateScore(_score, PuzzleConst::ScoreBombPoint, cell);
}

void Round::AddCombo() {
    ++_combo;
    if (_combo > _bestCombo) _bestCombo = _combo;
    if (_listener) _listener->OnUpdateCombo(_combo);
}

void Round::EndCombo() {
    float bonus = 0.0f;
    if (_combo >= 2) bonus = bonus + static_cast<float>(_combo) * PuzzleConst::ComboTimeBonus;
    if (_burst >= 1) bonus = bonus + static_cast<float>(_burst) * PuzzleConst::BurstTimeBonus;
    _time = _time + bonus;
    if (_time >= _timeMax) _time = _timeMax;
    if (_burst > 0 && _bombs <= std::numeric_limits<int32_t>::max() - _burst) _bombs += _burst;
    // The bonus as earned, even when the cap cut it.
    if (_listener) _listener->OnFinishCombo(_combo, _burst, bonus);
    RaiseTimeScale();
    _combo = 0;
    _burst = 0;
}
