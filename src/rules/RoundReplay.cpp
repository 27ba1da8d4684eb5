#include "rules/RoundReplay.h"

namespace {
// Hands the round each logged command at its own step, and notes one that comes when the board is
// taking none (the board only asks while it is playable).
class LogSource : public Round::ICommandSource {
public:
    LogSource(const RoundLog& log, const Round& round) : _log(log), _round(round) {}
    bool Next(RoundCommand& command) override {
        if (_next >= _log.commands.size() || _log.commands[_next].step != _round.Steps()) return false;
        command = _log.commands[_next++].command;
        return true;
    }
    // The first command whose step has passed without the board asking for it.
    bool Missed(int32_t& step) const {
        if (_next >= _log.commands.size() || _log.commands[_next].step >= _round.Steps()) return false;
        step = _log.commands[_next].step;
        return true;
    }
    bool Spent() const { return _next >= _log.commands.size(); }

private:
    const RoundLog& _log;
    const Round& _round;
    size_t _next = 0;
};
}  // namespace

std::optional<RoundOutcome> RoundReplay::Replay(const RoundLog& log, std::string* error) {
    auto fail = [error](std::string reason) -> std::optional<RoundOutcome> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    if (log.rules != Round::RulesVersion)
        return fail("rules version " + std::to_string(log.rules) + " is not this build's (" +
                    std::to_string(Round::RulesVersion) + ")");
    Round round(log.seed);
    LogSource source(log, round);
    round.Begin();
    while (!round.IsOver()) {
        if (round.Steps() >= Round::MaxSteps)
            return fail("the round runs past the longest round (" + std::to_string(Round::MaxSteps) +
                        " steps)");
        round.Step(&source);
        int32_t step = 0;
        if (source.Missed(step))
            return fail("the command at step " + std::to_string(step) + " came when the board took none");
    }
    if (!source.Spent())
        return fail("the log has commands after the round ended at step " + std::to_string(round.Steps()));
    return RoundOutcome{log.seed, round.Score(), round.BestCombo(), round.Bombs(), round.Steps()};
}

std::string RoundReplay::ToJson(const RoundOutcome& o) {
    return "{\"seed\":" + std::to_string(o.seed) + ",\"score\":" + std::to_string(o.score) +
           ",\"bestCombo\":" + std::to_string(o.bestCombo) + ",\"bombs\":" + std::to_string(o.bombs) +
           ",\"steps\":" + std::to_string(o.steps) + "}";
}
