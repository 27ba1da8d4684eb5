// libFuzzer target for the round log readers. Whatever the bytes, nothing may crash or hang; a log
// either form accepts comes back unchanged through both writers and replays to an outcome or a reason,
// and a replayed outcome stays within the bounds of a round.
//   ./roundlog_fuzz -max_len=65536
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rules/RoundLog.h"
#include "rules/RoundReplay.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<RoundLog> log = RoundLog::FromBytes(bytes, &error);
    if (!log) {
        Check(!error.empty());
        return 0;
    }
    Check(RoundLog::FromBinary(log->ToBinary()) == log);
    Check(RoundLog::FromText(log->ToText()) == log);
    const std::optional<RoundOutcome> outcome = RoundReplay::Replay(*log, &error);
    if (!outcome) {
        Check(!error.empty());
        return 0;
    }
    Check(outcome->steps > 0 && outcome->steps <= Round::MaxSteps);
    Check(outcome->score >= 0 && outcome->bestCombo >= 0 && outcome->bombs >= 0);
    return 0;
}
