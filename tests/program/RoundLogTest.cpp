// A round's log, from the command line: --verify replays it through the rules alone, a window round
// played by a person's hand at wall-clock pace replays to the same result, and --replay shows the same
// board and reports at any screen size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Subprocess.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

std::string Dir(const std::string& tag) {
    const fs::path dir =
        fs::temp_directory_path() / ("lb-roundlog-" + std::to_string(::getpid()) + "-" + tag);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string() + "/";
}

// A person's round at 450 x 800: presses on the board's cells, drags along a row or a column in uneven
// steps with stops on the way, long and short pauses between drags, some drags given up where they began.
std::string HumanScript() {
    uint32_t state = 0x9e3779b9u;
    auto draw = [&state](uint32_t n) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % n;
    };
    std::ostringstream s;
    s.precision(3);
    s << std::fixed;
    int frame = 260;  // just after the round's Go
    while (frame < 2300) {
        const float x = 68.755f + 62.5f * static_cast<float>(draw(6));
        const float y = 135.008f + 62.5f * static_cast<float>(draw(7));
        const bool row = draw(2) == 0;
        const float reach =
            62.5f * (static_cast<float>(draw(5)) - 2.0f) + static_cast<float>(draw(21)) - 10.0f;
        s << frame << " down " << x << ' ' << y << '\n';
        const int moves = 2 + static_cast<int>(draw(8));
        for (int i = 1; i <= moves; ++i) {
            frame += 1 + static_cast<int>(draw(4)) + (draw(6) == 0 ? 12 : 0);
            const float t = static_cast<float>(i) / static_cast<float>(moves);
            s << frame << " move " << (row ? x + reach * t : x) << ' ' << (row ? y : y + reach * t) << '\n';
        }
        frame += 1 + static_cast<int>(draw(3));
        s << frame << " up\n";
        frame += 15 + static_cast<int>(draw(60)) + (draw(5) == 0 ? 240 : 0);
    }
    return s.str();
}

// The board and report lines of a trace, as the rules wrote them.
std::vector<std::string> RuleLines(const std::string& trace) {
    std::vector<std::string> out;
    for (const std::string& line : sub::Lines(trace)) {
        Json j = Json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        const std::string event = j.value("event", "");
        if (event == "board" || event == "report") out.push_back(line);
    }
    return out;
}

struct Counted {
    int score = -1, bestCombo = 0, bombs = 0;
};
Counted FromTrace(const std::string& trace) {
    Counted c;
    for (const std::string& line : sub::Lines(trace)) {
        Json j = Json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        if (j.value("event", "") == "result") c.score = j.value("score", -1);
        if (j.value("name", "") == "OnUpdateCombo") c.bestCombo = std::max(c.bestCombo, j.value("combo", 0));
        if (j.value("name", "") == "OnFinishCombo") c.bombs += j.value("burst", 0);
    }
    return c;
}

Json Verify(const std::string& log, const std::string& out, int expectedCode = 0) {
    EXPECT_EQ(sub::Run({LB_PROGRAM, "--verify", log}, out, 60.0), expectedCode) << sub::Read(out);
    return Json::parse(sub::Read(out), nullptr, false);
}

TEST(RoundLogProgram, VerifyPrintsOneJsonLineOrExitsOneWithAReason) {
    const std::string dir = Dir("verify");
    ASSERT_EQ(
        sub::Run({LB_PROGRAM, "--headless", "--scene", "Game", "--bot", "--round-seed", "77", "--mute",
                  "--data-dir", dir + "data", "--round-log", dir + "bot.log", "--trace", dir + "bot.jsonl"},
                 dir + "bot.txt"),
        0)
        << sub::Read(dir + "bot.txt");
    const Json outcome = Verify(dir + "bot.log", dir + "v.txt");
    ASSERT_TRUE(outcome.is_object());
    EXPECT_EQ(outcome["seed"], 77);
    const Counted game = FromTrace(dir + "bot.jsonl");
    EXPECT_EQ(outcome["score"], game.score);
    EXPECT_EQ(outcome["bestCombo"], game.bestCombo);
    EXPECT_EQ(outcome["bombs"], game.bombs);
    EXPECT_GT(outcome["steps"].get<int>(), 1800);
    std::string line = sub::Read(dir + "v.txt");
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;

    std::ofstream(dir + "noise.log") << std::string(10 << 20, 'z');
    std::ofstream(dir + "rules.log") << "loopburst-round-log 1\nrules 99\nseed 3\n";
    std::ofstream(dir + "late.log") << "loopburst-round-log 1\nrules 1\nseed 3\n70000 grab 0 0\n";
    const struct {
        std::string file;
        const char* reason;
    } bad[] = {
        {dir + "missing.log", "no such file"},
        {dir + "noise.log", "larger than"},
        {dir + "rules.log", "rules version 99"},
        {dir + "late.log", "after the round ended"},
    };
    for (const auto& b : bad) {
        EXPECT_EQ(sub::Run({LB_PROGRAM, "--verify", b.file}, dir + "bad.txt", 60.0), 1) << b.file;
        const std::string said = sub::Read(dir + "bad.txt");
        EXPECT_NE(said.find(b.reason), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    fs::remove_all(dir);
}

TEST(RoundLogProgram, AWindowRoundPlayedByHandReplaysToItsResultAndShowsTheSameAtAnySize) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = Dir("window");
    std::ofstream(dir + "hand.txt") << HumanScript();
    // Real time: the window adds up its frames' durations and runs whole steps.
    const std::vector<std::string> window{"xvfb-run",
                                          "-a",
                                          "-n",
                                          std::to_string(100 + ::getpid() % 400),
                                          LB_PROGRAM,
                                          "--scene",
                                          "Game",
                                          "--seed",
                                          "9",
                                          "--size",
                                          "450x800",
                                          "--mute",
                                          "--no-ads",
                                          "--frames",
                                          "3000",
                                          "--input",
                                          dir + "hand.txt",
                                          "--data-dir",
                                          dir + "data",
                                          "--round-log",
                                          dir + "window.log",
                                          "--trace",
                                          dir + "window.jsonl"};
    ASSERT_EQ(sub::Run(window, dir + "window.txt", 240.0), 0) << sub::Read(dir + "window.txt");
    const Counted game = FromTrace(dir + "window.jsonl");
    ASSERT_GT(game.score, 0) << "the round reached its result";

    const Json outcome = Verify(dir + "window.log", dir + "v.txt");
    EXPECT_EQ(outcome["score"], game.score);
    EXPECT_EQ(outcome["bestCombo"], game.bestCombo);
    EXPECT_EQ(outcome["bombs"], game.bombs);
    const auto size = fs::file_size(dir + "window.log");
    RecordProperty("human_log_bytes", static_cast<int>(size));
    std::printf("a person's round: %d bytes of log, %d steps\n", static_cast<int>(size),
                outcome["steps"].get<int>());
    EXPECT_LT(size, 4096u);

    const std::vector<std::string> played = RuleLines(dir + "window.jsonl");
    for (const char* screen : {"450x800", "1125x2436"}) {
        const std::string trace = dir + "replay-" + screen + ".jsonl";
        ASSERT_EQ(sub::Run({LB_PROGRAM, "--headless", "--scene", "Game", "--mute", "--no-ads", "--size",
                            screen, "--replay", dir + "window.log", "--frames", "3000", "--data-dir",
                            dir + "replay-data", "--trace", trace},
                           dir + "replay.txt"),
                  0)
            << sub::Read(dir + "replay.txt");
        const std::vector<std::string> replayed = RuleLines(trace);
        ASSERT_EQ(replayed.size(), played.size()) << screen;
        for (size_t i = 0; i < played.size(); ++i)
            ASSERT_EQ(replayed[i], played[i]) << screen << " line " << i;
    }
    fs::remove_all(dir);
}

}  // namespace
