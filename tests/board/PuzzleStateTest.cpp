// The board's states over whole frames: chains of waves, the spring-back, opening and closing the round,
// the clean-up list and seeding.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "pieces/PieceLook.h"

namespace {

using State = Puzzle::State;

// Row 3 slid one place right breaks "aaa"; then the 'b' above (0,3) falls onto the two below it.
constexpr const char* ChainReady =
    "cdcdcd"
    "dcdcdc"
    "bdcdcd"
    "aabefa"
    "bdcdcd"
    "bcdcdc"
    "cdcdcd";

TEST_F(BoardTest, AChainCountsOneComboStepPerWaveAndStopsTheClockUntilItEnds) {
    SetBoard(ChainReady);
    // New pieces: e, f, a in the first refill (row 0, columns 0-2), then b, a, f down column 0.
    draws = {4, 5, 0, 1, 0, 5};
    Access::SetTime(*board, 20.0f);  // room for the bonus below the cap
    const Vector3 from = Centre(0, 3) + Vector3{0.1f, 0.0f, 0.0f};
    PointerDown(from);
    for (int i = 1; i <= 6; ++i) PointerDown(from + Vector3{0.175f * static_cast<float>(i), 0.0f, 0.0f});
    listener.Clear();
    PointerUp(from + Vector3{1.05f, 0.0f, 0.0f});
    const float timeAtRelease = board->GetTime();

    std::vector<State> states;
    ASSERT_TRUE(StepUntil([&] {
        if (states.empty() || states.back() != board->GetState()) states.push_back(board->GetState());
        return board->GetState() == State::Playable;
    }));
    EXPECT_EQ(states, (std::vector<State>{State::Break, State::Playable}));
    // Release: time, the first wave (combo 0), combo 1; the fall: the second wave (combo 1), combo 2; end.
    ASSERT_EQ(listener.Kinds(), "TSSSCSSSCF");
    std::vector<int> points;
    for (const auto& r : listener.Of('S')) points.push_back(static_cast<int>(r.b));
    EXPECT_EQ(points, (std::vector<int>{10, 10, 10, 20, 20, 20}));
    const auto combos = listener.Of('C');
    ASSERT_EQ(combos.size(), 2u);
    EXPECT_EQ(combos[0].a, 1.0f);
    EXPECT_EQ(combos[1].a, 2.0f);
    const auto finish = listener.reports.back();
    EXPECT_EQ(finish.a, 2.0f);
    EXPECT_EQ(finish.b, 0.0f);
    EXPECT_FLOAT_EQ(finish.c, 1.0f);
    EXPECT_FLOAT_EQ(board->GetTime(), timeAtRelease + 1.0f) << "no clock during Break, then the bonus";
    EXPECT_EQ(board->GetScore(), 90);
    EXPECT_EQ(board->GetCombo(), 0);
    EXPECT_EQ(Picture(), Rows("bfadcd"
                              "adccdc"
                              "fcddcd"
                              "edcbef"
                              "cdcdcd"
                              "dcdcdc"
                              "cdcdcd"));
    EXPECT_EQ(board->GetRespawnStep(), 6);

    // The next clock step reports the new time.
    listener.Clear();
    Step();
    ASSERT_EQ(listener.Kinds(), "T");
    EXPECT_FLOAT_EQ(listener.reports[0].a, timeAtRelease + 1.0f - Dt);
}

TEST_F(BoardTest, ABoardInBreakCountsTwoGroupsFoundTogetherAsOneStep) {
    SetBoard(
        "bbbdcd"
        "dcdcdc"
        "cdcdcd"
        "dcdcdc"
        "cdcdcd"
        "dcdcdc"
        "cdeeed");
    Access::SetState(*board, State::Break);
    Step();
    ASSERT_EQ(listener.Kinds(), "SSSSSSC");
    EXPECT_EQ(listener.reports.back().a, 1.0f);
}

TEST_F(BoardTest, TheRefillComesAtTheRoundsOwnTimingWhateverThePiecesOnScreenDo) {
    // The round waits for its own piece timings: a glide of 0.2 s, a flash of 0.4 s and 0.2 s before the
    // broken pieces go. A piece kept busy on screen holds nothing up.
    auto framesToRefill = [&](bool busyPiece) {
        SetBoard(RowReady);
        SlideRow3Right();
        EXPECT_EQ(board->GetState(), State::Break);
        if (busyPiece) PieceAt(5, 6)->DoStart(1.0f);
        int frames = 0;
        while (PieceAt(0, 3)->IsBroken() && frames < 600) {
            Step();
            ++frames;
        }
        return frames;
    };
    const int plain = framesToRefill(false);
    EXPECT_GE(plain, 48);
    EXPECT_LE(plain, 52);
    EXPECT_EQ(framesToRefill(true), plain);
}

TEST_F(BoardTest, ASpringBackGoesOnWhenTheTimeRunsOutDuringIt) {
    SetBoard(Calm);
    const Vector3 from = Centre(2, 2) + Vector3{0.1f, 0.0f, 0.0f};
    Drag(from, from + Vector3{2.2f, 0.0f, 0.0f});  // two places: the row looks as before
    ASSERT_EQ(board->GetState(), State::Back);
    Access::SetTime(*board, 0.05f);
    listener.Clear();
    ASSERT_TRUE(StepUntilState(State::Playable, 1.0f));
    ASSERT_FALSE(listener.Of('T').empty());
    EXPECT_EQ(listener.reports.back().a, 0.0f);
    for (int x = 0; x < PuzzleConst::CellX; ++x)
        EXPECT_EQ(PieceAt(x, 2)->transform()->localPosition(), Centre(x, 2)) << x;
    // With no time left the board looks at no touch.
    PointerDown(Centre(2, 2));
    EXPECT_FALSE(board->IsTouching());
}

TEST_F(BoardTest, ColumnsEnterAndLeaveFromLeftToRightATenthOfASecondApart) {
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "PlayFinish" : "PlayStart");
        if (finish) {
            ASSERT_TRUE(
                StepUntil([&] { return PieceAt(5, 6)->transform()->localPosition() == Centre(5, 6); }));
            board->PlayFinish();
            EXPECT_EQ(board->GetState(), State::Idle);
        } else {
            board->PlayStart();
            EXPECT_EQ(board->GetState(), State::Playable);
        }
        // When each column's pieces go idle, that is, when their tweens begin.
        float idleAt[PuzzleConst::CellX][PuzzleConst::CellY] = {};
        const float start = Time::time();
        for (int frame = 0; frame < 60; ++frame) {
            Step();
            for (int x = 0; x < PuzzleConst::CellX; ++x)
                for (int y = 0; y < PuzzleConst::CellY; ++y)
                    if (idleAt[x][y] == 0.0f && PieceAt(x, y)->IsIdle()) idleAt[x][y] = Time::time() - start;
        }
        for (int x = 0; x < PuzzleConst::CellX; ++x) {
            const float delay = 0.1f * static_cast<float>(x);
            EXPECT_GE(idleAt[x][0], delay) << "column " << x;
            EXPECT_LE(idleAt[x][0], delay + 2.0f * Dt + 1e-4f) << "column " << x;
            for (int y = 1; y < PuzzleConst::CellY; ++y)
                EXPECT_EQ(idleAt[x][y], idleAt[x][0]) << x << "," << y;
        }
    }
    Step(60);
    for (int i = 0; i < PuzzleConst::CellNum; ++i) {
        const PuzzleCell* cell = Access::Cell(*board, i);
        EXPECT_EQ(cell->Piece()->transform()->localPosition(),
                  (cell->GetOffset() + PieceLook::OutsidePosition));
    }
}

TEST_F(BoardTest, ARoundThatEndsMidFlashStopsTheBreaksAndSendsEveryPieceOff) {
    SetBoard(RowReady);
    SlideRow3Right();
    ASSERT_TRUE(StepUntil([&] { return PieceAt(0, 3)->GetAction() == PuzzlePiece::Action::Break; }));
    Step(3);  // flashing
    board->PlayFinish();
    Step(90);
    EXPECT_EQ(board->GetState(), State::Idle);
    for (int x = 0; x < 3; ++x) {
        EXPECT_FALSE(PieceAt(x, 3)->GetView()->IsExploded()) << "the flash was stopped, so no burst: " << x;
        EXPECT_TRUE(PieceAt(x, 3)->IsActive()) << x;
    }
    EXPECT_EQ(board->GetUnusedPieceCount(), 0) << "no refill after the round";
    for (int i = 0; i < PuzzleConst::CellNum; ++i) {
        const PuzzleCell* cell = Access::Cell(*board, i);
        EXPECT_EQ(cell->Piece()->transform()->localPosition(),
                  (cell->GetOffset() + PieceLook::OutsidePosition))
            << i;
    }
}

TEST_F(BoardTest, PiecesOffTheBoardGoBackToThePoolOnceTheirFragmentsAreGoneEvenAfterTheRound) {
    SetBoard(RowReady);
    SlideRow3Right();
    std::vector<PuzzlePiece*> broken = {PieceAt(0, 3), PieceAt(1, 3), PieceAt(2, 3)};
    ASSERT_TRUE(StepUntil([&] { return board->GetUnusedPieceCount() == 3; }));
    board->PlayFinish();
    // 0.40000004 s of clean-up: 24 frames still count down, the 25th (the refill frame was the first)
    // returns.
    for (int frame = 2; frame <= 24; ++frame) {
        Step();
        ASSERT_EQ(board->GetUnusedPieceCount(), 3) << "frame " << frame;
        for (PuzzlePiece* p : broken) ASSERT_TRUE(p->gameObject()->activeSelf());
    }
    Step();
    EXPECT_EQ(board->GetUnusedPieceCount(), 0);
    for (PuzzlePiece* p : broken) EXPECT_FALSE(p->gameObject()->activeSelf()) << "handed back to the pool";
    // The pieces on the board still animate after the round: the closing fly-out carries them off.
    Step(60);
    EXPECT_EQ(PieceAt(3, 3)->transform()->localPosition(), (Centre(3, 3) + PieceLook::OutsidePosition));
}

TEST_F(BoardTest, TheRoundsSeedAloneLaysTheBoard) {
    // Whatever the rest of the game has drawn from its own random source.
    auto lay = [&](uint32_t seed, uint32_t elsewhere) {
        Random::InitState(elsewhere);
        Random::Range(0, 100);
        Puzzle* fresh = CreatePuzzleBoard();
        fresh->SetRoundSeed(seed);
        fresh->Initialize(&listener);
        std::string patterns;
        for (int i = 0; i < PuzzleConst::CellNum; ++i)
            patterns += static_cast<char>('a' + fresh->PeekPiece(i)->GetPattern());
        std::string dealt = Round(seed).Cells().ToText();
        std::erase(dealt, '\n');
        EXPECT_EQ(patterns, dealt) << "the pieces show the round's deal";
        return patterns;
    };
    EXPECT_EQ(lay(2024, 1), lay(2024, 99));
    EXPECT_NE(lay(2024, 1), lay(2025, 1));
}

}  // namespace
