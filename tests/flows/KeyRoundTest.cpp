// Rounds played without the pointer: the keyboard's arrows and Space, and a game controller's D-pad and
// A, through the same input script format. Each move is the bot's choice for the board the trace last
// showed, played by moving the cursor, holding the grab, sliding place by place and letting go. The
// trace must pass the board checks a pointer round passes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptedWalk.h"
#include "game/AutoPlayer.h"
#include "rules/Board.h"

namespace {

using flows::Json;
using flows::ScriptedWalk;

std::string Dir(const std::string& name) { return ::testing::TempDir() + "lb_keys_" + name; }

Board FromCells(const Json& cells) {
    Board board;
    for (int i = 0; i < Board::Size && i < static_cast<int>(cells.size()); ++i)
        if (cells[static_cast<size_t>(i)].is_array())
            board.Set(i, Board::Cell{cells[static_cast<size_t>(i)][0].get<int32_t>(),
                                     cells[static_cast<size_t>(i)][1].get<bool>()});
    return board;
}

bool SamePatterns(const Board& a, const Board& b) {
    for (int i = 0; i < Board::Size; ++i)
        if (a.At(i).pattern != b.At(i).pattern) return false;
    return true;
}

// The checks every round's trace must pass, whatever played it: each committed slide is one line of the
// board before it rotated by whole places and breaks something; every snapshot has all 42 cells and a
// refill leaves none empty; the score never falls. Returns the
// number of committed slides.
int CheckBoardTrace(const std::vector<Json>& lines) {
    int slides = 0;
    const Json* previous = nullptr;
    int score = 0;
    for (const Json& line : lines) {
        if (line.value("event", "") != "board") continue;
        EXPECT_EQ(line["cells"].size(), 42u);
        EXPECT_GE(line["score"].get<int>(), score);
        score = line["score"].get<int>();
        if (line["reason"] == "slide") {
            ++slides;
            EXPECT_NE(previous, nullptr);
            if (!previous) continue;
            const Board before = FromCells((*previous)["cells"]), after = FromCells(line["cells"]);
            bool found = false;
            for (Slide::Axis axis : {Slide::Axis::X, Slide::Axis::Y})
                for (int l = 0; l < (axis == Slide::Axis::X ? Board::Height : Board::Width); ++l)
                    for (int p = 1; p < (axis == Slide::Axis::X ? Board::Width : Board::Height); ++p)
                        found = found || SamePatterns(before.Apply(Slide{axis, l, p}), after);
            EXPECT_TRUE(found) << "frame " << line["frame"] << ": not one line rotated";
            bool broken = false;
            for (const Json& c : line["cells"]) broken = broken || (c.is_array() && c[3].get<bool>());
            EXPECT_TRUE(broken) << "frame " << line["frame"] << ": a slide that breaks nothing was kept";
        }
        // A refill leaves no cell without a piece.
        if (line["reason"] == "refill") {
            for (const Json& c : line["cells"]) EXPECT_TRUE(c.is_array()) << "frame " << line["frame"];
        }
        previous = &line;
    }
    return slides;
}

struct Device {
    const char* name;
    const char* grab;
    const char* left;
    const char* right;
    const char* up;
    const char* down;
};

class KeyRoundTest : public ::testing::TestWithParam<Device> {};

TEST_P(KeyRoundTest, MovesPlayedWithKeysAreCommittedLikeAFingersAndTheRoundEnds) {
    const Device& d = GetParam();
    ScriptedWalk walk(Dir(d.name), {"--scene", "Game", "--seed", "3"});
    int f = walk.WaitFor("game_state", {{"to", "Play"}}, 400);
    ASSERT_GT(f, 0);
    Json cells = walk.Trace("board", {{"reason", "setup"}}).back()["cells"];
    int x = 2, y = 3;  // the cursor starts in the middle
    constexpr int Moves = 4;
    int played = 0;
    for (int m = 0; m < Moves; ++m) {
        const AutoPlayer::Move move = AutoPlayer::FindMove(FromCells(cells));
        ASSERT_TRUE(move.found);
        const Slide& s = move.slide;
        // To the line: a cell of the row (X) or the column (Y); one key per two frames.
        const int tx = s.axis == Slide::Axis::Y ? s.line : x, ty = s.axis == Slide::Axis::X ? s.line : y;
        int at = f + 4;
        for (; x < tx; ++x, at += 2) walk.Key(at, d.right);
        for (; x > tx; --x, at += 2) walk.Key(at, d.left);
        for (; y < ty; ++y, at += 2) walk.Key(at, d.down);
        for (; y > ty; --y, at += 2) walk.Key(at, d.up);
        walk.PressKey(at, d.grab);
        at += 3;
        const char* forward = s.axis == Slide::Axis::X ? d.right : d.down;
        const char* back = s.axis == Slide::Axis::X ? d.left : d.up;
        for (int p = 0; p < std::abs(s.places); ++p, at += 3) walk.Key(at, s.places > 0 ? forward : back);
        walk.ReleaseKey(at + 2, d.grab);
        // The cursor rides with the grabbed block.
        if (s.axis == Slide::Axis::X) x = ((x + s.places) % Board::Width + Board::Width) % Board::Width;
        if (s.axis == Slide::Axis::Y) y = ((y + s.places) % Board::Height + Board::Height) % Board::Height;
        f = walk.WaitFor("report", {{"name", "OnFinishCombo"}}, 600);
        ASSERT_GT(f, 0) << "move " << m << " broke nothing";
        ++played;
        cells = walk.Trace("board").back()["cells"];
    }
    const int end = walk.WaitFor("result", Json::object(), flows::ResultWithinFrames);
    EXPECT_GT(walk.verified(), 0) << "the round's log replays to its result";
    ASSERT_GT(end, 0);
    ASSERT_EQ(walk.Finish(end + 5), 0) << walk.output();

    EXPECT_EQ(CheckBoardTrace(walk.Trace()), played) << "every move committed once, nothing else";
    const auto result = walk.Trace("result");
    ASSERT_EQ(result.size(), 1u);
    EXPECT_GT(result[0]["score"].get<int>(), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, KeyRoundTest,
                         ::testing::Values(Device{"Keyboard", "space", "left", "right", "up", "down"},
                                           Device{"Gamepad", "pad_a", "pad_left", "pad_right", "pad_up",
                                                  "pad_down"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyRoundTest, APointerRoundPassesTheSameChecks) {
    ScriptedWalk walk(Dir("Pointer"), {"--scene", "Game", "--seed", "3", "--bot"});
    const int end = walk.WaitFor("result", Json::object(), flows::ResultWithinFrames);
    ASSERT_GT(end, 0);
    ASSERT_EQ(walk.Finish(end + 5), 0) << walk.output();
    EXPECT_GT(CheckBoardTrace(walk.Trace()), 3);
}

}  // namespace
