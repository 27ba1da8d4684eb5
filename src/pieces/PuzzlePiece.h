#pragma once
// One piece of the board. The board never animates a piece itself: it sets the piece's anchor, hands it an
// action (Do...) and polls until the piece is idle again. The piece is drawn at anchor + offset; actions
// tween the offset, and while its line is being dragged the drawn position wraps round the board's edges
// with a fading mirror copy at the opposite edge (the board draws that copy).
#include <cstdint>

#include "platform/math/Math.h"
#include "platform/objects/Component.h"
#include "rules/PieceAttribute.h"
#include "rules/PuzzleConst.h"

class PuzzlePieceView;
class Transform;

class PuzzlePiece : public Component {
public:
    enum class Action : int32_t {
        Idle = 0,
        Start = 1,   // fly in from below when the round opens
        Finish = 2,  // fly out downwards when the round ends
        Move = 3,    // glide the offset back to zero
        Break = 4,   // flash and burst
        Erase = 5,   // wait, then leave play
        Max = 6,
    };

    static constexpr float ExplodeTimeout = 0.6f;
    static constexpr float EraseWaitTime = PuzzleConst::EraseWaitTime;
    static constexpr float MoveSlideDuration = PuzzleConst::MoveSlideDuration;
    static constexpr float BreakFlushDuration = PuzzleConst::BreakFlushDuration;

    // Template wiring: the piece's drawable part.
    void SetView(PuzzlePieceView* view) { _view = view; }
    PuzzlePieceView* GetView() const { return _view; }

    void Initialize(int32_t pattern, Vector3 pos, PieceAttribute attribute);
    void ManagedUpdate();
    // One frame of the clean-up countdown; true once the piece may go back to its pool.
    bool ManagedCleanup();

    void DoStart(float delay);
    void DoFinish(float delay);
    void DoMoveFix(Vector3 pos);
    void DoMoveDiff(Vector3 pos);
    void DoMoveRestore();
    void Broken(float delayTime, int32_t comboCount);

    bool IsBroken() const { return _broken; }
    bool IsActive() const { return _active; }
    bool IsIdle() const { return _action == Action::Idle; }
    int32_t GetPattern() const { return _pattern; }
    PieceAttribute GetAttribute() const { return _attribute; }

    // Placement and the wrap-round mirror.
    void UpdateAnchorPos(Vector3 pos);
    void UpdateAnchorVec(Vector3 vec);
    void SetMirrorLoop(bool enable) { _mirrorLoop = enable; }
    bool IsMirrorShowRequire() const { return _mirrorLoop && _mirrorRequire; }
    Vector3 GetMirrorPos() const { return _mirrorPos; }
    float GetMirrorRatio() const { return _mirrorRatio; }

    // Pitch of the match sound for a piece broken in combo step `comboCount`.
    static float MatchPitch(int32_t comboCount);

    // Read access for tests, the trace and the debug overlay.
    Action GetAction() const { return _action; }
    Vector3 GetAnchorPos() const { return _anchorPos; }
    Vector3 GetAnchorVec() const { return _anchorVec; }
    float GetBrokenDelay() const { return _brokenDelay; }
    float GetCleanupTime() const { return _cleanupTime; }
    bool IsMirrorLoop() const { return _mirrorLoop; }

protected:
    void Awake() override;

private:
    friend struct PuzzlePieceTestAccess;

    void SetAction(Action action, float delay);
    void ActionStart();
    void ActionFinish();
    void ActionMove();
    void ActionMoveComplete();
    void ActionBreak();
    void ActionBreakComplete();
    void ActionErase();

    void UpdateTransform(Vector3 pos);
    void UpdatePositionLoop(Vector3 pos);
    void UpdateMaterialMirroring();

    PuzzlePieceView* _view = nullptr;
    int32_t _pattern = 0;
    PieceAttribute _attribute = PieceAttribute::None;
    bool _active = false;
    bool _broken = false;
    float _brokenDelay = 0.0f;
    int32_t _brokenCombo = 0;
    Vector3 _anchorPos{};
    Vector3 _anchorVec{};
    bool _mirrorLoop = false;
    bool _mirrorRequire = false;
    Vector3 _mirrorPos{};
    float _mirrorRatio = 0.0f;
    float _cleanupTime = 0.0f;
    Action _action = Action::Idle;
    int32_t _actionStep = 0;
    float _actionTime = 0.0f;
    float _actionDelay = 0.0f;
    Transform* _transform = nullptr;
};
