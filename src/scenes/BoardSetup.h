#pragma once
// The board as every scene that plays it sets it up: the board object (see PuzzleBoardPrefab) and,
// created right after it under the board, the effect manager whose effects its pieces' breaks play, so
// effects stand where the scene stands the board.
class EffectManager;
class Puzzle;

class BoardSetup {
public:
    struct Objects {
        Puzzle* puzzle = nullptr;
        EffectManager* effects = nullptr;  // not yet initialised
    };
    static Objects Create();
};
