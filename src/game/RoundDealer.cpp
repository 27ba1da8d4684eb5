#include "game/RoundDealer.h"

#include "platform/io/Files.h"
#include "platform/io/ProgramOptions.h"
#include "platform/math/Random.h"
#include "rules/RoundRandom.h"

namespace {
struct State {
    int32_t dealt = 0;
    std::optional<RoundLog> replay;
    std::optional<RoundLog> last;
    std::function<void(const RoundLog&, const RoundDealer::Result&)> observer;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

uint32_t RoundDealer::NextSeed() {
    const ProgramOptions& o = ProgramOptions::current();
    const uint32_t base = o.roundSeed ? *o.roundSeed : Random::seed();
    if (S().dealt < INT32_MAX) ++S().dealt;
    return RoundRandom::RoundSeed(base, static_cast<uint32_t>(S().dealt));
}

int32_t RoundDealer::RoundsDealt() { return S().dealt; }

void RoundDealer::SetReplay(std::optional<RoundLog> log) { S().replay = std::move(log); }
const RoundLog* RoundDealer::Replay() { return S().replay ? &*S().replay : nullptr; }

void RoundDealer::SetObserver(std::function<void(const RoundLog&, const Result&)> observer) {
    S().observer = std::move(observer);
}

bool RoundDealer::Finished(const Round& round, const Result& result, std::string* why) {
    S().last = RoundLog::Of(round);
    if (S().observer) S().observer(*S().last, result);
    const std::string& file = ProgramOptions::current().roundLogFile;
    if (file.empty()) return true;
    return Files::WriteAtomic(file, S().last->ToBinary(), why);
}

const RoundLog* RoundDealer::LastLog() { return S().last ? &*S().last : nullptr; }

void RoundDealer::Reset() {
    auto observer = std::move(S().observer);
    S() = State{};
    S().observer = std::move(observer);
}
