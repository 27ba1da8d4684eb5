// Which boards a run deals: a window run without --seed deals new ones each time (players would otherwise
// meet the same boards every game), a headless run stays repeatable, and --seed always wins. The trace's
// "run" line names the seed, so any run can be replayed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Subprocess.h"

namespace fs = std::filesystem;

namespace {

// The seed named by the trace of one short run, or -1 when the run failed or wrote no "run" line.
int64_t SeedOfRun(const std::vector<std::string>& prefix, std::vector<std::string> options,
                  const std::string& tag) {
    const fs::path dir = fs::temp_directory_path() / ("lb-seed-" + std::to_string(::getpid()) + "-" + tag);
    fs::create_directories(dir);
    const std::string trace = (dir / "t.jsonl").string();
    std::vector<std::string> args = prefix;
    args.push_back(LB_PROGRAM);
    for (const char* o : {"--frames", "3", "--scene", "Board", "--mute"}) args.push_back(o);
    args.push_back("--data-dir");
    args.push_back((dir / "data").string());
    args.push_back("--trace");
    args.push_back(trace);
    args.insert(args.end(), options.begin(), options.end());
    if (sub::Run(args, (dir / "out.txt").string(), 60.0) != 0) return -1;
    for (const auto& line : sub::Lines(trace)) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_object() && e.value("event", "") == "run") return e.value("seed", int64_t{-1});
    }
    return -1;
}

}  // namespace

TEST(Seed, HeadlessRunsRepeatAndTheSeedOptionWins) {
    const int64_t a = SeedOfRun({}, {"--headless"}, "h1");
    const int64_t b = SeedOfRun({}, {"--headless"}, "h2");
    ASSERT_GE(a, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(SeedOfRun({}, {"--headless", "--seed", "4242"}, "h3"), 4242);
}

TEST(Seed, WindowRunsWithoutASeedDealNewBoards) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    // A display number of our own, so that window tests running beside this one do not race for :99.
    const std::vector<std::string> xvfb{"xvfb-run", "-a", "-n", std::to_string(500 + ::getpid() % 400)};
    const int64_t a = SeedOfRun(xvfb, {}, "w1");
    const int64_t b = SeedOfRun(xvfb, {}, "w2");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(SeedOfRun(xvfb, {"--seed", "7"}, "w3"), 7);
}
