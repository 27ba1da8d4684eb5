#pragma once
// The board as every scene that plays it sets it up: the board object (see PuzzleBoardPrefab) and,
// created right after it at the scene's root, the effect manager whose effects its pieces' breaks play.
// Effects are placed in the manager's space and pieces in the board's: both sit at the world origin.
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
