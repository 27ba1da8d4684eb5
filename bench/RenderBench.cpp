// What a player's machine pays for drawing and running the game:
//   RenderBusyFrame    software-rendered 750 x 1334 frames of a round in play (board, HUD, effects), the
//                      game running a frame between any two; x_clear is their mean time over a plain
//                      clear-and-present of the same surface. still_layer:0 draws every face each frame,
//                      still_layer:1 keeps the resting cubes as one picture (what the program does);
//                      from_s: seconds into the scene where the frames start (70: the round's last ten
//                      seconds, the sky pulsing)
//                      x_clear_cpu is the same ratio of CPU time (the drawing thread's; the whole process's
//                      in a window, whose GL may draw on threads of its own), steadier on a loaded machine
//   ClearAndPresent    that clear-and-present alone
//   WindowBusyFrame    the same frames in an OpenGL window, over a clear-and-present of it (on the display
//                      in DISPLAY, else on an Xvfb of its own); gles2:1 through SDL's OpenGL ES 2 renderer
//                      (the one the game picks), gles2:0 through its desktop OpenGL one
//                      For comparisons: LB_BENCH_NO_COVER=1 draws the world under the board frame's bands too
//                      (both benchmarks)
//   StartupToFirstFrame  the program from exec to its first drawn frame written out (headless, one frame
//                      with a screenshot) and its exit
//   RoundPeakMemory    peak resident memory (getrusage maxrss) of a headless program that plays one whole
//                      round with the bot; x_bare is that over a bare SDL program's
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "VirtualDisplay.h"
#include "game/AutoPlayer.h"
#include "platform/app/Application.h"
#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/math/Random.h"
#include "platform/objects/Engine.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/WindowRenderer.h"
#include "scenes/GameSceneSetup.h"
#include "scenes/InitializeScene.h"
#include "shell/Initialize.h"

namespace {
constexpr int Width = 750, Height = 1334;
constexpr float Dt = 1.0f / 60.0f;

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU time of the calling thread (the software renderer draws on it): on a loaded machine it leaves out
// the time the thread waited for a core.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time of the whole process: Mesa's software GL draws on threads of its own.
double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall and CPU seconds of one clear-and-present.
std::pair<double, double> ClearSeconds(OffscreenRenderer& r, int n) {
    SDL_Renderer* sdl = r.system().renderer();
    auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadSeconds();
    for (int i = 0; i < n; ++i) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderPresent(sdl);
        SDL_RenderFlush(sdl);
    }
    return {Since(start) / n, (ThreadSeconds() - cpu) / n};
}

// What the still layer did over a run, as counters.
void LayerCounters(benchmark::State& state, const RenderSystem& system, int frames) {
    const RenderSystem::LayerStats& s = system.layerStats();
    state.counters["layer_frames_pct"] = frames > 0 ? 100.0 * s.frames / frames : 0.0;
    state.counters["layer_redraw_pct"] = frames > 0 ? 100.0 * s.redraws / frames : 0.0;
    state.counters["bands_per_frame"] = frames > 0 ? static_cast<double>(s.bands) / frames : 0.0;
    state.counters["still_faces"] = s.stillFaces;
    state.counters["other_faces"] = s.otherFaces;
    state.counters["covered_pct"] = s.covered * 100.0 / (Width * Height);
    state.counters["pictures_copied"] =
        frames > 0 ? static_cast<double>(system.pictureStats().copied) / frames : 0.0;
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

// The game scene with its start-up managers, as `--scene Game` opens it, ten seconds into a round the bot
// plays, so pieces slide and break and effects fly.
class BusyRound {
public:
    explicit BusyRound(int seconds = 10) : _bot(5) {
        Engine::Reset();
        SceneManager::Reset(true);
        Application::SetHeadless(true);
        Screen::SetSize(Width, Height);
        Random::InitState(5);
        Input::AddSource(&_bot);
        SceneManager::Register(Initialize::INITIALIZE_SCENE_NAME, InitializeScene::Setup);
        SceneManager::Register(GameSceneSetup::Name, GameSceneSetup::Setup);
        SceneManager::LoadScene(GameSceneSetup::Name);
        Initialize::RuntimeInitializeApplication();
        for (int i = 0; i < 60 * seconds; ++i) Engine::Frame(Dt);
    }
    // The next frame of play.
    void Step() { Engine::Frame(Dt); }
    ~BusyRound() {
        Engine::Reset();
        SceneManager::Reset(true);
    }

private:
    AutoPlayer _bot;
};

// Each timed frame follows a frame of play (untimed), so pieces that move, land and break cost what they
// cost a player, the still layer's redraws with them.
void RenderBusyFrame(benchmark::State& state) {
    BusyRound round(static_cast<int>(state.range(1)));
    OffscreenRenderer r(Width, Height);
    if (!r.ok()) return state.SkipWithError("no software renderer");
    r.system().SetStillLayer(state.range(0) != 0);
    if (std::getenv("LB_BENCH_NO_COVER")) r.system().SetOpaqueCover(false);
    SDL_Renderer* sdl = r.system().renderer();
    double cpu = 0.0;
    auto frame = [&] {
        round.Step();
        auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadSeconds();
        r.system().Render();
        SDL_RenderPresent(sdl);
        SDL_RenderFlush(sdl);
        cpu += ThreadSeconds() - cpuStart;
        return Since(start);
    };
    for (int i = 0; i < 5; ++i) frame();  // glyphs and textures go up once
    const auto [clear, clearCpu] = ClearSeconds(r, 200);
    cpu = 0.0;
    int frames = 0;
    double busy = 0.0;
    for (auto _ : state) {
        const double t = frame();
        state.SetIterationTime(t);
        busy += t;
        ++frames;
    }
    busy /= std::max(1, frames);
    cpu /= std::max(1, frames);
    state.counters["x_clear"] = clear > 0.0 ? busy / clear : 0.0;
    state.counters["x_clear_cpu"] = clearCpu > 0.0 ? cpu / clearCpu : 0.0;
    state.counters["frame_ms"] = busy * 1000.0;
    state.counters["clear_ms"] = clear * 1000.0;
    LayerCounters(state, r.system(), frames + 5);
}
// from_s:70: the round's last ten seconds (the bot earns time), where the sky pulses every frame.
BENCHMARK(RenderBusyFrame)
    ->ArgNames({"still_layer", "from_s"})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({0, 70})
    ->Args({1, 70})
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// The same frame in a window through OpenGL, against a clear-and-present of that window. Each frame is
// waited for (one pixel read back) before it is presented, so queued work cannot hide in the next one.
void WindowBusyFrame(benchmark::State& state) {
    if (!bench::HaveDisplay()) return state.SkipWithError("no display, and no Xvfb to start one");
    BusyRound round;
    const char* driver = state.range(1) != 0 ? WindowRenderer::Preferred : "opengl";
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return state.SkipWithError("no video");
    SDL_Window* window = SDL_CreateWindow("lb_bench", 0, 0, Width, Height, SDL_WINDOW_OPENGL);
    SDL_Renderer* sdl = window ? WindowRenderer::Create(window, 0) : nullptr;  // as the game makes it
    SDL_RendererInfo info{};
    if (sdl) SDL_GetRendererInfo(sdl, &info);
    if (!sdl || std::string(info.name) != driver) {
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return state.SkipWithError((std::string("no ") + driver + " renderer").c_str());
    }
    {
        RenderSystem system(sdl);
        system.SetStillLayer(state.range(0) != 0);
        if (std::getenv("LB_BENCH_NO_COVER")) system.SetOpaqueCover(false);
        auto frame = [&](bool busy) {
            if (busy) {
                system.Render();
            } else {
                SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
                SDL_RenderClear(sdl);
            }
            SDL_Rect one{0, 0, 1, 1};
            uint32_t pixel = 0;
            SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
            SDL_RenderPresent(sdl);
        };
        auto seconds = [&](int n, bool busy) {
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < n; ++i) frame(busy);
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
        };
        seconds(5, true);
        const double clearCpuStart = ProcessSeconds();
        const double clear = seconds(100, false);
        const double clearCpu = (ProcessSeconds() - clearCpuStart) / 100;
        int frames = 0;
        double busy = 0.0, cpu = 0.0;
        for (auto _ : state) {
            round.Step();
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ProcessSeconds();
            frame(true);
            cpu += ProcessSeconds() - cpuStart;
            const double t = Since(start);
            state.SetIterationTime(t);
            busy += t;
            ++frames;
        }
        busy /= std::max(1, frames);
        cpu /= std::max(1, frames);
        state.counters["x_clear_cpu"] = clearCpu > 0.0 ? cpu / clearCpu : 0.0;
        LayerCounters(state, system, frames + 5);
        state.counters["x_clear"] = clear > 0.0 ? busy / clear : 0.0;
        state.counters["frame_ms"] = busy * 1000.0;
        state.counters["clear_ms"] = clear * 1000.0;
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(WindowBusyFrame)
    ->ArgNames({"still_layer", "gles2"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

void StartupToFirstFrame(benchmark::State& state) {
    const std::string dir = bench::TempDir();
    for (auto _ : state) {
        bench::RunResult r =
            bench::Run({LB_PROGRAM, "--headless", "--frames", "1", "--data-dir", dir + "/data", "--size",
                        "750x1334", "--screenshot", dir + "/first.png@1"});
        if (!r.ok) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(r.wallSeconds);
    }
    std::remove((dir + "/first.png").c_str());
}
BENCHMARK(StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void RoundPeakMemory(benchmark::State& state) {
    const std::string dir = bench::TempDir();
    std::vector<double> round, bare;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            // The bot's rounds run long (its combos buy time): 40000 frames hold the first round and its
            // result.
            const double r = bench::PeakMemoryMb(
                LB_PEAK_MEMORY, dir,
                {LB_PROGRAM, "--headless", "--bot", "--seed", "3", "--scene", "Game", "--frames", "40000",
                 "--data-dir", dir + "/data", "--trace", dir + "/round.jsonl"});
            const double b =
                bench::PeakMemoryMb(LB_PEAK_MEMORY, dir, {LB_BARE_SDL}, {{"SDL_VIDEODRIVER", "dummy"}});
            if (r <= 0.0 || b <= 0.0) return state.SkipWithError("a program failed");
            round.push_back(r);
            bare.push_back(b);
        }
    }
    state.counters["maxrss_MB"] = bench::Median(round);
    state.counters["bare_sdl_MB"] = bench::Median(bare);
    state.counters["x_bare"] = bench::Median(bare) > 0.0 ? bench::Median(round) / bench::Median(bare) : 0.0;
    std::remove((dir + "/round.jsonl").c_str());
}
BENCHMARK(RoundPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
