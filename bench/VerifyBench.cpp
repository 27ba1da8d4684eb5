// Rounds verified a second: round logs replayed through the round value alone, as --verify and the
// score server do. The logs are played first by a greedy player that takes the slide breaking the most
// pieces, thinking a second and a half before each, so they hold chains, bombs and time bonuses as a
// good player's rounds do.
#include <benchmark/benchmark.h>

#include <vector>

#include "rules/Round.h"
#include "rules/RoundLog.h"
#include "rules/RoundReplay.h"

namespace {
class Greedy : public Round::ICommandSource {
public:
    explicit Greedy(const Round& round) : _round(round) {}
    bool Next(RoundCommand& out) override {
        if (_release) {
            _release = false;
            out = RoundCommand::Release(_slide.axis, _slide.places * 105);
            return true;
        }
        if (++_wait < ThinkSteps) return false;
        _wait = 0;
        _slide = Best();
        const int32_t x = _slide.axis == Slide::Axis::X ? 0 : _slide.line;
        const int32_t y = _slide.axis == Slide::Axis::X ? _slide.line : 0;
        out = RoundCommand::Grab(x, y);
        _release = true;
        return true;
    }

private:
    Slide Best() const {
        const Board board = _round.GetBoard();
        Slide best{Slide::Axis::X, 0, 1};
        int32_t most = -1;
        for (Slide::Axis axis : {Slide::Axis::X, Slide::Axis::Y}) {
            const int32_t lines = axis == Slide::Axis::X ? Board::Height : Board::Width;
            const int32_t length = axis == Slide::Axis::X ? Board::Width : Board::Height;
            for (int32_t line = 0; line < lines; ++line)
                for (int32_t places = 1; places < length; ++places) {
                    const Slide s{axis, line, places};
                    const int32_t n = board.Apply(s).CountMatched();
                    if (n > most) {
                        most = n;
                        best = s;
                    }
                }
        }
        return best;
    }
    const Round& _round;
    Slide _slide;
    bool _release = false;
    int _wait = 0;
    // A second and a half a move, about what the game's own bot takes.
    static constexpr int ThinkSteps = 90;
};

std::vector<RoundLog> Logs() {
    std::vector<RoundLog> logs;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        Round round(seed);
        Greedy player(round);
        round.Begin();
        while (!round.IsOver() && round.Steps() < Round::MaxSteps) round.Step(&player);
        logs.push_back(RoundLog::Of(round));
    }
    return logs;
}
}  // namespace

void VerifyRound(benchmark::State& state) {
    static const std::vector<RoundLog> logs = Logs();
    std::vector<std::string> bytes;
    for (const RoundLog& log : logs) bytes.push_back(log.ToBinary());
    size_t i = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        // Parsed and replayed, as a verifier takes a round from the wire.
        const std::optional<RoundLog> log = RoundLog::FromBinary(bytes[i]);
        const std::optional<RoundOutcome> outcome = RoundReplay::Replay(*log);
        benchmark::DoNotOptimize(outcome);
        steps += outcome ? outcome->steps : 0;
        i = (i + 1) % bytes.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["steps_per_round"] =
        benchmark::Counter(static_cast<double>(steps) / static_cast<double>(state.iterations()));
    size_t total = 0;
    for (const std::string& b : bytes) total += b.size();
    state.counters["log_bytes"] =
        benchmark::Counter(static_cast<double>(total) / static_cast<double>(bytes.size()));
}
BENCHMARK(VerifyRound)->Unit(benchmark::kMicrosecond);
