// --fixed-step: a window run on the headless step (every frame 1/60 s) plays the same round as a headless
// run, line for line in the board's snapshots and reports. The web page's &fixed runs on the same path,
// which is how its trace is compared with the desktop's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Subprocess.h"

namespace fs = std::filesystem;

namespace {

// The board and report lines of one bot round of `frames` frames, without their frame-independent noise.
std::vector<std::string> GameLines(const std::vector<std::string>& prefix, const std::string& mode,
                                   const std::string& tag) {
    const fs::path dir = fs::temp_directory_path() / ("lb-fixed-" + std::to_string(::getpid()) + "-" + tag);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string trace = (dir / "t.jsonl").string();
    std::vector<std::string> args = prefix;
    args.push_back(LB_PROGRAM);
    for (const char* o : {"--scene", "Game", "--seed", "3", "--bot", "--frames", "420", "--mute", "--no-ads"})
        args.push_back(o);
    args.push_back(mode);
    args.push_back("--data-dir");
    args.push_back((dir / "data").string());
    args.push_back("--trace");
    args.push_back(trace);
    std::vector<std::string> out;
    if (sub::Run(args, (dir / "out.txt").string(), 120.0) != 0) return out;
    for (const auto& line : sub::Lines(trace)) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        const std::string event = e.is_object() ? e.value("event", "") : "";
        if (event == "board" || event == "report") out.push_back(line);
    }
    fs::remove_all(dir);
    return out;
}

TEST(FixedStep, AWindowRunRepeatsTheHeadlessRound) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::vector<std::string> headless = GameLines({}, "--headless", "h");
    ASSERT_GT(headless.size(), 100u);
    // A display number of our own, so that window tests running beside this one do not race for :99.
    const std::vector<std::string> xvfb{"xvfb-run", "-a", "-n", std::to_string(100 + ::getpid() % 400)};
    const std::vector<std::string> window = GameLines(xvfb, "--fixed-step", "w");
    ASSERT_EQ(window.size(), headless.size());
    for (size_t i = 0; i < headless.size(); ++i) ASSERT_EQ(window[i], headless[i]) << "line " << i;
}

}  // namespace
