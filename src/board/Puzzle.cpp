#include "board/Puzzle.h"

#include <cmath>

#include "effects/ObjectPool.h"
#include "pieces/PieceLook.h"
#include "pieces/PuzzlePiece.h"
#include "pieces/PuzzlePieceView.h"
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

Vector3 CellOffset(int32_t x, int32_t y) {
    const Board::Point p = Board::CellCentre(x, y);
    return Vector3{p.x, p.y, 0.0f};
}
}  // namespace

Puzzle::Puzzle() { _unusedPieces.reserve(static_cast<size_t>(POOL_PIECE_COUNT)); }

void Puzzle::Awake() { _transform = transform(); }

// ---------------------------------------------------------------------------------------------------------
// Outer life: initialisation, the round's step and the per-frame pass over the pieces.

void Puzzle::Initialize(IListener* listener) {
    _listener = listener;
    Setup();
}

void Puzzle::ManagedUpdate() {
    // The round's clock starts when the scene first says play; from then on it steps while the scene
    // plays, and on its own once the clock has run out (a spring-back finishing). A paused round does
    // not step at all, pieces included, so that the pieces keep to the round's timings.
    const bool active = _listener && _listener->IsActive();
    if (!_round.IsBegun() && active && _round.GetState() != Round::State::Idle) _round.Begin();
    const bool stepping = _round.IsBegun() && (active || _round.IsOver());
    if (stepping) _round.Step(this);
    if (_round.IsBegun() && !stepping) return;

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

void Puzzle::PlayStart() {
    for (int32_t x = 0; x < _cellNumX; ++x)
        for (int32_t y = 0; y < _cellNumY; ++y)
            GetCell(x, y)->Piece()->DoStart(static_cast<float>(x) * ColumnStartDelay);
}

void Puzzle::PlayFinish() {
    _round.Finish();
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

PuzzleCell* Puzzle::GetCell(int32_t index) {
    if (index < 0 || index >= _cellNumTotal) return nullptr;
    return &_cells[static_cast<size_t>(index)];
}

PuzzleCell* Puzzle::GetCell(int32_t x, int32_t y) {
    if (x < 0 || x >= _cellNumX || y < 0 || y >= _cellNumY) return nullptr;
    return GetCell(x + y * _cellNumX);
}

// ---------------------------------------------------------------------------------------------------------
// Setup: the round deals, the pieces show its board.

void Puzzle::Setup() {
    _round = Round(_roundSeed);
    _round.SetListener(this);
    _replayNext = 0;
    _cellNumX = Board::Width;
    _cellNumY = Board::Height;
    _cellNumTotal = Board::Size;
    _cells.clear();
    _cells.reserve(static_cast<size_t>(_cellNumTotal));

    _poolPiece = gameObject()->AddComponent<ObjectPool>();
    _poolPiece->CreatePool(_puzzlePiecePrefab, _transform, POOL_PIECE_COUNT);

    int32_t index = 0;
    for (int32_t y = 0; y < _cellNumY; ++y) {
        for (int32_t x = 0; x < _cellNumX; ++x) {
            _cells.emplace_back(index, x, y, CellOffset(x, y));
            if (GameObject* obj = _poolPiece->Rent())
                if (PuzzlePiece* piece = obj->GetComponent<PuzzlePiece>()) _cells.back().SetPiece(piece);
            ++index;
        }
    }
    ShowCells();
}

void Puzzle::ShowBoard(const Board& board) {
    _round.SetBoard(board);
    ShowCells();
    for (PuzzleCell& cell : _cells)
        if (PuzzlePiece* piece = cell.Piece()) piece->UpdateAnchorPos(cell.GetOffset());
}

void Puzzle::ShowCells() {
    const Board& board = _round.Cells();
    for (PuzzleCell& cell : _cells) {
        PuzzlePiece* piece = cell.Piece();
        if (!piece) continue;
        const Board::Cell c = board.At(cell.GetIndex());
        piece->Initialize(c.IsEmpty() ? 0 : c.pattern, cell.GetOffset(),
                          c.bomb ? PieceAttribute::Bomb : PieceAttribute::None);
        // Parked below the board until the round opens.
        piece->UpdateAnchorVec(PieceLook::OutsidePosition);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Commands: the command layer's words in board terms.

bool Puzzle::Next(RoundCommand& out) {
    if (_replay) return NextReplayed(out);
    // A frame without a word handles nothing; a drag in progress waits for the next one.
    const BoardCommand command = BoardControls::Next(*this, _touchOwner);
    if (command.kind == BoardCommand::Kind::None) return false;
    _touchPoint = command.point;

    if (!_touchState) {
        if (command.kind == BoardCommand::Kind::Grab) _touchState = TouchBegan(_touchPoint);
        if (!_touchState) {
            _touchOwner = nullptr;
            return false;
        }
        out = RoundCommand::Grab(_originGridX, _originGridY);
        _sentAxis = Slide::None;
        _sentOffset = 0;
        if (command.axis != Slide::None) _slide = command.axis;
        TouchMoved(_touchPoint);
        _touchTimer += Time::deltaTime();
        return true;
    }
    const Vector3 d = _touchPoint - _originPoint;
    // A grab while a drag is held (its release went unseen) only goes on with it.
    if (command.kind != BoardCommand::Kind::Release) {
        if (command.axis != Slide::None) _slide = command.axis;
        TouchMoved(_touchPoint);
        _touchTimer += Time::deltaTime();
        const int32_t offset = ::Slide::DragHundredths(_slide, d.x, d.y);
        // Only what changes goes to the round: the release carries the last word anyway.
        if (_slide == _sentAxis && offset == _sentOffset) return false;
        _sentAxis = _slide;
        _sentOffset = offset;
        out = RoundCommand::Move(_slide, offset);
        return true;
    }
    out = RoundCommand::Release(_slide, ::Slide::DragHundredths(_slide, d.x, d.y));
    _touchState = false;
    _touchTimer = 0.0f;
    _touchOwner = nullptr;
    _slide = Slide::None;
    _touchPointInCell = false;
    return true;
}

bool Puzzle::NextReplayed(RoundCommand& out) {
    // Commands the round has stepped past are gone; one at this step is played.
    while (_replayNext < _replay->size() && (*_replay)[_replayNext].step < _round.Steps()) ++_replayNext;
    if (_replayNext >= _replay->size() || (*_replay)[_replayNext].step != _round.Steps()) return false;
    out = (*_replay)[_replayNext++].command;
    // The drag is shown as the log says it went: from the grabbed cell's centre, by the logged offset.
    switch (out.kind) {
        case RoundCommand::Kind::Grab:
            _touchState = TouchBegan(CellOffset(out.x, out.y));
            _slide = Slide::None;
            if (_touchState) TouchMoved(_originPoint);
            break;
        case RoundCommand::Kind::Move: {
            if (!_touchState) break;
            const float units = static_cast<float>(out.offset) / 100.0f;
            _slide = out.axis;
            const Vector3 along =
                out.axis == Slide::X ? Vector3{units, 0.0f, 0.0f} : Vector3{0.0f, -units, 0.0f};
            TouchMoved(_originPoint + along);
            break;
        }
        case RoundCommand::Kind::Release:
            _touchState = false;
            _slide = Slide::None;
            _touchPointInCell = false;
            break;
    }
    return true;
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

// ---------------------------------------------------------------------------------------------------------
// The round's reports, mirrored onto the pieces and passed on.

void Puzzle::OnUpdateTime(float time, float timeMax) {
    if (_listener) _listener->OnUpdateTime(time, timeMax);
}

void Puzzle::OnChangeTimeScale(float timeScale) {
    if (_listener) _listener->OnChangeTimeScale(timeScale);
}

void Puzzle::OnUpdateScore(int32_t score, int32_t point, int32_t cell) {
    if (!_listener) return;
    const PuzzleCell* c = GetCell(cell);
    // In board coordinates: the trace reads the same whatever the screen's shape.
    _listener->OnUpdateScore(score, point, c->GetOffset() + ScorePopupOffset);
}

void Puzzle::OnUpdateCombo(int32_t combo) {
    if (_listener) _listener->OnUpdateCombo(combo);
}

void Puzzle::OnFinishCombo(int32_t combo, int32_t burst, float bonus) {
    if (_listener) _listener->OnFinishCombo(combo, burst, bonus);
}

void Puzzle::OnSlide(const ::Slide& slide) {
    PuzzlePiece* pieces[Board::Size];
    for (int32_t i = 0; i < Board::Size; ++i)
        pieces[i] = _cells[static_cast<size_t>(slide.Source(i))].Piece();
    for (int32_t i = 0; i < Board::Size; ++i) _cells[static_cast<size_t>(i)].SetPiece(pieces[i]);
}

void Puzzle::OnBroken(int32_t cell, float delay, int32_t combo) {
    if (PuzzlePiece* piece = _cells[static_cast<size_t>(cell)].Piece()) piece->Broken(delay, combo);
}

void Puzzle::OnSettle(bool matched) {
    for (PuzzleCell& cell : _cells) {
        if (matched)
            cell.Piece()->DoMoveFix(cell.GetOffset());
        else
            cell.Piece()->DoMoveRestore();
    }
}

void Puzzle::OnRefill(const Board::Sources& from, Board::Mask fresh) {
    // Only the cells' piece references change; no piece is moved on screen here.
    PuzzlePiece* pieces[Board::Size];
    for (int32_t i = 0; i < Board::Size; ++i)
        pieces[i] = _cells[static_cast<size_t>(from[static_cast<size_t>(i)])].Piece();
    for (int32_t i = 0; i < Board::Size; ++i) _cells[static_cast<size_t>(i)].SetPiece(pieces[i]);

    const Board& board = _round.Cells();
    for (PuzzleCell& cell : _cells) {
        PuzzlePiece* piece = cell.Piece();
        if ((fresh & (Board::Mask{1} << cell.GetIndex())) == 0) {
            // Drawn where it was, it glides into its new cell (or runs its move in place).
            piece->DoMoveDiff(cell.GetOffset());
            continue;
        }
        // A new piece from the pool; with the pool spent, the old one shows the new content instead.
        PuzzlePiece* shown = piece;
        if (GameObject* obj = _poolPiece->Rent()) {
            if (PuzzlePiece* rented = obj->GetComponent<PuzzlePiece>()) {
                shown = rented;
                _unusedPieces.push_back(piece);
            } else {
                ObjectPool::Return(obj);
            }
        }
        cell.SetPiece(shown);
        const Board::Cell c = board.At(cell.GetIndex());
        shown->Initialize(c.pattern, cell.GetOffset(), c.bomb ? PieceAttribute::Bomb : PieceAttribute::None);
        shown->DoMoveRestore();  // drops in from above its cell
    }
}
