#pragma once
// Listens in on the board for the run's trace (--trace). It stands between the board and the real
// listener: every report is written as one line and then passed on unchanged, and the 42 cells are
// written out after setup, after every committed slide and after every refill. With the trace off it
// only forwards, so play allocates nothing.
//
//   PuzzleTrace trace;                     // a member of the scene controller
//   trace.Attach(this, board);
//   board->Initialize(&trace);
//   trace.WriteSnapshot("setup");
//
// The line formats are kept stable for tools and tests; the README describes them.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "board/Puzzle.h"
#include "rules/Board.h"

class PuzzleTrace : public Puzzle::IListener {
public:
    PuzzleTrace() = default;
    PuzzleTrace(Puzzle::IListener* inner, const Puzzle* board) : _inner(inner), _board(board) {}

    void Attach(Puzzle::IListener* inner, const Puzzle* board) {
        _inner = inner;
        _board = board;
    }

    // One "board" line: the board's state and every cell in index order. `reason` is "setup", "slide" or
    // "refill"; the last two are written by the reports themselves.
    void WriteSnapshot(const char* reason) const;

    // Asked every frame; a question rather than a report, so it is forwarded without a line.
    bool IsActive() override;
    void OnUpdateTime(float time, float timeMax) override;
    void OnChangeTimeScale(float timeScale) override;
    void OnUpdateScore(int32_t score, int32_t point, Vector3 position) override;
    void OnUpdateCombo(int32_t combo) override;
    void OnFinishCombo(int32_t combo, int32_t burst, float bonus) override;

    // Writes the run's last line ("end") when the program stops; safe to call more than once.
    static void InstallEndHook();
    static void WriteEnd(int frames);

    static const char* StateName(Puzzle::State state);

    // The board of a "board" line as a value (inactive pieces empty), for tools and tests that read a
    // trace and want its pictures; nothing when the line holds no board of 42 cells.
    static std::optional<Board> ReadBoard(const nlohmann::json& line);

private:
    Puzzle::IListener* _inner = nullptr;
    const Puzzle* _board = nullptr;
};
