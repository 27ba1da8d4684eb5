#pragma once
// Music track ids; each value is the clip's index in the "Audio/BGM" listing.
#include <cstdint>

enum class BgmId : int32_t {
    Title = 0,
    Game = 1,
};
