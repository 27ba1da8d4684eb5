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

// A player's finger stacked before the bot, as the window's input is: it writes the pointer only when it
// changes, as SdlInput does.
class PlayerFinger : public IInputSource {
public:
    void Press(Vector3 p) { Set(true, p); }
    void Move(Vector3 p) { Set(_down, p); }
    void Release() { Set(false, _at); }
    void Sample(int, InputState& state) override {
        if (!_changed) return;
        state.pointerDown = _down;
        state.pointer = _at;
        _changed = false;
    }

private:
    void Set(bool down, Vector3 p) {
        _down = down;
        _at = p;
        _changed = true;
    }
    bool _down = false;
    bool _changed = false;
    Vector3 _at{};
};

class AutoPlayerBesideAPlayerTest : public AutoPlayerTest {
protected:
    void SetUp() override {
        AutoPlayerTest::SetUp();
        Input::RemoveSource(bot.get());
        Input::AddSource(&finger);
        Input::AddSource(bot.get());
        SetBoard(Stuck);  // the bot's own drags spring back
    }
    PlayerFinger finger;
};

TEST_F(AutoPlayerBesideAPlayerTest, APlayersPressGoesThroughWhileHeldAndTheBotPlaysOnAfter) {
    // In the middle of one of the bot's drags, the player presses elsewhere, drags and lets go.
    ASSERT_TRUE(StepUntil([] { return Input::GetMouseButton(0); }));
    const int drags = bot->GetDragCount();
    const Vector3 at{120.0f, 300.0f, 0.0f}, to{160.0f, 300.0f, 0.0f};
    finger.Press(at);
    Step();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), at);
    for (int i = 0; i < 30; ++i) {  // held still for half a second: still the player's
        Step();
        ASSERT_TRUE(Input::GetMouseButton(0)) << "frame " << i;
        ASSERT_EQ(Input::mousePosition(), at) << "frame " << i;
    }
    finger.Move(to);
    Step();
    EXPECT_EQ(Input::mousePosition(), to);
    finger.Release();
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), to);
    EXPECT_EQ(bot->GetDragCount(), drags) << "no drag of the bot's began under the player's";
    // Then the bot goes on with drags of its own.
    ASSERT_TRUE(StepUntil([&] { return bot->GetDragCount() > drags && Input::GetMouseButton(0); }));
}

TEST_F(AutoPlayerBesideAPlayerTest, APointerOnlyMovingTakesNothingFromTheBot) {
    ASSERT_TRUE(StepUntil([] { return Input::GetMouseButton(0); }));
    const int drags = bot->GetDragCount();
    // Hovering over the window through the bot's drag: the drag goes on to its release, at the bot's
    // points, and the line springs back as after any drag of its own.
    int held = 0;
    for (; held < 120 && Input::GetMouseButton(0); ++held) {
        const Vector3 hover{10.0f + static_cast<float>(held), 20.0f, 0.0f};
        finger.Move(hover);
        Step();
        if (Input::GetMouseButton(0)) {
            ASSERT_NE(Input::mousePosition(), hover) << "frame " << held;
        }
    }
    EXPECT_GE(held, 2);
    ASSERT_TRUE(StepUntil([] { return Board()->GetState() == Puzzle::State::Back; }));
    EXPECT_EQ(bot->GetDragCount(), drags);
}
