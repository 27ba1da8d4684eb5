// The program played by the bot, headless: the same seed gives the same trace byte for byte, another
// seed another game, and the trace holds what tools read from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {
namespace fs = std::filesystem;

class BotRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lb_botrun_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a bot-played board for `frames` frames and returns the trace.
    std::string Run(unsigned seed, int frames, const std::string& name) {
        const fs::path trace = dir / (name + ".jsonl");
        const std::string cmd = std::string(LB_PROGRAM) + " --headless --scene Board --bot --seed " +
                                std::to_string(seed) + " --frames " + std::to_string(frames) +
                                " --data-dir " + (dir / "data").string() + " --trace " + trace.string() +
                                " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(trace);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
};
}  // namespace

TEST_F(BotRun, SameSeedSameTraceAndAnotherSeedAnotherGame) {
    const int frames = 1500;
    const std::string a = Run(5, frames, "a");
    const std::string b = Run(5, frames, "b");
    const std::string c = Run(6, frames, "c");
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "two runs with seed 5 differ";
    EXPECT_NE(a, c);

    // Every line is an object with the frame first; the board was set up, slid and refilled, sounds were
    // played, and the run's end is the last line.
    std::istringstream lines(a);
    std::string line;
    int setups = 0, slides = 0, refills = 0, sounds = 0, reports = 0, lastFrame = -1;
    nlohmann::ordered_json last;
    while (std::getline(lines, line)) {
        last = nlohmann::ordered_json::parse(line);
        ASSERT_EQ(last.begin().key(), "frame") << line;
        ASSERT_GE(last["frame"].get<int>(), lastFrame) << "frames go forwards";
        lastFrame = last["frame"].get<int>();
        const std::string event = last["event"];
        if (event == "board") {
            ASSERT_EQ(last["cells"].size(), 42u);
            const std::string reason = last["reason"];
            setups += reason == "setup";
            slides += reason == "slide";
            refills += reason == "refill";
        }
        sounds += event == "se";
        reports += event == "report";
    }
    EXPECT_EQ(setups, 1);
    EXPECT_GT(slides, 3);
    EXPECT_GE(refills, slides);
    EXPECT_GT(sounds, 10);
    EXPECT_GT(reports, frames / 4);
    EXPECT_EQ(last["event"], "end");
    EXPECT_EQ(last["frames"], frames);
}

// The full-screen ad after a round takes every press; the bot closes it as a player would and then goes
// on to the next round instead of stalling on a result it cannot reach.
TEST_F(BotRun, ClosesAFullScreenAdAndPlaysOn) {
    const fs::path trace = dir / "ad.jsonl";
    const std::string cmd = std::string(LB_PROGRAM) +
                            " --headless --scene Game --bot --seed 5 --frames 12000" + " --data-dir " +
                            (dir / "data").string() + " --trace " + trace.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(trace);
    int shownAt = -1, closedAt = -1, gameLoadsAfterClose = 0;
    for (std::string line; std::getline(in, line);) {
        const auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_object()) continue;
        const std::string event = e.value("event", "");
        if (event == "ads" && e.value("placement", "") == "interstitial") {
            if (e.value("op", "") == "show" && e.value("result", false) && shownAt < 0) shownAt = e["frame"];
            if (e.value("sdkEvent", "") == "closed" && shownAt >= 0 && closedAt < 0) closedAt = e["frame"];
        }
        if (event == "scene" && e.value("name", "") == "Game" && closedAt >= 0) ++gameLoadsAfterClose;
    }
    ASSERT_GE(shownAt, 0) << "no full-screen ad was shown in this run";
    ASSERT_GE(closedAt, shownAt) << "the bot never closed the full-screen ad";
    EXPECT_GE(gameLoadsAfterClose, 1) << "the bot stalled on the result behind the ad";
}

// Headless with no frame limit, nothing else would end the run: the bot plays one round to its result,
// lets it be read, and ends the run normally.
TEST_F(BotRun, AHeadlessRunWithoutAFrameLimitEndsAfterTheFirstResult) {
    const fs::path trace = dir / "one.jsonl";
    const std::string cmd = "timeout 60 " + std::string(LB_PROGRAM) +
                            " --headless --scene Game --bot --seed 3" + " --data-dir " +
                            (dir / "data").string() + " --trace " + trace.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "the run did not end by itself: " << cmd;
    std::ifstream in(trace);
    int resultShownAt = -1, results = 0;
    nlohmann::json last;
    for (std::string line; std::getline(in, line);) {
        last = nlohmann::json::parse(line, nullptr, false);
        if (!last.is_object()) continue;
        if (last.value("event", "") == "result") ++results;
        if (last.value("event", "") == "view" && last.value("name", "") == "ResultView" &&
            last.value("shown", false))
            resultShownAt = last["frame"];
    }
    EXPECT_EQ(results, 1);
    ASSERT_GE(resultShownAt, 0) << "the result view was never shown";
    ASSERT_TRUE(last.is_object());
    EXPECT_EQ(last.value("event", ""), "end");
    EXPECT_GE(last.value("frames", 0), resultShownAt + 30) << "the run ended before the result could be read";
}
