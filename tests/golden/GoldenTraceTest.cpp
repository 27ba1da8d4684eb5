// Seeded runs write the same trace byte for byte as the stored ones: a refactor or a speed-up that keeps
// the game's behaviour keeps these files. A change that is meant to alter what the game does regenerates
// them on purpose: LB_UPDATE_GOLDEN=1 build/test_golden, and the diff goes into the same commit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../program/Subprocess.h"
#include "support/TempDir.h"

namespace {

struct GoldenRun {
    const char* name;  // file under tests/golden/data/
    std::vector<std::string> options;
    const char* input;  // an --input script, or nullptr
};

// The "run" line names the asset folder of this checkout; everything after it is the game's own doing.
std::string WithoutRunLine(const std::string& trace) {
    if (trace.rfind("{\"frame\":0,\"event\":\"run\"", 0) != 0) return trace;
    const auto eol = trace.find('\n');
    return eol == std::string::npos ? std::string() : trace.substr(eol + 1);
}

// The first differing line, numbered from 1, with both texts: enough to start reading a failure.
std::string FirstDifference(const std::string& want, const std::string& got) {
    size_t a = 0, b = 0;
    for (int line = 2;; ++line) {
        const size_t ea = want.find('\n', a), eb = got.find('\n', b);
        const std::string la = want.substr(a, ea - a), lb = got.substr(b, eb - b);
        if (la != lb) return "line " + std::to_string(line) + "\n  stored: " + la + "\n  now:    " + lb;
        if (ea == std::string::npos || eb == std::string::npos) return "length differs";
        a = ea + 1;
        b = eb + 1;
    }
}

class GoldenTrace : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenTrace, SeededRunWritesTheStoredTrace) {
    const GoldenRun& run = GetParam();
    const std::string dir = MakeTempDir("lb-golden-");
    ASSERT_FALSE(dir.empty());
    std::vector<std::string> args{LB_PROGRAM,    "--headless", "--data-dir",
                                  dir + "/data", "--trace",    dir + "/trace.jsonl"};
    args.insert(args.end(), run.options.begin(), run.options.end());
    if (run.input) {
        std::ofstream(dir + "/input.txt") << run.input;
        args.push_back("--input");
        args.push_back(dir + "/input.txt");
    }
    ASSERT_EQ(sub::Run(args, dir + "/out.txt"), 0) << sub::Read(dir + "/out.txt");
    const std::string got = WithoutRunLine(sub::Read(dir + "/trace.jsonl"));
    const std::string stored = std::string(LB_SOURCE_DIR) + "/tests/golden/data/" + run.name;
    if (const char* update = std::getenv("LB_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(stored, std::ios::binary) << got;
    }
    const std::string want = sub::Read(stored);
    ASSERT_FALSE(want.empty()) << "no stored trace at " << stored;
    EXPECT_TRUE(got == want) << FirstDifference(want, got);
    RemoveTempDir(dir);
}

// A click on the logo after its first second skips to the title; the title's arrival and a few seconds
// of its idle animation follow.
constexpr const char* LogoToTitle =
    "70 down 225 400\n"
    "72 up\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, GoldenTrace,
    ::testing::Values(
        GoldenRun{"bot-round-seed3.jsonl", {"--scene", "Game", "--seed", "3", "--bot"}, nullptr},
        GoldenRun{"bot-round-seed11.jsonl", {"--scene", "Game", "--seed", "11", "--bot"}, nullptr},
        GoldenRun{"startup-to-title.jsonl", {"--seed", "5", "--frames", "400"}, LogoToTitle}),
    [](const auto& info) {
        std::string n = info.param.name;
        n = n.substr(0, n.find('.'));
        for (char& c : n)
            if (c == '-') c = '_';
        return n;
    });

}  // namespace
