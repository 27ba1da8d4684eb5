// The program against a hostile user and a hostile machine: files that are not files, the same file named
// twice, full disks, no display, no font, signals, and data folders that cannot hold a save. Every case
// checks the exit code, the message and what is left on disk; none may hang (each run has a time limit).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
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
    bool blockStops = false;  // SIGINT, SIGTERM and SIGHUP blocked when the program starts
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
        // A signal sent while the program is still being started, before its main, would end it before any
        // handler can be there: blocked from before the fork, it waits until the program lets it in.
        sigset_t stops, before;
        sigemptyset(&stops);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
        if (env.blockStops) sigprocmask(SIG_BLOCK, &stops, &before);
        const pid_t pid = sub::Spawn(args, dir + "out.txt", [&env] {
            for (const auto& name : env.unset) unsetenv(name.c_str());
            for (const auto& kv : env.set) putenv(const_cast<char*>(kv.c_str()));
            if (env.stdinFd >= 0) dup2(env.stdinFd, 0);
        });
        if (env.blockStops) sigprocmask(SIG_SETMASK, &before, nullptr);
        return pid;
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
    // A whole save file holding `json` as its record, and the record of the file at `path`.
    static std::string Enciphered(const std::string& json) {
        Settings::LoadFile(std::string(LB_SOURCE_DIR) + "/assets/settings.json");
        std::string file = SaveData::WriteStringStream(Crypt::Encrypt(json).value());
        Settings::Reset();
        return file;
    }
    static std::optional<SaveDataObject> DecodeSave(const std::string& path) {
        Settings::LoadFile(std::string(LB_SOURCE_DIR) + "/assets/settings.json");
        auto record = SaveData::Decode(sub::Read(path));
        Settings::Reset();
        return record;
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

// SIGINT, SIGTERM and SIGHUP end a run the ordinary way whenever they come (a few milliseconds after the
// start, mid-round, in a window): exit 128+N, every line whole, the trace's "end" line last.
TEST_F(HostileRunTest, SignalsEndARunWithItsEndLine) {
    const struct {
        int signal;
        int afterMs;  // after the start; -1: once the trace is well under way
        bool window;
    } cases[] = {
        {SIGINT, -1, false},  {SIGTERM, -1, false}, {SIGHUP, -1, false},
        {SIGTERM, 2, false},  {SIGINT, 5, false},   {SIGHUP, 10, false},
        {SIGTERM, 20, false}, {SIGTERM, -1, true},  {SIGHUP, -1, true},
    };
    // A window run with no display: SDL's invisible driver, asked for by name.
    const Env window{{"SDL_VIDEODRIVER=offscreen"}, {}, -1, true};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " after " + std::to_string(c.afterMs) + " ms" +
                     (c.window ? " in a window" : ""));
        const std::string trace = dir + "t" + std::to_string(++n) + ".jsonl";
        std::vector<std::string> args = {LB_PROGRAM,  "--scene", "Game", "--bot",      "--frames",
                                         "100000000", "--trace", trace,  "--data-dir", dir + "data"};
        if (!c.window) args.insert(args.begin() + 1, "--headless");
        if (c.window) args.push_back("--mute");
        pid_t pid = Spawn(args, c.window ? window : Env{{}, {}, -1, true});
        if (c.afterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
        } else {
            // The trace reaches the file in blocks (a window flushes every frame): wait until it is going.
            const std::uintmax_t enough = c.window ? 5000 : 200000;
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (fs::exists(trace) ? fs::file_size(trace) < enough : true) {
                ASSERT_LT(std::chrono::steady_clock::now(), until) << "the run does not get going\n"
                                                                   << Output();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        kill(pid, c.signal);
        EXPECT_EQ(sub::Wait(pid, 20.0), 128 + c.signal) << Output();
        EXPECT_NE(Output().find(std::string("stopped by ") + (c.signal == SIGINT    ? "SIGINT"
                                                              : c.signal == SIGTERM ? "SIGTERM"
                                                                                    : "SIGHUP")),
                  std::string::npos)
            << Output();
        auto lines = TraceOf(trace);
        ASSERT_FALSE(lines.empty());
        for (const auto& j : lines) ASSERT_TRUE(j.is_object()) << "a line was cut";
        EXPECT_EQ(lines.front().value("event", ""), "run");
        EXPECT_EQ(lines.back().value("event", ""), "end");
    }
}

// A font search that would never end costs the program nothing: FONTCONFIG_FILE naming a device fails
// loudly at once, and a configuration on which fontconfig hangs (it includes a pipe nobody writes to)
// still lets a signal end the run the ordinary way.
TEST_F(HostileRunTest, AFontSearchThatNeverEndsIsLoudOrStoppable) {
    ASSERT_EQ(mkfifo((dir + "fifo").c_str(), 0644), 0);
    Write(dir + "hang.conf", "<?xml version=\"1.0\"?>\n<fontconfig><include>" + dir +
                                 "fifo</include><dir>/usr/share/fonts</dir></fontconfig>\n");
    const Env zero{{"SDL_VIDEODRIVER=offscreen", "FONTCONFIG_FILE=/dev/zero"}, {}};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run({"--scene", "Title", "--mute", "--frames", "60", "--data-dir", dir + "data"}, zero, true),
              1)
        << Output();
    EXPECT_NE(Output().find("no usable font"), std::string::npos) << Output();
    EXPECT_NE(Output().find("FONTCONFIG_FILE=/dev/zero is not a file"), std::string::npos) << Output();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "not after a time limit";

    const Env hang{{"SDL_VIDEODRIVER=offscreen", "FONTCONFIG_FILE=" + dir + "hang.conf",
                    "XDG_CACHE_HOME=" + dir + "cache"},
                   {}};
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string trace = dir + "t.jsonl";
        fs::remove(trace);
        pid_t pid = Spawn({LB_PROGRAM, "--scene", "Title", "--mute", "--frames", "600", "--data-dir",
                           dir + "data", "--trace", trace},
                          hang);
        // Whenever it comes, before the search or during it, the signal ends the run.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        kill(pid, signal);
        EXPECT_EQ(sub::Wait(pid, 10.0), 128 + signal) << Output();
        auto lines = TraceOf(trace);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().value("event", ""), "end");
        EXPECT_EQ(lines.back().value("frames", -1), 0);
    }
}

// Stopped the moment its new best is saved, before the round reaches the records: SIGHUP ends the run
// once both are written (as SIGTERM would); after kill -9 the next start counts the saved best in the
// records, once.
TEST_F(HostileRunTest, AStopBetweenTheSaveAndTheRecordsLosesNoRound) {
    const std::vector<std::string> round = {"--scene", "Game", "--seed", "3", "--bot"};
    auto with = [&](std::vector<std::string> more, const std::string& data) {
        more.insert(more.begin(), round.begin(), round.end());
        more.insert(more.end(), {"--data-dir", data});
        return more;
    };
    auto records = [](const std::string& data) {
        return nlohmann::json::parse(sub::Read(data + "/records.json"), nullptr, false);
    };

    const std::string hup = dir + "hup";
    EXPECT_EQ(Run(with({"--trace", dir + "hup.jsonl"}, hup),
                  Env{{"LB_TEST_SIGNAL_AFTER_WRITING=savedata.json:1"}, {}}),
              128 + SIGHUP)
        << Output();
    auto saved = DecodeSave(hup + "/savedata.json");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(records(hup).value("played", 0), 1);
    EXPECT_EQ(records(hup)["best"][0].value("score", -1), saved->highScore);
    EXPECT_EQ(TraceOf(dir + "hup.jsonl").back().value("event", ""), "end");

    const std::string killed = dir + "killed";
    EXPECT_EQ(Run(with({}, killed), Env{{"LB_TEST_SIGNAL_AFTER_WRITING=savedata.json:9"}, {}}), 128 + SIGKILL)
        << Output();
    saved = DecodeSave(killed + "/savedata.json");
    ASSERT_TRUE(saved.has_value());
    ASSERT_GT(saved->highScore, 0);
    EXPECT_FALSE(fs::exists(killed + "/records.json")) << "killed before its round was written";
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the next start" : "the one after");
        EXPECT_EQ(
            Run({"--scene", "Title", "--frames", "5", "--data-dir", killed, "--trace", dir + "next.jsonl"}),
            0)
            << Output();
        EXPECT_EQ(Output().find("missing from the records") != std::string::npos, start == 0) << Output();
        EXPECT_EQ(sub::Read(dir + "next.jsonl").find(R"("folded":true)") != std::string::npos, start == 0);
        EXPECT_EQ(records(killed).value("played", 0), 1);
        EXPECT_EQ(records(killed).value("total", 0), saved->highScore);
        EXPECT_EQ(records(killed)["best"][0].value("score", -1), saved->highScore);
    }
}

// Help and version to a standard output that cannot take them are lost output: exit 1, said on stderr.
TEST_F(HostileRunTest, HelpAndVersionToAFullDeviceAreLostOutput) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(sub::Run({"sh", "-c", std::string("exec \"$0\" ") + option + " >/dev/full", LB_PROGRAM},
                           dir + "out.txt", 20.0),
                  1)
            << Output();
        EXPECT_NE(Output().find("output lost: cannot write to standard output: No space left on device"),
                  std::string::npos)
            << Output();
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
// loudly; a save the loader rejects (a best of 99999 beside a key of the wrong type) survives the round,
// and so does a records file that cannot be used: moved aside, or when it cannot be moved, left as it is.
TEST_F(HostileRunTest, ARoundGoesOnWhenItsDataCannotBeKept) {
    const std::string precious =
        Enciphered(R"({"version":1,"bgmVolume":"loud","seVolume":100,"highScore":99999})");
    const std::string newer = R"({"version":2,"played":7,"total":700,"best":[],"leagues":{"gold":1}})";
    // A folder whose records file is too long a name to move aside or write beside (as root too).
    std::string deep = dir + "deep";
    while (deep.size() < 4075)
        deep += "/" + std::string(std::min<std::size_t>(200, 4075 - deep.size() - 1), 'd');
    const struct {
        const char* name;
        std::string data;
        std::function<void(const std::string& data)> make;
        const char* message;
        const char* traced;  // in the trace
        std::function<void(const std::string& data)> check;
    } cases[] = {
        {"a folder in place of the records", dir + "data1",
         [&](const std::string& data) {
             fs::create_directories(data + "/records.json");
             Write(data + "/records.json/x", "x");
         },
         "records.json was rejected (a folder, not a file); it is kept as", R"("kept":1,"written":true)",
         [&](const std::string& data) { EXPECT_EQ(sub::Read(data + "/records.json.rejected-1/x"), "x"); }},
        {"records of a newer version", dir + "data2",
         [&](const std::string& data) {
             fs::create_directories(data);
             Write(data + "/records.json", newer);
         },
         "newer than this game's 1); it is kept as", R"("event":"records_rejected")",
         [&](const std::string& data) { EXPECT_EQ(sub::Read(data + "/records.json.rejected-1"), newer); }},
        {"records that can be neither moved nor written over", deep,
         [&](const std::string& data) {
             fs::create_directories(data);
             Write(data + "/records.json", "records!");
         },
         "cannot be moved aside (File name too long)", R"("kept":1,"written":false)",
         [&](const std::string& data) { EXPECT_EQ(sub::Read(data + "/records.json"), "records!"); }},
        {"a rejected save", dir + "data3",
         [&](const std::string& data) {
             fs::create_directories(data);
             Write(data + "/savedata.json", precious);
         },
         "savedata.json.rejected-1", R"("event":"load","result":"rejected")",
         [&](const std::string& data) {
             // The rejected file is kept byte for byte; the round's own save is beside it and decodes.
             EXPECT_EQ(sub::Read(data + "/savedata.json.rejected-1"), precious);
             auto saved = DecodeSave(data + "/savedata.json");
             ASSERT_TRUE(saved.has_value());
             EXPECT_GT(saved->highScore, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(c.data);
        ASSERT_EQ(
            Run({"--scene", "Game", "--seed", "3", "--bot", "--data-dir", c.data, "--trace", dir + "t.jsonl"},
                {}, false, 120.0),
            0)
            << Output();
        EXPECT_NE(Output().find(c.message), std::string::npos) << Output();
        EXPECT_NE(sub::Read(dir + "t.jsonl").find(c.traced), std::string::npos);
        c.check(c.data);
    }
}

// A data folder that cannot hold a save stops the run at its start, before any round and before any
// output is opened: exit 1 with the reason.
TEST_F(HostileRunTest, ADataFolderThatCannotBeUsedStopsTheRunAtStart) {
    Write(dir + "plain", "x");
    std::string tooLong = dir + "long";
    while (tooLong.size() < 4266) tooLong += "/" + std::string(200, 'n');
    const struct {
        const char* name;
        std::string folder;
        const char* why;
    } cases[] = {
        {"a plain file", dir + "plain", "it is a file, not a folder"},
        {"a path too long to be made (4,266 characters)", tooLong, "File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run({"--scene", "Game", "--bot", "--data-dir", c.folder, "--trace", dir + "t.jsonl"}), 1)
            << Output();
        EXPECT_NE(Output().find("cannot use the data folder"), std::string::npos) << Output();
        EXPECT_NE(Output().find(c.why), std::string::npos) << Output();
        EXPECT_FALSE(fs::exists(dir + "t.jsonl")) << "nothing was opened";
    }
    EXPECT_EQ(sub::Read(dir + "plain"), "x");
}

// An output never names a file in the data folder (the run's own, or the player's when the run has a
// folder of its own): a bad command line, refused before anything is opened, so the save stays whole.
TEST_F(HostileRunTest, OutputsNamingADataFileAreABadCommandLine) {
    const std::string data = dir + "data/", home = dir + "home/",
                      player = home + ".local/share/tirvane/LoopBurst/";
    const std::string save = Enciphered(R"({"version":1,"bgmVolume":100,"seVolume":100,"highScore":4890})");
    const std::string records = R"({"version":1,"played":3,"total":6000,"best":[]})";
    for (const std::string& folder : {data, player}) {
        fs::create_directories(folder);
        Write(folder + "savedata.json", save);
        Write(folder + "records.json", records);
    }
    fs::create_symlink(data + "savedata.json", dir + "link.json");
    fs::create_hard_link(data + "records.json", dir + "hard.json");
    const Env playersHome{{"HOME=" + home}, {"XDG_DATA_HOME"}};
    const struct {
        std::vector<std::string> args;
        bool ownFolder;  // the run gets --data-dir
    } cases[] = {
        {{"--trace", data + "savedata.json"}, true},
        {{"--record", data + "records.json"}, true},
        {{"--screenshot", data + "savedata.json@5"}, true},
        {{"--trace", data + "new.jsonl"}, true},
        {{"--trace", dir + "link.json"}, true},
        {{"--record", dir + "hard.json"}, true},
        {{"--round-log", data + "savedata.json"}, true},
        {{"--trace", player + "savedata.json"}, false},
        {{"--trace", player + "records.json"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--scene", "Game", "--bot", "--frames", "30"});
        if (c.ownFolder) args.insert(args.end(), {"--data-dir", data});
        EXPECT_EQ(Run(args, playersHome), 2) << Output();
        EXPECT_NE(Output().find("names a file in the data folder"), std::string::npos) << Output();
        for (const std::string& folder : {data, player}) {
            EXPECT_EQ(sub::Read(folder + "savedata.json"), save);
            EXPECT_EQ(sub::Read(folder + "records.json"), records);
        }
        EXPECT_FALSE(fs::exists(data + "new.jsonl"));
    }
}

// Descriptors 0-2 closed by whoever started the program are opened on /dev/null: the trace and the
// recording the run opens first hold only their own lines (the warning of a rejected save lands in
// neither), and the recording replays to the same board.
TEST_F(HostileRunTest, ClosedStandardDescriptorsNeverReceiveTheRunsFiles) {
    fs::create_directories(dir + "data");
    Write(dir + "data/savedata.json", "not a save");
    const std::vector<std::string> round = {"--headless", "--scene",  "Game", "--seed",
                                            "3",          "--frames", "900"};
    std::vector<std::string> args = {LB_PROGRAM};
    args.insert(args.end(), round.begin(), round.end());
    args.insert(args.end(),
                {"--bot", "--data-dir", dir + "data", "--trace", dir + "t.jsonl", "--record", dir + "r.txt"});
    pid_t pid = fork();
    if (pid == 0) {
        for (int fd = 0; fd <= 2; ++fd) close(fd);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ASSERT_EQ(sub::Wait(pid, 60.0), 0);
    const auto lines = sub::Lines(dir + "t.jsonl");
    ASSERT_GT(lines.size(), 100u);
    for (const auto& line : lines)
        ASSERT_TRUE(nlohmann::json::parse(line, nullptr, false).is_object()) << line;
    EXPECT_NE(sub::Read(dir + "t.jsonl").find(R"("event":"load","result":"rejected")"), std::string::npos)
        << "the warning's moment came";
    EXPECT_TRUE(fs::exists(dir + "data/savedata.json.rejected-1"));

    std::vector<std::string> replay = round;
    replay.insert(replay.end(),
                  {"--data-dir", dir + "data2", "--input", dir + "r.txt", "--trace", dir + "t2.jsonl"});
    ASSERT_EQ(Run({replay.begin() + 1, replay.end()}), 0) << Output();
    auto boardLines = [](const std::string& path) {
        std::vector<std::string> out;
        for (const auto& line : sub::Lines(path))
            if (line.find(R"("event":"board")") != std::string::npos ||
                line.find(R"("event":"report")") != std::string::npos)
                out.push_back(line);
        return out;
    };
    const auto played = boardLines(dir + "t.jsonl");
    EXPECT_GT(played.size(), 10u);
    EXPECT_EQ(boardLines(dir + "t2.jsonl"), played) << "the recording replays";
}

// SIGPIPE is ignored: an output whose reader goes away (at once, or after a hundred bytes) is lost output
// (exit 1, "output lost" and the reason), never a silent death, and the round under way is still played
// to its end and written.
TEST_F(HostileRunTest, AReaderThatGoesAwayLosesTheOutputNotTheRound) {
    const struct {
        const char* option;
        std::size_t readFirst;
    } cases[] = {{"--trace", 100}, {"--trace", 0}, {"--record", 0}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " after " + std::to_string(c.readFirst) + " bytes");
        const std::string data = dir + "data" + std::to_string(++n);
        // stdout is a pipe read here; stderr goes to the file; SIGPIPE as a shell leaves it.
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            int err = open((dir + "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            dup2(pipeFds[1], 1);
            signal(SIGPIPE, SIG_DFL);
            execl(LB_PROGRAM, LB_PROGRAM, "--headless", "--scene", "Game", "--seed", "3", "--bot",
                  "--data-dir", data.c_str(), c.option, "/dev/stdout", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        std::size_t got = 0;
        char buffer[100];
        while (got < c.readFirst) {
            const ssize_t r = read(pipeFds[0], buffer, std::min(sizeof buffer, c.readFirst - got));
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        close(pipeFds[0]);
        EXPECT_EQ(got, c.readFirst);
        EXPECT_EQ(sub::Wait(pid, 60.0), 1) << Output();
        EXPECT_NE(Output().find("loopburst: output lost: cannot write /dev/stdout: Broken pipe"),
                  std::string::npos)
            << Output();
        auto saved = DecodeSave(data + "/savedata.json");
        ASSERT_TRUE(saved.has_value()) << "the round was saved";
        EXPECT_GT(saved->highScore, 0);
        EXPECT_NE(sub::Read(data + "/records.json").find(R"("played":1,)"), std::string::npos);
    }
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
