// The board as a value: pictures in, rules applied, pictures out. Nothing of the engine exists here: no
// object, scene, camera or touch manager is made by any test in this folder.
#include <gtest/gtest.h>

#include <bit>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "rules/Board.h"
#include "rules/Slide.h"

namespace {

Board Picture(const char* text) {
    std::string error;
    const std::optional<Board> board = Board::FromText(text, &error);
    EXPECT_TRUE(board) << error << "\n" << text;
    return board.value_or(Board{});
}

// '*' for a cell in a group, '-' otherwise, in the board's rows.
std::string GroupPicture(const Board& board) {
    const Board::Groups groups = board.FindGroups();
    std::string s;
    for (int32_t i = 0; i < Board::Size; ++i) {
        if (i > 0 && i % Board::Width == 0) s += '\n';
        s += groups[static_cast<size_t>(i)] ? '*' : '-';
    }
    return s;
}

std::string Rows(const char* text) { return Picture(text).ToText(); }

// Any picture of cells (groups, marks) broken into the board's rows.
std::string Lines(const char* text) {
    std::string s;
    int n = 0;
    for (const char* c = text; *c; ++c) {
        if (std::isspace(static_cast<unsigned char>(*c))) continue;
        if (n > 0 && n % Board::Width == 0) s += '\n';
        s += *c;
        ++n;
    }
    return s;
}

TEST(BoardValue, PictureSlideAndGroups) {
    struct Case {
        const char* name;
        const char* board;
        Slide slide;
        const char* after;
        const char* groups;
    };
    const Case cases[] = {
        {"row 3 one place right lines up three a's",
         "cdcdcd dcdcdc cdcdcd aabefa cdcdcd dcdcdc cdcdcd",
         {Slide::Axis::X, 3, 1},
         "cdcdcd dcdcdc cdcdcd aaabef cdcdcd dcdcdc cdcdcd",
         "------ ------ ------ ***--- ------ ------ ------"},
        {"the same row one place left breaks nothing",
         "cdcdcd dcdcdc cdcdcd aabefa cdcdcd dcdcdc cdcdcd",
         {Slide::Axis::X, 3, -1},
         "cdcdcd dcdcdc cdcdcd abefaa cdcdcd dcdcdc cdcdcd",
         "------ ------ ------ ------ ------ ------ ------"},
        {"a column down wraps its bottom cell to row 0 and keeps the bomb",
         "Adcdcd acdcdc cdcdcd dcdcdc cdcdcd dcdcdc adcdcd",
         {Slide::Axis::Y, 0, 1},
         "adcdcd Acdcdc adcdcd ccdcdc ddcdcd ccdcdc ddcdcd",
         "*----- *----- *----- ------ ------ ------ ------"},
        {"six places along a row is a whole turn",
         "abcdef cdefab efabcd abcdef cdefab efabcd abcdef",
         {Slide::Axis::X, 0, 6},
         "abcdef cdefab efabcd abcdef cdefab efabcd abcdef",
         "------ ------ ------ ------ ------ ------ ------"},
        {"an L and a plus found in one search; the ends of a row are no neighbours",
         "aacdca dcdfdc cdfffd dcdfdc cdcdcd dcdcec cdceed",
         {Slide::Axis::None, 0, 0},
         "aacdca dcdfdc cdfffd dcdfdc cdcdcd dcdcec cdceed",
         "------ ---*-- --***- ---*-- ------ ----*- ---**-"},
        {"a lone pair stays, a pair with a third beside one end is a group; top and bottom are no neighbours",
         "aacdcb dcdcdc cdcdcd dcdcdc eecdcd dedcdc adcdcb",
         {Slide::Axis::None, 0, 0},
         "aacdcb dcdcdc cdcdcd dcdcdc eecdcd dedcdc adcdcb",
         "------ ------ ------ ------ **---- -*---- ------"},
        {"an empty cell breaks the link",
         "a.aacd dcdcdc cdcdcd dcdcdc cdcdcd dcdcdc cdcdcd",
         {Slide::Axis::None, 0, 0},
         "a.aacd dcdcdc cdcdcd dcdcdc cdcdcd dcdcdc cdcdcd",
         "------ ------ ------ ------ ------ ------ ------"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Board before = Picture(c.board);
        const Board after = before.Apply(c.slide);
        EXPECT_EQ(after.ToText(), Rows(c.after));
        EXPECT_EQ(GroupPicture(after), Lines(c.groups));
        EXPECT_EQ(before.ToText(), Rows(c.board)) << "applying a slide leaves the board it was applied to";
        EXPECT_EQ(after.Apply(c.slide.Reversed()), before) << "the reversed slide undoes it";
    }
}

// Groups found the slow, obvious way: walk each cell's pattern region and keep regions of three or more.
Board::Groups GroupsByWalk(const Board& board) {
    Board::Groups groups, seen;
    for (int32_t start = 0; start < Board::Size; ++start) {
        if (seen[static_cast<size_t>(start)] || board.At(start).IsEmpty()) continue;
        std::deque<int32_t> open{start};
        std::vector<int32_t> members;
        seen[static_cast<size_t>(start)] = true;
        while (!open.empty()) {
            const int32_t c = open.front();
            open.pop_front();
            members.push_back(c);
            const int32_t x = c % Board::Width, y = c / Board::Width;
            const int32_t near[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : near) {
                if (n[0] < 0 || n[0] >= Board::Width || n[1] < 0 || n[1] >= Board::Height) continue;
                const int32_t i = n[0] + n[1] * Board::Width;
                if (seen[static_cast<size_t>(i)] || board.At(i).pattern != board.At(start).pattern) continue;
                seen[static_cast<size_t>(i)] = true;
                open.push_back(i);
            }
        }
        if (members.size() >= 3)
            for (int32_t m : members) groups[static_cast<size_t>(m)] = true;
    }
    return groups;
}

TEST(BoardValue, BitSearchFindsWhatAWalkFindsOnRandomBoardsAndSlides) {
    std::mt19937 rng(20261224u);
    for (int round = 0; round < 3000; ++round) {
        // Few patterns make big, odd-shaped groups; many make lone pairs; some cells are empty.
        const int32_t patterns = 1 + static_cast<int32_t>(rng() % 6);
        const uint32_t emptyOneIn = 3 + rng() % 20;
        Board board;
        for (int32_t i = 0; i < Board::Size; ++i)
            if (rng() % emptyOneIn != 0)
                board.Set(i, Board::Cell{static_cast<int32_t>(rng() % static_cast<uint32_t>(patterns)),
                                         rng() % 7 == 0});
        const Slide::Axis axis = rng() % 2 ? Slide::Axis::X : Slide::Axis::Y;
        const int32_t lines = axis == Slide::Axis::X ? Board::Height : Board::Width;
        const Slide slide{axis, static_cast<int32_t>(rng() % static_cast<uint32_t>(lines)),
                          static_cast<int32_t>(rng() % 17) - 8};
        const Board after = board.Apply(slide);
        SCOPED_TRACE(board.ToText() + "\nslide " + slide.ToText());

        ASSERT_EQ(board.FindGroups(), GroupsByWalk(board));
        ASSERT_EQ(after.FindGroups(), GroupsByWalk(after));
        ASSERT_EQ(after.CountMatched(), static_cast<int32_t>(GroupsByWalk(after).count()));
        // The bits of each pattern move exactly as the pieces do, and group as the moved board does.
        const Board::PatternMasks moved = after.PatternCells();
        Board::Mask grouped = 0;
        for (int32_t p = 0; p < PuzzleConst::PatternMax; ++p) {
            const Board::Mask m = Board::Apply(board.PatternCells()[static_cast<size_t>(p)], slide);
            ASSERT_EQ(m, moved[static_cast<size_t>(p)]) << "pattern " << p;
            grouped |= Board::Grouped(m);
        }
        ASSERT_EQ(Board::Groups(grouped), GroupsByWalk(after));
    }
}

TEST(BoardValue, TextFormRoundTripsAndRejectsWhatIsNoBoard) {
    const char* text = "aBcdef\n......\nFfffff\nabcabc\ndefdef\nabcdef\nfedcba";
    const std::optional<Board> board = Board::FromText(text);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->ToText(), text);
    EXPECT_EQ(board->At(1, 0), (Board::Cell{1, true}));
    EXPECT_TRUE(board->At(3, 1).IsEmpty());

    struct Bad {
        const char* text;
        const char* error;
    };
    const Bad bad[] = {
        {"abcdef", "6 cells, want 42"},
        {"abcdef abcdef abcdef abcdef abcdef abcdef abcdef a", "43 cells, want 42"},
        {"abcdeg abcdef abcdef abcdef abcdef abcdef abcdef", "'g' is no cell"},
        {"", "0 cells, want 42"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        std::string error;
        EXPECT_FALSE(Board::FromText(b.text, &error));
        EXPECT_NE(error.find(b.error), std::string::npos) << error;
    }
}

TEST(BoardValue, DragsBecomeSlidesByTheirHundredths) {
    struct Case {
        Slide::Axis axis;
        float drag;  // board units along x for X, along y for Y
        int32_t places;
    };
    const Case cases[] = {
        {Slide::Axis::X, 0.2f, 0},    {Slide::Axis::X, 0.21f, 1},          {Slide::Axis::X, 1.03f, 1},
        {Slide::Axis::X, 1.04f, 1},   {Slide::Axis::X, 1.565f, 1},         {Slide::Axis::X, 1.575f, 2},
        {Slide::Axis::X, 2.08f, 2},   {Slide::Axis::X, -0.215f, -1},       {Slide::Axis::X, -1.575f, -2},
        {Slide::Axis::X, 1.6f, 2},    {Slide::Axis::Y, -0.25f, 1},         {Slide::Axis::Y, 1.05f, -1},
        {Slide::Axis::None, 3.0f, 0}, {Slide::Axis::X, 1.0e30f, 19230769},
    };
    for (const Case& c : cases) {
        const float dx = c.axis == Slide::Axis::Y ? 5.0f : c.drag;
        const float dy = c.axis == Slide::Axis::Y ? c.drag : 5.0f;
        const Slide s = Slide::FromDrag(c.axis, 2, 4, dx, dy);
        EXPECT_EQ(s.places, c.places) << "drag " << c.drag;
        if (c.axis != Slide::Axis::None) {
            EXPECT_EQ(s.line, c.axis == Slide::Axis::X ? 4 : 2);
        }
    }
    // A drag that is no number moves nothing, and a slide of any length applies.
    EXPECT_EQ(Slide::FromDrag(Slide::Axis::X, 0, 0, std::nanf(""), 0.0f).places, 0);
    const Board b = Picture("abcdef cdefab efabcd abcdef cdefab efabcd abcdef");
    EXPECT_EQ(b.Apply(Slide{Slide::Axis::X, 1, 2000000003}), b.Apply(Slide{Slide::Axis::X, 1, 5}));
}

TEST(BoardValue, PatternChoiceAvoidsTheNeighboursWithoutWrapRound) {
    // Cell (1, 1) sees a (left), b (above), c (right) and d (below); the walk goes upwards from the draw.
    const Board b = Picture("ebeeee aeceee edeeee eeeeee eeeeee eeeeee eeeeee");
    const int32_t cell = 1 + 1 * Board::Width;
    const int32_t want[] = {4, 4, 4, 4, 4, 5};  // draws 0..5
    for (int32_t draw = 0; draw < 6; ++draw) EXPECT_EQ(b.ChoosePattern(cell, draw), want[draw]) << draw;
    // A corner cell: its neighbours across the wrap-round edge do not count.
    const Board corner = Picture(".bcdea aeeeee eeeeee eeeeee eeeeee eeeeee eeeeee");
    EXPECT_EQ(corner.ChoosePattern(0, 0), 2);  // a below and b beside; the a at (5, 0) does not count
}

TEST(BoardValue, RefillDropsEachColumnAndFillsTheTopInIndexOrder) {
    Board b = Picture(
        "ab.cdC"
        "ba.dcd"
        ".bacd."
        "..dcdc"
        "cdcdcd"
        "dcdcdc"
        "cdcdcd");
    const Board::Sources from = b.FallSources();
    // Column 0 [a, b, ., ., c, d, c] becomes [., ., a, b, c, d, c]: a and b fall two cells.
    EXPECT_EQ(from[static_cast<size_t>(0 + 2 * Board::Width)], 0);
    EXPECT_EQ(from[static_cast<size_t>(0 + 3 * Board::Width)], 0 + 1 * Board::Width);

    std::deque<int32_t> draws{0, 0, 0, 0, 0, 0, 0, 0};
    auto draw = [&draws](int32_t, int32_t) {
        const int32_t d = draws.front();
        draws.pop_front();
        return d;
    };
    int32_t step = 48, cycle = 50;  // the 50th new piece of the round is a bomb
    b.Refill(draw, step, cycle);
    // Six new pieces, each avoiding its neighbours at the moment it is made: the 50th is a bomb at (1, 0).
    // Fallen pieces may line up (row 2); the search after the refill finds them.
    EXPECT_EQ(b.ToText(), Rows("aCacda"
                               "cbcdcC"
                               "aaacdd"
                               "bbdcdc"
                               "cdcdcd"
                               "dcdcdc"
                               "cdcdcd"));
    EXPECT_EQ(step, 4);
    EXPECT_EQ(cycle, 48);
    EXPECT_EQ(draws.size(), 2u) << "one draw per new piece";
}

TEST(BoardValue, BombCycleShortensToItsLimit) {
    int32_t step = 0, cycle = 50;
    int32_t bombs[8] = {}, n = 0;
    for (int32_t piece = 1; n < 8 && piece < 2000; ++piece)
        if (Board::CountRespawn(step, cycle)) bombs[n++] = piece;
    const int32_t want[] = {50, 98, 144, 188, 230, 270, 308, 344};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bombs[i], want[i]) << i;
    for (int32_t i = 0; i < 1000; ++i) Board::CountRespawn(step, cycle);
    EXPECT_EQ(cycle, 20);
}

}  // namespace
