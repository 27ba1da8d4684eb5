// The search for groups of three or more, bombs and their chains, as pictures of the board.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "pieces/PieceLook.h"

namespace {

struct GroupCase {
    const char* name;
    const char* board;
    const char* broken;  // '*' marked broken
};

TEST_F(BoardTest, GroupsOfThreeOrMoreConnectedPiecesBreak) {
    const GroupCase cases[] = {
        {"a pair stays", "aacdcd dcdcdc cdcdcd dcdcdc cdcdcd dcdcdc cdcdcd",
         "------ ------ ------ ------ ------ ------ ------"},
        {"three in a row", "cdcdcd dcdcdc cdcdcd dcaaac cdcdcd dcdcdc cdcdcd",
         "------ ------ ------ --***- ------ ------ ------"},
        {"three in a column at the board's edge", "cdcdcd dcdcdc cdcdcd dcdcdc cdcdcb dcdcdb cdcdcb",
         "------ ------ ------ ------ -----* -----* -----*"},
        {"an L", "cdcdcd dcdcdc cdeeed dcdcec cdcdcd dcdcdc cdcdcd",
         "------ ------ --***- ----*- ------ ------ ------"},
        {"a plus of five", "cdcdcd dcdfdc cdfffd dcdfdc cdcdcd dcdcdc cdcdcd",
         "------ ---*-- --***- ---*-- ------ ------ ------"},
        {"opposite ends of a row are no neighbours", "aacdca dcdcdc cdcdcd dcdcdc cdcdcd dcdcdc cdcdcd",
         "------ ------ ------ ------ ------ ------ ------"},
        {"top and bottom of a column are no neighbours", "adcdcd acdcdc cdcdcd dcdcdc cdcdcd dcdcdc adcdcd",
         "------ ------ ------ ------ ------ ------ ------"},
        {"a vanished piece breaks the link",  // '.' is an inactive piece of pattern 0
         "a.aacd dcdcdc cdcdcd dcdcdc cdcdcd dcdcdc cdcdcd",
         "------ ------ ------ ------ ------ ------ ------"},
        {"two groups in one search", "bbbdcd dcdcdc cdcdcd dcdcdc cdcdcd dcdcdc cdeeed",
         "***--- ------ ------ ------ ------ ------ --***-"},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetBoard(c.board);
        const bool expected = std::string(c.broken).find('*') != std::string::npos;
        EXPECT_EQ(Access::MatchBreak(*board), expected);
        EXPECT_EQ(BrokenPicture(), Rows(c.broken)) << Picture();
    }
}

struct BombCase {
    const char* name;
    const char* board;   // upper case: a bomb
    const char* delays;  // broken pieces by blast ring: 0 at once, 1 after 0.15 s, 2 after 0.30 s
    int bursts;
    std::vector<int> points;  // the score reports, in order
};

TEST_F(BoardTest, BombsBreakTheirBlockAndSetOffOtherBombs) {
    const BombCase cases[] = {
        // The bomb first, then its blast depth-first (itself, left, right; the row above; the row below),
        // then the rest of the group. The group's piece inside the block is scored once, by the blast.
        {"a bomb in a group of three",
         "cdcdcd dcdcdc cdcdcd dAaadc cdcdcd dcdcdc cdcdcd",
         "------ ------ 111--- 1010-- 111--- ------ ------",
         1,
         {500, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {"a bomb in the corner; nothing across the edges",
         "Aaadcd dcdcdc cdcdcd dcdcdc cdcdcd dcdcdc cdcdcd",
         "010--- 11---- ------ ------ ------ ------ ------",
         1,
         {500, 10, 10, 10, 10}},
        {"a bomb in the blast goes off one ring later",
         "cdcdcd dcdcdc cdcdcd Aaacdc cEcdcd dcdcdc cdcdcd",
         "------ ------ 11---- 012--- 112--- 222--- ------",
         2,
         {500, 10, 10, 10, 10, 500, 10, 10, 10, 10, 10}},
        {"a bomb neither in a group nor in a blast stays",
         "cdcdcd dcdcdc cdCdcd dcdcdc cdcdcd dcdcdc cdcaaa",
         "------ ------ ------ ------ ------ ------ ---000",
         0,
         {10, 10, 10}},
    };
    for (const BombCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetBoard(c.board);
        listener.Clear();
        Access::SetScore(*board, 0);
        Access::SetBurst(*board, 0);
        EXPECT_TRUE(Access::MatchBreak(*board));
        EXPECT_EQ(DelayPicture(), Rows(c.delays)) << Picture();
        EXPECT_EQ(board->GetBurst(), c.bursts);
        std::vector<int> points;
        for (const auto& r : listener.Of('S')) points.push_back(static_cast<int>(r.b));
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(listener.Kinds(), std::string(c.points.size(), 'S')) << "no time scale change below 2000";
    }
}

TEST_F(BoardTest, BrokenPiecesFlashOnlyAfterTheirBlastDelay) {
    SetBoard("cdcdcd dcdcdc cdcdcd Aaacdc cEcdcd dcdcdc cdcdcd");
    ASSERT_TRUE(Access::MatchBreak(*board));
    for (int y = 2; y <= 5; ++y)
        for (int x = 0; x <= 2; ++x) PieceAt(x, y)->DoMoveFix(Centre(x, y));
    // Each piece waits out its ring after the 0.2 s move; the flash shows as a change of colour.
    const struct {
        int x, y;
        float flashAt;
    } pieces[] = {{0, 3, 0.2f}, {1, 3, 0.35f}, {2, 5, 0.5f}};
    float flashed[3] = {-1.0f, -1.0f, -1.0f};
    const float start = Time::time();
    for (int frame = 0; frame < 60; ++frame) {
        Step();
        for (int i = 0; i < 3; ++i) {
            const PuzzlePiece* p = PieceAt(pieces[i].x, pieces[i].y);
            const Color base = PieceLook::PatternColors[p->GetPattern()];
            if (flashed[i] < 0.0f && !(p->GetView()->GetMaterialColor() == base))
                flashed[i] = Time::time() - start;
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(flashed[i], pieces[i].flashAt) << i;
        // Counted from before the frame that makes the move: the move and the flash each start counting
        // in the frame after the one that made them (so the flash shows a frame after it starts), and the
        // wait takes whole frames.
        EXPECT_LE(flashed[i], pieces[i].flashAt + 4.0f * Dt + 1e-4f) << i;
    }
}

}  // namespace
