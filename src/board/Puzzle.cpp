#include "board/Puzzle.h"

#include <cmath>
#include <cstdlib>

#include "board/PuzzleConst.h"
#include "effects/ObjectPool.h"
#include "pieces/PuzzlePiece.h"
#include "pieces/PuzzlePieceView.h"
#include "platform/math/Camera.h"
#include "platform/math/Physics.h"
#include "platform/math/Random.h"
#include "platform/objects/GameObject.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"
#include "services/SimpleTouchManager.h"

namespace {
// Half the cell pitch: the origin cell's square, edges included, while the drag axis may still change.
constexpr float HalfPlace = 0.525f;
// The cell pitch in hundredths, truncated in single precision: 104.99999 becomes 104, not 105.
constexpr int32_t PlaceHundredths = static_cast<int32_t>(PuzzleConst::PiecePlaceSize * 100.0f);
static_assert(PlaceHundredths == 104);
// A drag shorter than one pitch moves the line from this many hundredths on; a longer one adds a place
// for a remainder of at least the second.
constexpr int32_t ShortSlideThreshold = 21;
constexpr int32_t LongSlideThreshold = 53;
constexpr float ColumnStartDelay = 0.1f;
const Vector3 ScorePopupOffset{-0.02f, 0.0f, -0.5f};

// Truncation towards zero that stays defined for any float (a hit point far off the board, or NaN).
int32_t TruncateToInt(float v) {
    if (!(std::fabs(v) < 2.0e9f)) return std::isnan(v) ? 0 : (v > 0.0f ? 2000000000 : -2000000000);
    return static_cast<int32_t>(v);
}
}  // namespace

Puzzle::Puzzle() { _unusedPieces.reserve(static_cast<size_t>(POOL_PIECE_COUNT)); }

void Puzzle::Awake() { _transform = transform(); }

// ---------------------------------------------------------------------------------------------------------
// Outer life: initialisation, the state machine and the per-frame pass over the pieces.

void Puzzle::Initialize(IListener* listener) {
    _listener = listener;
    Setup(PuzzleConst::CellX, PuzzleConst::CellY);
    SetState(State::Playable);
}

void Puzzle::ManagedUpdate() {
    switch (_state) {
        case State::Playable:
            StatePlayable();
            break;
        case State::Back:
            StateBack();
            break;
        case State::Break:
            StateBreak();
            break;
        default:
            break;
    }

    GameObject* mirror = _puzzlePieceMirrorView ? _puzzlePieceMirrorView->gameObject() : nullptr;
    if (mirror) mirror->SetActive(false);
    for (PuzzleCell& cell : _cells) {
        PuzzlePiece* piece = cell.Piece();
        piece->ManagedUpdate();
        if (mirror && piece->IsMirrorShowRequire()) {
            // One mirror only: the last piece in cell order that needs it is the one shown.
            mirror->SetActive(true);
            _puzzlePieceMirrorView->UpdatePosition(piece->GetMirrorPos());
            _puzzlePieceMirrorView->UpdateAttribute(piece->GetAttribute());
            _puzzlePieceMirrorView->UpdateMaterialAlpha(piece->GetPattern(), piece->GetMirrorRatio());
            _puzzlePieceMirrorView->ManagedUpdate();
        }
    }

    // Pieces off the board go back to the pool once their fragments have vanished; order is kept.
    size_t kept = 0;
    for (size_t i = 0; i < _unusedPieces.size(); ++i) {
        PuzzlePiece* piece = _unusedPieces[i];
        if (!piece->ManagedCleanup()) {
            _unusedPieces[kept++] = piece;
            continue;
        }
        ObjectPool::Return(piece->gameObject());
    }
    _unusedPieces.resize(kept);
}

void Puzzle::StatePlayable() {
    if (!UpdateTime()) return;
    switch (TouchPlaneRaycast()) {
        case Result::Match:
            SetState(State::Break);
            break;
        case Result::NoMatch:
            SetState(State::Back);
            break;
        default:
            break;
    }
}

void Puzzle::StateBack() {
    UpdateTime();  // the spring-back goes on even in the frame the time runs out
    if (!UpdateWait()) SetState(State::Playable);
}

void Puzzle::StateBreak() {
    // The chain runs to its end whatever the listener says, and costs no play time.
    if (UpdateWait()) return;
    RefillCellPiece();
    if (MatchBreak()) {
        AddCombo();
        return;
    }
    EndCombo();
    SetState(State::Playable);
}

bool Puzzle::UpdateWait() const {
    for (const PuzzleCell& cell : _cells)
        if (!cell.Piece()->IsIdle()) return true;
    return false;
}

void Puzzle::PlayStart() {
    for (int32_t x = 0; x < _cellNumX; ++x)
        for (int32_t y = 0; y < _cellNumY; ++y)
            GetCell(x, y)->Piece()->DoStart(static_cast<float>(x) * ColumnStartDelay);
}

void Puzzle::PlayFinish() {
    SetState(State::Idle);
    // Moves and flashes stop where they are; pieces that were breaking simply fly out.
    Tweens::KillAll(false);
    for (int32_t x = 0; x < _cellNumX; ++x)
        for (int32_t y = 0; y < _cellNumY; ++y)
            GetCell(x, y)->Piece()->DoFinish(static_cast<float>(x) * ColumnStartDelay);
}

const PuzzleCell* Puzzle::PeekCell(int32_t index) const {
    if (index < 0 || index >= _cellNumTotal) return nullptr;
    return &_cells[static_cast<size_t>(index)];
}

const PuzzleCell* Puzzle::PeekCell(int32_t x, int32_t y) const {
    if (x < 0 || x >= _cellNumX || y < 0 || y >= _cellNumY) return nullptr;
    return PeekCell(x + y * _cellNumX);
}

const PuzzlePiece* Puzzle::PeekPiece(int32_t index) const {
    const PuzzleCell* cell = PeekCell(index);
    return cell ? cell->Piece() : nullptr;
}

const PuzzlePiece* Puzzle::PeekPiece(int32_t x, int32_t y) const {
    const PuzzleCell* cell = PeekCell(x, y);
    return cell ? cell->Piece() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Cells and neighbours.

PuzzleCell* Puzzle::GetCell(int32_t index) {
    if (index < 0 || index >= _cellNumTotal) return nullptr;
    return &_cells[static_cast<size_t>(index)];
}

PuzzleCell* Puzzle::GetCell(int32_t x, int32_t y) {
    if (x < 0 || x >= _cellNumX || y < 0 || y >= _cellNumY) return nullptr;
    return GetCell(x + y * _cellNumX);
}

bool Puzzle::LookCellJointIndex(const PuzzleCell* cell, Joint joint, bool loop, int32_t& x,
                                int32_t& y) const {
    x = cell->GetGridX();
    y = cell->GetGridY();
    // Off the board the outputs fall back onto the cell itself unless the board wraps round.
    switch (joint) {
        case Joint::Left:
            if (--x >= 0) return true;
            x = loop ? _cellNumX - 1 : 0;
            return loop;
        case Joint::Top:
            if (--y >= 0) return true;
            y = loop ? _cellNumY - 1 : 0;
            return loop;
        case Joint::Right:
            if (++x < _cellNumX) return true;
            x = loop ? 0 : _cellNumX - 1;
            return loop;
        case Joint::Bottom:
            if (++y < _cellNumY) return true;
            y = loop ? 0 : _cellNumY - 1;
            return loop;
        default:
            return false;
    }
}

int32_t Puzzle::LookCellJointPattern(const PuzzleCell* cell, Joint joint) {
    int32_t x = 0, y = 0;
    if (!LookCellJointIndex(cell, joint, false, x, y)) return 0;
    const PuzzlePiece* piece = GetCell(x, y)->Piece();
    // A vanished or not yet initialised piece has no pattern.
    if (!piece || !piece->IsActive()) return 0;
    return static_cast<int32_t>(1u << (static_cast<uint32_t>(piece->GetPattern()) & 31u));
}

void Puzzle::SwapCellPiece(PuzzleCell* left, PuzzleCell* right) {
    PuzzlePiece* piece = left->Piece();
    left->SetPiece(right->Piece());
    right->SetPiece(piece);
}

// ---------------------------------------------------------------------------------------------------------
// Setup, pattern choice and refill.

void Puzzle::Setup(int32_t numX, int32_t numY) {
    _time = _timeMax = PuzzleConst::PlayTime;
    _timeScale = 1.0f;
    _respawnStep = 0;
    _respawnCycle = PuzzleConst::BombRespawnCycleStart;

    _cellNumX = numX;
    _cellNumY = numY;
    _cellNumTotal = numX * numY;
    _cells.clear();
    _cells.reserve(static_cast<size_t>(_cellNumTotal));

    _poolPiece = gameObject()->AddComponent<ObjectPool>();
    _poolPiece->CreatePool(_puzzlePiecePrefab, _transform, POOL_PIECE_COUNT);

    int32_t index = 0;
    for (int32_t y = 0; y < numY; ++y) {
        for (int32_t x = 0; x < numX; ++x) {
            const Vector3 offset{static_cast<float>(x) * PuzzleConst::PiecePlaceSize + PuzzleConst::OffsetX,
                                 static_cast<float>(y) * -PuzzleConst::PiecePlaceSize + PuzzleConst::OffsetY,
                                 0.0f};
            _cells.emplace_back(index, x, y, offset);
            if (GameObject* obj = _poolPiece->Rent())
                if (PuzzlePiece* piece = obj->GetComponent<PuzzlePiece>()) _cells.back().SetPiece(piece);
            ++index;
        }
    }
    for (PuzzleCell& cell : _cells) SetupCellPiece(&cell);
}

void Puzzle::SetupCellPiece(PuzzleCell* cell) {
    const int32_t pattern = ChoosePattern(cell);
    PuzzlePiece* piece = cell->Piece();
    piece->Initialize(pattern, cell->GetOffset(), PieceAttribute::None);
    // Parked below the board until the round opens.
    piece->UpdateAnchorVec(PuzzleConst::OutsidePosition);
}

int32_t Puzzle::RandomPattern() {
    return _randomRange ? _randomRange(0, PuzzleConst::PatternMax)
                        : Random::Range(0, PuzzleConst::PatternMax);
}

int32_t Puzzle::ChoosePattern(PuzzleCell* cell) {
    const int32_t mask = LookCellJointPattern(cell, Joint::Left) | LookCellJointPattern(cell, Joint::Top) |
                         LookCellJointPattern(cell, Joint::Right) | LookCellJointPattern(cell, Joint::Bottom);
    int32_t p = RandomPattern();
    // Walk upwards to the first pattern no neighbour shows; at most four are taken.
    for (int32_t step = 0; step < PuzzleConst::PatternMax && (mask & (1 << (p & 31))) != 0; ++step)
        p = (p + 1) % PuzzleConst::PatternMax;
    return p;
}

void Puzzle::ReplaceCellPiece(PuzzleCell* cell) {
    const int32_t pattern = ChoosePattern(cell);
    PieceAttribute attribute = PieceAttribute::None;
    ++_respawnStep;
    if (_respawnStep >= _respawnCycle) {
        attribute = PieceAttribute::Bomb;
        _respawnStep = 0;
        _respawnCycle -= PuzzleConst::BombRespawnCycleClock;
        if (_respawnCycle < PuzzleConst::BombRespawnCycleLimit)
            _respawnCycle = PuzzleConst::BombRespawnCycleLimit;
    }
    cell->Piece()->Initialize(pattern, cell->GetOffset(), attribute);
}

void Puzzle::StuffCellPieceLine(int32_t line) {
    for (int32_t y = 0; y < _cellNumY; ++y) {
        PuzzleCell* cell = GetCell(line, y);
        int32_t ux = 0, uy = 0;
        if (!cell->Piece()->IsActive() && LookCellJointIndex(cell, Joint::Top, false, ux, uy))
            SwapCellPiece(cell, GetCell(ux, uy));
    }
}

void Puzzle::StuffCellPiece() {
    // Each pass lifts every vanished piece by at most one cell; a column's height of passes settles it.
    for (int32_t x = 0; x < _cellNumX; ++x)
        for (int32_t pass = 0; pass < _cellNumY; ++pass) StuffCellPieceLine(x);
}

void Puzzle::RefillCellPiece() {
    StuffCellPiece();
    for (PuzzleCell& cell : _cells) {
        PuzzlePiece* piece = cell.Piece();
        if (piece->IsActive()) {
            // Drawn where it was, it glides into its new cell (or runs its move in place).
            piece->DoMoveDiff(cell.GetOffset());
            continue;
        }
        GameObject* obj = _poolPiece->Rent();
        if (!obj) continue;
        PuzzlePiece* fresh = obj->GetComponent<PuzzlePiece>();
        if (!fresh) {
            ObjectPool::Return(obj);
            continue;
        }
        cell.SetPiece(fresh);
        ReplaceCellPiece(&cell);
        fresh->DoMoveRestore();  // drops in from above its cell
        _unusedPieces.push_back(piece);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Touch and slide.

Puzzle::Result Puzzle::TouchPlaneRaycast() {
    Result result = Result::None;
    SimpleTouchManager* touch = SimpleTouchManager::Instance();
    Camera* camera = Camera::main();
    if (!touch || !camera) return result;
    RaycastHit hit;
    // A frame whose ray misses handles nothing; a drag in progress waits for the next hit.
    if (!Physics::Raycast(camera->ScreenPointToRay(touch->GetPosition()), hit)) return result;
    // The board reads touches in its own coordinates, wherever the scene stands it.
    _touchPoint = transform()->InverseTransformPoint(hit.point);

    if (!_touchState) {
        if (touch->IsTrigger()) _touchState = TouchBegan(_touchPoint);
        if (!_touchState) return result;
    }
    if (touch->IsPush()) {
        TouchMoved(_touchPoint);
        _touchTimer += Time::deltaTime();
        return result;
    }
    TouchEnded(_touchPoint, result);
    _touchState = false;
    _touchTimer = 0.0f;
    return result;
}

bool Puzzle::TouchBegan(Vector3 point) {
    for (const PuzzleCell& cell : _cells) {
        if (!cell.ContainsPoint(point)) continue;
        _originGridX = cell.GetGridX();
        _originGridY = cell.GetGridY();
        _originPoint = point;
        return true;
    }
    return false;
}

void Puzzle::TouchMoved(Vector3 point) {
    const Vector3 d = point - _originPoint;
    // Measured from the origin cell's centre, not from where the press landed.
    const Vector3 rel = point - GetCell(_originGridX, _originGridY)->GetOffset();
    const float ax = std::fabs(rel.x), ay = std::fabs(rel.y);
    if (ax <= HalfPlace && ay <= HalfPlace) {
        _touchPointInCell = true;
        if (ax > ay)
            _slide = Slide::X;
        else if (ay > ax)
            _slide = Slide::Y;
    } else {
        _touchPointInCell = false;
    }

    for (PuzzleCell& cell : _cells) cell.Piece()->UpdateAnchorPos(cell.GetOffset());
    if (_slide == Slide::X) {
        for (int32_t x = 0; x < _cellNumX; ++x) {
            PuzzlePiece* piece = GetCell(x, _originGridY)->Piece();
            piece->SetMirrorLoop(true);
            piece->UpdateAnchorVec(Vector3{d.x, 0.0f, 0.0f});
        }
    } else if (_slide == Slide::Y) {
        for (int32_t y = 0; y < _cellNumY; ++y) {
            PuzzlePiece* piece = GetCell(_originGridX, y)->Piece();
            piece->SetMirrorLoop(true);
            piece->UpdateAnchorVec(Vector3{0.0f, d.y, 0.0f});
        }
    }
}

void Puzzle::TouchEnded(Vector3 point, Result& result) {
    const Vector3 d = point - _originPoint;
    SlideCellPiece(d);
    if (MatchBreak()) {
        result = Result::Match;
        AddCombo();
        // The slid line settles on the cells it now occupies.
        for (PuzzleCell& cell : _cells) cell.Piece()->DoMoveFix(cell.GetOffset());
    } else {
        result = Result::NoMatch;
        // The exact negative rounds to the same number of places the other way.
        SlideCellPiece(_originPoint - point);
        for (PuzzleCell& cell : _cells) cell.Piece()->DoMoveRestore();
    }
    _slide = Slide::None;
    _touchPointInCell = false;
}

void Puzzle::SlideCellPiece(Vector3 vec) {
    int32_t n = 0;
    int32_t length = 0;
    switch (_slide) {
        case Slide::X:
            n = TruncateToInt(vec.x * 100.0f);
            length = _cellNumX;
            break;
        case Slide::Y:
            // Grid rows count downwards while board y points up.
            n = TruncateToInt(vec.y * -100.0f);
            length = _cellNumY;
            break;
        default:
            return;
    }
    int32_t steps = n / PlaceHundredths;
    const int32_t r = n - steps * PlaceHundredths;
    if (std::abs(n) < PlaceHundredths) {
        steps = r >= ShortSlideThreshold ? 1 : (r <= -ShortSlideThreshold ? -1 : 0);
    } else {
        if (r >= LongSlideThreshold)
            ++steps;
        else if (r <= -LongSlideThreshold)
            --steps;
    }

    // One place is a chain of swaps from the line's leading end against the direction of travel.
    PuzzleCell* start = nullptr;
    Joint against = Joint::Left;
    if (_slide == Slide::X) {
        start = GetCell(steps > 0 ? 0 : _cellNumX - 1, _originGridY);
        against = steps > 0 ? Joint::Left : Joint::Right;
    } else {
        start = GetCell(_originGridX, steps > 0 ? 0 : _cellNumY - 1);
        against = steps > 0 ? Joint::Top : Joint::Bottom;
    }
    for (int32_t place = std::abs(steps); place > 0; --place) {
        PuzzleCell* current = start;
        for (int32_t i = 0; i < length - 1; ++i) {
            int32_t x = 0, y = 0;
            LookCellJointIndex(current, against, true, x, y);
            PuzzleCell* next = GetCell(x, y);
            SwapCellPiece(current, next);
            current = next;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Matching and bombs.

bool Puzzle::MatchBreak() {
    int32_t matched = 0;
    for (PuzzleCell& cell : _cells) {
        MatchInternalClear();
        int32_t count = 0;
        if (!MatchInternalCheck(&cell, count)) continue;
        MatchAttribute(&cell, 0.0f);
        PuzzlePiece* piece = cell.Piece();
        if (!piece->IsBroken()) {
            piece->Broken(0.0f, _combo);
            AddScore(&cell);
        }
        ++matched;
    }
    return matched > 0;
}

void Puzzle::MatchInternalClear() {
    for (PuzzleCell& cell : _cells) cell.Unchecked();
}

bool Puzzle::MatchInternalCheck(PuzzleCell* cell, int32_t& count) {
    // Every visited member counts each same-pattern neighbour, so each link counts twice: a pair gives 2,
    // three connected pieces at least 4.
    if (!cell->IsCheck()) {
        cell->Checked();
        const PuzzlePiece* piece = cell->Piece();
        for (int32_t j = 0; j < static_cast<int32_t>(Joint::Max); ++j) {
            int32_t x = 0, y = 0;
            if (!LookCellJointIndex(cell, static_cast<Joint>(j), false, x, y)) continue;
            PuzzleCell* neighbour = GetCell(x, y);
            const PuzzlePiece* other = neighbour->Piece();
            if (piece->IsActive() && other->IsActive() && other->GetPattern() == piece->GetPattern()) {
                ++count;
                MatchInternalCheck(neighbour, count);
            }
        }
    }
    return count > 2;
}

void Puzzle::MatchAttribute(PuzzleCell* cell, float delayTime) {
    if (cell->Piece()->GetAttribute() != PieceAttribute::Bomb) return;
    MatchAttributeBomb(cell, delayTime);
    int32_t x = 0, y = 0;
    if (LookCellJointIndex(cell, Joint::Top, false, x, y)) MatchAttributeBomb(GetCell(x, y), delayTime);
    if (LookCellJointIndex(cell, Joint::Bottom, false, x, y)) MatchAttributeBomb(GetCell(x, y), delayTime);
}

void Puzzle::MatchAttributeBomb(PuzzleCell* cell, float delayTime) {
    PuzzleCell* targets[3] = {cell, nullptr, nullptr};
    int32_t x = 0, y = 0;
    if (LookCellJointIndex(cell, Joint::Left, false, x, y)) targets[1] = GetCell(x, y);
    if (LookCellJointIndex(cell, Joint::Right, false, x, y)) targets[2] = GetCell(x, y);
    for (PuzzleCell* target : targets) {
        if (!target) continue;
        PuzzlePiece* piece = target->Piece();
        if (!piece->IsActive() || piece->IsBroken()) continue;
        piece->Broken(delayTime, _combo);
        AddBurst(target);
        // A bomb caught in the blast goes off in turn, one ring later.
        MatchAttribute(target, delayTime + PuzzleConst::BombDelayTime);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Score, combo, burst and time.

bool Puzzle::UpdateTime() {
    if (!_listener || !_listener->IsActive()) return false;
    _time = _time - Time::deltaTime() * _timeScale;
    if (_time <= 0.0f) _time = 0.0f;
    _listener->OnUpdateTime(_time, _timeMax);
    return _time > 0.0f;
}

float Puzzle::CalcTimeScale(int32_t score) {
    const int32_t steps = score / PuzzleConst::TimeStepScore;
    const float value = static_cast<float>(steps) * PuzzleConst::TimeStepTime + 1.0f;
    return value < PuzzleConst::TimeStepTimeLimit ? value : PuzzleConst::TimeStepTimeLimit;
}

void Puzzle::AddScore(PuzzleCell* cell) {
    // The scale as it stood before this piece's own points.
    const int32_t base = PuzzleConst::ScorePoint + _combo * PuzzleConst::ScoreComboBonus;
    const int32_t point = static_cast<int32_t>(_timeScale * static_cast<float>(base));
    _score += point;
    if (_listener)
        _listener->OnUpdateScore(_score, point,
                                 transform()->TransformPoint(cell->GetOffset() + ScorePopupOffset));
    const float s = CalcTimeScale(_score);
    if (_timeScale < s) {
        _timeScale = s;
        if (_listener) _listener->OnChangeTimeScale(s);
    }
}

void Puzzle::AddBurst(PuzzleCell* cell) {
    if (cell->Piece()->GetAttribute() != PieceAttribute::Bomb) {
        AddScore(cell);
        return;
    }
    // Bomb points are flat; the time scale catches up with them when the chain ends.
    ++_burst;
    _score += PuzzleConst::ScoreBombPoint;
    if (_listener)
        _listener->OnUpdateScore(_score, PuzzleConst::ScoreBombPoint,
                                 transform()->TransformPoint(cell->GetOffset() + ScorePopupOffset));
}

void Puzzle::AddCombo() {
    ++_combo;
    if (_listener) _listener->OnUpdateCombo(_combo);
}

void Puzzle::EndCombo() {
    float bonus = 0.0f;
    if (_combo >= 2) bonus = bonus + static_cast<float>(_combo) * PuzzleConst::ComboTimeBonus;
    if (_burst >= 1) bonus = bonus + static_cast<float>(_burst) * PuzzleConst::BurstTimeBonus;
    _time = _time + bonus;
    if (_time >= _timeMax) _time = _timeMax;
    // The bonus as earned, even when the cap cut it.
    if (_listener) _listener->OnFinishCombo(_combo, _burst, bonus);
    const float s = CalcTimeScale(_score);
    if (_timeScale < s) {
        _timeScale = s;
        if (_listener) _listener->OnChangeTimeScale(s);
    }
    _combo = 0;
    _burst = 0;
}
