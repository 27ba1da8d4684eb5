#pragma once
// The board's rules and geometry. Every float is single precision and every sum below is worked out in
// single precision, because positions, thresholds and scores depend on the exact results.
#include <cstdint>

class PuzzleConst {
public:
    PuzzleConst() = delete;

    static constexpr int32_t CellX = 6;
    static constexpr int32_t CellY = 7;
    static constexpr int32_t CellNum = CellX * CellY;
    static constexpr int32_t PatternMax = 6;
    static constexpr int32_t PatternUnknown = -1;

    static constexpr int32_t PatternMatchCount = 3;

    static constexpr float PieceBlockSize = 1.0f;
    static constexpr float PieceSpaceSize = 0.05f;
    static constexpr float PiecePlaceSize = PieceBlockSize + PieceSpaceSize;  // 1.0499999523162842
    static constexpr float OffsetX = -2.625f;
    static constexpr float OffsetY = 6.3f;

    static constexpr float PlayTime = 30.0f;
    static constexpr float WarningTime = 10.0f;
    static constexpr int32_t TimeStepScore = 2000;
    static constexpr float TimeStepTime = 0.01f;
    static constexpr float TimeStepTimeLimit = 1.5f;

    static constexpr float BombDelayTime = 0.15f;
    static constexpr int32_t BombRespawnCycleStart = 50;
    static constexpr int32_t BombRespawnCycleLimit = 20;
    static constexpr int32_t BombRespawnCycleClock = 2;

    static constexpr int32_t ScorePoint = 10;
    static constexpr int32_t ScoreComboBonus = 10;
    static constexpr int32_t ScoreBombPoint = 500;
    static constexpr float ComboTimeBonus = 0.5f;
    static constexpr float BurstTimeBonus = 1.0f;

    // How long the pieces take, which the round waits for: a line's glide back onto the cells, a
    // broken piece's flash (to white, then fading), and the pause before it leaves play.
    static constexpr float MoveSlideDuration = 0.2f;
    static constexpr float BreakFlushDuration = 0.2f;
    static constexpr float EraseWaitTime = 0.2f;
};

static_assert(PuzzleConst::PiecePlaceSize == 1.05f, "the cell pitch must be the float nearest 1.05");
