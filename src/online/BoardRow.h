#pragma once
// One row of an online board as the ranking screen shows it.
#include <cstdint>
#include <string>

struct BoardRow {
    int64_t rank = 0;
    std::string player;
    std::string name;
    int64_t score = 0;
    int64_t round = 0;  // the round that set the score, for its replay; 0 when the server named none

    bool operator==(const BoardRow&) const = default;
};
