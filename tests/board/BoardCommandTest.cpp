// The command layer: a source of play other than the pointer (keys, a gamepad) drives the board with the
// same words, and a drag belongs to the source that grabbed until its release.
#include <gtest/gtest.h>

#include <deque>

#include "BoardFixture.h"
#include "board/BoardControls.h"

namespace {

// Says one scripted command per frame in which the board asks, then nothing.
class ScriptedFeeder : public BoardControls::IFeeder {
public:
    ScriptedFeeder() { BoardControls::Add(this); }
    ~ScriptedFeeder() override { BoardControls::Remove(this); }
    BoardCommand Command(const Puzzle&) override {
        if (commands.empty()) return {};
        const BoardCommand c = commands.front();
        commands.pop_front();
        return c;
    }
    std::deque<BoardCommand> commands;
};

using BoardCommandTest = BoardTest;

TEST_F(BoardCommandTest, AKeyLikeFeederGrabsSlidesByPlacesAndReleases) {
    struct Case {
        const char* name;
        Slide::Axis axis;
        float places;
        Puzzle::Result result;
        const char* after;
    };
    const Case cases[] = {
        // Row 3 one place right makes "aaabef" and breaks; the explicit axis needs no pointer geometry.
        {"one place right", Slide::Axis::X, 1.0f, Puzzle::Result::Match,
         "cdcdcd dcdcdc cdcdcd aaabef cdcdcd dcdcdc cdcdcd"},
        {"one place left springs back", Slide::Axis::X, -1.0f, Puzzle::Result::NoMatch, RowReady},
        // Half a place is more than the 21 hundredths a short drag needs.
        {"half a place counts as one", Slide::Axis::X, 0.5f, Puzzle::Result::Match,
         "cdcdcd dcdcdc cdcdcd aaabef cdcdcd dcdcdc cdcdcd"},
        // Column 2 one place down lines up three c's in row 1.
        {"a column down", Slide::Axis::Y, 1.0f, Puzzle::Result::Match,
         "cdcdcd dcccdc cdddcd aacefa cdbdcd dcccdc cdddcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetBoard(RowReady);
        ScriptedFeeder keys;
        keys.commands = {BoardCommand::GrabCell(2, 3), BoardCommand::SlideBy(2, 3, c.axis, c.places * 0.5f),
                         BoardCommand::SlideBy(2, 3, c.axis, c.places)};
        keys.commands.push_back(BoardCommand::Release(keys.commands.back().point));
        Step(3);
        EXPECT_TRUE(board->IsTouching());
        EXPECT_EQ(board->GetSlide(), c.axis);
        Step();
        EXPECT_FALSE(board->IsTouching());
        const Puzzle::State want =
            c.result == Puzzle::Result::Match ? Puzzle::State::Break : Puzzle::State::Back;
        EXPECT_EQ(board->GetState(), want);
        EXPECT_EQ(Picture(), Rows(c.after));
        TearDown();
    }
    SetUp();
}

TEST_F(BoardCommandTest, ADragBelongsToTheSourceThatGrabbed) {
    SetBoard(RowReady);
    ScriptedFeeder keys;
    // The pointer is up over the board all along: its releases must not end the keys' drag.
    input.down = false;
    input.pointer = Screen(Centre(4, 4));
    const Vector3 to = BoardCommand::SlideBy(0, 3, Slide::Axis::X, 1.0f).point;
    keys.commands = {BoardCommand::GrabCell(0, 3), BoardCommand{}, BoardCommand::SlideTo(to, Slide::Axis::X),
                     BoardCommand::Release(to)};
    Step(3);
    EXPECT_TRUE(board->IsTouching()) << "a frame without a word leaves the drag waiting";
    Step();
    EXPECT_FALSE(board->IsTouching());
    EXPECT_EQ(board->GetState(), Puzzle::State::Break);

    // A grab that lands on no cell starts nothing, and the source owns nothing afterwards: the pointer's
    // press on a cell then starts a drag of its own.
    ASSERT_TRUE(StepUntilState(Puzzle::State::Playable));
    keys.commands = {BoardCommand::Grab(Vector3{40.0f, 40.0f, 0.0f})};
    Step();
    EXPECT_FALSE(board->IsTouching());
    PointerDown(Centre(1, 1));
    EXPECT_TRUE(board->IsTouching());
}

}  // namespace
