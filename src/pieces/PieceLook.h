#pragma once
// How the pieces look and where they stand off their cells: the colours of the six patterns and the
// offsets of a piece at rest, parked below the board before the round, and dropping in.
#include "platform/math/Math.h"
#include "rules/PuzzleConst.h"

class PieceLook {
public:
    PieceLook() = delete;

    // 32/255, 180/255 and 64/255 as their nearest floats.
    static inline const Color PatternColors[PuzzleConst::PatternMax] = {
        {1.0f, 0.1254902f, 0.1254902f, 1.0f}, {0.1254902f, 0.1254902f, 1.0f, 1.0f},
        {0.1254902f, 1.0f, 0.1254902f, 1.0f}, {1.0f, 0.1254902f, 1.0f, 1.0f},
        {1.0f, 0.7058824f, 0.1254902f, 1.0f}, {0.2509804f, 0.7058824f, 1.0f, 1.0f},
    };

    static inline const Vector3 InsidePosition{0.0f, 0.0f, 0.0f};
    static inline const Vector3 OutsidePosition{0.0f, -10.0f, 0.0f};
    static inline const Vector3 RespawnPosition{0.0f, 10.0f, 0.0f};
};
