#include "game/PuzzleTrace.h"

#include "board/PuzzleCell.h"
#include "pieces/PuzzlePiece.h"
#include "platform/app/AppRunner.h"
#include "platform/io/Trace.h"
#include "platform/objects/FindObject.h"

namespace {
using Json = nlohmann::ordered_json;

Json Vec(Vector3 v) { return Json::array({v.x, v.y, v.z}); }

void Report(const char* name, Json fields) {
    Json line = Json::object();
    line["name"] = name;
    for (auto& [k, v] : fields.items()) line[k] = v;
    Trace::Write("report", line);
}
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
    return "Unknown";
}

void PuzzleTrace::WriteSnapshot(const char* reason) const {
    if (!_board || !Trace::enabled()) return;
    Json cells = Json::array();
    for (int32_t i = 0; i < _board->GetCellNumTotal(); ++i) {
        const PuzzlePiece* piece = _board->PeekCell(i)->Piece();
        if (!piece) {
            cells.push_back(nullptr);
            continue;
        }
        cells.push_back(Json::array({piece->GetPattern(), piece->GetAttribute() == PieceAttribute::Bomb,
                                     piece->IsActive(), piece->IsBroken()}));
    }
    Json fields = Json::object();
    fields["reason"] = reason;
    fields["state"] = StateName(_board->GetState());
    fields["score"] = _board->GetScore();
    fields["combo"] = _board->GetCombo();
    fields["time"] = _board->GetTime();
    fields["cells"] = std::move(cells);
    Trace::Write("board", fields);
}

std::optional<Board> PuzzleTrace::ReadBoard(const nlohmann::json& line) {
    const auto cells = line.find("cells");
    if (cells == line.end() || !cells->is_array() || cells->size() != static_cast<size_t>(Board::Size))
        return std::nullopt;
    Board board;
    for (int32_t i = 0; i < Board::Size; ++i) {
        const nlohmann::json& c = (*cells)[static_cast<size_t>(i)];
        // [pattern, bomb, active, broken]; a cell without a piece stays empty.
        if (!c.is_array() || c.size() < 3 || !c[0].is_number_integer() || !c[2].is_boolean()) continue;
        const int32_t pattern = c[0].get<int32_t>();
        if (!c[2].get<bool>() || pattern < 0 || pattern >= PuzzleConst::PatternMax) continue;
        board.Set(i, Board::Cell{pattern, c[1].is_boolean() && c[1].get<bool>()});
    }
    return board;
}

bool PuzzleTrace::IsActive() { return _inner ? _inner->IsActive() : false; }

void PuzzleTrace::OnUpdateTime(float time, float timeMax) {
    if (Trace::enabled()) Report("OnUpdateTime", {{"time", time}, {"timeMax", timeMax}});
    if (_inner) _inner->OnUpdateTime(time, timeMax);
}

void PuzzleTrace::OnChangeTimeScale(float timeScale) {
    if (Trace::enabled()) Report("OnChangeTimeScale", {{"timeScale", timeScale}});
    if (_inner) _inner->OnChangeTimeScale(timeScale);
}

void PuzzleTrace::OnUpdateScore(int32_t score, int32_t point, Vector3 position) {
    if (Trace::enabled())
        Report("OnUpdateScore", {{"score", score}, {"point", point}, {"position", Vec(position)}});
    if (_inner) _inner->OnUpdateScore(score, point, position);
}

void PuzzleTrace::OnUpdateCombo(int32_t combo) {
    if (Trace::enabled()) {
        Report("OnUpdateCombo", {{"combo", combo}});
        // The first wave is counted by the release that committed the slide; every later one follows a
        // refill.
        WriteSnapshot(combo == 1 ? "slide" : "refill");
    }
    if (_inner) _inner->OnUpdateCombo(combo);
}

void PuzzleTrace::OnFinishCombo(int32_t combo, int32_t burst, float bonus) {
    if (Trace::enabled()) {
        Report("OnFinishCombo", {{"combo", combo}, {"burst", burst}, {"bonus", bonus}});
        // A chain ends on the refill whose search found nothing.
        WriteSnapshot("refill");
    }
    if (_inner) _inner->OnFinishCombo(combo, burst, bonus);
}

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
