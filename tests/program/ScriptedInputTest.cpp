// Input scripts: parsing (good and bad lines), playing them into Input frame by frame, and the recorder
// writing what it saw in a form that parses back to the same events.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/objects/Engine.h"

namespace {
using Kind = ScriptedEvent::Kind;

TEST(InputScriptTest, ParsesEventsCommentsAndOrdersByFrame) {
    const std::string text =
        "# a tap and a drag\n"
        "\n"
        "3 down 100 200   # press\n"
        "  4 move 110.5 -20\n"
        "6 up\n"
        "2 key backspace\n"
        "8 down 1 2\n"
        "9 up 3 4\n"
        "10 text Kumi\n";
    std::vector<ScriptedEvent> ev;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, ev, error)) << error;
    ASSERT_EQ(ev.size(), 7u);
    EXPECT_EQ(ev[0], (ScriptedEvent{2, Kind::Key, false, {}, KeyCode::Backspace, ""}));
    EXPECT_EQ(ev[1], (ScriptedEvent{3, Kind::Down, true, {100, 200}, KeyCode::None, ""}));
    EXPECT_EQ(ev[2], (ScriptedEvent{4, Kind::Move, true, {110.5f, -20}, KeyCode::None, ""}));
    EXPECT_EQ(ev[3], (ScriptedEvent{6, Kind::Up, false, {}, KeyCode::None, ""}));
    EXPECT_EQ(ev[5], (ScriptedEvent{9, Kind::Up, true, {3, 4}, KeyCode::None, ""}));
    EXPECT_EQ(ev[6], (ScriptedEvent{10, Kind::Text, false, {}, KeyCode::None, "Kumi"}));
}

TEST(InputScriptTest, BadLinesNameTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* mention;
    } cases[] = {
        {"x down 1 2", "line 1: 'x' is not a frame number"},
        {"0 down 1 2", "line 1: '0'"},
        {"# ok\n5", "line 2: missing event"},
        {"5 down 1", "line 1: down needs X Y"},
        {"5 move 1 y", "line 1: move needs X Y"},
        {"5 down 1 2 3", "line 1: down needs X Y"},
        {"5 up 7", "line 1: up takes nothing or X Y"},
        {"5 key", "line 1: key needs"},
        {"5 key hyperspace", "unknown key 'hyperspace'"},
        {"5 jump", "unknown event 'jump'"},
        {"5 text", "line 1: text needs one word"},
        {"5 down 1 2\n5 up", "frame 5: the pointer goes down and up in the same frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ScriptedEvent> ev;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, ev, error));
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    }
}

// Input is reached through static calls, so the engine is reset on both sides of a test to keep
// one test's sources and pointer state from the next.
class ScriptPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

TEST_F(ScriptPlaybackTest, DrivesPointerAndKeysFrameByFrame) {
    std::vector<ScriptedEvent> ev;
    std::string error;
    ASSERT_TRUE(ParseInputScript("2 down 10 20\n3 move 15 25\n5 up\n5 key escape\n", ev, error));
    ScriptedInput script(ev);
    // Input is handed the address of the script, which therefore has to stay alive for as long as
    // frames are sampled.
    Input::AddSource(&script);
    // What a game would read in one frame. `down` and `up` are true only in the frame of the
    // change, while `held` lasts from the press until the frame before the release. The position
    // stays where it was last set, even after a release that names none.
    struct Expect {
        bool held, down, up;
        Vector3 pos;
        bool escape;
    } frames[] = {
        {false, false, false, {0, 0, 0}, false},    // 1
        {true, true, false, {10, 20, 0}, false},    // 2
        {true, false, false, {15, 25, 0}, false},   // 3
        {true, false, false, {15, 25, 0}, false},   // 4: held still
        {false, false, true, {15, 25, 0}, true},    // 5
        {false, false, false, {15, 25, 0}, false},  // 6: the key lasts one frame
    };
    for (int f = 1; f <= 6; ++f) {
        SCOPED_TRACE(f);
        // Sampling comes before the queries, since it moves Input on to frame f. Frames start at
        // 1, hence the f - 1 in the table.
        Input::Sample(f);
        const Expect& e = frames[f - 1];
        EXPECT_EQ(Input::GetMouseButton(0), e.held);
        EXPECT_EQ(Input::GetMouseButtonDown(0), e.down);
        EXPECT_EQ(Input::GetMouseButtonUp(0), e.up);
        EXPECT_EQ(Input::mousePosition(), e.pos);
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Escape), e.escape);
    }
    // The last event is at frame 5, so the script has nothing left to play after frame 6.
    EXPECT_TRUE(script.finished());
}

TEST_F(ScriptPlaybackTest, RecorderWritesAScriptThatReplaysTheSameInput) {
    // Covers each kind of event, a fractional coordinate that must survive being written and read,
    // and a release both with and without a position.
    const std::string original =
        "2 down 10.25 20\n3 move 15 25\n4 key return\n6 up 16 26\n8 down 1 2\n9 up\n";
    std::vector<ScriptedEvent> ev;
    std::string error;
    ASSERT_TRUE(ParseInputScript(original, ev, error));
    ScriptedInput script(ev);
    InputRecorder recorder;
    std::string path = ::testing::TempDir() + "lb_record_test.txt";
    ASSERT_TRUE(recorder.Open(path));
    // The recorder is a source as well, added after the script whose input it is to write down.
    Input::AddSource(&script);
    Input::AddSource(&recorder);
    // One frame more than the last event needs, so the release at frame 9 is sampled too.
    for (int f = 1; f <= 10; ++f) Input::Sample(f);
    // The file is closed before it is read back, so that the recording is complete on disk.
    recorder.Close();

    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<ScriptedEvent> recorded;
    ASSERT_TRUE(ParseInputScript(ss.str(), recorded, error)) << error;
    // The parsed events are compared and not the text, so the recorder is free to space or format
    // its lines differently.
    EXPECT_EQ(recorded, ev);
    std::remove(path.c_str());
}
}  // namespace
