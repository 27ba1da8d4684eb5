// Logic benchmarks of a bot-played board, headless and without drawing:
//   PlayFrame       game logic of one frame with 42 pieces in play (bot, board, pieces, effects, sound)
//   HeadlessRound   one whole round from the scene load to the closing frame; x_realtime is game time over
//                   wall time (must stay at or above 1000)
//   SteadyPlayAllocations  heap allocations per frame after a round's first second (must be 0)
// Run: build-<you>/lb_bench [--benchmark_filter=...] [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "../tests/support/AllocationCounter.h"
#include "board/Puzzle.h"
#include "game/AutoPlayer.h"
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/math/Random.h"
#include "platform/objects/Engine.h"
#include "platform/objects/FindObject.h"
#include "platform/objects/SceneManager.h"
#include "scenes/BoardScene.h"

namespace {
constexpr float Dt = 1.0f / 60.0f;
constexpr int FramesPerSecond = 60;
constexpr int RoundFrameLimit = FramesPerSecond * 60 * 10;  // a round that never ends is a bug, not a result

// A fresh headless board scene with the bot on pointer 0; the round opens in the first frame.
class Session {
public:
    explicit Session(uint32_t seed) : _bot(seed) {
        Engine::Reset();
        Application::SetHeadless(true);
        Application::SetDrawing(false);  // as the program runs headless without screenshots
        Random::InitState(seed);
        Input::AddSource(&_bot);
        SceneManager::Register(BoardScene::Name, BoardScene::Setup);
        SceneManager::LoadScene(BoardScene::Name);
        Engine::Frame(Dt);
    }
    ~Session() {
        Engine::Reset();
        SceneManager::Reset(true);
    }
    Puzzle* board() const { return FindFirstActive<Puzzle>(); }
    const AutoPlayer& bot() const { return _bot; }

private:
    AutoPlayer _bot;
};

void PlayFrame(benchmark::State& state) {
    Session session(7);
    for (int i = 0; i < FramesPerSecond; ++i) Engine::Frame(Dt);
    for (auto _ : state) Engine::Frame(Dt);
    state.SetItemsProcessed(state.iterations());
    state.counters["drags"] = static_cast<double>(session.bot().GetDragCount());
}
BENCHMARK(PlayFrame)->Unit(benchmark::kMicrosecond);

void HeadlessRound(benchmark::State& state) {
    uint32_t seed = 1;
    double gameSeconds = 0.0, wallSeconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        Session session(seed++);
        Puzzle* board = session.board();
        const auto start = std::chrono::steady_clock::now();
        int n = 1;
        while (board->GetState() != Puzzle::State::Idle && n < RoundFrameLimit) {
            Engine::Frame(Dt);
            ++n;
        }
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        if (n >= RoundFrameLimit) state.SkipWithError("the round did not end");
        wallSeconds += wall.count();
        gameSeconds += static_cast<double>(n) * Dt;
        frames += n;
    }
    state.counters["x_realtime"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
    state.counters["frames_per_round"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(HeadlessRound)->Unit(benchmark::kMillisecond);

void SteadyPlayAllocations(benchmark::State& state) {
    long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        Session session(3);
        Puzzle* board = session.board();
        for (int i = 1; i < FramesPerSecond; ++i) Engine::Frame(Dt);
        // Frame by frame, until the one that closes the round.
        for (int n = 0; n < RoundFrameLimit; ++n) {
            AllocationCounter::Start();
            Engine::Frame(Dt);
            const long count = AllocationCounter::Stop();
            if (board->GetState() == Puzzle::State::Idle) break;
            allocations += count;
            ++frames;
        }
    }
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["allocs_total"] = static_cast<double>(allocations);
    if (allocations > 0) state.SkipWithError("steady play allocated");
}
BENCHMARK(SteadyPlayAllocations)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

BENCHMARK_MAIN();
