// The program as a player and a packager meet it: a headless run draws its screenshots, bad command lines
// and files end with the documented exit codes, a recorded run replays to the same trace, and an installed
// copy runs from its own prefix.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Subprocess.h"

namespace fs = std::filesystem;

namespace {
// Gives each test a folder of its own, which holds the data folder, the outputs and the program's
// messages. Runs within one test share the data folder, so a save from the first is there for the
// second unless the test removes it.
class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path ends in a slash, so tests build file names as dir + "name".
        dir = ::testing::TempDir() + "lb_program_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // A failed test leaves its folder behind. Clearing it first keeps an old screenshot or
        // trace from passing for one made by this run.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }
    // Runs the program headless with a data folder of its own; the output lands in `dir`/out.txt.
    int Run(std::vector<std::string> args, const std::string& program = LB_PROGRAM) {
        // The program and the common options go in front, so the caller passes only what its case
        // is about. `program` can name another copy, as the install test does.
        args.insert(args.begin(), {program, "--headless", "--data-dir", dir + "data"});
        return sub::Run(args, dir + "out.txt");
    }
    std::string Output() const { return sub::Read(dir + "out.txt"); }
    std::string dir;
};

// The defaults describe a picture that could not be loaded: 0 colours and a share of 1.0 miss both
// thresholds in the screenshot test, so a broken file fails there without a separate check.
struct PictureStats {
    int distinctColours = 0;
    float dominantShare = 1.0f;  // share of the pixels in the most common colour
};
// Counts how often each colour occurs. A blank or nearly blank picture shows up as few colours
// with one of them covering almost everything.
PictureStats Inspect(const std::string& png) {
    PictureStats stats;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return stats;
    // Whatever format the PNG has, the copy has 32 bits per pixel, which lets the loop read each
    // pixel as one uint32_t.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    std::map<uint32_t, int> counts;
    for (int y = 0; y < s->h; ++y) {
        // The pitch is a row's length in bytes and may include padding, so the row is found with
        // byte arithmetic before the cast to pixels.
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        // The top byte carries no colour in this format; masking it off keeps equal colours from
        // being counted apart.
        for (int x = 0; x < s->w; ++x) ++counts[row[x] & 0xffffffu];
    }
    int most = 0;
    for (auto& [c, n] : counts) most = std::max(most, n);
    stats.distinctColours = static_cast<int>(counts.size());
    stats.dominantShare = static_cast<float>(most) / static_cast<float>(s->w * s->h);
    SDL_FreeSurface(s);
    return stats;
}

// Parsing runs with exceptions off: a damaged line becomes a discarded value in the list instead
// of ending the test with a throw. Entry i therefore still belongs to line i.
std::vector<nlohmann::json> Trace(const std::string& path) {
    std::vector<nlohmann::json> out;
    for (const auto& line : sub::Lines(path)) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}
int Count(const std::vector<nlohmann::json>& trace, const std::string& event) {
    int n = 0;
    // The is_object test has to come first, since value() throws on anything that is not an
    // object. The comparison adds 1 for a match and 0 otherwise.
    for (const auto& e : trace) n += e.is_object() && e.value("event", "") == event;
    return n;
}
}  // namespace

TEST_F(ProgramRunTest, HeadlessScreenshotsShowTheSceneDrawn) {
    // The start-up screens at one second, and a round in play.
    ASSERT_EQ(Run({"--frames", "120", "--screenshot", dir + "start.png@60"}), 0) << Output();
    // The picture is taken at frame 300 of 400, because a screenshot asked for after the last
    // frame makes the run fail.
    ASSERT_EQ(
        Run({"--frames", "400", "--scene", "Game", "--seed", "3", "--screenshot", dir + "game.png@300"}), 0)
        << Output();
    for (const char* name : {"start.png", "game.png"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(dir + name));
        PictureStats s = Inspect(dir + name);
        EXPECT_GT(s.distinctColours, 16);  // shading and text, not a flat fill
        EXPECT_LT(s.dominantShare, 0.97f);
    }
    // A round must pass stricter limits than the start-up screens: a background with no board on
    // it could still get by with a share just under 0.97.
    PictureStats game = Inspect(dir + "game.png");
    EXPECT_GT(game.distinctColours, 64);
    EXPECT_LT(game.dominantShare, 0.6f);  // the board covers much of the screen
}

// Text, images and the font lookup are libraries of their own, opened at their first use: a headless run
// that draws nothing never loads them, one that writes a screenshot does (the loader's own log says which
// files it mapped).
TEST_F(ProgramRunTest, OnlyARunThatDrawsLoadsTheTextAndImageLibraries) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool draws;
    };
    const Case cases[] = {
        {"a bot round", {"--frames", "600", "--scene", "Game", "--bot", "--seed", "3"}, false},
        {"the start-up screens", {"--frames", "120"}, false},
        {"a screenshot", {"--frames", "30", "--screenshot", dir + "shot.png@30"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The arguments are put together here and not by Run, because this test also has to set an
        // environment variable for the program it starts.
        std::vector<std::string> args{LB_PROGRAM, "--headless", "--data-dir", dir + "data"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string log = dir + "loader.txt";
        // LD_DEBUG=files makes the dynamic loader write the files it handles to the program's
        // error output, which is collected in the log.
        ASSERT_EQ(sub::Wait(sub::Spawn(args, log, [] { setenv("LD_DEBUG", "files", 1); }), 120.0), 0)
            << sub::Read(log);
        const std::string loaded = sub::Read(log);
        // Without this check an empty log would count as proof that the libraries stayed unloaded,
        // and the two cases that draw nothing would pass for the wrong reason.
        ASSERT_NE(loaded.find("libSDL2-2.0.so"), std::string::npos) << "no loader log";
        // The comparison with `draws` works both ways: a library missing from the screenshot run
        // fails just like one loaded by a bot round. The names stop before the version number, so
        // any suffix matches.
        for (const char* library : {"libSDL2_ttf-2.0.so", "libSDL2_image-2.0.so", "libfontconfig.so"})
            EXPECT_EQ(loaded.find(std::string("file=") + library) != std::string::npos, c.draws) << library;
    }
    EXPECT_TRUE(fs::exists(dir + "shot.png"));
}

TEST_F(ProgramRunTest, FailuresEndWithTheDocumentedExitCodes) {
    std::ofstream(dir + "bad_script.txt") << "3 down 1 2\n4 wobble\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* mention;
    };
    // Code 2 is for a command line, script or trace file that is refused; code 1 is for a run that
    // could not deliver its screenshot. A missing folder thus gives 2 for --trace but 1 for
    // --screenshot. The last row is an ordinary run that must end with 0.
    const Case cases[] = {
        {{"--frames", "x"}, 2, "--frames"},
        {{"--scene", "Nowhere", "--frames", "1"}, 2, "unknown scene 'Nowhere'"},
        {{"--input", dir + "missing.txt", "--frames", "1"}, 2, "cannot read"},
        {{"--input", dir + "bad_script.txt", "--frames", "1"}, 2, "line 2: unknown event 'wobble'"},
        {{"--trace", dir + "no/such/dir/t.jsonl", "--frames", "1"}, 2, "trace"},
        {{"--frames", "10", "--screenshot", dir + "late.png@20"}, 1, "the run ended at frame 10"},
        {{"--frames", "10", "--screenshot", dir + "no/such/dir/s.png@5"}, 1, "cannot write screenshot"},
        {{"--frames", "5"}, 0, ""},
    };
    for (const Case& c : cases) {
        // The label reads two arguments, so each row needs at least that many.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        EXPECT_EQ(Run(c.args), c.code) << Output();
        EXPECT_NE(Output().find(c.mention), std::string::npos) << Output();
    }
}

// Plays a round with the bot while recording its input, then feeds the recording back without the
// bot. The seed, scene and frame count are the same in both runs, so any difference in the traces
// comes from the input or from state carried over.
TEST_F(ProgramRunTest, ARecordedRunReplaysToTheSameTrace) {
    const std::vector<std::string> common = {"--scene", "Game", "--seed", "5", "--frames", "1500"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = common;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    ASSERT_EQ(Run(with({"--bot", "--record", dir + "rec.txt", "--trace", dir + "played.jsonl"})), 0)
        << Output();
    fs::remove_all(dir + "data");  // the replay starts from the same empty save
    ASSERT_EQ(Run(with({"--input", dir + "rec.txt", "--trace", dir + "replayed.jsonl"})), 0) << Output();

    const std::string recording = sub::Read(dir + "rec.txt");
    // Two rounds without any input would also have equal traces; this and the board count make
    // sure there was play to compare.
    EXPECT_NE(recording.find(" down "), std::string::npos) << "the bot played nothing";
    auto played = sub::Lines(dir + "played.jsonl"), replayed = sub::Lines(dir + "replayed.jsonl");
    ASSERT_GT(Count(Trace(dir + "played.jsonl"), "board"), 2) << "no slide was committed";
    // Equal lengths are required first, as the loop uses one index for both lists.
    ASSERT_EQ(played.size(), replayed.size());
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], replayed[i]) << "first difference at line " << i + 1;
}

TEST_F(ProgramRunTest, AnInstalledCopyRunsFromItsOwnPrefix) {
    const std::string prefix = dir + "prefix";
    ASSERT_EQ(
        sub::Run({LB_CMAKE_COMMAND, "--install", LB_BINARY_DIR, "--prefix", prefix}, dir + "install.txt"), 0)
        << sub::Read(dir + "install.txt");
    for (const char* file :
         {"games/loopburst", "share/games/loopburst/settings.json", "share/games/loopburst/Audio/SE",
          "share/games/loopburst/Audio/BGM/01_Game.ogg", "share/applications/jp.tirvane.LoopBurst.desktop",
          "share/metainfo/jp.tirvane.LoopBurst.metainfo.xml", "share/man/man6/loopburst.6.gz",
          "share/doc/loopburst/copyright", "share/doc/loopburst/changelog.gz",
          "share/icons/hicolor/48x48/apps/jp.tirvane.LoopBurst.png",
          "share/icons/hicolor/256x256/apps/jp.tirvane.LoopBurst.png"})
        EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
    const std::string desktop = sub::Read(prefix + "/share/applications/jp.tirvane.LoopBurst.desktop");
    for (const char* key : {"Type=Application", "Exec=loopburst", "Icon=jp.tirvane.LoopBurst",
                            "Categories=Game;", "Name[ja]=", "Comment[ja]="})
        EXPECT_NE(desktop.find(key), std::string::npos) << key;

    ASSERT_EQ(Run({"--bot", "--scene", "Game", "--seed", "2", "--frames", "1200", "--trace", dir + "t.jsonl"},
                  prefix + "/games/loopburst"),
              0)
        << Output();
    auto trace = Trace(dir + "t.jsonl");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace[0].value("event", ""), "run");
    // Named from the program's folder, so the line is the same wherever the prefix lies.
    EXPECT_EQ(trace[0].value("assets", ""), "../share/games/loopburst");
    EXPECT_GT(Count(trace, "se"), 0) << "no sound clip was found";
    EXPECT_GT(Count(trace, "board"), 2) << "the bot made no slide";
}
