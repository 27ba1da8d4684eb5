#pragma once
// The board as a plain value: what each of the 6 x 7 cells holds (a pattern, or nothing once its piece
// has vanished, and whether it is a bomb) and the rules that need nothing more: neighbours with and
// without wrap-round, the pattern choice, the group search, the fall of the columns, the refill and a
// slide. It needs no engine, scene or camera, so the board component, the bot and the tests all play by
// these same rules.
//
// Its text form has one letter per cell, a..f for patterns 0..5, upper case for a bomb and '.' for an
// empty cell, six to a row, rows top to bottom on lines of their own:
//
//   cdcdcd
//   dcdcdc
//   ...
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/PuzzleConst.h"
#include "rules/Slide.h"

class Board {
public:
    static constexpr int32_t Width = PuzzleConst::CellX;
    static constexpr int32_t Height = PuzzleConst::CellY;
    static constexpr int32_t Size = PuzzleConst::CellNum;

    enum class Joint : int32_t { Left = 0, Top = 1, Right = 2, Bottom = 3, Max = 4 };

    struct Cell {
        int32_t pattern = PuzzleConst::PatternUnknown;  // PatternUnknown: empty
        bool bomb = false;
        bool IsEmpty() const { return pattern < 0; }
        bool operator==(const Cell&) const = default;
    };

    // A point in board coordinates: x to the right, y up, the board's plane at z = 0.
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };
    // Cells in groups, by index.
    using Groups = std::bitset<Size>;

    // Every cell empty.
    Board() = default;

    // The centre of cell (x, y) in board coordinates, worked out in single precision in this order.
    static Point CellCentre(int32_t x, int32_t y);
    // The grid position of the neighbour in direction `joint`. Off the board: with `loop` the position
    // wraps round and the answer is true; without it the outputs stay on the cell and the answer is false.
    static bool Neighbour(int32_t x, int32_t y, Joint joint, bool loop, int32_t& outX, int32_t& outY);

    Cell At(int32_t index) const { return _cells[static_cast<size_t>(index)]; }
    Cell At(int32_t x, int32_t y) const { return At(x + y * Width); }
    void Set(int32_t index, Cell cell) { _cells[static_cast<size_t>(index)] = cell; }
    void Set(int32_t x, int32_t y, Cell cell) { Set(x + y * Width, cell); }

    // The pattern bit (1 << pattern) of the neighbour without wrap-round; 0 for none or an empty cell.
    int32_t NeighbourPattern(int32_t x, int32_t y, Joint joint) const;
    // Starting from `draw`, the first pattern upwards (mod 6) that no neighbour of the cell shows.
    int32_t ChoosePattern(int32_t index, int32_t draw) const;

    // The cells that belong to a group of at least PatternMatchCount connected cells of one pattern,
    // through left, right, upper and lower neighbours, never across the wrap-round edge.
    Groups FindGroups() const;
    int32_t CountMatched() const;

    // Cells as bits, bit i for cell i: the search above, done for all cells of a pattern at once.
    using Mask = uint64_t;
    using PatternMasks = std::array<Mask, PuzzleConst::PatternMax>;
    // The cells showing each pattern (a pattern outside 0..5 is in none, so it groups with nothing).
    PatternMasks PatternCells() const;
    // Of `cells`, all of one pattern, those in a group of three or more: a cell is when it has two
    // neighbours in `cells`, or one neighbour that has two.
    static Mask Grouped(Mask cells);
    // `cells` moved as the slide moves the pieces.
    static Mask Apply(Mask cells, const Slide& slide);

    // A new board with the slide applied; the pieces of the line rotate, nothing else changes.
    Board Apply(const Slide& slide) const;

    // Where each cell's content comes from when the empty cells of every column rise to its top: the
    // column is passed over once per row, each pass swapping an empty cell with the one above it, so the
    // filled cells keep their order and the empty ones collect at the top.
    using Sources = std::array<int8_t, Size>;
    Sources FallSources() const;
    // Counts one new piece of the bomb cycle; true when that piece is a bomb (the cycle then restarts
    // shorter, down to BombRespawnCycleLimit).
    static bool CountRespawn(int32_t& respawnStep, int32_t& respawnCycle);
    // The fall, then a new piece in every empty cell in index order: its pattern chosen against its
    // neighbours from one draw (`draw(min, max)`, a uniform integer in [min, max)), a bomb when the cycle
    // is due.
    template <class Draw>
    void Refill(Draw&& draw, int32_t& respawnStep, int32_t& respawnCycle) {
        Fall();
        for (int32_t i = 0; i < Size; ++i) {
            if (!At(i).IsEmpty()) continue;
            const int32_t pattern = ChoosePattern(i, draw(0, PuzzleConst::PatternMax));
            const bool bomb = CountRespawn(respawnStep, respawnCycle);
            Set(i, Cell{pattern, bomb});
        }
    }
    // The fall alone: every cell takes the content FallSources names.
    void Fall();

    // The text form above; whitespace between cells is ignored when reading. Nothing, with a reason in
    // `error`, for a wrong number of cells or a letter that is no cell.
    static std::optional<Board> FromText(std::string_view text, std::string* error = nullptr);
    std::string ToText() const;

    bool operator==(const Board&) const = default;

private:
    std::array<Cell, Size> _cells{};
};
