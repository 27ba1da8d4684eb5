// The trace decorator: every report reaches the real listener unchanged and in order, and the trace gets
// one line per report with its arguments, plus the cell snapshots at the points tools rely on.
#include <gtest/gtest.h>

#include <sstream>

#include "PlayFixture.h"
#include "game/PuzzleTrace.h"

namespace {
class Recorder : public Puzzle::IListener {
public:
    bool active = true;
    std::vector<std::string> calls;
    bool IsActive() override {
        calls.push_back("IsActive");
        return active;
    }
    void OnUpdateTime(float t, float m) override { Add("OnUpdateTime", t, m); }
    void OnChangeTimeScale(float s) override { Add("OnChangeTimeScale", s); }
    void OnUpdateScore(int32_t s, int32_t p, Vector3 v) override {
        Add("OnUpdateScore", s, p, v.x, v.y, v.z);
    }
    void OnUpdateCombo(int32_t c) override { Add("OnUpdateCombo", c); }
    void OnFinishCombo(int32_t c, int32_t b, float bonus) override { Add("OnFinishCombo", c, b, bonus); }

private:
    template <typename... A>
    void Add(const char* name, A... args) {
        std::ostringstream s;
        s << name;
        ((s << ' ' << args), ...);
        calls.push_back(s.str());
    }
};
}  // namespace

TEST(PuzzleTrace, ForwardsEveryReportInOrderAndTracesEachWithItsArguments) {
    Trace::SetCapture(true);
    Recorder inner;
    PuzzleTrace trace(&inner, nullptr);
    inner.active = false;
    EXPECT_FALSE(trace.IsActive());
    trace.OnUpdateTime(12.5f, 30.0f);
    trace.OnChangeTimeScale(1.25f);
    trace.OnUpdateScore(120, 10, Vector3{-0.5f, 2.0f, -0.5f});
    trace.OnUpdateCombo(2);
    trace.OnFinishCombo(3, 2, 3.5f);

    EXPECT_EQ(inner.calls,
              (std::vector<std::string>{"IsActive", "OnUpdateTime 12.5 30", "OnChangeTimeScale 1.25",
                                        "OnUpdateScore 120 10 -0.5 2 -0.5", "OnUpdateCombo 2",
                                        "OnFinishCombo 3 2 3.5"}));
    const std::vector<nlohmann::json> lines = TraceLines();
    ASSERT_EQ(lines.size(), 5u) << "the question IsActive writes no line";
    const char* expected[] = {
        R"({"name":"OnUpdateTime","time":12.5,"timeMax":30.0})",
        R"({"name":"OnChangeTimeScale","timeScale":1.25})",
        R"({"name":"OnUpdateScore","score":120,"point":10,"position":[-0.5,2.0,-0.5]})",
        R"({"name":"OnUpdateCombo","combo":2})",
        R"({"name":"OnFinishCombo","combo":3,"burst":2,"bonus":3.5})",
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        nlohmann::json fields = lines[i];
        EXPECT_EQ(fields["event"], "report");
        fields.erase("event");
        fields.erase("frame");
        EXPECT_EQ(fields, nlohmann::json::parse(expected[i])) << i;
    }
    Trace::SetCapture(false);
}

using PuzzleTraceScene = BoardSceneTest;

TEST_F(PuzzleTraceScene, SnapshotsFollowSetupTheCommittedSlideAndEveryRefill) {
    SetBoard(Row1);
    // One whole chain, from the bot's slide to the end of the combo.
    ASSERT_TRUE(StepUntil([] {
        return !TraceLines("report").empty() && TraceLines("report").back()["name"] == "OnFinishCombo";
    }));

    std::vector<std::string> sequence;  // snapshots and the combo reports around them
    for (const nlohmann::json& j : TraceLines()) {
        if (j["event"] == "board") {
            sequence.push_back(j["reason"].get<std::string>());
            EXPECT_EQ(j["cells"].size(), 42u);
        } else if (j["event"] == "report" && (j["name"] == "OnUpdateCombo" || j["name"] == "OnFinishCombo")) {
            sequence.push_back(j["name"].get<std::string>() + " " + std::to_string(j["combo"].get<int>()));
        }
    }
    ASSERT_GE(sequence.size(), 5u);
    EXPECT_EQ(sequence[0], "setup");
    EXPECT_EQ(sequence[1], "OnUpdateCombo 1");
    EXPECT_EQ(sequence[2], "slide");
    // Every later wave and the chain's end come right after a refill, each followed by its snapshot.
    for (size_t i = 3; i + 1 < sequence.size(); i += 2) {
        EXPECT_NE(sequence[i].rfind("On", 0), std::string::npos) << sequence[i];
        EXPECT_EQ(sequence[i + 1], "refill");
    }
    EXPECT_EQ(sequence[sequence.size() - 2].rfind("OnFinishCombo", 0), 0u);

    // After the last refill every cell holds an active, unbroken piece again, and the line reads back as
    // the board on screen.
    const nlohmann::json last = TraceLines("board").back();
    const std::optional<::Board> read = PuzzleTrace::ReadBoard(last);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ToText(), Board()->GetBoard().ToText());
    for (const nlohmann::json& cell : last["cells"]) {
        EXPECT_TRUE(cell[2].get<bool>());
        EXPECT_FALSE(cell[3].get<bool>());
    }
}

TEST(PuzzleTrace, ReadsABoardLineBackAndRefusesOneWithoutABoard) {
    nlohmann::json line = nlohmann::json::parse(R"({"event":"board","cells":[]})");
    for (int i = 0; i < 42; ++i)
        line["cells"].push_back(nlohmann::json::array({i % 6, i == 7, i != 8, false}));
    const std::optional<::Board> board = PuzzleTrace::ReadBoard(line);
    ASSERT_TRUE(board);
    // Cell 7 is a bomb, cell 8 has no active piece.
    EXPECT_EQ(board->ToText(), "abcdef\naB.def\nabcdef\nabcdef\nabcdef\nabcdef\nabcdef");

    const char* bad[] = {R"({"event":"board"})", R"({"cells":[[0,false,true,false]]})", R"({"cells":"abc"})"};
    for (const char* b : bad) EXPECT_FALSE(PuzzleTrace::ReadBoard(nlohmann::json::parse(b))) << b;
}
