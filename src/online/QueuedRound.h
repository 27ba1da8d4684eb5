#pragma once
// A finished ranked round waiting to be sent: its ticket, its round log and what the game says it
// scored. `local` numbers it on this device so the result screen can follow it.
#include <cstdint>
#include <string>

struct QueuedRound {
    int64_t local = 0;
    std::string ticket;
    std::string board;
    std::string log;  // the binary round log
    int32_t score = 0;
    int32_t bestCombo = 0;
    int32_t bombs = 0;
    int64_t finished = 0;  // unix seconds
    int32_t tries = 0;

    bool operator==(const QueuedRound&) const = default;
};
