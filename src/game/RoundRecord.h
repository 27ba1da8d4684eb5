#pragma once
// One finished round as the records view lists it.
#include <cstdint>

struct RoundRecord {
    int32_t score = 0;
    int64_t date = 0;  // when the round ended, seconds since 1970 (UTC)
    int32_t bestCombo = 0;
    int32_t bombs = 0;

    bool operator==(const RoundRecord&) const = default;
};
