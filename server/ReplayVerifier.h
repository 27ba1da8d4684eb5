#pragma once
// The rules library's replay of a round log, for the server's workers.
#include "server/RoundVerifier.h"

namespace lbserver {

class ReplayVerifier : public RoundVerifier {
public:
    std::optional<Replayed> Replay(std::string_view log, std::string* reason) const override;
    bool AcceptsRules(int32_t version) const override;
};

}  // namespace lbserver
