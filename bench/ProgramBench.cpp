// The program itself, run as a player's machine runs it:
//   ProgramFrameLoop     the headless frame loop of `--scene Game --bot`: game time over wall time (and over
//                        CPU time) of the frames between a short and a long run, so start-up cancels out
//   ProgramAllocations   C++ allocations per frame (the game's own: the C libraries and the GL driver
//                        allocate with malloc, which is not counted), from the difference of a short and a
//                        long run: headless, headless with --trace, and in a window (on the display in
//                        DISPLAY, else on an Xvfb the benchmarks start)
//   WindowPeakHeap       peak heap of a window run of a round's first seconds, every allocator counted
//                        (heaptrack; skipped without it or without a display), and the part of it the
//                        game's own code allocated, told apart from what the libraries (the GL driver,
//                        OpenAL, SDL, X11) allocated by each allocation's innermost caller
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "VirtualDisplay.h"

namespace {
constexpr double FramesPerSecond = 60.0;

std::vector<std::string> GameArgs(const std::string& dir, int frames, bool headless) {
    std::vector<std::string> args{LB_PROGRAM,   "--scene",    "Game",     "--bot",
                                  "--seed",     "3",          "--frames", std::to_string(frames),
                                  "--data-dir", dir + "/data"};
    if (headless) args.push_back("--headless");
    return args;
}

void ProgramFrameLoop(benchmark::State& state) {
    const std::string dir = bench::TempDir();
    constexpr int Short = 1000, Long = 41000;
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            bench::RunResult a = bench::Run(GameArgs(dir, Short, true));
            bench::RunResult b = bench::Run(GameArgs(dir, Long, true));
            if (!a.ok || !b.ok) return state.SkipWithError("the program failed");
            wall.push_back(b.wallSeconds - a.wallSeconds);
            cpu.push_back(b.cpuSeconds - a.cpuSeconds);
        }
    }
    const double game = (Long - Short) / FramesPerSecond;
    state.counters["x_realtime"] = bench::Median(wall) > 0.0 ? game / bench::Median(wall) : 0.0;
    state.counters["x_realtime_cpu"] = bench::Median(cpu) > 0.0 ? game / bench::Median(cpu) : 0.0;
    state.counters["us_per_frame"] = bench::Median(wall) / (Long - Short) * 1e6;
}
BENCHMARK(ProgramFrameLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

// Allocations the probe counted over a whole run of `args`; -1 when the run failed.
long CountAllocations(const std::string& dir, std::vector<std::string> args) {
    const std::string out = dir + "/allocations.txt";
    std::remove(out.c_str());
    // Every run starts as a first one: no save file, no trace from before.
    std::filesystem::remove_all(dir + "/data");
    std::remove((dir + "/trace.jsonl").c_str());
    bench::RunResult r = bench::Run(args, {{"LD_PRELOAD", LB_ALLOC_PROBE},
                                           {"LB_ALLOC_PROBE_OUT", out},
                                           {"SDL_AUDIODRIVER", "dummy"},
                                           {"ALSOFT_DRIVERS", "null"}});
    long n = -1;
    if (r.ok) std::ifstream(out) >> n;
    return n;
}

enum Mode { Headless, Traced, Window };

void ProgramAllocations(benchmark::State& state) {
    const Mode mode = static_cast<Mode>(state.range(0));
    if (mode == Window && !bench::HaveDisplay())
        return state.SkipWithError("no display, and no Xvfb to start one");
    const std::string dir = bench::TempDir();
    // Both lengths stay inside the first round, past its first seconds (glyphs and pooled tweens made once);
    // a window runs at the display's rate, so its runs are shorter.
    const int shortRun = mode == Window ? 600 : 1200, longRun = mode == Window ? 1200 : 4200;
    auto args = [&](int frames) {
        auto a = GameArgs(dir, frames, mode != Window);
        if (mode == Traced) {
            a.push_back("--trace");
            a.push_back(dir + "/trace.jsonl");
        }
        return a;
    };
    double perFrame = 0.0;
    for (auto _ : state) {
        const long a = CountAllocations(dir, args(shortRun));
        const long b = CountAllocations(dir, args(longRun));
        if (a < 0 || b < 0) return state.SkipWithError("the program failed");
        perFrame = static_cast<double>(b - a) / (longRun - shortRun);
        state.counters["allocs_in_between"] = static_cast<double>(b - a);
    }
    state.counters["allocs_per_frame"] = perFrame;
}
BENCHMARK(ProgramAllocations)
    ->ArgName("mode")
    ->Arg(Headless)
    ->Arg(Traced)
    ->Arg(Window)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Of heaptrack's stacks at the peak ("outer;...;inner cost", one line each), the bytes whose innermost
// caller, past the allocator itself, is code compiled from the game's sources (it has a source file,
// and not a C one: glibc's frames have theirs too). The drivers come without line information.
double OwnPeakMb(const std::string& stacks) {
    std::ifstream in(stacks);
    std::string line;
    double own = 0.0;
    auto allocator = [](const std::string& f) {
        for (const char* name :
             {"operator new", "malloc", "calloc", "realloc", "aligned_alloc", "posix_memalign"})
            if (f.rfind(name, 0) == 0) return true;
        return f.rfind("std::", 0) == 0 && f.back() != ')';  // the C++ library's own, without a file
    };
    while (std::getline(in, line)) {
        const size_t space = line.rfind(' ');
        if (space == std::string::npos) continue;
        const double bytes = std::atof(line.c_str() + space + 1);
        std::string inner;
        for (size_t end = space; end > 0;) {
            const size_t start = line.rfind(';', end - 1);
            const size_t from = start == std::string::npos ? 0 : start + 1;
            std::string frame = line.substr(from, end - from);
            end = start == std::string::npos ? 0 : start;
            if (frame.empty() || allocator(frame)) continue;
            inner = frame;
            break;
        }
        const size_t open = inner.rfind(" (");
        if (open == std::string::npos || inner.back() != ')') continue;
        const std::string file = inner.substr(open + 2, inner.size() - open - 3);
        if (file.size() < 2 || file.compare(file.size() - 2, 2, ".c") != 0) own += bytes;
    }
    return own / 1e6;  // heaptrack's M, as peak_heap_MB
}

void WindowPeakHeap(benchmark::State& state) {
    if (!bench::HaveDisplay()) return state.SkipWithError("no display, and no Xvfb to start one");
    if (std::system("command -v heaptrack >/dev/null 2>&1 && command -v heaptrack_print >/dev/null 2>&1") !=
        0)
        return state.SkipWithError("heaptrack is not installed");
    const std::string dir = bench::TempDir();
    double peakMb = 0.0, ownMb = 0.0;
    for (auto _ : state) {
        std::system(("rm -f '" + dir + "'/heap*").c_str());
        std::vector<std::string> args{"heaptrack", "-o", dir + "/heap"};
        for (const auto& a : GameArgs(dir, 600, false)) args.push_back(a);
        if (!bench::Run(args, {{"SDL_AUDIODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "null"}}).ok)
            return state.SkipWithError("the program failed");
        const std::string report = dir + "/heap.txt";
        std::system(("heaptrack_print -f '" + dir + "'/heap*.zst 2>/dev/null | grep 'peak heap memory' > '" +
                     report + "'")
                        .c_str());
        std::ifstream in(report);
        std::string line;
        std::getline(in, line);
        // "peak heap memory consumption: 49.42M"
        const size_t colon = line.find(':');
        if (colon == std::string::npos) return state.SkipWithError("no heaptrack report");
        const std::string figure = line.substr(colon + 1);
        const double value = std::atof(figure.c_str());
        const char unit = figure.empty() ? 'M' : figure.back();
        peakMb = unit == 'G'   ? value * 1024.0
                 : unit == 'K' ? value / 1024.0
                 : unit == 'B' ? value / 1048576.0
                               : value;
        const std::string stacks = dir + "/heap.stacks";
        std::system(("heaptrack_print -f '" + dir + "'/heap*.zst --flamegraph-cost-type peak -F '" + stacks +
                     "' >/dev/null 2>&1")
                        .c_str());
        ownMb = OwnPeakMb(stacks);
    }
    state.counters["peak_heap_MB"] = peakMb;
    state.counters["game_own_MB"] = ownMb;
    state.counters["in_libraries_MB"] = peakMb - ownMb;
}
BENCHMARK(WindowPeakHeap)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
