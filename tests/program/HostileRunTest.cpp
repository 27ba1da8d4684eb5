// The program against a hostile user and a hostile machine: files that are not files, the same file named
// twice, full disks, no display, no font, signals, and data folders that cannot hold a save. Every case
// checks the exit code, the message and what is left on disk; none may hang (each run has a time limit).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Subprocess.h"
#include "platform/app/Application.h"
#include "platform/io/Settings.h"
#include "services/Crypt.h"
#include "services/SaveData.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
struct Env {
    std::vector<std::string> set;    // "NAME=value"
    std::vector<std::string> unset;  // "NAME"
    int stdinFd = -1;
};

class HostileRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir("lb_hostile_") + "/";
        ASSERT_NE(dir, "/");
    }
    void TearDown() override {
        if (!HasFailure()) RemoveTempDir(dir);
    }
    pid_t Spawn(const std::vector<std::string>& args, const Env& env = {}) const {
        return sub::Spawn(args, dir + "out.txt", [&env] {
            for (const auto& name : env.unset) unsetenv(name.c_str());
            for (const auto& kv : env.set) putenv(const_cast<char*>(kv.c_str()));
            if (env.stdinFd >= 0) dup2(env.stdinFd, 0);
        });
    }
    // The program headless (unless `window`), with the given arguments; its exit code (-1: it hung).
    int Run(std::vector<std::string> args, const Env& env = {}, bool window = false, double seconds = 60.0) {
        args.insert(args.begin(), LB_PROGRAM);
        if (!window) args.insert(args.begin() + 1, "--headless");
        return sub::Wait(Spawn(args, env), seconds);
    }
    std::string Output() const { return sub::Read(dir + "out.txt"); }
    static std::vector<nlohmann::json> TraceOf(const std::string& path) {
        std::vector<nlohmann::json> out;
        for (const auto& line : sub::Lines(path)) out.push_back(nlohmann::json::parse(line, nullptr, false));
        return out;
    }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string dir;
};

// Input that is not a file, or a file named twice: a bad command line (exit 2, one clear line), at once,
// and the script is left as it was.
TEST_F(HostileRunTest, UnusableInputFilesAreABadCommandLine) {
    const std::string script = dir + "script.txt", contents = "3 down 100 100\n9 up\n";
    Write(script, contents);
    ASSERT_EQ(mkfifo((dir + "fifo").c_str(), 0644), 0);
    fs::create_directory(dir + "folder");
    fs::create_symlink(script, dir + "link.txt");
    int feed[2];
    ASSERT_EQ(pipe(feed), 0);
    std::thread yes([fd = feed[1]] {
        // A writer that never stops, like `yes`: reading it would never end.
        for (int i = 0; i < 2000 && write(fd, "y\n", 2) == 2; ++i) {
        }
    });
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--input", "/dev/urandom"}, "cannot read /dev/urandom: a device, not a file"},
        {{"--input", "/dev/stdin"}, "cannot read /dev/stdin: a pipe, not a file"},
        {{"--input", dir + "fifo"}, "a pipe, not a file"},
        {{"--input", dir + "folder"}, "a folder, not a file"},
        {{"--input", script, "--trace", script}, "are the same file"},
        {{"--input", script, "--trace", dir + "./script.txt"}, "are the same file"},
        {{"--input", script, "--trace", dir + "link.txt"}, "are the same file"},
        {{"--trace", dir + "out.jsonl", "--record", dir + "folder/../out.jsonl"}, "are the same file"},
        {{"--record", dir + "r.txt", "--screenshot", dir + "r.txt@5"}, "are the same file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames", "5"});
        EXPECT_EQ(Run(args, Env{{}, {}, feed[0]}, false, 20.0), 2) << Output();
        EXPECT_NE(Output().find(c.message), std::string::npos) << Output();
        EXPECT_EQ(sub::Read(script), contents);
        EXPECT_FALSE(fs::exists(dir + "out.jsonl"));
    }
    close(feed[0]);
    close(feed[1]);
    yes.join();
}

// Outputs on a full disk end the run with exit 1 and say so; a headless run never writes into the
// player's folder; a window that cannot be shown, or a screen without any font, is not a run at all.
TEST_F(HostileRunTest, OutputsThatCannotBeWrittenAndRunsThatCannotBeSeenExit1) {
    Write(dir + "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    const Env noDisplay{{}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}};
    const Env noFonts{{"FONTCONFIG_FILE=" + dir + "fonts.conf", "XDG_CACHE_HOME=" + dir + "cache"}, {}};
    const struct {
        const char* name;
        std::vector<std::string> args;
        Env env;
        bool window;
        const char* message;
    } cases[] = {
        {"trace", {"--trace", "/dev/full"}, {}, false, "cannot write /dev/full: No space left on device"},
        {"record", {"--record", "/dev/full"}, {}, false, "cannot write /dev/full: No space left on device"},
        {"screenshot", {"--screenshot", "/dev/full@5"}, {}, false, "No space left on device"},
        {"window without a display", {}, noDisplay, true, "cannot open a window"},
        {"no usable font",
         {"--screenshot", dir + "s.png@5"},
         noFonts,
         false,
         "no usable font: looked for DejaVu Sans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames", "200", "--scene", "Game", "--data-dir", dir + "data"});
        EXPECT_EQ(Run(args, c.env, c.window, 30.0), 1) << Output();
        EXPECT_NE(Output().find(c.message), std::string::npos) << Output();
    }
    EXPECT_FALSE(fs::exists(dir + "s.png")) << "no picture without its text";
}

// SIGINT and SIGTERM end a headless run the ordinary way: every line whole, the trace's "end" line last.
TEST_F(HostileRunTest, SignalsEndAHeadlessRunWithItsEndLine) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const std::string trace = dir + "t" + std::to_string(signal) + ".jsonl";
        pid_t pid = Spawn({LB_PROGRAM, "--headless", "--scene", "Game", "--bot", "--frames", "100000000",
                           "--trace", trace, "--data-dir", dir + "data"});
        // The trace reaches the file in blocks: wait until a few have, so the run is well under way.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (fs::exists(trace) ? fs::file_size(trace) < 200000 : true) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the run does not get going";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, signal);
        EXPECT_EQ(sub::Wait(pid, 20.0), 128 + signal) << Output();
        EXPECT_NE(Output().find(signal == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM"),
                  std::string::npos);
        auto lines = TraceOf(trace);
        ASSERT_GT(lines.size(), 100u);
        for (const auto& j : lines) ASSERT_TRUE(j.is_object()) << "a line was cut";
        EXPECT_EQ(lines.back().value("event", ""), "end");
    }
}

// A headless run without --seed deals seed 1's boards, and its "run" line says so, so the trace replays.
TEST_F(HostileRunTest, TheRunLineNamesTheSeedThatWasDealt) {
    const std::vector<std::string> common = {"--scene", "Game",       "--frames",
                                             "400",     "--data-dir", dir + "data"};
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.begin(), common.begin(), common.end());
        return extra;
    };
    ASSERT_EQ(Run(with({"--trace", dir + "unseeded.jsonl"})), 0) << Output();
    fs::remove_all(dir + "data");
    ASSERT_EQ(Run(with({"--seed", "1", "--trace", dir + "seeded.jsonl"})), 0) << Output();
    auto unseeded = TraceOf(dir + "unseeded.jsonl");
    ASSERT_FALSE(unseeded.empty());
    EXPECT_EQ(unseeded[0].value("seed", -1), 1);
    EXPECT_EQ(sub::Read(dir + "unseeded.jsonl"), sub::Read(dir + "seeded.jsonl"));
}

// A bot round where the save or the records cannot be written still ends normally (exit 0), but
// loudly; a save the loader rejects (a best of 99999 beside a key of the wrong type) survives the round.
TEST_F(HostileRunTest, ARoundGoesOnWhenItsDataCannotBeKept) {
    Settings::LoadFile(std::string(LB_SOURCE_DIR) + "/assets/settings.json");
    const std::string precious = SaveData::WriteStringStream(
        Crypt::Encrypt(R"({"version":1,"bgmVolume":"loud","seVolume":100,"highScore":99999})").value());
    Settings::Reset();
    const struct {
        const char* name;
        std::function<void(const std::string& data)> make;
        const char* message;
        const char* traced;  // in the trace
    } cases[] = {
        {"a file in place of the data folder", [&](const std::string& data) { Write(data, "x"); },
         "warning: the game was not saved (cannot create a file in", R"("event":"save","result":"failed")"},
        {"a folder in place of the records",
         [&](const std::string& data) {
             fs::create_directories(data + "/records.json");
             Write(data + "/records.json/x", "x");
         },
         "warning: the round was not added to the records", R"("kept":1,"written":false)"},
        {"a rejected save",
         [&](const std::string& data) {
             fs::create_directories(data);
             Write(data + "/savedata.json", precious);
         },
         "savedata.json.rejected-1", R"("event":"load","result":"rejected")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = dir + "data";
        fs::remove_all(data);
        c.make(data);
        ASSERT_EQ(
            Run({"--scene", "Game", "--seed", "3", "--bot", "--data-dir", data, "--trace", dir + "t.jsonl"},
                {}, false, 120.0),
            0)
            << Output();
        EXPECT_NE(Output().find(c.message), std::string::npos) << Output();
        EXPECT_NE(sub::Read(dir + "t.jsonl").find(c.traced), std::string::npos);
    }
    // The rejected file is kept byte for byte; the round's own save is beside it and decodes.
    EXPECT_EQ(sub::Read(dir + "data/savedata.json.rejected-1"), precious);
    Settings::LoadFile(std::string(LB_SOURCE_DIR) + "/assets/settings.json");
    auto saved = SaveData::Decode(sub::Read(dir + "data/savedata.json"));
    Settings::Reset();
    ASSERT_TRUE(saved.has_value());
    EXPECT_GT(saved->highScore, 0);
}

// Without --data-dir a headless run keeps its files in a folder of its own that goes with it: the
// player's save is touched only by real play.
TEST_F(HostileRunTest, AHeadlessRunLeavesThePlayersFolderAlone) {
    const std::string home = dir + "home", tmp = dir + "tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    const Env env{{"HOME=" + home, "TMPDIR=" + tmp, "XDG_CACHE_HOME=" + dir + "cache"}, {"XDG_DATA_HOME"}};
    ASSERT_EQ(Run({"--scene", "Game", "--seed", "3", "--bot", "--trace", dir + "t.jsonl"}, env, false, 120.0),
              0)
        << Output();
    EXPECT_NE(sub::Read(dir + "t.jsonl").find(R"("event":"save","result":"ok")"), std::string::npos)
        << "the round saved somewhere";
    EXPECT_TRUE(fs::is_empty(home)) << "the player's folder was touched";
    EXPECT_TRUE(fs::is_empty(tmp)) << "the run's own folder was left behind";
}

// --mute opens no audio device at all: OpenAL's wave writer, the only device here, never makes its file.
TEST_F(HostileRunTest, MuteOpensNoAudioDevice) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string wav = dir + "out.wav", conf = dir + "alsoft.conf";
    Write(conf, "[general]\ndrivers=wave\n[wave]\nfile=" + wav + "\n");
    const Env env{{"ALSOFT_CONF=" + conf, "ALSOFT_DRIVERS=wave"}, {"SDL_VIDEODRIVER"}};
    for (bool mute : {true, false}) {
        SCOPED_TRACE(mute ? "muted" : "with sound");
        fs::remove(wav);
        std::vector<std::string> args = {"xvfb-run", "-a", LB_PROGRAM,   "--scene",   "Title",
                                         "--frames", "30", "--data-dir", dir + "data"};
        if (mute) args.push_back("--mute");
        ASSERT_EQ(sub::Wait(Spawn(args, env), 60.0), 0) << Output();
        EXPECT_EQ(fs::exists(wav), !mute) << Output();
    }
}
}  // namespace
