#pragma once
// Tickets: what the server promised a player for one round (its board and seed, when it was issued and
// until when it may be sent), signed with HMAC-SHA256 under the server's secret so that any copy
// sharing the secret can check it without a lookup. Single use is the database's part: a round row is
// unique by its ticket's id.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lbserver {

class TicketSigner {
public:
    struct Ticket {
        std::string id;      // 32 hex digits, random
        std::string player;  // who may send the round
        std::string board;   // "all" or "daily:YYYY-MM-DD"
        uint32_t seed = 0;
        int64_t issued = 0;   // unix milliseconds
        int64_t expires = 0;  // unix milliseconds
    };

    explicit TicketSigner(std::string secret);

    std::string Sign(const Ticket& ticket) const;
    // The ticket, or nothing when it is malformed or its signature does not match.
    std::optional<Ticket> Open(std::string_view text) const;
    // The same seed for everyone on a given day, and nobody can work it out in advance.
    uint32_t DailySeed(std::string_view dailyBoard) const;
    // IP addresses are only ever kept as this.
    std::string KeyedHash(std::string_view what) const;

private:
    std::string _ticketKey;
    std::string _seedKey;
    std::string _addressKey;
};

}  // namespace lbserver
