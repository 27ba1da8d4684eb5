#pragma once
// The board: a grid of cells, each always holding one piece, with the rules of the round. The game scene
// initialises it with itself as listener, calls ManagedUpdate once per frame and opens and closes the round;
// everything the board has to tell goes through the listener, which is also where a trace writer or a test
// listens in. The board drives its pieces; the engine never does. The rules themselves (neighbours,
// pattern choice, groups, the fall, slides) belong to the board value `Board`, read from the pieces
// whenever a rule is asked; the moves come from the command layer (BoardControls), not from a device.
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
#include "rules/Slide.h"

class ObjectPool;
class PuzzlePiece;
class PuzzlePieceView;
class Transform;

class Puzzle : public Component {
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
        virtual void OnUpdateScore(int32_t score, int32_t point, Vector3 position) = 0;
        virtual void OnUpdateCombo(int32_t combo) = 0;
        virtual void OnFinishCombo(int32_t combo, int32_t burst, float bonus) = 0;
    };

    // A uniform integer in [min, max); replaceable so tests and replays can script the pattern draws.
    using RandomRange = Board::RandomRange;

    Puzzle();

    // Scene wiring, before Initialize.
    void SetPuzzlePiecePrefab(Prefab prefab) { _puzzlePiecePrefab = std::move(prefab); }
    void SetPuzzlePieceMirrorView(PuzzlePieceView* view) { _puzzlePieceMirrorView = view; }
    // An empty function restores the game's own random source.
    void SetRandomRange(RandomRange range) { _randomRange = std::move(range); }

    void Initialize(IListener* listener);
    void ManagedUpdate();
    void PlayStart();
    void PlayFinish();
    int32_t GetScore() const { return _score; }

    // Read access for the trace, the bot, the debug overlay and tests.
    State GetState() const { return _state; }
    int32_t GetCombo() const { return _combo; }
    int32_t GetBurst() const { return _burst; }
    float GetTime() const { return _time; }
    float GetTimeScale() const { return _timeScale; }
    int32_t GetRespawnStep() const { return _respawnStep; }
    int32_t GetRespawnCycle() const { return _respawnCycle; }
    int32_t GetCellNumX() const { return _cellNumX; }
    int32_t GetCellNumY() const { return _cellNumY; }
    int32_t GetCellNumTotal() const { return _cellNumTotal; }
    // The board as a value: each cell's pattern and bomb, empty where the piece is not active.
    Board GetBoard() const;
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

    void SetState(State state) { _state = state; }
    void StatePlayable();
    void StateBack();
    void StateBreak();
    bool UpdateWait() const;

    // Cells and neighbours.
    PuzzleCell* GetCell(int32_t index);
    PuzzleCell* GetCell(int32_t x, int32_t y);
    bool LookCellJointIndex(const PuzzleCell* cell, Joint joint, bool loop, int32_t& x, int32_t& y) const;
    int32_t LookCellJointPattern(const PuzzleCell* cell, Joint joint);

    // Setup and refill.
    void Setup(int32_t numX, int32_t numY);
    void SetupCellPiece(PuzzleCell* cell);
    int32_t ChoosePattern(PuzzleCell* cell);
    void ReplaceCellPiece(PuzzleCell* cell);
    void StuffCellPiece();
    void RefillCellPiece();
    int32_t RandomPattern();

    // Touch and slide.
    Result TouchPlaneRaycast();
    bool TouchBegan(Vector3 point);
    void TouchMoved(Vector3 point);
    void TouchEnded(Vector3 point, Result& result);
    void SlideCellPiece(Vector3 vec);
    void ApplySlide(const ::Slide& slide);

    // Matching.
    bool MatchBreak();
    void MatchAttribute(PuzzleCell* cell, float delayTime);
    void MatchAttributeBomb(PuzzleCell* cell, float delayTime);

    // Score, combo, burst and time.
    bool UpdateTime();
    void AddScore(PuzzleCell* cell);
    void AddBurst(PuzzleCell* cell);
    void AddCombo();
    void EndCombo();
    static float CalcTimeScale(int32_t score);

    Prefab _puzzlePiecePrefab;
    PuzzlePieceView* _puzzlePieceMirrorView = nullptr;
    IListener* _listener = nullptr;
    int32_t _cellNumX = 0;
    int32_t _cellNumY = 0;
    int32_t _cellNumTotal = 0;
    std::vector<PuzzleCell> _cells;
    ObjectPool* _poolPiece = nullptr;
    // Pieces taken off the board, oldest first, until their fragments are gone. Reserved storage, so a
    // refill during play allocates nothing.
    std::vector<PuzzlePiece*> _unusedPieces;
    State _state = State::Idle;
    int32_t _combo = 0;
    int32_t _score = 0;
    int32_t _burst = 0;
    float _time = 0.0f;
    float _timeMax = 0.0f;
    float _timeScale = 1.0f;
    int32_t _respawnStep = 0;
    int32_t _respawnCycle = 0;
    Slide _slide = Slide::None;
    bool _touchState = false;
    float _touchTimer = 0.0f;
    Vector3 _touchPoint{};
    bool _touchPointInCell = false;
    int32_t _originGridX = 0;
    int32_t _originGridY = 0;
    Vector3 _originPoint{};
    // The feeder whose grab started the drag in progress.
    BoardControls::IFeeder* _touchOwner = nullptr;
    Transform* _transform = nullptr;
    RandomRange _randomRange;
};
