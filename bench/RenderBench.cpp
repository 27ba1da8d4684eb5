// What a player's machine pays for drawing and running the game:
//   RenderBusyFrame    one software-rendered 750 x 1334 frame of a round in play (board, HUD, effects);
//                      x_clear is its time over a plain clear-and-present of the same surface
//   ClearAndPresent    that clear-and-present alone
//   StartupToFirstFrame  the program from exec to its first drawn frame written out (headless, one frame
//                      with a screenshot) and its exit
//   RoundPeakMemory    peak resident memory (getrusage maxrss) of a headless program that plays one whole
//                      round with the bot
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "game/AutoPlayer.h"
#include "platform/app/Application.h"
#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/math/Random.h"
#include "platform/objects/Engine.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/RenderSystem.h"
#include "scenes/GameSceneSetup.h"
#include "scenes/InitializeScene.h"
#include "shell/Initialize.h"

namespace {
constexpr int Width = 750, Height = 1334;
constexpr float Dt = 1.0f / 60.0f;

double SecondsOf(OffscreenRenderer& r, int n, bool busy) {
    SDL_Renderer* sdl = r.system().renderer();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        if (busy) {
            r.system().Render();
        } else {
            SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
            SDL_RenderClear(sdl);
        }
        SDL_RenderPresent(sdl);
        SDL_RenderFlush(sdl);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
}

void ClearAndPresent(benchmark::State& state) {
    OffscreenRenderer r(Width, Height);
    if (!r.ok()) return state.SkipWithError("no software renderer");
    SDL_Renderer* sdl = r.system().renderer();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderPresent(sdl);
        SDL_RenderFlush(sdl);
    }
}
BENCHMARK(ClearAndPresent)->Unit(benchmark::kMicrosecond);

void RenderBusyFrame(benchmark::State& state) {
    // The game scene with its start-up managers, as `--scene Game` opens it, ten seconds into a round the
    // bot plays, so pieces slide and break and effects fly.
    Engine::Reset();
    SceneManager::Reset(true);
    Application::SetHeadless(true);
    Screen::SetSize(Width, Height);
    Random::InitState(5);
    AutoPlayer bot(5);
    Input::AddSource(&bot);
    SceneManager::Register(Initialize::INITIALIZE_SCENE_NAME, InitializeScene::Setup);
    SceneManager::Register(GameSceneSetup::Name, GameSceneSetup::Setup);
    SceneManager::LoadScene(GameSceneSetup::Name);
    Initialize::RuntimeInitializeApplication();
    for (int i = 0; i < 60 * 10; ++i) Engine::Frame(Dt);
    {
        OffscreenRenderer r(Width, Height);
        if (!r.ok()) {
            state.SkipWithError("no software renderer");
        } else {
            SecondsOf(r, 5, true);  // glyphs and textures go up once
            double clear = SecondsOf(r, 200, false);
            for (auto _ : state) {
                r.system().Render();
                SDL_RenderPresent(r.system().renderer());
                SDL_RenderFlush(r.system().renderer());
            }
            double busy = SecondsOf(r, 50, true);
            state.counters["x_clear"] = clear > 0.0 ? busy / clear : 0.0;
            state.counters["frame_ms"] = busy * 1000.0;
        }
    }
    Engine::Reset();
    SceneManager::Reset(true);
}
BENCHMARK(RenderBusyFrame)->Unit(benchmark::kMillisecond);

// Runs the program and waits; returns its wall time and fills `maxrssKb`.
double RunProgram(const std::vector<std::string>& args, long& maxrssKb, bool& ok) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    maxrssKb = usage.ru_maxrss;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string TempDir() {
    const char* t = std::getenv("TMPDIR");
    return std::string(t && *t ? t : "/tmp") + "/lb_bench_" + std::to_string(getpid());
}

void StartupToFirstFrame(benchmark::State& state) {
    const std::string dir = TempDir();
    long rss = 0;
    for (auto _ : state) {
        bool ok = false;
        double s = RunProgram({LB_PROGRAM, "--headless", "--frames", "1", "--data-dir", dir, "--size",
                               "750x1334", "--screenshot", dir + "/first.png@1"},
                              rss, ok);
        if (!ok) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(s);
    }
    std::remove((dir + "/first.png").c_str());
}
BENCHMARK(StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void RoundPeakMemory(benchmark::State& state) {
    const std::string dir = TempDir();
    long rss = 0;
    for (auto _ : state) {
        bool ok = false;
        // The bot's rounds run long (its combos buy time): 40000 frames hold the first round and its result.
        RunProgram({LB_PROGRAM, "--headless", "--bot", "--seed", "3", "--scene", "Game", "--frames", "40000",
                    "--data-dir", dir, "--trace", dir + "/round.jsonl"},
                   rss, ok);
        if (!ok) state.SkipWithError("the program failed");
    }
    state.counters["maxrss_MB"] = static_cast<double>(rss) / 1024.0;
    std::remove((dir + "/round.jsonl").c_str());
}
BENCHMARK(RoundPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
