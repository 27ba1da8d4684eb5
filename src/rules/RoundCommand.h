#pragma once
// One word from the player to the round, in board terms: grab cell (x, y); move the grabbed line along
// an axis to an offset; let it go at an offset. Offsets are hundredths of a board unit from where the
// grab landed, counted towards higher grid coordinates. No pixel and no clock time is in it, so a round
// log of these replays the same at any screen size, in any build.
#include <cstdint>

#include "rules/Slide.h"

struct RoundCommand {
    enum class Kind : uint8_t { Grab = 1, Move = 2, Release = 3 };

    Kind kind = Kind::Grab;
    int8_t x = 0;
    int8_t y = 0;
    Slide::Axis axis = Slide::Axis::None;
    int32_t offset = 0;

    static RoundCommand Grab(int32_t x, int32_t y) {
        return {Kind::Grab, static_cast<int8_t>(x), static_cast<int8_t>(y), Slide::Axis::None, 0};
    }
    static RoundCommand Move(Slide::Axis axis, int32_t offset) { return {Kind::Move, 0, 0, axis, offset}; }
    static RoundCommand Release(Slide::Axis axis, int32_t offset) {
        return {Kind::Release, 0, 0, axis, offset};
    }

    bool operator==(const RoundCommand&) const = default;
};
