#pragma once
// What a piece is besides its colour. A bomb matches like any piece of its pattern and, when it breaks,
// takes the 3 x 3 block around it with it.
#include <cstdint>

enum class PieceAttribute : int32_t {
    None = 0,
    Bomb = 1,
};
