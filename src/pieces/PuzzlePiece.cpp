#include "pieces/PuzzlePiece.h"

#include "effects/EffectManager.h"
#include "pieces/PieceLook.h"
#include "pieces/PuzzlePieceView.h"
#include "platform/app/Application.h"
#include "platform/objects/GameObject.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"
#include "rules/PuzzleConst.h"
#include "services/SeId.h"
#include "services/SimpleSoundManager.h"

namespace {
// Wrap-round geometry of the 6 x 7 board, in the board's local space.
constexpr float RightColumnX = 2.625f;  // start of the band beyond the last column
// The fold lines lie one board size apart, 3.675 - (-2.625) = 6.3 and 7.35 - 0 = 7.35, so a piece
// folded at one edge reappears at the opposite one. Change them together with BoardWidth and
// BoardHeight.
constexpr float RightFoldX = 3.675f;    // end of that band
constexpr float LeftFoldX = -2.625f;
constexpr float TopRowY = 6.3f;  // start of the band above the top row
constexpr float TopFoldY = 7.35f;
constexpr float BottomFoldY = 0.0f;
constexpr float BoardWidth = 6.3f;
constexpr float BoardHeight = 7.35f;
constexpr float PlaceSize = PuzzleConst::PiecePlaceSize;
constexpr int FoldCount = 3;  // offsets beyond three board sizes are not folded further

const Vector3 EffectOffset{-0.02f, 0.0f, -0.6f};

void PlaySe(SeId id, float pitch) {
    if (SimpleSoundManager* sound = SimpleSoundManager::Instance())
        sound->PlaySe(static_cast<int>(id), pitch);
}
}  // namespace

void PuzzlePiece::Awake() { _transform = transform(); }

// The pitch climbs 0.05 per combo step and then holds: step 3 gives 1.15, steps 7 and 12 both give
// 1.35.
float PuzzlePiece::MatchPitch(int32_t comboCount) {
    static constexpr float Pitches[] = {1.0f, 1.05f, 1.1f, 1.15f, 1.2f, 1.25f, 1.3f, 1.35f};
    // Read as unsigned: a negative count takes the last row like any large one.
    const uint32_t step = static_cast<uint32_t>(comboCount);
    return Pitches[step < 7u ? step : 7u];
}

void PuzzlePiece::Initialize(int32_t pattern, Vector3 pos, PieceAttribute attribute) {
    _pattern = pattern;
    _attribute = attribute;
    _active = true;
    _broken = false;
    _brokenDelay = 0.0f;
    _brokenCombo = 0;
    _mirrorLoop = false;
    _mirrorRequire = false;
    _mirrorRatio = 0.0f;
    _anchorPos = pos;
    _anchorVec = PieceLook::RespawnPosition;
    // The anchor itself: the offset shows at the next placement update, normally the first step of the
    // move that drops the piece in.
    _transform->SetLocalPosition(pos);
    if (_view) _view->Initialize(pattern, attribute);
    _action = Action::Idle;
    _actionStep = 0;
    _actionTime = 0.0f;
    _actionDelay = 0.0f;
}

// Resets the step, so the one-shot guards in ActionMove and ActionBreak open again. Tweens already
// running carry on.
void PuzzlePiece::SetAction(Action action, float delay) {
    _action = action;
    _actionStep = 0;
    _actionTime = 0.0f;
    _actionDelay = delay;
}

void PuzzlePiece::DoStart(float delay) { SetAction(Action::Start, delay); }

void PuzzlePiece::DoFinish(float delay) {
    _mirrorLoop = false;
    _mirrorRequire = false;
    UpdateAnchorVec(PieceLook::InsidePosition);
    UpdateMaterialMirroring();
    SetAction(Action::Finish, delay);
}

void PuzzlePiece::DoMoveFix(Vector3 pos) {
    _anchorPos = pos;
    // With a zero offset the slide covers no distance, yet it still runs and ends in
    // ActionMoveComplete, so a marked piece still breaks.
    _anchorVec = Vector3{0.0f, 0.0f, 0.0f};
    SetAction(Action::Move, 0.0f);
}

void PuzzlePiece::DoMoveDiff(Vector3 pos) {
    // Needs the old anchor, so it precedes the assignment below. Moving from x = 0 to 1.05 gives
    // an offset of -1.05: the piece starts drawn at 0 and slides to 1.05.
    _anchorVec = _anchorPos - pos;
    _anchorPos = pos;
    SetAction(Action::Move, 0.0f);
}

void PuzzlePiece::DoMoveRestore() { SetAction(Action::Move, 0.0f); }

void PuzzlePiece::Broken(float delayTime, int32_t comboCount) {
    _broken = true;
    // Kept apart from _actionDelay, which SetAction overwrites on entering Break.
    _brokenDelay = delayTime;
    _brokenCombo = comboCount;
}

void PuzzlePiece::ManagedUpdate() {
    switch (_action) {
        case Action::Start:
            ActionStart();
            break;
        case Action::Finish:
            ActionFinish();
            break;
        case Action::Move:
            ActionMove();
            break;
        case Action::Break:
            ActionBreak();
            break;
        case Action::Erase:
            ActionErase();
            break;
        default:
            break;
    }
    if (_view && Application::drawing()) _view->ManagedUpdate();  // the view's step is all picture
}

bool PuzzlePiece::ManagedCleanup() {
    if (_cleanupTime > 0.0f) {
        // The call that uses up the time still returns false: 0.4 s with 0.25 s frames goes to
        // 0.15, then -0.1, and the third call returns true.
        _cleanupTime -= Time::deltaTime();
        return false;
    }
    return true;
}

// Tween callbacks hold a weak reference: a tween may outlive its piece when the scene is left mid-animation.

namespace {
// The anchor offset carried from `from` to `to`, as the round's fly-in and fly-out do.
void FlyAnchor(PuzzlePiece* piece, Vector3 from, Vector3 to, float seconds, Ease ease) {
    WeakRef<PuzzlePiece> self(piece);
    Tweens::To([from]() { return from; },
               [self](Vector3 v) {
                   if (PuzzlePiece* p = self.Get()) p->UpdateAnchorVec(v);
               },
               to, seconds)
        ->SetEase(ease);
}
}  // namespace

void PuzzlePiece::ActionStart() {
    if (_actionDelay > 0.0f) {
        _actionDelay -= Time::deltaTime();
        return;
    }
    FlyAnchor(this, PieceLook::OutsidePosition, PieceLook::InsidePosition, 1.0f, Ease::OutBack);
    // The fly-in runs on by itself; the board may go on at once.
    SetAction(Action::Idle, 0.0f);
}

void PuzzlePiece::ActionFinish() {
    if (_actionDelay > 0.0f) {
        _actionDelay -= Time::deltaTime();
        return;
    }
    FlyAnchor(this, PieceLook::InsidePosition, PieceLook::OutsidePosition, 0.5f, Ease::InBack);
    SetAction(Action::Idle, 0.0f);
}

void PuzzlePiece::ActionMove() {
    if (_actionStep != 0) return;
    WeakRef<PuzzlePiece> self(this);
    Tweens::To(
        [self]() {
            PuzzlePiece* p = self.Get();
            return p ? p->_anchorVec : Vector3{};
        },
        [self](Vector3 v) {
            if (PuzzlePiece* p = self.Get()) p->UpdateAnchorVec(v);
        },
        Vector3{0.0f, 0.0f, 0.0f}, MoveSlideDuration)
        ->SetEase(Ease::OutSine)
        ->OnComplete([self]() {
            if (PuzzlePiece* p = self.Get()) p->ActionMoveComplete();
        });
    PlaySe(SeId::PanelSlide, 1.0f);
    _actionStep = 1;
}

void PuzzlePiece::ActionMoveComplete() {
    // Wrapping stays on during the glide, so a piece released across an edge keeps its mirror copy
    // until it rests on its anchor.
    _mirrorLoop = false;
    // The only way into Break: the board marks pieces and then moves every piece onto its cell.
    SetAction(_broken ? Action::Break : Action::Idle, 0.0f);
}

void PuzzlePiece::ActionBreak() {
    if (_brokenDelay > 0.0f) {
        _brokenDelay -= Time::deltaTime();
        return;
    }
    if (_actionStep != 0) return;

    WeakRef<PuzzlePiece> self(this);
    const Color color = PieceLook::PatternColors[_pattern];
    const Color white{1.0f, 1.0f, 1.0f, 1.0f};
    auto setColor = [self](Color c) {
        if (PuzzlePiece* p = self.Get(); p && p->_view) p->_view->UpdateMaterialColor(c);
    };
    Tween* flush =
        Tweens::To([color]() { return color; }, setColor, white, BreakFlushDuration)->SetEase(Ease::Linear);
    Tween* fade = Tweens::To([white]() { return white; }, setColor, color * 0.5f, BreakFlushDuration)
                      ->SetEase(Ease::Linear);
    Sequence* seq = Tweens::CreateSequence();
    seq->Append(flush)->Append(fade);
    seq->OnStart([self]() {
        if (PuzzlePiece* p = self.Get(); p && p->_view) p->_view->UpdateMaterialAlpha(p->_pattern, 1.0f);
    });
    seq->OnComplete([self]() {
        if (PuzzlePiece* p = self.Get()) p->ActionBreakComplete();
    });

    const Vector3 effectPos = _transform->localPosition() + EffectOffset;
    EffectManager* effects = EffectManager::Instance();
    if (_attribute == PieceAttribute::Bomb) {
        if (effects) effects->CreateBomberEffect(effectPos);
        PlaySe(SeId::PanelImpact, 1.0f);
    } else {
        if (effects) effects->CreateImpactEffect(effectPos);
        PlaySe(SeId::PanelMatch, MatchPitch(_brokenCombo));
    }
    _actionStep = 1;
}

void PuzzlePiece::ActionBreakComplete() {
    if (_view && !_view->IsExploded()) {
        _view->UpdateMaterialColor(PieceLook::PatternColors[_pattern]);
        _view->Explode(ExplodeTimeout);
        PlaySe(SeId::PanelBreak, 1.0f);
    }
    SetAction(Action::Erase, 0.0f);
}

void PuzzlePiece::ActionErase() {
    if (_actionTime < EraseWaitTime) {
        _actionTime += Time::deltaTime();
        return;
    }
    _active = false;
    _cleanupTime = ExplodeTimeout - EraseWaitTime;  // 0.40000004: the fragments are gone by then
    SetAction(Action::Idle, 0.0f);
}

void PuzzlePiece::UpdateAnchorPos(Vector3 pos) {
    _anchorPos = pos;
    _anchorVec = Vector3{0.0f, 0.0f, 0.0f};
    UpdateTransform(_anchorPos);
}

void PuzzlePiece::UpdateAnchorVec(Vector3 vec) {
    _anchorVec = vec;
    UpdateTransform(_anchorPos + _anchorVec);
}

void PuzzlePiece::UpdateTransform(Vector3 pos) {
    // Folding comes first because UpdateMaterialMirroring reads the position it has just set.
    if (_mirrorLoop) {
        UpdatePositionLoop(pos);
        UpdateMaterialMirroring();
    } else {
        _transform->SetLocalPosition(pos);
    }
}

void PuzzlePiece::UpdatePositionLoop(Vector3 pos) {
    // Every test looks at the unfolded input, so each board size passed folds once.
    float y = pos.y;
    for (int i = 0; i < FoldCount; ++i) {
        const float step = static_cast<float>(i);
        if (pos.y > TopFoldY + BoardHeight * step) y -= BoardHeight;
        if (pos.y < BottomFoldY - BoardHeight * step) y += BoardHeight;
    }
    float x = pos.x;
    for (int i = 0; i < FoldCount; ++i) {
        const float step = static_cast<float>(i);
        // x = 10.5 lies past 3.675 and 9.975 but not 16.275, so it folds twice, to -2.1; x = -3
        // folds once, to 3.3.
        if (pos.x > RightFoldX + BoardWidth * step) x -= BoardWidth;
        if (pos.x < LeftFoldX - BoardWidth * step) x += BoardWidth;
    }
    _transform->SetLocalPosition(Vector3{x, y, pos.z});
}

void PuzzlePiece::UpdateMaterialMirroring() {
    const Vector3 p = _transform->localPosition();
    _mirrorRequire = false;
    float r = 0.0f;
    // Only the right and top bands are tested: a piece just beyond the left or bottom edge has
    // already been folded into them. At x = 3.15 the copy goes to -3.15 with a ratio of 0.525 /
    // PlaceSize.
    if (p.x > RightColumnX) {
        r = Mathf::Clamp01((p.x - RightColumnX) / PlaceSize);
        _mirrorRequire = true;
        _mirrorPos = Vector3{p.x - BoardWidth, p.y, p.z};
        _mirrorRatio = r;
    }
    // Tested last, so when both bands apply the vertical copy and ratio replace the horizontal
    // ones.
    if (p.y > TopRowY) {
        r = Mathf::Clamp01((p.y - TopRowY) / PlaceSize);
        _mirrorRequire = true;
        _mirrorPos = Vector3{p.x, p.y - BoardHeight, p.z};
        _mirrorRatio = r;
    }
    // Outside the bands r is 0, which restores full alpha; _mirrorRatio then keeps its old value
    // and has meaning only while _mirrorRequire is set.
    if (_view) _view->UpdateMaterialAlpha(_pattern, 1.0f - r);
}
