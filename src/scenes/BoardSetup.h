#pragma once
// The board as every scene that plays it sets it up: the board object (see PuzzleBoardPrefab) and, as its
// child, the effect manager whose effects its pieces' breaks play: effects are placed in the manager's
// local space, which must be the board's wherever the scene stands the board.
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
