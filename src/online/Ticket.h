#pragma once
// One ranked round the server has handed out: its id (signed by the server), the seed the round plays,
// the board it counts for and when it runs out (unix milliseconds).
#include <cstdint>
#include <string>

struct Ticket {
    std::string id;
    uint32_t seed = 0;
    std::string board;  // "all" or "daily:YYYY-MM-DD"
    int64_t expires = 0;

    bool operator==(const Ticket&) const = default;
};
