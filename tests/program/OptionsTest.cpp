// The command line: good lines set the fields they name, bad ones are refused with a message that says
// what is wrong.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/io/ProgramOptions.h"

namespace {
using Args = std::vector<std::string>;

// The arguments as they were typed, for a failure's message.
std::string Line(const Args& args) {
    // Each argument is followed by a space, so an empty one still shows: {"--input", ""} becomes
    // "--input" with two spaces after it.
    std::string line;
    for (const auto& a : args) line += a + " ";
    return line;
}

// Parse takes the arguments without the program's name. The default of 0 frames means that no
// --frames was given, since the bad lines below show that "--frames 0" itself is refused.
TEST(ProgramOptionsTest, DefaultsWithNoArguments) {
    ProgramOptions o;
    std::string error;
    ASSERT_TRUE(ProgramOptions::Parse(Args{}, o, error));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.width, 450);
    EXPECT_EQ(o.height, 800);
    // The seed and the safe area are optionals so that "not given" differs from a real value:
    // --seed 0 is accepted as a seed of its own.
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.safeArea.has_value());
    EXPECT_TRUE(o.screenshots.empty());
}

TEST(ProgramOptionsTest, GoodCommandLines) {
    struct Case {
        Args args;
        std::function<bool(const ProgramOptions&)> check;
    } cases[] = {
        {{"--headless", "--frames", "120"}, [](auto& o) { return o.headless && o.frames == 120; }},
        {{"--frames=5"}, [](auto& o) { return o.frames == 5; }},
        {{"--seed", "0"}, [](auto& o) { return o.seed == 0u; }},
        {{"--seed", "4294967295"}, [](auto& o) { return o.seed == 4294967295u; }},
        {{"--input", "in.txt", "--record", "out.txt"},
         [](auto& o) { return o.inputFile == "in.txt" && o.recordFile == "out.txt"; }},
        {{"--screenshot", "a.png@60", "--screenshot=dir@x/b.png@1"},
         [](auto& o) {
             return o.screenshots ==
                    std::vector<ProgramOptions::Screenshot>{{"a.png", 60}, {"dir@x/b.png", 1}};
         }},
        {{"--data-dir", "/tmp/lb"}, [](auto& o) { return o.dataDir == "/tmp/lb"; }},
        {{"--size", "750x1334"}, [](auto& o) { return o.width == 750 && o.height == 1334; }},
        {{"--size", "1125X2436", "--safe-area", "0,102,1125,2202"},
         [](auto& o) {
             return o.safeArea && *o.safeArea == Rect{0, 102, 1125, 2202};
         }},
        {{"--safe-area", "10.5,0,400,800"}, [](auto& o) { return o.safeArea && o.safeArea->x == 10.5f; }},
        {{"--mute", "--bot", "--no-ads", "--debug-overlay", "--fixed-step"},
         [](auto& o) { return o.mute && o.bot && o.noAds && o.debugOverlay && o.fixedStep; }},
        {{"--trace", "t.jsonl", "--lang", "ja", "--scene", "Title"},
         [](auto& o) { return o.traceFile == "t.jsonl" && o.lang == "ja" && o.scene == "Title"; }},
        {{"--help"}, [](auto& o) { return o.help; }},
        {{"--version"}, [](auto& o) { return o.version; }},
        // "--" ends the options; as a value it is only a value.
        {{"--headless", "--"}, [](auto& o) { return o.headless; }},
        {{"--scene", "--", "--"}, [](auto& o) { return o.scene == "--"; }},
        {{"--window-size", "900x1600", "--fullscreen"},
         [](auto& o) {
             return o.windowWidth == 900 && o.windowHeight == 1600 && o.fullscreen && o.width == 450;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Line(c.args));
        ProgramOptions o;
        std::string error;
        ASSERT_TRUE(ProgramOptions::Parse(c.args, o, error)) << error;
        EXPECT_TRUE(c.check(o));
    }
}

TEST(ProgramOptionsTest, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        Args args;
        const char* mention;  // part of the message
    } cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"stray"}, "unexpected argument"},
        {{"--", "--headless"}, "unexpected argument '--headless'"},
        {{"--bot", "--", "stray"}, "unexpected argument 'stray'"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames", "1000000001"}, "1..1000000000"},
        {{"--screenshot", "shot.png@1000000001"}, "1..1000000000"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--seed", "-1"}, "--seed"},
        {{"--screenshot", "shot.png"}, "FILE@FRAME"},
        {{"--screenshot", "shot.png@"}, "--screenshot"},
        {{"--screenshot", "@5"}, "--screenshot"},
        {{"--screenshot", "shot.png@0"}, "--screenshot"},
        {{"--size", "450"}, "--size"},
        {{"--size", "8x800"}, "--size"},
        {{"--size", "450x800x2"}, "--size"},
        {{"--safe-area", "0,0,450"}, "--safe-area"},
        {{"--safe-area", "0,0,450,abc"}, "--safe-area"},
        {{"--safe-area", "0,0,0,800"}, "--safe-area"},
        {{"--safe-area", "0,100,450,800"}, "inside"},
        {{"--lang", "fr"}, "--lang"},
        {{"--window-size", "10x800"}, "--window-size"},
        {{"--fullscreen=1"}, "takes no value"},
        {{"--headless=yes"}, "takes no value"},
        {{"--fixed-step=1"}, "takes no value"},
        {{"--input", ""}, "--input"},
        {{"--input", "same.txt", "--record", "same.txt"}, "same file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Line(c.args));
        ProgramOptions o;
        std::string error;
        EXPECT_FALSE(ProgramOptions::Parse(c.args, o, error));
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    }
}

TEST(ProgramOptionsTest, UsageDocumentsEveryOption) {
    std::string usage = ProgramOptions::Usage();
    for (const char* opt :
         {"--headless",    "--frames",        "--seed",      "--input", "--record", "--screenshot",
          "--data-dir",    "--size",          "--safe-area", "--mute",  "--trace",  "--bot",
          "--no-ads",      "--debug-overlay", "--lang",      "--scene", "--help",   "--version",
          "--window-size", "--fullscreen",    "--fixed-step"})
        EXPECT_NE(usage.find(opt), std::string::npos) << opt;
    EXPECT_NE(usage.find("stop after N frames (window or headless),\n                       1..1000000000"),
              std::string::npos)
        << "the frame limit is stated";
    EXPECT_NE(usage.find("\n  --  "), std::string::npos) << "the end of the options";
    // Every event an input file may hold, and every key name it may give.
    for (const char* event : {"down", "move", "up", "key", "press", "release"})
        EXPECT_NE(usage.find("FRAME " + std::string(event) + " "), std::string::npos) << event;
    for (int k = static_cast<int>(KeyCode::None) + 1; k <= static_cast<int>(KeyCode::PadRight); ++k) {
        const std::string name = KeyName(static_cast<KeyCode>(k));
        EXPECT_TRUE(std::regex_search(usage, std::regex("\\s" + name + "[,.]"))) << name;
    }
    // A terminal's 80 columns, the last left free.
    std::istringstream lines(usage);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        EXPECT_LE(line.size(), 79u) << "line " << number << ": " << line;
    }
}
}  // namespace
