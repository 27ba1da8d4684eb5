/*
 * Creates the board first, since the effect manager takes the board's transform as its parent, and
 * returns both for the scene to initialise.
 */
#include "scenes/BoardSetup.h"

#include "board/Puzzle.h"
#include "board/PuzzleBoardPrefab.h"
#include "effects/EffectManager.h"
#include "platform/objects/GameObject.h"

BoardSetup::Objects BoardSetup::Create() {
    Objects objects;
    objects.puzzle = CreatePuzzleBoard();
    objects.effects =
        GameObject::Create("EffectManager", objects.puzzle->transform())->AddComponent<EffectManager>();
    return objects;
}
