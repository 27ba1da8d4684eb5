#include "server/ReplayVerifier.h"

namespace lbserver {

// Not yet wired to the rules library: every log is refused, so nothing unverified is ever ranked.
std::optional<RoundVerifier::Replayed> ReplayVerifier::Replay(std::string_view, std::string* reason) const {
    if (reason) *reason = "replay is not available in this build";
    return std::nullopt;
}

bool ReplayVerifier::AcceptsRules(int32_t) const { return false; }

}  // namespace lbserver
