#pragma once
// The automatic player (--bot). It plays through the same pointer path as a person: it is an input
// source that moves pointer 0 (press, drag, release), so the touch manager, the ray cast and the board see
// it exactly as they see a mouse. On a board whose clock runs it thinks for a moment, as a player would
// (without that a chain-breaking bot would stop the clock for good), then plays the slide that breaks the
// most cells, or a random drag when no slide breaks anything. With --seed its choices repeat, and with them
// the whole run.
//
// Scenes with buttons (retry, start, ...) publish where the bot should click next:
//
//   AutoPlayer::RequestClick(screen point of the button);
//
// which does nothing when no bot plays. A requested click comes before any further play on a board.
#include <cstdint>

#include "board/Puzzle.h"
#include "platform/input/Input.h"
#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class AutoPlayer : public IInputSource {
public:
    // One slide: the origin cell, the axis and the signed number of places (towards higher grid
    // coordinates: right for X, down for Y).
    struct Move {
        bool found = false;
        int32_t originX = 0;
        int32_t originY = 0;
        Puzzle::Slide axis = Puzzle::Slide::None;
        int32_t places = 0;
        int32_t matched = 0;  // cells the slide would break
    };

    static constexpr int32_t MaxCells = 64;
    // Board units the pointer moves per frame while dragging (the first step stays inside the origin cell,
    // so the board picks the axis).
    static constexpr float DragSpeed = 0.35f;
    static constexpr int HoldFrames = 2;  // held still at the end of a drag before the release
    static constexpr int RestFrames = 3;  // pointer up between two gestures (a press right after a
                                          // release frame would not count as a new press)
    static constexpr int MaxPendingClicks = 8;
    // Seconds of running clock before each drag, drawn uniformly from this range.
    static constexpr float MinThinkTime = 1.2f;
    static constexpr float MaxThinkTime = 2.4f;

    // `patterns`: the cells in index order, -1 for a cell without an active piece. The rotation of one
    // line that leaves the most cells in groups of three or more (ties: the shorter drag, then search
    // order); not found when no rotation breaks anything.
    static Move FindMove(const int32_t* patterns, int32_t numX, int32_t numY);
    // Cells that belong to a group of at least three connected cells of one pattern (no wrap-round).
    static int32_t CountMatched(const int32_t* patterns, int32_t numX, int32_t numY);

    explicit AutoPlayer(uint32_t seed);
    ~AutoPlayer() override;
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    void Sample(int frame, InputState& state) override;

    // Queues a click (press, hold one frame, release) at `screenPoint` (pixels, origin bottom-left) after
    // `delay` seconds of real time; dropped when no bot plays or the queue is full.
    static void RequestClick(Vector3 screenPoint, float delay = 0.3f);
    // The result of a round is on screen and will have been read after `readTime` seconds. A headless run
    // with no frame limit has no other end, so there the bot ends the run then instead of playing on.
    static void ReportResult(float readTime);
    // The bot playing this run, or null.
    static AutoPlayer* Current();
    // With --bot, creates the run's bot and adds it as an input source. Call once before the run starts.
    static void InstallFromOptions();

    // What the bot did so far (tests, the debug overlay).
    int dragCount() const { return _dragCount; }
    int matchingDragCount() const { return _matchingDragCount; }
    int clickCount() const { return _clickCount; }

private:
    enum class Phase { Idle, Drag, Click };
    struct PendingClick {
        Vector3 point{};
        float delay = 0.0f;
    };

    void Enqueue(Vector3 point, float delay);
    bool StartClick();
    bool StartDrag();
    void StepDrag(InputState& state);
    void StepClick(InputState& state);
    void EndStep(InputState& state);
    Puzzle* FindBoard();
    uint32_t NextRandom();
    int32_t RandomRange(int32_t lo, int32_t hi);
    float RandomThinkTime();

    uint32_t _rng;
    Phase _phase = Phase::Idle;
    int _cooldown = 0;
    float _think = 0.0f;
    int _step = 0;
    bool _down = false;
    Vector3 _pointer{};

    // The drag under way, in board coordinates.
    Vector3 _dragFrom{};
    Vector3 _dragTo{};
    int _dragMoveFrames = 0;

    Vector3 _clickPoint{};
    PendingClick _clicks[MaxPendingClicks];
    int _clickCountPending = 0;

    WeakRef<Puzzle> _board;
    float _lastTime = -1.0f;

    int _dragCount = 0;
    int _matchingDragCount = 0;
    int _clickCount = 0;
    bool _endAfterResult = false;  // headless without --frames: one round, then the run ends
    float _quitIn = -1.0f;         // seconds of real time until the run ends; negative: not asked
};
