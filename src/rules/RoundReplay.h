#pragma once
// A round played again from its log through the round value alone: no engine, no screen. The log's
// commands go in at their steps; the round runs until its clock runs out. A log made by another rules
// version, one whose commands come where the board took none, or one that runs past the longest
// round is refused with a reason.
#include <cstdint>
#include <optional>
#include <string>

#include "rules/RoundLog.h"

struct RoundOutcome {
    uint32_t seed = 0;
    int32_t score = 0;
    int32_t bestCombo = 0;
    int32_t bombs = 0;
    int32_t steps = 0;
    bool operator==(const RoundOutcome&) const = default;
};

class RoundReplay {
public:
    RoundReplay() = delete;

    static std::optional<RoundOutcome> Replay(const RoundLog& log, std::string* error = nullptr);
    // The outcome as one JSON object: {"seed":..,"score":..,"bestCombo":..,"bombs":..,"steps":..}.
    static std::string ToJson(const RoundOutcome& outcome);
};
