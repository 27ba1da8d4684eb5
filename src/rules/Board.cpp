#include "rules/Board.h"

#include <bit>
#include <cctype>

Board::Point Board::CellCentre(int32_t x, int32_t y) {
    return Point{static_cast<float>(x) * PuzzleConst::PiecePlaceSize + PuzzleConst::OffsetX,
                 static_cast<float>(y) * -PuzzleConst::PiecePlaceSize + PuzzleConst::OffsetY};
}

bool Board::Neighbour(int32_t x, int32_t y, Joint joint, bool loop, int32_t& outX, int32_t& outY) {
    outX = x;
    outY = y;
    switch (joint) {
        case Joint::Left:
            if (--outX >= 0) return true;
            outX = loop ? Width - 1 : 0;
            return loop;
        case Joint::Top:
            if (--outY >= 0) return true;
            outY = loop ? Height - 1 : 0;
            return loop;
        case Joint::Right:
            if (++outX < Width) return true;
            outX = loop ? 0 : Width - 1;
            return loop;
        case Joint::Bottom:
            if (++outY < Height) return true;
            outY = loop ? 0 : Height - 1;
            return loop;
        default:
            return false;
    }
}

int32_t Board::NeighbourPattern(int32_t x, int32_t y, Joint joint) const {
    int32_t nx = 0, ny = 0;
    if (!Neighbour(x, y, joint, false, nx, ny)) return 0;
    const Cell cell = At(nx, ny);
    if (cell.IsEmpty()) return 0;
    // The bit is shifted as unsigned and by at most 31, which keeps the shift defined for any
    // pattern value.
    return static_cast<int32_t>(1u << (static_cast<uint32_t>(cell.pattern) & 31u));
}

// With draw 4 and neighbours showing 4 and 5, the walk goes 4, 5, 0 and returns 0. Empty
// neighbours add nothing to the mask, so they forbid no pattern.
int32_t Board::ChoosePattern(int32_t index, int32_t draw) const {
    const int32_t x = index % Width, y = index / Width;
    const int32_t mask = NeighbourPattern(x, y, Joint::Left) | NeighbourPattern(x, y, Joint::Top) |
                         NeighbourPattern(x, y, Joint::Right) | NeighbourPattern(x, y, Joint::Bottom);
    int32_t p = draw;
    // At most four patterns are taken, so the walk ends on a free one within four steps.
    for (int32_t step = 0; step < PuzzleConst::PatternMax && (mask & (1 << (p & 31))) != 0; ++step)
        p = (p + 1) % PuzzleConst::PatternMax;
    return p;
}

namespace {
constexpr Board::Mask AllCells = (Board::Mask{1} << Board::Size) - 1;
constexpr Board::Mask Column(int32_t x) {
    Board::Mask m = 0;
    for (int32_t y = 0; y < Board::Height; ++y) m |= Board::Mask{1} << (x + y * Board::Width);
    return m;
}
// Bits of adjacent rows touch: shifting left by one carries bit 5, the end of row 0, to bit 6, the
// start of row 1. These masks remove such false neighbours.
constexpr Board::Mask NotLeftColumn = AllCells & ~Column(0);
constexpr Board::Mask NotRightColumn = AllCells & ~Column(Board::Width - 1);
constexpr Board::Mask RowBits = (Board::Mask{1} << Board::Width) - 1;
static_assert(PuzzleConst::PatternMatchCount == 3, "Grouped counts neighbours for groups of three");

// The remainder takes the sign of v, so a slide of -1 along 6 cells would stay -1; adding the
// length makes it 5.
int32_t Wrap(int32_t v, int32_t length) {
    const int32_t r = v % length;
    return r < 0 ? r + length : r;
}
}  // namespace

Board::PatternMasks Board::PatternCells() const {
    PatternMasks masks{};
    for (int32_t i = 0; i < Size; ++i) {
        const int32_t p = _cells[static_cast<size_t>(i)].pattern;
        // The range test keeps the -1 of an empty cell from being used as an array index.
        if (p >= 0 && p < PuzzleConst::PatternMax) masks[static_cast<size_t>(p)] |= Mask{1} << i;
    }
    return masks;
}

Board::Mask Board::Grouped(Mask cells) {
    cells &= AllCells;
    // Which cells have a neighbour of their own pattern on each side; never across the edge.
    const Mask left = cells & (cells << 1) & NotLeftColumn;
    const Mask right = cells & (cells >> 1) & NotRightColumn;
    // Shifting up a row can set bits past the last cell, since the mask is wider than the board;
    // the shift down simply drops what leaves at bit 0.
    const Mask up = cells & (cells << Width) & AllCells;
    const Mask down = cells & (cells >> Width);
    const Mask one = left | right | up | down;
    const Mask two = (left & right) | (up & down) | ((left | right) & (up | down));
    // A lone pair is two cells of one neighbour each; a cell with one neighbour is in a larger group
    // exactly when that neighbour has another.
    const Mask nextToTwo = ((two << 1) & NotLeftColumn) | ((two >> 1) & NotRightColumn) |
                           ((two << Width) & AllCells) | (two >> Width);
    // For cells 0, 1 and 2 in a row, two holds cell 1 and nextToTwo holds 0, 2 and 7. Cell 7 is
    // not in one, so the result is 0, 1 and 2.
    return two | (one & nextToTwo);
}

Board::Mask Board::Apply(Mask cells, const Slide& slide) {
    const int32_t length = slide.Length();
    if (length == 0) return cells;
    const int32_t k = Wrap(slide.places, length);
    if (slide.axis == Slide::Axis::X) {
        if (slide.line < 0 || slide.line >= Height || k == 0) return cells;
        const int32_t shift = slide.line * Width;
        const Mask row = (cells >> shift) & RowBits;
        // The second shift brings back what the first pushes off the end. With k = 2, cell 0 goes
        // to 2, while cell 5 leaves the row and returns at 5 - 4 = 1.
        const Mask moved = ((row << k) | (row >> (Width - k))) & RowBits;
        return (cells & ~(RowBits << shift)) | (moved << shift);
    }
    if (slide.line < 0 || slide.line >= Width || k == 0) return cells;
    const Mask column = Column(0) << slide.line;
    const Mask line = cells & column;
    // The same rotation with rows as the unit, so shifts are multiples of Width: with k = 2, row 6
    // returns at 6 - 5 = 1.
    const Mask moved = ((line << (k * Width)) | (line >> ((Height - k) * Width))) & column;
    return (cells & ~column) | moved;
}

Board::Groups Board::FindGroups() const {
    Mask groups = 0;
    for (Mask cells : PatternCells()) groups |= Grouped(cells);
    return Groups(groups);
}

// A cell shows one pattern at a time, so the masks do not overlap and their counts can be added.
int32_t Board::CountMatched() const {
    int32_t n = 0;
    for (Mask cells : PatternCells()) n += std::popcount(Grouped(cells));
    return n;
}

Board Board::Apply(const Slide& slide) const {
    Board out;
    // Reads from this board and writes to another, so no piece is overwritten before it has been
    // moved.
    for (int32_t i = 0; i < Size; ++i) out._cells[static_cast<size_t>(i)] = At(slide.Source(i));
    return out;
}

Board::Sources Board::FallSources() const {
    Sources from{};
    bool empty[Size];
    for (int32_t i = 0; i < Size; ++i) {
        from[static_cast<size_t>(i)] = static_cast<int8_t>(i);
        empty[i] = At(i).IsEmpty();
    }
    for (int32_t x = 0; x < Width; ++x) {
        // A pass runs downwards and lifts an empty cell by one row, so one in the bottom row needs
        // six passes to reach the top. The source index and the empty flag are swapped together to
        // stay in step.
        for (int32_t pass = 0; pass < Height; ++pass) {
            for (int32_t y = 1; y < Height; ++y) {
                const int32_t c = x + y * Width, up = c - Width;
                if (!empty[c]) continue;
                std::swap(from[static_cast<size_t>(c)], from[static_cast<size_t>(up)]);
                std::swap(empty[c], empty[up]);
            }
        }
    }
    return from;
}

// With a cycle of 50 the fiftieth piece is a bomb and the next cycle is 48; from 20 the cut to 18
// is raised back to 20.
bool Board::CountRespawn(int32_t& respawnStep, int32_t& respawnCycle) {
    ++respawnStep;
    if (respawnStep < respawnCycle) return false;
    respawnStep = 0;
    respawnCycle -= PuzzleConst::BombRespawnCycleClock;
    if (respawnCycle < PuzzleConst::BombRespawnCycleLimit) respawnCycle = PuzzleConst::BombRespawnCycleLimit;
    return true;
}

void Board::Fall() {
    const Sources from = FallSources();
    Board fallen;
    for (int32_t i = 0; i < Size; ++i)
        fallen._cells[static_cast<size_t>(i)] = At(from[static_cast<size_t>(i)]);
    *this = fallen;
}

std::optional<Board> Board::FromText(std::string_view text, std::string* error) {
    Board board;
    int32_t n = 0;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isspace(u)) continue;
        Cell cell;
        if (c != '.') {
            // Case is folded for the pattern and read again for the bomb: 'C' gives pattern 2 with
            // a bomb. A '.' skips this and leaves the default empty cell.
            const int32_t pattern = std::tolower(u) - 'a';
            if (pattern < 0 || pattern >= PuzzleConst::PatternMax) {
                if (error)
                    *error = std::string("'") + c + "' is no cell (a-f, A-F for a bomb, '.' for empty)";
                return std::nullopt;
            }
            cell = Cell{pattern, std::isupper(u) != 0};
        }
        // Counted on past the last cell, so that one too many is reported rather than dropped.
        if (n < Size) board._cells[static_cast<size_t>(n)] = cell;
        ++n;
    }
    if (n != Size) {
        if (error) *error = std::to_string(n) + " cells, want " + std::to_string(Size);
        return std::nullopt;
    }
    return board;
}

std::string Board::ToText() const {
    std::string s;
    // Room for the cells and their line breaks; the last row gets no break.
    s.reserve(static_cast<size_t>(Size + Height));
    for (int32_t y = 0; y < Height; ++y) {
        if (y > 0) s += '\n';
        for (int32_t x = 0; x < Width; ++x) {
            const Cell cell = At(x, y);
            if (cell.IsEmpty()) {
                s += '.';
                continue;
            }
            const char c = static_cast<char>('a' + cell.pattern);
            s += cell.bomb ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        }
    }
    return s;
}
