/*
 * Turns what a Puzzle reports into trace lines and hands the same arguments on to _inner, if there
 * is one. Both combo callbacks also add a snapshot, read from _board at that moment, so the cells
 * show the board as it stands during the callback. ReadBoard works the other way and rebuilds a
 * Board from a snapshot's cells array, which ties its element positions to those WriteSnapshot
 * emits. WriteEnd is static and looks up the active Puzzle itself, so it needs no PuzzleTrace
 * instance.
 */
#include "game/PuzzleTrace.h"

#include "board/PuzzleCell.h"
#include "pieces/PuzzlePiece.h"
#include "platform/app/AppRunner.h"
#include "platform/io/Trace.h"
#include "platform/io/TraceLine.h"
#include "platform/objects/FindObject.h"

namespace {
using Json = nlohmann::ordered_json;
}  // namespace

const char* PuzzleTrace::StateName(Puzzle::State state) {
    switch (state) {
        case Puzzle::State::Idle:
            return "Idle";
        case Puzzle::State::Playable:
            return "Playable";
        case Puzzle::State::Back:
            return "Back";
        case Puzzle::State::Break:
            return "Break";
    }
    // Reached only by a value outside the four enumerators; the switch has no default, which lets
    // a compiler warn when a new state is not handled.
    return "Unknown";
}

void PuzzleTrace::WriteSnapshot(const char* reason) const {
    if (!_board || !Trace::enabled()) return;
    TraceLine line("board");
    line.Add("reason", reason)
        .Add("state", StateName(_board->GetState()))
        .Add("score", _board->GetScore())
        .Add("combo", _board->GetCombo())
        .Add("time", _board->GetTime())
        .BeginArray("cells");
    // Each index adds exactly one item, null for an empty cell, so an item's position is its cell
    // index. Skipping empty cells would shift the later ones and break ReadBoard.
    for (int32_t i = 0; i < _board->GetCellNumTotal(); ++i) {
        const PuzzlePiece* piece = _board->PeekCell(i)->Piece();
        if (!piece) {
            line.Item(nullptr);
            continue;
        }
        line.BeginArray()
            .Item(piece->GetPattern())
            .Item(piece->GetAttribute() == PieceAttribute::Bomb)
            .Item(piece->IsActive())
            .Item(piece->IsBroken())
            .EndArray();
    }
    line.EndArray();
}

std::optional<Board> PuzzleTrace::ReadBoard(const nlohmann::json& line) {
    const auto cells = line.find("cells");
    // Cells are matched by position alone, so an array of any other length is refused instead of
    // being partly read.
    if (cells == line.end() || !cells->is_array() || cells->size() != static_cast<size_t>(Board::Size))
        return std::nullopt;
    Board board;
    for (int32_t i = 0; i < Board::Size; ++i) {
        const nlohmann::json& c = (*cells)[static_cast<size_t>(i)];
        // [pattern, bomb, active, broken]; a cell without a piece stays empty.
        if (!c.is_array() || c.size() < 3 || !c[0].is_number_integer() || !c[2].is_boolean()) continue;
        const int32_t pattern = c[0].get<int32_t>();
        // Only active pieces with a known pattern are set: [2,true,true,false] becomes a bomb of
        // pattern 2, while [2,true,false,false] leaves the cell empty.
        if (!c[2].get<bool>() || pattern < 0 || pattern >= PuzzleConst::PatternMax) continue;
        // A bomb flag that is not a boolean counts as no bomb; the piece itself is kept.
        board.Set(i, Board::Cell{pattern, c[1].is_boolean() && c[1].get<bool>()});
    }
    return board;
}

bool PuzzleTrace::IsActive() { return _inner ? _inner->IsActive() : false; }

void PuzzleTrace::OnUpdateTime(float time, float timeMax) {
    if (Trace::enabled())
        TraceLine("report").Add("name", "OnUpdateTime").Add("time", time).Add("timeMax", timeMax);
    if (_inner) _inner->OnUpdateTime(time, timeMax);
}

void PuzzleTrace::OnChangeTimeScale(float timeScale) {
    if (Trace::enabled()) TraceLine("report").Add("name", "OnChangeTimeScale").Add("timeScale", timeScale);
    if (_inner) _inner->OnChangeTimeScale(timeScale);
}

void PuzzleTrace::OnUpdateScore(int32_t score, int32_t point, Vector3 position) {
    if (Trace::enabled())
        TraceLine("report")
            .Add("name", "OnUpdateScore")
            .Add("score", score)
            .Add("point", point)
            .BeginArray("position")
            .Item(position.x)
            .Item(position.y)
            .Item(position.z);
    if (_inner) _inner->OnUpdateScore(score, point, position);
}

void PuzzleTrace::OnUpdateCombo(int32_t combo) {
    if (Trace::enabled()) {
        // This unnamed TraceLine is destroyed at the end of the statement, before WriteSnapshot
        // starts its own line.
        TraceLine("report").Add("name", "OnUpdateCombo").Add("combo", combo);
        // The first wave is counted by the release that committed the slide; every later one follows a
        // refill.
        WriteSnapshot(combo == 1 ? "slide" : "refill");
    }
    if (_inner) _inner->OnUpdateCombo(combo);
}

void PuzzleTrace::OnFinishCombo(int32_t combo, int32_t burst, float bonus) {
    if (Trace::enabled()) {
        TraceLine("report")
            .Add("name", "OnFinishCombo")
            .Add("combo", combo)
            .Add("burst", burst)
            .Add("bonus", bonus);
        // A chain ends on the refill whose search found nothing.
        WriteSnapshot("refill");
    }
    if (_inner) _inner->OnFinishCombo(combo, burst, bonus);
}

// The static flag keeps the hook from being added twice, which would write two end lines.
void PuzzleTrace::InstallEndHook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    AppRunner::AddEndHook([](int frames) { WriteEnd(frames); });
}

void PuzzleTrace::WriteEnd(int frames) {
    if (!Trace::enabled()) return;
    Json fields = Json::object();
    fields["frames"] = frames;
    // The board still standing when the run stopped, if any.
    if (const Puzzle* board = FindFirstActive<Puzzle>()) {
        fields["state"] = StateName(board->GetState());
        fields["score"] = board->GetScore();
    }
    Trace::Write("end", fields);
}
