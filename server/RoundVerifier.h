#pragma once
// What the server needs of the rules: a round log in, what the rules make of it out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lbserver {

class RoundVerifier {
public:
    struct Replayed {
        uint32_t seed = 0;
        int32_t rulesVersion = 0;
        int32_t score = 0, bestCombo = 0, bombs = 0;
        int32_t steps = 0;        // fixed steps of 1/60 s the round lasted
        int32_t commands = 0;     // board commands in the log
        int32_t busiestStep = 0;  // most commands given in one step
        int32_t grabs = 0;        // lines taken hold of
    };

    virtual ~RoundVerifier() = default;
    // The replayed result, or nothing with the reason (a log that does not read, or breaks the rules).
    virtual std::optional<Replayed> Replay(std::string_view log, std::string* reason) const = 0;
    virtual bool AcceptsRules(int32_t version) const = 0;
};

}  // namespace lbserver
