#pragma once
// A round as a plain value: the board, the clock, the time scale, the score, the combo, the bombs, the
// piece timings the round waits for, and the round's own random stream. It advances one fixed step of
// 1/60 s at a time, taking at most one command a step while the board is playable, and reports what
// happened, in order, to its listener. Everything that decides a score is decided here; what shows the
// board mirrors these reports. Replaying a round is creating one from the same seed and stepping it with
// the same commands at the same steps.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "rules/Board.h"
#include "rules/PieceTimer.h"
#include "rules/RoundCommand.h"
#include "rules/RoundRandom.h"
#include "rules/Slide.h"

class Round {
public:
    // Changes whenever the same commands could give another result.
    static constexpr uint32_t RulesVersion = 1;
    static constexpr float StepSeconds = 1.0f / 60.0f;
    // Bonus time keeps a round going, but never past this many steps (twenty minutes).
    static constexpr int32_t MaxSteps = 60 * 60 * 20;

    enum class State : int32_t { Idle = 0, Playable = 1, Back = 2, Break = 3 };

    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnUpdateTime(float /*time*/, float /*timeMax*/) {}
        virtual void OnChangeTimeScale(float /*timeScale*/) {}
        // `cell` is the index of the cell that scored.
        virtual void OnUpdateScore(int32_t /*score*/, int32_t /*point*/, int32_t /*cell*/) {}
        virtual void OnUpdateCombo(int32_t /*combo*/) {}
        virtual void OnFinishCombo(int32_t /*combo*/, int32_t /*burst*/, float /*bonus*/) {}
        // What the board's pieces do: a line rotated into its new cells; a piece marked to break; after a
        // release, every piece gliding onto its cell (`matched`) or the line springing back; a refill,
        // after which each cell holds the piece that fell from `from`, or a new one where `fresh` says so.
        virtual void OnSlide(const Slide& /*slide*/) {}
        virtual void OnBroken(int32_t /*cell*/, float /*delay*/, int32_t /*combo*/) {}
        virtual void OnSettle(bool /*matched*/) {}
        virtual void OnRefill(const Board::Sources& /*from*/, Board::Mask /*fresh*/) {}
    };

    // Asked at most once a step, only when the board takes a command: false for none this step.
    class ICommandSource {
    public:
        virtual ~ICommandSource() = default;
        virtual bool Next(RoundCommand& command) = 0;
    };

    struct LoggedCommand {
        int32_t step = 0;
        RoundCommand command;
        bool operator==(const LoggedCommand&) const = default;
    };

    // Deals the board from `seed`; the round waits for Begin.
    explicit Round(uint32_t seed = 1);

    void SetListener(IListener* listener) { _listener = listener; }
    // The clock starts: from here the round is stepped and counts its steps.
    void Begin() { _begun = true; }
    void Step(ICommandSource* source);
    // The round is closed: nothing more happens on the board.
    void Finish() { _state = State::Idle; }

    // Begun and the clock not yet run out: the board takes commands and the clock runs.
    bool IsActive() const { return _begun && _time > 0.0f; }
    bool IsBegun() const { return _begun; }
    // The clock has run out: the score can change no more.
    bool IsOver() const { return _begun && _time <= 0.0f; }
    uint32_t Seed() const { return _random.Seed(); }
    int32_t Steps() const { return _steps; }
    State GetState() const { return _state; }
    int32_t Score() const { return _score; }
    int32_t Combo() const { return _combo; }
    int32_t Burst() const { return _burst; }
    int32_t BestCombo() const { return _bestCombo; }
    int32_t Bombs() const { return _bombs; }
    float Time() const { return _time; }
    float TimeMax() const { return _timeMax; }
    float TimeScale() const { return _timeScale; }
    int32_t RespawnStep() const { return _respawnStep; }
    int32_t RespawnCycle() const { return _respawnCycle; }
    // The board as it stands; cells whose piece has broken and gone are empty.
    Board GetBoard() const;
    // The board with every piece still in play, broken or not.
    const Board& Cells() const { return _board; }
    const PieceTimer& Timer(int32_t cell) const { return _timers[static_cast<size_t>(cell)]; }
    bool IsTouching() const { return _touching; }
    int32_t OriginX() const { return _originX; }
    int32_t OriginY() const { return _originY; }
    Slide::Axis GrabAxis() const { return _axis; }
    int32_t GrabOffset() const { return _offset; }
    // Any piece still moving, flashing or breaking.
    bool IsBusy() const;
    // Every command taken, with the step it came in.
    const std::vector<LoggedCommand>& Log() const { return _log; }

    // A board laid out by hand, every piece at rest and whole; empty cells are filled by the next refill
    // (tests, tools).
    void SetBoard(const Board& board);
    // Pattern draws from elsewhere instead of the round's own stream (tests script them); empty: the
    // stream's.
    using Draw = std::function<int32_t(int32_t, int32_t)>;
    void SetDraw(Draw draw) { _draw = std::move(draw); }

    static float CalcTimeScale(int32_t score);

private:
    friend struct RoundTestAccess;
    enum class Result { None, Match, NoMatch };

    void StatePlayable(ICommandSource* source);
    void StateBack();
    void StateBreak();
    bool UpdateTime();
    Result TakeCommand(ICommandSource* source);
    Result TouchEnded(const Slide& slide);
    void ApplySlide(const Slide& slide);
    int32_t DrawRange(int32_t lo, int32_t hi) { return _draw ? _draw(lo, hi) : _random.Range(lo, hi); }
    // The fall: pieces drop into the empty cells below them, their timers with them; returns where each
    // cell's piece came from.
    Board::Sources FallPieces();
    void Refill();
    bool MatchBreak();
    void MatchAttribute(int32_t cell, float delay);
    void MatchAttributeBomb(int32_t cell, float delay);
    bool IsGone(int32_t cell) const {
        return _timers[static_cast<size_t>(cell)].IsVanished() || _board.At(cell).IsEmpty();
    }
    void MarkBroken(int32_t cell, float delay);
    void AddScore(int32_t cell);
    void AddBurst(int32_t cell);
    void AddCombo();
    void EndCombo();
    void RaiseTimeScale();
    void MoveAll();

    Board _board;
    std::array<PieceTimer, Board::Size> _timers{};
    RoundRandom _random;
    Draw _draw;
    IListener* _listener = nullptr;
    State _state = State::Playable;
    bool _begun = false;
    // Some piece's clock runs (a move, a flash, a wait before it goes).
    bool _busy = false;
    int32_t _steps = 0;
    int32_t _combo = 0;
    int32_t _score = 0;
    int32_t _burst = 0;
    int32_t _bestCombo = 0;
    int32_t _bombs = 0;
    float _time = 0.0f;
    float _timeMax = 0.0f;
    float _timeScale = 1.0f;
    int32_t _respawnStep = 0;
    int32_t _respawnCycle = 0;
    bool _touching = false;
    int32_t _originX = 0;
    int32_t _originY = 0;
    Slide::Axis _axis = Slide::Axis::None;
    int32_t _offset = 0;
    std::vector<LoggedCommand> _log;
};
