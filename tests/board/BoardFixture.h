#pragma once
// A board as the game scene sets it up (camera, touch manager, touch plane, piece pool, mirror), driven once
// per frame from an Update like the scene drives it, with a recording listener and a scripted pattern draw.
// Boards are written as pictures in the board value's text form: one letter per cell, a..f for patterns
// 0..5, upper case for a bomb, '.' for a piece that has vanished; rows top to bottom, whitespace ignored.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board/Puzzle.h"
#include "board/PuzzleBoardPrefab.h"
#include "effects/ObjectPool.h"
#include "pieces/PuzzlePiece.h"
#include "pieces/PuzzlePieceView.h"
#include "platform/input/Input.h"
#include "platform/math/Camera.h"
#include "platform/math/Physics.h"
#include "platform/math/Random.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Time.h"
#include "rules/PuzzleConst.h"
#include "services/SimpleTouchManager.h"
#include "support/ScriptedPointer.h"

// The round's own steps, called one at a time.
struct RoundTestAccess {
    static bool MatchBreak(Round& r) { return r.MatchBreak(); }
    static void Refill(Round& r) { r.Refill(); }
    static Board::Sources Fall(Round& r) { return r.FallPieces(); }
    static void AddScore(Round& r, int cell) { r.AddScore(cell); }
    static void AddBurst(Round& r, int cell) { r.AddBurst(cell); }
    static void EndCombo(Round& r) { r.EndCombo(); }
    static void AddCombo(Round& r) { r.AddCombo(); }
    static bool UpdateTime(Round& r) { return r.UpdateTime(); }
    static void ApplySlide(Round& r, const ::Slide& s) { r.ApplySlide(s); }
    static bool TouchEnded(Round& r, const ::Slide& s) { return r.TouchEnded(s) == Round::Result::Match; }
    static int32_t Draw(Round& r) { return r.DrawRange(0, PuzzleConst::PatternMax); }
    static void Replace(Round& r, int cell) {
        const int32_t pattern = r.GetBoard().ChoosePattern(cell, Draw(r));
        const bool bomb = Board::CountRespawn(r._respawnStep, r._respawnCycle);
        r._board.Set(cell, Board::Cell{pattern, bomb});
    }
    static void SetScore(Round& r, int score) { r._score = score; }
    static void SetCombo(Round& r, int combo) { r._combo = combo; }
    static void SetBurst(Round& r, int burst) { r._burst = burst; }
    static void SetTime(Round& r, float time) { r._time = time; }
    static void SetTimeScale(Round& r, float scale) { r._timeScale = scale; }
    static void SetRespawnStep(Round& r, int step) { r._respawnStep = step; }
    static void SetState(Round& r, Round::State s) { r._state = s; }
};

// The board's round and cells, for steps that must be called one at a time.
struct PuzzleTestAccess {
    using P = Puzzle;
    using R = RoundTestAccess;
    static Round& Of(P& p) { return p._round; }
    static int Index(int x, int y) { return x + y * PuzzleConst::CellX; }
    static PuzzleCell* Cell(P& p, int x, int y) { return p.GetCell(x, y); }
    static PuzzleCell* Cell(P& p, int index) { return p.GetCell(index); }
    static bool Joint(P&, int x, int y, P::Joint j, bool loop, int& ox, int& oy) {
        return Board::Neighbour(x, y, j, loop, ox, oy);
    }
    static int JointPattern(P& p, int x, int y, P::Joint j) { return p.GetBoard().NeighbourPattern(x, y, j); }
    static int ChoosePattern(P& p, int x, int y) {
        return p.GetBoard().ChoosePattern(Index(x, y), R::Draw(p._round));
    }
    // A new piece for the cell, as a refill makes one.
    static void ReplaceCellPiece(P& p, int x, int y) {
        R::Replace(p._round, Index(x, y));
        const Board::Cell c = p._round.Cells().At(x, y);
        p.GetCell(x, y)->Piece()->Initialize(c.pattern, p.GetCell(x, y)->GetOffset(),
                                             c.bomb ? PieceAttribute::Bomb : PieceAttribute::None);
    }
    // The fall alone: the cells' pieces change places, nothing moves on screen.
    static void Stuff(P& p) {
        const Board::Sources from = R::Fall(p._round);
        PuzzlePiece* pieces[Board::Size];
        for (int i = 0; i < Board::Size; ++i)
            pieces[i] = p._cells[static_cast<size_t>(from[static_cast<size_t>(i)])].Piece();
        for (int i = 0; i < Board::Size; ++i) p._cells[static_cast<size_t>(i)].SetPiece(pieces[i]);
    }
    static void Refill(P& p) { R::Refill(p._round); }
    static bool MatchBreak(P& p) { return R::MatchBreak(p._round); }
    static void AddScore(P& p, int x, int y) { R::AddScore(p._round, Index(x, y)); }
    static void AddBurst(P& p, int x, int y) { R::AddBurst(p._round, Index(x, y)); }
    static void EndCombo(P& p) { R::EndCombo(p._round); }
    static void AddCombo(P& p) { R::AddCombo(p._round); }
    static bool UpdateTime(P& p) { return R::UpdateTime(p._round); }
    static float TouchTimer(const P& p) { return p._touchTimer; }
    static bool TouchPointInCell(const P& p) { return p._touchPointInCell; }
    static float CalcTimeScale(int score) { return Round::CalcTimeScale(score); }
    static void Slide(P& p, P::Slide axis, int originX, int originY, Vector3 vec) {
        R::ApplySlide(p._round, ::Slide::FromDrag(axis, originX, originY, vec.x, vec.y));
    }
    // The drag steps without the pointer and the ray, for points that must be exact.
    static bool Begin(P& p, Vector3 point) { return p.TouchBegan(point); }
    static void Move(P& p, Vector3 point) { p.TouchMoved(point); }
    static P::Result End(P& p, Vector3 point) {
        const Vector3 d = point - p._originPoint;
        const ::Slide slide = ::Slide::FromDrag(p._slide, p._originGridX, p._originGridY, d.x, d.y);
        p._slide = P::Slide::None;
        p._touchPointInCell = false;
        return R::TouchEnded(p._round, slide) ? P::Result::Match : P::Result::NoMatch;
    }
    static void SetScore(P& p, int score) { R::SetScore(p._round, score); }
    static void SetCombo(P& p, int combo) { R::SetCombo(p._round, combo); }
    static void SetBurst(P& p, int burst) { R::SetBurst(p._round, burst); }
    static void SetTime(P& p, float time) { R::SetTime(p._round, time); }
    static void SetTimeScale(P& p, float scale) { R::SetTimeScale(p._round, scale); }
    static void SetRespawnStep(P& p, int step) { R::SetRespawnStep(p._round, step); }
    static void SetState(P& p, P::State s) { R::SetState(p._round, static_cast<Round::State>(s)); }
    static void SetBoard(P& p, const Board& board) { p._round.SetBoard(board); }
    static void SetDraw(P& p, Round::Draw draw) { p._round.SetDraw(std::move(draw)); }
};

struct PuzzlePieceTestAccess {
    static void SetActive(PuzzlePiece& p, bool active) { p._active = active; }
};

// Every report of the board, in order.
class RecordingListener : public Puzzle::IListener {
public:
    struct Report {
        char kind;  // T time, S score, C combo, F finish, X time scale
        float a = 0.0f, b = 0.0f, c = 0.0f;
        Vector3 position{};
    };
    bool active = true;
    std::vector<Report> reports;

    bool IsActive() override { return active; }
    void OnUpdateTime(float time, float timeMax) override { reports.push_back({'T', time, timeMax}); }
    void OnChangeTimeScale(float scale) override { reports.push_back({'X', scale}); }
    void OnUpdateScore(int32_t score, int32_t point, Vector3 position) override {
        reports.push_back({'S', static_cast<float>(score), static_cast<float>(point), 0.0f, position});
    }
    void OnUpdateCombo(int32_t combo) override { reports.push_back({'C', static_cast<float>(combo)}); }
    void OnFinishCombo(int32_t combo, int32_t burst, float bonus) override {
        reports.push_back({'F', static_cast<float>(combo), static_cast<float>(burst), bonus});
    }
    // The kinds as a string, e.g. "TSSSC".
    std::string Kinds() const {
        std::string s;
        for (const Report& r : reports) s += r.kind;
        return s;
    }
    std::vector<Report> Of(char kind) const {
        std::vector<Report> out;
        for (const Report& r : reports)
            if (r.kind == kind) out.push_back(r);
        return out;
    }
    void Clear() { reports.clear(); }
};

// The scene's frame step as far as the board is concerned: touch manager first, then the board.
class BoardDriver : public Component {
public:
    Puzzle* board = nullptr;
    SimpleTouchManager* touch = nullptr;

protected:
    void Update() override {
        if (touch) touch->ManagedUpdate();
        if (board) board->ManagedUpdate();
    }
};

class BoardTest : public ::testing::Test {
protected:
    static constexpr float Dt = 1.0f / 60.0f;
    using Access = PuzzleTestAccess;

    void SetUp() override {
        Engine::Reset();
        Random::InitState(7);
        SceneManager::Register("BoardTest", [](Scene&) {});
        SceneManager::LoadScene("BoardTest");
        Input::AddSource(&input);

        GameObject* cam = GameObject::Create("Camera");
        cam->transform()->SetLocalPosition(Vector3{0.0f, 3.15f, -20.0f});
        camera = cam->AddComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 6.0f;
        touch = GameObject::Create("Touch")->AddComponent<SimpleTouchManager>();

        board = CreatePuzzleBoard();
        board->SetRoundSeed(7);
        driver = GameObject::Create("Driver")->AddComponent<BoardDriver>();
        driver->touch = touch;
        driver->board = board;
        board->Initialize(&listener);
        Access::SetDraw(*board, [this](int32_t lo, int32_t hi) { return NextDraw(lo, hi); });
    }
    void TearDown() override {
        Input::RemoveSource(&input);
        Engine::Reset();
    }

    // Scripted draws first, then the seeded generator.
    int32_t NextDraw(int32_t lo, int32_t hi) {
        if (!draws.empty()) {
            const int32_t d = draws.front();
            draws.pop_front();
            return d;
        }
        return Random::Range(lo, hi);
    }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Frame(Dt);
    }
    // Steps until `done` holds after a frame; false after `limit` seconds.
    static bool StepUntil(const std::function<bool()>& done, float limit = 10.0f) {
        for (float t = 0.0f; t < limit; t += Dt) {
            Step();
            if (done()) return true;
        }
        return false;
    }

    PuzzlePiece* PieceAt(int x, int y) { return Access::Cell(*board, x, y)->Piece(); }
    Vector3 Centre(int x, int y) { return Access::Cell(*board, x, y)->GetOffset(); }

    // Lays out a picture: every piece initialised on its cell, at rest, idle.
    void SetBoard(const std::string& picture) {
        std::string error;
        const std::optional<Board> value = Board::FromText(picture, &error);
        ASSERT_TRUE(value) << error << "\n" << picture;
        Access::SetBoard(*board, *value);
        for (int i = 0; i < PuzzleConst::CellNum; ++i) {
            PuzzleCell* cell = Access::Cell(*board, i);
            const Board::Cell c = value->At(i);
            // A vanished piece keeps pattern 0 and is simply not active.
            PuzzlePiece* piece = cell->Piece();
            piece->Initialize(c.IsEmpty() ? 0 : c.pattern, cell->GetOffset(),
                              c.bomb ? PieceAttribute::Bomb : PieceAttribute::None);
            piece->UpdateAnchorPos(cell->GetOffset());
            if (c.IsEmpty()) PuzzlePieceTestAccess::SetActive(*piece, false);
        }
    }
    // The board in the same notation, rows separated by newlines.
    std::string Picture() { return board->GetBoard().ToText(); }
    // '*' for a piece marked broken, '-' otherwise.
    std::string BrokenPicture() {
        return Map([](const PuzzlePiece& p) { return p.IsBroken() ? '*' : '-'; });
    }
    // For broken pieces, their break delay in rings of a bomb blast (0 at once, 1 after 0.15 s, ...).
    std::string DelayPicture() {
        return Map([](const PuzzlePiece& p) {
            if (!p.IsBroken()) return '-';
            return static_cast<char>('0' + std::lround(p.GetBrokenDelay() / PuzzleConst::BombDelayTime));
        });
    }
    // Every piece of the board, by cell index.
    std::vector<PuzzlePiece*> Pieces() {
        std::vector<PuzzlePiece*> out;
        for (int i = 0; i < PuzzleConst::CellNum; ++i) out.push_back(Access::Cell(*board, i)->Piece());
        return out;
    }
    std::string Map(const std::function<char(const PuzzlePiece&)>& f) {
        std::string s;
        for (int y = 0; y < PuzzleConst::CellY; ++y) {
            if (y > 0) s += '\n';
            for (int x = 0; x < PuzzleConst::CellX; ++x) s += f(*PieceAt(x, y));
        }
        return s;
    }
    // Normalises a picture literal (whitespace-separated rows) to the form Picture() returns.
    static std::string Rows(const std::string& picture) {
        std::string s;
        int n = 0;
        for (char c : picture) {
            if (std::isspace(static_cast<unsigned char>(c))) continue;
            if (n > 0 && n % PuzzleConst::CellX == 0) s += '\n';
            s += c;
            ++n;
        }
        return s;
    }

    // Pointer helpers, in board coordinates.
    Vector3 Screen(Vector3 boardPoint) const { return camera->WorldToScreenPoint(boardPoint); }
    void PointerDown(Vector3 p) {
        input.down = true;
        input.pointer = Screen(p);
        Step();
    }
    void PointerUp(Vector3 p) {
        input.down = false;
        input.pointer = Screen(p);
        Step();
    }
    // Every frame until the board is back in `state` (false after `limit` seconds).
    bool StepUntilState(Puzzle::State state, float limit = 10.0f) {
        return StepUntil([&] { return board->GetState() == state; }, limit);
    }
    // Press on `from`, drag in `moves` steps to `to`, release there.
    void Drag(Vector3 from, Vector3 to, int moves = 6) {
        PointerDown(from);
        for (int i = 1; i <= moves; ++i)
            PointerDown(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
        PointerUp(to);
    }

    // A board with no pair anywhere, to draw shapes on.
    static constexpr const char* Calm =
        "cdcdcd"
        "dcdcdc"
        "cdcdcd"
        "dcdcdc"
        "cdcdcd"
        "dcdcdc"
        "cdcdcd";
    // Row 3 as "aabefa" on a board without pairs: one place right makes "aaabef", one place left makes
    // nothing.
    static constexpr const char* RowReady =
        "cdcdcd"
        "dcdcdc"
        "cdcdcd"
        "aabefa"
        "cdcdcd"
        "dcdcdc"
        "cdcdcd";
    // Row 3 dragged one place right, pressed just beside the centre of its first cell.
    void SlideRow3Right() {
        const Vector3 from = Centre(0, 3) + Vector3{0.1f, 0.0f, 0.0f};
        Drag(from, from + Vector3{1.05f, 0.0f, 0.0f});
    }

    RecordingListener listener;
    ScriptedPointer input;
    std::deque<int32_t> draws;
    Camera* camera = nullptr;
    SimpleTouchManager* touch = nullptr;
    Puzzle* board = nullptr;
    BoardDriver* driver = nullptr;
};
