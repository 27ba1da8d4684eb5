// The soak: from start-up, the bot plays round after round headless, with a restless finger pressing the
// buttons it finds (title, options, pause, retry, ...), while every frame's invariants are checked. Short by
// default; the long form is
//   LB_SOAK_ROUNDS=200 build-asan/test_soak --gtest_filter=Soak.BotPlaysRounds*
// (see the README). LB_SOAK_SCENE starts it elsewhere, LB_SOAK_SEED changes the run,
// LB_SOAK_TRACE=FILE writes the run's trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "SoakMonitor.h"
#include "SoakPresser.h"
#include "game/AutoPlayer.h"
#include "game/GameManager.h"
#include "game/RoundDealer.h"
#include "platform/app/AppRunner.h"
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/io/ProgramOptions.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Tween.h"
#include "rules/RoundReplay.h"
#include "scenes/SceneRegistry.h"
#include "services/SaveData.h"
#include "support/TempDir.h"

namespace {
int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}
std::string EnvString(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

struct SoakRun {
    std::string scene;
    int rounds = 0;           // rounds to finish before stopping (0: run all frames)
    int maxFrames = 0;        // frame budget
    float pressInterval = 0;  // seconds between button presses (0: none)
    uint32_t seed = 1;
    IInputSource* extraSource = nullptr;  // added beside the bot from the start hook, for this run only
};
struct SoakResult {
    int exitCode = -1;
    int frames = 0;
    int rounds = 0;
    int clicks = 0;
    int failureCount = 0;
    std::vector<std::string> failures;
    std::set<std::string> scenes;
};

// The run in progress, reached from the start hook registered once per process.
SoakMonitor* g_monitor = nullptr;
SoakPresser* g_presser = nullptr;
AutoPlayer* g_bot = nullptr;
IInputSource* g_extraSource = nullptr;
int g_roundTarget = 0;
int g_roundsAtStart = 0;

SoakResult RunSoak(const SoakRun& run) {
    ProgramOptions options;
    options.headless = true;
    options.bot = true;
    options.mute = true;
    options.seed = run.seed;
    options.frames = run.maxFrames;
    // A data folder of this run's own: soaks running side by side (another checkout's suite on the same
    // machine) must never see each other's temporary files.
    const std::string dataDir = MakeTempDir("lb_soak_" + std::to_string(run.seed) + "_");
    options.dataDir = dataDir + "/";
    options.traceFile = EnvString("LB_SOAK_TRACE", "");  // to read what happened in a failing run
    ProgramOptions::SetCurrent(options);

    static std::once_flag registered;
    std::call_once(registered, [] {
        RegisterScenes();
        AppRunner::AddStartHook([] {
            if (g_bot) AppRunner::AddInputSource(g_bot);
            if (g_extraSource) AppRunner::AddInputSource(g_extraSource);
            if (!g_monitor) return;
            Engine::SetEndOfFrameHook([] {
                g_monitor->RunChecks();
                if (g_presser) g_presser->Step();
                // Enough rounds: stop at the end of this frame, as a player closing the game would.
                if (g_roundTarget > 0 &&
                    GameManager::Instance().ClearCount() - g_roundsAtStart >= g_roundTarget)
                    Application::Quit();
            });
        });
    });

    SoakMonitor monitor;
    monitor.AddStandardChecks();
    // The bot of this run, as the program makes it for --bot.
    AutoPlayer bot(run.seed);
    g_bot = &bot;
    g_extraSource = run.extraSource;
    SoakPresser presser(&bot, run.seed * 2654435761u, run.pressInterval);
    g_monitor = &monitor;
    g_presser = &presser;
    g_roundTarget = run.rounds;
    g_roundsAtStart = GameManager::Instance().ClearCount();

    SoakResult result;
    result.exitCode = AppRunner::Run(options, run.scene.empty() ? FirstScene() : run.scene);
    result.frames = monitor.frames();
    result.rounds = GameManager::Instance().ClearCount() - g_roundsAtStart;
    result.clicks = presser.clicks();
    result.failureCount = monitor.failureCount();
    result.failures = monitor.failures();
    result.scenes = monitor.scenesSeen();
    g_monitor = nullptr;
    g_presser = nullptr;
    g_bot = nullptr;
    g_extraSource = nullptr;
    Input::RemoveSource(&bot);
    g_roundTarget = 0;
    if (result.failureCount == 0) RemoveTempDir(dataDir);
    return result;
}

std::string Describe(const SoakResult& r) {
    std::string s = std::to_string(r.frames) + " frames, " + std::to_string(r.rounds) + " rounds, " +
                    std::to_string(r.clicks) + " presses; scenes:";
    for (const auto& n : r.scenes) s += " " + n;
    for (const auto& f : r.failures) s += "\n  " + f;
    return s;
}
}  // namespace

TEST(Soak, BotPlaysRoundsWhileEveryFrameKeepsItsInvariants) {
    SoakRun run;
    run.scene = EnvString("LB_SOAK_SCENE", "");  // "": the program's first scene, the start-up
    run.rounds = EnvInt("LB_SOAK_ROUNDS", 2);
    // The bot is good: its combos buy so much time that a round lasts several minutes of game time.
    run.maxFrames = EnvInt("LB_SOAK_FRAMES", run.rounds * 60 * 60 * 15);
    run.pressInterval = 6.0f;
    run.seed = static_cast<uint32_t>(EnvInt("LB_SOAK_SEED", 7));
    SoakResult r = RunSoak(run);
    RecordProperty("summary", Describe(r));
    std::printf("soak: %s\n", Describe(r).c_str());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.failureCount, 0) << Describe(r);
    EXPECT_GE(r.rounds, run.rounds) << Describe(r);
    if (run.scene.empty() && SceneManager::IsRegistered("Title")) {
        EXPECT_EQ(r.scenes.count("Title"), 1u) << Describe(r);
    }
}

TEST(Soak, WanderingFromStartUpThroughTheScreensKeepsTheInvariants) {
    SoakRun run;
    run.maxFrames = EnvInt("LB_SOAK_FRAMES", 60 * 90);
    run.pressInterval = 2.0f;
    run.seed = static_cast<uint32_t>(EnvInt("LB_SOAK_SEED", 11));
    SoakResult r = RunSoak(run);
    std::printf("soak: %s\n", Describe(r).c_str());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.failureCount, 0) << Describe(r);
    EXPECT_EQ(r.frames, run.maxFrames);
}

// Runs in one process, as a test program or a web page makes them: a source added from a start hook (each
// run's bot is) belongs to its run, and the next run must not call it once its owner is gone.
TEST(Soak, ARunDoesNotKeepTheInputSourcesOfTheRunBefore) {
    struct Counter : IInputSource {
        int samples = 0;
        void Sample(int, InputState&) override { ++samples; }
    } counter;
    SoakRun first;
    first.maxFrames = 120;
    first.seed = 5;
    first.extraSource = &counter;
    SoakResult r = RunSoak(first);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(counter.samples, first.maxFrames);

    SoakRun second = first;
    second.extraSource = nullptr;
    second.seed = 6;
    r = RunSoak(second);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.frames, second.maxFrames);
    EXPECT_EQ(counter.samples, first.maxFrames) << "the second run sampled the first run's source";
}

// The monitor itself: each fault below must be reported by the check that exists for it.
TEST(SoakMonitorTest, StandardChecksReportTheFaultsTheyGuardAgainst) {
    struct Case {
        const char* check;
        std::function<void()> fault;
    };
    const Case cases[] = {
        {"save", [] { std::ofstream(SaveData::Path(), std::ios::binary) << "not a save file"; }},
        {"scope",
         [] {  // tweens made outside any component live until someone kills them
             for (int i = 0; i <= SoakMonitor::MaxUnowned; ++i)
                 Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 60.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        Engine::Reset();
        const std::string dataDir = MakeTempDir("lb_soak_monitor_");
        Application::SetPersistentDataPath(dataDir + "/");
        std::filesystem::remove(SaveData::Path());
        SoakMonitor monitor;
        monitor.AddStandardChecks();
        monitor.RunChecks();
        EXPECT_EQ(monitor.failureCount(), 0);
        c.fault();
        monitor.RunChecks();
        ASSERT_EQ(monitor.failureCount(), 1);
        EXPECT_NE(monitor.failures()[0].find(std::string(c.check) + ":"), std::string::npos)
            << monitor.failures()[0];
        std::filesystem::remove(SaveData::Path());
        Engine::Reset();
        RemoveTempDir(dataDir);
    }
}

// Every round the bot finishes, replayed from its log through the round value alone, gives the result the
// game scene counted for it: score, best combo and bombs. Each round deals from a seed of its own.
TEST(Soak, EveryFinishedRoundReplaysFromItsLogToTheGamesResult) {
#ifdef LB_SANITIZED
    const int rounds = EnvInt("LB_REPLAY_ROUNDS", 40);
#else
    // A thousand (LB_REPLAY_ROUNDS=1000) take about three minutes here; CI checks a quarter of them.
    const int rounds = EnvInt("LB_REPLAY_ROUNDS", 250);
#endif
    int checked = 0;
    std::set<uint32_t> seeds;
    std::vector<std::string> mismatches;
    RoundDealer::SetObserver([&](const RoundLog& log, const RoundDealer::Result& game) {
        ++checked;
        seeds.insert(log.seed);
        std::string why;
        const std::optional<RoundOutcome> replayed = RoundReplay::Replay(log, &why);
        if (!replayed || replayed->score != game.score || replayed->bestCombo != game.bestCombo ||
            replayed->bombs != game.bombs)
            mismatches.push_back("seed " + std::to_string(log.seed) + ": game " + std::to_string(game.score) +
                                 "/" + std::to_string(game.bestCombo) + "/" + std::to_string(game.bombs) +
                                 ", replay " + (replayed ? RoundReplay::ToJson(*replayed) : why));
    });
    SoakRun run;
    run.scene = "Game";
    run.rounds = rounds;
    run.maxFrames = rounds * 60 * 60 * 15;
    run.seed = 21;
    const SoakResult r = RunSoak(run);
    RoundDealer::SetObserver(nullptr);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_GE(checked, rounds) << Describe(r);
    EXPECT_EQ(seeds.size(), static_cast<size_t>(checked)) << "every round deals from a seed of its own";
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " of " << checked
                                    << ", first: " << (mismatches.empty() ? "" : mismatches.front());
}
