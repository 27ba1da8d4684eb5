#pragma once
// The automatic player (--bot). It is an input source that moves pointer 0 (press, drag, release), so the
// touch manager, the ray cast, the board's command layer and a --record file see it exactly as they see a
// mouse, and a recorded bot run replays. It plays beside a player: a press that an earlier source (the
// window's mouse or finger) brings goes through as it is until it is let go, and the bot drops its own
// gesture meanwhile. On a board whose clock runs it thinks for a moment, as a
// player would (without that a chain-breaking bot would stop the clock for good), then plays the slide
// that breaks the most cells, or a random drag when no slide breaks anything. With --seed its choices
// repeat, and with them the whole run.
//
// The program makes it and adds it as an input source; no scene knows about it. The buttons it presses
// by itself: a title's "ButtonStart" once it can be pressed, how to play's button once it has been read,
// a result's "ButtonRetry" once the result has been read, and the close control of a full-screen ad in
// front of the game.
#include <cstdint>

#include "board/Puzzle.h"
#include "platform/input/Input.h"
#include "platform/math/Math.h"
#include "platform/objects/Component.h"
#include "platform/ui/Button.h"
#include "rules/Board.h"
#include "rules/Slide.h"

class AutoPlayer : public IInputSource {
public:
    // The slide that breaks the most cells, as the shorter of its two drags, and how many cells break.
    struct Move {
        bool found = false;
        Slide slide;
        int32_t matched = 0;
    };

    // Board units the pointer moves per frame while dragging (the first step stays inside the origin cell,
    // so the board picks the axis).
    static constexpr float DragSpeed = 0.35f;
    static constexpr int HoldFrames = 2;  // held still at the end of a drag before the release
    static constexpr int RestFrames = 3;  // nothing between two gestures (a press right after a release
                                          // frame would not count as a new press)
    static constexpr int MaxPendingClicks = 8;
    // Seconds of running clock before each drag, drawn uniformly from this range.
    static constexpr float MinThinkTime = 1.2f;
    static constexpr float MaxThinkTime = 2.4f;
    // Seconds after a button can be pressed before the bot presses it: a title's start, a result's retry
    // (the result read first).
    static constexpr float StartDelay = 0.3f;
    static constexpr float ResultReadTime = 2.0f;
    static constexpr float HowToPlayReadTime = 1.0f;

    // Every rotation of every line; the one that leaves the most cells in groups (ties: the shorter drag,
    // then rows before columns, lines and places in order); not found when no rotation breaks anything.
    static Move FindMove(const Board& board);

    // With `endAfterResult` (a headless run with no other end) the run ends once a result has been read.
    explicit AutoPlayer(uint32_t seed, bool endAfterResult = false);
    ~AutoPlayer() override = default;
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    void Sample(int frame, InputState& state) override;

    // Queues a click (press, hold one frame, release) at `screenPoint` (pixels, origin bottom-left) after
    // `delay` seconds of real time; dropped when the queue is full.
    void RequestClick(Vector3 screenPoint, float delay = StartDelay);

    // What the bot did so far (tests, the debug overlay).
    int GetDragCount() const { return _dragCount; }
    int GetMatchingDragCount() const { return _matchingDragCount; }
    int GetClickCount() const { return _clickCount; }

private:
    enum class Phase { Idle, Drag, Click };
    struct PendingClick {
        Vector3 point{};
        float delay = 0.0f;
        WeakRef<Button> button;  // pressed where it is when the time comes
    };

    void SampleOwn(int frame, InputState& state);
    void WatchButtons();
    void Enqueue(Vector3 point, float delay, Button* button);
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
    // The buttons that could be pressed at the last look, so that each is pressed once per showing.
    bool _startShown = false;
    bool _retryShown = false;
    bool _howToShown = false;

    WeakRef<Puzzle> _board;
    float _lastTime = -1.0f;

    int _dragCount = 0;
    int _matchingDragCount = 0;
    int _clickCount = 0;
    bool _endAfterResult = false;
    float _quitIn = -1.0f;  // seconds of real time until the run ends; negative: not asked

    // The pointer as this bot left it last frame, and whether a player's press is held.
    bool _sampled = false;
    bool _outDown = false;
    Vector3 _outPointer{};
    bool _playerDown = false;
};
