// The start board, pattern choice, the fall of a column and the refill with its bomb cycle.
#include <gtest/gtest.h>

#include <set>

#include "BoardFixture.h"
#include "pieces/PieceLook.h"

namespace {

// Looks only right and down, because a pair of equal neighbours is always met from its left or
// upper cell. The position goes into where only on a match, so a false result leaves that string
// as it was. Every cell must already hold a piece, since the result of at is dereferenced
// unchecked.
bool HasEqualNeighbours(const std::function<PuzzlePiece*(int, int)>& at, std::string& where) {
    for (int y = 0; y < PuzzleConst::CellY; ++y)
        for (int x = 0; x < PuzzleConst::CellX; ++x) {
            const int p = at(x, y)->GetPattern();
            // The bounds test comes first in each half, so the last column and the last row never
            // ask for a cell off the board.
            if ((x + 1 < PuzzleConst::CellX && at(x + 1, y)->GetPattern() == p) ||
                (y + 1 < PuzzleConst::CellY && at(x, y + 1)->GetPattern() == p)) {
                where = std::to_string(x) + "," + std::to_string(y);
                return true;
            }
        }
    return false;
}

TEST_F(BoardTest, StartBoardHasNoPairAndWaitsBelowTheCells) {
    for (uint32_t seed : {1u, 2u, 3u, 99u, 12345u}) {
        // A new board per seed, as every round builds its own.
        Random::InitState(seed);
        Puzzle* fresh = CreatePuzzleBoard();
        fresh->Initialize(&listener);
        auto at = [&](int x, int y) { return Access::Cell(*fresh, x, y)->Piece(); };
        std::string where;
        EXPECT_FALSE(HasEqualNeighbours(at, where)) << "seed " << seed << " at " << where;
        std::set<PuzzlePiece*> distinct;
        for (int i = 0; i < PuzzleConst::CellNum; ++i) {
            PuzzlePiece* p = Access::Cell(*fresh, i)->Piece();
            distinct.insert(p);
            EXPECT_TRUE(p->IsActive());
            EXPECT_EQ(p->GetAttribute(), PieceAttribute::None);
            EXPECT_TRUE(p->IsIdle());
            const Vector3 cell = Access::Cell(*fresh, i)->GetOffset();
            EXPECT_EQ(p->transform()->localPosition(), (cell + PieceLook::OutsidePosition));
        }
        EXPECT_EQ(distinct.size(), 42u);
        EXPECT_EQ(fresh->GetPiecePool()->GetObjects().size(), 100u);
        EXPECT_EQ(fresh->GetRespawnStep(), 0);
        EXPECT_EQ(fresh->GetRespawnCycle(), 50);
        EXPECT_EQ(fresh->GetTime(), PuzzleConst::PlayTime);
        EXPECT_EQ(fresh->GetTimeScale(), 1.0f);
        EXPECT_EQ(fresh->GetState(), Puzzle::State::Playable);
    }
}

TEST_F(BoardTest, PatternChoiceWalksUpFromTheDrawPastTakenPatterns) {
    // (2,3) has a 'a' left, 'b' above, 'c' right and 'd' below.
    SetBoard(
        "efefef"
        "fefefe"
        "efbfef"
        "fadcfe"
        "efdfef"
        "fefefe"
        "efefef");
    // The neighbours hold 0 to 3, so a draw of 0 steps past all four to 4, and a draw of 3 moves
    // up by one. Draws 4 and 5 are free and stay as drawn.
    const int expected[] = {4, 4, 4, 4, 4, 5};  // by draw 0..5
    for (int draw = 0; draw < 6; ++draw) {
        draws = {draw};
        EXPECT_EQ(Access::ChoosePattern(*board, 2, 3), expected[draw]) << "draw " << draw;
    }
    // A corner sees two neighbours; the cells across the wrap-round edge are not among them.
    SetBoard(
        "abcdec"
        "bcdecd"
        "cdecde"
        "decdec"
        "ecdecd"
        "cdecde"
        "decdea");
    // The neighbours of (0,0) are both 'b', so a draw of 2 stands although (5,0), the cell just
    // before (0,1) in index order, also holds 'c'.
    draws = {2};
    EXPECT_EQ(Access::ChoosePattern(*board, 0, 0), 2) << "'c' at (5,0) is across the edge";
    draws = {1};
    EXPECT_EQ(Access::ChoosePattern(*board, 0, 0), 2) << "'b' right and below";
    // The cell (5,6) holds 'a' itself, so a draw of 0 would move up if the search counted the
    // piece being replaced.
    draws = {0};
    EXPECT_EQ(Access::ChoosePattern(*board, 5, 6), 0) << "its own piece is no neighbour";
    draws = {4};
    EXPECT_EQ(Access::ChoosePattern(*board, 5, 6), 5) << "'e' left and above";
}

TEST_F(BoardTest, VanishedPiecesRiseToTheTopOfTheirColumn) {
    SetBoard(
        "acdcdc"
        "bdcdcd"
        ".cdcdc"
        ".dcdcd"
        "ccdcdc"
        "ddcdcd"
        "ecdcd.");
    // The pointers are taken before the fall, because PieceAt looks up by cell and would
    // afterwards return whichever piece has moved in.
    PuzzlePiece* a = PieceAt(0, 0);
    PuzzlePiece* b = PieceAt(0, 1);
    PuzzlePiece* c = PieceAt(0, 4);
    // Column 0 goes from "ab..cde" to "..abcde": survivors keep their order and the gaps collect
    // on top. Column 5 has its gap at the very bottom, so all six pieces above it shift down by
    // one.
    Access::Stuff(*board);
    EXPECT_EQ(Picture(), Rows(".cdcd."
                              ".dcdcc"
                              "acdcdd"
                              "bdcdcc"
                              "ccdcdd"
                              "ddcdcc"
                              "ecdcdd"));
    EXPECT_EQ(PieceAt(0, 2), a);
    EXPECT_EQ(PieceAt(0, 3), b);
    EXPECT_EQ(PieceAt(0, 4), c);
    EXPECT_EQ(a->transform()->localPosition(), Centre(0, 0)) << "the fall itself draws nothing";
}

TEST_F(BoardTest, RefillDropsFallenPiecesIntoPlaceAndNewOnesFromAbove) {
    SetBoard(
        "acdcdc"
        "bdcdcd"
        ".cdcdc"
        ".dcdcd"
        "ccdcdc"
        "ddcdcd"
        "ecdcdc");
    PuzzlePiece* a = PieceAt(0, 0);
    PuzzlePiece* gone = PieceAt(0, 2);
    Access::Refill(*board);
    EXPECT_EQ(PieceAt(0, 2), a);
    EXPECT_EQ(a->GetAnchorPos(), Centre(0, 2));
    EXPECT_EQ(a->transform()->localPosition(), Centre(0, 0)) << "drawn where it was until the move steps";
    EXPECT_EQ(PieceAt(1, 0)->GetAnchorVec(), Vector3(0.0f, 0.0f, 0.0f))
        << "a piece that stayed moves in place";
    EXPECT_FALSE(PieceAt(1, 0)->IsIdle());
    for (int y : {0, 1}) {
        PuzzlePiece* fresh = PieceAt(0, y);
        EXPECT_TRUE(fresh->IsActive());
        EXPECT_NE(fresh, gone);
        EXPECT_EQ(fresh->GetAnchorVec(), PieceLook::RespawnPosition);
    }
    EXPECT_EQ(board->GetUnusedPieceCount(), 2);
    EXPECT_EQ(board->GetRespawnStep(), 2);
    Step();
    EXPECT_GT(PieceAt(0, 0)->transform()->localPosition().y, Centre(0, 0).y + 5.0f)
        << "new pieces fall in from above";
    ASSERT_TRUE(StepUntil([&] { return PieceAt(0, 0)->IsIdle() && a->IsIdle(); }));
    EXPECT_EQ(a->transform()->localPosition(), Centre(0, 2));
    EXPECT_EQ(PieceAt(0, 0)->transform()->localPosition(), Centre(0, 0));
}

TEST_F(BoardTest, RefilledPiecesNeverTouchTheirOwnPattern) {
    for (int round = 0; round < 30; ++round) {
        // A calm board with a random third of it vanished.
        std::string picture = Calm;
        std::set<int> emptied;
        for (int i = 0; i < PuzzleConst::CellNum; ++i)
            if (Random::Range(0, 3) == 0) {
                picture[static_cast<size_t>(i)] = '.';
                emptied.insert(i);
            }
        SetBoard(picture);
        // Remembers every piece by identity, vanished ones included, so that after the refill a
        // pointer missing from this set marks a new piece.
        std::set<PuzzlePiece*> before;
        for (int i = 0; i < PuzzleConst::CellNum; ++i) before.insert(Access::Cell(*board, i)->Piece());
        Access::Refill(*board);
        for (int y = 0; y < PuzzleConst::CellY; ++y)
            for (int x = 0; x < PuzzleConst::CellX; ++x) {
                PuzzlePiece* p = PieceAt(x, y);
                // Survivors are skipped because a fall may bring two equal ones together. Only a
                // new piece has its pattern chosen against its neighbours.
                if (before.count(p)) continue;
                const int dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
                for (int k = 0; k < 4; ++k) {
                    // Beyond an edge the lookup gives null, so border pieces are compared with
                    // fewer than four neighbours.
                    PuzzleCell* n = Access::Cell(*board, x + dx[k], y + dy[k]);
                    if (n) {
                        EXPECT_NE(n->Piece()->GetPattern(), p->GetPattern()) << Picture();
                    }
                }
            }
        // Lets the vanished pieces leave the unused list before the next round takes new ones. The
        // limit of 100 frames keeps a list that never empties from hanging the test.
        for (int guard = 0; guard < 100 && board->GetUnusedPieceCount() > 0; ++guard) Step();
    }
}

TEST_F(BoardTest, BombsComeOnAShrinkingCycle) {
    // Counting new pieces from the start of the round.
    std::vector<int> bombs;
    for (int n = 1; n <= 600; ++n) {
        // Replacing the same cell over and over adds exactly one new piece per pass, so n equals
        // the number of pieces counted by the cycle.
        Access::ReplaceCellPiece(*board, 2, 3);
        if (PieceAt(2, 3)->GetAttribute() == PieceAttribute::Bomb) bombs.push_back(n);
    }
    // The gaps start at 50 and shrink by 2 after each bomb: 50, then 48 gives 98, then 46 gives
    // 144. The gap reaches 20 at piece 560 and stays there, hence 580 and 600.
    const std::vector<int> expected = {50,  98,  144, 188, 230, 270, 308, 344, 378,
                                       410, 440, 468, 494, 518, 540, 560, 580, 600};
    EXPECT_EQ(bombs, expected);
    EXPECT_EQ(board->GetRespawnCycle(), 20);
}

TEST_F(BoardTest, TheLaterOfTwoNewPiecesInCellOrderIsTheDueBomb) {
    SetBoard(
        "cd.d.d"
        "dcdcdc"
        "cdcdcd"
        "dcdcdc"
        "cdcdcd"
        "dcdcdc"
        "cdcdcd");
    Access::SetRespawnStep(*board, 48);  // the next two are the round's 49th and 50th
    // Both gaps are in the top row, so nothing falls and the new pieces land exactly in columns 2
    // and 4.
    Access::Refill(*board);
    EXPECT_EQ(PieceAt(2, 0)->GetAttribute(), PieceAttribute::None);
    EXPECT_EQ(PieceAt(4, 0)->GetAttribute(), PieceAttribute::Bomb);
    // The bomb restarts the count and shortens the next cycle from 50 to 48.
    EXPECT_EQ(board->GetRespawnStep(), 0);
    EXPECT_EQ(board->GetRespawnCycle(), 48);
}

}  // namespace
