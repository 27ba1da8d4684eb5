#include "server/ReplayVerifier.h"

#include <algorithm>

#include "rules/Round.h"
#include "rules/RoundLog.h"
#include "rules/RoundReplay.h"

namespace lbserver {

std::optional<RoundVerifier::Replayed> ReplayVerifier::Replay(std::string_view bytes,
                                                              std::string* reason) const {
    std::string why;
    auto log = RoundLog::FromBinary(bytes, &why);
    if (!log) {
        if (reason) *reason = why;
        return std::nullopt;
    }
    Replayed out;
    out.seed = log->seed;
    out.rulesVersion = int32_t(log->rules);
    // A log of rules this server does not play is reported as such, not as whatever the replay makes of it.
    if (!AcceptsRules(out.rulesVersion)) return out;
    auto outcome = RoundReplay::Replay(*log, &why);
    if (!outcome) {
        if (reason) *reason = why;
        return std::nullopt;
    }
    out.score = outcome->score;
    out.bestCombo = outcome->bestCombo;
    out.bombs = outcome->bombs;
    out.steps = outcome->steps;
    out.commands = int32_t(log->commands.size());
    int32_t run = 0, lastStep = -1;
    for (const auto& c : log->commands) {
        run = c.step == lastStep ? run + 1 : 1;
        lastStep = c.step;
        out.busiestStep = std::max(out.busiestStep, run);
        if (c.command.kind == RoundCommand::Kind::Grab) ++out.grabs;
    }
    return out;
}

bool ReplayVerifier::AcceptsRules(int32_t version) const { return version == int32_t(Round::RulesVersion); }

}  // namespace lbserver
