#include "board/Puzzle.h"

#include <cmath>

#include "effects/ObjectPool.h"
#include "pieces/PuzzlePiece.h"
#include "pieces/PuzzlePieceView.h"
#include "platform/math/Random.h"
#include "platform/objects/GameObject.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"
#include "rules/PuzzleConst.h"

namespace {
// Half the cell pitch: the origin cell's square, edges included, while the drag axis may still change.
constexpr float HalfPlace = PuzzleConst::PiecePlaceSize * 0.5f;
static_assert(HalfPlace == 0.525f);
constexpr float ColumnStartDelay = 0.1f;
const Vector3 ScorePopupOffset{-0.02f, 0.0f, -0.5f};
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

Board Puzzle::GetBoard() const {
    Board board;
    for (const PuzzleCell& cell : _cells) {
        const PuzzlePiece* piece = cell.Piece();
        // A vanished or not yet initialised piece has no pattern.
        if (!piece || !piece->IsActive() || cell.GetIndex() >= Board::Size) continue;
        board.Set(cell.GetIndex(),
                  Board::Cell{piece->GetPattern(), piece->GetAttribute() == PieceAttribute::Bomb});
    }
    return board;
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
    return Board::Neighbour(cell->GetGridX(), cell->GetGridY(), joint, loop, x, y);
}

int32_t Puzzle::LookCellJointPattern(const PuzzleCell* cell, Joint joint) {
    return GetBoard().NeighbourPattern(cell->GetGridX(), cell->GetGridY(), joint);
}

// ---------------------------------------------------------------------------------------------------------
// Setup, pattern choice and refill.

void Puzzle::Setup(int32_t numX, int32_t numY) {
    _time = _timeMax = PuzzleConst::PlayTime;
    _timeScale = 1.0f;
    _respawnStep = 0;
    _respawnCycle = PuzzleConst::BombRespawnCycleStart;

    // The rules are those of the 6 x 7 board value; no other size is played.
    if (numX != Board::Width || numY != Board::Height) {
        numX = Board::Width;
        numY = Board::Height;
    }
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
            _cells.emplace_back(index, x, y, Board::CellCentre(x, y));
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
    return GetBoard().ChoosePattern(cell->GetIndex(), RandomPattern());
}

void Puzzle::ReplaceCellPiece(PuzzleCell* cell) {
    const int32_t pattern = ChoosePattern(cell);
    const bool bomb = Board::CountRespawn(_respawnStep, _respawnCycle);
    cell->Piece()->Initialize(pattern, cell->GetOffset(), bomb ? PieceAttribute::Bomb : PieceAttribute::None);
}

void Puzzle::StuffCellPiece() {
    // Only the cells' piece references change; no piece is moved on screen here.
    const Board::Sources from = GetBoard().FallSources();
    PuzzlePiece* pieces[Board::Size];
    for (int32_t i = 0; i < Board::Size; ++i)
        pieces[i] = _cells[static_cast<size_t>(from[static_cast<size_t>(i)])].Piece();
    for (int32_t i = 0; i < Board::Size; ++i) _cells[static_cast<size_t>(i)].SetPiece(pieces[i]);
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
    // A frame without a word handles nothing; a drag in progress waits for the next one.
    const BoardCommand command = BoardControls::Next(*this, _touchOwner);
    if (command.kind == BoardCommand::Kind::None) return result;
    _touchPoint = command.point;

    if (!_touchState) {
        if (command.kind == BoardCommand::Kind::Grab) _touchState = TouchBegan(_touchPoint);
        if (!_touchState) {
            _touchOwner = nullptr;
            return result;
        }
    }
    // A grab while a drag is held (its release went unseen) only goes on with it.
    if (command.kind != BoardCommand::Kind::Release) {
        if (command.axis != Slide::None) _slide = command.axis;
        TouchMoved(_touchPoint);
        _touchTimer += Time::deltaTime();
        return result;
    }
    TouchEnded(_touchPoint, result);
    _touchState = false;
    _touchTimer = 0.0f;
    _touchOwner = nullptr;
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
    ApplySlide(::Slide::FromDrag(_slide, _originGridX, _originGridY, vec));
}

void Puzzle::ApplySlide(const ::Slide& slide) {
    if (slide.axis == Slide::None || slide.places == 0) return;
    PuzzlePiece* pieces[Board::Size];
    for (int32_t i = 0; i < Board::Size; ++i)
        pieces[i] = _cells[static_cast<size_t>(slide.Source(i))].Piece();
    for (int32_t i = 0; i < Board::Size; ++i) _cells[static_cast<size_t>(i)].SetPiece(pieces[i]);
}

// ---------------------------------------------------------------------------------------------------------
// Matching and bombs.

bool Puzzle::MatchBreak() {
    // Breaking leaves a piece active, so the groups found before the walk hold for all of it: a group is
    // found whole however much of it earlier cells have broken.
    const Board::Groups groups = GetBoard().FindGroups();
    int32_t matched = 0;
    for (PuzzleCell& cell : _cells) {
        if (!groups[static_cast<size_t>(cell.GetIndex())]) continue;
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
