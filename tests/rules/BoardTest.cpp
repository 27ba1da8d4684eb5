// The board as a value: pictures in, rules applied, pictures out. Nothing of the engine exists here: no
// object, scene, camera or touch manager is made by any test in this folder.
#include <gtest/gtest.h>

#include <deque>
#include <string>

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
        const Vector3 vec =
            c.axis == Slide::Axis::Y ? Vector3{5.0f, c.drag, 0.0f} : Vector3{c.drag, 5.0f, 0.0f};
        const Slide s = Slide::FromDrag(c.axis, 2, 4, vec);
        EXPECT_EQ(s.places, c.places) << "drag " << c.drag;
        if (c.axis != Slide::Axis::None) {
            EXPECT_EQ(s.line, c.axis == Slide::Axis::X ? 4 : 2);
        }
    }
    // A drag that is no number moves nothing, and a slide of any length applies.
    EXPECT_EQ(Slide::FromDrag(Slide::Axis::X, 0, 0, Vector3{std::nanf(""), 0.0f, 0.0f}).places, 0);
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
    Board::RandomRange draw = [&draws](int32_t, int32_t) {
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
