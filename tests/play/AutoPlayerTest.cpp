// The bot: which slide it picks, and that it plays it and presses buttons through the pointer like a
// person would.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "game/PuzzleTrace.h"
#include "services/SimpleTouchManager.h"

TEST(AutoPlayerMove, PicksTheSlideThatBreaksMostAsTheShorterDrag) {
    struct Case {
        const char* name;
        const char* picture;
        bool found;
        Puzzle::Slide axis;
        int32_t line;  // row for X, column for Y
        int32_t places;
        int32_t matched;
    };
    const Case cases[] = {
        {"nothing breaks", Stuck, false, Puzzle::Slide::None, 0, 0, 0},
        {"row right", Row1, true, Puzzle::Slide::X, 1, 2, 4},
        // Six places down is the same rotation as one place up, and the shorter drag.
        {"column up", Column2, true, Puzzle::Slide::Y, 2, -1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<::Board> board = ::Board::FromText(c.picture);
        ASSERT_TRUE(board);
        const AutoPlayer::Move m = AutoPlayer::FindMove(*board);
        EXPECT_EQ(m.found, c.found);
        if (!c.found) continue;
        EXPECT_EQ(m.slide, (Slide{c.axis, c.line, c.places})) << m.slide.ToText();
        EXPECT_EQ(m.matched, c.matched);
    }
}

using AutoPlayerTest = BoardSceneTest;

TEST_F(AutoPlayerTest, PlaysTheBestSlideThroughThePointerAndTheBoardCommitsIt) {
    SetBoard(Row1);
    ASSERT_TRUE(StepUntil(
        [] { return !TraceLines("board").empty() && TraceLines("board").back()["reason"] == "slide"; }));

    const nlohmann::json snap = TraceLines("board").back();
    // Row 1 moved two places right; column 0's four a's are the only cells breaking.
    const std::optional<::Board> committed = PuzzleTrace::ReadBoard(snap);
    ASSERT_TRUE(committed);
    EXPECT_EQ(committed->ToText(),
              ::Board::FromText("abcdef abcdef afabcd abcdef cdefab efabcd abcdef")->ToText());
    std::string broken;
    for (int i = 0; i < PuzzleConst::CellNum; ++i) {
        if (i > 0 && i % PuzzleConst::CellX == 0) broken += ' ';
        broken += snap["cells"][i][3].get<bool>() ? '*' : '-';
    }
    EXPECT_EQ(broken, "*----- *----- *----- *----- ------ ------ ------");
    EXPECT_EQ(bot->GetDragCount(), 1);
    EXPECT_EQ(bot->GetMatchingDragCount(), 1);
    EXPECT_EQ(Board()->GetState(), Puzzle::State::Break);
}

TEST_F(AutoPlayerTest, WithNothingToBreakItDragsAtRandomAndTheLineSpringsBack) {
    SetBoard(Stuck);
    const std::string before = Picture();
    ASSERT_TRUE(
        StepUntil([this] { return bot->GetDragCount() == 1 && Board()->GetState() == Puzzle::State::Back; }));
    ASSERT_TRUE(StepUntil([] { return Board()->GetState() == Puzzle::State::Playable; }));
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(bot->GetMatchingDragCount(), 0);
    EXPECT_TRUE(TraceLines("board").size() == 1u) << "only the setup snapshot: nothing was committed";
}

TEST_F(AutoPlayerTest, RequestedClicksComeFirstAndReachTheTouchManagerAtTheirPoint) {
    // A stuck board keeps the bot's own drags harmless while the clicks are served.
    SetBoard(Stuck);
    bot->RequestClick(Vector3{100.0f, 700.0f, 0.0f}, 0.0f);
    bot->RequestClick(Vector3{300.0f, 40.0f, 0.0f}, 0.2f);
    std::vector<Vector3> presses;
    int releases = 0;
    StepUntil([&] {
        SimpleTouchManager* touch = SimpleTouchManager::Instance();
        if (touch->IsTrigger()) presses.push_back(touch->GetPosition());
        if (touch->IsRelease()) ++releases;
        return bot->GetClickCount() == 2 && !touch->IsPush();
    });
    ASSERT_GE(presses.size(), 2u);
    EXPECT_EQ(presses[0], (Vector3{100.0f, 700.0f, 0.0f}));
    EXPECT_EQ(presses[1], (Vector3{300.0f, 40.0f, 0.0f}));
    EXPECT_EQ(releases, 2);
}
