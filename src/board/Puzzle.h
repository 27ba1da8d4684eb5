#pragma once
// The board on screen: a grid of cells, each always holding one piece, showing a round. The rules are the
// round value's (`Round`): the board steps it once per frame, hands it the moves that the command layer
// (BoardControls) reports, turned into board terms, and mirrors what it reports onto the pieces, which
// animate to the round's own timings. The game scene initialises it with itself as listener, calls
// ManagedUpdate once per frame and opens and closes the round; everything the round has to tell goes
// through that listener, which is also where a trace writer or a test listens in.
#include <cstdint>
#include <vector>

#include "board/BoardControls.h"
#include "board/PuzzleCell.h"
#include "platform/math/Math.h"
#include "platform/objects/Component.h"
#include "platform/objects/Prefab.h"
#include "platform/time/InplaceFunction.h"
#include "rules/Board.h"
#include "rules/PieceAttribute.h"
#include "rules/Round.h"
#include "rules/Slide.h"

class ObjectPool;
class PuzzlePiece;
class PuzzlePieceView;
class Transform;

class Puzzle : public Component, private Round::IListener, private Round::ICommandSource {
public:
    static constexpr int32_t POOL_PIECE_COUNT = 100;

    // The drag axis and the neighbour directions are those of the board value.
    using Slide = ::Slide::Axis;
    using Joint = Board::Joint;
    enum class State : int32_t { Idle = 0, Playable = 1, Back = 2, Break = 3 };
    enum class Result : int32_t { None = 0, Match = 1, NoMatch = 2 };

    class IListener {
    public:
        virtual ~IListener() = default;
        // Asked first in every Playable or Back frame; while false the clock stands and touches are ignored.
        virtual bool IsActive() = 0;
        virtual void OnUpdateTime(float time, float timeMax) = 0;
        virtual void OnChangeTimeScale(float timeScale) = 0;
        // `position`: where the points pop up, in board coordinates (the scored cell's centre, nudged).
        virtual void OnUpdateScore(int32_t score, int32_t point, Vector3 position) = 0;
        virtual void OnUpdateCombo(int32_t combo) = 0;
        virtual void OnFinishCombo(int32_t combo, int32_t burst, float bonus) = 0;
    };

    Puzzle();

    // Scene wiring, before Initialize.
    void SetPuzzlePiecePrefab(Prefab prefab) { _puzzlePiecePrefab = std::move(prefab); }
    void SetPuzzlePieceMirrorView(PuzzlePieceView* view) { _puzzlePieceMirrorView = view; }
    // The seed the round deals from; before Initialize.
    void SetRoundSeed(uint32_t seed) { _roundSeed = seed; }
    // Plays these commands at their steps instead of asking the command layer: a round watched again.
    void SetReplay(const std::vector<Round::LoggedCommand>* commands) { _replay = commands; }

    void Initialize(IListener* listener);
    void ManagedUpdate();
    // Lays a board out by hand, every piece at rest on its cell (tests, tools).
    void ShowBoard(const Board& board);
    void PlayStart();
    void PlayFinish();
    int32_t GetScore() const { return _round.Score(); }
    const Round& GetRound() const { return _round; }

    // Read access for the trace, the bot, the debug overlay and tests.
    State GetState() const { return static_cast<State>(_round.GetState()); }
    int32_t GetCombo() const { return _round.Combo(); }
    int32_t GetBurst() const { return _round.Burst(); }
    float GetTime() const { return _round.Time(); }
    float GetTimeScale() const { return _round.TimeScale(); }
    int32_t GetRespawnStep() const { return _round.RespawnStep(); }
    int32_t GetRespawnCycle() const { return _round.RespawnCycle(); }
    int32_t GetCellNumX() const { return _cellNumX; }
    int32_t GetCellNumY() const { return _cellNumY; }
    int32_t GetCellNumTotal() const { return _cellNumTotal; }
    // The board as a value: each cell's pattern and bomb, empty where the piece has broken and gone.
    Board GetBoard() const { return _round.GetBoard(); }
    const PuzzleCell* PeekCell(int32_t index) const;
    const PuzzleCell* PeekCell(int32_t x, int32_t y) const;
    // The piece in a cell (pattern, attribute, active, broken); none outside the board.
    const PuzzlePiece* PeekPiece(int32_t index) const;
    const PuzzlePiece* PeekPiece(int32_t x, int32_t y) const;
    bool IsTouching() const { return _touchState; }
    Slide GetSlide() const { return _slide; }
    int32_t GetUnusedPieceCount() const { return static_cast<int32_t>(_unusedPieces.size()); }
    PuzzlePieceView* GetMirrorView() const { return _puzzlePieceMirrorView; }
    ObjectPool* GetPiecePool() const { return _poolPiece; }

protected:
    void Awake() override;

private:
    friend struct PuzzleTestAccess;
    static_assert(static_cast<int32_t>(State::Break) == static_cast<int32_t>(Round::State::Break));

    // What the round reports.
    void OnUpdateTime(float time, float timeMax) override;
    void OnChangeTimeScale(float timeScale) override;
    void OnUpdateScore(int32_t score, int32_t point, int32_t cell) override;
    void OnUpdateCombo(int32_t combo) override;
    void OnFinishCombo(int32_t combo, int32_t burst, float bonus) override;
    void OnSlide(const ::Slide& slide) override;
    void OnBroken(int32_t cell, float delay, int32_t combo) override;
    void OnSettle(bool matched) override;
    void OnRefill(const Board::Sources& from, Board::Mask fresh) override;
    // The round asks for this step's command.
    bool Next(RoundCommand& command) override;
    bool NextReplayed(RoundCommand& command);

    // Cells.
    PuzzleCell* GetCell(int32_t index);
    PuzzleCell* GetCell(int32_t x, int32_t y);

    // Setup: the pieces take the round's board.
    void Setup();
    void ShowCells();

    // Touch: the pointer's drag shown on the line, and the grab it starts.
    bool TouchBegan(Vector3 point);
    void TouchMoved(Vector3 point);

    Prefab _puzzlePiecePrefab;
    PuzzlePieceView* _puzzlePieceMirrorView = nullptr;
    IListener* _listener = nullptr;
    Round _round;
    uint32_t _roundSeed = 1;
    const std::vector<Round::LoggedCommand>* _replay = nullptr;
    size_t _replayNext = 0;
    int32_t _cellNumX = 0;
    int32_t _cellNumY = 0;
    int32_t _cellNumTotal = 0;
    std::vector<PuzzleCell> _cells;
    ObjectPool* _poolPiece = nullptr;
    // Pieces taken off the board, oldest first, until their fragments are gone. Reserved storage, so a
    // refill during play allocates nothing.
    std::vector<PuzzlePiece*> _unusedPieces;
    Slide _slide = Slide::None;
    bool _touchState = false;
    float _touchTimer = 0.0f;
    Vector3 _touchPoint{};
    bool _touchPointInCell = false;
    int32_t _originGridX = 0;
    int32_t _originGridY = 0;
    Vector3 _originPoint{};
    // The last move handed to the round, so that a drag standing still adds nothing to the log.
    Slide _sentAxis = Slide::None;
    int32_t _sentOffset = 0;
    // The feeder whose grab started the drag in progress.
    BoardControls::IFeeder* _touchOwner = nullptr;
    Transform* _transform = nullptr;
};
